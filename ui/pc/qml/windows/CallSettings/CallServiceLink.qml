import QtQuick 2.15
import "service_texts.js" as ServiceTexts

// One call service of the server as a page shows it: found by the server's name, fetched when shown
// unless its values are known, and kept in step with the server's answers. A refused change is
// reported and the server's values are fetched again.
Item {
    id: link

    property var ssController: null
    // The window whose language-change text the error texts add, so that they follow a change of language.
    property QtObject languageWindow: null
    property string serviceName
    // The attribute that holds the service's number; empty for a service without one.
    property string numberAttribute

    property var service: null
    readonly property bool exists: service !== null
    readonly property bool fetched: exists && service.fetched
    readonly property int serviceState: exists ? service.state : 0
    property string number
    // The last refusal: what it refused (0 none, 1 a fetch, 2 a change) and the server's text.
    property int refusal: 0
    property string refusalText
    readonly property string errorText: refusal === 0 ? ""
        : (refusal === 1 ? ServiceTexts.fetchError(refusalText) : ServiceTexts.updateError(refusalText))
          + (languageWindow ? languageWindow.languageChangeProperty : "")
    // Shown since activate(): a service found later (the list arrives) is fetched then.
    property bool shown: false

    // The service's values arrived (or were restored after a refusal).
    signal refreshed

    function find() {
        service = ssController ? ssController.getServiceByName(serviceName) : null
        refresh()
        if (shown && exists && !service.fetched && service.activity === 0)
            service.fetch()
    }

    function refresh() {
        number = exists && numberAttribute !== "" ? service.getAttribute(numberAttribute) : ""
        refreshed()
    }

    function activate() {
        refusal = 0
        shown = true
        find()
    }

    // Asks the server for the state (1 on, 0 off) and, with a number attribute, the number.
    function change(state, newNumber) {
        if (!exists)
            return
        refusal = 0
        service.setState(state)
        if (numberAttribute !== "")
            service.setAttribute(numberAttribute, newNumber)
        service.push()
    }

    visible: false

    onSsControllerChanged: find()
    onServiceNameChanged: find()
    onNumberAttributeChanged: refresh()

    Connections {
        target: link.ssController
        ignoreUnknownSignals: true

        function onServicesReady() {
            link.find()
        }
    }

    Connections {
        target: link.service
        ignoreUnknownSignals: true

        function onReady() {
            link.refresh()
        }
        function onFetchError(text) {
            link.refusalText = text
            link.refusal = 1
        }
        function onUpdateError(text) {
            link.refusalText = text
            link.refusal = 2
            // The platform restored the server's last values; read them afresh.
            link.service.fetch()
        }
    }
}
