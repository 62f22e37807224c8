/*
 * Follows the model of presence requests and keeps a window in step with it. An inserted row takes
 * two paths: searchContacts queues a directory lookup for its contact, while modelDataChanged
 * sizes and shows the window. The lookups share one queue whose first entry is the running one;
 * contactSynchronized removes the finished entry, fills the gaps in the contact and starts the
 * next. Answers go from the scene's slots to the contact itself, and the window hides once the
 * model reports no rows.
 */
#include "libqml/components/presence_request_dialog.h"

#include "Utils/windowing/quiet_show.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contact_synchronizer.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/contacts/presence_requests.h"
#include "vorn/models/roles.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QEvent>
#include <QScreen>

namespace QML {

using Vorn::Contacts::ContactSynchronizer;
using Vorn::Contacts::IContact;

const char* const PresenceRequestDialog::SceneUrl = "qrc:/windows/PresenceRequestDialog/PresenceRequestDialog.qml";

PresenceRequestDialog::PresenceRequestDialog(Vorn::Sessions::SessionManagerBase* session,
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts, bool alwaysOnTop)
    : Window(alwaysOnTop, nullptr)
    , m_ContactsManager(contacts)
    , m_Session(session)
{
    // The dialog lives for the session and only hides when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Presence Request"));
    Utils::OwnDialogs::markAsDialog(this);
    // The scene reads the model as a constant property and hears of no later change, so it must be
    // set before loadQML. Without a contacts manager it stays null and the window never shows
    // itself.
    if (contacts)
        m_Model = contacts->getModel(Vorn::Contacts::PresenceRequests::ModelKind);
    if (m_Model) {
        // Slots run in the order connected, so a new row's lookup is queued before the window
        // comes up for it.
        ZU_CONNECT(m_Model.data(), &QAbstractItemModel::rowsInserted, this, &PresenceRequestDialog::searchContacts);
        ZU_CONNECT(m_Model.data(), &QAbstractItemModel::rowsInserted, this, &PresenceRequestDialog::modelDataChanged);
        ZU_CONNECT(m_Model.data(), &QAbstractItemModel::rowsRemoved, this, &PresenceRequestDialog::modelDataChanged);
        ZU_CONNECT(m_Model.data(), &QAbstractItemModel::dataChanged, this, &PresenceRequestDialog::onDataChanged);
    }
    loadQML(QString::fromLatin1(SceneUrl));
    // Requests that came with the sign-in were listed before this dialog existed: they are treated
    // as just arrived, once the set-up of the session is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The rows are counted when this runs, not when it is posted: with three requests
            // listed by then, rows 0 to 2 are searched.
            if (m_Model && m_Model->rowCount() > 0) {
                searchContacts(QModelIndex(), 0, m_Model->rowCount() - 1);
                modelDataChanged();
            }
        },
        Qt::QueuedConnection);
}

PresenceRequestDialog::~PresenceRequestDialog() = default;

void PresenceRequestDialog::setItemHeight(int height)
{
    // The scene can bind to this value and write it; an unchanged value must emit nothing, or the
    // two could trigger each other.
    if (height == m_ItemHeight)
        return;
    m_ItemHeight = height;
    emit itemHeightChanged();
}

void PresenceRequestDialog::setHeightExtraSpacing(int spacing)
{
    if (spacing == m_HeightExtraSpacing)
        return;
    m_HeightExtraSpacing = spacing;
    emit heightExtraSpacingChanged();
}

QSize PresenceRequestDialog::minimumWindowSize() const
{
    return QSize(450, 80);
}

void PresenceRequestDialog::add(QObject* c)
{
    auto* contact = qobject_cast<IContact*>(c);
    if (!contact)
        return;
    contact->setTemporary(false);
    contact->acceptPresenceRequest();
}

void PresenceRequestDialog::decline(QObject* c)
{
    if (auto* contact = qobject_cast<IContact*>(c))
        contact->declinePresenceRequest();
}

void PresenceRequestDialog::acceptAll()
{
    // Walks a list gathered beforehand, as an answer may take its row out of the model and shift
    // the rows after it.
    for (const QPointer<QObject>& contact : requestContacts())
        add(contact.data());
}

void PresenceRequestDialog::declineAll()
{
    for (const QPointer<QObject>& contact : requestContacts())
        decline(contact.data());
}

QList<QPointer<QObject>> PresenceRequestDialog::requestContacts() const
{
    // Weak pointers, because answering one request may delete the contact of another; such an
    // entry turns null, and add and decline ignore null.
    QList<QPointer<QObject>> contacts;
    for (int row = 0; m_Model && row < m_Model->rowCount(); ++row)
        contacts << m_Model->index(row, 0).data(Vorn::Models::ContactObjectRole).value<QObject*>();
    return contacts;
}

void PresenceRequestDialog::modelDataChanged()
{
    if (!m_Model)
        return;
    if (m_Model->rowCount() == 0) {
        hide();
        return;
    }
    resizeToRows();
    // Further requests only resize a window that is already up; requestsArrived is kept for the
    // moment it appears.
    if (isVisible())
        return;
    // Requests come while the user may be typing elsewhere: the window shows without the keyboard,
    // and whoever hears requestsArrived() says it is there.
    Utils::showWithoutKeyboard(this);
    keepOnScreen();
    emit requestsArrived(m_Model->rowCount());
}

