import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import WzImage 1.0
import WzEnum 1.0
import WzUtils 1.0
import WzAnalysisResultsModel 1.0
import WzControls 1.0
import "Components"
import "Controller/OptionRules.js" as OptionRules
import "Controller/RecentFiles.js" as RecentFiles
import "Controller/GrayRules.js" as GrayRules
import "Controller/Placement.js" as Placement

// The image page: tool row with the zoom box, the picture in its scroller, the gray-window panel
// and the results table. The image service belongs to the window; the page drives it.
Item {
    id: page

    property var imageService
    property var dbService
    property alias imageView: imageView
    // The results table and the charts show nothing before the first analysis: they are built
    // right after the window's first frame (firstFrameShown), in the background; null until then.
    readonly property Item resultsTable: resultsLoader.item
    readonly property Item charts: chartsLoader.item
    // True once every part built after the first frame exists.
    readonly property bool partsBuilt: resultsTable !== null && charts !== null && switcher !== null
                                       && toolRow.annotationBar !== null
    // Hidden until first needed and built then: the message box and the annotations' text editor
    // (null before). messageBox() and annotationEditor() build them.
    readonly property Item msgBox: msgBoxLoader.item
    readonly property Item textEditor: textEditorLoader.item
    function messageBox() {
        msgBoxLoader.active = true
        return msgBoxLoader.item
    }
    function annotationEditor() {
        textEditorLoader.active = true
        return textEditorLoader.item
    }
    // The tool bar switcher under the tool row, built right after the first frame.
    readonly property Item switcher: switcherLoader.item
    // Scales the page's timers (tests run them fast).
    property real timeScale: 1
    // The last message of a save, export or print, shown in the status bar.
    property string statusText: ""
    property int grayLow: 0
    property int grayHigh: 65535
    property int grayMax: 65535
    // Each picture opens with its automatic window (the picture's smallest and largest value).
    property bool autoGray: true
    // How bands look on the screen (the band colour buttons: black or white) and whether the
    // display is inverted (the invert button); the analysis reads bands from both together.
    property bool bandsLookDark: true
    property bool invertDisplay: true
    readonly property bool hasImage: imageService && imageService.imageInfo.imageWidth !== undefined

    // ---- Gray window ------------------------------------------------------------------------

    function applyGray(low, high) {
        grayLow = low
        grayHigh = high
        imageService.updateLowHigh(low, high)
        imageService.updateView()
        ++redrawCount
    }
    // Counts the redraws of applyGray().
    property int redrawCount: 0

    function setAutoGray(on) {
        autoGray = on
        if (dbService)
            dbService.saveIntOption("auto_low_high", on ? 1 : 0)
        if (on && hasImage)
            imageService.calculateLowHigh()
    }

    // The gray window is kept when the window closes (the options store outlives the page
    // only until then).
    function saveOptions() {
        if (!dbService)
            return
        dbService.saveIntOption("gray_low", grayLow)
        dbService.saveIntOption("gray_high", grayHigh)
        dbService.saveIntOption("gray_max", grayMax)
    }

    // The automatic window (the picture's smallest and largest value), never empty.
    function applyAutoGray(low, high) {
        var w = GrayRules.rescale(low, high, grayMax, grayMax)
        applyGray(w.low, w.high)
    }

    // After an image opened: the window of its command line, else the saved one scaled to this
    // picture's range, else an automatic one.
    // The picture is drawn once: by the automatic window when it can be worked out, else by the
    // window chosen here.
    function imageOpened(openParams) {
        var max = GrayRules.maxGray(imageService.imageBitDepth)
        // A picture handed over on the command line says whether it is shown inverted (the
        // capture program decides by the light it was taken in); the band colour stays as
        // chosen, and the polarity follows both.
        if (OptionRules.commandInvert(openParams) !== null)
            invertDisplay = OptionRules.commandInvert(openParams)
        applyPolarity(true)
        var w = GrayRules.openWindow(openParams, autoGray, { low: grayLow, high: grayHigh, max: grayMax }, max)
        if (autoGray && !w.auto)
            setAutoGray(false)
        grayMax = max
        var drawnBefore = redrawCount
        if (w.auto)
            imageService.calculateLowHigh()
        if (redrawCount === drawnBefore)
            applyGray(w.low, w.high)
        // A new picture starts without the last one's markers shown.
        imageView.molecularQuantityEnabled = false
        clearChoices()
        fitView()
    }

    // The polarity options as last read or written, so an open that changes nothing writes nothing.
    property var savedPolarity: ({})

    // Band polarity and display inversion are set together, so that the analysis always reads
    // bands the way the user sees them.
    // `noRedraw`: the caller redraws the picture itself.
    function applyPolarity(noRedraw) {
        // Saved as they change: the options store may be gone when the page is destroyed.
        if (dbService && (savedPolarity.inverted !== invertDisplay || savedPolarity.dark !== bandsLookDark)) {
            dbService.saveBoolOption("analysisImageInvert", invertDisplay)
            dbService.saveIntOption("blackBand", bandsLookDark ? 1 : 0)
            savedPolarity = { inverted: invertDisplay, dark: bandsLookDark }
        }
        imageService.invert = invertDisplay
        imageView.setBlackBand(OptionRules.blackBand(bandsLookDark, invertDisplay))
        if (hasImage && noRedraw !== true)
            imageService.updateView()
    }

    // The band colour buttons: bands shown black (true) or white (false). Choosing the shown
    // colour again changes nothing.
    function setBandsLookDark(dark) {
        if (dark === bandsLookDark)
            return
        bandsLookDark = dark
        applyPolarity()
    }

    // The invert button.
    function setInvertDisplay(on) {
        if (on === invertDisplay)
            return
        invertDisplay = on
        applyPolarity()
    }

    // Choices that name bands by index lose their meaning when the areas change.
    function clearChoices() {
        // Each assignment recomputes the results: only when there is something to reset.
        if (imageView.contentLaneIndex !== -1)
            imageView.contentLaneIndex = -1
        if (imageView.contentBandIndex !== -1)
            imageView.contentBandIndex = -1
        if (resultsTable)
            resultsTable.clearSelection()
    }

    // ---- Molecular weights and contents -----------------------------------------------------

    function showMolecularPanel() {
        var option = markerOption()
        option.isShow = true
        markerPanel.open()
        option.focusNumbers()
    }

    function molecularConfirmed(laneIndex, numbers, isShow) {
        markerPanel.close()
        imageView.molecularQuantityEnabled = isShow
        imageView.setMolecularOption(laneIndex, numbers)
    }

    // The content standard is the band selected in the results table.
    function showContentPanel() {
        if (!resultsTable || !OptionRules.canSetContent(resultsTable.laneIndex, resultsTable.bandIndex)) {
            messageBox().show(qsTr("请点击分析结果中的任意一个条带再设置浓度"), qsTr("确定"))
            return false
        }
        var option = contentOption()
        option.showContent = true
        contentPanel.open()
        option.focusInput()
        return true
    }

    function contentConfirmed(content, isShowContent) {
        imageView.showContent = isShowContent
        // Each of these recomputes, so a confirm always counts against the band chosen now.
        imageView.contentLaneIndex = resultsTable.laneIndex
        imageView.contentBandIndex = resultsTable.bandIndex
        imageView.content = content
        contentPanel.close()
    }

    // The picture fits the scroller from an open (or the fit button) on, also while the window
    // is resized, until the user chooses a zoom.
    property bool fitted: false
    function fitView() {
        fitted = true
        imageView.fit(scroller.width, scroller.height)
    }

    function setZoom(zoom) {
        fitted = false
        imageView.zoom = zoom
    }

    function setZoomText(text) {
        var z = GrayRules.parseZoom(text, 10, 800)
        if (z !== null && z !== imageView.zoom)
            setZoom(z)
        toolRow.zoomField.text = imageView.zoom + " %"
    }

    // The pictures opened last, newest first (the open button's menu).
    property var recentFiles: []
    readonly property int recentMax: 8

    // An opened picture: recorded in the catalogue when it is not yet there, and first among
    // the recent files.
    function rememberOpened(fileName) {
        var info = imageService.getActiveImageInfo()
        var file = info.imageFile !== undefined && info.imageFile !== "" ? info.imageFile
                 : String(fileName).startsWith("file:") ? WzUtils.toLocalFile(fileName) : String(fileName)
        if (file === "")
            return
        if (dbService && info.imageFile !== undefined) {
            var record = dbService.getImageByFileName(info.imageFile)
            if (record.imageFile === undefined)
                dbService.saveImage(info)
        }
        recentFiles = RecentFiles.push(recentFiles, file, recentMax)
        if (dbService)
            dbService.saveStrOption("analysisRecentFiles", JSON.stringify(recentFiles))
    }

    // ---- Files ------------------------------------------------------------------------------

    function openFile(path) {
        if (path === "")
            return
        imageService.openImage(WzUtils.toLocalFile(path))
    }

    // Writes the results as CSV; the status line says what happened.
    function exportCsv(path) {
        var file = WzUtils.toLocalFile(path)
        if (imageView.analysisResults.length === 0)
            statusText = qsTr("没有可导出的结果")
        else if (imageView.analysisResultsToCsv(file))
            statusText = qsTr("结果已导出到 %1").arg(file)
        else
            statusText = qsTr("无法写入 %1").arg(file)
        return statusText
    }

    function saveImage(path) {
        var file = WzUtils.toLocalFile(path)
        var lower = file.toLowerCase()
        var format = "tiff16"
        if (lower.endsWith(".jpg") || lower.endsWith(".jpeg"))
            format = "jpeg"
        else if (lower.endsWith(".png"))
            format = "png"
        if (imageService.saveAsImage(file, format))
            statusText = qsTr("图片已保存到 %1").arg(file)
        else
            statusText = qsTr("无法保存图片 %1").arg(file)
        return statusText
    }

    // The picture at full resolution with lanes, bands and remarks drawn in (for publishing).
    function saveAnnotated(path) {
        var file = WzUtils.toLocalFile(path)
        if (imageView.saveAnnotatedImage(file))
            statusText = qsTr("标注图片已保存到 %1").arg(file)
        else
            statusText = qsTr("无法保存图片 %1").arg(file)
        return statusText
    }

    function copyResults() {
        return resultsTable ? resultsTable.copyAll() : ""
    }

    function printImage() {
        statusText = imageService.printImage() ? qsTr("已发送到打印机") : qsTr("打印未完成")
    }

    function confirmCrop() {
        var rect = imageView.selectedRectNoZoom
        cropButtons.visible = false
        if (rect.width > 1 && rect.height > 1 && imageService.cropImage(rect)) {
            imageView.cropImageApply()
            imageService.updateView()
            clearChoices()
            fitView()
        } else {
            imageView.cropImageCancel()
        }
    }

    // Every area, lane and band goes (undo brings them back); the weights are no longer shown.
    function clearAnalysis() {
        imageView.action = WzEnum.AnalysisActionNone
        imageView.deleteActiveAreas()
        imageView.molecularQuantityEnabled = false
        clearChoices()
    }

    // Back to the picture as it was opened: the areas measured on the changed one go.
    function resetImage() {
        if (!hasImage || !imageService.resetImage())
            return
        imageView.deleteActiveAreas()
        imageService.updateView()
        clearChoices()
        fitView()
    }

    // Esc: a text being edited keeps its old text, a crop waiting for its answer is cancelled,
    // else the tool is put down.
    function cancelTool() {
        if (textEditor && textEditor.visible)
            textEditor.finish(textEditor.originalText)
        else if (cropButtons.visible)
            cancelCrop()
        else
            imageView.action = WzEnum.AnalysisActionNone
    }

    function cancelCrop() {
        cropButtons.visible = false
        imageView.cropImageCancel()
    }

    // What the first frame does not show is built after it.
    function firstFrameShown() {
        resultsLoader.active = true
        chartsLoader.active = true
        switcherLoader.active = true
        toolRow.loadAnnotationBar(true)
    }

    // The analysis tools (0) or the annotation tools (1).
    function showToolBar(index) {
        if (switcher)
            switcher.currentIndex = index
    }

    // ---- Layout -----------------------------------------------------------------------------

    ColumnLayout {
        anchors.fill: parent
        spacing: 2

        ToolRow {
            id: toolRow
            objectName: "toolRow"
            Layout.fillWidth: true
            imageView: imageView
            page: page
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4

            ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 6
            Flickable {
                id: scroller
                objectName: "scroller"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                interactive: false
                contentWidth: Math.max(width, imageView.showWidth)
                contentHeight: Math.max(height, imageView.showHeight)
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                onWidthChanged: if (page.fitted) page.fitView()
                onHeightChanged: if (page.fitted) page.fitView()

                WzImageView {
                    id: imageView
                    objectName: "imageView"
                    x: scroller.contentX
                    y: scroller.contentY
                    width: scroller.width
                    height: scroller.height
                    readonly property real scrollX: scroller.contentX
                    readonly property real scrollY: scroller.contentY

                    // Keeps the point at the centre of the visible part where it was.
                    onZoomChanging: {
                        var ratio = zoom / imageView.zoom
                        var cx = (scroller.contentX + scroller.width / 2) * ratio - scroller.width / 2
                        var cy = (scroller.contentY + scroller.height / 2) * ratio - scroller.height / 2
                        Qt.callLater(function() {
                            scroller.contentX = Math.max(0, Math.min(cx, imageView.showWidth - scroller.width))
                            scroller.contentY = Math.max(0, Math.min(cy, imageView.showHeight - scroller.height))
                        })
                    }
                    onZoomChanged: toolRow.zoomField.text = zoom + " %"
                    onCurrentGrayChanged: page.pointerText = x >= 0 ? qsTr("x %1  y %2  灰度 %3").arg(x).arg(y).arg(gray) : ""
                    onImageRotate: {
                        if (imageService.imageRotate(angle, false)) {
                            imageService.updateView()
                            page.clearChoices()
                        }
                        imageView.action = WzEnum.AnalysisActionNone
                    }
                    onCropImageSelected: {
                        var p = Placement.keepInside(rect.x + rect.width - cropButtons.width, rect.y + rect.height + 4,
                                                     cropButtons.width, cropButtons.height, width, height)
                        cropButtons.x = p.x
                        cropButtons.y = p.y
                        cropButtons.visible = true
                    }
                    onCropImageUnselect: cropButtons.visible = false
                    // The view speaks in canvas coordinates; the editor lives in the view item.
                    function editorParams(params) {
                        var p = Placement.toItem(params.x, params.y, imageView)
                        var out = {}
                        for (var key in params)
                            out[key] = params[key]
                        out.x = p.x
                        out.y = p.y
                        return out
                    }
                    onShowTextEditor: page.annotationEditor().show(editorParams(params))
                    onMoveTextEditor: if (page.textEditor) page.textEditor.move(editorParams(params))
                    onPopupLaneMenu: {
                        var p = Placement.toItem(x, y, imageView)
                        laneMenu.popup(imageView, p.x, p.y)
                    }
                    onAnalysisResultsChanged: {
                        if (charts)
                            charts.refresh()
                        // No areas left: nothing to name by lane and band any more.
                        if (analysisResults.length === 0)
                            page.clearChoices()
                    }
                    // And back: a band clicked in the picture is chosen in the table.
                    onActiveBandChanged: {
                        if (!resultsTable)
                            return
                        if (laneIndex >= 0)
                            resultsTable.select(bandIndex, laneIndex)
                        else
                            resultsTable.clearSelection()
                    }
                    onAnalysisOptionsChanged: {
                        if (charts)
                            charts.refresh()
                    }

                    Row {
                        id: cropButtons
                        objectName: "cropButtons"
                        visible: false
                        spacing: 4
                        PlainButton { objectName: "cropConfirm"; text: qsTr("确定"); onClicked: page.confirmCrop() }
                        PlainButton { objectName: "cropCancel"; text: qsTr("取消"); onClicked: page.cancelCrop() }
                    }

                    // At the view's origin: the editor places itself in the view's coordinates.
                    Loader {
                        id: textEditorLoader
                        active: false
                        sourceComponent: AnnotationTextEditor {
                            objectName: "textEditor"
                            imageView: page.imageView
                        }
                    }

                    MenuOnDemand {
                        id: laneMenu
                        parentItem: imageView
                        menu: PlainMenu {
                            objectName: "laneMenu"
                            MenuItem { text: qsTr("自动识别条带"); onTriggered: imageView.activeLaneAutoBands() }
                            MenuItem { text: qsTr("删除泳道"); onTriggered: imageView.deleteActiveLanes() }
                        }
                    }
                }
            }

            // The results under the picture, as wide as the picture's scroller.
            Loader {
                id: resultsLoader
                Layout.fillWidth: true
                Layout.preferredHeight: 170
                Layout.bottomMargin: 4
                active: false
                asynchronous: true
                sourceComponent: ResultsTable {
                    objectName: "resultsTable"
                    model: WzGelAnalysisResultsModel {
                        grays: imageView.analysisResults
                        options: imageView.analysisOptions
                    }
                    // The band chosen in the table is the one shown active in the picture.
                    onBandClicked: imageView.selectBand(lane, band)
                }
            }
            }

            ColumnLayout {
                Layout.preferredWidth: 300
                Layout.maximumWidth: 300
                Layout.rightMargin: 8
                Layout.fillHeight: true
                spacing: 6

                GrayPanel {
                    id: grayPanel
                    objectName: "grayPanel"
                    Layout.fillWidth: true
                    page: page
                }

                CheckBox {
                    objectName: "subtractBackgroundBox"
                    text: qsTr("扣除背景")
                    onToggled: imageView.subtractBackground = checked
                }
                CheckBox {
                    objectName: "enhancedDetectionBox"
                    text: qsTr("增强检测（弱泳道与弱条带）")
                    checked: imageView.enhancedDetection
                    onToggled: {
                        imageView.enhancedDetection = checked
                        if (dbService)
                            dbService.saveBoolOption("analysisEnhancedDetection", checked)
                    }
                }
                CheckBox {
                    objectName: "grayPercentBox"
                    text: qsTr("显示灰度百分比")
                    onToggled: imageView.showGrayPercent = checked
                }

                Loader {
                    id: chartsLoader
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 120
                    active: false
                    asynchronous: true
                    sourceComponent: AnalysisCharts {
                        objectName: "analysisCharts"
                        imageView: page.imageView
                        laneIndex: page.resultsTable ? page.resultsTable.selectedColumn : -1
                        Component.onCompleted: refresh()
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 4
                    PlainButton { objectName: "exportCsvButton"; text: qsTr("导出结果"); enabled: page.hasImage; onClicked: page.showExportDialog() }
                    PlainButton { objectName: "saveImageButton"; text: qsTr("保存图片"); enabled: page.hasImage; onClicked: page.showSaveDialog() }
                    PlainButton { objectName: "saveAnnotatedButton"; text: qsTr("导出标注图片"); enabled: page.hasImage; onClicked: page.showAnnotatedDialog() }
                    PlainButton { objectName: "printButton"; text: qsTr("打印"); enabled: page.hasImage; onClicked: page.printImage() }
                }
            }
        }
    }

    property string pointerText: ""

    Loader {
        id: switcherLoader
        y: toolRow.height + 2
        x: (page.width - width) / 2
        active: false
        asynchronous: true
        sourceComponent: ToolBarSwitcher {
            objectName: "toolBarSwitcher"
            dbService: page.dbService
            timeScale: page.timeScale
            zh: i18n.isZh
            onCurrentIndexChanged: toolRow.barIndex = currentIndex
        }
    }

    OptionPanel {
        id: markerPanel
        objectName: "markerPanel"
        width: i18n.isZh ? 300 : 340
        // Built the first time the panel opens.
        Loader {
            id: markerLoader
            anchors.fill: parent
            active: false
            source: "Components/MolecularQuantityOption.qml"
            onLoaded: {
                item.objectName = "markerOption"
                item.confirm.connect(page.molecularConfirmed)
                item.cancel.connect(markerPanel.close)
            }
        }
    }

    OptionPanel {
        id: contentPanel
        objectName: "contentPanel"
        width: i18n.isZh ? 260 : 320
        // Built the first time the panel opens.
        Loader {
            id: contentLoader
            anchors.fill: parent
            active: false
            source: "Components/ContentOption.qml"
            onLoaded: {
                item.objectName = "contentOption"
                item.confirm.connect(page.contentConfirmed)
                item.cancel.connect(contentPanel.close)
            }
        }
    }

    Loader {
        id: msgBoxLoader
        anchors.fill: parent
        z: 10000
        active: false
        sourceComponent: WzMsgBox { objectName: "msgBox" }
    }

    // The file dialogs are built the first time one is asked for.
    Loader {
        id: dialogsLoader
        active: false
        source: "PageDialogs.qml"
        onLoaded: item.page = page
    }
    function dialogs() {
        dialogsLoader.active = true
        return dialogsLoader.item
    }
    // The panels' contents, built when first shown.
    function markerOption() {
        markerLoader.active = true
        return markerLoader.item
    }
    function contentOption() {
        contentLoader.active = true
        return contentLoader.item
    }

    // The saved display options; called by the window before the first picture opens.
    function loadOptions() {
        if (dbService) {
            invertDisplay = dbService.readBoolOption("analysisImageInvert", true)
            bandsLookDark = dbService.readIntOption("blackBand", 1) === 1
            savedPolarity = { inverted: invertDisplay, dark: bandsLookDark }
            imageView.enhancedDetection = dbService.readBoolOption("analysisEnhancedDetection", false)
            autoGray = dbService.readIntOption("auto_low_high", 1) === 1
            recentFiles = RecentFiles.parse(dbService.readStrOption("analysisRecentFiles", "[]"))
            var max = dbService.readIntOption("gray_max", 65535)
            var w = GrayRules.rescale(dbService.readIntOption("gray_low", 0), dbService.readIntOption("gray_high", 20000), max, max)
            grayMax = max
            grayLow = w.low
            grayHigh = w.high
        }
    }

    function showOpenDialog() { var d = dialogs(); d.openIn(d.openDialog, "analysisOpenFolder") }
    function showExportDialog() { if (hasImage) { var d = dialogs(); d.openIn(d.csvDialog, "analysisExportFolder") } }
    function showAnnotatedDialog() { if (hasImage) { var d = dialogs(); d.openIn(d.annotatedDialog, "analysisSaveFolder") } }
    function showSaveDialog() { if (hasImage) { var d = dialogs(); d.openIn(d.saveDialog, "analysisSaveFolder") } }
    function zoomStep(up) { setZoom(GrayRules.stepZoom(imageView.zoom, up)) }
}
