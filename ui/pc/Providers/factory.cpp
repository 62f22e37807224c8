/*
 * Carries out the contact and group actions a user triggers in one session, and puts up the
 * questions some of them need first. Providers from createActionsProvider report to
 * onActionTriggered, which narrows the source to one contact and then asks the contacts manager,
 * opens a card, copies text or starts a mail. Group actions come straight from menu actions that
 * carry their ids. Changes to the list are requests to the contacts manager, not edits made here.
 * Question boxes outlive the call that opened them, so their answers work from ids or guarded
 * pointers, and the boxes close when the factory is destroyed.
 */
#include "Providers/factory.h"

#include "Dialogs/location_publish.h"
#include "Dialogs/message_window.h"
#include "Providers/communications_windows.h"
#include "Providers/config_xml.h"
#include "Providers/contact_cards.h"
#include "Providers/media_volume_helper.h"
#include "Providers/outlook_questions.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/actions/aggregation_enabler.h"
#include "Utils/actions/session_state_watcher_enabler.h"
#include "Utils/presence/presence_helper.h"
#include "Utils/text/string_helper.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/contact_card.h"
#include "vorn/actions/action.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contact_synchronizer.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/ft_controller.h"
#include "vorn/controllers/ivq_supplementary_services_controller2.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/presence/presence_controller.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace Providers {

using Vorn::Actions::Action;
using Vorn::Contacts::IContact;

namespace {

// The address a log line names a contact by: never its display name.
QString logAddress(const IContact& contact)
{
    // A contact without a jid is logged by its callable number; if that is empty too, the log line
    // ends without an address.
    return contact.getJid().isEmpty() ? contact.getCallableNumber() : contact.getJid();
}

} // namespace

// A null session is tolerated: each use of it below is guarded, and the helpers that depend on it
// are then left out. The Outlook questions get callbacks rather than values, so they read the
// session and the on-top state when they ask, not as these were at construction.
Factory::Factory(Vorn::Sessions::SessionManagerBase* session,
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts, CommunicationsWindows* windowManager,
    Vorn::Controllers::FtController* ftController)
    : Vorn::Actions::ActionsProviderFactory(session, contacts, nullptr)
    , m_Contacts(contacts)
    , m_FtController(ftController)
    , m_WindowManager(windowManager)
    , m_ProfilePictureHelper(new ProfilePictureHelper(this))
    , m_ConfigXml(new ConfigXML(session ? session->getConfig() : nullptr, this))
    , m_AggregationEnabler(new Utils::AggregationEnabler(this))
    , m_ContactCards(new ContactCards(this))
    , m_OutlookQuestions(
          new OutlookQuestions([this] { return getSession(); }, [this] { return isAlwaysOnTop(); }, this))
{
    // Signal to signal: the factory re-emits these two, so listeners connect to the factory and
    // need not know OutlookQuestions.
    ZU_CONNECT(m_OutlookQuestions, &OutlookQuestions::readyToProcessOutlook, this, &Factory::readyToProcessOutlook);
    ZU_CONNECT(
        m_OutlookQuestions, &OutlookQuestions::firstRunQueryAccepted, this, &Factory::outlookFirstRunQueryAccepted);
    createMediaVolumeHelper(session);
    // A file chosen or dropped in a chat window reaches the platform's file transfer.
    if (m_FtController && windowManager)
        ZU_CONNECT(windowManager, &CommunicationsWindows::startFileTransfer, m_FtController,
            &Vorn::Controllers::FtController::startFileTransfer);
    Vorn::Controllers::CommsSessionController* controller = session ? session->getCommsSessionController() : nullptr;
    if (controller)
        ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::groupCommunicationError, this,
            &Factory::cbGroupCommunicationError);
    if (auto* services = session ? session->getSupplementaryServicesController() : nullptr)
        ZU_CONNECT(services, &Vorn::Controllers::IvqSupplementaryServicesController2::servicesReady, this,
            &Factory::onSupplementaryServicesReady);
    // Needs m_ConfigXml and m_Contacts, both set in the initialiser list, for the location setting
    // and the own contact.
    createPresenceHelper(session);
}

