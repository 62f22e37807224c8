/*
 * Turns the rows of an actions provider into translated menu entries and wires their clicks back
 * to it. The menu builders hand each row's action to createAction, which drops disabled and
 * unsuitable ones through leftOut, makes the entry in linkedEntry and hangs a submenu of numbers
 * on it in addSubActions. What is suitable depends on the mode flags, on the provider's source (a
 * single object or a composite) and on the calls the session controller lists. Group entries go to
 * the factory or the group instead.
 */
#include "Utils/actions/actions_helper.h"

#include "vorn/actions/action.h"
#include "vorn/actions/actions_provider_factory.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/timeline_entry.h"
#include "zu/core/logging/logging.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace Utils {

using Vorn::Actions::Action;
using Vorn::Actions::ActiveCommsSourceComposite;
using Vorn::Actions::ContactSourceComposite;
using Vorn::Actions::Source;
using Vorn::Actions::SourceComposite;
using Vorn::Contacts::IContact;
using Vorn::Contacts::IGroup;
using Vorn::Controllers::CommunicationSession;

namespace {

// Reads the action out of the row's ActionRole value. Null when the value holds no Action, which
// createAction accepts and the BusyLampMode look-ahead tests for.
Action* actionAt(Vorn::Actions::Provider* provider, int row)
{
    return qobject_cast<Action*>(
        provider->data(provider->index(row), Vorn::Actions::Provider::ActionRole).value<QObject*>());
}

// Copy Phone Number, the favourites and View Profile open the contact-management part of a menu.
bool isContactManagementAction(int id)
{
    return id == Action::CopyPhoneNumber || id == Action::SetAsFavorite || id == Action::RemoveFromFavorites
        || id == Action::ViewProfile;
}

// An "&" in a contact's or group's data is shown, not taken for a shortcut.
QString escapedText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The conference number's property key.
constexpr int ConferenceProperty = 49;

} // namespace

QString ActionsHelper::getActionText(int id, Vorn::Actions::Provider* provider, bool addMode)
{
    // The running state wins over add mode: with addMode true an active Call still gives "Hang
    // Up", and only an idle one gives "Add Call". CallFromPhone and ShareDesktop have no add text,
    // so addMode changes nothing for them.
    switch (id) {
    case Action::AnswerCall:
        return tr("Answer Call");
    case Action::AnswerCallFromPhone:
        return tr("Answer Call from Phone");
    case Action::Chat:
        return isActionActive(id, provider) ? tr("End Chat") : addMode ? tr("Add Chat") : tr("Chat");
    case Action::Call:
        return isActionActive(id, provider) ? tr("Hang Up") : addMode ? tr("Add Call") : tr("Call");
    case Action::CallFromPhone:
        return isActionActive(id, provider) ? tr("Hang Up") : tr("Call from Phone");
    case Action::VideoCall:
        return isActionActive(id, provider) ? tr("Remove Video") : addMode ? tr("Add Video") : tr("Video Call");
    case Action::ShareDesktop:
        return isActionActive(id, provider) ? tr("End Share") : tr("Share Desktop");
    case Action::JoinRoom:
        return tr("Join Room");
    case Action::JoinHangout:
        return tr("Join Hangout");
    case Action::Email:
        return tr("Email");
    case Action::CopyPhoneNumber:
        return tr("Copy Phone Number");
    case Action::SetAsFavorite:
        return tr("Set as Favorite");
    case Action::RemoveFromFavorites:
        return tr("Remove from Favorites");
    case Action::ViewProfile:
        return tr("View Profile");
    case Action::EditProfile:
        return tr("Edit Profile");
    case Action::AddContact:
        return tr("Add Contact");
    case Action::Subscribe:
        return tr("Subscribe");
    case Action::Unsubscribe:
        return tr("Unsubscribe");
    case Action::DeleteContact:
        return tr("Delete Contact");
    case Action::EndAllCalls:
        return tr("End All Calls");
    case Action::EndAllChats:
        return tr("End All Chats");
    case Action::Conference:
        return tr("Conference");
    case Action::Transfer:
        return tr("Transfer");
    default:
        return QString();
    }
}

