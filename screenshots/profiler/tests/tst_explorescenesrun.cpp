// The explore-view scenes taken one after the other in one run, as a run of
// "all" takes them, over the real profiler window: each writes its own
// pictures at their sizes, and the scenes before it leave nothing that stops
// it or changes what it shows.
#include "screenshots/profiler/lumscreenshots.h"

#include "menubarpictures.h"
#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "sourcefocusinpictures.h"

#include "common/editor/codeeditor.h"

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

namespace {

// What is wrong with a picture: unreadable, or of one colour.
QString pictureFault(const QString &path)
{
    const QImage picture(path);
    const QString name = QFileInfo(path).fileName();
    if (picture.isNull())
        return name + QStringLiteral(" cannot be read");
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != first)
                return QString();
    return name + QStringLiteral(" is of one colour");
}

// What the window holds as the runner names the next scene, so what the
// scene before has left.
struct Boundary
{
    QString scene;
    QSize window;
    // The window's minimum size, below which no resize takes it.
    QSize smallest;
    QStringList pictures;
    QString modal;
    QStringList dialogs;
};

Boundary boundary(const QString &scene)
{
    Boundary now;
    now.scene = scene;
    if (MainWindow *window = MainWindow::getWindow()) {
        now.window = window->size();
        now.smallest = window->minimumSize();
    }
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
    const int status = scenerun::runScenes(script, names, messages, watch, 480000,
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

} // namespace

class tst_ExploreScenesRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenesFollowTheSlots();
    void wholeRun();
    void sameAsAlone_data();
    void sameAsAlone();
    void loadsLeaveNoQuestionOpen();

private:
    // The whole run's pictures by name, for the single scenes to match.
    QMap<QString, QImage> mWhole;
};

void tst_ExploreScenesRun::initTestCase()
{
    // The run's thirty-nine loads build their trees and views while the
    // machine may be busy with other builds: its waits get three times the
    // single scenes' bound, and a wait on the trees or the source lines
    // lasts as long as they are being built.
    Screenshots::setWaitLimit(45000);
    // A blinking text cursor would make two pictures of one editor differ
    // by the time they were taken.
    QApplication::setCursorFlashTime(0);
}

void tst_ExploreScenesRun::scenesFollowTheSlots()
{
    const QMetaObject &meta = LUMScreenshots::staticMetaObject;
    int previous = -1;
    for (const QString &scene : profilerscenes::exploreScenes()) {
        const int index = meta.indexOfMethod(qPrintable(scene + QStringLiteral("()")));
        QVERIFY2(index >= meta.methodOffset(), qPrintable(scene));
        QVERIFY2(index > previous, qPrintable(scene));
        previous = index;
    }
    QCOMPARE(profilerscenes::exploreScenes().size(), 39);
}

