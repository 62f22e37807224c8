#include "libqml/components/contact_card.h"

#include "Providers/factory.h"
#include "Utils/window_manager.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/contacts/contacts.h"
#include "zu/core/logging/logging.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

namespace QML {

using Vorn::Actions::Action;
using Vorn::Contacts::IContact;

const char* const ContactCard::SceneUrl = "qrc:/windows/ContactCard/ContactCard.qml";

ContactCard::ContactCard(bool conference, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
    IContact* contact, const Vorn::Configuration::Config* /*config*/, Providers::Factory* factory,
    Vorn::Controllers::Search::ContactSearch* /*searchController*/, bool alwaysOnTop, QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Conference(conference)
    , m_Contacts(contacts)
{
    m_AcceptedActions = {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall};
    m_Contact = chooseContact(contact);
    setWindowTitle();
    if (factory) {
        m_ActionsProvider = factory->createActionsProvider(this, true);
        m_ActionsProvider->setAcceptedActions(m_AcceptedActions, true);
        m_ActionsProvider->setActionSource(m_Contact);
        ZU_CONNECT(
            m_ActionsProvider, &Vorn::Actions::Provider::actionTriggered, this, &ContactCard::contactActionTriggered);
    }
    if (m_Contact)
        ZU_CONNECT(m_Contact.data(), &IContact::nameChanged, this, &ContactCard::setWindowTitle);
    resize(minimumWindowSize());
    auto* close = new QShortcut(QKeySequence::Close, this);
    ZU_CONNECT(close, &QShortcut::activated, this, &QWidget::close);
}

ContactCard::~ContactCard() = default;

IContact* ContactCard::chooseContact(IContact* given)
{
    if (given && !given->isTemporary())
        return given;
    IContact* stored = nullptr;
    if (given && m_Contacts) {
        stored = !given->getJid().isEmpty() ? m_Contacts->getContactByJid(given->getJid())
                                            : m_Contacts->getContactByAddress(given->getCallableNumber());
    }
    if (stored && !stored->isTemporary())
        return stored;
    // A copy of our own, so that editing it never changes a search result or a caller's contact.
    IContact* fresh = m_Contacts ? m_Contacts->createContact(-1) : new IContact(-1);
    fresh->setParent(this);
    fresh->setTemporary(true);
    if (given)
        fresh->setProperties(given->getProperties());
    if (m_Conference)
        fresh->setPropertyValue(ConferenceProperty, true);
    m_AcceptedActions.append(Action::AddContact);
    m_AddMode = !given;
    return fresh;
}

bool ContactCard::activate()
{
    const bool loaded = loadQML(QString::fromLatin1(SceneUrl));
    Utils::WindowManager::positionCascadingWindow(this);
    return loaded;
}

void ContactCard::setAddMode(bool addMode)
{
    m_AddMode = addMode;
    setWindowTitle();
    emit addModeChanged();
}

void ContactCard::setEditMode(bool editMode)
{
    m_EditMode = editMode;
    emit editModeChanged();
    QMetaObject::invokeMethod(this, &ContactCard::groupingsChanged, Qt::QueuedConnection);
}

bool ContactCard::readOnlyMode() const
{
    return m_Contact && m_Contact->getId() == 0;
}

QAbstractItemModel* ContactCard::actionsProvider() const
{
    return m_ActionsProvider;
}

IContact* ContactCard::contact() const
{
    return m_Contact;
}

QString ContactCard::helpContext() const
{
    if (!m_AddMode)
        return QStringLiteral("editContact");
    return m_Conference ? QStringLiteral("addConference") : QStringLiteral("addContact");
}

QSize ContactCard::minimumWindowSize() const
{
    return QSize(345, 450);
}

void ContactCard::setWindowTitle()
{
    if (!m_AddMode || readOnlyMode())
        setTitle(m_Contact ? m_Contact->getUiName() : QString());
    else
        setTitle(m_Conference ? tr("Add Conference Contact") : tr("Add Contact"));
}

void ContactCard::contactActionTriggered(Vorn::Actions::ActionData& action, Vorn::Actions::Source&)
{
    if (action.getId() == Action::AddContact)
        emit contactAdded();
}

void ContactCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle();
    Window::changeEvent(event);
}

} // namespace QML
