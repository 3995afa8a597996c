import QtQuick 2.15
import QtTest 1.15
import "qrc:/Controller/CaptureSeries.js" as Series

TestCase {
    name: "CaptureSeries"

    // The stored option read back: malformed text and bad fields fall back field by field.
    function test_parse_data() {
        return [
            { tag: "malformed", text: "{multiType:", want: { multiType: "gray", grayAccumulate_frameCount: 2, timeCumulativeSequenceMs: 10000 } },
            { tag: "not an object", text: "[1,2]", want: { multiType: "gray", timeAccumulate_frameCount: 1 } },
            { tag: "null", text: "null", want: { multiType: "gray" } },
            { tag: "stored", text: '{"multiType":"time_list","timeSequenceExposureMsList":[1000,5000],"grayAccumulate_frameCount":7}',
              want: { multiType: "time_list", timeSequenceExposureMsList: [1000, 5000], grayAccumulate_frameCount: 7 } },
            { tag: "unknown type, counts out of range", text: '{"multiType":"x","grayAccumulate_frameCount":1,"timeAccumulate_frameCount":100}',
              want: { multiType: "gray", grayAccumulate_frameCount: 2, timeAccumulate_frameCount: 1 } },
            { tag: "bad list entries dropped", text: '{"timeCumulativeSequenceMsList":[0,"a",2000,-5,1.5,3000],"timeSequenceExposureMsList":"5"}',
              want: { timeCumulativeSequenceMsList: [2000, 3000], timeSequenceExposureMsList: [] } },
            { tag: "bad times", text: '{"timeAccumulate_exposureMs":-1,"timeCumulativeSequenceMs":"soon"}',
              want: { timeAccumulate_exposureMs: 1000, timeCumulativeSequenceMs: 10000 } }
        ]
    }
    function test_parse(data) {
        var p = Series.parseParams(data.text)
        for (var key in data.want)
            compare(p[key], data.want[key], key)
    }

    function params(type, extra) {
        var p = Series.defaults()
        p.multiType = type
        for (var k in extra)
            p[k] = extra[k]
        return p
    }

    // Checks before a series and the frames the camera takes (the service's rules).
    function test_series_data() {
        return [
            { tag: "gray", p: params("gray", { grayAccumulate_frameCount: 3 }), ms: 2000, problem: "", frames: [2000, 2000, 2000] },
            { tag: "gray without exposure", p: params("gray", {}), ms: 0, problem: "exposure", frames: [0, 0] },
            { tag: "time adds the interval", p: params("time", { timeAccumulate_frameCount: 2, timeAccumulate_exposureMs: 500 }), ms: 1000,
              problem: "", frames: [1000, 1500, 2000] },
            { tag: "time list", p: params("time_list", { timeSequenceExposureMsList: [3000, 1000] }), ms: 0, problem: "", frames: [3000, 1000] },
            { tag: "time list empty", p: params("time_list", {}), ms: 1000, problem: "emptyList", frames: [] },
            { tag: "summed sequence", p: params("graytime_list", { timeCumulativeSequenceMsList: [1000, 3000, 6000] }), ms: 0,
              problem: "", frames: [1000, 2000, 3000] },
            { tag: "summed sequence not rising", p: params("graytime_list", { timeCumulativeSequenceMsList: [1000, 3000, 3000] }), ms: 0,
              problem: "notAscending", frames: [1000, 2000, 0] },
            { tag: "summed sequence empty", p: params("graytime_list", {}), ms: 1000, problem: "emptyList", frames: [] }
        ]
    }
    function test_series(data) {
        compare(Series.validate(data.p, data.ms), data.problem)
        compare(Series.frames(data.p, data.ms), data.frames)
    }

    function test_total() {
        compare(Series.totalMs(Series.frames(params("graytime_list", { timeCumulativeSequenceMsList: [1000, 3000, 6000] }), 0)), 6000)
        compare(Series.totalMs([]), 0)
    }

    function test_seriesAllowed_data() {
        return [
            { tag: "no light", light: "uv_penetrate", on: false, want: true },
            { tag: "white reflected", light: "white_up", on: true, want: true },
            { tag: "uv plate", light: "uv_penetrate", on: true, want: false },
            { tag: "white plate", light: "white_down", on: true, want: false },
            { tag: "fluorescence", light: "green", on: true, want: false },
            { tag: "uv reflected", light: "uv_reflex2", on: true, want: false }
        ]
    }
    function test_seriesAllowed(data) {
        compare(Series.seriesAllowed(data.light, data.on), data.want)
    }

    function test_request() {
        var r = Series.request(params("gray", { grayAccumulate_frameCount: 4 }), {
            sampleName: "blot", exposureMs: 3000, binning: 2, grayAccumulateAddExposure: 1,
            removeFluorCircle: false, lightType: "white_up", lightOn: false })
        compare(r.multiType, "gray")
        compare(r.grayAccumulate_frameCount, 4)
        compare(r.exposureMs, 3000)
        compare(r.binning, 2)
        compare(r.grayAccumulateAddExposure, true)
        compare(r.isLightOpened, false)
        compare(r.sampleName, "blot")
    }
}
