import QtQuick 2.15
import QtTest 1.15
import "qrc:/Components"

// The strip's entry list, active index and selection through inserts, clicks and removals.
Item {
    width: 800
    height: 200

    ImageStrip {
        id: strip
        width: 800
    }
    SignalSpy { id: selectSpy; target: strip; signalName: "selectImage" }

    TestCase {
        name: "ImageStrip"
        when: windowShown

        function files() { return strip.entries.map(function (e) { return e.imageFile }) }

        function init() {
            // Catalogue order is oldest first; the strip shows newest first.
            strip.load([{ imageFile: "/a.tif" }, { imageFile: "/b.tif" }, { imageFile: "/c.tif" }])
            strip.keyControlPressed = false
            selectSpy.clear()
        }

        function test_clickSelectsAndControlAddsOrRemoves() {
            compare(files(), ["/c.tif", "/b.tif", "/a.tif"])
            strip.clickEntry(0)
            strip.clickEntry(2)
            compare(strip.selectedFiles, ["/a.tif"])
            compare(strip.activeIndex, 2)
            compare(selectSpy.count, 2)
            compare(selectSpy.signalArguments[1][0].imageFile, "/a.tif")
            strip.keyControlPressed = true
            strip.clickEntry(1)
            compare(strip.selectedFiles, ["/a.tif", "/b.tif"])
            strip.clickEntry(2)
            compare(strip.selectedFiles, ["/b.tif"])
        }

        // Series colours are given in catalogue order, so the oldest series has the first colour,
        // and a later capture of a series shows the same colour.
        function test_groupColoursFollowTheSeries() {
            strip.groupState = { map: {}, index: 0 }
            strip.load([{ imageFile: "/a.tif", groupId: 7 }, { imageFile: "/b.tif", groupId: 9 },
                        { imageFile: "/c.tif", groupId: 7 }, { imageFile: "/d.tif", groupId: 0 }])
            compare(strip.entries.map(function (e) { return e.groupColor }),
                    ["transparent", "#58FAF4", "#F8E0F1", "#58FAF4"])
            strip.add({ imageFile: "/e.tif", groupId: 9 })
            compare(strip.getImageInfo(0).groupColor, "#F8E0F1")
            verify(Qt.colorEqual(findChild(strip, "thumbnailGroup0").color, "#F8E0F1"))
        }

        function test_channelOfEntries() {
            strip.clickEntry(1) // b
            strip.setActiveColorChannel(2)
            strip.setColorChannel("/a.tif", 3)
            compare(strip.entries.map(function (e) { return e.colorChannel || 0 }), [0, 2, 3])
            verify(Qt.colorEqual(findChild(strip, "thumbnailChannel1").color, "#00dd00"))
        }

        function test_activeIndexFollowsInsertAndRemove() {
            strip.clickEntry(1) // b
            strip.add({ imageFile: "/d.tif" })
            compare(files()[0], "/d.tif")
            compare(strip.getImageInfo(strip.activeIndex).imageFile, "/b.tif")
            // A file already listed is not added twice and keeps the active entry.
            compare(strip.add({ imageFile: "/a.tif" }), 3)
            compare(strip.entries.length, 4)
            strip.removeAt(0)
            compare(strip.getImageInfo(strip.activeIndex).imageFile, "/b.tif")
            strip.removeAt(strip.activeIndex)
            compare(strip.activeIndex, -1)
            // The removed entry leaves the selection, so an export cannot pick it up.
            compare(strip.selectedFiles, [])
            compare(files(), ["/c.tif", "/a.tif"])
        }
    }
}
