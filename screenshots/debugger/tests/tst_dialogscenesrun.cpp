// The dialog scenes taken one after the other in one run, as a run of "all"
// takes them, the attach scans over the scripted remote-exec: each shows its
// subject whole, and gives the picture it gives when run alone, so no scene
// leaves anything behind that changes a later one.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/session/morphable.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/showntexts.h"
#include "testing/copytree.h"
#include "testing/scriptedscanhosts.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using showntexts::Shown;
using showntexts::shownTexts;

// The rows of the made-up frame's title bar, whose scaled-down glyph
// outlines may come out a few levels apart from one window to the next.
constexpr int TitleRows = 22;

// What each picture must show whole: texts of the scene's made-up data and
// of the window it pictures, as the widgets show them (mnemonics dropped).
const QMap<QString, QStringList> &subjectTexts()
{
    static const QMap<QString, QStringList> texts {
        {"attachDialog", {"List of all processes", "Attach to listed processes"}},
        {"gpuAttachDialog", {"Off", "CUDA", "ROCm", "Intel Xe", "List of all processes"}},
        {"hostsWindow", {"host1", "host2", "host3", "host4"}},
        {"mpiAttachDialog", {"mpirun", "10407", "/openmpi/mpirun", "10409", "10418",
                             "/home/user/hello_c"}},
        {"gpuThreadSelector", {"GPU Threads (zarro)", "Grid size: 8x1x1 Block size: 64x1x1"}},
        {"gpuRocmDevicesTab", {"vega20", "240", "2400"}},
        {"gpuCudaDevicesTab", {"GV100GL-A", "sm_70", "80", "256"}},
        {"invalidPointerDetails", {"ptrToLocal"}},
        {"manualLaunch1", {"Run"}},
        {"manualLaunchProgress", {"Waiting for you to start the job..."}},
        {"memoryDebuggerOptions", {"OK", "Cancel"}},
        {"messageQueues", {"Process Groups", "MPI COMMUNICATOR 5 CREATE FROM 0"}},
        {"mpiRankWarning", {}},
        {"queueParameters", {"Account", "user", "Job Class", "general"}},
        {"runDialogMultiproc", {"/home/user/kiv/examples/hello", "sleepy"}},
        {"kivBriskLaunch", {"Command:", "mpirun -np 4 examples/wave_c"}},
        {"runDialogMPIDetails", {"/home/user/strix/examples/hello_c", "Open MPI"}},
        {"runDialogSingleProc", {"/home/user/kiv/examples/simple"}},
        {"validPointerDetails", {"global_string"}},
        {"welcomeDialog", {}},
        {"signalDispositionsDialog", {"OK", "Cancel"}},
        {"logbook", {"Logbook Files Comparison"}},
        {"mdaData", {"tables[$i][$j]"}},
        {"optionsQueue", {"/home/user/tavrel/strix/templates/mytemplate.qtf", "llsubmit",
                          "llcancel JOB_ID_TAG", "llq"}},
        {"optionsMpi", {"MPI/UPC Implementation:"}},
        {"optionsEditor", {"Code Viewer"}},
        {"optionsAppearance", {"Appearance"}},
        {"optionsTemplateFile", {"Submission template file:",
                                 "/home/user/tavrel/strix/templates/mytemplate.qtf"}},
        {"optionsSubmitCommand", {"Job Submission"}},
        {"remoteConnectionsDialog", {"Add", "Edit", "Close", "login via gateway"}},
        {"remoteLaunchOptions", {"login via gateway", "/opt/tavrel/strix",
                                 "/home/user/.zorvane/remote-script"}},
        {"remoteLaunchCombo", {}},
        {"reverseConnectRequest", {"from node042 for Tavrel KIV.",
                                   "--connect mpirun -n 512 ./examples/wave_f",
                                   "Accept", "Reject"}},
        {"kivCoreDialog", {"/home/user/examples/a.out", "/home/user/core.1234",
                           "/home/user/core.4567"}},
        {"workedExample_mmult_kiv_run", {"Command:", "mpirun -n 8 ./mmult_c"}}};
    return texts;
}

