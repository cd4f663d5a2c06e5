// The scenes of the Python example and of the file read and write metrics
// over the real profiler window: the Python explore view undecorated with
// its editor at the hot line (a source too short for it fails the scene by
// name), and each file metric shown alone among the memory, MPI and
// floating-point rows.
#include "screenshots/profiler/lumscreenshots.h"

#include "metricroom.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "sourcefocusinpictures.h"

#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/utils/syscalls.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/lumparallelstackview.h"
#include "exampleprofiles/exampleprofiles.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_PythonIoScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pythonExploreIsUndecoratedAtTheHotLine();
    void pythonExploreWithoutMainStillTakesThePicture();
    void pythonSourceTooShortFailsByName();
    void fileMetricShownAlone_data();
    void fileMetricShownAlone();

private:
    int run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
            const std::function<void()> &watch = {});
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

namespace {

// The texts of the column headed `title`, every row of the model.
QStringList columnTexts(const QAbstractItemModel &model, const QString &title,
                        const QModelIndex &parent = {})
{
    int column = 0;
    while (column < model.columnCount()
           && model.headerData(column, Qt::Horizontal).toString() != title)
        ++column;
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        texts << model.index(row, column, parent).data().toString();
        texts << columnTexts(model, title, model.index(row, 0, parent));
    }
    return texts;
}

const QString pythonProfile = QStringLiteral("lum/frontend/screenshots/python_profiling.lum");
const QString pythonSource
    = QStringLiteral("kivdocs/userguide/screenshot-src/python/python-profiling.py");

// Writes the example's profile again with other stacks.
bool rewritePython(ProfilerWindow &window, const QStringList &stacks)
{
    ProfileGenerator::Options options;
    options.samples = 10;
    options.stacks = stacks;
    options.target = window.path(pythonSource);
    QFile out(window.path(pythonProfile));
    return out.open(QIODevice::WriteOnly)
        && out.write(ProfileGenerator::profile(options)->toXml(ProfilerData::WriteSavedProfile))
        > 0;
}

} // namespace

void tst_PythonIoScenes::initTestCase()
{
    Screenshots::setWaitLimit(15000);
}

void tst_PythonIoScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    // Kept for a look when asked.
    if (!qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES")) {
        mDir->setAutoRemove(false);
        qInfo("pictures in %s", qPrintable(mDir->path()));
    }
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_PythonIoScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    mDir.reset();
}

int tst_PythonIoScenes::run(ProfilerWindow &window, const QString &scenes, QStringList *messages,
                            const std::function<void()> &watch)
{
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const int status = scenerun::runScenes(script, scenes, messages, watch);
    if (status != 0 && messages)
        qWarning().noquote() << messages->filter(QStringLiteral("failed")).join(QLatin1Char('\n'));
    return status;
}

void tst_PythonIoScenes::pythonExploreIsUndecoratedAtTheHotLine()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QStringList messages;
    // The files open in the editor as the picture is taken.
    QStringList tabs;
    // And the window as the picture shows it.
    MainWindow *main = MainWindow::getWindow();
    LUMMainGUI *gui = window.logic.get();
    int line = -1;
    QString path;
    int stacksHeight = -1;
    QStringList sources;
    QString title;
    QSize size;
    const auto noteTabs = [&] {
        tabs.clear();
        for (const CodeEditor *editor : window.logic->getEditorManager()->getAllEditors())
            tabs << editor->getLocalPath();
        const CodeEditor *editor = gui->getActiveCodeEditor();
        line = editor ? editor->getLine() : -1;
        path = editor ? editor->getDebugPath() : QString();
        stacksHeight = gui->mainThreadOnlyStacksDock()->height();
        if (const QAbstractItemModel *stacks = gui->mainThreadStacks()->QTreeView::model())
            sources = columnTexts(*stacks, QStringLiteral("Source"));
        title = main->windowTitle();
        size = main->size();
    };
    const SourceFocusInPictures focus({QStringLiteral("lum_python_profiling_explore.png")});
    const savedpictures::Watch saved;
    QCOMPARE(run(window, QStringLiteral("pythonProfilingExplore"), &messages,
                 profilerscenes::untilWritten(QStringLiteral("lum_python_profiling_explore.png"),
                                              noteTabs)),
             0);
    // A picture of the window, not of its source: no text cursor.
    const QString focused = focus.fault(QStringLiteral("lum_python_profiling_explore.png"));
    QVERIFY2(focused.isEmpty(), qPrintable(focused));
    // The profile names the script "././python-profiling.py", the selection
    // "python-profiling.py": one file, one tab.
    QCOMPARE(tabs, QStringList {window.path(pythonSource)});
    const QImage image(mDir->filePath(QStringLiteral("lum_python_profiling_explore.png")));
    // Scaled to the width limit, the window's own shape: no frame above it.
    QCOMPARE(image.width(), Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(QStringLiteral("lum_python_profiling_explore.png"))
                     >= savedpictures::leastScale,
             qPrintable(QString::number(
                     saved.scale(QStringLiteral("lum_python_profiling_explore.png")))));
    QVERIFY(size.width() > 0);
    // The scaled height rounded either way.
    QVERIFY2(qAbs(image.height() - double(Screenshots::pageWidth) * size.height() / size.width()) < 1,
             qPrintable(QStringLiteral("%1 lines for a %2x%3 window")
                                .arg(image.height())
                                .arg(size.width())
                                .arg(size.height())));
    QCOMPARE(line, 55);
    QVERIFY2(path.endsWith(QLatin1String("python-profiling.py")), qPrintable(path));
    QCOMPARE(stacksHeight, 200);
    // The profile's path of the source is mapped to the example's file, so
    // its stack shows the text of line 55, as the editor does.
    QFile source(window.path(pythonSource));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString line55 = QString::fromUtf8(source.readAll().split('\n').value(54)).simplified();
    QVERIFY(!line55.isEmpty());
    QVERIFY2(sources.contains(line55), qPrintable(sources.join(QLatin1Char('|'))));
    // The guide's title under the tool's own name.
    QCOMPARE(title, QStringLiteral("/home/user/tavrel/tools/examples/python_profiling.lum - %1 %2")
                            .arg(ProfilerTool::instance()->getFriendlyName(), sc_version()));
}

