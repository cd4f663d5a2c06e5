// Every profiler scene in one run, as the program's "--screenshots=all"
// takes them: the script's slots in their declared order over the window as
// the profiler tool builds it. Each scene writes its own pictures, none
// blank, none scaled below what a reader can read nor wider than the guide's
// page, and each picture is the one its scene makes alone, so no scene
// depends on what the scenes before it left.
//
// The whole run and the single scenes are one program. Run alone it takes
// the whole run and then each scene alone. Under CTest the whole run writes
// its pictures into the folder STRIX_WHOLE_RUN_PICTURES names, and the tests
// that STRIX_SCENE_SHARD ("<i>/<n>") names each take every n-th scene alone
// from the i-th on and compare its pictures with that folder's.
#include "screenshots/profiler/lumscreenshots.h"

#include "dialogscenes.h"
#include "iconpictures.h"
#include "menubarpictures.h"
#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/publishedrun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/shownpaths.h"
#include "sourcefocusinpictures.h"

#include "common/config/lumconfig.h"
#include "common/editor/codeeditor.h"
#include "common/run/kivrun.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/lumparallelstackview.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// The scenes as the runner finds them for "all": the script class's own
// methods in declared order.
QStringList allScenes()
{
    QStringList scenes;
    const QMetaObject &meta = LUMScreenshots::staticMetaObject;
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index)
        scenes << QString::fromLatin1(meta.method(index).name());
    return scenes;
}

// The pictures the scene writes, from the tables of the dialog and the
// explore scenes.
QStringList picturesOf(const QString &scene)
{
    for (const auto &entry : profilerscenes::explorePictures())
        if (entry.first == scene)
            return entry.second;
    for (const auto &entry : profilerscenes::dialogScenePictures())
        if (entry.first == scene)
            return {entry.second};
    return {};
}

// The folder that keeps the whole run's pictures for the single scenes'
// tests; empty when the program keeps them itself.
QString wholeRunFolder()
{
    return qEnvironmentVariable("STRIX_WHOLE_RUN_PICTURES");
}

// This test's share of the single scenes: every `count`-th from `first`
// (from 0); count 0 when no share is named.
struct Shard
{
    int first = 0;
    int count = 0;
};

Shard shard()
{
    const QStringList parts = qEnvironmentVariable("STRIX_SCENE_SHARD").split(QLatin1Char('/'));
    bool numbered = false;
    bool counted = false;
    const int number = parts.value(0).toInt(&numbered);
    const int count = parts.value(1).toInt(&counted);
    if (parts.size() != 2 || !numbered || !counted || count < 1 || number < 1 || number > count)
        return {};
    return {number - 1, count};
}

// What the window holds as the runner names the next scene, so what the
// scene before has left.
struct Boundary
{
    QString scene;
    QSize window;
    QStringList pictures;
    QString modal;
    QStringList dialogs;
};

Boundary boundary(const QString &scene)
{
    Boundary now;
    now.scene = scene;
    if (MainWindow *window = MainWindow::getWindow())
        now.window = window->size();
    now.pictures = QDir::current().entryList({QStringLiteral("*.png")}, QDir::Files);
    if (QWidget *modal = QApplication::activeModalWidget())
        now.modal = QString::fromLatin1(modal->metaObject()->className());
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QDialog *>(widget))
            now.dialogs << QString::fromLatin1(widget->metaObject()->className());
    return now;
}

// Runs the scenes, noting the window as each starts and once the run has
// ended; the run's exit status.
int runNoting(LUMScreenshots &script, const QString &names, QStringList *messages,
              QList<Boundary> *seen, const std::function<void()> &watch = {})
{
    const int status = scenerun::runScenes(script, names, messages, watch, 1800000,
                                           [seen](const QString &scene) {
                                               seen->append(boundary(scene));
                                           });
    seen->append(boundary(QString()));
    return status;
}

