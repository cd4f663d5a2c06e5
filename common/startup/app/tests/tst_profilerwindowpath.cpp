// The profiler's window as a new user meets it: the program starts the way
// main starts it, with a profile path on its command line and a fresh home
// folder, and the tests then look at what the window shows after each load
// (the command line's, the File menu's, one profile over another, a
// comparison). Nothing here hands a profile to the window directly or sizes
// a view or a dock: the window's own load path does all of it.

#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/app/startup.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/graphs/metrictableview.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/exampleprofiles.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The run's folders: a fresh home, and the example profiles with their
// sources below a root of their own, in the build tree as the build writes
// them (inside the suite's own source tree, whose files the project files
// index keeps out of the application code).
struct Folders
{
    QTemporaryDir home;
    QTemporaryDir examples {QDir::current().filePath(QStringLiteral("examples-XXXXXX"))};
};

Folders &folders()
{
    static Folders *const instance = new Folders;
    return *instance;
}

QString example(const QString &name)
{
    return QDir(folders().examples.path()).filePath(QStringLiteral("lum/frontend/screenshots/")
                                                    + name);
}

const char *const firstProfile = "threadaffinityexample1.lum";

int testStatus = 1;
QStringList testArguments;

} // namespace

class tst_ProfilerWindowPath : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void load_data();
    void load();

private:
    LUMMainGUI *logic() const;
    QMainWindow *window() const;
    QDockWidget *metricsDock() const;
    MetricView *metricView() const;
    QMenu *menu(const QString &title) const;
    bool loadDone(const QString &profile, const QString &baseline) const;
    void loadThroughFileMenu(const QString &profile);
    QString rowsNotWhole() const;
    void checkActivityPainted();
    void checkMetricsMenu();
    void checkNoEmptyQuestion();
};

LUMMainGUI *tst_ProfilerWindowPath::logic() const
{
    ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    return tool ? qobject_cast<LUMMainGUI *>(tool->logic()) : nullptr;
}

QMainWindow *tst_ProfilerWindowPath::window() const
{
    return MainWindow::getWindow();
}

QDockWidget *tst_ProfilerWindowPath::metricsDock() const
{
    return window()->findChild<QDockWidget *>(QStringLiteral("MetricsDock"));
}

MetricView *tst_ProfilerWindowPath::metricView() const
{
    return window()->findChild<MetricView *>(QStringLiteral("LUMMainGUI::mMetricViewWidget"));
}

QMenu *tst_ProfilerWindowPath::menu(const QString &title) const
{
    for (QAction *action : window()->menuBar()->actions()) {
        if (action->text() == title && action->menu())
            return action->menu();
    }
    return nullptr;
}

// The profile is the one explored, its trees are built and the index has
// found its sources: what the window shows now stays.
bool tst_ProfilerWindowPath::loadDone(const QString &profile, const QString &baseline) const
{
    LUMMainGUI *gui = logic();
    if (!gui || !gui->inExplorePhase())
        return false;
    const ProfilerDataSelection *selection = gui->profilerDataSelection();
    if (!selection || selection->isBuilding())
        return false;
    const ProfilerData *current = selection->currentProfilerData();
    const ProfilerData *base = selection->baselineProfilerData();
    if (!current || QFileInfo(current->sourceLumFile()) != QFileInfo(profile))
        return false;
    if (baseline.isEmpty() ? base != nullptr
                           : (!base || QFileInfo(base->sourceLumFile()) != QFileInfo(baseline)))
        return false;
    const ProjectFilesIndex *index = gui->getFileIndex();
    return !index || !index->isBusy();
}

void tst_ProfilerWindowPath::loadThroughFileMenu(const QString &profile)
{
    // The load before has ended: a user chooses the next one from a window
    // that stands.
    QTRY_VERIFY_WITH_TIMEOUT(logic()->inExplorePhase()
                                     && !logic()->profilerDataSelection()->isBuilding()
                                     && !logic()->getFileIndex()->isBusy(),
                             60000);
    cleanup();
    QMenu *file = menu(QStringLiteral("&File"));
    QVERIFY(file);
    QAction *load = nullptr;
    for (QAction *action : file->actions()) {
        if (action->text() == QLatin1String("&Load Profile Data..."))
            load = action;
    }
    QVERIFY(load);
    QTRY_VERIFY(load->isEnabled());
    answerNextModal<QFileDialog>(this, [profile](QFileDialog *dialog) {
        chooseFileInDialog(dialog, profile);
        static_cast<QDialog *>(dialog)->accept();
    });
    load->trigger();
}

