.pragma library

// The texts a page shows when the server refused to read or change a call service; the server's own
// text follows when it gave one.
function withText(prefix, text) {
    return text ? prefix + ": " + text : prefix
}

function fetchError(text) {
    return withText(qsTr("Service fetch error"), text)
}

function updateError(text) {
    return withText(qsTr("Service update error"), text)
}
