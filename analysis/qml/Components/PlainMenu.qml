import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15

// The style's menu without its drop shadow: the shadow layer draws nothing on the software
// renderer (no OpenGL), and the menu's background went with it, leaving the entries over the page.
Menu {
    Material.elevation: 0
}
