// Every debugger scene taken in one run of "all", as the program takes them:
// the scenes in their declared order, the attach scans over the scripted
// hosts. Each picture equals the one its scene takes alone, so no scene
// leaves anything behind that changes a later one; the overview, which
// follows most of the others, shows its values with every disc clear of
// text; and each scene, as the run, gives back what it changed: the
// window, what its views keep, the subscript character and the settings.
//
// The run puts its pictures, and which scene wrote which, into the
// directory STRIX_ALL_SCENES_DIR names (a temporary one without it); the
// comparisons with the single scenes read them there, those of one slice
// of the scenes when STRIX_SCENE_SHARD says "k/n" (the scenes whose place
// in the declared order leaves k over when divided by n; none with "none"),
// so that CTest runs the whole run once and the slices side by side. CTest
// runs them all on an X display too, and compares that whole run's pictures
// (in the directory STRIX_X_SCENES_DIR names) with the offscreen one's.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/session/morphable.h"
#include "debuggerwindow.h"
#include "overviewshown.h"
#include "scenerun.h"
#include "screenshots/tests/publishedrun.h"
#include "screenshots/tests/shownpaths.h"
#include "screenshots/tests/showntexts.h"
#include "testing/copytree.h"
#include "testing/scriptedscanhosts.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMetaMethod>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

using overviewshown::Overview;
using showntexts::Shown;
using showntexts::shownTexts;

// A picture of the run is its scene's when no more than this many pixels
// differ by more than 5% of a channel's range: the framed title row's
// anti-aliasing may differ by so much from one window to the next.
constexpr int AllowedPixels = 50;
constexpr int AllowedLevels = 255 / 20;

// The least scale at which a picture's text still reads as the program's
// own.
constexpr double MinimumScale = 0.75;

// The scenes as the runner finds them: the script class's own public
// slots without arguments, in declared order.
QStringList declaredScenes()
{
    QStringList scenes;
    const QMetaObject &meta = KIVScreenshots::staticMetaObject;
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index) {
        const QMetaMethod method = meta.method(index);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public
            && method.parameterCount() == 0)
            scenes << QString::fromLatin1(method.name());
    }
    return scenes;
}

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
        {"queueParameters", {"Account", "user", "Job Class", "general"}},
        {"runDialogMultiproc", {"/home/user/kiv/examples/hello", "sleepy"}},
        {"kivBriskLaunch", {"Command:", "mpirun -np 4 examples/wave_c"}},
        {"runDialogMPIDetails", {"/home/user/strix/examples/hello_c", "Open MPI"}},
        {"runDialogSingleProc", {"/home/user/kiv/examples/simple"}},
        {"validPointerDetails", {"global_string"}},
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
        {"reverseConnectRequest", {"from node042 for Tavrel KIV.",
                                   "--connect mpirun -n 512 ./examples/wave_f",
                                   "Accept", "Reject"}},
        {"kivCoreDialog", {"/home/user/examples/a.out", "/home/user/core.1234",
                           "/home/user/core.4567"}},
        {"workedExample_mmult_kiv_run", {"Command:", "mpirun -n 8 ./mmult_c"}}};
    return texts;
}

// The folders of the machine that made the pictures: the tests'
// installation, the build tree (the installation of the program's own run
// from it), the sources' example data, and what lies in its temporary
// folder (the installation, a run's own folders, loadrun's) as far as it
// has them. A reader's machine has none of them; the pictures name the
// installation where an installed program keeps it. A made-up path below
// /tmp that this machine does not have (a made-up session's sources) is
// none of its folders.
bool namesMachineFolder(const QString &text)
{
    QStringList trees {DebuggerWindow::sharedTree(), QStringLiteral(STRIX_BUILD_TREE),
                       QStringLiteral(SCREENSHOT_DATA_DIR)};
    QStringList temporary {QDir::tempPath()};
    for (QStringList *folders : {&trees, &temporary})
        for (const QString &folder : QStringList(*folders))
            *folders << QFileInfo(folder).canonicalFilePath();
    return std::any_of(trees.cbegin(), trees.cend(),
                       [&text](const QString &tree) { return shownpaths::names(text, tree); })
        || std::any_of(temporary.cbegin(), temporary.cend(), [&text](const QString &folder) {
               return shownpaths::namesExistingBelow(text, folder);
           });
}