// Why the dock does not show its rows whole (empty when it does): the dock
// is fitted to them.
QString tst_ProfilerWindowPath::rowsNotWhole() const
{
    QDockWidget *dock = metricsDock();
    MetricView *view = metricView();
    if (!dock || !view || !dock->isVisible() || !view->isVisible())
        return QStringLiteral("the metric view is not shown");
    auto *pinned = view->findChild<MetricTableView *>(
            QStringLiteral("MetricView::mPinnedMetricsTableView"));
    auto *main = view->findChild<MetricTableView *>(QStringLiteral("MetricView::mMetricsTableView"));
    if (!pinned || !main)
        return QStringLiteral("no metric tables");
    int rows = 0;
    for (MetricTableView *table : {pinned, main}) {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->isRowHidden(row))
                continue;
            ++rows;
            const QRect cell = table->visualRect(table->model()->index(row, 2));
            const QRect inDock(table->viewport()->mapTo(dock, cell.topLeft()), cell.size());
            if (cell.height() < 20 || !table->viewport()->rect().contains(cell)
                || !dock->rect().contains(inDock))
                return QStringLiteral("row %1 of %2: %3 of its %4 px shown, dock %5 px high")
                        .arg(row)
                        .arg(table->objectName())
                        .arg(table->viewport()->rect().intersected(cell).height())
                        .arg(cell.height())
                        .arg(dock->height());
        }
    }
    if (rows < 2)
        return QStringLiteral("%1 rows shown").arg(rows);
    return QString();
}

// The activity rows of the pinned table are drawn in the activity colours,
// as the window shows them.
void tst_ProfilerWindowPath::checkActivityPainted()
{
    MetricView *view = metricView();
    QVERIFY(view);
    auto *pinned = view->findChild<MetricTableView *>(
            QStringLiteral("MetricView::mPinnedMetricsTableView"));
    QVERIFY(pinned);
    QVERIFY(pinned->model()->rowCount() > 0);
    const QImage picture = window()->grab().toImage();
    for (int row = 0; row < pinned->model()->rowCount(); ++row) {
        if (pinned->isRowHidden(row))
            continue;
        const QRect cell = pinned->visualRect(pinned->model()->index(row, 2));
        QVERIFY(cell.width() > 20 && cell.height() > 10);
        const QRect inWindow(pinned->viewport()->mapTo(window(), cell.topLeft()), cell.size());
        const QRect area = inWindow.adjusted(2, 2, -2, -2) & picture.rect();
        QVERIFY(!area.isEmpty());
        int coloured = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (colour.hsvSaturation() > 80 && colour.value() > 60)
                    ++coloured;
            }
        }
        const int all = area.width() * area.height();
        QVERIFY2(coloured * 4 > all,
                 qPrintable(QStringLiteral("%1 of %2 pixels of activity row %3 are coloured")
                                    .arg(coloured)
                                    .arg(all)
                                    .arg(row)));
    }
}

void tst_ProfilerWindowPath::checkMetricsMenu()
{
    QMenu *metrics = menu(QStringLiteral("&Metrics"));
    QVERIFY(metrics);
    QStringList presets;
    for (QAction *action : metrics->actions()) {
        if (action->text().startsWith(QLatin1String("Preset: ")))
            presets << action->text();
    }
    QVERIFY2(!presets.isEmpty(), "the Metrics menu lists no preset");
}

// A question about the application directories is asked only when there is
// something to choose.
void tst_ProfilerWindowPath::checkNoEmptyQuestion()
{
    for (auto *dialog : window()->findChildren<InternalDirsDialog *>()) {
        if (!dialog->isVisible())
            continue;
        auto *tree = dialog->findChild<QTreeView *>();
        QVERIFY(tree && tree->model());
        QVERIFY2(tree->model()->rowCount() > 0,
                 "the application directory question has nothing to choose");
    }
}

void tst_ProfilerWindowPath::cleanup()
{
    // A question left over must not block the next load.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            break;
        dialog->reject();
        QTRY_VERIFY(!dialog->isVisible());
    }
}

