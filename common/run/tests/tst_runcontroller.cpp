// The run dialog's controller: watched through its QObject, asked to kill
// the session by the dialog's Kill.
#include "common/run/kivrun.h"
#include "common/run/runcontroller.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Being a QObject as well as a RunController, this one can be watched for its destruction. Its
// node count of 3 differs from PlainController's 0.
class CountingController : public QObject, public RunController
{
public:
    void killSession() override { ++kills; }
    int getEntireJobNodeCount() const override { return 3; }

    int kills = 0;
};

// Implements the interface without deriving from QObject, so a pointer to it has no object to
// watch.
class PlainController : public RunController
{
public:
    void killSession() override {}
    int getEntireJobNodeCount() const override { return 0; }
};

} // namespace

class tst_RunController : public QObject
{
    Q_OBJECT

private slots:
    void pointerFollowsTheObject();
    void controllerWithoutObjectCountsAsNone();
    void noMemoryDebuggingByDefault();
    void killReachesTheController();
    void killAfterTheControllerWentDoesNothing();
};

void tst_RunController::pointerFollowsTheObject()
{
    auto controller = std::make_unique<CountingController>();
    const RunControllerPointer<const RunController> pointer(controller.get());
    QCOMPARE(pointer.data(), static_cast<const RunController *>(controller.get()));
    QCOMPARE(pointer.object(), static_cast<const QObject *>(controller.get()));
    QCOMPARE(pointer.data()->getEntireJobNodeCount(), 3);
    // Destroying the controller must clear both views of the pointer, the interface and the
    // object, without a call on the pointer itself.
    controller.reset();
    QVERIFY(!pointer.data());
    QVERIFY(!pointer.object());
    QVERIFY(!RunControllerPointer<RunController>().data());
}

void tst_RunController::controllerWithoutObjectCountsAsNone()
{
    PlainController controller;
    // The controller is still alive here, yet data() gives null, so callers treat it like having
    // no controller.
    QVERIFY(!RunControllerPointer<RunController>(&controller).data());
}

void tst_RunController::noMemoryDebuggingByDefault()
{
    CountingController controller;
    // CountingController does not override this method, so the answer is the base class's default.
    QVERIFY(!controller.showMemoryDebuggerOptions());
}

void tst_RunController::killReachesTheController()
{
    CountingController controller;
    KIVRun dialog(&controller);
    // The dialog was only given the controller, so the count of 1 shows that its constructor made
    // the connection, and made it once.
    dialog.killClicked();
    QCOMPARE(controller.kills, 1);
}

void tst_RunController::killAfterTheControllerWentDoesNothing()
{
    auto controller = std::make_unique<CountingController>();
    KIVRun dialog(controller.get());
    QSignalSpy killed(&dialog, &KIVRun::kill);
    // The controller goes first while the dialog lives on, the order in which a plain pointer
    // would dangle.
    controller.reset();
    dialog.killClicked();
    // The connection went with the controller; the signal still goes out.
    QCOMPARE(killed.count(), 1);
}

QTEST_MAIN(tst_RunController)
#include "tst_runcontroller.moc"
