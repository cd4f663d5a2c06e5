// The attach pictures over a scan of this machine through the scripted
// remote-exec, which show the scripted job alone, and the GPU thread
// selector.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/dialogs/attachdialog.h"
#include "common/utils/zorvaneglobals.h"
#include "debugger/control/gputhreadwidget.h"
#include "common/widgets/customspinbox.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/subjectinpicture.h"
#include "testing/scriptedscanhosts.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each text of the rows the tree shows from top to bottom that its cell
// shows shorter than it is, or that the tree's width cuts.
QStringList cutCells(QTreeWidget *tree)
{
    QStringList cut;
    const QRect shown = tree->viewport()->rect();
    for (const QModelIndex &row : subjectinpicture::openRows(tree)) {
        const QRect place = tree->visualRect(row);
        if (place.top() < shown.top() || place.bottom() > shown.bottom())
            continue;
        for (int column = 0; column < tree->columnCount(); ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            const QString text = cell.data().toString();
            if (tree->isColumnHidden(column) || text.isEmpty())
                continue;
            const QRect rect = tree->visualRect(cell);
            const bool icon = !cell.data(Qt::DecorationRole).isNull();
            const int needed = tree->fontMetrics().horizontalAdvance(text)
                + (icon ? tree->iconSize().width() + 4 : 0) + 6;
            if (rect.width() < needed || rect.left() < shown.left() || rect.right() > shown.right())
                cut << QStringLiteral("\"%1\" cut").arg(text);
        }
    }
    return cut;
}

// What the attach dialogs show as they are pictured: a picture is a grab,
// which paints the widget, so every paint inside an attach dialog is noted.
class AttachPaintSpy : public QObject
{
public:
    AttachPaintSpy() { qApp->installEventFilter(this); }
    ~AttachPaintSpy() override { qApp->removeEventFilter(this); }

    // The current tab's text at each paint of a dialog.
    QStringList tabs;
    // The process tree's rows at its last paint: "name pid", children
    // indented, with "+" after an expanded entry.
    QStringList rows;
    // The GPU choices' group box at each paint of a dialog, in its
    // coordinates.
    QRect gpuBox;
    // The MPI the dialog names at its last paint.
    QString mpi;
    // What the process tree did not show whole at its last paint: a
    // header, a row (scrolled away or not), a shown row's text.
    QStringList cut;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *window = widget->window();
        if (!window || !window->inherits("AttachDialog"))
            return false;
        if (widget == window) {
            if (auto *tabWidget = window->findChild<QTabWidget *>())
                tabs << tabWidget->tabText(tabWidget->currentIndex());
            if (QWidget *group = window->findChild<QWidget *>(QStringLiteral("mGpuAttachGroup")))
                gpuBox = QRect(group->mapTo(window, QPoint(0, 0)), group->size());
            if (auto *label = window->findChild<QLabel *>(QStringLiteral("mCurrentMPI")))
                mpi = label->text();
        } else if (auto *tree = qobject_cast<QTreeWidget *>(widget->parentWidget())) {
            if (widget == tree->viewport()) {
                cut = subjectinpicture::cutOfView(tree, window) + cutCells(tree);
                rows.clear();
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    QTreeWidgetItem *top = tree->topLevelItem(i);
                    rows << top->text(0) + ' ' + top->text(2)
                            + (top->isExpanded() ? QStringLiteral(" +") : QString());
                    for (int c = 0; c < top->childCount(); ++c)
                        rows << "  " + top->child(c)->text(0) + ' ' + top->child(c)->text(2);
                }
            }
        }
        return false;
    }
};

} // namespace

class tst_AttachScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void attachPictures();
    void scanThatCannotStartFailsByName();
    void cancelledScanFailsByName();
    void mpiAttachScansThisMachineOnly();
    void gpuThreadSelector();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

// The process readied as the program's before the scripted hosts take the
// installation's scripts directory: readying it later would put the build
// tree's installation back over theirs.
void tst_AttachScenes::initTestCase()
{
    prepareSceneProcess();
}