// The texts the shown windows hold, as a picture is written, that name one
// of the machine's folders.
QStringList machinePathsShown(const QString &picture)
{
    QStringList found;
    shownpaths::eachShownText([&found, &picture](const QWidget *, const QString &text) {
        if (namesMachineFolder(text))
            found << QStringLiteral("%1 shows \"%2\"").arg(picture, text.left(200));
    });
    return found;
}

// The texts each scene's widgets showed at their last paint (a picture is a
// grab, which paints what it grabs), by scene, for the scenes that name
// what they must show.
class SceneTexts : public QObject
{
public:
    SceneTexts() { QCoreApplication::instance()->installEventFilter(this); }
    ~SceneTexts() override { QCoreApplication::instance()->removeEventFilter(this); }

    void begin(const QString &scene) { mScene = subjectTexts().contains(scene) ? scene : QString(); }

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

// The overview as its grab paints the main window: the last paint of the
// window during the overview scene before its picture is written.
class OverviewWatch : public QObject
{
public:
    OverviewWatch(MainWindow *main, KIVMainGUI *gui, const QString &picture)
        : mMain(main)
        , mGui(gui)
        , mPicture(picture)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~OverviewWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    void begin(const QString &scene) { mWatching = scene == QLatin1String("mainWindow"); }

    Overview shown;
    bool noted = false;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (mWatching && object == mMain && event->type() == QEvent::Paint
            && !QFileInfo::exists(mPicture)) {
            shown.note(mMain, mGui);
            noted = true;
        }
        return QObject::eventFilter(object, event);
    }

private:
    MainWindow *mMain;
    KIVMainGUI *mGui;
    QString mPicture;
    bool mWatching = false;
};

// What the window shows, and what the program keeps, that a scene may
// change and must give back.
struct WindowState
{
    static QString of(DebuggerWindow &window)
    {
        MainWindow *main = MainWindow::getWindow();
        QStringList state;
        state << QStringLiteral("size %1x%2").arg(main->width()).arg(main->height());
        if (auto *dock = main->findChild<QDockWidget *>(QStringLiteral("mPSVDock"))) {
            state << QStringLiteral("parallel stacks %1 %2x%3 to %4x%5")
                         .arg(dock->widget() ? QLatin1String(dock->widget()->metaObject()->className())
                                             : QString())
                         .arg(dock->minimumWidth())
                         .arg(dock->minimumHeight())
                         .arg(dock->maximumWidth())
                         .arg(dock->maximumHeight());
        }
        state << QStringLiteral("focus %1").arg(int(Morphable::getFocusMode()))
              << QStringLiteral("group mode %1").arg(Morphable::isGroupMode())
              << QStringLiteral("single process %1").arg(Morphable::isSingleProcessMode())
              << QStringLiteral("processes %1 groups %2")
                     .arg(VProcess::getTotal())
                     .arg(VProcessGroup::getTotal())
              << QStringLiteral("editor %1").arg(window.logic->getActiveKIVEditor() != nullptr)
              << QStringLiteral("live %1").arg(window.logic->canKillSession())
              << QStringLiteral("welcome page %1").arg(window.logic->isWelcomePageShowing());
        if (KIVGroupDockWindow *controls = window.logic->getGroupDockWindow()) {
            state << QStringLiteral("assembly mode %1").arg(controls->inAssemblyMode())
                  << QStringLiteral("process controls %1 enabled %2, dock enabled %3")
                         .arg(controls->processControls()->isVisibleTo(main) ? "shown" : "hidden")
                         .arg(controls->processControls()->isEnabled())
                         .arg(controls->isDockEnabled());
        }
        state << QStringLiteral("locked out %1 core %2")
                     .arg(Morphable::isProcessControlLockedOut())
                     .arg(Morphable::isCoreMode());
        // Which docks the window shows, or shows once the welcome page
        // gives way to them, and where it shows them.
        QStringList docks;
        for (QDockWidget *dock : main->findChildren<QDockWidget *>()) {
            docks << QStringLiteral("dock %1 %2")
                         .arg(dock->objectName())
                         .arg(dock->isVisible() ? overviewshown::rectText(dock->geometry())
                                                : main->isDockWidgetWanted(dock)
                                 ? QStringLiteral("wanted")
                                 : QStringLiteral("hidden"));
        }
        docks.sort();
        state += docks;
        // What the views keep of a made-up session: the stack list's frames,
        // the parallel stacks, the GPU devices, the GPU thread selector's
        // indices and labels, and the source history's steps.
        KIVMainGUI *gui = window.logic;
        if (StackArgsListView *frames = gui->getStackView())
            state << QStringLiteral("stack frames %1").arg(frames->topLevelItemCount());
        if (KIVParallelStackView *stacks = gui->getParallelStackView())
            state << QStringLiteral("parallel stacks %1 rows")
                         .arg(stacks->model() ? stacks->model()->rowCount() : 0);
        if (GpuDeviceView *devices = gui->getGpuDeviceView()) {
            int listed = 0;
            while (devices->getTopLevelItem(listed))
                ++listed;
            state << QStringLiteral("GPU devices %1").arg(listed);
        }
        if (GpuThreadWidget *selector = gui->getGpuThreadWidget()) {
            QStringList indices;
            for (const QSpinBox *index : selector->findChildren<QSpinBox *>())
                indices << QStringLiteral("%1 %2 of 0-%3%4")
                               .arg(index->objectName())
                               .arg(index->value())
                               .arg(index->maximum())
                               .arg(index->isEnabledTo(selector) ? QString()
                                                                 : QStringLiteral(" disabled"));
            indices.sort();
            QStringList labels;
            for (const QLabel *label : selector->findChildren<QLabel *>())
                labels << QLatin1Char('"') + label->text() + QLatin1Char('"');
            state << QStringLiteral("GPU thread selector %1").arg(indices.join(QLatin1String(", ")))
                  << QStringLiteral("GPU thread selector %1").arg(labels.join(QLatin1String(", ")))
                  << QStringLiteral("GPU thread selector enabled %1").arg(selector->isEnabled());
        }
        if (EditorManager *editors = gui->getEditorManager()) {
            for (const QAction *step : editors->navigationActions())
                state << QStringLiteral("%1 %2").arg(step->text()).arg(step->isEnabled());
        }
        // The character arrays are subscripted with, which the current
        // frame's language sets, and every setting as the program would
        // write it.
        state << QStringLiteral("subscript %1").arg(VProcess::getArrayChar());
        if (KIVConfig *config = window.config.get()) {
            KIVConfig::Level all = config->allLevel();
            for (const QString &line : config->levelText(all).split(QLatin1Char('\n')))
                state << QStringLiteral("setting ") + line;
        }
        return state.join(QLatin1Char('\n'));
    }