ActionsHelper::ActionsHelper(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts,
    Vorn::Controllers::CommsSessionController* controller, Vorn::Actions::ActionsProviderFactory* factory)
    : m_Contacts(contacts)
    , m_Controller(controller)
    , m_Factory(factory)
{
}

// Without a controller hasActiveCallWith is always false, so createAction neither drops a call
// entry because the contact is already in a call nor withholds its submenu.
ActionsHelper::ActionsHelper(
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts, Vorn::Actions::ActionsProviderFactory* factory)
    : ActionsHelper(contacts, nullptr, factory)
{
}

bool ActionsHelper::isActionActive(int id, Vorn::Actions::Provider* provider)
{
    if (!provider || !provider->getActionSource())
        return false;
    Source* source = provider->getActionSource();
    // A composite answers only for one active session. With two selected, no single state need fit
    // both, so the action counts as idle; a composite of another type counts as idle too.
    if (auto* composite = qobject_cast<SourceComposite*>(source)) {
        const QList<Source*> sources = composite->getSources();
        return sources.size() == 1 && composite->getSourceType() == ActiveCommsSourceComposite::kSourceType
            && isSessionActiveFor(id, sources.first());
    }
    return isSessionActiveFor(id, source);
}

bool ActionsHelper::isSessionActiveFor(int id, QObject* object)
{
    const auto* session = qobject_cast<const CommunicationSession*>(object);
    if (!session)
        return false;
    switch (id) {
    case Action::Chat:
        return session->chatActive();
    case Action::Call:
        return session->callActive();
    case Action::CallFromPhone:
        return session->ivqCallActive();
    case Action::VideoCall:
        // callActive() has to be tested first, since the result of getCall() is dereferenced
        // without a null test.
        return session->callActive() && session->getCall()->hasVideo();
    case Action::ShareDesktop:
        return session->webCollabActive();
    default:
        return false;
    }
}

// The source comes in two shapes: createAction passes the provider's source, whose composite
// members are asked directly as sessions, while leftOut passes the selected contact, which is
// matched by pointer against the controller's sessions. A null source or an id other than the
// three call actions gives false.
bool ActionsHelper::hasActiveCallWith(int id, QObject* source) const
{
    if (!m_Controller || !source || (id != Action::Call && id != Action::CallFromPhone && id != Action::VideoCall))
        return false;
    if (const auto* composite = qobject_cast<const SourceComposite*>(source)) {
        const QList<Source*> sources = composite->getSources();
        return std::any_of(sources.cbegin(), sources.cend(), [](const Source* member) {
            const auto* session = qobject_cast<const CommunicationSession*>(member);
            return session && session->callActive();
        });
    }
    const auto* contact = qobject_cast<const IContact*>(source);
    if (!contact)
        return false;
    // A group call with the contact leaves the one-to-one call actions offered.
    const QList<CommunicationSession*>& sessions = m_Controller->commsList();
    return std::any_of(sessions.cbegin(), sessions.cend(), [contact](const CommunicationSession* session) {
        return session->callActive() && !session->isGroup() && session->getContact() == contact;
    });
}

// Reads flags as bits, so MixedMode counts as ContactMode (18 & 2 is 2) but not as HistoryMode (18
// & 4 is 0). With the HistoryMode bit a timeline entry yields its contact; a plain contact is
// accepted only with the ContactMode bit. An empty or multiple selection gives null.
IContact* ActionsHelper::selectedContact(Vorn::Actions::Provider* provider, int flags)
{
    auto* composite = qobject_cast<SourceComposite*>(provider ? provider->getActionSource() : nullptr);
    if (!composite || composite->getSourceType() != ContactSourceComposite::kSourceType)
        return nullptr;
    const QList<Source*> sources = composite->getSources();
    if (sources.size() != 1)
        return nullptr;
    if (flags & HistoryMode) {
        if (auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(sources.first()))
            return entry->getContact();
    }
    if (flags & ContactMode)
        return qobject_cast<IContact*>(sources.first());
    return nullptr;
}

