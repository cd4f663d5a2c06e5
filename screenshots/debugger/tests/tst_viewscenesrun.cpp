// The view scenes taken one after the other in one run, as a run of "all"
// takes them: each writes its picture, and the scenes before it leave
// nothing that stops it.
#include "screenshots/debugger/kivscreenshots.h"

#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::runScenes;

namespace {

// Every picture of the whole run, at the size its scene gives it.
const QMap<QString, QSize> &pictureSizes()
{
    static const QMap<QString, QSize> sizes {
        {"CodeViewerTipGroup.png", {243, 93}},
        {"CodeViewerTipProcess.png", {243, 93}},
        {"CodeViewerTipThread.png", {198, 60}},
        {"Find.png", {456, 33}},
        {"kiv_2d_array_c.png", {256, 392}},
        {"kiv_2d_array_fortran.png", {256, 392}},
        {"kiv_add_breakpoint_dialog.png", {384, 746}},
        {"kiv_assembly_debug_mode_button.png", {445, 39}},
        {"kiv_breakpoints_tab.png", {732, 154}},
        {"kiv_breakpoints_tab_fortran.png", {732, 154}},
        {"kiv_complex_numbers_fortran.png", {250, 245}},
        {"kiv_cuda_psv.png", {700, 250}},
        {"kiv_disassembly_dialog.png", {722, 536}},
        {"kiv_edit_type_window.png", {394, 199}},
        {"kiv_edit_variables.png", {502, 229}},
        {"kiv_evaluate_expressions.png", {250, 197}},
        {"kiv_find_files_or_functions.png", {552, 324}},
        {"kiv_find_in_files.png", {804, 530}},
        {"kiv_focus_control_options.png", {418, 29}},
        {"kiv_intel_xe_psv.png", {750, 250}},
        {"kiv_kpv.png", {732, 227}},
        {"kiv_kpv_multiple_kernels.png", {732, 227}},
        {"kiv_locals_tab.png", {256, 392}},
        {"kiv_lum_file_edited_warning.png", {160, 31}},
        {"kiv_parallel_stack_view.png", {242, 134}},
        {"kiv_psv_highlight.png", {418, 85}},
        {"kiv_psv_tooltip.png", {482, 165}},
        {"kiv_raw_command.png", {805, 318}},
        {"kiv_registers_tab.png", {280, 93}},
        {"kiv_rocm_psv.png", {700, 250}},
        {"kiv_stacks_tab.png", {805, 131}},
        {"kiv_view_as_vector.png", {322, 140}},
        {"kiv_watchpoints_view.png", {732, 154}}};
    return sizes;
}

} // namespace

class tst_ViewScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun();
};

void tst_ViewScenesRun::wholeRun()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic.get());
    const QStringList &scenes = scenerun::viewScenes();
    QCOMPARE(scenes.size(), 33);
    QStringList messages;
    QElapsedTimer timer;
    timer.start();

    const int status = runScenes(script, scenes.join(QLatin1Char(',')), &messages);

    qDebug("33 scenes in %lld ms", timer.elapsed());
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    // Each picture as its scene makes it, none of them blank.
    const QStringList faults = scenerun::pictureFaults(work.path(), pictureSizes());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files).size(), 33);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
}

QTEST_MAIN(tst_ViewScenesRun)
#include "tst_viewscenesrun.moc"
