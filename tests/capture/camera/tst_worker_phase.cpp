// Which requests of the GUI thread each phase of the camera worker accepts, refuses as busy or
// refuses as not ready.
#include "WzWorkerPhase.h"

#include <QtTest>

using WzWorkerPhase::Phase;
using WzWorkerPhase::Request;
using R = WzAbstractCamera::RequestResult;
// Checks, for every phase of the camera worker, what WzWorkerPhase::answer returns for each of the
// four GUI requests. answers_data() builds one row per phase with the expected result for preview
// on, preview off, capture and abort, and answers() compares all four for that row. Closed, Failed
// and Lost refuse everything as not ready, and abort is accepted only while Capturing.
Q_DECLARE_METATYPE(Phase)

class TestWorkerPhase : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<int>("previewOn");
        QTest::addColumn<int>("previewOff");
        QTest::addColumn<int>("capture");
        QTest::addColumn<int>("abort");
        // Results are kept as plain ints so the int columns can hold them and QCOMPARE prints
        // numbers on a mismatch; the one-letter names keep each row readable.
        const int A = R::Accepted, B = R::Busy, N = R::NotReady;
        QTest::newRow("closed") << Phase::Closed << N << N << N << N;
        QTest::newRow("connecting") << Phase::Connecting << A << A << A << N;
        QTest::newRow("failed") << Phase::Failed << N << N << N << N;
        QTest::newRow("idle") << Phase::Idle << A << A << A << N;
        QTest::newRow("previewing") << Phase::Previewing << A << A << A << N;
        QTest::newRow("stopping preview") << Phase::StoppingPreview << A << A << A << N;
        // Turning the preview off stays accepted while a capture runs and while it finishes, while
        // a new preview or capture is refused as busy.
        QTest::newRow("capturing") << Phase::Capturing << B << A << B << A;
        QTest::newRow("finishing") << Phase::Finishing << B << A << B << B;
        QTest::newRow("lost") << Phase::Lost << N << N << N << N;
    }
    void answers()
    {
        QFETCH(Phase, phase);
        QFETCH(int, previewOn);
        QFETCH(int, previewOff);
        QFETCH(int, capture);
        QFETCH(int, abort);
        QCOMPARE(int(WzWorkerPhase::answer(phase, Request::PreviewOn)), previewOn);
        QCOMPARE(int(WzWorkerPhase::answer(phase, Request::PreviewOff)), previewOff);
        QCOMPARE(int(WzWorkerPhase::answer(phase, Request::Capture)), capture);
        QCOMPARE(int(WzWorkerPhase::answer(phase, Request::Abort)), abort);
    }
};

QTEST_MAIN(TestWorkerPhase)
#include "tst_worker_phase.moc"
