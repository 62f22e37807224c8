.pragma library

// Writes a full log record from QML: console.log(LogHelper.encode(logger, level, text,
// LogHelper.context(function() { try { _; } catch (e) { return e; } }()))). The caught error
// carries the file and line of the call.

function encode(logger, level, msg, ctx) {
    return logger.encode(level, msg, ctx[0], ctx[1], ctx[2])
}

// [file, line, function] of the place an error was made; the function is the caller's name as its
// source text gives it, empty where the engine does not tell.
function context(err) {
    var file = err !== undefined ? String(err.fileName) : ""
    var line = err !== undefined ? Number(err.lineNumber) : 0
    var func = ""
    try {
        var caller = arguments.callee.caller
        if (caller) {
            var text = String(caller)
            var blank = text.indexOf(" ")
            var paren = text.indexOf("(")
            if (blank >= 0 && paren > blank)
                func = text.substring(blank + 1, paren).trim()
        }
    } catch (e) {
        func = ""
    }
    return [file, line, func]
}
