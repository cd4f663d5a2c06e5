// The slow example's explore-phase scenes over the real profiler window:
// each writes its picture, the region of time selects from 70 to 90 per
// cent of the samples, the main window carries its ten discs, and the
// details pages are framed and blurred where they should be and nowhere
// else.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"

#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "profiler/analysis/gui/programdetailsdialog.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Takes the region of time over a profile the test wrote, or over none.
class Probe : public LUMScreenshots
{
    Q_OBJECT

public:
    using LUMScreenshots::LUMScreenshots;
    QString profile;

public slots:
    void regionOfOwnProfile()
    {
        if (!profile.isEmpty())
            loadProfile(profile, QString());
        shootRegionOfTime();
    }
};

bool isRed(const QColor &colour)
{
    return colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
}

bool isDark(const QColor &colour)
{
    return colour.lightness() < 60;
}

// Whether a pixel of the image within `reach` of the point is red.
bool redNear(const QImage &image, QPoint point, int reach = 2)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) {
            const QPoint at = point + QPoint(dx, dy);
            if (image.rect().contains(at) && isRed(image.pixelColor(at)))
                return true;
        }
    return false;
}

} // namespace

class tst_SlowExampleScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scenesWriteTheirPictures_data();
    void scenesWriteTheirPictures();
    void regionOfTimeSelectsSeventyToNinetyPerCent_data();
    void regionOfTimeSelectsSeventyToNinetyPerCent();
    void regionOfTimeWithoutAProfileTakesNothing();
    void regionOfTimeFailureIsNamed();
    void threadModeSelectorFramesTheButton();
    void mainWindowCarriesTenDiscs();
    void programDetailsFrameAndBlurTheirAreas();
    void withoutTheWindowScenesFailByName();

private:
    int run(LUMScreenshots &script, const QString &scenes, QStringList *messages);
    QImage picture(const QString &name) const { return QImage(mDir->filePath(name)); }
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_SlowExampleScenes::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_SlowExampleScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_SlowExampleScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_SlowExampleScenes::run(LUMScreenshots &script, const QString &scenes, QStringList *messages)
{
    const int status = scenerun::runScenes(script, scenes, messages);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_SlowExampleScenes::scenesWriteTheirPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("source") << "sourceCode"
                            << "lum_sourcecode_viewer.png";
    QTest::newRow("project files") << "projectFiles"
                                   << "lum_project_files.png";
    QTest::newRow("metrics") << "metrics"
                             << "lum_metrics_view.png";
    QTest::newRow("line metrics") << "lineMetrics"
                                  << "lum_line_metrics.png";
    QTest::newRow("region") << "regionOfTime"
                            << "lum_region_of_time.png";
}

void tst_SlowExampleScenes::scenesWriteTheirPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window;
    QVERIFY(window.examplesWritten);
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 900);
    main->show();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QCOMPARE(run(script, scene, &messages), 0);
    const QImage image = picture(file);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 100 && image.width() <= 805);
    // The scene gives the window back at the size it found it.
    QCOMPARE(main->size(), QSize(1400, 900));
    LUMMainGUI *gui = window.logic.get();
    if (scene == QLatin1String("sourceCode")) {
        CodeEditor *editor = gui->getActiveCodeEditor();
        QVERIFY(editor);
        QVERIFY(editor->getDebugPath().endsWith(QLatin1String("slow.f90")));
        QCOMPARE(editor->getLine(), 12);
    } else if (scene == QLatin1String("projectFiles")) {
        auto *dock = main->findChild<QDockWidget *>(QStringLiteral("ProjectFilesDockWidget"));
        QVERIFY(dock);
        // Its height is fixed for the picture only.
        QVERIFY(dock->minimumHeight() != dock->maximumHeight());
    } else if (scene == QLatin1String("metrics")) {
        QVERIFY(gui->metricView()->isMetricVisible(METRIC_RSS));
        QVERIFY(gui->metricView()->isMetricVisible(METRIC_INSTR_FP));
    } else if (scene == QLatin1String("lineMetrics")) {
        // The timeline is hidden for the picture only.
        QVERIFY(!gui->metricView()->isHidden());
        QCOMPARE(gui->getActiveCodeEditor()->getLine(), 87);
    } else if (scene == QLatin1String("regionOfTime")) {
        QCOMPARE(main->windowTitle(),
                 QStringLiteral("/home/user/tavrel/tools/examples/slow.lum - Profiler %1")
                     .arg(sc_version()));
        QVERIFY(!gui->getActiveCodeEditor()->isMissingLocal());
    }
}