// Leaves m_PresenceHelper null unless there is a session, an own contact with presence and the
// Presence flag. The other methods that use the helper test it for null for this reason.
void Factory::createPresenceHelper(Vorn::Sessions::SessionManagerBase* session)
{
    Vorn::Contacts::IContact* own = m_Contacts ? m_Contacts->getOwnContact() : nullptr;
    Vorn::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    if (!session || !presence || !Vorn::Configuration::flag(configuration(), Vorn::Configuration::Id::Presence))
        return;
    m_PresenceHelper = new Utils::PresenceHelper(presence, this);
    m_PresenceHelper->setLocationPublishingEnabled(m_ConfigXml->locationEnabled());
    ZU_CONNECT(session, &Vorn::Sessions::SessionManagerBase::reconnectionStateChanged, m_PresenceHelper,
        &Utils::PresenceHelper::sessionReconnectionStateChanged);
    if (Vorn::Sessions::SubSession* xmpp = session->getSubSession(Vorn::Sessions::SubSession::XMPP))
        ZU_CONNECT(xmpp, &Vorn::Sessions::SubSession::stateChanged, this, &Factory::onXmppConnectStateChanged);
    if (Vorn::Presence::PresenceController* controller = session->getPresenceController())
        ZU_CONNECT(controller, &Vorn::Presence::PresenceController::offlineModeChanged, this,
            &Factory::onXmppConnectStateChanged);
    // The signals connected above report changes only, so the menu's first state is worked out
    // here. It has to follow the creation of the helper, whose menu it sets.
    onXmppConnectStateChanged();
}

// Serves both the XMPP state signal and the offline-mode signal, so it takes no argument and reads
// both states afresh. Connected, or disconnected in offline mode, enables the menu; disconnected
// without offline mode disables it, as does a missing session.
void Factory::onXmppConnectStateChanged()
{
    Vorn::Sessions::SessionManagerBase* session = getSession();
    const Vorn::Sessions::SubSession* xmpp
        = session ? session->getSubSession(Vorn::Sessions::SubSession::XMPP) : nullptr;
    const Vorn::Presence::PresenceController* controller = session ? session->getPresenceController() : nullptr;
    // In offline mode the choice still counts: the service keeps it for when the pause ends.
    const bool enabled = (xmpp && xmpp->getState() == Vorn::Sessions::SubSession::Connected)
        || (controller && controller->getOfflineMode());
    if (m_PresenceHelper && m_PresenceHelper->menu())
        m_PresenceHelper->menu()->setEnabled(enabled);
}

// Touches only a location dialog that exists now. It does not change the stored setting or the
// pinned windows that isAlwaysOnTop reads.
void Factory::setAlwaysOnTop(bool onTop)
{
    Dialogs::LocationPublish* dialog = m_PresenceHelper ? m_PresenceHelper->locationDialog() : nullptr;
    if (dialog)
        dialog->setStaysOnTop(onTop);
}

void Factory::createMediaVolumeHelper(Vorn::Sessions::SessionManagerBase* session)
{
    using Vorn::Configuration::Id;
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    Vorn::MediaEngine::AudioHandler* audio = session ? session->audioHandler() : nullptr;
    // One of the two call flags is enough, but the audio handler is required in either case;
    // otherwise mediaVolumeHelper() stays null.
    if (audio
        && (Vorn::Configuration::flag(config, Id::AudioCalls) || Vorn::Configuration::flag(config, Id::VideoCalls)))
        m_MediaVolumeHelper = new MediaVolumeHelper(audio, this);
}

