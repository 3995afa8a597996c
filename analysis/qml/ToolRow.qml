import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import WzEnum 1.0
import "Controller/GrayRules.js" as GrayRules
import "Controller/AnnotationRules.js" as AnnotationRules
import "Controller/OptionRules.js" as OptionRules
import "Controller/RecentFiles.js" as RecentFiles
import "Components"

// The image page's tool row: one button per tool of the view (exactly one shown as chosen, the
// view's current tool), the editing commands and the zoom box.
Item {
    id: row
    implicitHeight: 54

    // Our own drawings, next to this file in the sources and in the resources.
    function iconUrl(name) { return Qt.resolvedUrl("../images/" + name + ".svg") }

    property var imageView
    property var page
    property alias zoomField: zoomField
    // 0: the analysis tools, 1: the annotation tools (the switcher's choice).
    property int barIndex: 0
    // The annotation tools are built in the background once the window shows its first frame
    // (loadAnnotationBar), and at the latest when they are first shown.
    readonly property Item annotationBar: annotationLoader.item
    readonly property Item currentBar: barIndex === 1 && annotationBar ? annotationBar : buttons
    onBarIndexChanged: {
        if (barIndex === 1)
            loadAnnotationBar(false)
        strip.contentX = 0
    }
    function loadAnnotationBar(inBackground) {
        // A background build still running is finished now when the bar is wanted now.
        annotationLoader.asynchronous = inBackground
        if (annotationLoader.status !== Loader.Null)
            return
        annotationLoader.setSource(Qt.resolvedUrl("Components/ToolBarAnnotation.qml"),
                                   { imageView: row.imageView, dbService: row.page.dbService,
                                     page: row.page })
    }

    // Tools of the view and their buttons. Choosing the chosen tool again puts the tool down.
    readonly property var tools: [
        { name: "toolSelect", icon: "tool-select", action: WzEnum.AnalysisActionNone, text: qsTr("选择") },
        { name: "toolMagicStick", icon: "tool-magic-stick", action: WzEnum.AutoLane, text: qsTr("魔术棒") },
        { name: "toolAddArea", icon: "tool-add-area", action: WzEnum.ManualAddArea, text: qsTr("添加区域") },
        { name: "toolAddLane", icon: "tool-add-lane", action: WzEnum.ManualAddLane, text: qsTr("添加泳道") },
        { name: "toolAddBand", icon: "tool-add-band", action: WzEnum.ManualAddBand, text: qsTr("添加条带") },
        { name: "toolRemoveLane", icon: "tool-remove-lane", action: WzEnum.RemoveLane, text: qsTr("删除泳道") },
        { name: "toolRemoveBand", icon: "tool-remove-band", action: WzEnum.RemoveBand, text: qsTr("删除条带") },
        { name: "toolBackground", icon: "tool-background", action: WzEnum.SelectBackground, text: qsTr("背景") },
        { name: "toolCrop", icon: "tool-crop", action: WzEnum.CropImage, text: qsTr("裁剪") },
        { name: "toolRotate", icon: "tool-rotate", action: WzEnum.HorizontalRotate, text: qsTr("旋转") }
    ]

    function choose(action) {
        if (action === WzEnum.ManualAddArea)
            applyLaneInputs()
        imageView.action = AnnotationRules.choose(imageView.action, action, WzEnum.AnalysisActionNone)
    }

    // Lanes drawn in one go: how many, and how much of each lane's share of the area they cover.
    function applyLaneInputs() {
        var count = OptionRules.intInRange(laneCountField.text, 1, 99)
        var percent = OptionRules.intInRange(laneWidthField.text, 10, 100)
        if (count !== null)
            imageView.manualAddAreaLaneCount = count
        if (percent !== null)
            imageView.manualAddAreaLanePercent = percent
    }

    // A click sets a button's state by itself; afterwards the buttons show the page's state again,
    // whatever the page made of the click.
    function followPage() {
        invertButton.checked = Qt.binding(function() { return row.page.invertDisplay })
        bandWhite.checked = Qt.binding(function() { return !row.page.bandsLookDark })
        bandBlack.checked = Qt.binding(function() { return row.page.bandsLookDark })
    }

    // Scroll arrows, shown when the buttons do not fit.
    readonly property bool overflowing: currentBar.width > row.width - zoomBox.width - 8
    function scrollBy(dx) {
        strip.contentX = Math.max(0, Math.min(currentBar.width - strip.width, strip.contentX + dx))
    }
    ToolButton {
        id: leftArrow
        objectName: "toolScrollLeft"
        anchors.left: parent.left
        width: row.overflowing ? 24 : 0
        height: parent.height
        visible: row.overflowing
        enabled: strip.contentX > 0
        text: qsTr("向左滚动")
        display: AbstractButton.IconOnly
        icon.source: row.iconUrl("nav-left")
        onClicked: row.scrollBy(-120)
    }
    ToolButton {
        id: rightArrow
        objectName: "toolScrollRight"
        anchors.right: zoomBox.left
        anchors.rightMargin: 8
        width: row.overflowing ? 24 : 0
        height: parent.height
        visible: row.overflowing
        enabled: strip.contentX < row.currentBar.width - strip.width
        text: qsTr("向右滚动")
        display: AbstractButton.IconOnly
        icon.source: row.iconUrl("nav-right")
        onClicked: row.scrollBy(120)
    }

    Flickable {
        id: strip
        objectName: "toolStrip"
        anchors.left: leftArrow.right
        anchors.right: rightArrow.left
        height: parent.height
        contentWidth: row.currentBar.width
        clip: true
        flickableDirection: Flickable.HorizontalFlick

        Loader {
            id: annotationLoader
            onLoaded: {
                item.objectName = "annotationBar"
                item.visible = Qt.binding(function() { return row.barIndex === 1 })
                item.height = Qt.binding(function() { return row.height })
                item.buttonHeight = Qt.binding(function() { return row.height - 4 })
                item.back.connect(function() { row.page.showToolBar(0) })
            }
        }

        Row {
            id: buttons
            objectName: "normalBar"
            visible: row.barIndex === 0
            spacing: 2
            height: row.height

            Repeater {
                model: row.tools
                delegate: ToolButton {
                    objectName: modelData.name
                    text: modelData.text
                    height: row.height - 4
                    icon.source: row.iconUrl(modelData.icon)
                    icon.width: 20
                    icon.height: 20
                    display: AbstractButton.TextUnderIcon
                    checkable: false
                    highlighted: row.imageView.action === modelData.action
                    ToolTip.visible: hovered
                    ToolTip.text: modelData.text
                    onClicked: row.choose(modelData.action)
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                Row {
                    spacing: 4
                    Label { width: 70; anchors.verticalCenter: parent.verticalCenter; text: qsTr("泳道数量:"); font.pixelSize: 12 }
                    TextField {
                        id: laneCountField
                        objectName: "laneCountField"
                        width: 44
                        height: 24
                        topPadding: 0
                        bottomPadding: 0
                        leftPadding: 0
                        rightPadding: 0
                        verticalAlignment: TextInput.AlignVCenter
                        font.pixelSize: 13
                        horizontalAlignment: TextInput.AlignHCenter
                        text: "5"
                        validator: IntValidator { bottom: 1; top: 99 }
                        onEditingFinished: row.applyLaneInputs()
                    }
                }
                Row {
                    spacing: 4
                    Label { width: 70; anchors.verticalCenter: parent.verticalCenter; text: qsTr("泳道宽度:"); font.pixelSize: 12 }
                    TextField {
                        id: laneWidthField
                        objectName: "laneWidthField"
                        width: 44
                        height: 24
                        topPadding: 0
                        bottomPadding: 0
                        leftPadding: 0
                        rightPadding: 0
                        verticalAlignment: TextInput.AlignVCenter
                        font.pixelSize: 13
                        horizontalAlignment: TextInput.AlignHCenter
                        text: "90%"
                        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,3}%?/ }
                        onEditingFinished: {
                            if (!text.endsWith("%"))
                                text = text + "%"
                            row.applyLaneInputs()
                        }
                    }
                }
            }
            ToolSeparator {}
            ToolButton {
                objectName: "resetButton"
                icon.source: row.iconUrl("action-reset")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("还原")
                height: row.height - 4
                ToolTip.visible: hovered
                ToolTip.text: qsTr("还原图片（撤销裁剪和旋转）")
                onClicked: row.page.resetImage()
            }
            ToolButton {
                id: invertButton
                objectName: "invertButton"
                icon.source: row.iconUrl("action-invert")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("反色")
                height: row.height - 4
                checkable: true
                checked: row.page.invertDisplay
                ToolTip.visible: hovered
                ToolTip.text: qsTr("反色显示")
                onToggled: {
                    row.page.setInvertDisplay(checked)
                    row.followPage()
                }
            }
            // How bands look on the screen; the page works out their polarity in the picture.
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Label { text: qsTr("条带颜色"); font.pixelSize: 12 }
                Row {
                    RadioButton {
                        id: bandWhite
                        objectName: "bandWhite"
                        text: qsTr("白色")
                        height: 24
                        font.pixelSize: 13
                        checked: !row.page.bandsLookDark
                        onClicked: {
                            row.page.setBandsLookDark(false)
                            row.followPage()
                        }
                    }
                    RadioButton {
                        id: bandBlack
                        objectName: "bandBlack"
                        text: qsTr("黑色")
                        height: 24
                        font.pixelSize: 13
                        checked: row.page.bandsLookDark
                        onClicked: {
                            row.page.setBandsLookDark(true)
                            row.followPage()
                        }
                    }
                }
            }
            ToolButton {
                objectName: "deleteButton"
                icon.source: row.iconUrl("action-delete")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("清理")
                height: row.height - 4
                ToolTip.visible: hovered
                ToolTip.text: qsTr("清除所有泳道和条带（可撤销）")
                onClicked: row.page.clearAnalysis()
            }
            ToolButton {
                objectName: "undoButton"
                icon.source: row.iconUrl("action-undo")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("撤销")
                height: row.height - 4
                enabled: row.imageView.canUndo
                onClicked: row.imageView.undo()
            }
            ToolButton {
                objectName: "redoButton"
                icon.source: row.iconUrl("action-redo")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("重做")
                height: row.height - 4
                enabled: row.imageView.canRedo
                onClicked: row.imageView.redo()
            }
            ToolSeparator {}
            ToolButton {
                objectName: "molecularButton"
                icon.source: row.iconUrl("tool-molecular")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("分子量")
                height: row.height - 4
                ToolTip.visible: hovered
                ToolTip.text: qsTr("设置分子量标准")
                onClicked: row.page.showMolecularPanel()
            }
            ToolButton {
                objectName: "contentButton"
                icon.source: row.iconUrl("tool-content")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("浓度")
                height: row.height - 4
                ToolTip.visible: hovered
                ToolTip.text: qsTr("按选中的条带设置浓度")
                onClicked: row.page.showContentPanel()
            }
            ToolSeparator {}
            ToolButton {
                objectName: "openButton"
                icon.source: row.iconUrl("action-open")
                icon.width: 20
                icon.height: 20
                display: AbstractButton.TextUnderIcon
                text: qsTr("打开")
                height: row.height - 4
                onClicked: row.page.showOpenDialog()
            }
            ToolButton {
                id: recentButton
                objectName: "recentButton"
                text: qsTr("最近打开的图片")
                display: AbstractButton.IconOnly
                icon.source: row.iconUrl("menu-down")
                width: 24
                height: row.height - 4
                enabled: row.page.recentFiles !== undefined && row.page.recentFiles.length > 0
                // Not over its own open menu.
                ToolTip.visible: hovered && !(recentMenu.instance && recentMenu.instance.visible)
                ToolTip.text: text
                onClicked: recentMenu.popup(recentButton, 0, recentButton.height)
                MenuOnDemand {
                    id: recentMenu
                    parentItem: recentButton
                    menu: PlainMenu {
                        objectName: "recentMenu"
                        width: 460
                        Repeater {
                            model: row.page.recentFiles
                            MenuItem {
                                objectName: "recentFile" + index
                                text: RecentFiles.title(modelData)
                                onTriggered: row.page.openFile(modelData)
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        id: zoomBox
        objectName: "zoomBox"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        ToolButton {
            objectName: "zoomOut"
            text: qsTr("缩小")
            display: AbstractButton.IconOnly
            icon.source: row.iconUrl("zoom-out")
            ToolTip.visible: hovered
            ToolTip.text: text
            onClicked: row.page.setZoom(GrayRules.stepZoom(row.imageView.zoom, false))
        }
        TextField {
            id: zoomField
            objectName: "zoomField"
            width: 72
            horizontalAlignment: TextInput.AlignHCenter
            text: row.imageView.zoom + " %"
            onAccepted: row.page.setZoomText(text)
            onEditingFinished: row.page.setZoomText(text)
        }
        ToolButton {
            objectName: "zoomIn"
            text: qsTr("放大")
            display: AbstractButton.IconOnly
            icon.source: row.iconUrl("zoom-in")
            ToolTip.visible: hovered
            ToolTip.text: text
            onClicked: row.page.setZoom(GrayRules.stepZoom(row.imageView.zoom, true))
        }
        ToolButton {
            objectName: "zoomFit"
            text: qsTr("适合窗口")
            onClicked: row.page.fitView()
        }
    }
}
