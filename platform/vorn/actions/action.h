#pragma once

#include "vorn/actions/action_data.h"

#include <QObject>

namespace Vorn {
namespace Actions {

// One platform action that a provider holds for its current source.
class Action : public QObject
{
    Q_OBJECT
public:
    // The platform action ids the program names; 0 means no action.
    enum Id {
        NoAction = 0,
        AnswerCall = 1,
        AnswerCallFromPhone = 2,
        Chat = 3,
        Call = 4,
        CallFromPhone = 5,
        VideoCall = 6,
        ShareDesktop = 7,
        JoinRoom = 8,
        JoinHangout = 9,
        Email = 11,
        CopyPhoneNumber = 12,
        SetAsFavorite = 13,
        RemoveFromFavorites = 14,
        ViewProfile = 15,
        EditProfile = 16,
        AddContact = 17,
        Subscribe = 18,
        Unsubscribe = 19,
        DeleteContact = 20,
        RetrieveParkedCall = 22,
        RetrieveParkedCallFromPhone = 23,
        PullCall = 24,
        TestCall = 25,
        EndAllCalls = 26,
        EndAllChats = 27,
        Conference = 28,
        Transfer = 29,
        CopyGuestJoinLink = 30,
        ResetGuestJoinLink = 31,
        Queues = 32,
    };
    Q_ENUM(Id)

    Action(const ActionData& data, QObject* parent);

    int getId() const { return m_Data.getId(); }
    const ActionData& getActionData() const { return m_Data; }

private:
    ActionData m_Data;
};

} // namespace Actions
} // namespace Vorn
