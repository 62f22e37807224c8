import QtQuick 2.15
import Kalvos 1.0 as K

// One row of the active-communications list as a drop target: contacts and communications
// dragged onto it join it or take its call, as the drop handler decides and asks. The row's own
// content goes inside.
K.DropArea {
    id: dropArea

    // The row's communication session.
    property QtObject session: null
    // Decides and carries out the drops; without one nothing is taken.
    property QtObject dragDropHandler: null
    // The contact list's selection: while it holds contacts, a drag carries contacts.
    property QtObject contactSelection: null
    // A drag that may be dropped here hovers over the row.
    property bool dropAllowed: false

    // A drop was handed to the handler.
    signal dropped()

    function containsContacts(event) {
        if (event.data.hasFormat("application/zarn.contact"))
            return true
        return contactSelection !== null && contactSelection.selection.length > 0
    }

    enabled: session !== null && dragDropHandler !== null
    mimeTypes: ["application/zarn.contact", "application/zarn.activecomm.contact"]

    onDragEnter: {
        dropAllowed = dragDropHandler.checkDropAllowed(session, event.data.text, containsContacts(event))
        if (!dropAllowed)
            event.setAccepted(false)
    }
    onDragLeave: dropAllowed = false
    onDrop: {
        dropAllowed = false
        dragDropHandler.handleDropOnActiveComm(session, event.data.text, containsContacts(event))
        dropArea.dropped()
    }
}
