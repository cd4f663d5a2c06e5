// The profiling session's messages as start-up shows them: a critical box
// and the few-samples warning, over the main window, without waiting for an
// answer; a run without a user answers the warning itself.
#include "common/mainwindow/mainwindow.h"
#include "common/startup/app/confighookinstaller.h"
#include "common/startup/interactivetoolargparser.h"
#include "profiler/session/lumworkflow.h"
#include "testing/visibleboxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

namespace {

// Finds the warning by object name among the main window's descendants, so it also works while the
// box is still hidden, and returns null when there is none.
QMessageBox *samplesBox()
{
    return MainWindow::getWindow()->findChild<QMessageBox *>(
        QStringLiteral("LUMWorkflow:SamplesMsgBox"));
}

class TestArgParser : public InteractiveToolArgParser
{
public:
    // The argument list is the same for every test; only the overridden isInteractive() tells a
    // run with a user from one without.
    explicit TestArgParser(bool interactive)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
        , mInteractive(interactive)
    {
    }
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

LUMWorkflow::Message fewSamples()
{
    LUMWorkflow::Message message;
    message.kind = LUMWorkflow::Message::FewSamples;
    message.title = QStringLiteral("Tavrel LUM");
    message.text = QStringLiteral("Only 50 samples have been taken for this program run.");
    message.informativeText = QStringLiteral("Profiler results with so few samples are likely "
                                             "to be inaccurate.");
    message.details = QStringLiteral("50 samples were gathered.");
    return message;
}

} // namespace

class TestWorkflowBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void criticalMessage();
    void fewSamplesBox();
    void offlineRunAnswersTheWarning();
};

void TestWorkflowBoxes::initTestCase()
{
    installConfigHooks();
}

// QtTest runs this after each test function, also after a failed check has returned early, so a
// leftover box can't be counted by the next test. The boxes go before the main window that is
// their parent, while the listed pointers are still valid. The parser was a local of the test, so
// the global pointer must not outlive it.
void TestWorkflowBoxes::cleanup()
{
    for (QMessageBox *box : visibleBoxes())
        delete box;
    MainWindow::destroyWindow();
    ArgParser::commandLine = nullptr;
}

void TestWorkflowBoxes::criticalMessage()
{
    TestArgParser parser(true);
    ArgParser::commandLine = &parser;
    // The kind is left at its default here, and the box is expected to be critical.
    LUMWorkflow::Message message;
    message.title = QStringLiteral("Tavrel LUM");
    message.text = QStringLiteral("You stopped your program before any samples were taken.");
    QVERIFY(LUMWorkflow::messageHook());
    // Returns at once: the box runs no event loop inside the caller.
    LUMWorkflow::messageHook()(message);
    // The box may become visible only once events are processed, hence the retrying comparison.
    QTRY_COMPARE(visibleBoxes().size(), 1);
    QMessageBox *box = visibleBoxes().first();
    QCOMPARE(box->text(), message.text);
    QCOMPARE(box->windowTitle(), message.title);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->parentWidget(), MainWindow::getWindow());
}

void TestWorkflowBoxes::fewSamplesBox()
{
    TestArgParser parser(true);
    ArgParser::commandLine = &parser;
    const LUMWorkflow::Message message = fewSamples();
    LUMWorkflow::messageHook()(message);
    // Looked up without waiting: the hook must have created the box by the time it returns, even
    // if it is shown later.
    QMessageBox *box = samplesBox();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), message.text);
    QCOMPARE(box->informativeText(), message.informativeText);
    QCOMPARE(box->detailedText(), message.details);
    QCOMPARE(box->windowTitle(), message.title);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QVERIFY(box->isModal());
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    // With a user the box waits for the user.
    QPointer<QMessageBox> guarded(box);
    // Longer than the 400 ms lower bound in offlineRunAnswersTheWarning(), so a box that wrongly
    // answered itself after about that time would be noticed. The guarded pointer turns null if
    // the box is deleted meanwhile.
    QTest::qWait(700);
    QVERIFY(guarded && guarded->isVisible());
}

void TestWorkflowBoxes::offlineRunAnswersTheWarning()
{
    TestArgParser parser(false);
    ArgParser::commandLine = &parser;
    LUMWorkflow::messageHook()(fewSamples());
    QPointer<QMessageBox> box = samplesBox();
    QVERIFY(box);
    QElapsedTimer clock;
    clock.start();
    // The box deletes itself on closing, which clears the pointer. The answer must come within
    // 5000 ms, but not before 400 ms, so an immediate dismissal fails as well.
    QTRY_VERIFY_WITH_TIMEOUT(!box, 5000);
    QVERIFY(clock.elapsed() >= 400);
}

QTEST_MAIN(TestWorkflowBoxes)
#include "tst_workflowboxes.moc"
