.pragma library

// The stanza filters of the debug console, in the order they are tried. Each pattern is a
// comma-separated list of case-insensitive regular expressions, any of which may match.
var filters = [
    {"name": "privateStorage", "patterns": "private-storage", "notice": "Dropped private-storage stanza."},
    {"name": "vcard", "patterns": "vcard-temp", "notice": "Dropped vcard stanza."},
    {"name": "disco", "patterns": "disco#info,disco#items", "notice": "Dropped disco#info & disco#items stanzas."},
    {"name": "pubsub", "patterns": "http://jabber.org/protocol/pubsub", "notice": "Dropped pubsub stanza."}
]

function matchesAny(patterns, text) {
    var expressions = patterns.split(",")
    for (var i = 0; i < expressions.length; ++i) {
        if (new RegExp(expressions[i], "i").test(text))
            return true
    }
    return false
}

// The notice that stands for a stanza the first matching filter that is on drops, or "" when the
// stanza shows. enabled maps a filter's name to whether it is on.
function droppedNotice(text, enabled) {
    for (var i = 0; i < filters.length; ++i) {
        if (enabled[filters[i].name] && matchesAny(filters[i].patterns, text))
            return filters[i].notice
    }
    return ""
}
