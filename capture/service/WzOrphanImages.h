#pragma once
// Captured TIFFs under the image folder that no catalogue row lists (a program killed between
// writing the image and its row leaves one), and adding them to the catalogue from what their
// EXIF block and file name tell. Used at start and by the options page on request.
//
// GUI thread (it uses the catalogue connection). Walks the folder on the calling thread.
#include <QObject>
#include <QString>
#include <QStringList>

class WzOrphanImages : public QObject {
    Q_OBJECT
public:
    explicit WzOrphanImages(QObject *parent = nullptr) : QObject(parent) {}

    // Absolute paths, sorted, of ".tif"/".tiff" files under `imageFolder` (hidden folders such as
    // ".nivo_thumb" and ".nivo_marker" and the "_white.tif" copies left out) without a row.
    // A row marked deleted counts as a row: the user removed that image on purpose.
    Q_INVOKABLE QStringList findOrphans(const QString &imageFolder) const;

    // Adds a row for each file that still has none: capture date and exposure from its EXIF block
    // (else the date and time in its name), the sample name from the text before that stamp, its
    // thumbnail and marker when they exist, source Capture. Returns how many rows were added.
    Q_INVOKABLE int addToCatalogue(const QStringList &files);
};