// The pictures of the scenes, by the scene that writes them.
const QMap<QString, QStringList> &scenePictures()
{
    static const QMap<QString, QStringList> pictures {
        {"attachDialog", {"kiv_attach_dialog.png"}},
        {"gpuAttachDialog", {"kiv_gpu_attach_dialog.png"}},
        {"hostsWindow", {"kiv_hosts_window.png"}},
        {"mpiAttachDialog", {"kiv_attaching_with_open_mpi.png"}},
        {"gpuThreadSelector", {"kiv_gpu_thread_selector.png"}},
        {"gpuRocmDevicesTab", {"kiv_rocm_gpu_devices_tab.png"}},
        {"gpuCudaDevicesTab", {"kiv_cuda_gpu_devices_tab.png"}},
        {"invalidPointerDetails", {"kiv_evaluate_invalid_pointer_details.png"}},
        {"manualLaunch1", {"kiv_manual_launch_window.png"}},
        {"manualLaunchProgress", {"kiv_manual_launch_progress.png"}},
        {"memoryDebuggerOptions", {"kiv_memory_debugging_options.png"}},
        {"messageQueues", {"kiv_message_queues.png"}},
        {"mpiRankWarning", {"kiv_mpi_rank_error.png"}},
        {"queueParameters", {"apx_queue_parameters_template_variables.png"}},
        {"runDialogMultiproc", {"kiv_run_dialog_multi_process.png"}},
        {"kivBriskLaunch", {"kiv_brisk_launch_run_dialog.png"}},
        {"runDialogMPIDetails", {"apx_set_mpi_run.png"}},
        {"runDialogSingleProc", {"kiv_run_dialog_single_process.png"}},
        {"validPointerDetails", {"kiv_evaluate_pointer_details.png"}},
        {"welcomeDialog", {"kiv_welcome.png"}},
        {"signalDispositionsDialog", {"kiv_signal_dispositions_dialog.png"}},
        {"logbook", {"kiv_logbook_compare.png", "kiv_logbook_example_debug_session.png"}},
        {"mdaData", {"kiv_mda_data.png"}},
        {"optionsQueue", {"apx_options_queue.png"}},
        {"optionsMpi", {"apx_set_mpi_options.png"}},
        {"optionsEditor", {"OptionsEditor.png"}},
        {"optionsAppearance", {"OptionsAppearance.png"}},
        {"optionsTemplateFile", {"kiv_options_submit_template_file.png"}},
        {"optionsSubmitCommand", {"kiv_options_submit_custom_mpi.png"}},
        {"remoteConnectionsDialog", {"strix_remote_connections_dialog.png"}},
        {"remoteLaunchOptions", {"strix_remote_launch_settings.png"}},
        {"remoteLaunchCombo", {"strix_remote_launch_configure.png"}},
        {"reverseConnectRequest", {"strix_reverse_connect_request.png"}},
        {"kivCoreDialog", {"kiv_open_core_files_window.png"}},
        {"workedExample_mmult_kiv_run", {"mmult_kiv_run.png"}}};
    return pictures;
}

// The scenes whose pictures hold this machine's own processes, which change
// between two scans.
const QStringList &liveScenes()
{
    static const QStringList scenes {"attachDialog", "gpuAttachDialog"};
    return scenes;
}

// The scenes that scan hosts for processes, over the scripted ones.
const QStringList &scanningScenes()
{
    static const QStringList scenes {"attachDialog", "gpuAttachDialog", "mpiAttachDialog"};
    return scenes;
}

// The texts each scene's widgets showed at their last paint (a picture is a
// grab, which paints what it grabs), by scene.
class SceneTexts : public QObject
{
public:
    SceneTexts() { QCoreApplication::instance()->installEventFilter(this); }
    ~SceneTexts() override { QCoreApplication::instance()->removeEventFilter(this); }

    void begin(const QString &scene) { mScene = scene; }