QString failures(int status, const QStringList &messages)
{
    return QStringLiteral("status %1: ").arg(status)
        + messages.filter(QStringLiteral(" failed: ")).join(QLatin1Char('\n'));
}

// The title bar's blue of the made-up window frame, across most of its
// fourth row: a wide window's picture is scaled so far that the title's
// text reaches that row.
bool framed(const QImage &picture)
{
    if (picture.height() <= 3)
        return false;
    int blue = 0;
    for (int x = 0; x < picture.width(); ++x)
        blue += picture.pixelColor(x, 3) == QColor(85, 152, 215);
    return blue > picture.width() / 2;
}

// The pixels of two pictures of one size whose colour or opacity differs by
// more than 5% in a channel: the framed title's anti-aliasing comes out
// apart by a level or two from one window to the next, a cut, a cursor or
// another text by far more.
qint64 clearlyDifferingPixels(const QImage &one, const QImage &other)
{
    const QImage a = one.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    const auto apart = [](int p, int q) { return std::abs(p - q) * 20 > 255; };
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            count += apart(qRed(p), qRed(q)) || apart(qGreen(p), qGreen(q))
                    || apart(qBlue(p), qBlue(q)) || apart(qAlpha(p), qAlpha(q));
        }
    }
    return count;
}

// The sizes at which the windows of a class were painted during the run.
class PaintedSizes : public QObject
{
public:
    explicit PaintedSizes(const char *className)
        : mClassName(className)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintedSizes() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->inherits(mClassName)) {
            auto *widget = static_cast<QWidget *>(object);
            const QSize size = widget->size() * widget->devicePixelRatioF();
            if (!sizes.contains(size))
                sizes << size;
        }
        return QObject::eventFilter(object, event);
    }
    QVector<QSize> sizes;

private:
    const char *mClassName;
};

// Calls its function whenever a widget of the main window paints.
class CallAtPaints : public QObject
{
public:
    explicit CallAtPaints(std::function<void()> call)
        : mCall(std::move(call))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~CallAtPaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && static_cast<QWidget *>(object)->window() == MainWindow::getWindow())
            mCall();
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> mCall;
};

// The pictures of a run kept for a look when STRIX_KEEP_PICTURES is set.
void keepForALook(const QImage &picture, const QString &name)
{
    if (qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES"))
        return;
    const QString kept = QDir::temp().filePath(QStringLiteral("allscenesrun"));
    QDir().mkpath(kept);
    picture.save(QDir(kept).filePath(name));
}

} // namespace

class tst_AllScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenesFollowTheSlots();
    void wholeRun();
    void sameAsAlone_data();
    void sameAsAlone();
    void sameOnEveryPlatform_data();
    void sameOnEveryPlatform();
    void loadsLeaveNoQuestionOpen();

private:
    // The whole run's pictures by name, when this program took the run.
    QMap<QString, QImage> mWhole;
};

void tst_AllScenesRun::initTestCase()
{
    // The remark kinds' and the advisor's pictures.
    Q_INIT_RESOURCE(kiv);
    // The run's loads build their trees and views while the machine may be
    // busy with other builds; a wait on the trees or the source lines lasts
    // as long as they are being built.
    Screenshots::setWaitLimit(45000);
}

void tst_AllScenesRun::scenesFollowTheSlots()
{
    // Every slot a scene the tables know, in the tables' order: the tests
    // that read a scene's pictures find them by its name.
    const QStringList scenes = allScenes();
    QCOMPARE(scenes.size(), profilerscenes::exploreScenes().size()
                     + profilerscenes::dialogScenes().size());
    const QMetaObject &meta = LUMScreenshots::staticMetaObject;
    for (const QString &scene : scenes) {
        QVERIFY2(!picturesOf(scene).isEmpty(), qPrintable(scene));
        const QMetaMethod method =
                meta.method(meta.indexOfMethod(qPrintable(scene + QStringLiteral("()"))));
        QVERIFY2(method.methodType() == QMetaMethod::Slot
                         && method.access() == QMetaMethod::Public,
                 qPrintable(scene));
    }
    for (const QStringList &table :
         {profilerscenes::exploreScenes(), profilerscenes::dialogScenes()}) {
        int previous = -1;
        for (const QString &scene : table) {
            const int index = scenes.indexOf(scene);
            QVERIFY2(index > previous, qPrintable(scene));
            previous = index;
        }
    }
}