void tst_AttachScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_AttachScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_AttachScenes::attachPictures()
{
    const QStringList files {QStringLiteral("kiv_attach_dialog.png"),
                             QStringLiteral("kiv_attaching_with_open_mpi.png"),
                             QStringLiteral("kiv_gpu_attach_dialog.png")};
    ZorvaneGlobalsFixture globals;
    ScriptedScanHosts hosts(globals.globals()->resourcesPath() + QStringLiteral("/scripts"));
    DebuggerWindow window;
    QVERIFY(hosts.isValid());
    // A job of this machine's own, which the scan finds here: the pictures
    // show none of it, nor any other process of the machine.
    QVERIFY(hosts.startJob(2) > 0);
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    const QString nodes = window.config->getNodeListFile(false);
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    const savedpictures::Watch saved;
    // Both pictures are of the list of processes: the last paint of each
    // dialog, its grab, shows that tab.
    const QStringList scenes {QStringLiteral("attachDialog"), QStringLiteral("gpuAttachDialog")};
    // The scripted job alone, on the host scanned, whatever runs there.
    QStringList job {QStringLiteral("mpirun 10407 +")};
    for (int pid = 10409; pid <= 10412; ++pid)
        job << QStringLiteral("  hello_c %1").arg(pid);
    // Where the GPU choices lay in the last dialog's grab.
    QRect gpuBox;
    for (const QString &scene : scenes) {
        AttachPaintSpy spy;
        QVERIFY2(scenerun::runScenes(script, scene, &messages) == 0,
                 qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY2(!spy.tabs.isEmpty(), qPrintable(scene));
        QCOMPARE(spy.tabs.last(), QStringLiteral("List of all processes"));
        QCOMPARE(spy.rows, job);
        // The MPI named as a run for pictures requires it.
        QCOMPARE(spy.mpi, QStringLiteral("OpenMPI"));
        // The job's processes whole, every column and every row.
        QVERIFY2(spy.cut.isEmpty(), qPrintable(scene + ": " + spy.cut.join(", ")));
        gpuBox = spy.gpuBox;
    }
    // Scanned again once other processes of the machine have started, the
    // picture lists the made-up job alone still. Its pixels alone would not
    // tell: a listing of the machine's own processes shows the same rows
    // in view from one scan to the next, the new ones scrolled below them.
    QVERIFY(hosts.startLoneSolver() > 0);
    QVERIFY(hosts.startForker() > 0);
    {
        AttachPaintSpy spy;
        QVERIFY2(scenerun::runScenes(script, scenes.first(), &messages) == 0,
                 qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(spy.rows, job);
    }
    // Whatever the scan found, the pictured tree is the made-up job:
    // "mpirun" expanded over its ten processes.
    {
        AttachPaintSpy spy;
        QVERIFY2(scenerun::runScenes(script, QStringLiteral("mpiAttachDialog"), &messages) == 0,
                 qPrintable(messages.join(QLatin1Char('\n'))));
        QStringList expected {QStringLiteral("mpirun 10407 +")};
        for (int pid = 10409; pid <= 10418; ++pid)
            expected << QStringLiteral("  hello_c %1").arg(pid);
        QCOMPARE(spy.rows, expected);
        QVERIFY2(spy.cut.isEmpty(), qPrintable(spy.cut.join(", ")));
    }
    QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), files);
    for (const QString &file : files)
        QVERIFY(!QImage(mWork.filePath(file)).isNull());
    // The GPU choices outlined in red: the outline is round the whole group
    // box as the grab had it, just clear of it on every side.
    const QImage gpu(mWork.filePath(QStringLiteral("kiv_gpu_attach_dialog.png")));
    QRect outline;
    for (int y = 0; y < gpu.height(); ++y)
        for (int x = 0; x < gpu.width(); ++x)
            if (gpu.pixelColor(x, y) == QColor(Qt::red))
                outline |= QRect(x, y, 1, 1);
    QVERIFY(gpuBox.isValid());
    QVERIFY(outline.contains(gpuBox.adjusted(-1, -1, 1, 1)));
    QVERIFY(gpuBox.adjusted(-4, -4, 4, 4).contains(outline));
    QCOMPARE(window.config->getNodeListFile(false), nodes);
}

void tst_AttachScenes::scanThatCannotStartFailsByName()
{
    // A launcher that cannot be reached to check the hosts file: the dialog
    // starts no scan.
    DebuggerWindow window;
    window.launcher.setFailing(true);
    MainWindow *main = MainWindow::getWindow();
    const QString nodes = window.config->getNodeListFile(false);
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("attachDialog"), &messages), 1);
    QVERIFY(clock.elapsed() < Screenshots::waitLimit());
    bool named = false;
    for (const QString &message : messages)
        named = named || message.startsWith(QLatin1String("Screenshot scene attachDialog failed: "));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(window.config->getNodeListFile(false), nodes);
}

