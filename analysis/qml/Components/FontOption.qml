import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../Controller/AnnotationRules.js" as AnnotationRules

// Family, point size and colour of text annotations. A change by the user is announced and
// stored; updateFont() only shows a font and announces nothing.
RowLayout {
    id: fontOption
    spacing: 4
    implicitWidth: 362
    implicitHeight: 50

    property var dbService
    property var colorModel
    property bool isUpdating: false
    property bool isLoading: true

    signal fontChanged(string family, int pointSize, color color)

    function colorEntries() {
        var list = []
        for (var i = 0; i < colorModel.count; ++i)
            list.push(colorModel.get(i))
        return list
    }

    function fontChange() {
        if (isUpdating)
            return
        var family = familyBox.editText
        var size = parseInt(sizeBox.editText, 10)
        if (!(size > 0))
            return
        var code = colorBox.currentIndex >= 0 ? colorModel.get(colorBox.currentIndex).hexCode : "#0000ff"
        fontChanged(family, size, code)
        if (!isLoading && dbService) {
            dbService.saveStrOption("annotationFontFamily", family)
            dbService.saveIntOption("annotationFontPointSize", size)
            dbService.saveStrOption("annotationFontColor", code)
        }
    }

    function updateFont(font) {
        console.info("FontOption::updateFont, " + JSON.stringify(font))
        isUpdating = true
        var f = AnnotationRules.indexOfText(familyBox.model, font.fontFamily)
        if (f >= 0)
            familyBox.currentIndex = f
        var s = AnnotationRules.indexOfText(sizeBox.model, Math.round(font.fontPointSize))
        if (s >= 0)
            sizeBox.currentIndex = s
        var c = AnnotationRules.indexOfColor(colorEntries(), font.fontColor)
        if (c >= 0)
            colorBox.currentIndex = c
        isUpdating = false
    }

    ComboBox {
        id: familyBox
        objectName: "fontFamilyBox"
        Layout.preferredWidth: 180
        editable: true
        model: Qt.fontFamilies()
        onActivated: fontOption.fontChange()
        onAccepted: fontOption.fontChange()
        ToolTip.visible: hovered
        ToolTip.text: qsTr("字体")
    }
    ComboBox {
        id: sizeBox
        objectName: "fontSizeBox"
        Layout.preferredWidth: 100
        editable: true
        model: AnnotationRules.pointSizes()
        currentIndex: 6
        validator: IntValidator { bottom: 5; top: 99 }
        onActivated: fontOption.fontChange()
        onAccepted: fontOption.fontChange()
        ToolTip.visible: hovered
        ToolTip.text: qsTr("字号")
    }
    ColorBox {
        id: colorBox
        objectName: "fontColorBox"
        Layout.preferredWidth: 70
        model: fontOption.colorModel
        currentIndex: 6
        onActivated: fontOption.fontChange()
        ToolTip.visible: hovered
        ToolTip.text: qsTr("文字颜色")
    }

    Component.onCompleted: {
        var family = dbService ? dbService.readStrOption("annotationFontFamily", familyBox.font.family) : familyBox.font.family
        var size = dbService ? dbService.readIntOption("annotationFontPointSize", 12) : 12
        var color = dbService ? dbService.readStrOption("annotationFontColor", "#0000FF") : "#0000FF"
        updateFont({ fontFamily: family, fontPointSize: size, fontColor: color })
        // The stored font reaches the view at once; loading stores nothing.
        fontChange()
        isLoading = false
    }
}
