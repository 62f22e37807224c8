/*
 * Holds the sessions as plain pointers it does not own, in the order they were added, and derives
 * the call properties from them on each request instead of storing them. Changes in a session's
 * state or call state are passed on as sessionsChanged, which tells listeners to ask again. A
 * session leaves through removeSession(), called from outside or by its own destroyed signal.
 */
#include "vorn/models/active_comms_model.h"

#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <algorithm>

#include "vorn/models/roles.h"

namespace Vorn {
namespace Models {

ActiveCommsModel::ActiveCommsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ActiveCommsModel::addSession(QObject* session)
{
    if (!session || m_Sessions.contains(session))
        return;
    beginInsertRows(QModelIndex(), m_Sessions.size(), m_Sessions.size());
    m_Sessions.append(session);
    endInsertRows();
    // Without this the list would keep a dangling pointer. By the time destroyed is emitted the
    // derived parts of the session are gone, so the lambda passes on the address alone.
    connect(session, &QObject::destroyed, this, [this, session] { removeSession(session); });
    // An object of another class still gets its row, but it counts as having no call and its
    // changes are not followed.
    if (auto* communication = qobject_cast<Controllers::CommunicationSession*>(session)) {
        using Controllers::CommunicationSession;
        connect(communication, &CommunicationSession::stateChanged, this, &ActiveCommsModel::sessionsChanged);
        connect(communication, &CommunicationSession::callStateChanged, this, &ActiveCommsModel::sessionsChanged);
    }
    emit countChanged();
    emit sessionsChanged();
}

bool ActiveCommsModel::hasCall() const
{
    return std::any_of(m_Sessions.cbegin(), m_Sessions.cend(), [](const QObject* object) {
        const auto* session = qobject_cast<const Controllers::CommunicationSession*>(object);
        return session && session->callActive();
    });
}

QObject* ActiveCommsModel::activeCallSession() const
{
    QObject* held = nullptr;
    for (QObject* object : m_Sessions) {
        const auto* session = qobject_cast<const Controllers::CommunicationSession*>(object);
        if (!session || !session->callActive())
            continue;
        // A connected call ends the search at once, while a held one is only remembered. With A
        // held, B held and C connected the result is C; without C it is A, the first held. An
        // active call in neither state counts for hasCall() but not here.
        if (session->callState() == MediaEngine::CallBasePtr::InACall)
            return object;
        if (!held && session->callState() == MediaEngine::CallBasePtr::OnHold)
            held = object;
    }
    return held;
}

QObject* ActiveCommsModel::connectedCallSession() const
{
    QObject* active = activeCallSession();
    const auto* session = qobject_cast<const Controllers::CommunicationSession*>(active);
    return session && session->callState() == MediaEngine::CallBasePtr::InACall ? active : nullptr;
}

void ActiveCommsModel::removeSession(QObject* session)
{
    const int row = m_Sessions.indexOf(session);
    // A session already taken out is ignored, so a second removal emits nothing.
    if (row == -1)
        return;
    // Drops the destroyed connection too, so a session that is removed and later added again is
    // not connected twice.
    disconnect(session, nullptr, this, nullptr);
    beginRemoveRows(QModelIndex(), row, row);
    m_Sessions.removeAt(row);
    endRemoveRows();
    emit countChanged();
    emit sessionsChanged();
}

int ActiveCommsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Sessions.size();
}

QVariant ActiveCommsModel::data(const QModelIndex& index, int role) const
{
    // Rejects foreign, stale and out-of-range indexes, so at() below gets a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    QObject* session = m_Sessions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return session->objectName();
    case ItemKindRole:
        return ActiveCommunicationItem;
    case ActiveSessionObjectRole:
        return QVariant::fromValue(session);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ActiveCommsModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {ItemKindRole, "itemType"}, {ActiveSessionObjectRole, "session"}};
}

} // namespace Models
} // namespace Vorn
