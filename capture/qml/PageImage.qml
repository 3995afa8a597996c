import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import WzControls 1.1
import WzImage 1.0
import WzEnum 1.0
import WzUtils 1.0
import WzI18N 1.0
import WzFolderCheck 1.0
import "Components"
import "Controller/PageImageController.js" as PageImageController

// Image page: one image at a time in a zoomable view with its gray window, inversion, palette and
// marker overlay; the strip of catalogue images; Save As, deletion and the hand-over to the
// analysis program. The active strip entry is the catalogue record of the image shown.
Rectangle {
    id: root
    color: "#141414"

    property int readImagesnumber: 1
    property bool grayHighAutoMiddle: false
    property bool updateLowHighWhenValueChanged: true
    property bool rememberLowHigh: false
    property bool overExposureHint: false
    property int overExposureHintValue: 60000
    property color overExposureHintColor: "red"
    property string currentImageFile: imageFile
    property string markerImageFile: imageWhiteFile
    property alias captureProgress: captureProgressMini

    property string imageFile: ""
    property string imageWhiteFile: ""
    property string sampleName: ""
    property int exposureMs: 0
    property string captureDate: ""
    property var imageShowOptions
    property string paletteName: "Gray"
    property int imageInvertFlag: 0
    property string lightType: ""
    property string planName: ""
    property bool imageMergeVisible: true
    property bool chemiWhiteVisible: true
    property bool fluorRGBVisible: false
    property int imageColorChannel: WzEnum.Null
    // Interval of the hand-over's waiting box before it gives up (scaled in tests).
    property int analysisTimeoutMs: 30000

    signal pageChange(int pageIndex)
    signal captureWhiteImage(string imageFile)

    onPaletteNameChanged: imageService.isPseudoColor = paletteName !== "Gray"

    WzImageExporter {
        id: imageExporter
        objectName: "imageExporter"
        onFinished: root.exportFinished(summary)
    }

    WzImageService {
        id: imageService
        objectName: "imageService"
        overExposureHint: root.overExposureHint && root.planName === "chemi"
        overExposureHintValue: root.overExposureHintValue
        overExposureHintColor: root.overExposureHintColor
        onImageOpened: root.imageOpened(code)
        onLowHighCalculated: root.autoWindowArrived(code, low, high)
        onLowHighMarkerCalculated: root.autoWindowArrived(code, low, high)
        onLowHighRGBCalculated: root.channelWindowArrived(code, low, high)
        onAnalysisImageOpened: root.analysisReplied(true)
        onAnalysisImageOpenFailed: root.analysisReplied(false)
    }

    QtObject {
        id: d
        property int pendingDelete: -1
        property bool askingMarker: false
        // The open dialog chooses the marker of the shown image instead of an image.
        property bool markerMode: false
        property bool waitingAnalysis: false
        property bool applying: false
    }

    function activeEntry() {
        var e = thumbnail.getImageInfo(thumbnail.activeIndex)
        return e && e.imageFile === imageFile ? e : undefined
    }
    // By the overlay rules, not the items' `visible`, which is false while the page is hidden.
    function markerSwitchShown() { return imageMergeVisible }
    function chemiSwitchShown() { return imageMergeVisible && chemiWhiteVisible }
    function isOnlyShowWhiteImage() {
        if (fluorRGBVisible)
            return switchMarker.checked && !channelPanel.anyChecked()
        return markerSwitchShown() && switchMarker.checked && !switchChemi.checked
    }
    function isOverlapShowMode() { return markerSwitchShown() && chemiSwitchShown() && switchMarker.checked && switchChemi.checked }
    function isColorTableInvert() { return PageImageController.isColorTableInvert(imageInvertFlag, paletteName) }
    function paletteNames() {
        var names = []
        var list = imageService.pseudoList
        for (var i = 0; i < list.length; ++i)
            names.push(list[i].name)
        return names
    }
    function setSlider(low, high) {
        d.applying = true
        grayRange.setValues(low, high)
        fieldLow.text = Math.round(low)
        fieldHigh.text = Math.round(high)
        d.applying = false
    }
    function saveEntry(changes) {
        var e = activeEntry()
        if (!e)
            return
        var row = { imageFile: e.imageFile }
        for (var k in changes) {
            row[k] = changes[k]
            e[k] = changes[k]
        }
        dbService.saveImage(row)
        thumbnail.setImageInfo(thumbnail.activeIndex, e)
    }

    function openImage(imageFile, options) {
        imageService.lowMarker = -1
        imageService.highMarker = -1
        imageShowOptions = options
        imageService.openImage(imageFile)
    }
    function openEntry(info) {
        imageService.lowMarker = -1
        imageService.highMarker = -1
        imageService.openImage(info.imageFile)
    }
    function clearNewImage() {
        if (imageShowOptions)
            imageShowOptions.isNewImage = false
    }

    function imageOpened(code) {
        if (code !== WzEnum.Success) {
            clearNewImage()
            if (code === WzEnum.UnsupportedFormat)
                msgBox.show(qsTr("不支持的文件格式, 请打开16位TIFF图片"), qsTr("确定"))
            return
        }
        var isNew = !!(imageShowOptions && imageShowOptions.isNewImage)
        var info = imageService.getActiveImageInfo()
        var record
        var at = thumbnail.indexOfFile(info.imageFile)
        if (at >= 0) {
            // The opened file's own entry, whatever was active before.
            record = thumbnail.getImageInfo(at)
            thumbnail.activeIndex = at
        } else {
            record = dbService.getImageByFileName(info.imageFile)
            if (!record || !record.imageFile) {
                record = imageService.getActiveImageInfo({ generateImageInfo: 1 })
                dbService.saveImage(record)
            } else if (record.isDeleted === 1) {
                record.isDeleted = 0
                dbService.saveImage({ imageFile: record.imageFile, isDeleted: 0 })
            }
            thumbnail.add(record)
            thumbnail.activeIndex = 0
        }
        imageFile = record.imageFile
        var plan = PageImageController.planForLight(record.openedLight || "")
        planName = plan.planName
        imageMergeVisible = plan.imageMergeVisible
        chemiWhiteVisible = plan.chemiWhiteVisible
        fluorRGBVisible = plan.fluorRGBVisible
        var channel = Number(record.colorChannel || 0)
        if (fluorRGBVisible && isNew && channel > 0) {
            clearImageColorChannel(channel, record.imageFile)
            imageService.setColorChannelFile(record.imageFile, channel)
            saveFluorParams()
        }
        if (record.imageWhiteFile)
            imageService.markerImageName = record.imageWhiteFile
        else
            imageService.showMarker = false
        if (!isNew && rememberLowHigh)
            restoreLowHigh(record)
        if (checkboxAutoLowHigh.checked) {
            calculateWindow()
        } else {
            if (isNew && rememberLowHigh)
                saveEntry({ grayLow: Math.round(grayRange.first.value), grayHigh: Math.round(grayRange.second.value) })
            updateView()
        }
        if (imageShowOptions && imageShowOptions.autoFitOnce)
            imageView.fit(flick.width, flick.height)
    }
    function restoreLowHigh(record) {
        if (chemiWhiteVisible && isOnlyShowWhiteImage()) {
            var m = PageImageController.markerWindow(record)
            setSlider(m.low, m.high)
            return
        }
        var low = Number(record.grayLow || 0), high = Number(record.grayHigh || 0)
        if (low === 0 && high === 0)
            return
        setSlider(low, high)
    }
    function calculateWindow() {
        if (fluorRGBVisible && imageColorChannel > 0)
            imageService.calculateLowHighRGB(imageColorChannel)
        else if (isOnlyShowWhiteImage())
            imageService.calculateLowHighMarker()
        else
            imageService.calculateLowHigh()
    }
    function autoWindowArrived(code, low, high) {
        if (code !== WzEnum.Success) {
            clearNewImage()
            return
        }
        setSlider(low, PageImageController.autoHigh(low, high, grayHighAutoMiddle))
        updateView()
    }
    // The automatic window of a colour channel goes to its row (and, unlike the other windows,
    // comes back through the record); the slider shows it too.
    function channelWindowArrived(code, low, high) {
        if (code !== WzEnum.Success) {
            clearNewImage()
            return
        }
        var h = Math.round(PageImageController.autoHigh(low, high, grayHighAutoMiddle))
        saveEntry({ grayLow: low, grayHigh: h })
        setSlider(low, h)
        updateView()
    }

    function updateView() {
        var info = imageService.getActiveImageInfo()
        if (!info.imageFile)
            return
        var record = activeEntry() || dbService.getImageByFileName(info.imageFile)
        if (!record || !record.imageFile)
            record = info
        imageFile = record.imageFile
        imageWhiteFile = record.imageWhiteFile || ""
        sampleName = record.sampleName || ""
        exposureMs = record.exposureMs || 0
        captureDate = record.captureDate ? Qt.formatDateTime(new Date(record.captureDate), "yyyy-MM-dd hh:mm:ss") : ""
        lightType = record.openedLight || ""
        imageInvertFlag = record.imageInvert || 0
        switchInvert.checked = !PageImageController.recordInvert(record.imageInvert)
        var invert = PageImageController.recordInvert(record.imageInvert)
        applyPalette(PageImageController.paletteOrGray(record.palette, paletteNames()))
        var tableInvert = isColorTableInvert()
        imageService.isColorChannel = false
        if (fluorRGBVisible) {
            updateFluorView(record, invert, tableInvert)
            clearNewImage()
            updatePseudoColorBarInImage()
            return
        }
        var branch = PageImageController.overlayBranch(imageMergeVisible && (chemiWhiteVisible || fluorRGBVisible),
                                                       switchChemi.checked || fluorRGBVisible, switchMarker.checked)
        var flags = PageImageController.branchFlags(branch, invert, tableInvert)
        imageService.invert = flags.invert
        imageService.showMarker = flags.showMarker
        imageService.showChemi = flags.showChemi
        imageView.colorTableInvert = flags.colorTableInvert
        var low = Math.round(grayRange.first.value), high = Math.round(grayRange.second.value)
        if (branch === 7) {
            imageService.lowMarker = low
            imageService.highMarker = high
        } else {
            imageService.low = low
            imageService.high = high
            if (branch === 5) {
                var mw = PageImageController.markerWindow(record)
                imageService.lowMarker = mw.low
                imageService.highMarker = mw.high
            }
        }
        if (imageService.lowMarker === -1) {
            var m = PageImageController.markerWindow(record)
            imageService.lowMarker = m.low
            imageService.highMarker = m.high
            if (branch === 7)
                setSlider(m.low, m.high)
        }
        imageService.updateLowHighMarker(imageService.lowMarker, imageService.highMarker)
        imageService.updateLowHigh(imageService.low, imageService.high)
        imageService.updateView()
        clearNewImage()
        updatePseudoColorBarInImage()
    }
    // A fluorescence image: the composite when it is the file of its own channel, otherwise the
    // image itself with the marker window on the slider while the marker is shown.
    function updateFluorView(record, invert, tableInvert) {
        imageColorChannel = Number(record.colorChannel || 0)
        if (imageShowOptions && imageShowOptions.isNewImage) {
            imageShowOptions.isNewImage = false
            if (!checkboxAutoLowHigh.checked) {
                record.grayLow = Math.round(grayRange.first.value)
                record.grayHigh = Math.round(grayRange.second.value)
            }
        }
        channelPanel.uncheckAll()
        var m = PageImageController.markerWindow(record)
        var slider = { low: Math.round(grayRange.first.value), high: Math.round(grayRange.second.value) }
        var c = imageColorChannel
        if (PageImageController.fluorBranch(c, c > 0 ? imageService.getColorChannelFile(c) : "", imageFile) === "1.1") {
            var w = PageImageController.channelWindow(record)
            imageService.setColorChannelLowHigh(c, w.low, w.high)
            imageService.isColorChannel = true
            imageService.showMarker = switchMarker.checked
            imageService.low = w.low
            imageService.high = w.high
            imageService.lowMarker = m.low
            imageService.highMarker = m.high
            imageService.updateLowHigh(w.low, w.high)
            setSlider(w.low, w.high)
            imageService.updateView()
            channelPanel.setChecked(c, true)
            channelPanel.setActive(c, true)
            return
        }
        imageService.invert = invert
        imageService.showMarker = switchMarker.checked
        imageService.showChemi = true
        imageView.colorTableInvert = tableInvert
        if (switchMarker.checked) {
            imageService.lowMarker = slider.low
            imageService.highMarker = slider.high
            imageService.updateLowHighMarker(slider.low, slider.high)
        } else {
            imageService.lowMarker = m.low
            imageService.highMarker = m.high
            imageService.low = slider.low
            imageService.high = slider.high
            imageService.updateLowHigh(slider.low, slider.high)
        }
        imageService.updateView()
    }

    // ---- colour channels ----
    function channelFiles() {
        return ["", imageService.getColorChannelFile(1), imageService.getColorChannelFile(2), imageService.getColorChannelFile(3)]
    }
    function saveFluorParams() {
        dbService.saveIntOption("activeImageColorChannel", imageColorChannel)
        dbService.saveStrOption("redImageFile", imageService.getColorChannelFile(1))
        dbService.saveStrOption("greenImageFile", imageService.getColorChannelFile(2))
        dbService.saveStrOption("blueImageFile", imageService.getColorChannelFile(3))
    }
    // Before `activeImageFile` becomes `channel`: it leaves the other channels, and the file that
    // held `channel` before loses it in its row and its strip entry.
    function clearImageColorChannel(channel, activeImageFile) {
        var change = PageImageController.channelChanges(channel, activeImageFile, channelFiles())
        for (var i = 0; i < change.emptied.length; ++i) {
            imageService.setColorChannelFile("", change.emptied[i])
            channelPanel.setChecked(change.emptied[i], false)
            channelPanel.setActive(change.emptied[i], false)
        }
        if (change.previousFile) {
            dbService.saveImage({ imageFile: change.previousFile, colorChannel: 0 })
            thumbnail.setColorChannel(change.previousFile, 0)
        }
    }
    function channelToggled(c, on) {
        if (on && !activeEntry()) {
            channelPanel.setChecked(c, false)
            msgBox.show(qsTr("请先选择一张图片"), qsTr("确定"))
            return
        }
        if (on) {
            clearImageColorChannel(c, imageFile)
            saveEntry({ colorChannel: c })
            imageColorChannel = c
            imageService.isColorChannel = true
            imageService.setColorChannelFile(imageFile, c)
            imageService.setColorChannelLowHigh(c, Math.round(grayRange.first.value), Math.round(grayRange.second.value))
            imageService.updateView()
            channelPanel.setActive(c, true)
        } else {
            imageService.setColorChannelFile("", c)
            saveEntry({ colorChannel: 0 })
            imageColorChannel = WzEnum.Null
            updateView()
            channelPanel.setActive(c, false)
        }
        saveFluorParams()
    }
    function cancelColorChannels() {
        imageColorChannel = WzEnum.Null
        channelPanel.deactivateAll()
        channelPanel.uncheckAll()
        thumbnail.clearColorChannel()
        imageService.isColorChannel = false
        for (var c = 1; c <= 3; ++c)
            imageService.setColorChannelFile("", c)
        updateView()
        saveFluorParams()
    }
    // A deleted entry gives up its channel.
    function releaseChannelOf(entry) {
        var c = Number(entry.colorChannel || 0)
        if (c <= 0 || imageService.getColorChannelFile(c) !== entry.imageFile)
            return
        channelPanel.setChecked(c, false)
        channelPanel.setActive(c, false)
        imageService.setColorChannelFile("", c)
        if (imageColorChannel === c && entry.imageFile === imageFile)
            imageColorChannel = WzEnum.Null
        saveFluorParams()
        if (imageFile !== "" && entry.imageFile !== imageFile)
            updateView()
    }
    function loadColorChannels() {
        imageColorChannel = dbService.readIntOption("activeImageColorChannel", 0)
        imageService.isColorChannel = false
        var keys = ["", "redImageFile", "greenImageFile", "blueImageFile"]
        for (var c = 1; c <= 3; ++c) {
            var file = dbService.readStrOption(keys[c], "")
            imageService.setColorChannelFile(file, c)
            if (!file)
                continue
            channelPanel.setActive(c, true)
            var w = PageImageController.channelWindow(dbService.getImageByFileName(file))
            imageService.setColorChannelLowHigh(c, w.low, w.high)
        }
    }

    function applyPalette(name) {
        var palette = imageService.getPaletteByName(name)
        if (!palette || !palette.rgbList)
            palette = imageService.getPaletteByName("Gray")
        paletteName = palette && palette.name ? palette.name : "Gray"
        if (palette && palette.rgbList) {
            imageView.colorTable = palette.rgbList
            pseudoColorInImage.table = palette.rgbList
        }
        var names = paletteNames()
        comboPalette.currentIndex = names.indexOf(paletteName)
    }
    // The user's palette choice: shown at once and kept in the image's row (unknown names show Gray).
    function choosePalette(name) {
        if (!activeEntry())
            return
        applyPalette(PageImageController.paletteOrGray(name, paletteNames()))
        imageView.colorTableInvert = isColorTableInvert()
        saveEntry({ palette: paletteName })
        imageService.updateView()
    }
    function updatePseudoColorBarInImage() {
        imageView.grayHigh = Math.round(grayRange.second.value)
        imageView.grayLow = Math.round(grayRange.first.value)
        imageView.update()
    }
    function grayLowHighChanged(save) {
        if (!imageFile)
            return
        var low = Math.round(grayRange.first.value), high = Math.round(grayRange.second.value)
        if (imageService.isColorChannel && imageColorChannel > 0) {
            imageService.setColorChannelLowHigh(imageColorChannel, low, high)
            imageService.low = low
            imageService.high = high
            imageService.updateLowHigh(low, high)
            if (save)
                saveEntry({ grayLow: low, grayHigh: high })
        } else if (isOnlyShowWhiteImage()) {
            imageService.lowMarker = low
            imageService.highMarker = high
            imageService.updateLowHighMarker(low, high)
            if (save)
                saveEntry({ grayLowMarker: low, grayHighMarker: high })
        } else {
            imageService.low = low
            imageService.high = high
            imageService.updateLowHigh(low, high)
            if (save)
                saveEntry({ grayLow: low, grayHigh: high })
        }
        imageService.updateView()
        updatePseudoColorBarInImage()
    }
    // The fields: clamped, put on the slider and applied.
    function lowFieldFinished(text) {
        var low = PageImageController.clampLowTyping(Number(text) || 0, Math.round(grayRange.second.value))
        setSlider(low, grayRange.second.value)
        grayLowHighChanged(true)
    }
    function highFieldFinished(text) {
        var high = PageImageController.clampHighFinished(Number(text) || 0, Math.round(grayRange.first.value))
        setSlider(grayRange.first.value, high)
        grayLowHighChanged(true)
    }
    // The "-"/"+" buttons: one step at once, then growing steps while held; the row is written
    // when the button is let go.
    function nudgeWindow(isLow, step) {
        var w = PageImageController.moveWindow(Math.round(grayRange.first.value), Math.round(grayRange.second.value), isLow, step)
        setSlider(w.low, w.high)
        grayLowHighChanged(false)
    }
    function holdStart(isLow, up) {
        if (!imageFile)
            return
        holdTimer.isLow = isLow
        holdTimer.up = up
        holdTimer.elapsed = 1000
        holdTimer.interval = 500 * holdTimer.scale
        nudgeWindow(isLow, up ? 1 : -1)
        holdTimer.restart()
    }
    function holdTick() {
        holdTimer.elapsed += 100
        holdTimer.interval = 100 * holdTimer.scale
        nudgeWindow(holdTimer.isLow, PageImageController.holdStep(holdTimer.elapsed, holdTimer.up))
    }
    function holdStop() {
        if (!holdTimer.running)
            return
        holdTimer.stop()
        grayLowHighChanged(true)
    }
    // The second button of the question about a missing marker, or the menu's item: the open
    // dialog chooses the marker.
    function selectWhiteImage(buttonID) {
        if (buttonID !== 2 || imageFile === "")
            return
        d.markerMode = true
        showOpenDialog()
    }
    function markerFileAccepted(local) {
        if (!activeEntry())
            return
        saveEntry({ imageWhiteFile: local })
        imageWhiteFile = local
        imageService.markerImageName = local
        if (!switchMarker.checked)
            switchMarker.checked = true
        updateView()
    }
    function openFileAccepted(fileUrl) {
        var local = WzUtils.toLocalFile(fileUrl)
        var markerMode = d.markerMode
        d.markerMode = false
        if (!local)
            return
        if (markerMode) {
            markerFileAccepted(local)
            return
        }
        dbService.saveStrOption("open_image_path", local.substring(0, local.lastIndexOf("/")))
        imageService.openImage(local)
    }
    function updateMarkerImage(fileName) {
        var e = activeEntry()
        if (!e)
            return
        saveEntry({ imageWhiteFile: fileName })
        imageWhiteFile = fileName
        imageService.markerImageName = fileName
        updateView()
    }
    function closeActiveImage() {
        imageFile = ""
        imageWhiteFile = ""
        sampleName = ""
        exposureMs = 0
        captureDate = ""
        imageService.closeActiveImage()
    }
    function loadThumbnials() {
        thumbnail.load(dbService.getImages(readImagesnumber, 100))
    }
    function deleteEntry(index) {
        var e = thumbnail.getImageInfo(index)
        if (!e)
            return
        dbService.deleteImageByFileName(e.imageFile)
        thumbnail.removeAt(index)
        releaseChannelOf(e)
        if (e.imageFile === imageFile)
            closeActiveImage()
    }
    function setInvert(on) {
        if (!activeEntry())
            return
        saveEntry({ imageInvert: on ? 2 : 0 })
        updateView()
    }

    // Save As: the dialog's accept handler. Refuses the open image, its marker and its thumbnail
    // as targets; the extension follows the chosen format.
    function saveAsAccepted(fileUrl, filterIndex) {
        var e = activeEntry()
        if (!e || !imageService.canSaveAsImage())
            return false
        if (filterIndex === 1 && paletteName !== "Gray") {
            msgBox.show(qsTr("使用了伪彩时无法保存为8位的图片"), qsTr("确定"))
            return false
        }
        var format = PageImageController.formatOfFilter(filterIndex)
        var target = PageImageController.targetFileName(WzUtils.toLocalFile(fileUrl), format)
        if (PageImageController.isProtectedTarget(target, e)) {
            msgBox.show(qsTr("不能覆盖正在显示的图片或它的白光图"), qsTr("确定"))
            return false
        }
        var request = {}
        for (var k in e)
            request[k] = e[k]
        request.format = format
        request.fileName = target
        request.isSaveMarker = isOverlapShowMode()
        dbService.saveIntOption("save_image_filter", filterIndex)
        // The save dialog itself asks before replacing an existing file.
        return saveRequest(request)
    }
    function saveRequest(request) {
        var ok = imageService.saveAsImage(request)
        if (ok)
            msgBox.show(qsTr("保存成功"), qsTr("确定"))
        else
            msgBox.show(qsTr("保存失败"), qsTr("确定"))
        return ok
    }

    function printImage() {
        if (!activeEntry())
            return false
        return imageService.printImage(WzI18N.language)
    }
    function analyze() {
        var e = activeEntry()
        if (!e)
            return
        var result = imageService.analysisImage(e)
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
        id: holdTimer
        objectName: "changeGrayLowHighTimer"
        property bool isLow: true
        property bool up: true
        property int elapsed: 1000
        // The window's time scale (tests run the page's timers fast).
        readonly property real scale: typeof window !== "undefined" && window.timeScale ? window.timeScale : 1
        repeat: true
        onTriggered: root.holdTick()
    }
    Shortcut { sequence: StandardKey.Print; enabled: root.enabled && root.visible && root.imageFile !== ""; onActivated: root.printImage() }
    Shortcut { sequence: StandardKey.Open; enabled: root.enabled && root.visible; onActivated: root.showOpenDialog() }
    Shortcut { sequence: StandardKey.Save; enabled: root.enabled && root.visible && root.imageFile !== ""; onActivated: root.showSaveDialog() }
    Shortcut {
        sequence: StandardKey.Delete
        enabled: root.enabled && root.visible && thumbnail.activeIndex >= 0 && !msgBox.asking
        onActivated: root.askDelete(thumbnail.activeIndex)
    }
    function askDelete(index) {
        d.pendingDelete = index
        msgBox.show(qsTr("确定删除吗？"), qsTr("确定"), qsTr("取消"))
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
        for (var i = 0; i < thumbnail.selectedFiles.length; ++i) {
            var e = thumbnail.getImageInfo(thumbnail.indexOfFile(thumbnail.selectedFiles[i]))
            if (!e)
                continue
            images.push({ exportPath: path, exportFormat: format, imageFile: e.imageFile,
                          imageWhiteFile: e.imageWhiteFile || "", grayLow: e.grayLow || 0,
                          grayHigh: e.grayHigh || 65535, sampleName: e.sampleName || "",
                          imageInvert: e.imageInvert || 0, palette: e.palette || "Gray" })
        }
        if (images.length === 0)
            return false
        var started = imageExporter.exportImages({ exportPath: path, exportFormat: format, images: images })
        if (!started) {
            msgBox.show(qsTr("保存失败"), qsTr("确定"))
            return false
        }
        dbService.saveStrOption("save_image_path", WzUtils.toLocalFile(path) || path)
        return true
    }
    function exportFinished(summary) {
        var saved = summary.exported ? summary.exported.length : 0
        var failed = summary.failed ? summary.failed.length : 0
        msgBox.show(qsTr("已保存 %1 张图片, %2 张失败").arg(saved).arg(failed), qsTr("确定"))
    }
    function saveAsClicked() {
        if (thumbnail.selectedFiles.length > 1) {
            selectImageFormat.show()
            return
        }
        if (imageFile !== "" && imageService.canSaveAsImage())
            showSaveDialog()
    }
    function showSaveDialog() {
        saveDialog.currentFile = WzFolderCheck.fileUrl(dbService.readStrOption("save_image_path", WzUtils.desktopPath())
                                                       + "/" + (root.sampleName || "image"))
        saveDialog.open()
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
        target: msgBox
        function onButtonClicked(buttonID) {
            if (d.askingMarker) {
                d.askingMarker = false
                root.selectWhiteImage(buttonID)
            }
            if (d.pendingDelete >= 0) {
                var index = d.pendingDelete
                d.pendingDelete = -1
                if (buttonID === 1)
                    root.deleteEntry(index)
            }
        }
    }

    Component.onCompleted: {
        checkboxAutoLowHigh.checked = dbService.readIntOption("auto_low_high", 0) === 1
        setSlider(dbService.readIntOption("gray_low", 0), dbService.readIntOption("gray_high", 20000))
        imageService.low = Math.round(grayRange.first.value)
        imageService.high = Math.round(grayRange.second.value)
        checkBoxColorBar.checked = dbService.readIntOption("color_bar_in_image", 0) === 1
        loadColorChannels()
        // The options page pushes its limit at its own start; read the option itself first.
        readImagesnumber = dbService.readIntOption("onlyTheFirst100ImagesRead", 1) === 1 ? 1 : 0
        loadThumbnials()
    }
    Component.onDestruction: {
        dbService.saveIntOption("auto_low_high", checkboxAutoLowHigh.checked ? 1 : 0)
        dbService.saveIntOption("color_bar_in_image", checkBoxColorBar.checked ? 1 : 0)
        dbService.saveIntOption("gray_low", Math.round(grayRange.first.value))
        dbService.saveIntOption("gray_high", Math.round(grayRange.second.value))
    }

    LogoNav {
        id: nav
        width: parent.width
        activeIndex: 1
        onPageChange: root.pageChange(pageIndex)
        onLogoClicked: window.showAbout()
    }

    Flickable {
        id: flick
        objectName: "imageFlick"
        anchors.top: nav.bottom
        anchors.left: parent.left
        anchors.right: panel.left
        anchors.bottom: thumbnail.top
        anchors.margins: 6
        clip: true
        contentWidth: Math.max(width, imageView.width)
        contentHeight: Math.max(height, imageView.height)
        WzImageView {
            id: imageView
            objectName: "imageView"
            x: Math.max(0, (flick.width - width) / 2)
            y: Math.max(0, (flick.height - height) / 2)
            showColorBar: checkBoxColorBar.checked && root.imageFile !== ""
            Component.onCompleted: imageService.updateView()
        }
        Text {
            anchors.centerIn: parent
            visible: root.imageFile === ""
            text: qsTr("没有打开的图片")
            color: "#555555"
            font.pixelSize: 30
        }
    }
    // The palette beside the image with the window's high, middle and low values.
    ImageColorBar {
        id: pseudoColorInImage
        objectName: "pseudoColorInImage"
        anchors.right: flick.right
        anchors.top: flick.top
        anchors.margins: 16
        tableInvert: imageView.colorTableInvert
        low: grayRange.first.value
        high: grayRange.second.value
        visible: checkBoxColorBar.checked && root.imageFile !== "" && table.length === 256
    }

    Row {
        id: zoomBar
        anchors.left: flick.left
        anchors.bottom: flick.bottom
        anchors.margins: 6
        spacing: 4
        visible: root.imageFile !== ""
        WzButton { objectName: "buttonZoom100"; width: 44; height: 28; text: "1:1"; onClicked: imageView.zoom = 100 }
        WzButton { objectName: "buttonZoomFit"; width: 44; height: 28; text: qsTr("适合"); onClicked: imageView.fit(flick.width, flick.height) }
        WzButton { objectName: "buttonZoomIn"; width: 28; height: 28; text: "+"; onClicked: imageView.zoom = imageView.zoom + 10 }
        WzButton { objectName: "buttonZoomOut"; width: 28; height: 28; text: "-"; onClicked: imageView.zoom = Math.max(10, imageView.zoom - 10) }
        TextField {
            objectName: "fieldZoom"
            width: 70; height: 28
            topPadding: 2; bottomPadding: 2
            verticalAlignment: TextInput.AlignVCenter
            color: "#d0d0d0"
            text: imageView.zoom + "%"
            validator: RegularExpressionValidator { regularExpression: /^\d{1,4}%?$/ }
            onEditingFinished: { var z = parseInt(text.replace("%", "")); if (z > 0) imageView.zoom = z }
        }
    }

    // A capture running on the capture page, seen from here.
    CaptureProgressMini {
        id: captureProgressMini
        objectName: "captureProgressMini"
        anchors.left: flick.left
        anchors.bottom: flick.bottom
        anchors.leftMargin: 6
        anchors.bottomMargin: 44
        source: typeof pageCapture !== "undefined" && pageCapture.captureProgress ? pageCapture.captureProgress : null
        onCancel: pageCapture.cancelCapture()
        onBack: root.pageChange(0)
    }

    ImageStrip {
        id: thumbnail
        objectName: "thumbnail"
        anchors.left: parent.left
        anchors.right: panel.left
        anchors.bottom: parent.bottom
        onSelectImage: root.openEntry(imageInfo)
        onDeleteRequested: root.askDelete(index)
    }

    Flickable {
        id: panel
        anchors.top: nav.bottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 300
        contentHeight: column.height + 20
        clip: true
        Column {
            id: column
            x: 10
            width: parent.width - 20
            spacing: 8

            Text { text: qsTr("显示灰阶"); color: "#b4b4b4"; font.pixelSize: 15 }
            WzRangeSlider {
                id: grayRange
                objectName: "grayRange"
                width: parent.width
                from: 0; to: 65535; stepSize: 1
                first.onValueChanged: {
                    fieldLow.text = Math.round(first.value)
                    if (!d.applying && (first.pressed || root.updateLowHighWhenValueChanged))
                        root.grayLowHighChanged(!first.pressed)
                }
                second.onValueChanged: {
                    fieldHigh.text = Math.round(second.value)
                    if (!d.applying && (second.pressed || root.updateLowHighWhenValueChanged))
                        root.grayLowHighChanged(!second.pressed)
                }
                // Catalogue writes of a drag are coalesced into the release.
                first.onPressedChanged: if (!first.pressed) root.grayLowHighChanged(true)
                second.onPressedChanged: if (!second.pressed) root.grayLowHighChanged(true)
            }
            Row {
                spacing: 4
                TextField {
                    id: fieldLow
                    objectName: "fieldLow"
                    width: 76
                    validator: IntValidator { bottom: 0; top: 65535 }
                    onEditingFinished: root.lowFieldFinished(text)
                }
                WzButton { objectName: "buttonLowMinus"; width: 24; height: 28; text: "-"; onPressed: root.holdStart(true, false); onReleased: root.holdStop() }
                WzButton { objectName: "buttonLowPlus"; width: 24; height: 28; text: "+"; onPressed: root.holdStart(true, true); onReleased: root.holdStop() }
                Item { width: 8; height: 1 }
                TextField {
                    id: fieldHigh
                    objectName: "fieldHigh"
                    width: 76
                    onTextEdited: if (Number(text) > 65535) text = "65535"
                    validator: IntValidator { bottom: 0; top: 99999 }
                    onEditingFinished: root.highFieldFinished(text)
                }
                WzButton { objectName: "buttonHighMinus"; width: 24; height: 28; text: "-"; onPressed: root.holdStart(false, false); onReleased: root.holdStop() }
                WzButton { objectName: "buttonHighPlus"; width: 24; height: 28; text: "+"; onPressed: root.holdStart(false, true); onReleased: root.holdStop() }
            }
            Row {
                spacing: 8
                WzCheckBox {
                    anchors.verticalCenter: parent.verticalCenter
                    id: checkboxAutoLowHigh
                    objectName: "checkboxAutoLowHigh"
                    text: qsTr("自动调整")
                    onToggled: if (checked && root.imageFile !== "") root.calculateWindow()
                }
                WzButton {
                    objectName: "buttonAutoOnce"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 60; height: 28
                    text: qsTr("计算")
                    enabled: root.imageFile !== ""
                    onClicked: root.calculateWindow()
                }
            }
            Grid {
                columns: 2
                columnSpacing: 8
                rowSpacing: 6
                verticalItemAlignment: Grid.AlignVCenter
                Text { text: qsTr("反色"); color: "#b4b4b4"; width: 100; elide: Text.ElideRight }
                WzSwitch {
                    id: switchInvert
                    objectName: "switchInvert"
                    width: 80
                    enabled: root.imageFile !== ""
                    onToggled: root.setInvert(checked)
                }
                Text { text: qsTr("化学发光"); color: "#b4b4b4"; width: 100; elide: Text.ElideRight; visible: switchChemi.visible }
                WzSwitch {
                    id: switchChemi
                    objectName: "switchChemi"
                    width: 80
                    checked: true
                    visible: root.chemiSwitchShown()
                    onToggled: root.updateView()
                }
                Text {
                    id: labelMarker
                    objectName: "labelMarker"
                    text: qsTr("白光图") + " ▾"
                    color: markerArea.containsMouse && root.imageFile !== "" ? "#e0e0e0" : "#b4b4b4"
                    width: 100
                    elide: Text.ElideRight
                    visible: switchMarker.visible
                    MouseArea {
                        id: markerArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: if (root.imageFile !== "") markerMenu.popup(labelMarker, 0, labelMarker.height)
                    }
                    WzMenu {
                        id: markerMenu
                        objectName: "markerMenu"
                        width: 200
                        Action { objectName: "actionSetMarker"; text: qsTr("手动设置白光图"); onTriggered: root.selectWhiteImage(2) }
                        Action { objectName: "actionRecaptureMarker"; text: qsTr("重新拍摄白光图"); onTriggered: root.captureWhiteImage(root.imageFile) }
                    }
                }
                WzSwitch {
                    id: switchMarker
                    objectName: "switchMarker"
                    width: 80
                    visible: root.markerSwitchShown()
                    onToggled: {
                        if (root.imageFile === "")
                            return
                        if (checked && root.imageWhiteFile === "") {
                            checked = false
                            d.askingMarker = true
                            msgBox.show(qsTr("没有指定白光图片, 所以无法显示"), qsTr("知道了"), qsTr("现在指定"))
                            return
                        }
                        root.updateView()
                    }
                }
            }
            ColorChannelPanel {
                id: channelPanel
                objectName: "channelPanel"
                visible: root.fluorRGBVisible && root.imageMergeVisible
                onChannelToggled: root.channelToggled(channel, on)
                onCancelClicked: root.cancelColorChannels()
            }
            Text { text: qsTr("伪彩"); color: "#b4b4b4"; font.pixelSize: 15 }
            WzComboBox {
                id: comboPalette
                objectName: "comboPalette"
                width: parent.width
                model: root.paletteNames()
                onActivated: root.choosePalette(currentText)
            }
            WzCheckBox {
                id: checkBoxColorBar
                objectName: "checkBoxColorBar"
                text: qsTr("在图片中显示 ColorBar")
                onToggled: { imageService.isPseudoColorBarInImage = checked; root.updatePseudoColorBarInImage() }
            }

            Text { text: qsTr("图片信息"); color: "#b4b4b4"; font.pixelSize: 15 }
            Grid {
                columns: 2
                spacing: 4
                width: parent.width
                Text { text: qsTr("样品名:"); color: "#888888"; height: 20 }
                Text { objectName: "infoSampleName"; height: 20; text: root.sampleName; color: "#d0d0d0"; width: 200; elide: Text.ElideRight }
                Text { text: qsTr("曝光时间:"); color: "#888888"; height: 20 }
                Text { objectName: "infoExposure"; height: 20; width: 200; text: root.imageFile !== "" ? WzUtils.getTimeStr(root.exposureMs, true, true) : ""; color: "#d0d0d0" }
                Text { text: qsTr("拍摄时间:"); color: "#888888"; height: 20 }
                Text { objectName: "infoDate"; height: 20; width: 200; text: root.captureDate; color: "#d0d0d0" }
                Text { text: qsTr("存储位置:"); color: "#888888"; height: 20 }
                Text {
                    objectName: "infoPath"; height: 20; text: root.imageFile; color: "#d0d0d0"; width: 200; elide: Text.ElideLeft
                    MouseArea { anchors.fill: parent; onClicked: WzUtils.copyToClipboard(root.imageFile) }
                }
            }
            Row {
                spacing: 8
                WzButton {
                    objectName: "buttonSaveAs"
                    width: 80; height: 32
                    text: qsTr("另存为")
                    enabled: root.imageFile !== "" || thumbnail.selectedFiles.length > 1
                    onClicked: root.saveAsClicked()
                }
                WzButton {
                    objectName: "buttonAnalyze"
                    width: 80; height: 32
                    text: qsTr("分析")
                    enabled: root.imageFile !== ""
                    onClicked: root.analyze()
                }
                WzButton {
                    objectName: "buttonPrint"
                    width: 80; height: 32
                    text: qsTr("打印")
                    enabled: root.imageFile !== ""
                    onClicked: root.printImage()
                }
                WzButton {
                    objectName: "buttonOpen"
                    width: 80; height: 32
                    text: qsTr("打开")
                    onClicked: root.showOpenDialog()
                }
            }
        }
    }

    SelectImageFormat {
        id: selectImageFormat
        objectName: "selectImageFormat"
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
        onAccepted: root.openFileAccepted(file.toString())
        onRejected: d.markerMode = false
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
