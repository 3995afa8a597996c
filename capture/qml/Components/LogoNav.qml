import QtQuick 2.15
import WzControls 1.0
import WzUtils 1.0
import WzI18N 1.0

// Top bar of every page: logo (opens About), logo text and the page navigation.
Rectangle {
    id: root
    height: 96
    color: "#1b1b1b"
    property int activeIndex: 0
    property bool aboutEnabled: !WzUtils.isOEM()
    signal pageChange(int pageIndex)
    signal logoClicked()

    Image {
        id: logo
        objectName: "logo"
        x: 24
        y: (root.height - height) / 2
        width: 56
        height: 56
        sourceSize: Qt.size(width, height)
        visible: !WzUtils.isNoLogo()
        source: WzUtils.isNoLogo() ? "" : "qrc:/images/logo.svg"
        WzJumpAnimation {
            target: logo
            targetY: (root.height - logo.height) / 2
            jumpHeight: 8
            cursorShape: root.aboutEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.aboutEnabled
            cursorShape: Qt.PointingHandCursor
            onClicked: root.logoClicked()
        }
    }
    Image {
        x: logo.visible ? logo.x + logo.width + 14 : 24
        anchors.verticalCenter: parent.verticalCenter
        height: 34
        width: 200
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        source: WzI18N.language === "en" ? "qrc:/images/logo_text4.svg" : "qrc:/images/logo_text.svg"
    }
    PageNav {
        objectName: "pageNav"
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        activeIndex: root.activeIndex
        onClicked: root.pageChange(pageIndex)
    }
}
