#pragma once

// Waiting for the session the client makes of a call or chat the service reports: the controller
// lists it a few events after the service's word.

#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"

#include <QTest>

namespace CommsSessions {

enum class Wanted { Listed, WithCall };

// The last session in the controller's list with that id (any id for 0) once there is one, and with
// WithCall once it holds its call; null if none comes within the wait.
inline Vorn::Controllers::CommunicationSession* waitFor(
    Vorn::Controllers::CommsSessionController* controller, int id, Wanted wanted)
{
    Vorn::Controllers::CommunicationSession* found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (Vorn::Controllers::CommunicationSession* session : controller->commsList()) {
            if ((id == 0 || session->getId() == id) && (wanted == Wanted::Listed || session->getCall()))
                found = session;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace CommsSessions

// The session of the call with that id (0: of any call) once it has its call; null if none comes.
inline Vorn::Controllers::CommunicationSession* sessionOfCall(
    Vorn::Controllers::CommsSessionController* controller, int id)
{
    return CommsSessions::waitFor(controller, id, CommsSessions::Wanted::WithCall);
}

// The session with that id once the controller lists it, call or not; null if it does not come.
inline Vorn::Controllers::CommunicationSession* listedSession(
    Vorn::Controllers::CommsSessionController* controller, int id)
{
    return CommsSessions::waitFor(controller, id, CommsSessions::Wanted::Listed);
}