// Decides by the number of selected sources first, then by the composite's type; a source that is
// not a composite leaves nothing out. Neither pointer may be null, which createAction checks
// before calling.
bool ActionsHelper::leftOut(Vorn::Actions::Action* action, Vorn::Actions::Provider* provider, int flags) const
{
    auto* composite = qobject_cast<SourceComposite*>(provider->getActionSource());
    if (!composite)
        return false;
    const int id = action->getId();
    // The contact commands (profile, favourite, subscription, deletion, copying a number, adding)
    // act on one person: they are not offered for several.
    if (composite->getSources().size() > 1)
        return !Action::isCommunicationAction(id);
    if (composite->getSources().size() != 1)
        return false;
    if (composite->getSourceType() == ContactSourceComposite::kSourceType) {
        IContact* contact = selectedContact(provider, flags);
        // A contact already in the list is not offered again.
        if (id == Action::AddContact && contact && m_Contacts && m_Contacts->getSimilarContact(contact, false))
            return true;
        return hasActiveCallWith(id, contact);
    }
    if (composite->getSourceType() == ActiveCommsSourceComposite::kSourceType) {
        QObject* session = composite->getSources().first();
        // The exact comparison limits this to ActiveCommsMode: with 16 a running call or chat is
        // left out, with MixedMode (18) it stays and its text becomes the one that ends it.
        return flags == ActiveCommsMode && (id == Action::Call || id == Action::Chat)
            && isSessionActiveFor(id, session);
    }
    return false;
}

QAction* ActionsHelper::linkedEntry(
    Vorn::Actions::Action* action, Vorn::Actions::Provider* provider, QObject* parent, const QString& text)
{
    auto* entry = new QAction(text, parent);
    // The click captures the id instead of the action, so it needs only the provider to be alive.
    // With the provider as the connection's context, the connection also ends when the provider is
    // destroyed.
    const int id = action->getId();
    provider->linkQAction(entry, id);
    // The link carries the enabled state only; this connection is the one a click takes.
    QPointer<Vorn::Actions::Provider> guarded(provider);
    connect(entry, &QAction::triggered, provider, [guarded, id] {
        if (guarded)
            guarded->trigger(id);
    });
    return entry;
}

QAction* ActionsHelper::createAction(
    Vorn::Actions::Action* action, Vorn::Actions::Provider* provider, QObject* parent, int flags)
{
    if (!action || !provider || !action->isEnabled() || leftOut(action, provider, flags))
        return nullptr;
    const int id = action->getActionData().getId();
    QAction* entry = linkedEntry(action, provider, parent, getActionText(id, provider, flags == ActiveCommsMode));
    if (!hasActiveCallWith(id, provider->getActionSource()))
        addSubActions(entry, action, provider);
    return entry;
}

// Needs no mode, unlike selectedContact, and also takes a source that is itself a contact. A
// multiple selection gives null, and addSubActions then adds nothing.
IContact* ActionsHelper::sourceContact(Vorn::Actions::Provider* provider)
{
    Source* source = provider->getActionSource();
    if (auto* contact = qobject_cast<IContact*>(source))
        return contact;
    auto* composite = qobject_cast<SourceComposite*>(source);
    // The empty list stands in for a missing composite, so the size test below fails first and a
    // null composite is not dereferenced.
    const QList<Source*> sources = composite ? composite->getSources() : QList<Source*>();
    if (sources.size() != 1 || composite->getSourceType() != ContactSourceComposite::kSourceType)
        return nullptr;
    if (auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(sources.first()))
        return entry->getContact();
    return qobject_cast<IContact*>(sources.first());
}

// The result is a whole label, for example "Mobile: 1234". An unlisted property type leaves the
// kind empty and gives ": 1234"; a null contact leaves the value empty.
QString ActionsHelper::phoneTypeSuffix(const Vorn::Actions::ActionData& subAction, const IContact* contact)
{
    QString kind;
    switch (subAction.getPropertyType()) {
    case Vorn::Contacts::Properties::WorkPhone:
        kind = tr("Work");
        break;
    case Vorn::Contacts::Properties::MobilePhone:
        kind = tr("Mobile");
        break;
    case Vorn::Contacts::Properties::PersonalPhone:
        kind = tr("Personal");
        break;
    case Vorn::Contacts::Properties::Extension:
        kind = tr("Extension");
        break;
    case ConferenceProperty:
        kind = tr("Conference");
        break;
    default:
        break;
    }
    const QString value = contact ? contact->getPropertyValue(subAction.getPropertyType()).toString() : QString();
    return kind + QStringLiteral(": ") + value;
}

