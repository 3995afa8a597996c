import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "Controller/GrayRules.js" as GrayRules

// The gray window: a range slider over the picture's gray range, the low and high fields and the
// automatic window.
ColumnLayout {
    id: panel
    property var page
    spacing: 2

    Label { text: qsTr("灰度范围"); font.bold: true }

    RangeSlider {
        id: slider
        objectName: "graySlider"
        Layout.fillWidth: true
        from: 0
        to: panel.page.grayMax
        stepSize: 1
        first.value: panel.page.grayLow
        second.value: panel.page.grayHigh
        first.onMoved: panel.page.applyGray(Math.round(first.value), Math.max(Math.round(first.value) + 1, panel.page.grayHigh))
        second.onMoved: panel.page.applyGray(Math.min(panel.page.grayLow, Math.round(second.value) - 1), Math.round(second.value))
    }

    RowLayout {
        Layout.fillWidth: true
        Label { text: qsTr("低") }
        TextField {
            id: lowField
            objectName: "grayLowField"
            Layout.fillWidth: true
            Layout.preferredWidth: 80
            text: panel.page.grayLow
            validator: IntValidator { bottom: 0; top: 65535 }
            onEditingFinished: {
                var r = GrayRules.acceptLow(text, panel.page.grayHigh, panel.page.grayMax)
                if (r.ok)
                    panel.page.applyGray(r.value, panel.page.grayHigh)
                text = panel.page.grayLow
            }
        }
        Label { text: qsTr("高") }
        TextField {
            id: highField
            objectName: "grayHighField"
            Layout.fillWidth: true
            Layout.preferredWidth: 80
            text: panel.page.grayHigh
            validator: IntValidator { bottom: 0; top: 65535 }
            onEditingFinished: {
                var r = GrayRules.acceptHigh(text, panel.page.grayLow, panel.page.grayMax)
                if (r.ok)
                    panel.page.applyGray(panel.page.grayLow, r.value)
                text = panel.page.grayHigh
            }
        }
    }

    CheckBox {
        objectName: "autoGrayBox"
        text: qsTr("自动调整")
        checked: panel.page.autoGray
        onToggled: panel.page.setAutoGray(checked)
    }
}