void tst_SlowExampleScenes::regionOfTimeSelectsSeventyToNinetyPerCent_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("ten") << 10 << 7 << 9;
    QTest::newRow("three") << 3 << 2 << 2;
}

void tst_SlowExampleScenes::regionOfTimeSelectsSeventyToNinetyPerCent()
{
    QFETCH(int, samples);
    QFETCH(int, first);
    QFETCH(int, last);
    ProfilerWindow window;
    ProfileGenerator::Options options;
    options.samples = samples;
    options.stacks = QStringList {QStringLiteral("slow@slow.f90:30;stride@slow.f90:87")};
    const QString path = window.path(QStringLiteral("region.lum"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ProfileGenerator::profile(options)->toXml(ProfilerData::WriteSavedProfile));
    file.close();
    MainWindow *main = MainWindow::getWindow();
    main->show();
    Probe script(main, window.logic.get());
    script.profile = path;
    QStringList messages;
    QCOMPARE(run(script, QStringLiteral("regionOfOwnProfile"), &messages), 0);
    ProfilerDataSelection *selection = window.logic->profilerDataSelection();
    QTRY_COMPARE(selection->currentStartSampleIndex(), first);
    QTRY_COMPARE(selection->currentEndSampleIndex(), last);
    QVERIFY(!picture(QStringLiteral("lum_region_of_time.png")).isNull());
    QCOMPARE(main->size(), QSize(1280, 960));
}

void tst_SlowExampleScenes::regionOfTimeWithoutAProfileTakesNothing()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->show();
    Probe script(main, window.logic.get());
    QCOMPARE(run(script, QStringLiteral("regionOfOwnProfile"), nullptr), 0);
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList());
}

void tst_SlowExampleScenes::regionOfTimeFailureIsNamed()
{
    ProfilerWindow window;
    QVERIFY(QFile::remove(window.path(QStringLiteral("examples/slow.lum"))));
    MainWindow *main = MainWindow::getWindow();
    main->show();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    const QString message = QStringLiteral(
        "Exception in void LUMScreenshots::regionOfTime() when creating userguide screenshot");
    // The scene fails; the next is still taken.
    QCOMPARE(run(script, QStringLiteral("regionOfTime,timeDisplayMenu"), &messages), 1);
    QVERIFY2(messages.contains(message), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(messages.contains(QStringLiteral("Screenshot scene regionOfTime failed: ") + message));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files),
             QStringList {QStringLiteral("time_display_menu.png")});
}

void tst_SlowExampleScenes::threadModeSelectorFramesTheButton()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 900);
    main->show();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QCOMPARE(run(script, QStringLiteral("threadModeSelector"), &messages), 0);
    const QImage image = picture(QStringLiteral("lum_thread_mode_selector.png"));
    QCOMPARE(image.width(), 805);
    LUMMainGUI *gui = window.logic.get();
    QVERIFY(!gui->metricView()->isMetricVisible(METRIC_RSS));
    QVERIFY(!gui->metricView()->isMetricVisible(METRIC_INSTR_FP));
    // The frame in the scaled picture: left and right edges at the button's
    // middle height, the bottom edge below its middle.
    const QToolButton *button = gui->threadModeButton();
    const double scale = 805.0 / gui->metricsDock()->width();
    const int middle = int(button->height() / 2 * scale);
    const int left = int((button->x() - 5) * scale);
    const int right = int((button->x() + button->width() + 5) * scale);
    const int centre = int((button->x() + button->width() / 2) * scale);
    const int bottom = int((button->height() + 5) * scale);
    QVERIFY2(left < 0 || redNear(image, QPoint(left, middle)),
             qPrintable(QStringLiteral("left %1,%2").arg(left).arg(middle)));
    QVERIFY(redNear(image, QPoint(right, middle)));
    QVERIFY(redNear(image, QPoint(centre, bottom)));
    QVERIFY(!redNear(image, QPoint(centre, middle), 0));
}

