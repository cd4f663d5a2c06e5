// The dialog scenes taken one after the other in one run, as a run of "all"
// takes them, the attach scans over the scripted remote-exec: each writes
// its picture, and the scenes before it leave nothing that stops it.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/utils/zorvaneglobals.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/scriptedscanhosts.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every picture of the whole run, at the size its scene gives it.
const QMap<QString, QSize> &pictureSizes()
{
    static const QMap<QString, QSize> sizes {
        {"apx_options_queue.png", {805, 594}},
        {"apx_queue_parameters_template_variables.png", {402, 344}},
        {"apx_set_mpi_options.png", {1000, 715}},
        {"apx_set_mpi_run.png", {554, 529}},
        {"kiv_attach_dialog.png", {668, 529}},
        {"kiv_attaching_with_open_mpi.png", {656, 179}},
        {"kiv_brisk_launch_run_dialog.png", {556, 553}},
        {"kiv_cuda_gpu_devices_tab.png", {502, 223}},
        {"kiv_evaluate_invalid_pointer_details.png", {805, 143}},
        {"kiv_evaluate_pointer_details.png", {805, 285}},
        {"kiv_gpu_attach_dialog.png", {666, 505}},
        {"kiv_gpu_thread_selector.png", {805, 28}},
        {"kiv_hosts_window.png", {407, 586}},
        {"kiv_logbook_compare.png", {805, 341}},
        {"kiv_logbook_example_debug_session.png", {805, 647}},
        {"kiv_manual_launch_progress.png", {793, 145}},
        {"kiv_manual_launch_window.png", {556, 529}},
        {"kiv_mda_data.png", {805, 609}},
        {"kiv_memory_debugging_options.png", {576, 624}},
        {"kiv_message_queues.png", {805, 798}},
        {"kiv_mpi_rank_error.png", {402, 308}},
        {"kiv_open_core_files_window.png", {642, 415}},
        {"kiv_options_submit_custom_mpi.png", {805, 428}},
        {"kiv_options_submit_template_file.png", {805, 428}},
        {"kiv_rocm_gpu_devices_tab.png", {502, 223}},
        {"kiv_run_dialog_multi_process.png", {556, 600}},
        {"kiv_run_dialog_single_process.png", {556, 553}},
        {"kiv_signal_dispositions_dialog.png", {490, 534}},
        {"kiv_welcome.png", {1232, 914}},
        {"mmult_kiv_run.png", {556, 553}},
        {"OptionsAppearance.png", {805, 428}},
        {"OptionsEditor.png", {805, 428}},
        {"strix_remote_connections_dialog.png", {402, 324}},
        {"strix_remote_launch_configure.png", {443, 162}},
        {"strix_remote_launch_settings.png", {805, 439}},
        {"strix_reverse_connect_request.png", {535, 192}}};
    return sizes;
}

} // namespace

class tst_DialogScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun();
};

void tst_DialogScenesRun::wholeRun()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ZorvaneGlobalsFixture globals;
    ScriptedScanHosts hosts(globals.globals()->resourcesPath() + QStringLiteral("/scripts"));
    QVERIFY(hosts.isValid());
    DebuggerWindow window;
    ScriptedLaunchHost launcher;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const QString nodes = window.config->getNodeListFile(false);
    KIVScreenshots script(main, window.logic.get());
    const QStringList &scenes = scenerun::dialogScenes();
    QCOMPARE(scenes.size(), 35);
    QStringList messages;
    QElapsedTimer timer;
    timer.start();

    const int status = scenerun::runScenes(script, scenes.join(QLatin1Char(',')), &messages);

    qDebug("35 scenes in %lld ms", timer.elapsed());
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    // Each picture as its scene makes it, none of them blank.
    const QStringList faults = scenerun::pictureFaults(work.path(), pictureSizes());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const QStringList pictures = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    // What the scenes borrowed is back: the node list file, no process left.
    QCOMPARE(window.config->getNodeListFile(false), nodes);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QStringList expected {
        "OptionsAppearance.png", "OptionsEditor.png", "apx_options_queue.png",
        "apx_queue_parameters_template_variables.png", "apx_set_mpi_options.png",
        "apx_set_mpi_run.png", "kiv_attach_dialog.png", "kiv_attaching_with_open_mpi.png",
        "kiv_brisk_launch_run_dialog.png", "kiv_cuda_gpu_devices_tab.png",
        "kiv_evaluate_invalid_pointer_details.png", "kiv_evaluate_pointer_details.png",
        "kiv_gpu_attach_dialog.png", "kiv_gpu_thread_selector.png", "kiv_hosts_window.png",
        "kiv_logbook_compare.png", "kiv_logbook_example_debug_session.png",
        "kiv_manual_launch_progress.png", "kiv_manual_launch_window.png", "kiv_mda_data.png",
        "kiv_memory_debugging_options.png", "kiv_message_queues.png", "kiv_mpi_rank_error.png",
        "kiv_open_core_files_window.png", "kiv_options_submit_custom_mpi.png",
        "kiv_options_submit_template_file.png", "kiv_rocm_gpu_devices_tab.png",
        "kiv_run_dialog_multi_process.png", "kiv_run_dialog_single_process.png",
        "kiv_signal_dispositions_dialog.png", "kiv_welcome.png", "mmult_kiv_run.png",
        "strix_remote_connections_dialog.png", "strix_remote_launch_configure.png",
        "strix_remote_launch_settings.png", "strix_reverse_connect_request.png"};
    expected.sort();
    QStringList sorted = pictures;
    sorted.sort();
    QCOMPARE(sorted, expected);
    // Framed pictures are at most 805 wide; the welcome page and the plain
    // pictures of a dialog keep their own widths.
    const QStringList plain {"kiv_welcome.png", "kiv_gpu_attach_dialog.png", "apx_set_mpi_run.png",
                             "apx_set_mpi_options.png"};
    for (const QString &name : pictures) {
        const QImage image(work.filePath(name));
        QVERIFY2(!image.isNull(), qPrintable(name));
        if (name == QLatin1String("kiv_welcome.png"))
            QCOMPARE(image.width(), 1232);
        else if (!plain.contains(name))
            QVERIFY2(image.width() <= 805, qPrintable(name));
    }
}

QTEST_MAIN(tst_DialogScenesRun)
#include "tst_dialogscenesrun.moc"
