import QtQuick 2.15
import QtQuick.Controls 2.15
import WzEnum 1.0
import "../Controller/AnnotationRules.js" as AnnotationRules

// The annotation tools: rectangle, ellipse, arrow with the line colour, text with its font,
// delete one, clear all, and back to the analysis tools. A tool button shows itself chosen
// exactly while the view holds its tool.
Row {
    id: bar
    spacing: 2

    property var imageView
    property var dbService
    // The page: its message box (messageBox(), built when first asked for) and its text editor
    // (textEditor, null until the first text is edited).
    property var page
    property int buttonHeight: 50

    signal back()

    function iconUrl(name) { return Qt.resolvedUrl("../../images/" + name + ".svg") }

    function choose(action) {
        imageView.action = AnnotationRules.choose(imageView.action, action, WzEnum.AnalysisActionNone)
    }

    // Selects the first entry of that colour; nothing changes when the list has none.
    function setColor(color) {
        var list = []
        for (var i = 0; i < colorModel.count; ++i)
            list.push(colorModel.get(i))
        var index = AnnotationRules.indexOfColor(list, color)
        if (index >= 0)
            lineColorBox.currentIndex = index
    }

    function askDeleteAll() {
        var box = page.messageBox()
        box.buttonClicked.connect(deleteAllQuestion)
        box.show(qsTr("确定删除所有标注吗？"), qsTr("取消"), qsTr("确定"))
    }

    // Only the second button deletes; Enter answers the first and Esc none.
    function deleteAllQuestion(buttonID) {
        page.messageBox().buttonClicked.disconnect(deleteAllQuestion)
        if (buttonID === 2)
            imageView.deleteAllAnnotations()
    }

    ColorListModel { id: colorModel }

    component ToolButtonFor: ToolButton {
        property int toolAction: WzEnum.AnalysisActionNone
        property string iconName
        height: bar.buttonHeight
        icon.source: bar.iconUrl(iconName)
        icon.width: 20
        icon.height: 20
        display: AbstractButton.TextUnderIcon
        highlighted: bar.imageView.action === toolAction
        ToolTip.visible: hovered
        ToolTip.text: text
        onClicked: bar.choose(toolAction)
    }

    ToolButtonFor { objectName: "toolRect"; iconName: "tool-rect"; toolAction: WzEnum.AddRectangle; text: qsTr("方框") }
    ToolButtonFor { objectName: "toolEllipse"; iconName: "tool-ellipse"; toolAction: WzEnum.AddEllipse; text: qsTr("圆") }
    ToolButtonFor { objectName: "toolArrow"; iconName: "tool-arrow"; toolAction: WzEnum.AddArrow; text: qsTr("箭头") }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        color: "#b4b4b4"
        text: qsTr("线条颜色:")
    }
    ColorBox {
        id: lineColorBox
        objectName: "lineColorBox"
        anchors.verticalCenter: parent.verticalCenter
        width: 60
        model: colorModel
        currentIndex: 6
        property bool ready: false
        onCurrentIndexChanged: {
            if (!ready)
                return
            var code = colorModel.get(currentIndex).hexCode
            bar.imageView.updateAnnotationColor(code)
            if (bar.dbService)
                bar.dbService.saveStrOption("annotationColor", code)
        }
        Component.onCompleted: {
            ready = true
            bar.setColor(bar.dbService ? bar.dbService.readStrOption("annotationColor", "#0000FF") : "#0000FF")
        }
    }
    ToolSeparator { height: bar.buttonHeight }
    ToolButtonFor { objectName: "toolText"; iconName: "tool-text"; toolAction: WzEnum.AddText; text: qsTr("文字") }
    FontOption {
        id: fontOption
        objectName: "fontOption"
        anchors.verticalCenter: parent.verticalCenter
        dbService: bar.dbService
        colorModel: colorModel
        onFontChanged: {
            bar.imageView.updateAnnotationFont(family, pointSize, String(color))
            if (bar.page && bar.page.textEditor)
                bar.page.textEditor.setFont(family, pointSize, color)
        }
    }
    ToolSeparator { height: bar.buttonHeight }
    ToolButtonFor { objectName: "toolDeleteAnnotation"; iconName: "tool-erase"; toolAction: WzEnum.DeleteAnnotation; text: qsTr("删除") }
    ToolButton {
        objectName: "clearAnnotations"
        height: bar.buttonHeight
        icon.source: bar.iconUrl("action-clear")
        icon.width: 20
        icon.height: 20
        display: AbstractButton.TextUnderIcon
        text: qsTr("清理")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("删除所有标注")
        onClicked: bar.askDeleteAll()
    }
    ToolButton {
        objectName: "annotationBack"
        height: bar.buttonHeight
        icon.source: bar.iconUrl("action-back")
        icon.width: 20
        icon.height: 20
        display: AbstractButton.TextUnderIcon
        text: qsTr("返回")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("返回常用功能")
        onClicked: bar.back()
    }
}
