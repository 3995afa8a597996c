import QtQuick 2.15
import "../Controller/DebugCommand.js" as DebugCommand

// Debug commands "setting,<name>" (query) and "setting,<name>,<value>" (store a text option).
QtObject {
    id: root
    signal response(string response)

    function handle(cmd) {
        var parsed = DebugCommand.parseSetting(cmd)
        if (!parsed)
            return
        if (parsed.value === undefined) {
            var value = dbService.existsStrOption(parsed.name) ? dbService.readStrOption(parsed.name, "") : "<nothing>"
            response("setting," + parsed.name + "," + value)
        } else {
            dbService.saveStrOption(parsed.name, parsed.value)
        }
    }

    property Connections commands: Connections {
        target: window
        function onDebugCommand(cmd) { root.handle(cmd) }
    }
}
