import QtQuick 2.15
import QtQuick.Controls 2.15
import WzControlsProfile 1.0

Menu {
    id: root
    opacity: 0.98

    property int itemHeight: 45
    property color itemBackground: "#1e1e1e"
    property color itemBackgroundHighlighted: "#525252"
    property color fontColor: "#b4b4b4"
    property color fontColorHighlighted: "#b4b4b4"
    property bool isSeparator: true
    property color separatorColor: "#525252"
    property int indicatorWidth: itemHeight
    // Actions that become menu items when the menu first opens, not while the window is built.
    property list<Action> entries

    onAboutToShow: {
        if (count === 0)
            for (var i = 0; i < entries.length; ++i)
                addAction(entries[i])
    }

    function add(caption, isSeparator) {
        if (isSeparator && count > 0)
            addItem(separatorComponent.createObject(root))
        var action = actionComponent.createObject(root, { text: caption })
        addAction(action)
        return action
    }

    Component { id: actionComponent; Action { checkable: true } }
    Component {
        id: separatorComponent
        WzMenuSeparator { color: root.separatorColor; width: root.width }
    }

    background: Rectangle { implicitWidth: 200; color: root.itemBackground }

    delegate: MenuItem {
        id: menuItem
        implicitHeight: root.itemHeight
        width: root.width
        autoExclusive: true
        indicator: Item {
            implicitWidth: root.indicatorWidth
            implicitHeight: root.itemHeight
            Rectangle {
                visible: menuItem.checked && !WzControlsProfile.analysis
                width: 7; height: 7; radius: 3.5
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                color: root.fontColor
            }
            Text {
                visible: menuItem.checked && WzControlsProfile.analysis
                anchors.centerIn: parent
                text: ">"
                color: menuItem.highlighted ? root.fontColorHighlighted : root.fontColor
            }
        }
        contentItem: Text {
            leftPadding: root.indicatorWidth
            text: menuItem.text
            font: menuItem.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: menuItem.highlighted ? root.fontColorHighlighted : root.fontColor
            opacity: menuItem.enabled ? 1 : 0.3
        }
        background: Rectangle {
            color: menuItem.highlighted ? root.itemBackgroundHighlighted : "transparent"
            opacity: menuItem.enabled ? 1 : 0.3
        }
    }
}