void tst_SlowExampleScenes::mainWindowCarriesTenDiscs()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QStringList tabs;
    const auto noteTabs = [&tabs, &window] {
        tabs.clear();
        for (const CodeEditor *editor : window.logic->getEditorManager()->getAllEditors())
            tabs << editor->getLocalPath();
    };
    QCOMPARE(scenerun::runScenes(
                 script, QStringLiteral("mainWindow"), &messages,
                 profilerscenes::untilWritten(QStringLiteral("lum_main_window.png"), noteTabs)),
             0);
    // The example open once as the picture is taken.
    QCOMPARE(tabs, QStringList {window.path(QStringLiteral("examples/slow.f90"))});
    QCOMPARE(
        main->windowTitle(),
        QStringLiteral("Profiler - %1 %2").arg(QLatin1String(Branding::SuiteName), sc_version()));
    // The scene gives the window back at the size it found it.
    QCOMPARE(main->size(), QSize(1400, 1000));

    // The window laid out again as its picture shows it.
    main->resize(1280, 960);
    QTRY_COMPARE(main->size(), QSize(1280, 960));
    QCoreApplication::processEvents();
    const QImage image = picture(QStringLiteral("lum_main_window.png"));
    QCOMPARE(image.width(), 800);
    const double scale = 800.0 / (main->width() + 2);
    const QPoint origin(1, qRound(image.height() / scale) - main->height() - 1);
    const QImage plain = main->grab().toImage();
    const QList<QPair<QWidget *, QPoint>> callouts = script.mainWindowCallouts();
    QCOMPARE(callouts.size(), 10);
    const int r = LUMScreenshots::mainWindowCalloutRadius(main->width());
    for (int i = 0; i < callouts.size(); ++i) {
        const QString number = QString::number(i + 1);
        QWidget *widget = callouts.at(i).first;
        const QPoint centre = callouts.at(i).second;
        const QRect marked(widget->mapTo(main, QPoint()), widget->size());
        const QRect disc(centre - QPoint(r, r), QSize(2 * r, 2 * r));
        // On its widget: the thread mode button's disc hangs from its edge.
        if (widget == window.logic->threadModeButton())
            QVERIFY2(marked.intersects(disc) && marked.contains(centre.x(), marked.bottom()),
                     qPrintable(number));
        else
            QVERIFY2(marked.contains(centre), qPrintable(number));
        // Drawn there in the picture, dark left of and above its number.
        const QPoint at = ((QPointF(centre + origin)) * scale).toPoint();
        const int pictureR = int(r * scale) - 3;
        QVERIFY2(isDark(image.pixelColor(at - QPoint(pictureR, 0))), qPrintable(number));
        QVERIFY2(isDark(image.pixelColor(at - QPoint(0, pictureR))), qPrintable(number));
        // Over no text: the tool buttons show only their icons.
        if (qobject_cast<QToolButton *>(widget) && widget != window.logic->threadModeButton())
            continue;
        for (int y = disc.top(); y <= disc.bottom(); ++y)
            for (int x = disc.left(); x <= disc.right(); ++x) {
                const QPoint point(x, y);
                if (QPoint(point - centre).manhattanLength() > r || !plain.rect().contains(point))
                    continue;
                QVERIFY2(!isDark(plain.pixelColor(point)),
                         qPrintable(QStringLiteral("%1 covers text at %2,%3").arg(number).arg(x).arg(y)));
            }
    }
}

