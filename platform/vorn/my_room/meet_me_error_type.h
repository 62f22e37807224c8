#pragma once

#include <QMetaType>

namespace Vorn {
namespace MyRoom {

// What a conference owner's request to the meet-me service failed at; the communications window
// shows a text per value.
enum MeetMeErrorType : int {
    MeetMeDismissFailed = 0,
    MeetMeLockFailed = 1,
    MeetMeUnlockFailed = 2,
    MeetMeMuteFailed = 3,
    MeetMeUnmuteFailed = 4,
};

} // namespace MyRoom
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::MyRoom::MeetMeErrorType)
