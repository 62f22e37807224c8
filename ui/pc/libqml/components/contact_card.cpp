/*
 * Shows one contact in a window where it can be viewed, edited, added or deleted. The constructor
 * settles on either a stored contact or a temporary copy owned by the card, and most later steps
 * branch on that: changes go straight into a temporary contact but reach a stored one only as
 * requests to the contact list. Directory lookups run through the synchronizer, whose answer comes
 * back in onSyncDone and leads to an import, a question or the completion of an add. After
 * construction, activate must be called to load the scene.
 */
#include "libqml/components/contact_card.h"

#include "Dialogs/message_window.h"
#include "Models/contact_card_fields_model.h"
#include "Models/field_data.h"
#include "Models/ringer_model.h"
#include "Providers/factory.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/text/string_helper.h"
#include "Utils/windowing/stays_below_own_dialogs.h"
#include "Utils/windowing/window_manager.h"
#include "libqml/window/qml_view.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/request.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contact_synchronizer.h"
#include "vorn/contacts/contacts.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QEvent>
#include <QKeySequence>
#include <QQmlContext>
#include <QShortcut>

namespace QML {

using Models::FieldData;
using Vorn::Actions::Action;
using Vorn::Configuration::Id;
using Vorn::Contacts::IContact;
using Vorn::Contacts::Properties;

namespace {

// The fields whose loss of focus synchronises a contact being added, and the key matched on.
const QHash<int, int>& syncKeys()
{
    // A field missing from this table yields 0 from QHash::value, which trySyncing reads as "do
    // not look up".
    static const QHash<int, int> keys {{FieldData::JidField, Properties::ImAddress},
        {FieldData::WorkPhoneField, Properties::WorkPhone}, {FieldData::ExtensionField, Properties::Extension},
        {FieldData::MobilePhoneField, Properties::MobilePhone},
        {FieldData::PersonalPhoneField, Properties::PersonalPhone}, {FieldData::EmailField, Properties::Email}};
    return keys;
}

} // namespace

const char* const ContactCard::SceneUrl = "qrc:/windows/ContactCard/ContactCard.qml";

ContactCard::ContactCard(bool conference, Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
    IContact* contact, const Vorn::Configuration::Config* config, Providers::Factory* factory,
    Vorn::Controllers::Search::SyncSearch* searchController, bool alwaysOnTop, QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Conference(conference)
    , m_Contacts(contacts)
    , m_Config(config)
    , m_Factory(factory)
{
    Utils::OwnDialogs::markAsDialog(this);
    m_AcceptedActions = {Action::Chat, Action::Call, Action::CallFromPhone, Action::VideoCall};
    // Without a search controller there is no directory to ask, and in a read-only list nothing
    // found could be stored.
    const bool writable = m_Contacts && !m_Contacts->isReadOnlyMode() && searchController;
    // Must come after m_AcceptedActions is filled, because it may append AddContact, and before
    // the test below, because it sets m_OwnContact and m_AddMode.
    m_Contact = chooseContact(contact);
    // A stored contact can take the directory's information; so can a new one, unless it is a
    // directory entry or another temporary contact already.
    if (!m_OwnContact)
        m_SyncingPossible = writable && !m_Contact->isTemporary() && !m_Contact->isSearchResult();
    else
        m_SyncingPossible = writable && !(contact && (contact->isSearchResult() || contact->isTemporary()));
    // A copy is made only when no contact, a temporary one or a search result was given, so among
    // copies only a card opened without a contact gets here. In other cards m_Synchronizer stays
    // null, hence the null checks further down.
    if (m_SyncingPossible) {
        m_Synchronizer = new Vorn::Contacts::ContactSynchronizer(
            searchController, Vorn::Configuration::flag(m_Config, Id::XmppChatAndPresence), false, this);
        // Connected before the first lookup starts, so an answer given during the call is not
        // missed.
        ZU_CONNECT(m_Synchronizer, &Vorn::Contacts::ContactSynchronizer::syncDone, this, &ContactCard::onSyncDone);
        // A stored contact is looked up at once with key 0, tied to no single field; a new one has
        // nothing to match yet and waits for trySyncing or addContact.
        if (!m_AddMode)
            m_Synchronizer->syncWithDirectory(m_Contact, 0);
    }
    m_FieldsModel = new Models::ContactCardFieldsModel(m_Config, this);
    setWindowTitle();
    if (factory) {
        m_ActionsProvider = factory->createActionsProvider(this, true);
        // By now the list is final: it includes AddContact if the card works on its own copy.
        m_ActionsProvider->setAcceptedActions(m_AcceptedActions, true);
        m_ActionsProvider->setActionSource(m_Contact);
        ZU_CONNECT(
            m_ActionsProvider, &Vorn::Actions::Provider::actionTriggered, this, &ContactCard::contactActionTriggered);
    }
    if (m_Contact)
        ZU_CONNECT(m_Contact.data(), &IContact::nameChanged, this, &ContactCard::setWindowTitle);
    if (m_Contacts) {
        // The contact list reports failures for other contacts and requests too. The kind is
        // filtered here, the contact id in onChangeFailed.
        ZU_CONNECT(m_Contacts.data(), &Vorn::Contacts::Contacts::requestFailed, this,
            [this](Vorn::Backend::Request::Kind kind, int contactId, const Vorn::Backend::RequestError&) {
                if (kind == Vorn::Backend::Request::UpdateContact || kind == Vorn::Backend::Request::RemoveContact)
                    onChangeFailed(contactId, kind == Vorn::Backend::Request::RemoveContact);
            });
        ZU_CONNECT(m_Contacts.data(), &Vorn::Contacts::Contacts::contactRemoved, this, &ContactCard::onContactRemoved);
    }
    m_RingerModel = new Models::RingerModel(this);
    resize(minimumWindowSize());
    auto* close = new QShortcut(QKeySequence::Close, this);
    ZU_CONNECT(close, &QShortcut::activated, this, &QWidget::close);
}

// The temporary contact is a child of the card and goes with it; a contact of the platform's
// (stored, or a search result the caller gave) is never deleted here.
ContactCard::~ContactCard() = default;

// Returns the contact the card works on: the given one if it is stored, else a stored one similar
// to it, else a temporary copy or blank contact.
IContact* ContactCard::chooseContact(IContact* given)
{
    if (given && !given->isTemporary() && !given->isSearchResult())
        return given;
    IContact* stored = given && m_Contacts ? m_Contacts->getSimilarContact(given, false) : nullptr;
    if (stored && !stored->isTemporary())
        return stored;
    // A copy of our own, so that editing it never changes a search result or a caller's contact.
    IContact* fresh = m_Contacts ? m_Contacts->createContact(-1) : new IContact(-1);
    // Ownership passes to the card, which deletes the copy along with its other children.
    fresh->setParent(this);
    fresh->setTemporary(true);
    if (given) {
        fresh->setProperties(given->getProperties());
        // The mark is carried over because checkIfContactExists treats the address of a search
        // result differently from a typed one.
        fresh->setSearchResult(given->isSearchResult());
    }
    if (m_Conference)
        fresh->setPropertyValue(Properties::Conference, true);
    m_OwnContact = fresh;
    m_AcceptedActions.append(Action::AddContact);
    // Add mode means starting from a blank contact. A search result's copy also gets the
    // AddContact action, but opens showing its name rather than the "Add Contact" title.
    m_AddMode = !given;
    return fresh;
}

bool ContactCard::activate()
{
    // The context properties are set before loadQML so that the scene's bindings find them when
    // first evaluated.
    if (QQmlContext* context = view() ? view()->viewContext() : nullptr) {
        context->setContextProperty(
            QStringLiteral("presenceHelper"), static_cast<QObject*>(m_Factory ? m_Factory->presenceHelper() : nullptr));
        context->setContextProperty(QStringLiteral("ringerModel"), m_RingerModel);
    }
    const bool loaded = loadQML(QString::fromLatin1(SceneUrl));
    // The window is placed even if loading failed; the result tells the caller.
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
    // Queued, so the handlers of editModeChanged finish first and the groupings are re-read from
    // the event loop, after the mode has changed throughout the scene.
    QMetaObject::invokeMethod(this, &ContactCard::groupingsChanged, Qt::QueuedConnection);
}

bool ContactCard::readOnlyMode() const
{
    // The contact with id 0 is read-only even when the list itself can be changed.
    return (m_Contacts && m_Contacts->isReadOnlyMode()) || (m_Contact && m_Contact->getId() == 0);
}

bool ContactCard::xmppEnabled() const
{
    return Vorn::Configuration::flag(m_Config, Id::XmppChatAndPresence);
}

bool ContactCard::isAutomaticSync() const
{
    // The comparison is exact: a missing configuration, another word or other letter case all
    // count as not automatic.
    return m_Config && m_Config->text(Id::ContactSyncMode) == QLatin1String("automatic");
}

bool ContactCard::alwaysOnTop() const
{
    // Asked afresh for each message box, so a box follows the present state and not the value the
    // card was built with.
    return m_Factory && m_Factory->isAlwaysOnTop();
}

QAbstractItemModel* ContactCard::actionsProvider() const
{
    return m_ActionsProvider;
}

QAbstractItemModel* ContactCard::fieldsModel() const
{
    return m_FieldsModel;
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
    // A read-only card shows the contact's name even in add mode, since nothing can be added
    // there.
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

void ContactCard::setSyncingPossible(bool possible)
{
    if (possible == m_SyncingPossible)
        return;
    m_SyncingPossible = possible;
    emit syncingPossibleChanged();
}

void ContactCard::setImportFromDirectoryPossible(bool possible)
{
    if (possible == m_ImportFromDirectoryPossible)
        return;
    m_ImportFromDirectoryPossible = possible;
    emit importFromDirectoryPossibleChanged();
}

// Fields

int ContactCard::propertyKey(int fieldType) const
{
    return FieldData::propertyKey(fieldType);
}

void ContactCard::saveField(int fieldType, const QString& text)
{
    const int key = FieldData::propertyKey(fieldType);
    // Key 0 means the field has no contact property behind it; the collaboration room field is
    // left out although it may have one.
    if (!m_Contact || key == 0 || fieldType == FieldData::CollabRoomField)
        return;
    // A temporary contact has no stored version to compare with or to protect, so the text goes in
    // directly.
    if (m_Contact->isTemporary()) {
        m_Contact->setPropertyValue(key, text);
        return;
    }
    // Typing the stored text back cancels the edit. With "Ann" stored, "Anna" adds an entry and
    // "Ann" removes it again, so saveFields has nothing to send.
    if (m_Contact->propertyText(key) == text)
        m_Edits.remove(key);
    else
        m_Edits.insert(key, text);
}

void ContactCard::saveFields()
{
    if (m_Edits.isEmpty() || !m_Contact || m_Contact->isTemporary() || !m_Contacts)
        return;
    // The request carries the full property set with the edits laid over it, so fields the user
    // did not touch keep their values.
    QMap<int, QVariant> properties = m_Contact->getProperties();
    for (auto it = m_Edits.cbegin(); it != m_Edits.cend(); ++it)
        properties.insert(it.key(), it.value());
    // Emptied before the request goes out, so a second call sends nothing until saveField records
    // another edit.
    m_Edits.clear();
    m_Contacts->requestUpdateContact(m_Contact->getId(), properties);
}

void ContactCard::discardFields()
{
    m_Edits.clear();
}

void ContactCard::setFavourite(bool favourite)
{
    if (m_Contact && !m_Contact->isTemporary() && !readOnlyMode() && m_Contacts)
        m_Contacts->requestSetFavourite(m_Contact->getId(), favourite);
}

// Adding

bool ContactCard::checkIfContactExists()
{
    if (!m_Contact || !m_Contacts)
        return false;
    // A bare JID has no resource part, so the same person on another device still counts as a
    // match.
    IContact* existing = m_Contacts->getContactByBareJid(m_Contact->getJid());
    // Only another, stored contact blocks the add. True from this method means the user has been
    // told and the caller must stop.
    if (!existing || existing->isTemporary() || existing == m_Contact)
        return false;
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showInformation(tr("Error Adding Contact"),
        tr("A contact in your contact list with the same IM Address has been found (%1). Please enter a different "
           "IM Address to add a new contact.")
            .arg(existing->getUiName()),
        alwaysOnTop(), 0, QDialogButtonBox::Ok, false);
    closeWithCard(box);
    // A typed address is cleared on OK so that another can be entered; the address of a search
    // result came with the entry and stays.
    if (!m_Contact->isSearchResult())
        ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &ContactCard::clearContactJid);
    return true;
}

void ContactCard::clearContactJid()
{
    // The box does not block, so by the time it is answered commitNewContact may have put a stored
    // contact in place; that one keeps its address.
    if (m_Contact && m_Contact->isTemporary())
        m_Contact->setJid(QString());
}

void ContactCard::trySyncing(int fieldType)
{
    if (!m_Synchronizer || !m_SyncingPossible)
        return;
    // With XMPP on, only the IM address starts a lookup, and only if no stored contact has it:
    // EmailField returns here at once, without the duplicate check. With XMPP off, each field in
    // syncKeys may start one.
    if (xmppEnabled() && (fieldType != FieldData::JidField || checkIfContactExists()))
        return;
    const int key = syncKeys().value(fieldType);
    if (key == 0)
        return;
    m_Synchronizer->syncWithDirectory(m_Contact, key);
}

void ContactCard::onSyncDone()
{
    // Several matches give no single set of properties to import. A pending add goes through
    // without directory data, as addContact commits when m_AddRequested is set. Otherwise the
    // early return leaves m_SyncingPossible unchanged, so another field can still be tried.
    if (m_Synchronizer->hasMultipleMatches()) {
        if (m_AddRequested) {
            addContact();
        } else if (m_AddMode) {
            closeWithCard(Dialogs::MessageWindow::showInformation(tr("Multiple Matches Found"),
                tr("Multiple matching contacts were found in the directory. To make sure you import the correct "
                   "information, please search the directory by name and add a contact from the search results."),
                alwaysOnTop(), 0, QDialogButtonBox::Ok, false));
        }
        return;
    }
    // Automatic mode imports without asking and then completes a pending add; this path does not
    // close the card.
    if (isAutomaticSync()) {
        matchFoundDialogAnswered(true);
        if (m_AddRequested)
            commitNewContact();
    } else if (m_AddMode) {
        importFromDirectory();
    } else {
        // For a stored contact the import is only offered; no question appears until
        // importFromDirectory is called.
        setImportFromDirectoryPossible(true);
    }
    // One usable match ends the lookups: trySyncing returns early from now on, and addContact
    // commits without asking the directory again.
    setSyncingPossible(false);
}

void ContactCard::importFromDirectory()
{
    if (!m_Synchronizer)
        return;
    QString title;
    QString text;
    if (m_AddMode) {
        const QMap<int, QVariant> found = m_Synchronizer->getProperties();
        title = tr("Match Found");
        text = xmppEnabled()
            ? tr("A matching contact with the same IM Address was found in the directory. Do you want to overwrite "
                 "this contact's information with the information of %1 %2 from the directory?")
            : tr("A matching contact with the same contact information was found in the directory. Do you want to "
                 "overwrite this contact's information with the information of %1 %2 from the directory?");
        // Both names are filled in by one call, so a "%2" inside a first name is not taken for the
        // second placeholder.
        text = text.arg(found.value(Properties::FirstName).toString(), found.value(Properties::LastName).toString());
    } else {
        title = tr("Import Information");
        text = tr("Do you want to overwrite this contact's information with the information from the directory?");
    }
    Dialogs::MessageWindow* box
        = Dialogs::MessageWindow::showQuestion(title, text, alwaysOnTop(), QDialogButtonBox::No, false, false);
    box->addButton(tr("Overwrite"), QDialogButtonBox::YesRole, true);
    closeWithCard(box);
    // Passing the card as context drops the connection when the card is destroyed, so the lambda
    // never runs on a dead object.
    ZU_CONNECT(box, &Dialogs::MessageWindow::accepted, this,
        [this](bool accepted, bool) { matchFoundDialogAnswered(accepted); });
}

void ContactCard::matchFoundDialogAnswered(bool accept)
{
    // Accepting does not commit a pending add: the card stays open with the imported values, and
    // the next addContact stores them.
    if (accept) {
        if (m_Synchronizer)
            applyDirectoryProperties(m_Synchronizer->getProperties());
        QMetaObject::invokeMethod(this, &ContactCard::groupingsChanged, Qt::QueuedConnection);
    } else if (m_AddRequested) {
        // Declining still completes the add the user asked for, with the values as typed.
        addContact();
    }
}

void ContactCard::applyDirectoryProperties(const QMap<int, QVariant>& properties)
{
    if (!m_Contact || properties.isEmpty())
        return;
    if (m_Contact->isTemporary()) {
        m_Contact->applyProperties(properties, QString(), false);
        return;
    }
    if (!m_Contacts)
        return;
    // Directory values win and the rest is kept: a stored first name "Ann" with a mobile number,
    // merged with a found "Anna", gives "Anna" and the same number.
    QMap<int, QVariant> merged = m_Contact->getProperties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        merged.insert(it.key(), it.value());
    m_Contacts->requestUpdateContact(m_Contact->getId(), merged);
    setImportFromDirectoryPossible(false);
}

// May run twice for one add. The first call starts a directory lookup; the second, after an error,
// several matches or a declined import, finds m_AddRequested set and commits.
void ContactCard::addContact()
{
    if (checkIfContactExists())
        return;
    if (isAutomaticSync())
        setAddMode(false);
    // Nothing to wait for: lookups are over or were never possible, or this is the second call.
    if (!m_SyncingPossible || m_AddRequested || !m_Synchronizer) {
        commitNewContact();
        close();
        return;
    }
    // Set before the lookup starts, so that an answer arriving during the call already sees the
    // pending add. It is not reset, so the connection below is made only once.
    m_AddRequested = true;
    // Connected only now, so a failed lookup started earlier from a field does not add the
    // contact.
    ZU_CONNECT(m_Synchronizer, &Vorn::Contacts::ContactSynchronizer::syncError, this, &ContactCard::addContact);
    const bool started = m_Synchronizer->syncWithDirectory(m_Contact, 0);
    setSyncingPossible(false);
    // No lookup is running, so no answer would come to finish the add; it is finished here.
    if (!started) {
        commitNewContact();
        close();
    }
}

void ContactCard::commitNewContact()
{
    // The provider holds AddContact only if chooseContact added it, so a card opened on a stored
    // contact triggers nothing.
    if (m_ActionsProvider && m_ActionsProvider->getActionById(Action::AddContact))
        m_ActionsProvider->trigger(Action::AddContact);
    if (m_Contact && m_Contact->isTemporary() && m_Contacts) {
        // Once the list holds the new contact, the card switches to it, so later edits become
        // update requests. If none is found yet, the temporary contact stays.
        if (IContact* stored = m_Contacts->getSimilarContact(m_Contact, false); stored && stored != m_Contact) {
            m_Contact = stored;
            emit contactChanged();
        }
    }
}

// Deleting

void ContactCard::deleteContact()
{
    if (!m_Contact || m_Contact->isTemporary() || readOnlyMode() || !m_Contacts)
        return;
    // The lambda keeps the id, not the pointer, and looks the contact up again when it runs,
    // because the object may be gone by then.
    const int id = m_Contact->getId();
    const auto remove = [this, id] {
        if (m_Contacts && m_Contacts->getContact(id)) {
            // Marks the removal as asked for by this card, so that onChangeFailed reports its
            // failure and not one requested elsewhere.
            m_DeleteRequested = true;
            m_Contacts->requestRemoveContact(id);
        }
    };
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmRemoveContact)) {
        remove();
        return;
    }
    // Not blocking: the session (and the contact) may end while the question is open; the answer
    // then finds nothing to remove.
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Confirm Deletion"),
        tr("Are you sure you want to remove %1 from your contact list?")
            .arg(Utils::StringHelper::isolated(Providers::Factory::shortenedName(m_Contact->getUiName()))),
        alwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
    // Focus starts on No, so pressing a key by habit does not delete the contact.
    box->setFocusButton(QDialogButtonBox::No);
    closeWithCard(box);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, remove);
}

