#pragma once

namespace Vorn {
namespace Backend {

// The presence states a service sends and takes, by number. "Other" names a number that shows as
// the first of its kind where nothing tells them apart: 2 and 3 offline, 4 to 6 away, 7 and 10
// available, 11 and 16 to 19 busy, 12 and 13 meeting, 14 and 15 on a call. A contact is online in
// the states FirstOnline to LastOnline.
struct PresenceState
{
    enum Value {
        Unknown = 0,
        Pending = 1,
        Offline = 2,
        OfflineOther = 3,
        Away = 4,
        AwayChosen = 5, // the availability menu's away
        AwayExtended = 6, // away for long
        AvailableOther = 7,
        Deskphone = 8,
        Mobile = 9,
        Available = 10,
        Busy = 11,
        Meeting = 12,
        MeetingOther = 13,
        OnCall = 14,
        OnCallOther = 15,
        BusyOther = 16,
        BusyChosen = 17, // the availability menu's busy
        BusyAlias = 18, // others' shows as BusyChosen
        DoNotDisturb = 19,
        LastState = 20, // the highest number the service accepts; it has no text
        FirstOnline = Away,
        LastOnline = DoNotDisturb,
    };

    static bool isOnline(int state) { return state >= FirstOnline && state <= LastOnline; }
    // Whether a service accepts the number as a state.
    static bool isValid(int state) { return state >= Unknown && state <= LastState; }
};

} // namespace Backend
} // namespace Vorn
