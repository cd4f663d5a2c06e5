/*
 * Drives a real MDArrayViewer through its setters, child widgets and actions, then checks the
 * enabled states, texts and signals that result. Each test builds its own viewer without a parent,
 * so nothing carries over from one test to the next. A new viewer starts busy and without complete
 * data, so tests that need an idle window first clear the busy flag, directly or through
 * makeReady. Signals are counted with QSignalSpy, and modal dialogs are answered by a handler
 * registered before the call that opens them.
 */
#include "common/widgets/statisticswidget.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debugger/arrays/preview/mdapreviewwidget.h"
#include "debugger/variables/variabledrag.h"
#include "gui-util/mdatable.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

// The viewer window: which controls it enables from its busy and
// data-complete flags, and the signals its controls give.
class TestMDArrayViewer : public QObject
{
    Q_OBJECT
private slots:
    void newWindowIsDisabledUntilNotBusy();
    void evaluateNeedsTextAndIdleness();
    void evaluateRemembersTheExpression();
    void autoUpdateLocksTheEditor();
    void busyKeepsGotoButNotExport();
    void statisticsTabFollowsTheData();
    // QtTest pairs the two slots by name: filter runs once for each row that filter_data adds,
    // with a fresh viewer each time.
    void filter_data();
    void filter();
    void fullWindowHidesTheTop();
    void visualizeWithoutOpenGLSaysSo();
    void gotoDialogShowsTheExample_data();
    void gotoDialogShowsTheExample();
    void helpPages();
    void closingWhileBusyCancels();
    void showsTwoTabsAndKeepsThePreview();
    void droppedVariableBecomesTheExpression();
};

namespace {

// The two flags are independent: being idle does not imply having data, so both are set here. The
// expression is left alone, so a test that needs the evaluate or auto-update controls must also
// set one.
void makeReady(MDArrayViewer &viewer, bool complete)
{
    viewer.setBusy(false);
    viewer.setDataComplete(complete);
}

} // namespace

void TestMDArrayViewer::newWindowIsDisabledUntilNotBusy()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    QCOMPARE(viewer.objectName(), QStringLiteral("MDArrayViewer"));
    QVERIFY(viewer.isBusy());
    QVERIFY(!viewer.isDataComplete());
    // These depend on the viewer being idle, on its data or on text being present, and a new
    // viewer has none of the three.
    const QList<QWidget *> disabled {viewer.evaluateButton,
                                     viewer.cancelButton,
                                     viewer.mArrayExpression,
                                     viewer.autoUpdateCheckBox,
                                     viewer.filterCheckBox,
                                     viewer.filterLineEdit,
                                     viewer.tab2};
    // The object name goes into the failure message, since the line number alone would not tell
    // which widget of the list failed.
    for (QWidget *widget : disabled)
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    QVERIFY(!viewer.gotoAction()->isEnabled());
    QVERIFY(!viewer.visualizeAction()->isEnabled());
    QVERIFY(!viewer.exportAction()->isEnabled());
    // These four depend on neither flag, so the user can still get help, change the layout or
    // close the window during a long evaluation.
    QVERIFY(viewer.alignStackFrames->isEnabled());
    QVERIFY(viewer.helpPushButton->isEnabled());
    QVERIFY(viewer.closeButton->isEnabled());
    QVERIFY(viewer.fullWindowAction()->isEnabled());

    // Being idle is not enough for every control. The filter text also waits for its check box,
    // cancel works only while busy, and evaluate and auto-update need an expression.
    viewer.setBusy(false);
    QVERIFY(viewer.mArrayExpression->isEnabled());
    QVERIFY(viewer.filterCheckBox->isEnabled());
    QVERIFY(!viewer.filterLineEdit->isEnabled());
    QVERIFY(!viewer.cancelButton->isEnabled());
    // No text yet.
    QVERIFY(!viewer.evaluateButton->isEnabled());
    QVERIFY(!viewer.autoUpdateCheckBox->isEnabled());
}

