import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/McuReply.js" as McuReply

TestCase {
    name: "McuReply"

    readonly property var one: ({ sn: "A1", bus: 1, address: 4 })
    readonly property var two: ({ sn: "B2", bus: 1, address: 5 })
    readonly property var noSerial: ({ sn: "", bus: 2, address: 9 })

    function test_chooseDevice_data() {
        return [
            { tag: "nothing listed", devices: [], saved: "", action: "none", sn: null },
            { tag: "only devices without serial", devices: [noSerial], saved: "", action: "none", sn: null },
            { tag: "one among unusable", devices: [noSerial, one], saved: "", action: "open", sn: "A1" },
            { tag: "one, another saved", devices: [one], saved: "B2", action: "open", sn: "A1" },
            { tag: "two, none saved", devices: [one, two], saved: "", action: "several", sn: null },
            { tag: "two, saved is there", devices: [one, two], saved: "B2", action: "open", sn: "B2" },
            { tag: "two, saved is gone", devices: [one, two], saved: "C3", action: "several", sn: null }
        ]
    }
    function test_chooseDevice(data) {
        var c = McuReply.chooseDevice(data.devices, data.saved)
        compare(c.action, data.action)
        compare(c.device ? c.device.sn : null, data.sn)
    }

    function test_firmwareReply_data() {
        return [
            { tag: "main", line: "data_received,5a,a5,0,5,a,e3,16,4,d,aa,bb", want: { board: "main", version: "22.4.13", year: 2022, month: 4, day: 13 } },
            { tag: "lens", line: "data_received,5a,a5,0,5,1,e3,17,1,1f,aa,bb", want: { board: "lens", version: "23.1.31", year: 2023, month: 1, day: 31 } },
            { tag: "too few fields", line: "data_received,5a,a5,0,5,a,e3,16,4,aa,bb", want: null },
            { tag: "too many fields", line: "data_received,5a,a5,0,5,a,e3,16,4,d,0,aa,bb", want: null },
            { tag: "not hexadecimal", line: "data_received,5a,a5,0,5,a,e3,16,zz,d,aa,bb", want: null },
            { tag: "other reply", line: "data_received,5a,a5,0,2,1,63,aa,bb", want: null }
        ]
    }
    function test_firmwareReply(data) {
        var r = McuReply.firmwareReply(data.line)
        if (data.want === null) {
            compare(r, null)
            return
        }
        for (var k in data.want)
            compare(r[k], data.want[k], k)
    }
}
