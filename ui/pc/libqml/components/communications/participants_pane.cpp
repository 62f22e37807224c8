/*
 * Backs the participant list of a communications window. createModels() stacks a selection model
 * on a sort model, and the list stays empty until setParticipants() hands in the session's
 * participants. connectConferenceOwner() then gives the menu actions their participants model and,
 * for the conference's owner, hooks up its errors and controls. Menus go out through
 * menuRequested() and are not shown here. Row actions and m_Actions share one contact actions
 * provider. The session and its manager may be null, so methods that call into them check first.
 */
#include "libqml/components/communications/participants_pane.h"

#include "Providers/factory.h"
#include "Utils/drag_drop/dropped_data.h"
#include "Utils/rooms/my_room_helper.h"
#include "Utils/selection/participant_selection_handler.h"
#include "libqml/components/communications/participant_menu_actions.h"
#include "libqml/components/contact_mouse_over.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contact_ids.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/data/comms_session_participant.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/models/comms_session_participants_sort.h"
#include "vorn/models/search_filter.h"
#include "vorn/models/selection_handler.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QQmlContext>
#include <QScreen>

namespace QML {
namespace Communications {

namespace {

using ConfigId = Vorn::Configuration::Id;
using Participant = Vorn::Data::CommsSessionParticipant;

// The contact actions a participant's menu and buttons offer.
using Vorn::Actions::Action;
const QList<int> kContactActions {Action::JoinRoom, Action::JoinHangout, Action::ViewProfile, Action::EditProfile,
    Action::AddContact, Action::Chat, Action::Call};

// The conference errors' texts, by error code.
const char* const MeetMeErrors[] = {
    QT_TR_NOOP("Dismiss participant failed"),
    QT_TR_NOOP("Lock conference failed"),
    QT_TR_NOOP("Unlock conference failed"),
    QT_TR_NOOP("Mute participant failed"),
    QT_TR_NOOP("Unmute participant failed"),
};

// Gives null when the variant holds no QObject or the object is of another class, so callers need
// a single null check for bad input from the scene.
Participant* participantOf(const QVariant& value)
{
    return qobject_cast<Participant*>(value.value<QObject*>());
}

// Maps the stored setting to the numbers of primarySortField(): exactly "first name" gives 0, and
// anything else, an unset value included, gives 1.
int primarySortSetting()
{
    return Vorn::readSetting(Vorn::SettingsCatalogue::ContactListSort) == QLatin1String("first name") ? 0 : 1;
}

} // namespace

ParticipantsPane::ParticipantsPane(const PaneContext& context, QObject* parent)
    : Pane(context, parent)
{
    createModels();
    // Without a factory the provider stays null. m_Actions is then built with a null provider, and
    // triggerParticipantAction() does nothing.
    if (factory()) {
        m_ContactActionsProvider = factory()->createActionsProvider(window(), true);
        m_ContactActionsProvider->setAcceptedActions(kContactActions, true);
    }
    // Built after the provider because it takes the pointer in its constructor; a provider made
    // later would not reach it.
    m_Actions = new Utils::Actions::ParticipantMenuActions(sessionManager(), m_ContactActionsProvider, this);
}

ParticipantsPane::~ParticipantsPane()
{
    // The hover card is a window of its own, not a child.
    delete m_HoverCard.data();
}

void ParticipantsPane::createModels()
{
    m_PrimarySortField = primarySortSetting();
    // Participants arrive with the group communications; until then the sorted list is empty.
    const Vorn::Configuration::Config* settings = config();
    // Moderators go first when the flag is set and some moderator roles are configured. With the
    // flag on but the role text empty, this is false.
    const bool moderatorsFirst = Vorn::Configuration::flag(settings, ConfigId::ModeratorsFirst)
        && !settings->text(ConfigId::ModeratorRoles).isEmpty();
    // The user is a row of the list where the session has the second share back end.
    const bool ownRowFirst = session() && session()->getDxvHandler();
    m_Sort = new Vorn::Models::CommsSessionParticipantsSort(m_PrimarySortField, moderatorsFirst, ownRowFirst, this);
    m_Model = new Vorn::Models::SelectionHandler(m_Sort, 3, this);
}

QAbstractItemModel* ParticipantsPane::participants() const
{
    return m_Model;
}

QObject* ParticipantsPane::selectionHandler() const
{
    return m_SelectionHandler;
}

// Null until createContactFilter() has made a filter; m_SearchFilter is a QPointer, so it also
// turns null once the filter is deleted.
QAbstractItemModel* ParticipantsPane::contactModel() const
{
    return m_SearchFilter.data();
}

// Asks the contacts manager for contact 0 as the user's own. Null without a session manager or
// contacts, which ownName() turns into an empty string.
QObject* ParticipantsPane::ownContact() const
{
    Vorn::Contacts::Contacts* contacts = sessionManager() ? sessionManager()->contactsManager().data() : nullptr;
    return contacts ? contacts->getContact(0) : nullptr;
}

QString ParticipantsPane::ownName() const
{
    auto* own = qobject_cast<Vorn::Contacts::IContact*>(ownContact());
    return own ? own->getUiName() : QString();
}

// Also returns false when the object is not an item model. The comparison is with the sort model's
// source, as that is where the incoming model is put; the views see m_Model, two layers above it.
bool ParticipantsPane::setParticipants(QObject* participants)
{
    auto* model = qobject_cast<QAbstractItemModel*>(participants);
    if (!model || m_Sort->sourceModel() == model)
        return false;
    m_Sort->setSourceModel(model);
    m_Sort->sort(0, Qt::AscendingOrder);
    m_Model->setSourceModel(m_Sort);
    // The selectionHandler property shares this notify signal, so its readers are told as well.
    emit participantsChanged();

    auto* selection = new QItemSelectionModel(m_Model, this);
    // The handler is tied to one selection model, so it is replaced along with it. The new handler
    // and m_Model must be given the same selection object, or the selection seen in the list and
    // the one acted on would differ.
    delete m_SelectionHandler;
    m_SelectionHandler = new Utils::ParticipantSelectionHandler(m_Model, selection, this);
    m_Model->setSelectionModel(selection);
    return true;
}

// Emits participantsChanged() on both paths, so the scene reads the list and the selection handler
// again even when the object is no participants model or there is no session. Unique connections
// let it run again for the same model without doubling the slots.
void ParticipantsPane::connectConferenceOwner(QObject* participants)
{
    auto* model = qobject_cast<Vorn::Models::CommsSessionParticipants*>(participants);
    if (!model || !session()) {
        emit participantsChanged();
        return;
    }
    // Two ways to count as owner: the session is the user's own room, or rooms use the conference
    // bridge and the user owns the session. Owning the session without that flag is not enough.
    const bool owner = session()->isOwnMyRoomSession()
        || (Vorn::Configuration::flag(config(), ConfigId::RoomsUseConferenceBridge) && session()->isSessionOwner());
    if (owner) {
        connect(model, &Vorn::Models::CommsSessionParticipants::errorReceived, this,
            &ParticipantsPane::onMeetMeErrorReceived, Qt::UniqueConnection);
        // Passes on the handler the model has now; the connection below covers a handler that is
        // set or replaced later. Either one alone would miss a case.
        m_Actions->setMeetMeIvqActionsHandler(model->getMeetMeIvqActionsHandler());
        connect(model, &Vorn::Models::CommsSessionParticipants::ivqActionsHandlerChanged, m_Actions,
            &Utils::Actions::ParticipantMenuActions::setMeetMeIvqActionsHandler, Qt::UniqueConnection);
    }
    m_Actions->setParticipantsModel(model);
    emit participantsChanged();
}

void ParticipantsPane::createContactFilter()
{
    // Deletion is deferred, so views still bound to the old filter keep a valid object until
    // control returns to the event loop. By then contactModelChanged() has told them to read the
    // property again.
    if (m_SearchFilter)
        m_SearchFilter->deleteLater();
    Vorn::Contacts::Contacts* contacts = sessionManager() ? sessionManager()->contactsManager().data() : nullptr;
    if (contacts) {
        m_SearchFilter = new Vorn::Models::SearchFilter(contacts->getModel(257), false, this);
        m_SearchFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_SearchFilter->setDynamicSortFilter(true);
        m_SearchFilter->sort(0, Qt::AscendingOrder);
    }
    emit contactModelChanged();
}

// The ids are joined into one string, so several contacts dropped together go out as a single
// addParticipants() call. Without a session it returns false even when known contacts were
// dropped.
bool ParticipantsPane::inviteDroppedContacts(const QMimeData* data)
{
    const QList<int> ids = Utils::DroppedData::knownContactIds(
        data, sessionManager() ? sessionManager()->contactsManager().data() : nullptr);
    if (ids.isEmpty() || !session())
        return false;
    session()->addParticipants(Vorn::Contacts::joinContactIds(ids), QString());
    return true;
}

// The setting is read anew rather than passed in. ownNameChanged() is also the notify signal of
// primarySortField, so one emission refreshes both the name and the sort field.
void ParticipantsPane::primarySortFieldChanged()
{
    m_PrimarySortField = primarySortSetting();
    m_Sort->changePrimarySortField(m_PrimarySortField);
    emit ownNameChanged();
}

void ParticipantsPane::showOwnParticipantPopupMenu(QString selectedText)
{
    auto* menu = new QMenu();
    // ownParticipantMenuVisible() is true as long as this QPointer is set, so it must be set
    // before the change signal below. It follows the menu's lifetime, not whether the menu is on
    // screen.
    m_OwnParticipantMenu = menu;
    m_Actions->addOwnParticipantMenuActions(menu, session(), selectedText);
    // Queued, so that readers look again after the menu's destruction has finished; the QPointer
    // is null by then and the property reads false.
    ZU_CONNECT(
        menu, &QObject::destroyed, this, &ParticipantsPane::ownParticipantMenuVisibleChanged, Qt::QueuedConnection);
    emit ownParticipantMenuVisibleChanged();
    emit menuRequested(menu);
}

// Objects that are not participants are dropped silently, so the menu may be requested for fewer
// rows than were passed, or for an empty list.
void ParticipantsPane::showParticipantPopupMenu(QList<QObject*> objects)
{
    QList<Participant*> participants;
    for (QObject* object : objects)
        if (auto* participant = qobject_cast<Participant*>(object))
            participants << participant;
    emit menuRequested(m_Actions->createParticipantMenu(session(), participants));
}

void ParticipantsPane::triggerParticipantAction(QVariant participant, int actionId)
{
    Participant* target = participantOf(participant);
    if (!target || !m_ContactActionsProvider || !target->getContact())
        return;
    // The provider serves one contact at a time and is shared with the menu actions, so its source
    // must be set right before each trigger. Otherwise the action would run on whichever contact
    // was set last.
    m_ContactActionsProvider->setActionSource(target->getContact());
    m_ContactActionsProvider->trigger(actionId);
}

void ParticipantsPane::showParticipantMouseOver(QVariant participant)
{
    Participant* target = participantOf(participant);
    // Hovering in a window that is not active shows no card. This return comes before the old card
    // is dropped, so a card already up stays.
    if (!target || QApplication::activeWindow() != window())
        return;
    // One card at a time: the earlier one is scheduled for deletion before m_HoverCard is pointed
    // at its successor.
    if (m_HoverCard)
        m_HoverCard->deleteLater();
    auto* card = new ContactMouseOver(factory());
    m_HoverCard = card;
    card->activate();
    if (factory())
        card->viewContext()->setContextProperty(
            QStringLiteral("profilePictureHelper"), reinterpret_cast<QObject*>(factory()->profilePictureHelper()));
    card->setContact(target->getContact());
    card->setAffiliation(target->getChatAffiliation());
    // Keeps the affiliation current while the card is up. The card is the receiver, so the
    // connection ends when the card is deleted.
    ZU_CONNECT(target, &Participant::chatAffiliationChanged, card, &ContactMouseOver::setAffiliation);
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    // When no screen contains the cursor, a square of 1 << 20 = 1048576 pixels a side from (0, 0)
    // stands in for the available area, so placement() still has a rectangle to work with.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    card->move(ContactMouseOver::placement(cursor, available, card->size()));
    card->show();
}

void ParticipantsPane::hideParticipantMouseOver()
{
    if (m_HoverCard)
        m_HoverCard->deleteLater();
    // Cleared at once because deleteLater() leaves the object alive for a while; the pane would
    // otherwise still hold a card that is on its way out.
    m_HoverCard = nullptr;
}

// The text is not kept when there is no filter yet: it is logged as an error and dropped, and a
// filter made later starts without it.
void ParticipantsPane::searchTextChanged(QString text)
{
    if (!m_SearchFilter) {
        ZU_LOG_ERROR << "Contact search before a call made the search filter.";
        return;
    }
    m_SearchFilter->setSearchText(text);
}

void ParticipantsPane::addParticipantClicked(QString uri, int contactId)
{
    emit addParticipant(session(), uri, contactId);
}

// Stores the bare code, not the text. meetMeError() checks its range and translates it on reading.
void ParticipantsPane::onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType type)
{
    m_MeetMeError = int(type);
    emit meetMeErrorChanged();
}

QString ParticipantsPane::meetMeError() const
{
    bool known = false;
    const int code = m_MeetMeError.toInt(&known);
    // An unset variant, a negative code or one past the table gives an empty string. Code 3 yields
    // "Mute participant failed", while 5 is refused because the table has five entries, 0 to 4. A
    // new error code needs its text at the matching index.
    if (!m_MeetMeError.isValid() || !known || code < 0 || code >= int(std::size(MeetMeErrors)))
        return QString();
    return tr(MeetMeErrors[code]);
}

void ParticipantsPane::retranslate()
{
    if (m_MeetMeError.isValid())
        emit meetMeErrorChanged();
}

// The argument is ignored: a write from the scene, whatever its text, dismisses the error. The
// variant becomes invalid, so meetMeError() returns an empty string and retranslate() stays
// silent.
void ParticipantsPane::setMeetMeError(const QString&)
{
    m_MeetMeError = QVariant();
    emit meetMeErrorChanged();
}

// Empty without a session or when the session has no contact.
QString ParticipantsPane::getMyRoomInfo()
{
    const Vorn::Contacts::IContact* contact = session() ? session()->getContact() : nullptr;
    if (!contact)
        return QString();
    return Utils::MyRoomHelper::myRoomInfoText(contact, Vorn::Configuration::flag(config(), ConfigId::ProjectRooms),
        Vorn::Configuration::flag(config(), ConfigId::RoomsUseConferenceBridge), true);
}

} // namespace Communications
} // namespace QML
