/*
 * Runs an action's trigger, confirm and reject cycle; m_Awaiting tells a first trigger from the
 * one that answers the confirmation.
 */
#include "vorn/actions/action.h"

namespace Vorn {
namespace Actions {

Action::Action(const ActionData& data, QObject* parent)
    : QObject(parent)
    , m_Data(data)
{
}

void Action::setEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    emit enabledChanged();
}

bool Action::isCommunicationAction(int id)
{
    // The QML names IvqCall and Webcollab share values with CallFromPhone and ShareDesktop, so
    // they match too.
    switch (id) {
    case AnswerCall:
    case AnswerCallFromPhone:
    case Chat:
    case Call:
    case CallFromPhone:
    case VideoCall:
    case ShareDesktop:
    case JoinRoom:
    case JoinHangout:
    case CallPark:
    case RetrieveParkedCall:
    case RetrieveParkedCallFromPhone:
    case PullCall:
    case TestCall:
    case EndAllCalls:
    case EndAllChats:
    case Conference:
    case Transfer:
        return true;
    default:
        return false;
    }
}

void Action::trigger()
{
    if (!m_Enabled)
        return;
    // While waiting, the query is skipped; otherwise a query still answering true would ask again
    // and the action could never be carried out.
    if (!m_Awaiting && m_ConfirmationQuery && m_ConfirmationQuery()) {
        m_Awaiting = true;
        emit confirmationRequired();
        return;
    }
    // Cleared before the signal, so a slot that calls trigger() again starts a new round.
    m_Awaiting = false;
    emit triggered();
}

void Action::reject()
{
    if (!m_Awaiting)
        return;
    m_Awaiting = false;
    emit rejected();
}

} // namespace Actions
} // namespace Vorn