// Runs again at each servicesReady signal and recomputes the whole condition, so an offer made
// earlier is withdrawn when, for example, the services count drops to 0.
void Factory::onSupplementaryServicesReady()
{
    using Vorn::Configuration::Id;
    Vorn::Sessions::SessionManagerBase* session = getSession();
    const Vorn::Configuration::Config* config = session ? session->getConfig() : nullptr;
    const auto flag = [config](Id id) { return Vorn::Configuration::flag(config, id); };
    bool anyPage = false;
    // The page ids are walked as one unbroken range, both ends included, and a single enabled page
    // is enough. An id placed between the first and the last in the enumeration would therefore
    // count as a call settings page.
    for (int id = int(Id::CallSettingsFirstPage); id <= int(Id::CallSettingsLastPage); ++id)
        anyPage = anyPage || flag(Id(id));
    auto* services = session ? session->getSupplementaryServicesController() : nullptr;
    // All of these must hold together: with three flags set and two services but no page enabled,
    // the result is still false, as the window would have nothing to show.
    const bool offered = flag(Id::ServerCallServices) && flag(Id::CallSettingsWindow) && flag(Id::CallSettingsAllowed)
        && services && services->servicesCount() > 0 && anyPage;
    m_AggregationEnabler->setEnabledFor(offered, this);
    // Made once and kept, although this slot can run many times; a new watcher at each report
    // would pile up enablers bound to the same aggregate. The factory's own vote is set before the
    // watcher joins.
    if (!m_CallSettingsWatcher) {
        m_CallSettingsWatcher = new Utils::SessionStateWatcherEnabler(session, 2, this);
        m_CallSettingsWatcher->bindEnabler(m_AggregationEnabler);
    }
}

Factory::~Factory()
{
    // Before QObject's destructor, while the cards can still reach the factory they point at.
    delete m_ContactCards;
}

Vorn::Actions::Provider* Factory::createActionsProvider(QObject* parent, bool flag) const
{
    Vorn::Actions::Provider* provider = Vorn::Actions::ActionsProviderFactory::createActionsProvider(parent, flag);
    // Its triggers reach onActionTriggered, then the communications-session controller.
    routeTriggers(provider);
    // The method is const because the base class declares it so, while a connection needs a
    // receiver it can call non-const slots on.
    auto* self = const_cast<Factory*>(this);
    ZU_CONNECT(
        provider, &Vorn::Actions::Provider::actionConfirmationRequired, self, &Factory::onActionConfirmationRequired);
    return provider;
}

// The user's setting wins, and the windows are asked only when it is off. m_WindowManager is a
// guarded pointer, so a window manager that is null or already destroyed counts as having no
// pinned window.
bool Factory::isAlwaysOnTop() const
{
    if (Vorn::readSetting(Vorn::SettingsCatalogue::AlwaysOnTop))
        return true;
    return m_WindowManager && m_WindowManager->anyWindowAlwaysOnTop();
}

// The limit applies to the name alone, not to the dots: 30 characters come back unchanged, while
// 31 become the first 30 plus "...", 33 in all.
QString Factory::shortenedName(const QString& name)
{
    if (name.size() <= QuestionNameLength)
        return name;
    return name.left(QuestionNameLength) + QStringLiteral("...");
}

Vorn::Contacts::Contacts* Factory::contacts() const
{
    return m_Contacts.data();
}

// Null without a session. Callers hand the result straight to Vorn::Configuration::flag, null
// included.
const Vorn::Configuration::Config* Factory::configuration() const
{
    Vorn::Sessions::SessionManagerBase* session = getSession();
    return session ? session->getConfig() : nullptr;
}

void Factory::closeWithFactory(QWidget* question)
{
    // A question of an ended session has nothing left to act on.
    ZU_CONNECT(this, &QObject::destroyed, question, &QWidget::close);
}

void Factory::showProfilePhotosTriggered(bool show)
{
    m_ProfilePictureHelper->setShowProfilePictures(show);
}

// Contact cards

void Factory::showContactCard(bool conference, IContact* c, bool edit)
{
    // One card for each contact: an open one is raised instead of opening a second. A request to
    // edit switches it to edit mode, but a plain request leaves its mode alone, so an edit in
    // progress goes on. Without a contact there is no id to look up, and a new card opens each
    // time.
    if (c) {
        if (QML::ContactCard* open = m_ContactCards->cardOf(c->getId())) {
            if (edit)
                open->setEditMode(true);
            open->raise();
            return;
        }
    }
    Vorn::Sessions::SessionManagerBase* session = getSession();
    // The card gets no parent window, so nothing but the tracking below ties it to the factory.
    // The session's contacts manager is preferred, and m_Contacts stands in when there is no
    // session.
    auto* card = new QML::ContactCard(conference, session ? session->contactsManager() : m_Contacts, c,
        session ? session->getConfig() : nullptr, this, session ? session->contactSearchController() : nullptr,
        isAlwaysOnTop(), nullptr);
    // Edit mode takes precedence: a temporary contact opened for editing does not get add mode.
    if (edit)
        card->setEditMode(true);
    else if (c && c->isTemporary())
        card->setAddMode(true);
    card->activate();
    card->show();
    m_ContactCards->track(card);
    ZU_CONNECT(card, &QObject::destroyed, this, &Factory::contactCardClosed);
    ZU_CONNECT(card, &QML::ContactCard::contactAdded, this, &Factory::contactAdded);
}