void tst_PythonIoScenes::pythonExploreWithoutMainStillTakesThePicture()
{
    ProfilerWindow window;
    QVERIFY(rewritePython(window,
                          {QStringLiteral("run@python-profiling.py:70;"
                                          "logistic_map_python@python-profiling.py:55")}));
    QStringList messages;
    QCOMPARE(run(window, QStringLiteral("pythonProfilingExplore"), &messages), 0);
    QVERIFY(!QImage(mDir->filePath(QStringLiteral("lum_python_profiling_explore.png"))).isNull());
}

void tst_PythonIoScenes::pythonSourceTooShortFailsByName()
{
    ProfilerWindow window;
    QFile source(window.path(pythonSource));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(ExampleProfiles::sourceText(30));
    source.close();
    QStringList messages;
    QCOMPARE(run(window, QStringLiteral("pythonProfilingExplore,timeDisplayMenu"), &messages), 1);
    QVERIFY(messages.contains(QStringLiteral("CodeEditor file not on correct line")));
    QVERIFY(messages.contains(QStringLiteral(
        "Screenshot scene pythonProfilingExplore failed: CodeEditor file not on correct line")));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files),
             QStringList {QStringLiteral("time_display_menu.png")});
}

void tst_PythonIoScenes::fileMetricShownAlone_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("read") << QString() << "fileReadMetrics"
                          << "lum_file_read_metrics.png" << METRIC_BYTES_READ_PER_SEC;
    QTest::newRow("write") << QString() << "fileWriteMetrics"
                           << "lum_file_write_metrics.png" << METRIC_BYTES_WRITTEN_PER_SEC;
    // After the custom metric's scene the window moves the dock a pass of
    // events later than after a load alone.
    QTest::newRow("read after custom metrics")
        << "customMetrics"
        << "fileReadMetrics"
        << "lum_file_read_metrics.png" << METRIC_BYTES_READ_PER_SEC;
    QTest::newRow("write after custom metrics")
        << "customMetrics"
        << "fileWriteMetrics"
        << "lum_file_write_metrics.png" << METRIC_BYTES_WRITTEN_PER_SEC;
}

void tst_PythonIoScenes::fileMetricShownAlone()
{
    QFETCH(QString, before);
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, shown);
    ProfilerWindow window;
    QStringList messages;
    MetricRoom room;
    const QString scenes = before.isEmpty() ? scene : before + QLatin1Char(',') + scene;
    const MetricView *view = window.logic->metricView();
    // The rows as the picture shows them.
    QList<bool> visible;
    const std::function<void()> noteRoom = watchMetricRoom(window.logic.get(), file, &room);
    const auto watch = [&, noteRoom] {
        noteRoom();
        if (QFileInfo::exists(file))
            return;
        visible = {view->isMetricVisible(shown), view->isMetricVisible(METRIC_RSS),
                   view->isMetricVisible(METRIC_MPI_TIME_IN_CALL),
                   view->isMetricVisible(METRIC_INSTR_FP)};
    };
    const savedpictures::Watch saved;
    QCOMPARE(run(window, scenes, &messages, watch), 0);
    const QImage image(mDir->filePath(file));
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at the guide's width.
    QVERIFY2(saved.scale(file) >= savedpictures::leastScale, qPrintable(QString::number(saved.scale(file))));
    QCOMPARE(visible, (QList<bool> {true, false, false, false}));
    // The timeline ends at its last shown row and the dock at the timeline:
    // the picture shows that row whole and no empty band below it.
    QCOMPARE(room.belowRows, 0);
    const QString fault = metricPictureFault(image, room);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

SCENE_TEST_MAIN(tst_PythonIoScenes)
#include "tst_pythonioscenes.moc"