void tst_SlowExampleScenes::programDetailsFrameAndBlurTheirAreas()
{
    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->show();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    QCOMPARE(run(script, QStringLiteral("programDetails"), &messages), 0);
    ProgramDetailsDialog *dialog = window.logic->programDetailsDialog();
    QVERIFY(dialog);
    const QImage metadata = picture(QStringLiteral("program_details_metadata.png"));
    const QImage environment = picture(QStringLiteral("program_details_environment.png"));
    const QImage report = picture(QStringLiteral("program_details_report.png"));
    // Every page has its text, so that each item is offered.
    auto *pages = dialog->findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    QVERIFY(pages);
    QCOMPARE(pages->count(), 3);
    for (int row = 0; row < pages->count(); ++row)
        QVERIFY(!pages->item(row)->isHidden());
    QCOMPARE(pages->currentRow(), 2);
    QCOMPARE(metadata.size(), dialog->size());
    QCOMPARE(environment.size(), dialog->size());
    QCOMPARE(report.size(), dialog->size());

    // Each frame round its page's entry: red on its four sides, none over
    // the entry's icon and text.
    const auto checkFrame = [&](const QImage &framedPicture, int row) {
        pages->setCurrentRow(row);
        const QRect item(pages->viewport()->mapTo(dialog, pages->visualItemRect(pages->item(row)).topLeft()),
                         pages->visualItemRect(pages->item(row)).size());
        const QImage plain = dialog->grab().toImage();
        // The entry's icon and text: the pixels unlike the selection's blue.
        const QColor selection = plain.pixelColor(item.right() - 1, item.center().y());
        QRect drawn;
        for (int y = item.top() + 2; y <= item.bottom() - 2; ++y)
            for (int x = item.left() + 2; x <= item.right() - 2; ++x) {
                const QColor c = plain.pixelColor(x, y);
                if (qAbs(c.red() - selection.red()) + qAbs(c.green() - selection.green())
                        + qAbs(c.blue() - selection.blue())
                    > 60)
                    drawn |= QRect(x, y, 1, 1);
            }
        QVERIFY(drawn.isValid());
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                QVERIFY2(!isRed(framedPicture.pixelColor(x, y)),
                         qPrintable(QStringLiteral("red over the entry at %1,%2").arg(x).arg(y)));
        // Red on each side between the entry and a few pixels beyond its
        // row: an icon narrower than its place leaves a gap before the frame.
        const auto redOutward = [&](QPoint from, QPoint step, int toRowEdge) {
            for (int d = 0; d <= toRowEdge + 8; ++d)
                if (framedPicture.rect().contains(from + d * step)
                    && isRed(framedPicture.pixelColor(from + d * step)))
                    return true;
            return false;
        };
        const QPoint middle = drawn.center();
        QVERIFY(redOutward(QPoint(middle.x(), drawn.top()), QPoint(0, -1), drawn.top() - item.top()));
        QVERIFY(redOutward(QPoint(middle.x(), drawn.bottom()), QPoint(0, 1),
                           item.bottom() - drawn.bottom()));
        QVERIFY(redOutward(QPoint(drawn.left(), middle.y()), QPoint(-1, 0),
                           drawn.left() - item.left()));
        QVERIFY(redOutward(QPoint(drawn.right(), middle.y()), QPoint(1, 0),
                           item.right() - drawn.right()));
    };
    checkFrame(environment, 1);
    if (QTest::currentTestFailed())
        return;
    checkFrame(report, 2);
    if (QTest::currentTestFailed())
        return;

    // Away from the frame and the blur the picture is the plain page.
    dialog->setPageToEnvironment();
    const QImage plain = dialog->grab().toImage().convertToFormat(environment.format());
    auto *stack = dialog->findChild<QWidget *>(QStringLiteral("programDetailsDialogStackedContent"));
    QVERIFY(stack);
    const QRect blurred(stack->mapTo(dialog, QPoint()), stack->size());
    const QRect aroundFrame = LUMScreenshots::programDetailsFrame(dialog).adjusted(-3, -3, 4, 4);
    int blurredDifferences = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QPoint at(x, y);
            const bool same = plain.pixel(at) == environment.pixel(at);
            if (blurred.contains(at))
                blurredDifferences += same ? 0 : 1;
            else if (!aroundFrame.contains(at) && !same)
                QFAIL(qPrintable(QStringLiteral("changed at %1,%2").arg(x).arg(y)));
        }
    QVERIFY(blurredDifferences > 0);
    dialog->setPageToReport();
}

void tst_SlowExampleScenes::withoutTheWindowScenesFailByName()
{
    ProfilerWindow window;
    LUMScreenshots script(nullptr, window.logic.get());
    QStringList messages;
    QCOMPARE(run(script, QStringLiteral("mainWindow,lineMetrics"), &messages), 1);
    for (const QString scene : {"mainWindow", "lineMetrics"})
        QVERIFY2(messages.contains(QStringLiteral("Screenshot scene %1 failed: the profiler's "
                                                  "window is not there")
                                       .arg(scene)),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(tst_SlowExampleScenes)
#include "tst_slowexamplescenes.moc"
