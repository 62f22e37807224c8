.pragma library

// The platform's participant and share values, compared by key: the types are registered by the
// platform layer, and a key it does not have reads as a value no participant carries.
function value(type, key) {
    return type !== undefined && type !== null && type[key] !== undefined ? type[key] : -1000
}

function hasState(participant, type, key) {
    if (participant === null || participant === undefined)
        return false
    var bit = value(type, key)
    return bit > 0 && (participant.state & bit) !== 0
}

function isPendingGuest(type, affiliation) {
    return affiliation === value(type, "GuestPending")
}

function isGuest(type, affiliation) {
    return affiliation === value(type, "Guest") || isPendingGuest(type, affiliation)
}

function isPendingChat(type, affiliation) {
    return affiliation === value(type, "Pending") || isPendingGuest(type, affiliation)
}

// The second line of a row in the old interface, the first that applies.
function roleText(type, affiliation, callRole, notInShare, texts) {
    if (isPendingChat(type, affiliation))
        return texts.pendingChat
    if (notInShare)
        return texts.notInShare
    if (affiliation === value(type, "Owner"))
        return texts.owner
    if (affiliation === value(type, "Admin"))
        return texts.moderator
    if (affiliation === value(type, "Member") || isGuest(type, affiliation))
        return texts.participant
    if (callRole === value(type, "RolePending"))
        return texts.pendingCall
    if (callRole === value(type, "RoleModerator"))
        return texts.moderator
    return texts.participant
}