void tst_AllScenesRun::wholeRun()
{
    if (shard().count > 0)
        QSKIP("the whole run's own test wrote its pictures");
    // A folder of the run's own, so that runs side by side do not meet.
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString folder = temporary.path();
    if (wholeRunFolder().isEmpty() && !qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        temporary.setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(folder));
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    // The installation the tests share: the pictures that show where the
    // examples lie show them at one path in the whole run and alone.
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    QVERIFY(window.logic->compilerRemarksMenu());
    const int remarksEntries = window.logic->compilerRemarksMenu()->actions().size();
    const bool manualLaunch = window.config->manualLaunchModeEnabled;
    LUMScreenshots script(main, window.logic.get());
    const QStringList scenes = allScenes();
    QStringList messages;
    QList<Boundary> seen;
    QElapsedTimer timer;
    timer.start();

    PaintedSizes advisorSizes("ThreadAffinityAdvisorDialog");
    PaintedSizes matrixSizes("MpiCommMatrixDialog");
    // The metric timeline's pictures as each was taken, to find their rows.
    QMap<QString, MetricRoom> rooms;
    QList<std::function<void()>> watches;
    for (const char *name :
         {"custom-metrics-scaled.png", "lum_file_read_metrics.png", "lum_file_write_metrics.png",
          "lum_thread_mode_selector.png", "lum_gpu_warp_stalls.png"})
        watches << watchMetricRoom(window.logic.get(), QLatin1String(name),
                                   &rooms[QLatin1String(name)]);
    // Called as the window paints (a grab paints it), not from a timer,
    // which would keep the event loop busy and so change the scenes' timing.
    const CallAtPaints watch([&watches] {
        for (const std::function<void()> &one : qAsConst(watches))
            one();
    });
    // The pictures of the whole window show it as a user meets it.
    const QStringList windowPictures {
            QStringLiteral("lum_welcome.png"), QStringLiteral("lum_compare_profiles_main_window.png"),
            QStringLiteral("lum_send_standard_input.png"), QStringLiteral("lum_running_window.png"),
            QStringLiteral("lum_main_window.png"), QStringLiteral("lum_region_of_time.png"),
            QStringLiteral("lum_caliper_all_regions_view.png"),
            QStringLiteral("lum_python_profiling_explore.png"),
            QStringLiteral("lum_gpu_rocm_profiling.png")};
    MenuBarInPictures menus(windowPictures);
    const SourceFocusInPictures focus(windowPictures);
    const SummaryBarInPictures summary(windowPictures);
    // The pictures name no folder of the machine that made them: not the
    // installation the run was started from, nor anything below the
    // temporary folder.
    const QStringList machineFolders {window.root(), QDir::tempPath()};
    QStringList machinePaths;
    const savedpictures::Watch saved([&machineFolders, &machinePaths](const QString &name) {
        for (const QString &text : shownpaths::naming(machineFolders))
            machinePaths << QStringLiteral("%1: %2").arg(name, text);
    });

    const int status = runNoting(script, QStringLiteral("all"), &messages, &seen);

    qDebug("%lld scenes in %lld ms", qint64(scenes.size()), timer.elapsed());
    QDir::setCurrent(previous);
    if (!wholeRunFolder().isEmpty())
        QVERIFY(publishedrun::publish(folder, wholeRunFolder()));
    QVERIFY2(status == 0, qPrintable(failures(status, messages)));
    QVERIFY2(machinePaths.isEmpty(), qPrintable(machinePaths.join(QLatin1Char('\n'))));

    // Each scene, in the slots' order, wrote its own pictures and nothing
    // else.
    QCOMPARE(seen.size(), scenes.size() + 1);
    QStringList expected;
    for (int i = 0; i < scenes.size(); ++i) {
        QCOMPARE(seen.at(i).scene, scenes.at(i));
        QStringList written = seen.at(i + 1).pictures;
        for (const QString &name : seen.at(i).pictures)
            written.removeOne(name);
        QStringList wanted = picturesOf(scenes.at(i));
        wanted.sort();
        QVERIFY2(written == wanted,
                 qPrintable(QStringLiteral("%1 wrote %2").arg(scenes.at(i), written.join(", "))));
        expected << written;
    }
    const QDir work(folder);
    const QStringList pictures = work.entryList({QStringLiteral("*.png")}, QDir::Files);
    expected.sort();
    QCOMPARE(pictures, expected);
    for (const QString &name : pictures) {
        const QImage picture(work.filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        mWhole.insert(name, picture);
    }
    // None of them blank.
    for (const QString &name : pictures) {
        const QString fault = scenerun::pictureFault(work.filePath(name), mWhole.value(name).size());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Every picture saved through the script, as wide as the guide's page at
    // most and scaled no further than its text stays readable.
    QCOMPARE(saved.saved.keys(), pictures);
    const auto readable = [&saved](const QString &name) {
        const savedpictures::Saved picture = saved.saved.value(name);
        return picture.size.width() <= Screenshots::pageWidth && picture.scale >= savedpictures::leastScale;
    };
    const auto described = [&saved](const QString &name) {
        return QStringLiteral("%1 (%2 pixels wide, scaled by %3)")
                .arg(name)
                .arg(saved.saved.value(name).size.width())
                .arg(saved.saved.value(name).scale, 0, 'f', 2);
    };
    // Not yet readable: the fire baseline's stacks show every source line
    // whole, and the lines perf puts the spread's time on (fire.c 106 and
    // 109) are longer than the one they named before; it reads at 0.70.
    const QStringList stillUnreadable {QStringLiteral("lum_mpi_comm_matrix_fire_baseline_psv.png")};
    QStringList unreadable;
    for (auto picture = saved.saved.cbegin(); picture != saved.saved.cend(); ++picture) {
        QCOMPARE(picture.value().size, mWhole.value(picture.key()).size());
        if (!readable(picture.key()) && !stillUnreadable.contains(picture.key()))
            unreadable << described(picture.key());
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
    for (const QString &name : stillUnreadable) {
        QVERIFY2(saved.saved.contains(name), qPrintable(name));
        QEXPECT_FAIL("", "its scene pictures its subject below the readable scale", Continue);
        QVERIFY2(readable(name), qPrintable(described(name)));
    }

    // No scene leaves a modal dialog or a load's question for the next, and
    // each leaves the window at the size it found it.
    for (int i = 0; i < seen.size(); ++i) {
        const Boundary &at = seen.at(i);
        QVERIFY2(at.modal.isEmpty(), qPrintable(at.scene + QLatin1Char(' ') + at.modal));
        QVERIFY2(!at.dialogs.contains(QStringLiteral("InternalDirsDialog")), qPrintable(at.scene));
        if (i > 0)
            QVERIFY2(at.window == seen.at(i - 1).window,
                     qPrintable(QStringLiteral("%1 left %2x%3, found %4x%5")
                                        .arg(seen.at(i - 1).scene)
                                        .arg(at.window.width())
                                        .arg(at.window.height())
                                        .arg(seen.at(i - 1).window.width())
                                        .arg(seen.at(i - 1).window.height())));
    }

    // The sizes of the pictures.
    const auto image = [this](const char *name) { return mWhole.value(QLatin1String(name)); };
    QCOMPARE(image("lum_compare_profiles_main_window.png").width(), 800);
    QCOMPARE(image("lum_thread_mode_selector.png").width(), Screenshots::pageWidth);
    QCOMPARE(image("lum_main_window.png").width(), 800);
    QCOMPARE(image("time_display_menu.png").size(), window.logic->timeDisplayModeMenu()->size());
    const QSize details = image("program_details_metadata.png").size();
    QVERIFY(!details.isEmpty());
    QCOMPARE(image("program_details_environment.png").size(), details);
    QCOMPARE(image("program_details_report.png").size(), details);
    for (const QString &name : pictures)
        QVERIFY2(mWhole.value(name).width() > 50 && mWhole.value(name).height() > 20,
                 qPrintable(name));
    // The menu beside its filled self, 250 pixels on.
    QVERIFY(image("lum_compiler_remarks_menu.png").width() > 250);
    for (const char *name : {"lum_processes_and_cores.png", "lum_gpu_run_dialog.png",
                             "lum_spe_run_dialog.png", "lum_spe_popup_warning.png",
                             "lum_caliper_all_regions_view.png", "lum_region_of_time.png"})
        QVERIFY2(framed(image(name)), name);
    for (const char *name : {"lum_python_profiling_explore.png", "lum_gpu_rocm_profiling.png",
                             "lum_metrics_view.png", "lum_gpu_kernels.png"})
        QVERIFY2(!framed(image(name)), name);
    // The window's pictures show it as a user meets it, with its menus.
    QStringList cut;
    for (const QString &name : windowPictures) {
        const QString fault = menus.fault(name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Pictures of the window, not of a source: no text cursor.
        const QString focused = focus.fault(name);
        QVERIFY2(focused.isEmpty(), qPrintable(focused));
        cut << summary.fault(name);
    }
    // The run's summary and its start whole, not cut to an ellipsis, where
    // the window is the picture's subject; the overviews, the region of
    // time, the Python profile, the Caliper regions and the ROCm profile
    // give up the summary's end for the page's width.
    for (const char *name : {"lum_main_window.png", "lum_compare_profiles_main_window.png",
                             "lum_region_of_time.png",
                             "lum_python_profiling_explore.png",
                             "lum_caliper_all_regions_view.png", "lum_gpu_rocm_profiling.png"})
        cut.removeAll(summary.fault(QLatin1String(name)));
    cut.removeAll(QString());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // The timelines end at their last shown row, whatever the scenes before
    // left: no empty band below it.
    for (auto room = rooms.cbegin(); room != rooms.cend(); ++room) {
        const QString fault = metricPictureFault(mWhole.value(room.key()), room.value());
        QVERIFY2(fault.isEmpty(), qPrintable(room.key() + QStringLiteral(": ") + fault));
    }

    // Icons at 64 x 64, each its resource's own picture scaled up.
    const std::pair<const char *, const char *> icons[] = {
            {"lum_thread_affinity_example_error_icon.png", ":/threadaffinity/taa_failed.png"},
            {"lum_thread_affinity_example_success_icon.png", ":/threadaffinity/taa_success.png"},
            {"lum_compare_profiles_deleteall.png", ":/metrics/remove_ap.png"},
            {"lum_compare_profiles_undo.png", ":/metrics/reset_ap.png"},
            {"lum_compare_profiles_redo.png", ":/metrics/restore_ap.png"},
            {"lum_change_metric_height.png", ":/metrics/metricgraph_resize.png"},
            {"lum_select_all_button.png", ":/metrics/reset.png"},
            {"lum_change_metrics_button.png", ":/metrics/menu.png"},
            {"lum_auto_vertical_zoom_button.png", ":/zoom/viewmag_vertical_button.png"},
            {"lum_mpi_comm_matrix_icon.png", ":/mpicommsmatrix/comms_matrix.png"}};
    for (const auto &[file, resource] : icons) {
        const QString difference =
                iconpictures::differenceFromResource(image(file), QLatin1String(resource));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(
                                               QLatin1String(file), difference)));
    }
    // The advisor's and the matrix dialog's pictures are grabs of the
    // dialog as it was painted, unframed, scaled to the page's width at most.
    QVERIFY2(scenerun::takenAtOneOf(image("lum_thread_affinity_advisor.png").size(),
                                    advisorSizes.sizes.toList()),
             "lum_thread_affinity_advisor.png");
    for (const auto &scene : profilerscenes::dialogScenePictures()) {
        if (scene.first.startsWith(QLatin1String("commMatrixDialog")))
            QVERIFY2(scenerun::takenAtOneOf(mWhole.value(scene.second).size(),
                                            matrixSizes.sizes.toList()),
                     qPrintable(scene.second));
    }

    // The scenes leave the program as they found it: manual launch and
    // Brisk Launch mode, compiler remarks off and the window's menu of them
    // with only its own entries, the metrics panel free to fit its rows, no
    // scene's own dialog left.
    QCOMPARE(window.config->manualLaunchModeEnabled, manualLaunch);
    QVERIFY(!window.config->briskLaunchMode);
    QVERIFY(!window.config->getLUMConfig()->compilerRemarksEnabled());
    QCOMPARE(window.logic->compilerRemarksMenu()->actions().size(), remarksEntries);
    MetricView *metrics = window.logic->metricView();
    QVERIFY(metrics);
    QVERIFY(!metrics->isHiddenByWindow());
    QVERIFY(metrics->minimumHeight() < metrics->maximumHeight());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == main || !widget->isVisible() || widget->inherits("QMenu")
                         || widget->inherits("QToolTip") || widget->inherits("QTipLabel"),
                 widget->metaObject()->className());
    QVERIFY(!main->findChild<KIVRun *>());
}

void tst_AllScenesRun::sameAsAlone_data()
{
    QTest::addColumn<QString>("scene");
    const Shard share = shard();
    if (share.count == 0 && !wholeRunFolder().isEmpty())
        QSKIP("the shards' tests take the single scenes");
    const QStringList scenes = allScenes();
    for (int i = 0; i < scenes.size(); ++i)
        if (share.count == 0 || i % share.count == share.first)
            QTest::newRow(qPrintable(scenes.at(i))) << scenes.at(i);
}

void tst_AllScenesRun::sameAsAlone()
{
    QFETCH(QString, scene);
    const QDir whole(wholeRunFolder());
    if (wholeRunFolder().isEmpty() && mWhole.isEmpty())
        QSKIP("the whole run made no pictures");
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QList<Boundary> seen;

    const int status = runNoting(script, scene, &messages, &seen);

    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(failures(status, messages)));
    QCOMPARE(seen.last().window, seen.first().window);
    QStringList wanted = picturesOf(scene);
    wanted.sort();
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files), wanted);
    for (const QString &name : qAsConst(wanted)) {
        const QImage alone(work.filePath(name));
        const QImage inRun =
                mWhole.isEmpty() ? QImage(whole.filePath(name)) : mWhole.value(name);
        QVERIFY2(!inRun.isNull(), qPrintable(QStringLiteral("the whole run wrote no %1").arg(name)));
        const qint64 differing = alone.size() == inRun.size()
                ? clearlyDifferingPixels(alone, inRun)
                : qint64(-1);
        if (differing != 0) {
            keepForALook(alone, QStringLiteral("alone-") + name);
            keepForALook(inRun, QStringLiteral("whole-") + name);
        }
        const QRect area = scenerun::differingArea(inRun, alone);
        QVERIFY2(differing >= 0 && differing <= 50,
                 qPrintable(QStringLiteral("%1: %2x%3 in the whole run, %4x%5 alone, %6 pixels "
                                           "differing in %7x%8+%9+%10")
                                    .arg(name)
                                    .arg(inRun.width())
                                    .arg(inRun.height())
                                    .arg(alone.width())
                                    .arg(alone.height())
                                    .arg(differing)
                                    .arg(area.width())
                                    .arg(area.height())
                                    .arg(area.x())
                                    .arg(area.y())));
    }
}

