/*
 * Lays out one picture on a printer page and paints it. place() decides whether to turn the
 * picture and computes its centred, shrunk target rectangle in device pixels. paint() turns the
 * picture as place() decided and draws it into that rectangle. printToPdf() sets up an A4 PDF
 * printer and hands it to paint(). useChineseTexts() only relabels the first tool bar and the
 * title of a preview dialog that already exists.
 */
#include "WzImagePrinter.h"

#include "WzLogAnalysisShell.h"

#include <QAction>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QTransform>

// Example: for a 1000×1400 area at (0,0) and a 2000×1000 picture, the picture is turned to
// 1000×2000. Its width fits, but its height 2000 is more than 1400, so it becomes 700×1400 and
// lands at (150,0).
WzImagePrinter::Placement WzImagePrinter::place(const QSize &picture, const QRect &area)
{
    Placement p;
    const bool areaWide = area.width() > area.height();
    // A square area counts as tall, so a picture that is wider than it is high gets turned to fit
    // it.
    p.rotate = (areaWide && picture.height() > picture.width()) || (!areaWide && picture.width() > picture.height());
    QSize size = p.rotate ? picture.transposed() : picture;
    // The products go through qint64 so that large pictures do not overflow int, and the > 0
    // checks keep the divisions from dividing by zero.
    if (size.width() > area.width() && size.width() > 0)
        size = QSize(area.width(), int(qint64(size.height()) * area.width() / size.width()));
    if (size.height() > area.height() && size.height() > 0)
        size = QSize(int(qint64(size.width()) * area.height() / size.height()), area.height());
    p.target = QRect(QPoint((area.width() - size.width()) / 2 + area.left(), (area.height() - size.height()) / 2 + area.top()),
                     size);
    return p;
}

bool WzImagePrinter::paint(const QImage &picture, QPrinter *printer)
{
    if (!printer || picture.isNull())
        return false;
    // The page rectangle and the margins are both in pixels at the printer's resolution, so `area`
    // and place()'s target are in the same units as the painter.
    const QRect page = printer->pageLayout().fullRectPixels(printer->resolution());
    const QMargins margins = printer->pageLayout().marginsPixels(printer->resolution());
    const QRect area(margins.left(), margins.top(), page.width() - margins.left() - margins.right(),
                     page.height() - margins.top() - margins.bottom());
    const Placement p = place(picture.size(), area);
    // The quarter turn makes the drawn image's proportions match the transposed size that place()
    // fitted.
    const QImage shown = p.rotate ? picture.transformed(QTransform().rotate(90)) : picture;
    QPainter painter;
    if (!painter.begin(printer)) {
        qCWarning(wzLogAnalysisShell, "print, the printer's output cannot be opened");
        return false;
    }
    // The painter's origin is the printable area's corner.
    painter.drawImage(p.target.translated(-margins.left(), -margins.top()), shown);
    return painter.end();
}

bool WzImagePrinter::printToPdf(const QImage &picture, const QString &fileName)
{
    if (picture.isNull() || fileName.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(fileName);
    // A file size above zero confirms that the PDF actually reached the disk.
    return paint(picture, &printer) && QFileInfo(fileName).size() > 0;
}

void WzImagePrinter::useChineseTexts(QPrintPreviewDialog &dialog)
{
    const QList<QToolBar *> bars = dialog.findChildren<QToolBar *>();
    if (!bars.isEmpty()) {
        const QList<QAction *> actions = bars.first()->actions();
        const QList<QPair<int, QString>> tips = {
            {0, tr("放大到最宽")}, {1, tr("整页可见")},     {4, tr("缩小")},         {5, tr("放大")},
            {7, tr("竖向")},       {8, tr("横向")},         {10, tr("第一页")},      {11, tr("上一页")},
            {13, tr("下一页")},    {14, tr("最后一页")},     {16, tr("每屏显示一页")}, {17, tr("每屏显示两页")},
            {18, tr("每屏显示四页")}, {20, tr("页面设置")}, {21, tr("打印")}};
        // The indices are positions among the first tool bar's actions; an index beyond the bar's
        // count is skipped, and unlisted actions keep their own tips.
        for (const auto &tip : tips) {
            if (tip.first < actions.size())
                actions.at(tip.first)->setToolTip(tip.second);
        }
    }
    dialog.setWindowTitle(tr("打印预览"));
}