void TestMDArrayViewer::evaluateNeedsTextAndIdleness()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    QSignalSpy ready(&viewer, &MDArrayViewer::ready);
    viewer.setBusy(false);
    viewer.mArrayExpression->setExpression(QStringLiteral("a[$i]"));
    QVERIFY(viewer.evaluateButton->isEnabled());
    // The signal may be emitted several times on the way, so only the last value is compared, not
    // the number of emissions.
    QVERIFY(!ready.isEmpty());
    QCOMPARE(ready.last().at(0).toBool(), true);
    viewer.setBusy(true);
    QVERIFY(!viewer.evaluateButton->isEnabled());
    QVERIFY(viewer.cancelButton->isEnabled());
    // The viewer is never shown in this test, so isVisible would be false here. isVisibleTo asks
    // whether the bar would appear if the viewer did.
    QVERIFY(viewer.progressBar->isVisibleTo(&viewer));
    QCOMPARE(viewer.progressBar->value(), 0);
    // The fraction becomes a whole percentage by cutting off, not rounding: 0.427 is 42.7 percent
    // and shows as 42, not 43.
    viewer.setProgress(0.427);
    QCOMPARE(viewer.progressBar->value(), 42);
    QCOMPARE(ready.last().at(0).toBool(), false);
}

void TestMDArrayViewer::evaluateRemembersTheExpression()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    QSignalSpy evaluate(&viewer, &MDArrayViewer::evaluateClicked);
    viewer.setBusy(false);
    // The slot is called directly because a disabled button would swallow the click. This shows
    // that the slot itself refuses, first for lack of text and then, below, because the viewer is
    // busy.
    viewer.onEvaluateClicked();
    QCOMPARE(evaluate.size(), 0);

    viewer.mArrayExpression->setExpression(QStringLiteral("a[$i][$j]"));
    viewer.setBusy(true);
    viewer.onEvaluateClicked();
    QCOMPARE(evaluate.size(), 0);

    viewer.setBusy(false);
    // Starting from the statistics tab makes the switch back to the data tab observable; on a new
    // viewer the data tab is already current.
    viewer.tabWidget->setCurrentWidget(viewer.tab2);
    QTest::mouseClick(viewer.evaluateButton, Qt::LeftButton);
    QCOMPARE(evaluate.size(), 1);
    QCOMPARE(viewer.tabWidget->currentWidget(), viewer.dataTab);
    QCOMPARE(viewer.lastEvaluatedArrayExpression().getExpression(), QStringLiteral("a[$i][$j]"));
}

void TestMDArrayViewer::autoUpdateLocksTheEditor()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    // The viewer has to be shown, because the visibility checks below would fail on a window that
    // never was.
    viewer.show();
    viewer.mArrayExpression->setExpression(QStringLiteral("a[$i]"));
    makeReady(viewer, true);
    QVERIFY(viewer.autoUpdateCheckBox->isEnabled());
    // The spy is created after the set-up, so the single emission it counts comes from ticking the
    // box.
    QSignalSpy toggled(&viewer, &MDArrayViewer::autoUpdateToggled);
    viewer.autoUpdateCheckBox->setChecked(true);
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled[0].at(0).toBool(), true);
    QVERIFY(!viewer.mArrayExpression->isEnabled());
    QVERIFY(!viewer.evaluateButton->isEnabled());
    QVERIFY(!viewer.filterCheckBox->isEnabled());
    // The mask strips the hint bits and leaves the window type. The types must be compared whole,
    // since Qt::Dialog (0x3) contains the bit of Qt::Window (0x1) and a plain bit test would not
    // tell them apart.
    QCOMPARE(viewer.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    // Changing the kind of window hides it; it is shown again.
    QVERIFY(viewer.isVisible());

    viewer.autoUpdateCheckBox->setChecked(false);
    QVERIFY(viewer.mArrayExpression->isEnabled());
    QVERIFY(viewer.evaluateButton->isEnabled());
    QCOMPARE(viewer.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(viewer.isVisible());
}

void TestMDArrayViewer::busyKeepsGotoButNotExport()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    makeReady(viewer, true);
    QVERIFY(viewer.exportAction()->isEnabled());
    QVERIFY(viewer.visualizeAction()->isEnabled());
    // Going to an element needs only complete data, so it survives the busy flag. Export,
    // visualize and auto-update need an idle viewer as well.
    viewer.setBusy(true);
    QVERIFY(viewer.gotoAction()->isEnabled());
    QVERIFY(!viewer.exportAction()->isEnabled());
    QVERIFY(!viewer.visualizeAction()->isEnabled());
    QVERIFY(!viewer.autoUpdateCheckBox->isEnabled());
    viewer.setDataComplete(false);
    QVERIFY(!viewer.gotoAction()->isEnabled());
}