// The whole run's pictures on an X display, in the folder that
// STRIX_X_WHOLE_RUN_PICTURES names, are the offscreen run's.
void tst_AllScenesRun::sameOnEveryPlatform_data()
{
    QTest::addColumn<QString>("picture");
    const QString onX = qEnvironmentVariable("STRIX_X_WHOLE_RUN_PICTURES");
    if (onX.isEmpty() || wholeRunFolder().isEmpty())
        QSKIP("no whole runs offscreen and on an X display are named");
    const QStringList offscreen =
            QDir(wholeRunFolder()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    const QStringList display =
            QDir(onX).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (offscreen.isEmpty() || display.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no whole run's pictures in %1 or %2")
                                 .arg(wholeRunFolder(), onX)));
    QCOMPARE(display, offscreen);
    for (const QString &name : offscreen)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_AllScenesRun::sameOnEveryPlatform()
{
    QFETCH(QString, picture);
    const QImage offscreen(QDir(wholeRunFolder()).filePath(picture));
    const QImage display(
            QDir(qEnvironmentVariable("STRIX_X_WHOLE_RUN_PICTURES")).filePath(picture));
    QVERIFY(!offscreen.isNull());
    QVERIFY2(!display.isNull(), "not written on the X display");
    const qint64 differing = offscreen.size() == display.size()
            ? clearlyDifferingPixels(offscreen, display)
            : qint64(-1);
    const QRect area = scenerun::differingArea(offscreen, display);
    QVERIFY2(differing >= 0 && differing <= 50,
             qPrintable(QStringLiteral("%1x%2 offscreen, %3x%4 on the X display: %5 pixels "
                                       "differing in %6x%7+%8+%9")
                                .arg(offscreen.width())
                                .arg(offscreen.height())
                                .arg(display.width())
                                .arg(display.height())
                                .arg(differing)
                                .arg(area.width())
                                .arg(area.height())
                                .arg(area.x())
                                .arg(area.y())));
}

void tst_AllScenesRun::loadsLeaveNoQuestionOpen()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QList<Boundary> seen;
    // After two loads that ask which directories hold the application, the
    // third load explores, its source shown as its picture is taken.
    bool shown = false;
    QString path;
    int line = -1;
    const int status = runNoting(
        script, QStringLiteral("sourceCode,openMpRegions,gpuCudaSourceCode"), &messages, &seen,
        profilerscenes::untilWritten(QStringLiteral("lum_gpu_source_code.png"), [&] {
            const CodeEditor *editor = window.logic->getActiveCodeEditor();
            shown = editor != nullptr;
            path = editor ? editor->getDebugPath() : QString();
            line = editor ? editor->getLine() : -1;
        }));
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(failures(status, messages)));
    QCOMPARE(seen.size(), 4);
    for (const Boundary &at : qAsConst(seen)) {
        QVERIFY2(at.modal.isEmpty(), qPrintable(at.scene + QLatin1Char(' ') + at.modal));
        QVERIFY2(!at.dialogs.contains(QStringLiteral("InternalDirsDialog")), qPrintable(at.scene));
    }
    QVERIFY(shown);
    QVERIFY2(path.endsWith(QLatin1String("device.cu")), qPrintable(path));
    QCOMPARE(line, 73);
    for (const QDialog *question :
         main->findChildren<QDialog *>(QStringLiteral("LUMMainGUI::internalDirsDialog")))
        QVERIFY(!question->isVisible());
}

SCENE_TEST_MAIN(tst_AllScenesRun)
#include "tst_allscenesrun.moc"