void Factory::showContactCard(bool conference, IContact* c)
{
    showContactCard(conference, c, false);
}

void Factory::showContactCard(bool conference)
{
    showContactCard(conference, nullptr, false);
}

void Factory::showContactCard()
{
    showContactCard(true, nullptr, false);
}

// Called from QObject::destroyed, when the ContactCard part of the object is already gone. The
// pointer still identifies the card but must not be cast or used as one.
void Factory::contactCardClosed(QObject* card)
{
    m_ContactCards->forget(card);
}

// Triggered actions

IContact* Factory::singleContact(Vorn::Actions::Source& source)
{
    // Contacts are gathered from the source's members and the count decides. Members without a
    // contact are skipped, so a contact plus a timeline entry without one gives that contact.
    // Repeats are not merged: two timeline entries of the same contact make a count of 2, and the
    // result is null.
    QList<IContact*> found;
    auto* activeComms = qobject_cast<Vorn::Actions::ActiveCommsSourceComposite*>(&source);
    if (activeComms && source.getSourceType() == Vorn::Actions::ActiveCommsSourceComposite::kSourceType) {
        for (Vorn::Actions::Source* member : activeComms->getSources()) {
            auto* session = qobject_cast<Vorn::Controllers::CommunicationSession*>(member);
            if (IContact* contact = session ? session->getContact() : nullptr)
                found.append(contact);
        }
    } else if (auto* composite = qobject_cast<Vorn::Actions::ContactSourceComposite*>(&source)) {
        for (Vorn::Actions::Source* member : composite->getSources()) {
            if (auto* contact = qobject_cast<IContact*>(member))
                found.append(contact);
            else if (auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(member); entry && entry->getContact())
                found.append(entry->getContact());
        }
    } else if (auto* contact = qobject_cast<IContact*>(&source)) {
        found.append(contact);
    }
    return found.size() == 1 ? found.first() : nullptr;
}

void Factory::onActionTriggered(Vorn::Actions::ActionData& data, Vorn::Actions::Source& source)
{
    // Communication actions leave before the source is examined, as the communications-session
    // controller handles them after this slot.
    if (Action::isCommunicationAction(data.getId()))
        return;
    IContact* contact = singleContact(source);
    if (!contact)
        return;
    Vorn::Contacts::Contacts* manager = contacts();
    switch (data.getId()) {
    case Action::CopyPhoneNumber:
        // A contact can have several numbers; the action's property type says which one to copy.
        copyProperty(*contact, data.getPropertyType());
        break;
    case Action::Email:
        emailContact(*contact);
        break;
    // Each of these pairs shares one request, and comparing the id gives its direction: true for
    // SetAsFavorite, false for RemoveFromFavorites. Subscribe and Unsubscribe below work the same
    // way.
    case Action::SetAsFavorite:
    case Action::RemoveFromFavorites:
        if (manager)
            manager->requestSetFavourite(contact->getId(), data.getId() == Action::SetAsFavorite);
        break;
    case Action::ViewProfile:
    case Action::EditProfile:
        showContactCard(false, contact, data.getId() == Action::EditProfile);
        break;
    case Action::AddContact:
        // A temporary contact whose name is still its address takes the directory's information
        // first; the add follows the synchronisation.
        if (contact->isTemporary() && synchronizeWithDirectory(contact))
            break;
        addToList(*contact);
        break;
    case Action::Subscribe:
    case Action::Unsubscribe:
        ZU_LOG_TRACE << (data.getId() == Action::Subscribe ? "Subscribing contact: " : "Unubscribing contact: ")
                     << logAddress(*contact);
        if (manager)
            manager->requestSubscription(contact->getId(), data.getId() == Action::Subscribe);
        break;
    case Action::DeleteContact:
        removeContact(contact);
        break;
    default:
        break;
    }
}

