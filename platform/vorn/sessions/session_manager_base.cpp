/*
 * Holds a session's shared state and announces its changes, while the code that signs in and talks
 * to the service belongs to the derived class. Setters for the state, connection flag and message
 * count drop a value equal to the current one, then store before they emit, so a slot reading the
 * session back finds the new value. History entries are found by id, and a reconnection's list is
 * merged through the same append, change and remove steps that single updates use. Sub-sessions
 * are kept as guarded pointers, so lookups skip those already deleted.
 */
#include "vorn/sessions/session_manager_base.h"

#include "vorn/actions/call_services_enabler.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/security_classification_controller.h"
#include "vorn/my_room/guest_helper.h"
#include "vorn/requests/request_channel.h"

#include "zu/core/logging/logging.h"

#include <QHash>
#include <QSet>

namespace Vorn {
namespace Sessions {

SessionManagerBase::SessionManagerBase(QObject* parent)
    : QObject(parent)
    , m_SubSessionModel(new SubSessionModel(this))
{
}

void SessionManagerBase::setCommsSessionController(Vorn::Controllers::CommsSessionController* controller)
{
    m_CommsController = controller;
    if (controller)
        m_GuestHelper = new MyRoom::GuestHelper(controller);
}

// Needs a non-null controller from setCommsSessionController first, since the codes are handed to
// it unconditionally. With no classifications the codes are still set, but no classification
// controller is made.
void SessionManagerBase::setCallServices(
    const QString& retrieveCallParkCode, const QString& callPullCode, const QStringList& classifications)
{
    setCallServicesEnabler(new Actions::CallServicesEnabler(retrieveCallParkCode, callPullCode, this));
    m_CommsController->setCallServiceCodes(retrieveCallParkCode, callPullCode);
    if (classifications.isEmpty())
        return;
    m_SecurityClassifications = new Controllers::SecurityClassificationController(classifications, this);
    // Every communication from now on shows its call's classification and lets the user change it.
    connect(m_CommsController, &Controllers::CommsSessionController::sessionCreated, m_SecurityClassifications,
        [](Controllers::CommunicationSession* session) { session->setCallSecurityClassificationsEnabled(true); });
}

void SessionManagerBase::setState(State state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit stateChange(this, state);
}

Utils::SharedPointer<Contacts::Contacts> SessionManagerBase::contactsManager() const
{
    return Utils::SharedPointer<Contacts::Contacts>(m_Contacts.data());
}

void SessionManagerBase::setContactsManager(Contacts::Contacts* contacts)
{
    m_Contacts = contacts;
}

void SessionManagerBase::appendHistoryRecord(const History::Record& record)
{
    m_History.append(record);
    emit historyRecordAdded(record);
}

// Returns right after emitting, so a slot that alters the history cannot disturb the loop.
void SessionManagerBase::changeHistoryRecord(const History::Record& record)
{
    for (History::Record& known : m_History) {
        if (known.id == record.id) {
            known = record;
            emit historyRecordChanged(record);
            return;
        }
    }
}

void SessionManagerBase::removeHistoryRecord(const QString& id)
{
    for (int i = 0; i < m_History.size(); ++i) {
        if (m_History.at(i).id == id) {
            m_History.removeAt(i);
            emit historyRecordRemoved(id);
            return;
        }
    }
}

// Merges instead of replacing, so listeners hear only the differences. With 1, 2 and 3 known and 2
// (read meanwhile), 3 and 4 arriving, 1 is removed, 2 changed, 3 left alone and 4 appended. Only a
// differing unread flag counts as a change.
void SessionManagerBase::updateHistoryRecords(const QList<History::Record>& records)
{
    QHash<QString, History::Record> now;
    for (const History::Record& record : records)
        now.insert(record.id, record);
    QSet<QString> known;
    // The loop walks a copy because removeHistoryRecord takes entries out of m_History meanwhile.
    const QList<History::Record> before = m_History;
    for (const History::Record& record : before) {
        known.insert(record.id);
        if (!now.contains(record.id))
            removeHistoryRecord(record.id);
        else if (now.value(record.id).unread != record.unread)
            changeHistoryRecord(now.value(record.id));
    }
    for (const History::Record& record : records) {
        if (!known.contains(record.id))
            appendHistoryRecord(record);
    }
}

void SessionManagerBase::setMessageWaitingCount(int count)
{
    if (count == m_MessageWaiting)
        return;
    m_MessageWaiting = count;
    emit messageWaitingCountChanged(count);
    emit messages(count, 0);
}

QList<SubSession*> SessionManagerBase::subSessions() const
{
    QList<SubSession*> result;
    for (SubSession* subSession : m_SubSessions) {
        if (subSession)
            result.append(subSession);
    }
    return result;
}

// The flag starts false, so the first connection also emits reconnectionStateChanged, with false.
// After clearConnected a further false is silent.
void SessionManagerBase::setConnected(bool connected)
{
    if (connected == m_Connected)
        return;
    m_Connected = connected;
    m_ReconnectionActive = !connected;
    emit reconnectionStateChanged(this, !connected);
}

// If two sub-sessions share a type, the one added first is returned.
SubSession* SessionManagerBase::getSubSession(int type) const
{
    for (SubSession* subSession : m_SubSessions) {
        if (subSession && subSession->getType() == type)
            return subSession;
    }
    return nullptr;
}

void SessionManagerBase::addSubSession(SubSession* subSession)
{
    ZU_ASSERT_RETURN(subSession);
    subSession->setParent(this);
    m_SubSessions.append(subSession);
    m_SubSessionModel->add(subSession);
    // Connected last, so whoever hears a repeated change already finds the sub-session in the list
    // and the model.
    ZU_CONNECT(subSession, &SubSession::stateChanged, this, [this](const SubSession* changed, SubSession::State state) {
        emit subSessionStateChanged(this, changed, state);
    });
}

// Fallback for sessions that do not override it; a null sub-session is logged as -1.
void SessionManagerBase::stopSubSession(SubSession* subSession)
{
    ZU_LOG_WARNING << "This session cannot stop sub-session " << (subSession ? int(subSession->getType()) : -1);
}

void SessionManagerBase::startSubSession(SubSession* subSession)
{
    ZU_LOG_WARNING << "This session cannot start sub-session " << (subSession ? int(subSession->getType()) : -1);
}

} // namespace Sessions
} // namespace Vorn