// A scan of a host that never answers, cancelled by hiding its dialog: the
// scene resumes at once and fails by name.
void tst_AttachScenes::cancelledScanFailsByName()
{
    ZorvaneGlobalsFixture globals;
    const QString scripts = globals.globals()->resourcesPath() + QStringLiteral("/scripts");
    ScriptedScanHosts hosts(scripts);
    DebuggerWindow window;
    QVERIFY(hosts.isValid());
    // Every host, this machine too, keeps the scan waiting.
    {
        QFile script(scripts + QStringLiteral("/remote-exec"));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    bool hidden = false;
    QElapsedTimer clock;
    clock.start();
    const int status = scenerun::runScenes(script, QStringLiteral("mpiAttachDialog"), &messages,
                                           [main, &hidden] {
                                               auto *dialog = main->findChild<AttachDialog *>();
                                               if (!hidden && dialog && dialog->isScanning()) {
                                                   hidden = true;
                                                   dialog->hide();
                                               }
                                           });
    QVERIFY(hidden);
    QCOMPARE(status, 1);
    QVERIFY(clock.elapsed() < Screenshots::waitLimit());
    QVERIFY2(messages.contains(QStringLiteral(
                 "Screenshot scene mpiAttachDialog failed: the scan of the hosts was cancelled")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList());
}

// The MPI attach picture scans this machine only, whatever hosts the
// configuration names (here one that never answers), and gives the
// configured hosts back.
void tst_AttachScenes::mpiAttachScansThisMachineOnly()
{
    ZorvaneGlobalsFixture globals;
    ScriptedScanHosts hosts(globals.globals()->resourcesPath() + QStringLiteral("/scripts"));
    DebuggerWindow window;
    QVERIFY(hosts.isValid());
    const QString nodes = globals.scratchPath() + QStringLiteral("/silent-nodes");
    {
        QFile file(nodes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("silent1\n");
    }
    window.config->setNodeListFile(nodes);
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    // Far less than a silent host's scan would take.
    const int limit = Screenshots::waitLimit();
    Screenshots::setWaitLimit(15000);
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("mpiAttachDialog"), &messages);
    Screenshots::setWaitLimit(limit);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(hosts.scannedHosts(), QStringList {QStringLiteral("localhost")});
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_attaching_with_open_mpi.png")});
    QCOMPARE(window.config->getNodeListFile(false), nodes);
}

void tst_AttachScenes::gpuThreadSelector()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto *dock = main->findChild<QDockWidget *>(QStringLiteral("GPU Thread DockWindow"));
    QVERIFY(dock);
    GpuThreadWidget *selector = window.logic->getGpuThreadWidget();
    QVERIFY(selector);
    const bool dockWas = dock->isEnabled();
    const bool selectorWas = selector->isEnabled();
    const bool hiddenWas = dock->isHidden();
    const QSize sizeWas = main->size();
    const auto spin = [selector](const char *name) {
        return selector->findChild<CustomSpinBox *>(QLatin1String(name));
    };
    // Each index's value, bound and enabled state, and the Go button's.
    const auto indices = [selector, &spin] {
        QStringList state;
        for (const char *name : {"BlockX", "BlockY", "BlockZ", "ThreadX", "ThreadY", "ThreadZ"})
            state << QStringLiteral("%1 %2 of %3 %4")
                         .arg(QLatin1String(name))
                         .arg(spin(name)->value())
                         .arg(spin(name)->maximum())
                         .arg(spin(name)->isEnabledTo(selector));
        state << QStringLiteral("Go %1").arg(
            selector->findChild<QPushButton *>(QStringLiteral("ChangeThreadButton"))->isEnabled());
        return state;
    };
    const QStringList indicesWere = indices();
    KIVScreenshots script(main, window.logic);
    const QString picture = mWork.filePath(QStringLiteral("kiv_gpu_thread_selector.png"));
    QStringList pictured;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("gpuThreadSelector"), nullptr,
                                 scenerun::untilWritten(picture, [&] { pictured = indices(); })),
             0);
    // Shown and widened for the picture only.
    QCOMPARE(dock->isHidden(), hiddenWas);
    QCOMPARE(main->size(), sizeWas);
    QVERIFY(!QImage(picture).isNull());
    QCOMPARE(pictured,
             QStringList({QStringLiteral("BlockX 0 of 7 1"), QStringLiteral("BlockY 0 of 0 0"),
                          QStringLiteral("BlockZ 0 of 0 0"), QStringLiteral("ThreadX 15 of 63 1"),
                          QStringLiteral("ThreadY 0 of 0 0"), QStringLiteral("ThreadZ 0 of 0 0"),
                          QStringLiteral("Go 0")}));
    // The made-up kernel's indices go with the scene.
    QCOMPARE(indices(), indicesWere);
    QCOMPARE(dock->isEnabled(), dockWas);
    QCOMPARE(selector->isEnabled(), selectorWas);
}

SCENE_TEST_MAIN(tst_AttachScenes)
#include "tst_attachscenes.moc"