// The last step of every add: directly from the action, after a directory match, or after a
// directory error. Without a contacts manager only the log line is written.
void Factory::addToList(const IContact& contact)
{
    ZU_LOG_TRACE << "Adding manually: " << logAddress(contact);
    if (Vorn::Contacts::Contacts* manager = contacts())
        manager->requestAddContact(contact);
}

bool Factory::synchronizeWithDirectory(IContact* contact)
{
    const QString jid = contact->getJid();
    // The test for a name that is still the address ignores case: with a jid beginning "ann.lee",
    // the names "ann.lee" and "Ann" qualify, but "Ann Lee" does not, because of the space. An
    // empty name qualifies too, since every string starts with the empty one. False makes the
    // caller add the contact at once.
    if (jid.isEmpty() || !jid.startsWith(contact->getName(), Qt::CaseInsensitive))
        return false;
    Vorn::Sessions::SessionManagerBase* session = getSession();
    auto* synchronizer = new Vorn::Contacts::ContactSynchronizer(session ? session->contactSearchController() : nullptr,
        Vorn::Configuration::flag(configuration(), Vorn::Configuration::Id::XmppChatAndPresence), false, nullptr);
    // The synchroniser works on a copy of its own: the contact may be a card's, which goes when
    // the card closes, before the directory answers.
    IContact* copy = contacts() ? contacts()->createContact(-1) : new IContact(-1);
    // Ties the copy's life to the synchroniser: whichever path deletes the synchroniser frees the
    // copy as well.
    copy->setParent(synchronizer);
    copy->setTemporary(true);
    // The copy has to be complete before the search starts, because after an error it is this
    // copy, not the original contact, that is added.
    copy->setProperties(contact->getProperties());
    ZU_CONNECT(synchronizer, &Vorn::Contacts::ContactSynchronizer::syncDone, this, &Factory::onContactSynchronized);
    ZU_CONNECT(synchronizer, &Vorn::Contacts::ContactSynchronizer::syncError, this, [this, synchronizer] {
        // Without the directory's information the contact is added as it is.
        if (IContact* unsynchronized = synchronizer->getContact())
            addToList(*unsynchronized);
        synchronizer->deleteLater();
    });
    // Goes with the session, should the directory never answer.
    ZU_CONNECT(this, &QObject::destroyed, synchronizer, &QObject::deleteLater);
    // Connected first and started second, so that no result can be missed. If nothing starts, the
    // synchroniser is deleted here and false sends the caller on to add the original contact.
    if (!synchronizer->syncWithDirectory(copy, 0)) {
        delete synchronizer;
        return false;
    }
    return true;
}

void Factory::onContactSynchronized()
{
    // Several synchronisations can run at once, so the sender tells which one is done. A direct
    // call has no sender and does nothing.
    auto* synchronizer = qobject_cast<Vorn::Contacts::ContactSynchronizer*>(sender());
    if (!synchronizer)
        return;
    if (IContact* contact = synchronizer->getContact()) {
        // With a single match the old name, which was only the start of the address, is cleared
        // before the directory's properties go in. With several matches there is no telling which
        // is right, so the contact is added with the properties it had.
        if (!synchronizer->hasMultipleMatches()) {
            contact->setPropertyValue(Vorn::Contacts::Properties::DisplayName, QString());
            contact->applyProperties(synchronizer->getProperties(), QString(), false);
        }
        addToList(*contact);
    }
    synchronizer->deleteLater();
}