void ActionsHelper::addSubActions(QAction* entry, Vorn::Actions::Action* action, Vorn::Actions::Provider* provider)
{
    IContact* contact = sourceContact(provider);
    const std::vector<Vorn::Actions::ActionData>& subActions = action->getActionData().getSubActions();
    if (!contact || subActions.empty())
        return;
    // A submenu belongs to the menu its entry is in, so that it goes with it.
    auto* submenu = new QMenu(qobject_cast<QWidget*>(entry->parent()));
    // Covers an entry deleted before its menu, as createContextMenu does with rejected ones, and a
    // parent that is not a widget, where the cast leaves the submenu without an owner.
    connect(entry, &QObject::destroyed, submenu, &QObject::deleteLater);
    const int id = action->getId();
    QPointer<Vorn::Actions::Provider> guarded(provider);
    // index is both the position in the sub-action list and the number handed to triggerSubAction,
    // so any filtering or sorting here must keep each entry's original index.
    for (int index = 0; index < int(subActions.size()); ++index) {
        auto* subEntry = new QAction(escapedText(phoneTypeSuffix(subActions.at(size_t(index)), contact)), submenu);
        subEntry->setProperty("SUBMENU_ACTION", index);
        provider->linkQAction(subEntry, id);
        connect(subEntry, &QAction::triggered, provider, [guarded, id, index] {
            if (guarded)
                guarded->triggerSubAction(id, index);
        });
        submenu->addAction(subEntry);
    }
    entry->setMenu(submenu);
}

// Skips the enabled test, leftOut and addSubActions, so the caller gets an entry for a disabled
// action too, and no submenu.
QAction* ActionsHelper::createActionById(int id, Vorn::Actions::Provider* provider, QObject* parent, bool addMode)
{
    Action* action = provider ? provider->getActionById(id) : nullptr;
    if (!action)
        return nullptr;
    return linkedEntry(action, provider, parent, getActionText(id, provider, addMode));
}

// Modes are compared whole here, not as bits, so ContactMode and MixedMode meet only the answer
// rule and the copy rule.
bool ActionsHelper::belongsInContextMenu(int id, int mode)
{
    const bool communication = Action::isCommunicationAction(id);
    if (mode == TextFieldMode && !communication)
        return false;
    if ((id == Action::AnswerCall || id == Action::AnswerCallFromPhone) && mode != BusyLampMode)
        return false;
    if ((mode == HistoryMode || mode == BusyLampMode) && !communication && id != Action::CopyPhoneNumber
        && id != Action::ViewProfile && id != Action::EditProfile && id != Action::AddContact)
        return false;
    // CopyPhoneNumber gets past the test above in both HistoryMode and BusyLampMode; this line
    // then drops it for BusyLampMode.
    return id != Action::CopyPhoneNumber || mode == HistoryMode;
}