void tst_ExploreScenesRun::wholeRun()
{
    QTemporaryDir work;
    // Kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        work.setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(work.path()));
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // The installation the tests share: the pictures that show where the
    // examples lie show them at one path in the whole run and alone.
    ProfilerWindow window(ProfilerWindow::Started, ProfilerWindow::SharedTree);
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    const QStringList &scenes = profilerscenes::exploreScenes();
    QStringList messages;
    QList<Boundary> seen;
    QElapsedTimer timer;
    timer.start();

    // The metric timeline's pictures as each was taken, to find their rows.
    QMap<QString, MetricRoom> rooms;
    QList<std::function<void()>> watches;
    for (const char *name :
         {"custom-metrics-scaled.png", "lum_file_read_metrics.png", "lum_file_write_metrics.png",
          "lum_thread_mode_selector.png", "lum_gpu_warp_stalls.png"})
        watches << watchMetricRoom(window.logic.get(), QLatin1String(name),
                                   &rooms[QLatin1String(name)]);
    const auto watch = [&watches] {
        for (const std::function<void()> &one : qAsConst(watches))
            one();
    };

    // The pictures of the whole window show it as a user meets it.
    const QStringList windowPictures {QStringLiteral("lum_main_window.png"),
                                      QStringLiteral("lum_region_of_time.png"),
                                      QStringLiteral("lum_caliper_all_regions_view.png"),
                                      QStringLiteral("lum_python_profiling_explore.png"),
                                      QStringLiteral("lum_gpu_rocm_profiling.png")};
    MenuBarInPictures menus(windowPictures);
    const SourceFocusInPictures focus(windowPictures);
    const SummaryBarInPictures summary(windowPictures);

    const int status = runNoting(script, scenes.join(QLatin1Char(',')), &messages, &seen, watch);

    qDebug("%lld scenes in %lld ms", qint64(scenes.size()), timer.elapsed());
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(failures(status, messages)));

    // Each scene wrote its own pictures, and nothing else.
    QCOMPARE(seen.size(), scenes.size() + 1);
    QStringList expected;
    for (int i = 0; i < scenes.size(); ++i) {
        QCOMPARE(seen.at(i).scene, scenes.at(i));
        const QStringList before = seen.at(i).pictures;
        QStringList written = seen.at(i + 1).pictures;
        for (const QString &name : before)
            written.removeOne(name);
        QCOMPARE(written, profilerscenes::explorePictures().at(i).second);
        expected << written;
    }
    QStringList pictures = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString &name : qAsConst(pictures))
        mWhole.insert(name, QImage(work.filePath(name)));
    expected.sort();
    QCOMPARE(pictures, expected);
    QCOMPARE(pictures.size(), 43);
    // None of them blank.
    QStringList faults;
    for (const QString &name : qAsConst(pictures))
        faults << pictureFault(work.filePath(name));
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // No scene leaves a modal dialog or a load's question for the next.
    for (const Boundary &at : qAsConst(seen)) {
        QVERIFY2(at.modal.isEmpty(), qPrintable(at.scene + QLatin1Char(' ') + at.modal));
        QVERIFY2(!at.dialogs.contains(QStringLiteral("InternalDirsDialog")), qPrintable(at.scene));
    }

    // Each scene leaves the window at the size it found it, so no picture
    // depends on the scenes before it.
    for (int i = 0; i < scenes.size(); ++i)
        QVERIFY2(seen.at(i + 1).window == seen.at(i).window,
                 qPrintable(QStringLiteral("%1 left %2x%3, found %4x%5")
                                .arg(scenes.at(i))
                                .arg(seen.at(i + 1).window.width())
                                .arg(seen.at(i + 1).window.height())
                                .arg(seen.at(i).window.width())
                                .arg(seen.at(i).window.height())));

    // The sizes of the pictures.
    const auto image = [&work](const char *name) { return QImage(work.filePath(name)); };
    QCOMPARE(image("lum_thread_mode_selector.png").width(), 805);
    QCOMPARE(image("lum_main_window.png").width(), 800);
    QCOMPARE(image("time_display_menu.png").size(), window.logic->timeDisplayModeMenu()->size());
    const QSize details = image("program_details_metadata.png").size();
    QVERIFY(!details.isEmpty());
    QCOMPARE(image("program_details_environment.png").size(), details);
    QCOMPARE(image("program_details_report.png").size(), details);
    for (const QString &name : qAsConst(pictures)) {
        const QImage picture(work.filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        if (!name.startsWith(QLatin1String("program_details_")))
            QVERIFY2(picture.width() <= 805, qPrintable(name));
        QVERIFY2(picture.width() > 50 && picture.height() > 20, qPrintable(name));
    }
    for (const char *name : {"lum_processes_and_cores.png", "lum_gpu_run_dialog.png",
                             "lum_spe_run_dialog.png", "lum_spe_popup_warning.png",
                             "lum_caliper_all_regions_view.png", "lum_region_of_time.png"})
        QVERIFY2(framed(image(name)), name);
    for (const char *name : {"lum_python_profiling_explore.png", "lum_gpu_rocm_profiling.png",
                             "lum_metrics_view.png", "lum_gpu_kernels.png"})
        QVERIFY2(!framed(image(name)), name);
    for (const QString &name : windowPictures) {
        const QString fault = menus.fault(name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Pictures of the window, not of a source: no text cursor.
        const QString focused = focus.fault(name);
        QVERIFY2(focused.isEmpty(), qPrintable(focused));
        // The run's summary and its start whole, not cut to an ellipsis.
        const QString cut = summary.fault(name);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
    // The timelines end at their last shown row, whatever the scenes before
    // left: no empty band below it.
    for (auto room = rooms.cbegin(); room != rooms.cend(); ++room) {
        const QString fault = metricPictureFault(image(qPrintable(room.key())), room.value());
        QVERIFY2(fault.isEmpty(), qPrintable(room.key() + QStringLiteral(": ") + fault));
    }
}

void tst_ExploreScenesRun::sameAsAlone_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &scene : profilerscenes::exploreScenes())
        QTest::newRow(qPrintable(scene)) << scene;
}

void tst_ExploreScenesRun::sameAsAlone()
{
    QFETCH(QString, scene);
    if (mWhole.isEmpty())
        QSKIP("the whole run made no pictures");
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // The installation the tests share: the pictures that show where the
    // examples lie show them at one path in the whole run and alone.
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
    const QStringList names = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    QCOMPARE(names, profilerscenes::explorePictures().at(
                            profilerscenes::exploreScenes().indexOf(scene)).second);
    for (const QString &name : names) {
        const QImage single = QImage(work.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage whole = mWhole.value(name).convertToFormat(QImage::Format_ARGB32);
        // The framed pictures' title bar is 22 rows high.
        const QRect area = scenerun::differingArea(whole, single, 22);
        const qint64 differing = scenerun::differingPixels(whole, single, 22);
        if (differing > 0 && !qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
            const QString kept = QDir::temp().filePath(QStringLiteral("explore-differences"));
            QDir().mkpath(kept);
            whole.save(QDir(kept).filePath(QStringLiteral("whole-") + name));
            single.save(QDir(kept).filePath(QStringLiteral("alone-") + name));
        }
        QVERIFY2(differing == 0,
                 qPrintable(QStringLiteral("%1: %2x%3 in the whole run, %4x%5 alone, differing "
                                           "in %6x%7+%8+%9, %10 pixels")
                                .arg(name)
                                .arg(whole.width())
                                .arg(whole.height())
                                .arg(single.width())
                                .arg(single.height())
                                .arg(area.width())
                                .arg(area.height())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(differing)));
    }
}

void tst_ExploreScenesRun::loadsLeaveNoQuestionOpen()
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

QTEST_MAIN(tst_ExploreScenesRun)
#include "tst_explorescenesrun.moc"