void Factory::copyProperty(const IContact& contact, int key) const
{
    const QString text = contact.getPropertyValue(key).toString();
    // Returns before touching the clipboard, so a missing number does not wipe what the user
    // copied earlier.
    if (text.isEmpty())
        return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // On platforms with a separate mouse selection, such as X11, the text goes there too, so a
    // middle click pastes it.
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

void Factory::emailContact(const IContact& contact) const
{
    // The address comes from the directory or the service: it may only fill the mail's recipient, so
    // nothing in it becomes a header, a body or a second address.
    const QString address = contact.getPropertyValue(Vorn::Contacts::Properties::Email).toString().trimmed();
    // Exactly one '@', with something on both sides, and no white space, control character, comma
    // or semicolon. Two addresses joined by a comma fail twice over, by the second '@' and by the
    // comma. The surrounding spaces were trimmed before this.
    const bool plausible = address.count(QLatin1Char('@')) == 1 && !address.startsWith(QLatin1Char('@'))
        && !address.endsWith(QLatin1Char('@')) && std::none_of(address.cbegin(), address.cend(), [](QChar c) {
               return c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char(',')
                   || c == QLatin1Char(';');
           });
    if (!plausible) {
        ZU_LOG_WARNING << "Not an e-mail address; no mail opened";
        return;
    }
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address literally: a '?' passes the check above but is encoded as %3F
    // and stays in the recipient, where a raw one would begin the mail's header fields. A '%'
    // likewise stands for itself.
    mail.setPath(address, QUrl::DecodedMode);
    if (!QDesktopServices::openUrl(mail))
        ZU_LOG_ERROR << "The mail program could not be opened";
}

void Factory::removeContact(IContact* contact)
{
    const int id = contact->getId();
    // With confirmation switched off, the request goes out at once and no box appears.
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmRemoveContact)) {
        if (Vorn::Contacts::Contacts* manager = contacts())
            manager->requestRemoveContact(id);
        return;
    }
    const QString name = contact->getName().isEmpty() ? contact->getJid() : contact->getName();
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Confirm Deletion"),
        tr("Are you sure you want to remove %1 from your contact list?")
            .arg(Utils::StringHelper::isolated(shortenedName(name))),
        isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, true);
    // The keyboard focus starts on No, so confirming without reading keeps the contact.
    box->setFocusButton(QDialogButtonBox::No);
    box->setData(id);
    closeWithFactory(box);
    // The answer may come after the contact, or the whole session, has gone: it names the contact
    // by id and looks it up again.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, [this, id] {
        Vorn::Contacts::Contacts* manager = contacts();
        if (manager && manager->getContact(id))
            manager->requestRemoveContact(id);
    });
}

// Contact groups

int Factory::senderGroupId() const
{
    const auto* action = qobject_cast<const QAction*>(sender());
    // sender() is valid only while a slot runs from a signal, so this must be called directly from
    // such a slot. The result is 0 when the sender is not a QAction or its data is no number.
    return action ? action->data().toInt() : 0;
}

void Factory::changeGroupMembership(bool member)
{
    const auto* action = qobject_cast<const QAction*>(sender());
    Vorn::Contacts::Contacts* manager = contacts();
    if (!action || !manager)
        return;
    // The flag tells an action without a "CONTACT_ID" from one whose id is really 0, as toInt
    // gives 0 for both. The contact is then looked up, since it may have gone after the menu was
    // built.
    bool isId = false;
    const int contactId = action->property("CONTACT_ID").toInt(&isId);
    if (!isId || !manager->getContact(contactId))
        return;
    manager->requestGroupMembership(contactId, action->data().toInt(), member);
}

void Factory::addToGroupTriggered()
{
    changeGroupMembership(true);
}

void Factory::removeFromGroupTriggered()
{
    changeGroupMembership(false);
}

void Factory::editGroupTriggered()
{
    const int groupId = senderGroupId();
    Vorn::Contacts::Contacts* manager = contacts();
    const Vorn::Contacts::IGroup* group = manager ? manager->getGroup(groupId) : nullptr;
    if (!group)
        return;
    // Opens with the current name and does not block. The answer holds only the group id and a
    // guarded manager, so a name accepted after the manager has gone is dropped.
    auto* input = new Widgets::GroupNameInput(group->getName(), isAlwaysOnTop(), nullptr);
    // The new name goes to the service; the group takes it when the service reports it.
    QPointer<Vorn::Contacts::Contacts> guarded(manager);
    ZU_CONNECT(input, QOverload<const QString&>::of(&Widgets::InputWidget::accepted), this,
        [guarded, groupId](const QString& name) {
            if (guarded)
                guarded->requestRenameGroup(groupId, name);
        });
    ZU_CONNECT(this, &QObject::destroyed, input, &QWidget::close);
    input->show();
}

