// Drawing of the analysis objects: bands under lanes under the area, active colours, offsets.
#include "ImageBuffer.h"
#include "WzAnalysisArea.h"
#include "WzAnalysisAreaList.h"
#include "WzAnalysisPainter.h"
#include "WzBand.h"
#include "WzLane.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestAnalysisPainter : public QObject {
    Q_OBJECT
private slots:
    void paintsBandsUnderLanesUnderTheArea();
};

void TestAnalysisPainter::paintsBandsUnderLanesUnderTheArea()
{
    ImageBuffer image;
    QVERIFY(image.allocate(60, 60, 16));
    image.lines(30)[15] = 1000;
    WzAnalysisAreaList list;
    list.setImageBuffer(&image);
    WzAnalysisArea *area = list.addArea(QRect(QPoint(5, 5), QPoint(55, 55)));
    WzLane *active = area->addLane(QRect(QPoint(10, 5), QPoint(30, 55)));
    WzLane *idle = area->addLane(QRect(QPoint(40, 5), QPoint(50, 55)));
    WzBand *band = active->addBand(QRect(QPoint(10, 25), QPoint(30, 35)));
    band->calcAnalysisData();
    QCOMPARE(band->peakY(), 30);

    QImage canvas(60, 60, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    WzAnalysisPainter::paint(&painter, &list, QPoint(0, 0));
    painter.end();
    const QRgb red = qRgb(255, 0, 0), cyan = qRgb(0, 255, 255), blue = qRgb(0, 0, 255);
    QCOMPARE(canvas.pixel(10, 40), red);   // the active lane's edge
    QCOMPARE(canvas.pixel(40, 40), cyan);  // the other lane's edge
    QCOMPARE(canvas.pixel(35, 5), blue);   // the area's outline
    QCOMPARE(canvas.pixel(20, 30), red);   // the peak line
    QCOMPARE(canvas.pixel(12, 25), red);   // the active band's dotted top edge starts at left + 2
    QCOMPARE(canvas.pixel(11, 25), qRgb(0, 0, 0));
    QCOMPARE(canvas.pixel(45, 30), qRgb(0, 0, 0));
    Q_UNUSED(idle);

    // With an offset every line moves by it.
    canvas.fill(Qt::black);
    painter.begin(&canvas);
    WzAnalysisPainter::paint(&painter, &list, QPoint(5, 5));
    painter.end();
    QCOMPARE(canvas.pixel(5, 35), red);
}

QTEST_MAIN(TestAnalysisPainter)
#include "tst_analysis_painter.moc"
