import QtQuick 2.15
import WzControls 1.1
import "../Controller/PageImageController.js" as PageImageController

// The red, green and blue switches of a fluorescence image with a marker per channel that shows
// whether the channel holds a file, and the button that empties all three. A switch tells
// whether the image shown is that channel; the page sets switches and markers without handlers.
// The channel files live in the image service and in the options, each file's channel in its
// catalogue row and strip entry.
Column {
    id: root
    spacing: 6

    // The image page (its shown file, active entry, slider and redraw), its image service and strip.
    property Item page: null
    property var service: null
    property Item strip: null

    readonly property var names: ["", qsTr("红色通道"), qsTr("绿色通道"), qsTr("蓝色通道")]
    readonly property var keys: ["", "Red", "Green", "Blue"]

    function row(channel) { return channel >= 1 && channel <= 3 ? rows.itemAt(channel - 1) : null }
    function setChecked(channel, on) { var r = row(channel); if (r) r.checked = on }
    function isChecked(channel) { var r = row(channel); return r ? r.checked : false }
    function setActive(channel, on) { var r = row(channel); if (r) r.active = on }
    function isActive(channel) { var r = row(channel); return r ? r.active : false }
    function anyChecked() { return isChecked(1) || isChecked(2) || isChecked(3) }
    function uncheckAll() { for (var c = 1; c <= 3; ++c) setChecked(c, false) }
    function deactivateAll() { for (var c = 1; c <= 3; ++c) setActive(c, false) }

    // A fluorescence image: the composite when it is the file of its own channel, otherwise the
    // image itself with the marker window on the slider while the marker is shown.
    function showFluorImage(record, invert, tableInvert) {
        page.imageColorChannel = Number(record.colorChannel || 0)
        if (page.imageShowOptions && page.imageShowOptions.isNewImage) {
            page.imageShowOptions.isNewImage = false
            if (!page.grayPanel.autoCheck.checked) {
                record.grayLow = Math.round(page.grayPanel.range.first.value)
                record.grayHigh = Math.round(page.grayPanel.range.second.value)
            }
        }
        root.uncheckAll()
        var m = PageImageController.markerWindow(record)
        var slider = { low: Math.round(page.grayPanel.range.first.value), high: Math.round(page.grayPanel.range.second.value) }
        var c = page.imageColorChannel
        if (PageImageController.fluorBranch(c, c > 0 ? service.getColorChannelFile(c) : "", page.imageFile) === "1.1") {
            var w = PageImageController.channelWindow(record)
            service.setColorChannelLowHigh(c, w.low, w.high)
            service.isColorChannel = true
            service.showMarker = page.switchMarker.checked
            service.low = w.low
            service.high = w.high
            service.lowMarker = m.low
            service.highMarker = m.high
            service.updateLowHigh(w.low, w.high)
            page.setSlider(w.low, w.high)
            service.updateView()
            root.setChecked(c, true)
            root.setActive(c, true)
            return
        }
        service.invert = invert
        service.showMarker = page.switchMarker.checked
        service.showChemi = true
        page.imageView.colorTableInvert = tableInvert
        if (page.switchMarker.checked) {
            service.lowMarker = slider.low
            service.highMarker = slider.high
            service.updateLowHighMarker(slider.low, slider.high)
        } else {
            service.lowMarker = m.low
            service.highMarker = m.high
            service.low = slider.low
            service.high = slider.high
            service.updateLowHigh(slider.low, slider.high)
        }
        service.updateView()
    }
    function channelFiles() {
        return ["", service.getColorChannelFile(1), service.getColorChannelFile(2), service.getColorChannelFile(3)]
    }
    function saveFluorParams() {
        dbService.saveIntOption("activeImageColorChannel", page.imageColorChannel)
        dbService.saveStrOption("redImageFile", service.getColorChannelFile(1))
        dbService.saveStrOption("greenImageFile", service.getColorChannelFile(2))
        dbService.saveStrOption("blueImageFile", service.getColorChannelFile(3))
    }
    // Before `activeImageFile` becomes `channel`: it leaves the other channels, and the file that
    // held `channel` before loses it in its row and its strip entry.
    function clearImageColorChannel(channel, activeImageFile) {
        var change = PageImageController.channelChanges(channel, activeImageFile, channelFiles())
        for (var i = 0; i < change.emptied.length; ++i) {
            service.setColorChannelFile("", change.emptied[i])
            root.setChecked(change.emptied[i], false)
            root.setActive(change.emptied[i], false)
        }
        if (change.previousFile) {
            dbService.saveImage({ imageFile: change.previousFile, colorChannel: 0 })
            strip.setColorChannel(change.previousFile, 0)
        }
    }
    function toggle(c, on) {
        if (on && !page.activeEntry()) {
            root.setChecked(c, false)
            msgBox.show(qsTr("请先选择一张图片"), qsTr("确定"))
            return
        }
        if (on) {
            clearImageColorChannel(c, page.imageFile)
            page.saveEntry({ colorChannel: c })
            page.imageColorChannel = c
            service.isColorChannel = true
            service.setColorChannelFile(page.imageFile, c)
            service.setColorChannelLowHigh(c, page.sliderWindow().low, page.sliderWindow().high)
            service.updateView()
            root.setActive(c, true)
        } else {
            service.setColorChannelFile("", c)
            page.saveEntry({ colorChannel: 0 })
            page.imageColorChannel = 0
            page.updateView()
            root.setActive(c, false)
        }
        saveFluorParams()
    }
    function cancelAll() {
        page.imageColorChannel = 0
        root.deactivateAll()
        root.uncheckAll()
        strip.clearColorChannel()
        service.isColorChannel = false
        for (var c = 1; c <= 3; ++c)
            service.setColorChannelFile("", c)
        page.updateView()
        saveFluorParams()
    }
    // A deleted entry gives up its channel.
    function releaseChannelOf(entry) {
        var c = Number(entry.colorChannel || 0)
        if (c <= 0 || service.getColorChannelFile(c) !== entry.imageFile)
            return
        root.setChecked(c, false)
        root.setActive(c, false)
        service.setColorChannelFile("", c)
        if (page.imageColorChannel === c && entry.imageFile === page.imageFile)
            page.imageColorChannel = 0
        saveFluorParams()
        if (page.imageFile !== "" && entry.imageFile !== page.imageFile)
            page.updateView()
    }
    function loadColorChannels() {
        page.imageColorChannel = dbService.readIntOption("activeImageColorChannel", 0)
        service.isColorChannel = false
        var optionKeys = ["", "redImageFile", "greenImageFile", "blueImageFile"]
        for (var c = 1; c <= 3; ++c) {
            var file = dbService.readStrOption(optionKeys[c], "")
            service.setColorChannelFile(file, c)
            if (!file)
                continue
            root.setActive(c, true)
            var w = PageImageController.channelWindow(dbService.getImageByFileName(file))
            service.setColorChannelLowHigh(c, w.low, w.high)
        }
    }

    Repeater {
        id: rows
        model: 3
        Row {
            readonly property int channel: index + 1
            property alias checked: channelSwitch.checked
            property bool active: false
            spacing: 8
            Rectangle {
                objectName: "rectFluor" + root.keys[channel]
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12; radius: 6
                color: parent.active ? PageImageController.channelDotColor(channel) : "transparent"
                border.color: PageImageController.channelDotColor(channel)
                border.width: 2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 150
                text: root.names[channel]
                color: "#b4b4b4"
                elide: Text.ElideRight
            }
            WzSwitch {
                id: channelSwitch
                objectName: "switch" + root.keys[channel]
                width: 80; height: 30
                onToggled: root.toggle(channel, checked)
            }
        }
    }
    WzButton {
        objectName: "buttonCancelChannels"
        width: 100; height: 28
        text: qsTr("取消叠加")
        onClicked: root.cancelAll()
    }
}