    // The state once what the scenes queued has come: a mode or a setting
    // they gave back tells the views a turn later, and on X the window
    // system answers the size given back after those it answers late.
    static QString settled(DebuggerWindow &window)
    {
        Screenshots::settleEvents();
        Screenshots::settleWindowSize(MainWindow::getWindow());
        return of(window);
    }
};

// The lines of the window's state that differ after the run from before:
// those gone and those come, each in its order (a setting that comes moves
// the lines after it, which are still the same).
QStringList changedState(const QString &before, const QString &after)
{
    QStringList was = before.split(QLatin1Char('\n'));
    QStringList is = after.split(QLatin1Char('\n'));
    for (const QString &line : before.split(QLatin1Char('\n'))) {
        if (is.removeOne(line))
            was.removeOne(line);
    }
    QStringList changed;
    for (int line = 0; line < qMax(was.size(), is.size()); ++line)
        changed << QStringLiteral("was \"%1\", is \"%2\"")
                       .arg(was.value(line).left(200), is.value(line).left(200));
    return changed;
}

// The files of one folder of an installation missing from another's.
bool addMissingFiles(const QString &from, const QString &to)
{
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files)) {
        const QString target = QDir(to).filePath(name);
        if (!QFileInfo::exists(target)
            && (!QDir().mkpath(to) || !QFile::copy(source.filePath(name), target)))
            return false;
    }
    return true;
}

// The hosts and the launcher an attach scan reads, in an installation of
// their own that holds the editor's colour schemes and the source indexers
// of the one it stands in for, so the other scenes read and run what they
// do without it: the overview indexes its example, and an indexer missing
// would leave the program's question about it open over the window.
struct ScanSetup
{
    ScanSetup()
        : installed(Singleton<ZorvaneGlobals>::instance()->resourcesPath())
        , indexers(Singleton<ZorvaneGlobals>::instance()->libexecPath())
        , hosts(globals.globals()->resourcesPath() + QStringLiteral("/scripts"))
        , styled(copyTree(installed + QStringLiteral("/styles"),
                          globals.globals()->resourcesPath() + QStringLiteral("/styles")))
        , indexing(addMissingFiles(indexers, globals.globals()->libexecPath()))
    {
    }
    bool isValid() const { return globals.isValid() && hosts.isValid() && styled && indexing; }