void Factory::removeGroupTriggered()
{
    const int groupId = senderGroupId();
    Vorn::Contacts::Contacts* manager = contacts();
    const Vorn::Contacts::IGroup* group = manager ? manager->getGroup(groupId) : nullptr;
    if (!group)
        return;
    if (!Vorn::readSetting(Vorn::SettingsCatalogue::ConfirmRemoveGroup)) {
        manager->requestRemoveGroup(groupId);
        return;
    }
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(tr("Confirm Deletion"),
        tr("Are you sure you want to remove %1 group from your list?").arg(shortenedName(group->getName())),
        isAlwaysOnTop(), QDialogButtonBox::NoButton, false, false);
    box->addButton(tr("Remove Group"), QDialogButtonBox::YesRole, true);
    box->addButton(tr("Cancel"), QDialogButtonBox::NoRole, false);
    // The id travels with the box, because removeGroupAccepted gets no argument and reads it back
    // from its sender.
    box->setData(groupId);
    closeWithFactory(box);
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, this, &Factory::removeGroupAccepted);
}

void Factory::removeGroupAccepted()
{
    const auto* box = qobject_cast<const Dialogs::MessageWindow*>(sender());
    Vorn::Contacts::Contacts* manager = contacts();
    if (box && manager)
        manager->requestRemoveGroup(box->data().toInt());
}

// Questions

void Factory::onActionConfirmationRequired(Action& action)
{
    if (action.getId() != Action::ShareDesktop)
        return;
    Vorn::Sessions::SessionManagerBase* session = getSession();
    const QString text = Vorn::Configuration::flag(
                             session ? session->getConfig() : nullptr, Vorn::Configuration::Id::MultipleDesktopShares)
        ? tr("You have selected to start multiple shares. By selecting Yes you will stream your desktop in multiple "
             "communications. Note that ending one sharing session will not end all sharing session. Each session "
             "needs to be closed individually.")
        : tr("Starting a share will end ongoing share. Continue?");
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::showQuestion(
        tr("Confirm Share"), text, isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
    // One answer per question: Yes triggers, No or closing the box in any other way rejects.
    QPointer<Action> pending(&action);
    // Shared by all copies of the lambda below; a plain bool captured by value would give each
    // connection its own. For Yes, messageAccepted sets it and triggers, and the closed and
    // destroyed signals that follow find it set and do nothing.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [pending, answered](bool accepted) {
        if (*answered)
            return;
        *answered = true;
        if (!pending)
            return;
        if (accepted)
            pending->trigger();
        else
            pending->reject();
    };
    // With the action as context, Qt drops these connections when the action is destroyed.
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageAccepted, &action, [answer] { answer(true); });
    ZU_CONNECT(box, &Dialogs::MessageWindow::messageRejected, &action, [answer] { answer(false); });
    ZU_CONNECT(box, &Dialogs::MessageWindow::closed, &action, [answer] { answer(false); });
    ZU_CONNECT(box, &QObject::destroyed, &action, [answer] { answer(false); });
    // The end of the session closes the box, which counts as No if the action still exists.
    closeWithFactory(box);
}

// The text depends on both arguments: a new session with a limit of 5 names the 5; an existing one
// with 0 left says that nobody can be added and gives no number; an existing one with 3 names the
// 3.
void Factory::cbGroupCommunicationError(int max, bool existingSession)
{
    QString text;
    if (!existingSession)
        text = tr("Initiating group communication failed. You cannot select more than %1 contacts to start a group "
                  "communication with. Check your selection and try again.");
    else if (max < 1)
        text = tr("Failed to add contacts to the communication. You cannot add any more contacts to your group "
                  "communication.");
    else
        text = tr("Failed to add contacts to the communication. You cannot add more than %1 contacts to your group "
                  "communication. Check your selection and try again.");
    // The second text has no placeholder, and QString::arg would log a warning for it. The check
    // is made on the translated text, the one that is filled in.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(max);
    Dialogs::MessageWindow::showInformation(
        tr("Error"), text, isAlwaysOnTop(), 0, QDialogButtonBox::Ok, false, nullptr);
}

// Outlook

bool Factory::isOutlookConsentNeeded() const
{
    return m_OutlookQuestions->isConsentNeeded();
}

void Factory::showOutlookFirstRunDialog()
{
    m_OutlookQuestions->askAtFirstRun();
}

void Factory::showOutlookAcceptanceDialog(bool available)
{
    // The value is passed on as it is, false included; OutlookQuestions settles whether to ask.
    m_OutlookQuestions->askOnceAvailable(available);
}

} // namespace Providers
