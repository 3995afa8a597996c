import QtQuick 2.15
import QtQuick.Controls 2.15

ToolTip {
    id: root
    background: Rectangle { color: "black"; radius: 5; border.color: "gray" }
    contentItem: Text { text: root.text; font: root.font; color: "#eeeeee" }
}
