/*
 * Drives an array viewer through the controller's process signals and reads the result from the
 * viewer's actor, which marks cells dirty when they are due for a new fetch. Each step first fills
 * the slice so that it is wholly up to date, then emits a signal by hand and checks whether the
 * region turned dirty. No process really runs.
 */
#include "debugger/mainwindow/kivmaingui.h"
#include "groupsession.h"

#include "common/mainwindow/mainwindow.h"
#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"

#include <QtTest>

// An array viewer opened by the debugger window follows process changes and
// runs only while its Auto-update is on.
class TestKIVMainGUIArrayViewer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void autoUpdateFollowsRunsWhileOn();
};

namespace {

// A slice of 2 by 2 cells, all fetched.
void fill(MDArrayActor *actor)
{
    const ArrayExpression expression(QStringLiteral("a[$i][$j]"),
                                     {QStringLiteral("i"), QStringLiteral("j")}, 0, {0, 0},
                                     {1, 1}, {}, {}, {}, {}, {0, 1}, false);
    // A failed check here returns from fill() alone; the calling test goes on.
    QVERIFY(actor->prepareTableFor(expression));
    ArrayResponse response;
    // The bounds are inclusive: {0, 0} to {1, 1} is 2 by 2, hence four values.
    ArrayBlock block(0, {0, 0}, {1, 1});
    block.addElements({0, 0}, {1, 1}, QStringList{"1", "2", "3", "4"}, false);
    response.addBlock(block);
    actor->populateTable(&response);
    QVERIFY(!actor->isRegionDirty(0, 0, 1, 1));
}

} // namespace

void TestKIVMainGUIArrayViewer::cleanup()
{
    MainWindow::destroyWindow();
}

void TestKIVMainGUIArrayViewer::autoUpdateFollowsRunsWhileOn()
{
    GroupSession session;
    KIVMainGUI logic(*MainWindow::getWindow(), nullptr);
    logic.init();
    MDArrayActor *actor = logic.openMDArrayViewer();
    QVERIFY(actor);

    // Off: a run of the current process leaves the slice alone.
    fill(actor);
    emit logic.currentProcessJustPlayed();
    QVERIFY(!actor->isRegionDirty(0, 0, 1, 1));

    actor->viewer()->setBusy(false);
    actor->viewer()->setDataComplete(true);
    actor->viewer()->autoUpdateCheckBox->setChecked(true);
    emit logic.currentProcessJustPlayed();
    QVERIFY(actor->isRegionDirty(0, 0, 1, 1));
    // Without a refill the region would still be dirty from the previous signal, and the check
    // after the stop would prove nothing.
    fill(actor);
    emit logic.currentProcessStopped();
    QVERIFY(actor->isRegionDirty(0, 0, 1, 1));

    actor->viewer()->autoUpdateCheckBox->setChecked(false);
    fill(actor);
    emit logic.currentProcessJustPlayed();
    emit logic.currentProcessStopped();
    QVERIFY(!actor->isRegionDirty(0, 0, 1, 1));
}

QTEST_MAIN(TestKIVMainGUIArrayViewer)
#include "tst_kivmainguiarrayviewer.moc"
