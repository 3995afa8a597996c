#pragma once
// Printing the analysis view's picture: a print-preview dialog and the page layout.
#include <QCoreApplication>
#include <QImage>
#include <QRect>

class QObject;
class QPrinter;
class QPrintPreviewDialog;

class WzImagePrinter {
    Q_DECLARE_TR_FUNCTIONS(WzImagePrinter)
public:
    struct Placement {
        bool rotate = false; // turn the picture by 90 degrees first
        QRect target;        // where it lands, in device pixels
    };

    // Fits `picture` into the printable area `area` (page minus margins): turned by 90 degrees
    // when its orientation differs from the area's, scaled down keeping its aspect ratio when it
    // is larger, centred.
    static Placement place(const QSize &picture, const QRect &area);
    // Paints `picture` on the printer's page as place() says; false when nothing could be painted
    // (no picture, or the printer's output cannot be opened).
    static bool paint(const QImage &picture, QPrinter *printer);
    // One A4 page with `picture` on it, written as a PDF file; false when the file was not written.
    static bool printToPdf(const QImage &picture, const QString &fileName);
    // Gives the dialog's tool bar and title Chinese texts.
    static void useChineseTexts(QPrintPreviewDialog &dialog);
};
