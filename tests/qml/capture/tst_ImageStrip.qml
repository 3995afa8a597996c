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