void TestMDArrayViewer::statisticsTabFollowsTheData()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    QSignalSpy selected(&viewer, &MDArrayViewer::statisticsSelected);
    viewer.setBusy(false);
    // Without complete data the statistics page cannot be chosen, and the helper reports this by
    // returning false.
    QVERIFY(!viewer.switchToStatisticsForTest());
    viewer.setDataComplete(true);
    viewer.setBusy(true);
    QVERIFY(viewer.switchToStatisticsForTest());
    QCOMPARE(viewer.tabWidget->currentWidget(), viewer.tab2);
    // Chosen while busy: nothing asked.
    QCOMPARE(selected.size(), 0);
    // Go back to the data tab first: selecting a tab that is already current is no change, so the
    // second switch would have nothing to report.
    viewer.tabWidget->setCurrentWidget(viewer.dataTab);
    viewer.setBusy(false);
    QVERIFY(viewer.switchToStatisticsForTest());
    QCOMPARE(selected.size(), 1);
    QCOMPARE(viewer.getStatisticsList(), viewer.statisticsList);
}

void TestMDArrayViewer::filter_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("checked with text") << true << "$value > 0" << true;
    QTest::newRow("checked and empty") << true << "" << false;
    // The expected value is true only when the box is ticked and the text is not empty; each false
    // row breaks one of the two conditions.
    QTest::newRow("text but unchecked") << false << "$value > 0" << false;
}

void TestMDArrayViewer::filter()
{
    QFETCH(bool, checked);
    QFETCH(QString, text);
    QFETCH(bool, filtered);
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    viewer.setBusy(false);
    viewer.filterCheckBox->setChecked(checked);
    QCOMPARE(viewer.filterLineEdit->isEnabled(), checked);
    // Setting text from code works on a disabled line edit too, which the unchecked row relies on.
    viewer.filterLineEdit->setText(text);
    QCOMPARE(viewer.isFiltered(), filtered);
    // getFilter gives the text even when the filter is not in force, so a caller must ask
    // isFiltered before applying it.
    QCOMPARE(viewer.getFilter(), text);

    // setFilter drives the check box as well as the text: an empty string unticks it and any other
    // text ticks it, whichever state the row left behind.
    viewer.setFilter(QString());
    QVERIFY(!viewer.filterCheckBox->isChecked());
    QVERIFY(viewer.filterLineEdit->text().isEmpty());
    viewer.setFilter(QStringLiteral("$value == 1234"));
    QVERIFY(viewer.filterCheckBox->isChecked());
    QVERIFY(viewer.isFiltered());
}

void TestMDArrayViewer::fullWindowHidesTheTop()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    viewer.show();
    QSignalSpy resized(&viewer, &MDArrayViewer::windowResized);
    // Noted before the toggle, because the signal is expected to carry these same values after the
    // top part has been hidden.
    const QSize size = viewer.size();
    viewer.fullWindowAction()->trigger();
    QVERIFY(!viewer.top->isVisible());
    QCOMPARE(resized.size(), 1);
    QCOMPARE(resized[0].at(0).toInt(), size.width());
    QCOMPARE(resized[0].at(1).toInt(), size.height());
    viewer.fullWindowAction()->trigger();
    QVERIFY(viewer.top->isVisible());
    QCOMPARE(resized.size(), 2);
}

void TestMDArrayViewer::visualizeWithoutOpenGLSaysSo()
{
    // This program shares no OpenGL context (none was asked for before the
    // application was made).
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    makeReady(viewer, true);
    QSignalSpy visualise(&viewer, &MDArrayViewer::visualiseData);
    QString title;
    QString text;
    // Must be registered before the trigger, which does not return until the box is closed. The
    // strings are captured by reference and outlive that call.
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    viewer.visualizeAction()->trigger();
    QCOMPARE(title, QStringLiteral("OpenGL not detected"));
    QVERIFY(text.contains(QStringLiteral("3D display uses OpenGL")));
    QVERIFY(text.contains(QStringLiteral("LD_LIBRARY_PATH")));
    QCOMPARE(visualise.size(), 0);
}