void tst_ProfilerWindowPath::load_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<QString>("summary");

    // The rows run in order in one program: each load replaces the last.
    QTest::newRow("command line") << "command line" << example(QLatin1String(firstProfile))
                                  << QString() << "slow.f90</a>  on 2 processes";
    QTest::newRow("file menu, a catalogue of its own")
            << "file menu"
            << QDir(folders().examples.path()).filePath(QStringLiteral("examples/slow.lum"))
            << QString() << "slow.f90</a>  on 2 processes";
    QTest::newRow("file menu, over the first") << "file menu"
                                               << example(QStringLiteral("wave_openmp.lum"))
                                               << QString() << "wave_openmp.c</a>";
    QTest::newRow("file menu, sixteen processes")
            << "file menu" << example(QStringLiteral("mpicommmatrix_fire_io_16p.lum"))
            << QString() << "fire.c</a>  on 16 processes";
    QTest::newRow("file menu, golden")
            << "file menu" << QStringLiteral(GOLDEN_PROFILE) << QString() << "Profiled: ";
    QTest::newRow("comparison") << "comparison"
                                << example(QStringLiteral("vectorization_fixed1.lum"))
                                << example(QStringLiteral("vectorization.lum"))
                                << "vectorization.c</a>";
}

void tst_ProfilerWindowPath::load()
{
    QFETCH(QString, route);
    QFETCH(QString, profile);
    QFETCH(QString, baseline);
    QFETCH(QString, summary);
    QVERIFY(QFileInfo::exists(profile));
    QTRY_VERIFY_WITH_TIMEOUT(logic() && window(), 30000);

    // The command line's profile is loading already.
    if (route == QLatin1String("file menu")) {
        loadThroughFileMenu(profile);
        if (QTest::currentTestFailed())
            return;
    } else if (route == QLatin1String("comparison")) {
        // Where the comparison dialog and --baseline both end.
        QVERIFY(logic()->loadProfileFile(profile, baseline));
    }
    QTRY_VERIFY_WITH_TIMEOUT(loadDone(profile, baseline), 60000);

    auto *summaryText = window()->findChild<QLabel *>(QStringLiteral("LUMMainGUI::mSummaryBarText"));
    QVERIFY(summaryText);
    QTRY_VERIFY2(summaryText->text().contains(summary), qPrintable(summaryText->text()));

    // The dock's fitting and the index's answers come through the event
    // loop: what is checked is what stands once they have.
    QTRY_VERIFY_WITH_TIMEOUT(!metricView()->visibleMetrics().isEmpty(), 10000);
    checkNoEmptyQuestion();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2(rowsNotWhole().isEmpty(), qPrintable(rowsNotWhole()));
    checkActivityPainted();
    if (QTest::currentTestFailed())
        return;
    checkMetricsMenu();
    if (QTest::currentTestFailed())
        return;

    auto *lines = window()->findChild<QDockWidget *>(QStringLiteral("LineInformationWidget"));
    QVERIFY(lines);
    const QRegularExpression title(QStringLiteral(
            "^Time spent on (selected lines|line [1-9][0-9]*|lines [1-9][0-9]*-[1-9][0-9]*)$"));
    QVERIFY2(title.match(lines->windowTitle()).hasMatch(), qPrintable(lines->windowTitle()));
}

// The tests run inside the program's own event loop once it has started:
// from events handled before, start-up would wait for them.
static void runTestsInTheProgram()
{
    auto *start = new QTimer(qApp);
    start->setInterval(10);
    QObject::connect(start, &QTimer::timeout, qApp, [start] {
        const ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
        if (QThread::currentThread()->loopLevel() != 1 || !tool || !tool->logic())
            return;
        start->stop();
        start->deleteLater();
        // A window as tall as a desktop's: the offscreen screen is smaller
        // than the tallest preset here (six rows) and the docks below it.
        if (QMainWindow *window = MainWindow::getWindow())
            window->resize(1200, 1000);
        tst_ProfilerWindowPath test;
        testStatus = QTest::qExec(&test, testArguments);
        QCoreApplication::quit();
    });
    start->start();
}
Q_COREAPP_STARTUP_FUNCTION(runTestsInTheProgram)

int main(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        testArguments << QString::fromLocal8Bit(argv[i]);
    Folders &run = folders();
    if (!run.home.isValid() || !run.examples.isValid()
        || !ExampleProfiles::write(run.examples.path()))
        return 1;
    // A new user: nothing remembered from an earlier run.
    qputenv("HOME", QFile::encodeName(run.home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(run.home.path() + QStringLiteral("/.config")));
    for (const char *name :
         {"STRIX_CONFIG_DIR", "ZORVANE_CONFIG_DIR", "STRIX_TOOLS_CONFIG_DIR", "KIVCONFIGDIR"})
        qunsetenv(name);

    std::vector<QByteArray> arguments {argv[0], "--tool", "profiler",
                                       QFile::encodeName(example(QLatin1String(firstProfile)))};
    std::vector<char *> pointers;
    for (QByteArray &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    strixMain(int(arguments.size()), pointers.data());
    run.examples.remove();
    run.home.remove();
    return testStatus;
}

#include "tst_profilerwindowpath.moc"