    const QString installed;
    const QString indexers;
    ZorvaneGlobalsFixture globals;
    ScriptedScanHosts hosts;
    const bool styled;
    const bool indexing;
};

struct Session
{
    DebuggerWindow window;
    MainWindow *main = window.show();
};

// The scene failures the run reported.
QStringList failures(const QStringList &messages)
{
    QStringList failed;
    for (const QString &message : messages)
        if (message.startsWith(QLatin1String("Screenshot scene ")))
            failed << message;
    return failed;
}

QStringList picturesIn(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

// The pictures whose scenes still picture their subject below the scale
// at which it reads as the program's own at the guide's width: the
// overview pictures the whole window at the size its scene gives it,
// 1280 x 960, on the 800 pixels of the page (at 0.62): the window's least
// width, 1192 pixels, is above the 1064 at which it would read at 0.75.
// The guide shows where things are in it, its discs read the rest.
const QStringList &stillUnreadable()
{
    static const QStringList names {QStringLiteral("kiv_main_window.png")};
    return names;
}

// Which scene wrote which pictures, one scene a line: its name, then its
// pictures, separated by blanks.
const char *const Manifest = "scenes.txt";

QMap<QString, QStringList> readManifest(const QString &directory)
{
    QMap<QString, QStringList> pictures;
    QFile file(QDir(directory).filePath(QLatin1String(Manifest)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pictures;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty())
            pictures.insert(words.takeFirst(), words);
    }
    return pictures;
}

// How many pixels of two pictures differ by more than the allowed levels in
// a channel (every pixel of the larger when their sizes differ), and where.
qint64 pixelsApart(const QImage &one, const QImage &other, QRect *where)
{
    if (one.size() != other.size()) {
        const QSize size = one.size().expandedTo(other.size());
        *where = QRect(QPoint(0, 0), size);
        return qint64(size.width()) * size.height();
    }
    const QImage a = one.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAbs(qRed(p[x]) - qRed(q[x])) > AllowedLevels
                || qAbs(qGreen(p[x]) - qGreen(q[x])) > AllowedLevels
                || qAbs(qBlue(p[x]) - qBlue(q[x])) > AllowedLevels
                || qAbs(qAlpha(p[x]) - qAlpha(q[x])) > AllowedLevels) {
                ++count;
                *where |= QRect(x, y, 1, 1);
            }
        }
    }
    return count;
}

} // namespace

class tst_AllScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeRun();
    void sameAsAlone_data();
    void sameAsAlone();
    void sameOnEveryPlatform_data();
    void sameOnEveryPlatform();

private:
    QString picturesDirectory();

    std::unique_ptr<QTemporaryDir> mTemporary;
};

// The process readied as the program's before the scripted hosts take the
// installation's scripts directory: readying it later would put the build
// tree's installation back over theirs.
void tst_AllScenesRun::initTestCase()
{
    prepareSceneProcess();
    // The runner's own list: every scene slot, the overview among them.
    const QStringList scenes = declaredScenes();
    QVERIFY(scenes.contains(QStringLiteral("mainWindow")));
    QVERIFY(!scenes.contains(QStringLiteral("start")));
    QCOMPARE(scenes.first(), QStringLiteral("twoDArrayC"));
    QCOMPARE(scenes.last(), QStringLiteral("codeViewerToolTipThread"));
    QVERIFY2(scenes.size() >= 69, qPrintable(scenes.join(QLatin1String(", "))));
}

QString tst_AllScenesRun::picturesDirectory()
{
    const QString named = qEnvironmentVariable("STRIX_ALL_SCENES_DIR");
    if (!named.isEmpty())
        return named;
    if (!mTemporary) {
        mTemporary = std::make_unique<QTemporaryDir>();
        if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
            mTemporary->setAutoRemove(false);
            qDebug("pictures in %s", qPrintable(mTemporary->path()));
        }
    }
    return mTemporary->filePath(QStringLiteral("all"));
}

