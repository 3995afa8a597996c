import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControls 1.1

// The image page's right side: gray window, inversion, chemiluminescence and marker switches with
// the marker menu, colour channels, palette, colour bar, image information and the file buttons.
// The page owns the rules; the panel only forwards what the user does.
Flickable {
    id: root
    contentHeight: column.height + 20
    clip: true

    // The image page (display state and actions), its image service and strip.
    property Item page: null
    property var service: null
    property Item strip: null
    readonly property alias grayPanel: grayPanel
    readonly property alias switchInvert: switchInvert
    readonly property alias switchChemi: switchChemi
    readonly property alias switchMarker: switchMarker
    readonly property alias channelPanel: channelPanel
    readonly property alias pseudoColor: pseudoColor
    readonly property alias pseudoBar: pseudoBar
    readonly property alias checkBoxColorBar: checkBoxColorBar

    // Scrolls the open palette list into view (after the column has laid it out).
    function showPaletteList() {
        column.forceLayout()
        var bottom = pseudoColor.y + pseudoColor.height + 10
        if (bottom > contentY + height)
            contentY = Math.min(Math.max(0, contentHeight - height), bottom - height)
    }

    Column {
        id: column
        x: 10
        width: parent.width - 20
        spacing: 8

        GrayWindowPanel {
            id: grayPanel
            width: parent.width
            hasImage: page.imageFile !== ""
            applyWhileMoving: page.updateLowHighWhenValueChanged
            onApplyWindow: page.grayLowHighChanged(save)
            onLowFinished: page.lowFieldFinished(text)
            onHighFinished: page.highFieldFinished(text)
            onAutoRequested: page.calculateWindow()
        }
        Grid {
            columns: 2
            columnSpacing: 8
            rowSpacing: 6
            verticalItemAlignment: Grid.AlignVCenter
            Text { text: qsTr("反色"); color: "#b4b4b4"; width: 170; elide: Text.ElideRight }
            WzSwitch {
                id: switchInvert
                objectName: "switchInvert"
                width: 80; height: 30
                enabled: page.imageFile !== ""
                onToggled: page.setInvert(checked)
            }
            Text { text: qsTr("化学发光"); color: "#b4b4b4"; width: 170; elide: Text.ElideRight; visible: switchChemi.visible }
            WzSwitch {
                id: switchChemi
                objectName: "switchChemi"
                width: 80; height: 30
                checked: true
                visible: page.chemiSwitchShown()
                onToggled: page.chemiSwitchChanged()
            }
            Text {
                id: labelMarker
                objectName: "labelMarker"
                text: qsTr("白光图") + " ▾"
                color: markerArea.containsMouse && page.imageFile !== "" ? "#e0e0e0" : "#b4b4b4"
                width: 170
                elide: Text.ElideRight
                visible: switchMarker.visible
                MouseArea {
                    id: markerArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: if (page.imageFile !== "") markerMenu.popup(labelMarker, 0, labelMarker.height)
                }
                WzMenu {
                    id: markerMenu
                    objectName: "markerMenu"
                    width: 200
                    entries: [
                        Action { objectName: "actionSetMarker"; text: qsTr("手动设置白光图"); onTriggered: page.selectWhiteImage(2) },
                        Action { objectName: "actionRecaptureMarker"; text: qsTr("重新拍摄白光图"); onTriggered: page.captureWhiteImage(page.imageFile) }
                    ]
                }
            }
            WzSwitch {
                id: switchMarker
                objectName: "switchMarker"
                width: 80; height: 30
                visible: page.markerSwitchShown()
                onToggled: {
                    if (page.imageFile === "")
                        return
                    if (checked && page.imageWhiteFile === "") {
                        checked = false
                        page.ask("marker", qsTr("没有指定白光图片, 所以无法显示"), qsTr("知道了"), qsTr("现在指定"))
                        return
                    }
                    page.markerSwitchChanged()
                }
            }
            Text { text: qsTr("另存为16位白底图"); color: "#b4b4b4"; width: 170; elide: Text.ElideRight; visible: switchMarker.visible }
            WzSwitch {
                id: switchSaveWhite
                objectName: "switchSaveWhite"
                width: 80; height: 30
                visible: switchMarker.visible
                onToggled: page.setSaveWhite(checked)
            }
        }
        ColorChannelPanel {
            id: channelPanel
            objectName: "channelPanel"
            visible: page.fluorRGBVisible && page.imageMergeVisible
            page: root.page
            service: root.service
            strip: root.strip
        }
        Text { text: qsTr("伪彩"); color: "#b4b4b4"; font.pixelSize: 15 }
        // The palette in use; a click opens the list.
        Rectangle {
            width: parent.width
            height: 26
            color: "transparent"
            border.color: pseudoArea.containsMouse ? "#b4b4b4" : "#555555"
            PaletteStrip {
                id: pseudoBar
                objectName: "pseudoBar"
                anchors.fill: parent
                anchors.margins: 3
            }
            MouseArea {
                id: pseudoArea
                objectName: "pseudoBarArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (pseudoColor.visible) {
                        pseudoColor.finish(false)
                        return
                    }
                    pseudoColor.open()
                    Qt.callLater(root.showPaletteList)
                }
            }
        }
        PseudoColor {
            id: pseudoColor
            objectName: "pseudoColor"
            width: parent.width
            pseudoList: root.service ? root.service.pseudoList : []
            onPreview: page.previewPalette(palette.name)
            onClose: if (isOk) page.choosePalette(page.paletteName)
        }
        WzCheckBox {
            id: checkBoxColorBar
            objectName: "checkBoxColorBar"
            text: qsTr("在图片中显示 ColorBar")
            onToggled: { service.isPseudoColorBarInImage = checked; page.updatePseudoColorBarInImage() }
        }

        ImageInfoBlock {
            width: parent.width
            sampleName: page.sampleName
            exposureMs: page.exposureMs
            captureDate: page.captureDate
            imageFile: page.imageFile
            timeScale: typeof window !== "undefined" && window.timeScale ? window.timeScale : 1
        }
        Grid {
            columns: 2
            spacing: 8
            WzButton {
                objectName: "buttonSaveAs"
                width: 130; height: 32
                text: qsTr("另存为")
                enabled: page.imageFile !== "" || strip.selectedFiles.length > 1
                onClicked: page.saveAsClicked()
            }
            WzButton {
                objectName: "buttonAnalyze"
                width: 130; height: 32
                text: qsTr("分析")
                enabled: page.imageFile !== ""
                onClicked: page.analyze()
            }
            WzButton {
                objectName: "buttonPrint"
                width: 130; height: 32
                text: qsTr("打印")
                enabled: page.imageFile !== ""
                onClicked: page.printImage()
            }
            WzButton {
                objectName: "buttonOpen"
                width: 130; height: 32
                text: qsTr("打开")
                onClicked: page.showOpenDialog()
            }
        }
    }
}
