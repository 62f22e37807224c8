import QtQuick 2.15
import Kalvos 1.0 as K

// Holds the Call button back for a while after a call ends, so that a double click on it hangs up
// without placing a new call.
Item {
    id: guard

    property int callState: K.Call.NotInACall
    property int interval: 2000
    readonly property bool holding: timer.running
    property int previousState: K.Call.NotInACall

    onCallStateChanged: {
        var wasConnected = previousState === K.Call.InACall || previousState === K.Call.OnHold
                || previousState === K.Call.OnHoldByPeer
        if (callState === K.Call.NotInACall && wasConnected)
            timer.restart()
        previousState = callState
    }

    Timer {
        id: timer
        interval: guard.interval
    }
}
