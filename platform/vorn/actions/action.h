#pragma once

#include "vorn/actions/action_data.h"

#include <QObject>

#include <functional>

namespace Vorn {
namespace Actions {

// One platform action that a provider holds for its current source.
//
// An action is enabled until the platform disables it. trigger() does nothing while it is disabled;
// otherwise it emits triggered(), which the provider holding it turns into its actionTriggered().
//
// Some actions need the user's consent first (a second desktop share): while the confirmation
// query answers true, trigger() only emits confirmationRequired() and the action waits. The
// answer is trigger() again (carried out) or reject() (dropped, rejected() once); either ends the
// wait, so a late second answer does nothing.
class Action : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)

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
        Filetransfer = 10, // sends a file to the party of a chat
        CallPark = 21, // parks the call of a communication (its window's Park entry)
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
        // The names QML uses for two of the ids above; declared last so that an id's name stays the first.
        IvqCall = CallFromPhone,
        Webcollab = ShareDesktop,
        VCardContact = ViewProfile,
    };
    Q_ENUM(Id)

    Action(const ActionData& data, QObject* parent);

    // Whether the id starts, answers, joins or ends a communication: the communications-session
    // controller's to carry out, not the contact manager's.
    static bool isCommunicationAction(int id);

    int getId() const { return m_Data.getId(); }
    const ActionData& getActionData() const { return m_Data; }
    // The same action for a changed source: its id stays, its sub-actions follow the source.
    void updateActionData(const ActionData& data)
    {
        if (data.getId() == m_Data.getId())
            m_Data = data;
    }
    bool isEnabled() const { return m_Enabled; }
    void setEnabled(bool enabled);
    // Asked at each trigger while the action does not wait for an answer; none means never.
    void setConfirmationQuery(std::function<bool()> query) { m_ConfirmationQuery = std::move(query); }
    bool isAwaitingConfirmation() const { return m_Awaiting; }

public slots:
    void trigger();
    void reject();

signals:
    void enabledChanged();
    void triggered();
    void confirmationRequired();
    void rejected();

private:
    ActionData m_Data;
    bool m_Enabled = true;
    bool m_Awaiting = false;
    std::function<bool()> m_ConfirmationQuery;
};

} // namespace Actions
} // namespace Vorn
