import QtQuick 2.15
import QtQuick.Controls 2.15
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
    // The image area's parts, by the names the display rules use.
    readonly property Item captureProgress: viewArea.captureProgress
    readonly property Item imageView: viewArea.imageView
    readonly property Item pseudoColorInImage: viewArea.pseudoColorInImage
    // The side panel's controls, by the names the display rules use.
    readonly property Item grayPanel: panel.grayPanel
    readonly property Item switchInvert: panel.switchInvert
    readonly property Item switchChemi: panel.switchChemi
    readonly property Item switchMarker: panel.switchMarker
    readonly property Item channelPanel: panel.channelPanel
    readonly property Item pseudoColor: panel.pseudoColor
    readonly property Item pseudoBar: panel.pseudoBar
    readonly property Item checkBoxColorBar: panel.checkBoxColorBar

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
    property bool compositeShown: false
    // Interval of the hand-over's waiting box before it gives up (scaled in tests).
    property int analysisTimeoutMs: 30000

    signal pageChange(int pageIndex)
    signal captureWhiteImage(string imageFile)

    onPaletteNameChanged: imageService.isPseudoColor = paletteName !== "Gray"

    WzImageExporter {
        id: imageExporter
        objectName: "imageExporter"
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
        onIsColorChannelChanged: root.compositeShown = isColorChannel
    }

    QtObject {
        id: d
        property int pendingDelete: -1
        // What the message box asks for this page ("" when it asks nothing of ours).
        property string question: ""
        // The open dialog chooses the marker of the shown image instead of an image.
        property bool markerMode: false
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
    function setSlider(low, high) { grayPanel.setWindow(low, high) }
    // A question of this page; its answer comes back as `answered(question, buttonID)`.
    signal answered(string question, int buttonID)
    function ask(question, message, button1, button2) {
        d.question = question
        msgBox.show(message, button1, button2)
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
        if (grayPanel.autoCheck.checked) {
            calculateWindow()
        } else {
            if (isNew && rememberLowHigh)
                saveEntry({ grayLow: Math.round(grayPanel.range.first.value), grayHigh: Math.round(grayPanel.range.second.value) })
            updateView()
        }
        if (imageShowOptions && imageShowOptions.autoFitOnce)
            fitImage()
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
            channelPanel.showFluorImage(record, invert, tableInvert)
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
        var low = Math.round(grayPanel.range.first.value), high = Math.round(grayPanel.range.second.value)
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

    // Colour channels (the panel keeps them; these are the page's names for its steps).
    function saveFluorParams() { channelPanel.saveFluorParams() }
    function clearImageColorChannel(channel, activeImageFile) { channelPanel.clearImageColorChannel(channel, activeImageFile) }
    function sliderWindow() { return { low: grayPanel.low, high: grayPanel.high } }

    function applyPalette(name) {
        var palette = imageService.getPaletteByName(name)
        if (!palette || !palette.rgbList)
            palette = imageService.getPaletteByName("Gray")
        paletteName = palette && palette.name ? palette.name : "Gray"
        if (palette && palette.rgbList) {
            imageView.colorTable = palette.rgbList
            pseudoColorInImage.table = palette.rgbList
            pseudoBar.table = palette.rgbList
        }
        pseudoColor.setActive(paletteName)
    }
    // A palette from the list, shown at once (unknown names show Gray).
    function previewPalette(name) {
        if (!activeEntry())
            return false
        applyPalette(PageImageController.paletteOrGray(name, paletteNames()))
        imageView.colorTableInvert = isColorTableInvert()
        imageView.update()
        if (!compositeShown)
            imageService.updateView()
        return true
    }
    // The palette kept: shown and written into the image's row.
    function choosePalette(name) {
        if (previewPalette(name))
            saveEntry({ palette: paletteName })
    }
    function updatePseudoColorBarInImage() {
        imageView.grayHigh = Math.round(grayPanel.range.second.value)
        imageView.grayLow = Math.round(grayPanel.range.first.value)
        imageView.update()
    }
    function grayLowHighChanged(save) {
        if (!imageFile)
            return
        var low = Math.round(grayPanel.range.first.value), high = Math.round(grayPanel.range.second.value)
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
        var low = PageImageController.clampLowTyping(Number(text) || 0, Math.round(grayPanel.range.second.value))
        setSlider(low, grayPanel.range.second.value)
        grayLowHighChanged(true)
    }
    function highFieldFinished(text) {
        var high = PageImageController.clampHighFinished(Number(text) || 0, Math.round(grayPanel.range.first.value))
        setSlider(grayPanel.range.first.value, high)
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
        var old = e.imageWhiteFile || ""
        saveEntry({ imageWhiteFile: fileName })
        imageWhiteFile = fileName
        imageService.markerImageName = fileName
        updateView()
        removeUnusedMarker(old, fileName)
    }
    // A new marker saved for an image that is not shown: its row and strip entry take it.
    function setMarkerOf(file, fileName) {
        if (file === imageFile) {
            updateMarkerImage(fileName)
            return
        }
        var old = dbService.getImageByFileName(file).imageWhiteFile || ""
        dbService.saveImage({ imageFile: file, imageWhiteFile: fileName })
        var index = thumbnail.indexOfFile(file)
        var e = thumbnail.getImageInfo(index)
        if (e) {
            e.imageWhiteFile = fileName
            thumbnail.setImageInfo(index, e)
        }
        removeUnusedMarker(old, fileName)
    }
    // A replaced marker file goes once no catalogue row names it any more (a series shares one).
    function removeUnusedMarker(oldFile, newFile) {
        if (!PageImageController.markerFileUnused(oldFile, newFile, dbService.countFileReferences(oldFile)))
            return
        if (!WzUtils.deleteFile(oldFile))
            console.warn("Replaced marker file not removed")
    }
    function zoomTo(zoom) { viewArea.zoomTo(zoom) }
    function fitImage() { viewArea.fit() }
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
        channelPanel.releaseChannelOf(e)
        if (e.imageFile === imageFile)
            closeActiveImage()
    }
    // The chemiluminescence and marker switches: the slider shows the window of what is shown
    // (the marker's when only the marker is), or the automatic window is computed.
    function chemiSwitchChanged() {
        if (!activeEntry())
            return
        if (grayPanel.autoCheck.checked) {
            calculateWindow()
            return
        }
        if (isOnlyShowWhiteImage()) {
            var m = imageService.lowMarker >= 0 ? { low: imageService.lowMarker, high: imageService.highMarker }
                                                : PageImageController.markerWindow(activeEntry())
            setSlider(m.low, m.high)
        } else {
            setSlider(imageService.low, imageService.high)
        }
        updateView()
    }
    function markerSwitchChanged() {
        var e = activeEntry()
        if (!e)
            return
        if (!fluorRGBVisible || grayPanel.autoCheck.checked) {
            chemiSwitchChanged()
            return
        }
        var w = switchMarker.checked ? PageImageController.markerWindow(e) : PageImageController.channelWindow(e)
        setSlider(w.low, w.high)
        updateView()
    }
    function setSaveWhite(on) {
        imageService.ChangedWhite = on
        imageExporter.ImagesWhite = on
    }
    function setInvert(on) {
        if (!activeEntry())
            return
        saveEntry({ imageInvert: on ? 2 : 0 })
        updateView()
    }

    // File actions (the tests and the keys reach them through the page).
    function saveAsAccepted(fileUrl, filterIndex) { return fileActions.saveAsAccepted(fileUrl, filterIndex) }
    function exportImages(path, format) { return fileActions.exportImages(path, format) }
    function analyze() { fileActions.analyze() }
    function saveAsClicked() { fileActions.saveAsClicked() }
    function showOpenDialog() { fileActions.showOpenDialog() }
    function showSaveDialog() { fileActions.showSaveDialog() }

    function printImage() {
        if (!activeEntry())
            return false
        return imageService.printImage(WzI18N.language)
    }
    readonly property bool keysEnabled: enabled && visible && !msgBox.asking
    Shortcut { sequence: "Left"; enabled: root.keysEnabled; onActivated: thumbnail.step(-1) }
    Shortcut { sequence: "Right"; enabled: root.keysEnabled; onActivated: thumbnail.step(1) }
    Shortcut { sequences: ["+", "="]; enabled: root.keysEnabled && root.imageFile !== ""; onActivated: root.zoomTo(imageView.zoom + 10) }
    Shortcut { sequence: "-"; enabled: root.keysEnabled && root.imageFile !== ""; onActivated: root.zoomTo(imageView.zoom - 10) }
    Shortcut { sequence: "0"; enabled: root.keysEnabled && root.imageFile !== ""; onActivated: root.zoomTo(100) }
    Shortcut { sequence: "F"; enabled: root.keysEnabled && root.imageFile !== ""; onActivated: root.fitImage() }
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
        ask("delete", qsTr("确定删除吗？"), qsTr("确定"), qsTr("取消"))
    }
    Connections {
        target: msgBox
        function onButtonClicked(buttonID) {
            var question = d.question
            d.question = ""
            if (question === "marker")
                root.selectWhiteImage(buttonID)
            if (question === "delete" && buttonID === 1)
                root.deleteEntry(d.pendingDelete)
            if (question !== "")
                root.answered(question, buttonID)
        }
    }

    Component.onCompleted: {
        grayPanel.autoCheck.checked = dbService.readIntOption("auto_low_high", 0) === 1
        setSlider(dbService.readIntOption("gray_low", 0), dbService.readIntOption("gray_high", 20000))
        imageService.low = Math.round(grayPanel.range.first.value)
        imageService.high = Math.round(grayPanel.range.second.value)
        checkBoxColorBar.checked = dbService.readIntOption("color_bar_in_image", 0) === 1
        channelPanel.loadColorChannels()
        // The options page pushes its limit at its own start; read the option itself first.
        readImagesnumber = dbService.readIntOption("onlyTheFirst100ImagesRead", 1) === 1 ? 1 : 0
        loadThumbnials()
    }
    Component.onDestruction: {
        dbService.saveIntOption("auto_low_high", grayPanel.autoCheck.checked ? 1 : 0)
        dbService.saveIntOption("color_bar_in_image", checkBoxColorBar.checked ? 1 : 0)
        dbService.saveIntOption("gray_low", Math.round(grayPanel.range.first.value))
        dbService.saveIntOption("gray_high", Math.round(grayPanel.range.second.value))
    }

    LogoNav {
        id: nav
        width: parent.width
        activeIndex: 1
        onPageChange: root.pageChange(pageIndex)
        onLogoClicked: window.showAbout()
    }

    ImageViewArea {
        id: viewArea
        anchors.top: nav.bottom
        anchors.left: parent.left
        anchors.right: panel.left
        anchors.bottom: thumbnail.top
        anchors.margins: 6
        page: root
        service: imageService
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

    ImageSidePanel {
        id: panel
        anchors.top: nav.bottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 300
        page: root
        service: imageService
        strip: thumbnail
    }

    ImageFileActions {
        id: fileActions
        page: root
        service: imageService
        exporter: imageExporter
        strip: thumbnail
        analysisTimeoutMs: root.analysisTimeoutMs
        onOpenAccepted: root.openFileAccepted(fileUrl)
    }
}
