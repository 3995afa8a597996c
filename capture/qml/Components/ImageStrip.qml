import QtQuick 2.15
import WzControls 1.1
import WzFolderCheck 1.0
import "../Controller/PageImageController.js" as PageImageController

// The strip of catalogue images, newest first. `entries` holds the catalogue records; the active
// entry is the record of the image shown. The index follows every insert and removal.
Rectangle {
    id: root
    color: "#1e1e1e"
    height: 120

    property var entries: []
    property int activeIndex: -1
    property var selectedFiles: []
    property bool keyControlPressed: false
    // Colours given to series so far ({map, index}); kept across loads so a series keeps its colour.
    property var groupState: ({ map: {}, index: 0 })

    signal selectImage(var imageInfo)
    signal deleteRequested(int index)

    function count() { return entries.length }
    function getImageInfo(index) { return index >= 0 && index < entries.length ? entries[index] : undefined }
    function setImageInfo(index, info) {
        if (index < 0 || index >= entries.length)
            return
        var copy = entries.slice()
        copy[index] = info
        entries = copy
    }
    function indexOfFile(fileName) {
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].imageFile === fileName)
                return i
        return -1
    }
    function existsImageFile(fileName) { return indexOfFile(fileName) >= 0 }
    // Puts the record at the front unless its file is already listed; returns its index.
    function getGroupColor(groupId) { return PageImageController.groupColor(groupState, groupId) }
    function withGroupColor(info) {
        var e = {}
        for (var k in info)
            e[k] = info[k]
        e.groupColor = getGroupColor(info.groupId)
        return e
    }
    function add(info) {
        var at = indexOfFile(info.imageFile)
        if (at >= 0)
            return at
        entries = [withGroupColor(info)].concat(entries)
        activeIndex = PageImageController.indexAfterInsertFront(activeIndex)
        return 0
    }
    function load(images) {
        var coloured = []
        for (var i = 0; i < images.length; ++i)
            coloured.push(withGroupColor(images[i]))
        entries = PageImageController.stripOrder(coloured)
        activeIndex = -1
        selectedFiles = []
    }
    function removeAt(index) {
        if (index < 0 || index >= entries.length)
            return
        var file = entries[index].imageFile
        var copy = entries.slice()
        copy.splice(index, 1)
        activeIndex = PageImageController.indexAfterRemove(activeIndex, index)
        entries = copy
        selectedFiles = selectedFiles.filter(function (f) { return f !== file })
    }
    // Colour channels of entries (the catalogue rows are written by the caller, except in
    // clearColorChannel, which empties every entry's channel and its row).
    function setEntryChannel(index, colorChannel) {
        var e = getImageInfo(index)
        if (!e)
            return
        var copy = {}
        for (var k in e)
            copy[k] = e[k]
        copy.colorChannel = colorChannel
        setImageInfo(index, copy)
    }
    function setActiveColorChannel(colorChannel) { setEntryChannel(activeIndex, colorChannel) }
    function setColorChannel(fileName, colorChannel) { setEntryChannel(indexOfFile(fileName), colorChannel) }
    function clearColorChannel() {
        for (var i = 0; i < entries.length; ++i) {
            if (!(entries[i].colorChannel > 0))
                continue
            dbService.saveImage({ imageFile: entries[i].imageFile, colorChannel: 0 })
            setEntryChannel(i, 0)
        }
    }
    function isSelected(index) {
        var e = getImageInfo(index)
        return e !== undefined && selectedFiles.indexOf(e.imageFile) >= 0
    }
    function clickEntry(index) {
        var e = getImageInfo(index)
        if (!e)
            return
        var sel = keyControlPressed ? selectedFiles.slice() : []
        var at = sel.indexOf(e.imageFile)
        if (at >= 0)
            sel.splice(at, 1)
        else
            sel.push(e.imageFile)
        selectedFiles = sel
        activeIndex = index
        selectImage(e)
    }

    // Left/Right: the neighbouring entry becomes the only selection and opens.
    function step(delta) {
        var index = PageImageController.stepIndex(activeIndex, entries.length, delta)
        if (index < 0 || index === activeIndex)
            return
        keyControlPressed = false
        clickEntry(index)
        list.positionViewAtIndex(index, ListView.Contain)
    }

    ListView {
        id: list
        objectName: "thumbnailList"
        anchors.fill: parent
        anchors.margins: 4
        orientation: ListView.Horizontal
        spacing: 4
        clip: true
        model: root.entries.length
        delegate: Rectangle {
            objectName: "thumbnail" + index
            readonly property var entry: root.entries[index] || ({})
            width: 110
            height: list.height
            color: "#2a2a2a"
            border.width: 2
            border.color: root.isSelected(index) || index === root.activeIndex ? "#e2c495" : (entryArea.containsMouse ? "#d1c0a5" : "#aaaaaa")
            Image {
                anchors.fill: parent
                anchors.margins: 3
                anchors.bottomMargin: 22
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 120
                sourceSize.height: 120
                source: entry.imageThumbFile ? WzFolderCheck.fileUrl(entry.imageThumbFile) : ""
            }
            Rectangle {
                objectName: "thumbnailGroup" + index
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 2
                height: 3
                color: entry.groupColor || "transparent"
            }
            Rectangle {
                objectName: "thumbnailChannel" + index
                width: 12; height: 12; radius: 6
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 6
                color: PageImageController.channelDotColor(entry.colorChannel || 0)
            }
            // The sample name, unfolded to several lines while the pointer is over the entry.
            Rectangle {
                anchors.fill: nameText
                anchors.margins: -2
                color: "#cc1e1e1e"
                visible: entryArea.containsMouse && nameText.lineCount > 1
            }
            Text {
                id: nameText
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 4
                visible: text !== ""
                text: entry.sampleName || ""
                color: "#d0d0d0"
                elide: entryArea.containsMouse ? Text.ElideNone : Text.ElideLeft
                wrapMode: entryArea.containsMouse ? Text.WrapAnywhere : Text.NoWrap
                maximumLineCount: entryArea.containsMouse ? 5 : 1
                font.pixelSize: 12
            }
            MouseArea {
                id: entryArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    root.keyControlPressed = (mouse.modifiers & Qt.ControlModifier) !== 0
                    root.clickEntry(index)
                }
            }
            Rectangle {
                objectName: "thumbnailDelete" + index
                width: 20; height: 20; radius: 10
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                color: "#80000000"
                Text { anchors.centerIn: parent; text: "×"; color: "white"; font.pixelSize: 16 }
                MouseArea { anchors.fill: parent; onClicked: root.deleteRequested(index) }
            }
        }
    }
}
