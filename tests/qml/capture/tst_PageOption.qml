import QtQuick 2.15
import QtTest 1.15
import WzDatabaseService 1.0
import WzIniSetting 1.0
import WzControls 1.0
import "qrc:/Controller/AdminCode.js" as AdminCode

// The options page in a harness that provides what it looks up in the window.
Item {
    id: harness
    width: 1280
    height: 800

    WzDatabaseService { id: dbService }
    WzIniSetting { id: iniSetting }
    WzMsgBox { id: msgBox }
    QtObject {
        id: window
        function showAbout() {}
    }
    QtObject {
        id: pageCapture
        property bool storageWhite: false
        property bool previewImageControlEnabled: false
        property string imagePath: ""
        property var adminParams: ({})
        function getStorageWhite(isStorage) { storageWhite = isStorage }
    }
    QtObject {
        id: pageImage
        property int readImagesnumber: -1
        property bool grayHighAutoMiddle: false
        property bool updateLowHighWhenValueChanged: false
        property bool rememberLowHigh: false
        property bool overExposureHint: false
        property int overExposureHintValue: 0
        property color overExposureHintColor: "black"
    }

    property Item page: null
    SignalSpy { id: adminSpy; target: harness.page; signalName: "adminParamsChanged" }

    TestCase {
        name: "PageOption"
        when: windowShown

        function find(name) {
            var item = findChild(harness.page, name)
            verify(item, name)
            return item
        }

        function makePage() {
            if (harness.page)
                harness.page.destroy()
            var component = Qt.createComponent("qrc:/PageOption.qml")
            compare(component.status, Component.Ready, component.errorString())
            harness.page = component.createObject(harness, { width: 1280, height: 800 })
            verify(harness.page)
            adminSpy.clear()
        }

        function initTestCase() { makePage() }

        function test_1_emptyOptionTable() {
            compare(find("optionImagePath").text, "")
            compare(find("optionLanguage").currentIndex, 0)
            var checked = ["optionOnly100", "optionRealTime"]
            var unchecked = ["optionAutoSaveWhite", "optionAutoSaveChemiMarker", "optionAutoMiddle", "optionRemember",
                             "optionOverExposure", "optionPreviewZoom", "optionLogFile", "optionMedFilTiff8",
                             "optionAutoPreview", "optionMarkerDark"]
            for (var i = 0; i < checked.length; ++i)
                verify(find(checked[i]).checked, checked[i])
            for (var j = 0; j < unchecked.length; ++j)
                verify(!find(unchecked[j]).checked, unchecked[j])
            compare(find("optionOverExposureValue").value, 60000)
            compare(find("optionMarkerDarkValue").value, 100)
            compare(String(find("optionOverExposureColor").color), "#ff0000")
            // Pushed at start.
            compare(pageImage.readImagesnumber, 1)
            verify(pageImage.updateLowHighWhenValueChanged)
            compare(pageImage.overExposureHintValue, 60000)
            compare(String(pageImage.overExposureHintColor), "#ff0000")
        }

        // (control, user action) → (stored option, kind, value, pushed property).
        function test_2_storedAndPushed_data() {
            return [
                { tag: "white background", control: "optionAutoSaveWhite", key: "autoSaveWhiteBackground", kind: "int", stored: 1, target: pageCapture, property: "storageWhite", pushed: true },
                { tag: "chemi and marker", control: "optionAutoSaveChemiMarker", key: "autoSaveChemiMarker", kind: "int", stored: 1 },
                { tag: "first 100 only", control: "optionOnly100", key: "onlyTheFirst100ImagesRead", kind: "int", stored: 0, target: pageImage, property: "readImagesnumber", pushed: 1 },
                { tag: "auto middle", control: "optionAutoMiddle", key: "grayHighAutoMiddle", kind: "int", stored: 1, target: pageImage, property: "grayHighAutoMiddle", pushed: true },
                { tag: "real time", control: "optionRealTime", key: "updateLowHighWhenValueChanged", kind: "int", stored: 0, target: pageImage, property: "updateLowHighWhenValueChanged", pushed: false },
                { tag: "remember", control: "optionRemember", key: "rememberLowHigh", kind: "int", stored: 1, target: pageImage, property: "rememberLowHigh", pushed: true },
                { tag: "over-exposure", control: "optionOverExposure", key: "overExposureHint", kind: "bool", stored: true, target: pageImage, property: "overExposureHint", pushed: true },
                { tag: "preview zoom", control: "optionPreviewZoom", key: "previewZoomEnabled", kind: "bool", stored: true, target: pageCapture, property: "previewImageControlEnabled", pushed: true },
                { tag: "log file", control: "optionLogFile", key: "LogFile", kind: "ini", stored: true },
                { tag: "8-bit optimisation", control: "optionMedFilTiff8", key: "MedFilTiff8", kind: "ini", stored: true },
                { tag: "auto preview", control: "optionAutoPreview", key: "autoStartPreviewAfterCaptured", kind: "bool", stored: true },
                { tag: "marker dark", control: "optionMarkerDark", key: "isCheckMarkerDark", kind: "text", stored: "1" },
                { tag: "over-exposure threshold", control: "optionOverExposureValue", typed: "50000", key: "overExposureHintValue", kind: "int", stored: 50000, target: pageImage, property: "overExposureHintValue", pushed: 50000 },
                { tag: "marker threshold", control: "optionMarkerDarkValue", typed: "250", key: "checkMarkerDarkThreshold", kind: "text", stored: "250" },
                { tag: "language", control: "optionLanguage", index: 1, key: "languageName", kind: "text", stored: "en" }
            ]
        }
        function test_2_storedAndPushed(data) {
            var control = find(data.control)
            if (data.typed !== undefined) {
                control.input.forceActiveFocus()
                control.input.text = data.typed
                control.input.focus = false
                control.commit()
            } else if (data.index !== undefined) {
                control.currentIndex = data.index
                control.activated(data.index)
            } else {
                control.toggle()
                control.toggled()
            }
            var stored
            if (data.kind === "int")
                stored = dbService.readIntOption(data.key, -99)
            else if (data.kind === "bool")
                stored = dbService.readBoolOption(data.key, !data.stored)
            else if (data.kind === "ini")
                stored = iniSetting.readBool("Normal", data.key, !data.stored)
            else
                stored = dbService.readStrOption(data.key, "<none>")
            compare(stored, data.stored)
            if (data.target)
                compare(data.target[data.property], data.pushed)
        }

        function test_3_colourStoredAndPushed() {
            harness.page.colourChosen("#00ff00")
            compare(dbService.readStrOption("overExposureHintColor", ""), "#00ff00")
            compare(String(pageImage.overExposureHintColor), "#00ff00")
        }

        function test_4_restartShowsStoredValues() {
            makePage()
            verify(find("optionAutoSaveWhite").checked)
            verify(!find("optionOnly100").checked)
            compare(find("optionOverExposureValue").value, 50000)
            compare(find("optionMarkerDarkValue").value, 250)
            verify(find("optionMarkerDark").checked)
            compare(pageImage.readImagesnumber, 0)
            dbService.saveStrOption("languageName", "zh")
        }

        function test_5_imageFolder() {
            var good = testDataHome + "/images #1?%"
            verify(harness.page.applyImagePath(good))
            compare(dbService.readStrOption("image_path", ""), good)
            compare(pageCapture.imagePath, good)
            // A relative path is refused and the field shows the stored folder again.
            verify(!harness.page.applyImagePath("relative/images"))
            compare(dbService.readStrOption("image_path", ""), good)
            compare(find("optionImagePath").text, good)
            harness.page.folderChosen("file://" + testDataHome + "/chosen%20%23")
            compare(dbService.readStrOption("image_path", ""), testDataHome + "/chosen #")
        }

        function test_6_advancedCorner() {
            for (var i = 0; i < 9; ++i)
                harness.page.advCornerClicked()
            var loader = find("advLoader")
            verify(!loader.active)
            harness.page.advCornerClicked()
            verify(loader.active)
            var field = findChild(loader.item, "vidPidField")
            compare(field.text, "59A1,17D4")
            field.text = "59A1,XYZ"
            verify(!loader.item.confirm())
            verify(findChild(loader.item, "vidPidHint").visible)
            compare(dbService.readStrOption("vid_pid", "<none>"), "<none>")
            field.text = "59A1,17D4,1234,ABCD"
            verify(loader.item.confirm())
            compare(dbService.readStrOption("vid_pid", ""), "59A1,17D4,1234,ABCD")
            verify(!loader.active)
        }

        function adminPanel() {
            harness.page.openAdmin()
            var loader = find("adminLoader")
            verify(loader.active)
            verify(loader.item)
            return loader.item
        }

        function test_7_adminLockedAndSingle() {
            var panel = adminPanel()
            verify(!findChild(panel, "adminContent").visible)
            verify(!panel.tryUnlock("wrongcode1"))
            verify(!findChild(panel, "adminContent").visible)
            harness.page.openAdmin()
            compare(find("adminLoader").item, panel)
            panel.reject()
            verify(!find("adminLoader").active)
            compare(adminSpy.count, 0)
        }

        function test_8_adminOkWithoutChangesKeepsFile() {
            var before = dbService.readAdminSettingFromDisk()
            var panel = adminPanel()
            verify(panel.tryUnlock(AdminCode.codeForHour(new Date().getHours())))
            verify(findChild(panel, "adminContent").visible)
            findChild(panel, "adminOk").clicked()
            compare(adminSpy.count, 1)
            var after = dbService.readAdminSettingFromDisk()
            compare(JSON.stringify(after), JSON.stringify(before))
            compare(after.fluorPreviewExposureMs, before.fluorPreviewExposureMs)
            compare(JSON.stringify(after.layerPWMCount), JSON.stringify(before.layerPWMCount))
        }

        function test_9_adminFilterRules() {
            var panel = adminPanel()
            verify(panel.tryUnlock(AdminCode.codeForHour(new Date().getHours())))
            var old = panel.getParams().filters
            findChild(panel, "filterWavelength2").text = "530"
            findChild(panel, "filterWavelength3").text = ""
            findChild(panel, "filterColour3").text = "blue"
            findChild(panel, "filterColour4").text = "#123abc"
            var params = panel.getParams()
            compare(params.filters[2].wavelength, 530)
            compare(typeof params.filters[2].wavelength, "number")
            compare(params.filters[3].wavelength, old[3].wavelength)
            compare(params.filters[3].color, old[3].color)
            compare(params.filters[4].color, "#123abc")
            findChild(panel, "adminOk").clicked()
            var disk = dbService.readAdminSettingFromDisk()
            compare(String(disk.filters[2].wavelength), "530")
            compare(String(disk.filters[3].wavelength), String(old[3].wavelength))
            verify(String(disk.filters[3].wavelength) !== "nan")
        }

        // Without a usable image folder nothing is searched (an empty path would be the working
        // folder); a folder without unlisted images says so.
        function test_9z_recoverImagesNeedsTheFolder() {
            harness.page.imagePath = ""
            compare(harness.page.recoverImages(), -1)
            compare(find("optionRecoverResult").text, "请先设置有效的图片存储目录")
            harness.page.imagePath = testDataHome
            compare(harness.page.recoverImages(), 0)
            compare(find("optionRecoverResult").text, "没有找到未登记的图片")
        }
    }
}