void tst_AllScenesRun::wholeRun()
{
    // A folder of the run's own, so that runs side by side do not meet; its
    // pictures and which scene wrote which take an earlier run's place once
    // they are written.
    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QString whole = run.path();
    const QString previous = QDir::currentPath();
    const QStringList scenes = declaredScenes();
    // The run scans hosts in its attach scenes.
    auto scan = std::make_unique<ScanSetup>();
    QVERIFY(scan->isValid());

    QVERIFY(QDir::setCurrent(whole));
    SceneTexts texts;
    QStringList messages;
    int status = -1;
    bool unlockedAfterQueues = false;
    // The pictures each scene wrote, from the files new when the next began.
    QMap<QString, QStringList> written;
    QStringList started;
    QStringList known;
    const auto noteWritten = [&] {
        const QStringList now = picturesIn(whole);
        QStringList added;
        for (const QString &name : now) {
            if (!known.contains(name))
                added << name;
        }
        if (!started.isEmpty())
            written[started.last()] += added;
        known = now;
    };
    // Each picture's size as saved and its scale from the window's grab.
    QMap<QString, QPair<QSize, double>> saved;
    // The machine's folders the windows showed as each picture was taken.
    QStringList machinePaths;
    // Project Files as the overview is saved: the tree lays out the rows of
    // the file it opened as the grab paints it.
    KIVMainGUI *overviewGui = nullptr;
    Overview atSave;
    bool overviewSaved = false;
    Screenshots::setPictureWatch([&](const QString &name, const QSize &size, double scale) {
        saved.insert(QFileInfo(name).fileName(), {size, scale});
        machinePaths += machinePathsShown(QFileInfo(name).fileName());
        if (overviewGui && QFileInfo(name).fileName() == QLatin1String("kiv_main_window.png")) {
            atSave.noteProjectFilesCut(overviewGui);
            overviewSaved = true;
        }
    });
    QString before;
    QString after;
    std::unique_ptr<OverviewWatch> overview;
    {
        Session session;
        QVERIFY(QTest::qWaitForWindowExposed(session.main));
        const QString nodes = session.window.config->getNodeListFile(false);
        overview = std::make_unique<OverviewWatch>(
            session.main, session.window.logic, QDir(whole).filePath("kiv_main_window.png"));
        KIVScreenshots script(session.main, session.window.logic);
        overviewGui = session.window.logic;
        // The window as the script takes it over.
        before = WindowState::settled(session.window);
        QElapsedTimer timer;
        timer.start();
        // Within the test's own limits (its CMake file gives their figures),
        // so that a run that does not end fails here rather than at them.
        status = scenerun::runScenes(
            script, QStringLiteral("all"), &messages, {}, 240 * 1000,
            [&](const QString &scene) {
                noteWritten();
                started << scene;
                texts.begin(scene);
                overview->begin(scene);
                if (scene == QLatin1String("mpiRankWarning"))
                    unlockedAfterQueues = !Morphable::isProcessControlLockedOut();
            });
        noteWritten();
        qDebug("%lld scenes in %lld ms", qint64(started.size()), timer.elapsed());
        overview->begin(QString());
        overviewGui = nullptr;
        after = WindowState::settled(session.window);
        // What the scenes borrowed is back: the node list file, no process
        // left.
        QCOMPARE(session.window.config->getNodeListFile(false), nodes);
        QCOMPARE(VProcess::getTotal(), 0);
        QCOMPARE(VProcessGroup::getTotal(), 0);
    }
    Screenshots::setPictureWatch({});
    QDir::setCurrent(previous);
    scan.reset();
    for (const QString &failure : failures(messages))
        qWarning("%s", qPrintable(failure));
    QCOMPARE(status, 0);
    // In the declared order, every scene.
    QCOMPARE(started, scenes);
    // The message queue scene's gather ended as a real one does.
    QVERIFY(unlockedAfterQueues);

    {
        QFile manifest(QDir(whole).filePath(QLatin1String(Manifest)));
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        QTextStream out(&manifest);
        for (const QString &scene : scenes)
            out << scene << ' ' << written.value(scene).join(QLatin1Char(' ')) << '\n';
    }
    QVERIFY(publishedrun::publish(whole, picturesDirectory(),
                                  {QStringLiteral("*.png"), QLatin1String(Manifest)}));

    QStringList faults;
    for (const QString &scene : started) {
        if (written.value(scene).isEmpty())
            faults << scene + QStringLiteral(" wrote no picture");
        faults += textFaults(texts, scene);
    }
    // Each picture as the script saved it: of the size it was saved at, not
    // of one colour. One saved unwatched is a fault below.
    for (const QString &name : picturesIn(whole)) {
        if (!saved.contains(name))
            continue;
        const QString fault
            = scenerun::pictureFault(QDir(whole).filePath(name), saved.value(name).first);
        if (!fault.isEmpty())
            faults << fault;
    }
    // No window pictured names a folder of the machine the run was made on.
    faults += machinePaths;
    for (const QString &fault : qAsConst(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));

    // Read at the guide's width as the program's own text at three quarters
    // of its size at least: no picture wider than the page, none scaled
    // down further; those known to read below it still do.
    const auto readable = [&saved](const QString &name) {
        const QSize size = saved.value(name).first;
        return saved.contains(name) && size.width() <= Screenshots::pageWidth
            && saved.value(name).second >= MinimumScale;
    };
    const auto described = [&saved](const QString &name) {
        const QSize size = saved.value(name).first;
        return QStringLiteral("%1 saved %2x%3 at %4")
            .arg(name)
            .arg(size.width())
            .arg(size.height())
            .arg(saved.value(name).second, 0, 'f', 2);
    };
    QStringList small;
    for (const QString &name : picturesIn(whole)) {
        if (!saved.contains(name))
            small << name + QStringLiteral(" was saved unwatched");
        else if (!readable(name) && !stillUnreadable().contains(name))
            small << described(name);
    }
    for (const QString &fault : qAsConst(small))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1String("; "))));
    for (const QString &name : stillUnreadable()) {
        QVERIFY2(saved.contains(name), qPrintable(name));
        QEXPECT_FAIL("", "its scene pictures its subject below the guide's readable scale",
                     Continue);
        QVERIFY2(readable(name), qPrintable(described(name)));
    }

    // The overview after the other scenes: its values shown, every disc in
    // the picture clear of every text the window shows.
    QVERIFY(overview->noted);
    const Overview &shown = overview->shown;
    QCOMPARE(shown.evaluated,
             QStringList({QStringLiteral("bigArray[3]=80003"), QStringLiteral("my_rank=1"),
                          QStringLiteral("x + y=10012")}));
    QCOMPARE(shown.threads, 1);
    QVERIFY2(shown.elidedTabs.isEmpty(), qPrintable(shown.elidedTabs.join(QLatin1String(", "))));
    // Each row of Project Files in sight reads whole, none cut across.
    QVERIFY(overviewSaved);
    QVERIFY2(atSave.projectFilesCut.isEmpty(),
             qPrintable(atSave.projectFilesCut.join(QLatin1String(", "))));
    const QImage picture(QDir(whole).filePath(QStringLiteral("kiv_main_window.png")));
    QCOMPARE(picture.width(), 800);
    const int r = Screenshots::overviewLabelRadius();
    const QList<QPoint> discs = overviewshown::discCentres(picture, r);
    QStringList centres;
    for (const QPoint &disc : discs)
        centres << QStringLiteral("%1,%2").arg(disc.x()).arg(disc.y());
    QVERIFY2(discs.size() == 8, qPrintable(centres.join(QLatin1String(" "))));
    const QStringList missing = overviewshown::unmarked(discs, shown.marked);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    const QStringList covered = overviewshown::coveredTexts(discs, r, shown.texts);
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1String("; "))));

    // Each scene put back what it changed: the window as the run found it.
    const QStringList changed = changedState(before, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

void tst_AllScenesRun::sameAsAlone_data()
{
    QTest::addColumn<QString>("scene");
    int shard = 0;
    int shards = 1;
    const QString slice = qEnvironmentVariable("STRIX_SCENE_SHARD");
    if (slice == QLatin1String("none"))
        QSKIP("the slices' own tests compare the single scenes");
    if (!slice.isEmpty()) {
        shard = slice.section(QLatin1Char('/'), 0, 0).toInt();
        shards = qMax(1, slice.section(QLatin1Char('/'), 1, 1).toInt());
    }
    const QStringList scenes = declaredScenes();
    for (int index = 0; index < scenes.size(); ++index) {
        if (index % shards == shard)
            QTest::newRow(qPrintable(scenes.at(index))) << scenes.at(index);
    }
}

void tst_AllScenesRun::sameAsAlone()
{
    QFETCH(QString, scene);
    const QString whole = picturesDirectory();
    const QMap<QString, QStringList> inRun = readManifest(whole);
    if (inRun.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no whole run's pictures in ") + whole));
    QVERIFY2(inRun.contains(scene), qPrintable(scene));

    QTemporaryDir work;
    // The scene's pictures kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        work.setAutoRemove(false);
        qDebug("%s alone in %s", qPrintable(scene), qPrintable(work.path()));
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QStringList messages;
    int status = -1;
    QString before;
    QString after;
    {
        // Over the scripted hosts, as in the whole run.
        const ScanSetup scan;
        QVERIFY(scan.isValid());
        Session session;
        QVERIFY(QTest::qWaitForWindowExposed(session.main));
        KIVScreenshots script(session.main, session.window.logic);
        before = WindowState::settled(session.window);
        status = scenerun::runScenes(script, scene, &messages, {}, 60 * 1000);
        after = WindowState::settled(session.window);
    }
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(failures(messages).join(QLatin1Char('\n'))));
    QCOMPARE(picturesIn(work.path()), inRun.value(scene));
    QStringList faults;
    for (const QString &name : inRun.value(scene)) {
        const QImage single(QDir(work.path()).filePath(name));
        if (single.isNull()) {
            faults << name + QStringLiteral(" cannot be read as the scene alone wrote it");
            continue;
        }
        // The whole run's picture is of the size the scene alone gives it,
        // and not of one colour.
        const QString fault = scenerun::pictureFault(QDir(whole).filePath(name), single.size());
        if (!fault.isEmpty()) {
            faults << fault;
            continue;
        }
        const QImage ofRun(QDir(whole).filePath(name));
        QRect where;
        const qint64 apart = pixelsApart(ofRun, single, &where);
        if (apart > AllowedPixels)
            faults << QStringLiteral("%1 differs in the whole run (%2x%3) from the scene alone "
                                     "(%4x%5): %6 pixels in %7")
                          .arg(name)
                          .arg(ofRun.width())
                          .arg(ofRun.height())
                          .arg(single.width())
                          .arg(single.height())
                          .arg(apart)
                          .arg(overviewshown::rectText(where));
    }
    // The scene gives the window back.
    faults += changedState(before, after);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The whole run on an X display (its pictures in the folder that
// STRIX_X_SCENES_DIR names) against the offscreen one: the same pictures,
// as each scene's are the same alone.
void tst_AllScenesRun::sameOnEveryPlatform_data()
{
    QTest::addColumn<QString>("picture");
    const QString onX = qEnvironmentVariable("STRIX_X_SCENES_DIR");
    if (onX.isEmpty())
        QSKIP("no run on an X display is named");
    const QMap<QString, QStringList> offscreen = readManifest(picturesDirectory());
    const QMap<QString, QStringList> display = readManifest(onX);
    if (offscreen.isEmpty() || display.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no whole run's pictures in %1 or %2")
                                 .arg(picturesDirectory(), onX)));
    QCOMPARE(display, offscreen);
    for (const QString &name : picturesIn(picturesDirectory()))
        QTest::newRow(qPrintable(name)) << name;
}

void tst_AllScenesRun::sameOnEveryPlatform()
{
    QFETCH(QString, picture);
    const QImage offscreen(QDir(picturesDirectory()).filePath(picture));
    const QImage display(QDir(qEnvironmentVariable("STRIX_X_SCENES_DIR")).filePath(picture));
    QVERIFY(!offscreen.isNull());
    QVERIFY2(!display.isNull(), "not written on the X display");
    QRect where;
    const qint64 apart = pixelsApart(offscreen, display, &where);
    QVERIFY2(apart <= AllowedPixels,
             qPrintable(QStringLiteral("%1x%2 offscreen, %3x%4 on the X display: %5 pixels "
                                       "apart in %6")
                                .arg(offscreen.width())
                                .arg(offscreen.height())
                                .arg(display.width())
                                .arg(display.height())
                                .arg(apart)
                                .arg(overviewshown::rectText(where))));
}

SCENE_TEST_MAIN(tst_AllScenesRun)
#include "tst_allscenesrun.moc"