void PresenceRequestDialog::onDataChanged()
{
    if (m_Model && m_Model->rowCount() > 0)
        resizeToRows();
}

// Needs a model with at least one row, which both callers check: with none, the upper bound below
// would be smaller than the lower one.
void PresenceRequestDialog::resizeToRows()
{
    // Many requests scroll in a window that stays on its screen.
    QScreen* shown = screen();
    const QRect free = shown ? shown->availableGeometry() : QRect();
    int rows = m_Model->rowCount();
    // With 900 pixels free, a spacing of 40 and rows of 50, (600 - 40) / 50 gives room for 11
    // rows: 20 requests make the window 590 high, 3 make it 190. At least one row is shown however
    // small the screen, and before the scene has set a row height there is no limit to work out.
    if (free.isValid() && m_ItemHeight > 0)
        rows = qBound(1, (free.height() * 2 / 3 - m_HeightExtraSpacing) / m_ItemHeight, rows);
    resize(width(), rows * m_ItemHeight + m_HeightExtraSpacing);
    keepOnScreen();
}

void PresenceRequestDialog::keepOnScreen()
{
    QScreen* shown = screen();
    const QRect free = shown ? shown->availableGeometry() : QRect();
    // A frame ending 60 pixels below the free area moves up by 60, but never past the top of that
    // area, so the title bar stays within reach.
    if (free.isValid() && isVisible() && frameGeometry().bottom() > free.bottom())
        move(x(), qMax(free.top(), y() - (frameGeometry().bottom() - free.bottom())));
}

void PresenceRequestDialog::searchContacts(const QModelIndex& parent, int first, int last)
{
    if (!m_Model)
        return;
    const bool xmpp
        = m_Session && Vorn::Configuration::flag(m_Session->getConfig(), Vorn::Configuration::Id::XmppChatAndPresence);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_Model->index(row, 0, parent);
        if (!index.isValid())
            break;
        auto* contact = qobject_cast<IContact*>(index.data(Vorn::Models::ContactObjectRole).value<QObject*>());
        if (!contact)
            continue;
        auto* synchronizer
            = new ContactSynchronizer(m_Session ? m_Session->contactSearchController() : nullptr, xmpp, false, this);
        ZU_CONNECT(synchronizer, &ContactSynchronizer::syncDone, this, &PresenceRequestDialog::contactSynchronized);
        ZU_CONNECT(synchronizer, &ContactSynchronizer::syncError, this, &PresenceRequestDialog::contactSynchronized);
        // Keeps the contact's id and not its pointer, as the contact may be gone when its turn
        // comes.
        m_PendingSynchronizers.append({synchronizer, contact->getId()});
        // A size of one means nothing was running before this entry; otherwise the running lookup
        // starts it when it finishes.
        if (m_PendingSynchronizers.size() == 1)
            startNextSynchronizer();
    }
}

void PresenceRequestDialog::startNextSynchronizer()
{
    // One that cannot start is dropped and deleted, so that it never stalls those queued behind it.
    while (!m_PendingSynchronizers.isEmpty()) {
        // A copy, not a reference: the synchroniser is still needed after its entry has been
        // removed.
        const auto [synchronizer, contactId] = m_PendingSynchronizers.first();
        IContact* contact = m_ContactsManager ? m_ContactsManager->getContact(contactId) : nullptr;
        // A started lookup stays first in the queue, which marks it as running until
        // contactSynchronized takes it out.
        if (contact && synchronizer->syncWithDirectory(contact, Vorn::Contacts::Properties::ImAddress))
            return;
        m_PendingSynchronizers.removeFirst();
        synchronizer->deleteLater();
    }
}

void PresenceRequestDialog::contactSynchronized()
{
    // Success and failure both end here, so a failed lookup also makes way for the next. The entry
    // is found by the signal's sender; a call from elsewhere, or a second report from the same
    // synchroniser, matches no entry and changes nothing.
    auto* synchronizer = qobject_cast<ContactSynchronizer*>(sender());
    int index = -1;
    for (int i = 0; i < m_PendingSynchronizers.size() && index < 0; ++i) {
        if (m_PendingSynchronizers.at(i).first == synchronizer)
            index = i;
    }
    if (index < 0)
        return;
    const int contactId = m_PendingSynchronizers.takeAt(index).second;
    if (IContact* contact = m_ContactsManager ? m_ContactsManager->getContact(contactId) : nullptr) {
        QMap<int, QVariant> found = synchronizer->getProperties();
        // What the contact already says is never overwritten.
        for (auto it = found.begin(); it != found.end();) {
            // If the contact already has a work number, a work number from the directory is
            // dropped while a found mail address it lacks is kept.
            if (contact->getProperties().contains(it.key()))
                it = found.erase(it);
            else
                ++it;
        }
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            contact->setPropertyValue(it.key(), it.value());
    }
    // Deleted later, not here, because this slot runs inside the synchroniser's own signal.
    synchronizer->deleteLater();
    startNextSynchronizer();
}

void PresenceRequestDialog::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(tr("Presence Request"));
}

void PresenceRequestDialog::closeEvent(QCloseEvent* event)
{
    // Refusing the close and hiding instead keeps the window and its queue alive, so lookups go on
    // and later requests can show it again.
    hide();
    event->ignore();
}

} // namespace QML