QMenu* ActionsHelper::createContextMenu(
    Vorn::Actions::Provider* provider, QAction* extra, int mode, int* firstContactActionIndex)
{
    auto* menu = new QMenu();
    if (!provider)
        return menu;
    bool contactEntriesStarted = false;
    const int count = provider->rowCount();
    for (int row = 0; row < count; ++row) {
        Action* action = actionAt(provider, row);
        QAction* entry = createAction(action, provider, menu, mode);
        if (!entry)
            continue;
        const int id = action->getId();
        if (!belongsInContextMenu(id, mode)) {
            // The entry is already a child of the menu though not shown in it; deleting it now
            // also schedules its submenu for deletion instead of keeping both until the menu goes.
            delete entry;
            continue;
        }
        if (isContactManagementAction(id)) {
            // Writes only over -1, so another value from the caller is kept. The size is taken
            // before anything is added, so it is the separator's place: after a single Call entry
            // it is 1.
            if (!contactEntriesStarted && firstContactActionIndex && *firstContactActionIndex == -1)
                *firstContactActionIndex = menu->actions().size();
            // extra goes in first because the separator needs it as its anchor: Call and View
            // Profile become Call, separator, extra, View Profile. If an earlier contact entry
            // already brought the separator, extra just lands in front of View Profile.
            if (extra && id == Action::ViewProfile)
                menu->addAction(extra);
            if (!contactEntriesStarted)
                menu->insertSeparator(extra && id == Action::ViewProfile ? extra : nullptr);
            contactEntriesStarted = true;
        }
        menu->addAction(entry);
        if (mode == BusyLampMode) {
            Action* next = row + 1 < count ? actionAt(provider, row + 1) : nullptr;
            if (id == Action::AnswerCallFromPhone
                || (id == Action::AnswerCall && !(next && next->getId() == Action::AnswerCallFromPhone)))
                menu->addSeparator();
        }
    }
    // When no View Profile entry took extra in, a contact composite still gets it at the end.
    // Without the contains test, addAction would move an extra that is already placed. The menu
    // does not take ownership of extra.
    Source* source = provider->getActionSource();
    if (extra && source && source->getSourceType() == ContactSourceComposite::kSourceType
        && !menu->actions().contains(extra)) {
        menu->addSeparator();
        menu->addAction(extra);
    }
    return menu;
}

QMenu* ActionsHelper::createMenu(Vorn::Actions::Provider* provider, int flags)
{
    auto* menu = new QMenu();
    const int count = provider ? provider->rowCount() : 0;
    for (int row = 0; row < count; ++row) {
        if (QAction* entry = createAction(actionAt(provider, row), provider, menu, flags))
            menu->addAction(entry);
    }
    return menu;
}

QMenu* ActionsHelper::createGroupContextMenu(Vorn::Actions::Provider* provider)
{
    QMenu* menu = createMenu(provider, ContactMode);
    auto* group = qobject_cast<IGroup*>(provider ? provider->getActionSource() : nullptr);
    if (m_Contacts && !m_Contacts->isReadOnlyMode() && group) {
        const QList<QAction*> entries = createGroupMenu(group, menu);
        if (!entries.isEmpty()) {
            menu->addSeparator();
            menu->addActions(entries);
        }
    }
    return menu;
}

QList<QAction*> ActionsHelper::createGroupMenu(IGroup* group, QObject* parent)
{
    QList<QAction*> entries;
    if (!group || group->getId() == IGroup::FavouritesId)
        return entries;
    // The slot is named as text and resolved at run time, so a factory that lacks it shows up only
    // in the log line. With a null factory the entry is still made, unconnected.
    const auto addEntry = [&](const QString& text, const char* slot) {
        auto* entry = new QAction(text, parent);
        // The slots take no argument, so the group's id travels on the entry as its data.
        entry->setData(group->getId());
        // The receiving slots are the program's factory's, a layer above this one.
        if (m_Factory && !connect(entry, SIGNAL(triggered()), m_Factory.data(), slot))
            ZU_LOG_ERROR << "The factory does not receive " << slot;
        entries << entry;
    };
    const QString name = escapedText(group->getName());
    addEntry(tr("Edit %1").arg(name), SLOT(editGroupTriggered()));
    addEntry(tr("Remove %1").arg(name), SLOT(removeGroupTriggered()));
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    entries << separator;
    if (group->isSpecial() || !m_Contacts)
        return entries;
    const auto addMove = [&](const QString& text, void (IGroup::*slot)()) {
        auto* entry = new QAction(text, parent);
        connect(entry, &QAction::triggered, group, slot);
        entries << entry;
    };
    // A group in first place is offered only the moves down, one in last place only the moves up,
    // and a group that is both gets none.
    if (!m_Contacts->isFirstGroupQValue(group->getQValue())) {
        addMove(tr("Move First"), &IGroup::moveFirst);
        addMove(tr("Move Up"), &IGroup::moveUp);
    }
    if (!m_Contacts->isLastGroupQValue(group->getQValue())) {
        addMove(tr("Move Down"), &IGroup::moveDown);
        addMove(tr("Move Last"), &IGroup::moveLast);
    }
    return entries;
}

} // namespace Utils