void ContactCard::onContactRemoved(IContact* removed)
{
    // The card of a contact that left the list has nothing left to show.
    if (removed && removed == m_Contact)
        close();
}

void ContactCard::onChangeFailed(int contactId, bool removal)
{
    if (!m_Contact || m_Contact->isTemporary() || contactId != m_Contact->getId())
        return;
    if (!removal) {
        showMessageBox(tr("The changes to this contact could not be saved."), tr("Error Saving Contact"));
    } else if (m_DeleteRequested) {
        // Reset so that a later failure is reported only after another request from this card.
        m_DeleteRequested = false;
        showMessageBox(tr("This contact could not be removed from your contact list."), tr("Error Deleting Contact"));
    }
}

void ContactCard::showMessageBox(const QString& message, const QString& title)
{
    closeWithCard(Dialogs::MessageWindow::showWarning(title, message, alwaysOnTop(), QDialogButtonBox::Ok));
}

void ContactCard::closeWithCard(QWidget* box)
{
    // The box is closed when the card is destroyed, not when it is merely hidden; a box left open
    // would ask about a card that no longer exists.
    if (box)
        ZU_CONNECT(this, &QObject::destroyed, box, &QWidget::close);
}

void ContactCard::changeEvent(QEvent* event)
{
    // The title is set from code, so a language change does not update it unless it is built
    // again.
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle();
    Window::changeEvent(event);
}

} // namespace QML
