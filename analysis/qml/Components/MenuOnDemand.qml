import QtQuick 2.15

// A menu built the first time it is asked for: the window's start then neither builds it nor lays
// out its texts (a "中文" entry in an English window would load a CJK font before the first frame).
QtObject {
    // The menu to build, as a child of `parentItem`.
    property Component menu
    property Item parentItem
    // The menu once built, else null.
    property var instance: null

    function get() {
        if (!instance)
            instance = menu.createObject(parentItem)
        return instance
    }
    function popup(item, x, y) { get().popup(item, x, y) }
}
