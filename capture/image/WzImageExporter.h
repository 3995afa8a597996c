#pragma once
// Exports a list of catalogue images into one folder, one image per event-loop turn so the window
// stays responsive. Each image is opened by a private image service drawing into a private view
// (neither is the page's), windowed, optionally coloured, and saved. QML makes one per image
// page; GUI thread only. Owns nothing beyond the request being worked on.
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class WzImageExporter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ImagesWhite READ imagesWhite WRITE setImagesWhite NOTIFY ImagesWhiteChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit WzImageExporter(QObject *parent = nullptr) : QObject(parent) {}

    // Request: "exportPath" (an existing writable folder, path or "file:" URL), "exportFormat"
    // ("tiff16", "tiff8", "jpeg", "jpg", "png") and "images", a list of image maps read for
    // "imageFile", "sampleName", "grayLow", "grayHigh" and the optional "dpi", "imageInvert"
    // (catalogue code: 2 and 4 are not inverted; or a bool), "palette" (a name or a palette map),
    // "colorBar", "exposureMs" and "captureDate". False, with nothing started, when the folder or
    // format is unusable or an export is running; otherwise the images follow and `finished`
    // reports them.
    Q_INVOKABLE bool exportImages(const QVariantMap &params);
    // Stops after the image being worked on; the rest count as skipped.
    Q_INVOKABLE void cancel();

    bool imagesWhite() const { return m_imagesWhite; }
    void setImagesWhite(bool on);
    bool busy() const { return m_busy; }

    // A sample name made safe as a file name: no '/', '\', control characters or leading dots;
    // "" when nothing is left.
    static QString cleanBaseName(const QString &name);
    // base + extension in `dir`, or "base(n)extension" for the first free n = 2, 3, ...;
    // "" when the name would not lie directly inside `dir` or no free name is found.
    static QString freeTargetName(const QDir &dir, const QString &base, const QString &extension);

signals:
    void ImagesWhiteChanged();
    void busyChanged();
    // After each image: how many of `total` are done.
    void progress(int currentIndex, int total);
    // {"exported": [files written], "failed": [image files not exported], "skipped": count of
    // images not tried (cancelled), "cancelled": bool}.
    void finished(const QVariantMap &summary);

private:
    void exportNext();
    // The written file, or "" when the image could not be exported.
    QString exportOne(const QVariantMap &image);
    void finish();

    bool m_imagesWhite = false;
    bool m_busy = false;
    bool m_cancelled = false;
    QDir m_dir;
    QString m_format;
    QVariantList m_images;
    int m_next = 0;
    QStringList m_exported, m_failed;
};