void TestMDArrayViewer::gotoDialogShowsTheExample_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestMDArrayViewer::gotoDialogShowsTheExample()
{
    QFETCH(bool, accept);
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    viewer.setDimensionsExample(QStringLiteral("$i, $j"), QStringLiteral("1, 2"));
    QSignalSpy gotoElement(&viewer, &MDArrayViewer::gotoElement);
    QString label;
    QString title;
    // The handler types a subscript in both rows, so the cancelled row proves that the entered
    // text is dropped and not merely missing.
    answerNextModal<QInputDialog>(this, [&](QInputDialog *dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        dialog->setTextValue(QStringLiteral("3, 4"));
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    viewer.showGotoElementDialog();
    QCOMPARE(title, QStringLiteral("Go To Subscript"));
    QCOMPARE(label,
             QStringLiteral("Enter the subscript of the element you want to go to in $i, "
                            "$j format:\ne.g.: 1, 2"));
    QCOMPARE(gotoElement.size(), accept ? 1 : 0);
    if (accept)
        QCOMPARE(gotoElement[0].at(0).toString(), QStringLiteral("3, 4"));
}

void TestMDArrayViewer::helpPages()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    QSignalSpy help(&viewer, &MDArrayViewer::launchAssistant);
    QTest::mouseClick(viewer.helpPushButton, Qt::LeftButton);
    auto *daHelp = viewer.mArrayExpression->findChild<QLabel *>(QStringLiteral("daHelpLabel"));
    QVERIFY(daHelp);
    // Emitting the label's own signal stands in for a click on the link, whose position inside the
    // text would be awkward to compute.
    emit daHelp->linkActivated(QStringLiteral("#help"));
    // Checked before indexing, since reading past the end of the spy's list would stop the whole
    // program instead of failing one test.
    QVERIFY(help.size() >= 2);
    QCOMPARE(help[0].at(0).toString(),
             QStringLiteral("kiv/variables_and_data/multi_dimensional_array_viewer.html"
                            "#multi-dimensional-array-viewer-mda"));
    QCOMPARE(help[1].at(0).toString(),
             QStringLiteral("kiv/variables_and_data/multi_dimensional_array_viewer.html"
                            "#distributed-arrays"));
}

void TestMDArrayViewer::closingWhileBusyCancels()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    viewer.show();
    QSignalSpy cancel(&viewer, &MDArrayViewer::cancelClicked);
    // A new viewer is busy, so this close counts as a cancel. The second close happens when idle
    // and must leave the count at 1.
    viewer.close();
    QCOMPARE(cancel.size(), 1);
    viewer.show();
    viewer.setBusy(false);
    viewer.close();
    QCOMPARE(cancel.size(), 1);
}

void TestMDArrayViewer::showsTwoTabsAndKeepsThePreview()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    QCOMPARE(viewer.tabWidget->count(), 2);
    QCOMPARE(viewer.tabWidget->currentWidget(), viewer.dataTab);
    // The ampersand marks the keyboard shortcut and is part of the tab text, so it has to be in
    // the expected string.
    QCOMPARE(viewer.tabWidget->tabText(0), QStringLiteral("Data Ta&ble"));
    QCOMPARE(viewer.tabWidget->tabText(1), QStringLiteral("&Statistics"));
    QVERIFY(viewer.findChild<MDAPreviewWidget *>(QStringLiteral("mPreviewWidget")));
    QVERIFY(viewer.getDataTable());
    QCOMPARE(viewer.getDataTable()->objectName(), QStringLiteral("dataTable"));
    QCOMPARE(viewer.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(!viewer.isModal());
}

void TestMDArrayViewer::droppedVariableBecomesTheExpression()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    viewer.setBusy(false);
    QMimeData data;
    data.setData(VariableDrag::VariableMimeType, VariableDrag::encodedData(QStringLiteral("grid")));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and be inspected on the next line.
    QCoreApplication::sendEvent(&viewer, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &drop);
    QCOMPARE(viewer.expressionText(), QStringLiteral("grid"));

    // Plain text is no variable: refused, the editor keeps its text.
    QMimeData text;
    text.setText(QStringLiteral("other"));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Start from the ignored state, so that an accepted event afterwards can only be the viewer's
    // doing.
    refused.ignore();
    QCoreApplication::sendEvent(&viewer, &refused);
    // Compared with canDecode and not with a fixed false, which ties the viewer's answer to the
    // same test that recognises a variable.
    QCOMPARE(refused.isAccepted(), VariableDrag::canDecode(&text));
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMDArrayViewer)
#include "tst_mdarrayviewer.moc"
