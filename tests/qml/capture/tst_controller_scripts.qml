import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/WindowGeometry.js" as WindowGeometry
import "qrc:/Controller/DebugCommand.js" as DebugCommand
import "qrc:/Controller/AdminCode.js" as AdminCode
import "qrc:/Controller/InputRules.js" as InputRules

TestCase {
    name: "ControllerScripts"

    readonly property var wide: ({ x: 0, y: 0, width: 1920, height: 1040 })
    readonly property var small: ({ x: 0, y: 0, width: 1366, height: 728 })

    function saved(left, top, width, height, visibility) {
        return { left: left, top: top, width: width, height: height, visibility: visibility }
    }

    function test_geometry_data() {
        return [
            { tag: "first start, small desktop", saved: saved(-1, -1, -1, -1, 0), avail: small,
              want: { x: 0, y: 14, width: 1366, height: 700, visibility: 4 } },
            { tag: "first start, wide desktop", saved: saved(-1, -1, -1, -1, 0), avail: wide,
              want: { x: 210, y: 95, width: 1500, height: 850, visibility: 2 } },
            { tag: "saved and on screen", saved: saved(100, 50, 1200, 800, 2), avail: wide,
              want: { x: 100, y: 50, width: 1200, height: 800, visibility: 2 } },
            { tag: "on a missing monitor", saved: saved(2500, 100, 1200, 800, 2), avail: wide,
              want: { x: 360, y: 120, width: 1200, height: 800, visibility: 2 } },
            { tag: "size 0 counts as missing", saved: saved(100, 50, 0, 0, 2), avail: wide,
              want: { x: 100, y: 50, width: 1500, height: 850, visibility: 2 } },
            { tag: "minimised restores windowed", saved: saved(100, 50, 1200, 800, 3), avail: wide,
              want: { x: 100, y: 50, width: 1200, height: 800, visibility: 2 } },
            { tag: "hidden restores windowed", saved: saved(100, 50, 1200, 800, 0), avail: wide,
              want: { x: 100, y: 50, width: 1200, height: 800, visibility: 2 } },
            { tag: "full screen kept", saved: saved(0, 0, 1920, 1080, 5), avail: wide,
              want: { x: 0, y: 0, width: 1920, height: 1080, visibility: 5 } }
        ]
    }
    function test_geometry(data) {
        compare(WindowGeometry.place(data.saved, data.avail, [data.avail]), data.want)
    }

    function test_scale_data() {
        return [ { h: 800, s: 1 }, { h: 1200, s: 1 }, { h: 400, s: 0.5 }, { h: 0, s: 1 } ]
    }
    function test_scale(data) { compare(WindowGeometry.scaleFor(data.h), data.s) }

    function test_setting_data() {
        return [
            { tag: "query", cmd: "setting,image_path", want: { name: "image_path", value: undefined } },
            { tag: "store", cmd: "setting,languageName,en", want: { name: "languageName", value: "en" } },
            { tag: "value with commas", cmd: "setting,vid_pid,59A1,17D4,1234,5678", want: { name: "vid_pid", value: "59A1,17D4,1234,5678" } },
            { tag: "empty value", cmd: "setting,a,", want: { name: "a", value: "" } },
            { tag: "no name", cmd: "setting,", want: null },
            { tag: "other command", cmd: "log", want: null }
        ]
    }
    function test_setting(data) { compare(DebugCommand.parseSetting(data.cmd), data.want) }

    function test_log_data() {
        return [
            { cmd: "log", want: { action: "toggle" } },
            { cmd: "log,top", want: { action: "top" } },
            { cmd: "log,datetime", want: { action: "datetime" } },
            { cmd: "log,filter,USB,x", want: { action: "filter", text: "USB,x" } },
            { cmd: "logs", want: null }
        ]
    }
    function test_log(data) { compare(DebugCommand.parseLog(data.cmd), data.want) }

    function test_exposureCommand_data() {
        return [
            { cmd: "set exposure ms 1500", want: 1500 },
            { cmd: "set exposure ms abc", want: 0 },
            { cmd: "set exposure ms 0", want: 0 },
            { cmd: "set exposure ms", want: 0 }
        ]
    }
    function test_exposureCommand(data) { compare(DebugCommand.parseExposure(data.cmd), data.want) }

    function test_trimLines() {
        compare(DebugCommand.trimLines([1, 2, 3, 4], 2), [3, 4])
        compare(DebugCommand.trimLines([1, 2], 5), [1, 2])
    }

    function test_adminCode() {
        var at = new Date(2026, 0, 5, 14, 30)
        var code = AdminCode.codeForHour(14)
        verify(/^[a-z]{8}\d+$/.test(code))
        verify(AdminCode.matches(code, at))
        verify(!AdminCode.matches(AdminCode.codeForHour(15), at))
        verify(!AdminCode.matches("", at))
        verify(AdminCode.codeForHour(14) !== AdminCode.codeForHour(15))
    }

    function test_inputRules_data() {
        return [
            { rule: "isWavelength", text: "530", ok: true },
            { rule: "isWavelength", text: "0", ok: true },
            { rule: "isWavelength", text: "2000", ok: true },
            { rule: "isWavelength", text: "2001", ok: false },
            { rule: "isWavelength", text: "", ok: false },
            { rule: "isWavelength", text: "53.5", ok: false },
            { rule: "isWavelength", text: "-1", ok: false },
            { rule: "isColour", text: "#11b9ff", ok: true },
            { rule: "isColour", text: "red", ok: false },
            { rule: "isColour", text: "#12345", ok: false },
            { rule: "isVidPid", text: "59A1,17D4", ok: true },
            { rule: "isVidPid", text: "59A1,17D4,1234,abcd", ok: true },
            { rule: "isVidPid", text: "59A1", ok: false },
            { rule: "isVidPid", text: "59A1,XYZ", ok: false },
            { rule: "isVidPid", text: "59A1,10000", ok: false },
            { rule: "isVidPid", text: "", ok: false }
        ]
    }
    function test_inputRules(data) { compare(InputRules[data.rule](data.text), data.ok) }
}