    // What the scene showed whole, and what it showed cut only.
    QSet<QString> whole(const QString &scene) const
    {
        QSet<QString> texts;
        for (const Shown &shown : mShown.value(scene))
            for (const QString &text : shown.whole)
                texts.insert(text);
        return texts;
    }
    QSet<QString> cut(const QString &scene) const
    {
        QSet<QString> texts;
        for (const Shown &shown : mShown.value(scene))
            for (const QString &text : shown.cut)
                texts.insert(text);
        return texts - whole(scene);
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() && !mScene.isEmpty())
            mShown[mScene][object] = shownTexts(static_cast<QWidget *>(object));
        return QObject::eventFilter(object, event);
    }

private:
    QString mScene;
    QHash<QString, QHash<QObject *, Shown>> mShown;
};

// The faults of the scene's texts: each text of its subject shown whole.
QStringList textFaults(const SceneTexts &texts, const QString &scene)
{
    QStringList faults;
    const QSet<QString> whole = texts.whole(scene);
    const QSet<QString> cut = texts.cut(scene);
    for (const QString &text : subjectTexts().value(scene)) {
        bool found = false;
        for (const QString &shown : whole)
            found = found || shown.contains(text);
        if (found)
            continue;
        QStringList cutShown;
        for (const QString &shown : cut)
            if (shown.contains(text))
                cutShown << shown;
        faults << QStringLiteral("%1 does not show \"%2\" whole%3")
                      .arg(scene, text,
                           cutShown.isEmpty() ? QString()
                                              : QStringLiteral(" (cut: ") + cutShown.join(", ") + ')');
    }
    return faults;
}

// Where two pictures of one size differ outside the framed title row: the
// rectangle of the differing pixels and their number.
QString differences(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QString();
    QRect where;
    qint64 count = 0;
    scenerun::forDifferingPixels(a, b, TitleRows, [&where, &count](int x, int y) {
        where |= QRect(x, y, 1, 1);
        ++count;
    });
    return QStringLiteral(": %1 pixels in %2,%3 %4x%5")
        .arg(count)
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height());
}

// The scene failures the run reported.
QStringList failures(const QStringList &messages)
{
    QStringList failed;
    for (const QString &message : messages)
        if (message.startsWith(QLatin1String("Screenshot scene ")))
            failed << message;
    return failed;
}

// The hosts and the launcher an attach scan reads, in an installation of
// their own that holds the editor's colour schemes of the one it stands in
// for, so the other scenes read what they read without it.
struct ScanSetup
{
    ScanSetup()
        : installed(Singleton<ZorvaneGlobals>::instance()->resourcesPath())
        , hosts(globals.globals()->resourcesPath() + QStringLiteral("/scripts"))
        , styled(copyTree(installed + QStringLiteral("/styles"),
                          globals.globals()->resourcesPath() + QStringLiteral("/styles")))
    {
    }
    bool isValid() const { return globals.isValid() && hosts.isValid() && styled; }

    const QString installed;
    ZorvaneGlobalsFixture globals;
    ScriptedScanHosts hosts;
    const bool styled;
};

struct Session
{
    DebuggerWindow window;
    MainWindow *main = window.show();
};

} // namespace

class tst_DialogScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeRunAsTheSingleScenes();
};

// The process readied as the program's before the scripted hosts take the
// installation's scripts directory: readying it later would put the build
// tree's installation back over theirs.
void tst_DialogScenesRun::initTestCase()
{
    prepareSceneProcess();
    // A blinking text cursor (the run dialog's focused application field)
    // would make the two pictures of one dialog differ by the time they
    // were taken.
    QApplication::setCursorFlashTime(0);
}

