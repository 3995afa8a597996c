.pragma library

// Parsing of the debug console's commands.

// "setting,<name>" or "setting,<name>,<value>": {name, value} with value undefined for a query;
// the value is everything after the second comma (values may hold commas). null otherwise.
function parseSetting(cmd) {
    var prefix = "setting,"
    if (typeof cmd !== "string" || cmd.indexOf(prefix) !== 0)
        return null
    var rest = cmd.substring(prefix.length)
    var comma = rest.indexOf(",")
    var name = comma < 0 ? rest : rest.substring(0, comma)
    if (name.length === 0)
        return null
    return { name: name, value: comma < 0 ? undefined : rest.substring(comma + 1) }
}

// "log", "log,top", "log,bottom", "log,datetime", "log,filter,<text>":
// {action: "toggle"|"top"|"bottom"|"datetime"|"filter", text}. null otherwise.
function parseLog(cmd) {
    if (cmd === "log")
        return { action: "toggle" }
    if (cmd === "log,top" || cmd === "log,bottom" || cmd === "log,datetime")
        return { action: cmd.substring(4) }
    if (typeof cmd === "string" && cmd.indexOf("log,filter,") === 0)
        return { action: "filter", text: cmd.substring(11) }
    return null
}

// "set exposure ms <value>": the value when it is a non-zero integer, else 0.
function parseExposure(cmd) {
    if (typeof cmd !== "string" || cmd.indexOf("set exposure ms ") !== 0)
        return 0
    var words = cmd.split(" ")
    if (words.length < 4 || !/^-?\d+$/.test(words[3]))
        return 0
    return parseInt(words[3], 10)
}

// Keeps at most `maxLines` of `lines` (an array), dropping the oldest.
function trimLines(lines, maxLines) {
    if (lines.length <= maxLines)
        return lines
    return lines.slice(lines.length - maxLines)
}
