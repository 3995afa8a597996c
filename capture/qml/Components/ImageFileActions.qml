import QtQuick 2.15
import Qt.labs.platform 1.1 as Platform
import WzUtils 1.0
import WzFolderCheck 1.0
import "../Controller/PageImageController.js" as PageImageController

// The image page's file actions: Save As of the shown image, batch export of the selected strip
// entries with its progress, the open dialog (also for choosing a marker) and the hand-over to
// the analysis program with its waiting box. `page` is the image page (its active entry and
// display state), `service` its image service, `exporter` its exporter, `strip` its strip.
Item {
    id: root

    property Item page: null
    property var service: null
    property var exporter: null
    property Item strip: null
    // Interval of the hand-over's waiting box before it gives up (scaled in tests).
    property int analysisTimeoutMs: 30000
    readonly property alias selectImageFormat: selectImageFormat

    signal openAccepted(string fileUrl)

    QtObject {
        id: d
        property bool waitingAnalysis: false
        // The folder of the last saved or exported files, offered by the message's second button.
        property string savedFolder: ""
        // A Save As waiting for the answer about replacing its target.
        property var pendingSave: null
    }

    // Save As: the dialog's accept handler. Refuses the open image, its marker and its thumbnail
    // as targets; the extension follows the chosen format.
    function saveAsAccepted(fileUrl, filterIndex) {
        var e = page.activeEntry()
        if (!e || !service.canSaveAsImage())
            return false
        if (filterIndex === 1 && page.paletteName !== "Gray") {
            msgBox.show(qsTr("使用了伪彩时无法保存为8位的图片"), qsTr("确定"))
            return false
        }
        var format = PageImageController.formatOfFilter(filterIndex)
        var chosen = WzUtils.toLocalFile(fileUrl)
        var target = PageImageController.targetFileName(chosen, format)
        if (PageImageController.isProtectedTarget(target, e)) {
            msgBox.show(qsTr("不能覆盖正在显示的图片或它的白光图"), qsTr("确定"))
            return false
        }
        var request = {}
        for (var k in e)
            request[k] = e[k]
        request.format = format
        request.fileName = target
        request.isSaveMarker = page.isOverlapShowMode()
        var options = typeof pageOption !== "undefined" ? pageOption : null
        request.isMedFilTiff8 = WzUtils.isMedFilTiff8bit() && options !== null && options.isMedFilTiff8 === true
        request.medFilSize = options !== null && options.medFilSize > 0 ? options.medFilSize : 9
        dbService.saveIntOption("save_image_filter", filterIndex)
        // The save dialog asked about the name it showed; a file of the format's extension that
        // already exists is asked about here.
        if (target !== chosen && service.fileExists(target)) {
            d.pendingSave = request
            page.ask("replace", qsTr("%1 已存在, 要替换吗？").arg(target), qsTr("确定"), qsTr("取消"))
            return false
        }
        return saveRequest(request)
    }
    function saveRequest(request) {
        var target = request.fileName
        var format = request.format
        var ok = service.saveAsImage(request)
        if (ok) {
            if (page.isOverlapShowMode() && dbService.readIntOption("autoSaveChemiMarker", 0) !== 0)
                service.saveChemiMarker(target, format)
            offerFolder(qsTr("保存成功"), target.substring(0, target.lastIndexOf("/")))
        } else {
            msgBox.show(qsTr("保存失败"), qsTr("确定"))
        }
        return ok
    }
    function offerFolder(text, folder) {
        d.savedFolder = folder
        page.ask("openFolder", text, qsTr("确定"), qsTr("打开文件夹"))
    }
    function saveAsClicked() {
        if (strip.selectedFiles.length > 1) {
            selectImageFormat.show()
            return
        }
        if (page.imageFile !== "" && service.canSaveAsImage())
            showSaveDialog()
    }
    function showSaveDialog() {
        saveDialog.currentFile = WzFolderCheck.fileUrl(dbService.readStrOption("save_image_path", WzUtils.desktopPath())
                                                       + "/" + (page.sampleName || "image"))
        var filter = dbService.readIntOption("save_image_filter", 0)
        if (filter >= 0 && filter < saveDialog.nameFilters.length)
            saveDialog.selectedNameFilter.index = filter
        saveDialog.open()
    }
    function showOpenDialog() {
        var folder = dbService.readStrOption("open_image_path", "")
        if (folder)
            openDialog.folder = WzFolderCheck.fileUrl(folder)
        openDialog.open()
    }

    // Batch export of the selected entries, in the order they were selected.
    function exportImages(path, format) {
        var images = []
        for (var i = 0; i < strip.selectedFiles.length; ++i) {
            var e = strip.getImageInfo(strip.indexOfFile(strip.selectedFiles[i]))
            if (!e)
                continue
            images.push({ exportPath: path, exportFormat: format, imageFile: e.imageFile,
                          imageWhiteFile: e.imageWhiteFile || "", grayLow: e.grayLow || 0,
                          grayHigh: e.grayHigh || 65535, sampleName: e.sampleName || "",
                          imageInvert: e.imageInvert || 0, palette: e.palette || "Gray" })
        }
        if (images.length === 0)
            return false
        var started = exporter.exportImages({ exportPath: path, exportFormat: format, images: images })
        if (!started) {
            msgBox.show(qsTr("保存失败"), qsTr("确定"))
            return false
        }
        d.savedFolder = WzUtils.toLocalFile(path) || path
        dbService.saveStrOption("save_image_path", d.savedFolder)
        exportProgress.start(images.length)
        return true
    }
    function exportFinished(summary) {
        exportProgress.visible = false
        var saved = summary.exported ? summary.exported.length : 0
        var failed = summary.failed ? summary.failed.length : 0
        var text = qsTr("已保存 %1 张图片, %2 张失败").arg(saved).arg(failed)
        if (summary.cancelled)
            text += "\n" + qsTr("已取消, %1 张未导出").arg(summary.skipped || 0)
        offerFolder(text, d.savedFolder)
    }

    function analyze() {
        var e = page.activeEntry()
        if (!e)
            return
        var result = service.analysisImage(e)
        if (result.code !== 0) {
            msgBox.show(result.msg || qsTr("无法启动分析软件"), qsTr("确定"))
            return
        }
        d.waitingAnalysis = true
        msgBox.show(qsTr("请稍候, 正在打开分析软件"))
        analysisTimer.restart()
    }
    function analysisReplied(opened) {
        if (!d.waitingAnalysis)
            return
        d.waitingAnalysis = false
        analysisTimer.stop()
        msgBox.close()
        if (!opened)
            msgBox.show(qsTr("分析软件无法打开这张图片"), qsTr("确定"))
    }
    Timer {
        id: analysisTimer
        interval: root.analysisTimeoutMs
        onTriggered: {
            if (!d.waitingAnalysis)
                return
            d.waitingAnalysis = false
            msgBox.close()
            msgBox.show(qsTr("分析软件没有响应"), qsTr("确定"))
        }
    }
    Connections {
        target: root.service
        function onAnalysisImageOpened() { root.analysisReplied(true) }
        function onAnalysisImageOpenFailed() { root.analysisReplied(false) }
    }
    Connections {
        target: root.exporter
        function onFinished(summary) { root.exportFinished(summary) }
        function onProgress(currentIndex, total) { exportProgress.done = currentIndex; exportProgress.total = total }
    }
    Connections {
        target: root.page
        function onAnswered(question, buttonID) {
            if (question === "replace") {
                var request = d.pendingSave
                d.pendingSave = null
                if (buttonID === 1 && request)
                    root.saveRequest(request)
            }
            if (question === "openFolder" && buttonID === 2 && d.savedFolder)
                WzUtils.openPath(d.savedFolder)
        }
    }

    ImageExportProgress {
        id: exportProgress
        objectName: "exportProgress"
        parent: root.page
        anchors.centerIn: parent
        onCancel: root.exporter.cancel()
    }
    SelectImageFormat {
        id: selectImageFormat
        objectName: "selectImageFormat"
        parent: root.page
        anchors.centerIn: parent
        onConfirm: exportFolderDialog.open()
    }
    Platform.FolderDialog {
        id: exportFolderDialog
        title: qsTr("批量导出图片")
        onAccepted: root.exportImages(folder.toString(), selectImageFormat.imageFormat)
    }
    Platform.FileDialog {
        id: openDialog
        title: qsTr("打开图片文件")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: ["TIFF(*.tif *.tiff)"]
        onAccepted: root.openAccepted(file.toString())
        onRejected: root.openAccepted("")
    }
    Platform.FileDialog {
        id: saveDialog
        title: qsTr("另存图片")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("16位TIFF(*.tif)"), qsTr("8位 TIFF(*.tif)"), qsTr("24位 TIFF(*.tif)"), "JPEG(*.jpg)", "PNG(*.png)"]
        onAccepted: {
            dbService.saveStrOption("save_image_path", WzUtils.toLocalFile(folder.toString()))
            root.saveAsAccepted(file.toString(), selectedNameFilter.index)
        }
    }
}
