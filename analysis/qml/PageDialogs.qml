import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The image page's file dialogs: open, results export, annotated picture and picture save.
Item {
    id: dialogs
    property var page
    property alias openDialog: openDialog
    property alias csvDialog: csvDialog
    property alias annotatedDialog: annotatedDialog
    property alias saveDialog: saveDialog

    FileDialog {
        id: openDialog
        objectName: "openDialog"
        title: qsTr("打开图片")
        nameFilters: [qsTr("图片 (*.tif *.tiff *.png *.jpg *.jpeg)")]
        onAccepted: {
            dialogs.rememberFolder("analysisOpenFolder", folder)
            page.openFile(fileUrl.toString())
        }
    }
    FileDialog {
        id: csvDialog
        objectName: "csvDialog"
        title: qsTr("导出结果")
        selectExisting: false
        nameFilters: [qsTr("CSV 文件 (*.csv)")]
        onAccepted: {
            dialogs.rememberFolder("analysisExportFolder", folder)
            page.exportCsv(fileUrl.toString())
        }
    }
    FileDialog {
        id: annotatedDialog
        objectName: "annotatedDialog"
        title: qsTr("导出标注图片")
        selectExisting: false
        nameFilters: [qsTr("图片 (*.png *.tif *.jpg)")]
        onAccepted: {
            dialogs.rememberFolder("analysisSaveFolder", folder)
            page.saveAnnotated(fileUrl.toString())
        }
    }
    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        title: qsTr("保存图片")
        selectExisting: false
        nameFilters: [qsTr("图片 (*.tif *.png *.jpg)")]
        onAccepted: {
            dialogs.rememberFolder("analysisSaveFolder", folder)
            page.saveImage(fileUrl.toString())
        }
    }

    // Each dialog starts in the folder it was last accepted in (the folder, never the file).
    function rememberFolder(option, folder) {
        if (page.dbService)
            page.dbService.saveStrOption(option, folder.toString())
    }
    function openIn(dialog, option) {
        var folder = page.dbService ? page.dbService.readStrOption(option, "") : ""
        if (folder !== "")
            dialog.folder = folder
        dialog.open()
        // Again once shown: the toolkit's own dialog ignores a folder given before its first
        // showing and starts in the working folder.
        if (folder !== "")
            dialog.folder = folder
    }
}
