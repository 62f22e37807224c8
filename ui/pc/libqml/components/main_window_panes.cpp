/*
 * Builds the window's panes and connects them to the session's objects and to one another. The
 * constructor runs the create helpers in a fixed order, since the later ones read members that the
 * earlier ones set. Each helper tests the session objects it calls itself and otherwise hands on a
 * null or an empty value, so the panes exist even without a session. After construction, data
 * moves through signals: new sessions go to the active list, search progress to the directory, and
 * selection changes to the action sources.
 */
#include "libqml/components/main_window_panes.h"

#include "Providers/factory.h"
#include "Utils/comms/communication_session_ui_helper.h"
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "Utils/search/search_manager.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_rooms_filter.h"
#include "vorn/sessions/session_manager_base.h"
#include "zu/core/logging/logging.h"

#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

namespace QML {

using ConfigId = Vorn::Configuration::Id;

MainWindowPanes::MainWindowPanes(const Session& session, QObject* parent)
    : QObject(parent)
{
    // The order matters: createDirectory takes its search groups from m_Contacts, and
    // createRoomsAndRouter dereferences the active, contacts, history and dial pad panes,
    // m_Sources and m_SearchManager. Moving either one up would use a pointer that is still null.
    createActiveComms(session);
    createContacts(session);
    // The own contact can be missing even when there is a contacts manager; the sources then start
    // with an empty name.
    const Vorn::Contacts::IContact* own = session.contacts ? session.contacts->getOwnContact() : nullptr;
    m_Sources = new Panes::SelectionSources(session.config, own ? own->getUiName() : QString(), this);
    m_Dialpad = new Panes::DialpadPane(session.contacts, this);
    createDirectory(session);
    createHistory(session);
    createRoomsAndRouter(session);
}

QList<QPair<QString, QObject*>> MainWindowPanes::contextObjects() const
{
    // The pane pointers are dereferenced unchecked because the constructor has set them all. The
    // drag-and-drop handler is null when the session has no communications controller, but its
    // name is still listed.
    return {{QStringLiteral("activeCommsDragDropHandler"), m_ActiveCommsDragDrop},
        {QStringLiteral("chatRoomsFilter"), m_Rooms->chatRoomsFilter()},
        {QStringLiteral("activeModel"), m_ActiveComms->activeModel()},
        {QStringLiteral("activeSelectionHandler"), m_ActiveComms->activeSelectionHandler()},
        {QStringLiteral("contactModel"), m_Contacts->contactModel()},
        {QStringLiteral("selectionHandler"), m_Contacts->selectionHandler()},
        {QStringLiteral("timelineSelectionHandler"), m_History->timelineSelectionHandler()},
        {QStringLiteral("timelineModel"), m_History->timeline()},
        {QStringLiteral("proxyTimelineModel"), m_History->historyListModel()},
        {QStringLiteral("favoriteModel"), m_Contacts->favouritesModel()}};
}

void MainWindowPanes::createActiveComms(const Session& session)
{
    m_ActiveComms = new Panes::ActiveCommsPane(this);
    m_CommsSessionUiHelper = new Utils::CommunicationSessionUiHelper(session.contacts, this);
    // Calls to the parked-call retrieval and call pull codes are named as such in the lists.
    if (session.session)
        m_CommsSessionUiHelper->setCallServicesEnabler(session.session->getCallServicesEnabler());
    Vorn::Controllers::CommsSessionController* controller
        = session.session ? session.session->getCommsSessionController() : nullptr;
    // The pane and the text helper already exist here; without a controller the list gets no rows
    // and no drag-and-drop handler is made.
    if (!controller)
        return;
    m_ActiveCommsDragDrop = new Utils::ActiveCommsDragDropHandler(
        controller, session.contacts, Vorn::Configuration::flag(session.config, ConfigId::CallTransfer), this);
    // The communications under way are the active list's rows.
    Vorn::Models::ActiveCommsModel* model = m_ActiveComms->activeCommsModel();
    // The signal connected below reports only sessions created from then on, so those already
    // running are added by hand first.
    for (Vorn::Controllers::CommunicationSession* comms : controller->commsList())
        model->addSession(comms);
    // The model is the receiver as well as the captured pointer, so the connection ends with the
    // model and the lambda can't run on a deleted one.
    ZU_CONNECT(controller, &Vorn::Controllers::CommsSessionController::sessionCreated, model,
        [model](Vorn::Controllers::CommunicationSession* comms) { model->addSession(comms); });
}

void MainWindowPanes::createContacts(const Session& session)
{
    m_Contacts = new Panes::ContactsPane(session.contacts, session.config, this);
    // Without a factory, requests for a card go unanswered. The contact passed on may be null: the
    // contacts pane asks that way when its selection holds nobody to add.
    if (Providers::Factory* factory = session.factory)
        ZU_CONNECT(m_Contacts, &Panes::ContactsPane::contactCardRequested, factory,
            [factory](Vorn::Contacts::IContact* contact) { factory->showContactCard(false, contact, false); });
}

void MainWindowPanes::createDirectory(const Session& session)
{
    // The directory searches show their groups among the user's contacts found by the search text.
    m_SearchManager = new Utils::Search::SearchManager(m_Contacts->ownSearchGroups(), session.session, nullptr, this);
    // The source comes from the search manager, so the manager has to be made before the pane that
    // shows its results.
    m_Directory = new Panes::DirectoryPane(m_SearchManager->createEnterpriseSource(), session.config, this);
    ZU_CONNECT(m_SearchManager, &Utils::Search::SearchManager::enterpriseSearching, m_Directory,
        &Panes::DirectoryPane::setSearching);
}

void MainWindowPanes::createHistory(const Session& session)
{
    // With no session the history pane starts with an empty record list and no request channel,
    // and followSession is handed the null as well.
    Vorn::Sessions::SessionManagerBase* owner = session.session;
    m_History = new Panes::HistoryPane(Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>(session.contacts),
        session.commsDatabase, owner ? owner->historyRecords() : QList<Vorn::History::Record>(),
        owner ? owner->getRequestChannel() : nullptr, this);
    m_History->followSession(owner);
    if (Vorn::Configuration::flag(session.config, ConfigId::VisualVoiceMail))
        m_History->enableVoiceMailNotices();
}

void MainWindowPanes::createRoomsAndRouter(const Session& session)
{
    // The chat controller can be null even when a session exists, so both steps are checked before
    // its rooms filter is read.
    Vorn::Controllers::XmppChatController* chat = session.session ? session.session->getXmppChatController() : nullptr;
    m_Rooms = new Panes::RoomsPane(chat ? chat->chatRoomsFilter() : nullptr, this);
    m_Rooms->setSession(session.session);
    // Each list's selection makes the action sources.
    m_Sources->setLists({m_Contacts->selectionHandler(), m_ActiveComms->activeSelectionHandler(),
        m_History->timelineSelectionHandler(), m_Dialpad->dialledNumberContact()});
    // The sources get their lists before these connections are made, so a selection change can't
    // reach them while the lists are unset.
    ZU_CONNECT(m_ActiveComms->selectionModel(), &QItemSelectionModel::selectionChanged, m_Sources,
        &Panes::SelectionSources::activeSelectionChanged);
    ZU_CONNECT(m_Contacts->selectionModel(), &QItemSelectionModel::selectionChanged, m_Sources,
        &Panes::SelectionSources::contactSelectionChanged);
    ZU_CONNECT(m_History->selectionModel(), &QItemSelectionModel::selectionChanged, m_Sources,
        &Panes::SelectionSources::timelineSelectionChanged);
    // The router comes last because it takes a pointer to every pane and to the sources; a pane
    // created after it would be passed as null.
    m_Router = new Panes::PaneRouter(
        {m_Contacts, m_Directory, m_Rooms, m_Dialpad, m_ActiveComms, m_History, m_Sources}, this);
    m_Router->setSearchManager(m_SearchManager);
}

} // namespace QML