void tst_DialogScenesRun::wholeRunAsTheSingleScenes()
{
    QTemporaryDir work;
    // Both runs' pictures kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        work.setAutoRemove(false);
        qDebug("pictures in %s", qPrintable(work.path()));
    }
    const QString previous = QDir::currentPath();
    const QStringList &scenes = scenerun::dialogScenes();
    QCOMPARE(scenes.size(), 35);
    QCOMPARE(scenePictures().keys().size(), scenes.size());
    // The run scans hosts in its attach scenes.
    auto scan = std::make_unique<ScanSetup>();
    QVERIFY(scan->isValid());

    const QString whole = work.filePath(QStringLiteral("whole"));
    QVERIFY(QDir().mkpath(whole));
    QVERIFY(QDir::setCurrent(whole));
    SceneTexts texts;
    QStringList messages;
    int status = -1;
    bool unlockedAfterQueues = false;
    {
        Session session;
        QVERIFY(QTest::qWaitForWindowExposed(session.main));
        const QString nodes = session.window.config->getNodeListFile(false);
        KIVScreenshots script(session.main, session.window.logic);
        QElapsedTimer timer;
        timer.start();
        status = scenerun::runScenes(script, scenes.join(QLatin1Char(',')), &messages, {}, 60000,
                                     [&texts, &unlockedAfterQueues](const QString &scene) {
                                         texts.begin(scene);
                                         if (scene == QLatin1String("mpiRankWarning"))
                                             unlockedAfterQueues
                                                 = !Morphable::isProcessControlLockedOut();
                                     });
        qDebug("35 scenes in %lld ms", timer.elapsed());
        // What the scenes borrowed is back: the node list file, no process
        // left.
        QCOMPARE(session.window.config->getNodeListFile(false), nodes);
        QCOMPARE(VProcess::getTotal(), 0);
        QCOMPARE(VProcessGroup::getTotal(), 0);
    }
    QDir::setCurrent(previous);
    scan.reset();
    for (const QString &failure : failures(messages))
        qWarning("%s", qPrintable(failure));
    QCOMPARE(status, 0);
    // The message queue scene's gather ended as a real one does.
    QVERIFY(unlockedAfterQueues);

    QStringList faults;
    QStringList expected;
    for (const QString &scene : scenes) {
        expected += scenePictures().value(scene);
        faults += textFaults(texts, scene);
    }
    expected.sort();
    QCOMPARE(QDir(whole).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
             expected);

    // Framed pictures are at most 805 wide; the welcome page and the plain
    // pictures of a dialog keep their own widths.
    const QStringList plain {"kiv_welcome.png", "kiv_gpu_attach_dialog.png", "apx_set_mpi_run.png",
                             "apx_set_mpi_options.png"};
    for (const QString &name : qAsConst(expected)) {
        const QImage image(QDir(whole).filePath(name));
        if (image.isNull()) {
            faults << name + QStringLiteral(" cannot be read");
            continue;
        }
        if (!plain.contains(name) && image.width() > 805)
            faults << name + QStringLiteral(" is wider than 805");
        const QString flat = scenerun::pictureFault(QDir(whole).filePath(name), image.size());
        if (!flat.isEmpty())
            faults << flat;
    }

    // Each scene alone, in a window of its own as its single-scene test
    // makes it (over the scanned hosts only where it scans), gives the same
    // picture.
    for (const QString &scene : scenes) {
        if (liveScenes().contains(scene))
            continue;
        const QString alone = work.filePath(scene);
        QVERIFY(QDir().mkpath(alone));
        QVERIFY(QDir::setCurrent(alone));
        QStringList sceneMessages;
        int sceneStatus = -1;
        {
            const std::unique_ptr<ScanSetup> hosts(
                scanningScenes().contains(scene) ? new ScanSetup : nullptr);
            Session session;
            KIVScreenshots script(session.main, session.window.logic);
            sceneStatus = scenerun::runScenes(script, scene, &sceneMessages);
        }
        QDir::setCurrent(previous);
        if (sceneStatus != 0) {
            faults << failures(sceneMessages);
            continue;
        }
        for (const QString &name : scenePictures().value(scene)) {
            const QImage single(QDir(alone).filePath(name));
            const QImage inRun(QDir(whole).filePath(name));
            if (single.isNull())
                faults << scene + QStringLiteral(" alone wrote no ") + name;
            // The picture the single-scene tests make, pixel for pixel
            // outside the title row.
            else if (!scenerun::differingArea(inRun, single, TitleRows).isEmpty())
                faults << QStringLiteral("%1 differs in the whole run (%2x%3) from the scene alone "
                                         "(%4x%5)%6")
                              .arg(name)
                              .arg(inRun.width())
                              .arg(inRun.height())
                              .arg(single.width())
                              .arg(single.height())
                              .arg(differences(inRun, single));
        }
    }
    for (const QString &fault : qAsConst(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
}

QTEST_MAIN(tst_DialogScenesRun)
#include "tst_dialogscenesrun.moc"
