// The welcome, run, settings and live-run pictures over the real profiler
// window, and what each leaves behind.
#include "screenshots/profiler/lumscreenshots.h"

#include "../../debugger/tests/scenerun.h"
#include "../../debugger/tests/welcomepicture.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/viewer.h"
#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "gui-util/detailswidget.h"
#include "keptpictures.h"
#include "menubarpictures.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/mainwindow/runtimecontrolwidget.h"
#include "profiler/metrics/ui/cpumetricconfigdialog.h"
#include "profiler/metrics/ui/cpumetricconfigdialogmodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/tests/showntexts.h"
#include "screenshots/tests/subjectinpicture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What a shown run dialog holds when it is pictured.
struct RunDialogState
{
    QString appName;
    bool mpiChecked = false;
    bool mpiHidden = false;
    int processes = -1;
    bool manualLaunch = true;
    // The texts it shows whole.
    QStringList shown;
};

std::function<void()> recordRunDialog(RunDialogState *state)
{
    return [state] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *run = qobject_cast<KIVRun *>(widget);
            if (!run || !run->isVisible())
                continue;
            if (auto *app = run->findChild<QComboBox *>(QStringLiteral("appName")))
                state->appName = app->currentText();
            if (auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"))) {
                state->mpiChecked = mpi->isChecked();
                state->mpiHidden = mpi->isHidden();
            }
            if (auto *spin = run->findChild<QSpinBox *>(QStringLiteral("numProc")))
                state->processes = spin->value();
            if (const KIVConfig *config = KIVConfig::getInstance())
                state->manualLaunch = config->manualLaunchModeEnabled;
            state->shown = showntexts::shownTexts(run).whole;
        }
    };
}

// The program input line each time the window shows or paints it while the
// run's controls are up, until the picture is written: whether it takes
// input, and any note shown above it.
class InputLineShowings : public QObject
{
public:
    InputLineShowings(QWidget *window, QLineEdit *line, QLabel *note, const QString &picture)
        : mWindow(window)
        , mLine(line)
        , mNote(note)
        , mPicture(picture)
    {
        mLine->installEventFilter(this);
    }
    ~InputLineShowings() override { mLine->removeEventFilter(this); }

    int count = 0;
    QStringList faults;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == mLine && (event->type() == QEvent::Show || event->type() == QEvent::Paint)
            && !QFileInfo::exists(mPicture)
            && mWindow->findChild<RuntimeControlWidget *>(
                QStringLiteral("LUMMainGUI::mRunControls"))) {
            ++count;
            const QString when = event->type() == QEvent::Show ? QStringLiteral("shown")
                                                               : QStringLiteral("painted");
            if (!mLine->isEnabledTo(mWindow))
                faults << QStringLiteral("%1 disabled").arg(when);
            if (mNote->isVisibleTo(mWindow))
                faults << QStringLiteral("%1 under the note \"%2\"").arg(when, mNote->text());
        }
        return QObject::eventFilter(object, event);
    }

private:
    QWidget *mWindow;
    QLineEdit *mLine;
    QLabel *mNote;
    QString mPicture;
};

} // namespace

class tst_DialogScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void welcomePageIsFramedUnscaled();
    void welcomePageShowsItsEntries();
    void advisorOptionsFramedWithTitle();
    void runDialogs_data();
    void runDialogs();
    void briskLaunchAfterRunDialog();
    void briskLaunchLeavesTheNextLoadRunning();
    void cpuMetricDialogSelectsItsOneHost();
    void cpuMetricDialogShowsItsTextsWhole();
    void customScriptsTwice();
    void substituteCommandsLeaveTheConfiguration();
    void optionsPicturesShowOnePageListWidth();
    void runningPageBoundsTheWindow_data();
    void runningPageBoundsTheWindow();
    void runningPageLinesFromRankZero();
    void runningPageWithoutDefinitions();
    void sendingInput();
    void liveRunInputLine_data();
    void liveRunInputLine();
    void outputDockWithItsTabsWhole();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_DialogScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_DialogScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    keptpictures::keep(QDir(mWork.path()), QStringLiteral("dialogscenes"));
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_DialogScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("run") << "runDialog" << "lum_run_dialog.png";
    QTest::newRow("python") << "pythonRunDialog" << "lum_python_profiling_run_dialog.png";
    QTest::newRow("single") << "singleProcRunDialog" << "lum_single_process_run_dialog.png";
    QTest::newRow("brisk") << "lumBriskLaunch" << "lum_brisk_launch_run_dialog.png";
    QTest::newRow("cpu") << "configureCpuMetricsDialog" << "lum_configure_perf_metrics_dialog.png";
    QTest::newRow("custom") << "customMPIScripts" << "lum_custom_mpi_scripts.png";
    QTest::newRow("substitute") << "substituteMPICommands" << "lum_use_substitute_mpi_commands.png";
    QTest::newRow("running") << "runningPage" << "lum_running_window.png";
    QTest::newRow("input") << "sendingInput" << "lum_send_standard_input.png";
    QTest::newRow("advisor options") << "threadAffinityAdvisorOptions"
                                     << "lum_thread_affinity_advisor_options.png";
}

void tst_DialogScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QCOMPARE(scenerun::runScenes(script, scene), 0);
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // No dialog of the scene is left on screen.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == main || !widget->isVisible() || widget->inherits("QMenu"),
                 qPrintable(widget->metaObject()->className()));
}

void tst_DialogScenes::welcomePageIsFramedUnscaled()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    const QSize before = main->size();
    const MenuBarInPictures menus({QStringLiteral("lum_welcome.png")});
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("welcomePage")), 0);
    // The window as a user meets it, with its menus.
    QVERIFY2(menus.fault(QStringLiteral("lum_welcome.png")).isEmpty(),
             qPrintable(menus.fault(QStringLiteral("lum_welcome.png"))));
    // The window gets its size back.
    QCOMPARE(main->size(), before);
    const QImage picture(mWork.filePath(QStringLiteral("lum_welcome.png")));
    // As wide as the guide's page with the frame's borders, unscaled, and
    // as high as the run's window with its title bar.
    QCOMPARE(picture.width(), Screenshots::pageWidth);
    QVERIFY(picture.height() > 890);
}

// The welcome picture shows each of the page's entries whole, where the
// page draws it.
void tst_DialogScenes::welcomePageShowsItsEntries()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    welcomepicture::Entries seen;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("welcomePage"), nullptr,
                                 seen.watch(main, QSize(Screenshots::pageWidth - 2, 890))),
             0);
    const QImage picture(mWork.filePath(QStringLiteral("lum_welcome.png")));
    QVERIFY(!picture.isNull());
    const QStringList texts = welcomepicture::texts(seen);
    for (const char *name : {"profileButton", "loadProfileFileButton", "quitButton"}) {
        auto *button = main->findChild<FlatCommandLinkButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(texts.contains(button->text()), qPrintable(texts.join(QLatin1String(", "))));
    }
    const QStringList faults = welcomepicture::faults(picture, seen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_DialogScenes::advisorOptionsFramedWithTitle()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QSize dialogSize;
    QString title;
    const auto watch = [&dialogSize, &title] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits("ThreadAffinityAdvisorOptions")) {
                dialogSize = widget->size();
                title = widget->windowTitle();
            }
    };
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("threadAffinityAdvisorOptions"), nullptr,
                                 watch),
             0);
    QCOMPARE(title, QStringLiteral("Thread Affinity Advisor Options"));
    const QImage picture(mWork.filePath(QStringLiteral("lum_thread_affinity_advisor_options.png")));
    // The frame adds a border on each side and a title bar above.
    QCOMPARE(picture.width(), dialogSize.width() + 2);
    QVERIFY(picture.height() > dialogSize.height());
    // The dialog ends with its scene.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->inherits("ThreadAffinityAdvisorOptions"));
}

void tst_DialogScenes::runDialogs_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("mpiChecked");
    QTest::addColumn<bool>("mpiHidden");
    QTest::addColumn<int>("processes");
    // What the MPI section's bar reads, where it is shown.
    QTest::addColumn<QString>("summary");
    QTest::newRow("mpi") << "runDialog"
                         << "/home/user/kiv/examples/wave_c" << true << false << 16
                         << "16 processes, Open MPI";
    QTest::newRow("single") << "singleProcRunDialog"
                            << "/home/user/kiv/examples/simple" << false << true << -1 << QString();
    QTest::newRow("python") << "pythonRunDialog"
                            << "/usr/bin/python" << false << false << -1 << QString();
}

void tst_DialogScenes::runDialogs()
{
    QFETCH(QString, scene);
    QFETCH(QString, appName);
    QFETCH(bool, mpiChecked);
    QFETCH(bool, mpiHidden);
    QFETCH(int, processes);
    QFETCH(QString, summary);
    ProfilerWindow window;
    QVERIFY(window.ready());
    window.config->setManualLaunchModeEnabled(true);
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    RunDialogState state;
    QCOMPARE(scenerun::runScenes(script, scene, nullptr, recordRunDialog(&state)), 0);
    QCOMPARE(state.appName, appName);
    QCOMPARE(state.mpiChecked, mpiChecked);
    QCOMPARE(state.mpiHidden, mpiHidden);
    if (processes >= 0)
        QCOMPARE(state.processes, processes);
    if (!summary.isEmpty()) {
        bool read = false;
        for (const QString &text : qAsConst(state.shown))
            read = read || text.contains(summary);
        QVERIFY2(read, qPrintable(state.shown.join(QLatin1String(" | "))));
    }
    // Off while the dialog is shown, as the dialog switches it, and back
    // on once the scene is over.
    QVERIFY(!state.manualLaunch);
    QVERIFY(window.config->manualLaunchModeEnabled);
}

void tst_DialogScenes::outputDockWithItsTabsWhole()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    FeatureDockWidget *dock = window.logic->ioDock();
    QVERIFY(dock);
    LUMScreenshots script(main, window.logic.get());
    // What the window's picture cut of the tabs of the output dock's group
    // as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(
            main, mWork.filePath(QStringLiteral("lum_standard_input_output.png")),
            [&](const QRect &area) {
                cut = QStringList {QStringLiteral("no tabs in the picture")};
                for (QTabBar *bar : main->findChildren<QTabBar *>(QString(),
                                                                  Qt::FindDirectChildrenOnly))
                    for (int tab = 0; tab < bar->count(); ++tab)
                        if (bar->isVisible() && bar->tabData(tab).value<quintptr>() == quintptr(dock))
                            cut = subjectinpicture::cutOfTabs(bar, main, area);
            });
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("standardOutputAndError"), &messages), 0);
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("lum_standard_input_output.png"))));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void tst_DialogScenes::briskLaunchAfterRunDialog()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    const bool mpiBefore = window.config->isMPIEnabled();
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    scenerun::WindowTexts shown("KIVRun");
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runDialog,lumBriskLaunch")), 0);
    const QString texts = shown.texts.join(QLatin1Char('|'));
    QVERIFY2(texts.contains(QStringLiteral("mpirun")), qPrintable(texts));
    QVERIFY2(shown.texts.contains(QStringLiteral("-np 4 examples/wave_c")), qPrintable(texts));
    QCOMPARE(window.config->getMpiRun(LaunchConfig::FromBriskLaunch), QStringLiteral("mpirun"));
    QCOMPARE(window.config->getMpiArguments(LaunchConfig::FromBriskLaunch),
             (QStringList {"-np", "4", "examples/wave_c"}));
    QVERIFY(!window.config->manualLaunchModeEnabled);
    // The run mode and the MPI switch are given back.
    QVERIFY(!window.config->briskLaunchMode);
    QCOMPARE(window.config->isMPIEnabled(), mpiBefore);
}

void tst_DialogScenes::briskLaunchLeavesTheNextLoadRunning()
{
    // A one-session run quits the program when its session ends: the load
    // after the Brisk Launch picture must not end the run.
    Screenshots::setWaitLimit(15000);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    QStringList messages;
    // The profile the last scene loaded, as its picture is taken.
    bool loaded = false;
    const int status = scenerun::runScenes(
            script,
            QStringLiteral("standardOutputAndError,lumBriskLaunch,"
                           "workedExample_mmult_lum_line_breakdown_without_opt"),
            &messages,
            profilerscenes::untilWritten(
                    QStringLiteral("mmult_lum_line_breakdown_without_opt.png"), [&window, &loaded] {
                        loaded = window.logic->profilerDataSelection()->currentProfilerData();
                    }));
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QStringList written = QDir(mWork.path()).entryList(QDir::Files);
    written.sort();
    QCOMPARE(written, (QStringList {"lum_brisk_launch_run_dialog.png",
                                    "lum_standard_input_output.png",
                                    "mmult_lum_line_breakdown_without_opt.png"}));
    QVERIFY(main->isVisible());
    QVERIFY(loaded);
}

void tst_DialogScenes::cpuMetricDialogSelectsItsOneHost()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    CpuMetricConfigDialogParam seen;
    QStringList hosts;
    int available = -1;
    const auto watch = [&seen, &hosts, &available] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<CpuMetricConfigDialog *>(widget)) {
                if (!dialog->isVisible() || !dialog->model())
                    continue;
                seen = dialog->model()->params();
                hosts = dialog->model()->availableTargetHostsModel()->stringList();
                if (auto *list = dialog->findChild<QAbstractItemView *>(
                            QStringLiteral("availableEventList")))
                    available = list->model() ? list->model()->rowCount() : 0;
            }
    };
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("configureCpuMetricsDialog"), nullptr,
                                 watch),
             0);
    QCOMPARE(seen.probeResult.probes().size(), 1);
    const PerfProbe probe = seen.probeResult.probes().first();
    QCOMPARE(probe.cpuId(), QStringLiteral("0x00000000410fd080"));
    QVERIFY(probe.path().startsWith(QStringLiteral("/opt/strix/")));
    QVERIFY(probe.path().endsWith(probe.hostName() + QStringLiteral(".json")));
    QCOMPARE(seen.selectedTargetHost, probe.path());
    QCOMPARE(seen.cpuNameOverride, QStringLiteral("cpu id"));
    QCOMPARE(seen.perfMetricsForSelectedHost(), QStringLiteral("cpu-cycles; branch-misses"));
    QCOMPARE(hosts.size(), 1);
    QVERIFY2(hosts.first().contains(QStringLiteral("cpu id")), qPrintable(hosts.first()));
    // The host's CPU's events are there to choose from.
    QVERIFY2(available >= 5, qPrintable(QString::number(available)));
}

// The perf metrics picture shows every text of the dialog whole: the
// command line from its start to its end, each event in view, title and
// captions; Ok is the button drawn as the default, and the picture reads
// at the guide's width.
void tst_DialogScenes::cpuMetricDialogShowsItsTextsWhole()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QString file = QStringLiteral("lum_configure_perf_metrics_dialog.png");
    showntexts::Shown shown;
    QString commandLine;
    int width = 0;
    int events = 0;
    QStringList defaults;
    const auto watch = profilerscenes::untilWritten(file, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<CpuMetricConfigDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = showntexts::shownTexts(dialog);
            width = dialog->width();
            if (auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("cmdLineEdit")))
                commandLine = line->text();
            if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("availableEventList")))
                events = list->model() ? list->model()->rowCount() : 0;
            defaults.clear();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isDefault())
                    defaults << button->text();
        }
    });
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("configureCpuMetricsDialog"), nullptr, watch), 0);
    QVERIFY(events >= 5);
    QVERIFY2(shown.cut.isEmpty(), qPrintable(QStringLiteral("cut: %1").arg(shown.cut.join(QLatin1String(" | ")))));
    for (const QString &text : {QStringLiteral("Configure Perf Metrics"), QStringLiteral("Command Line:"),
                                QStringLiteral("Available Events"), QStringLiteral("Selected Events"),
                                commandLine})
        QVERIFY2(shown.whole.contains(text), qPrintable(text));
    QVERIFY(commandLine.startsWith(QStringLiteral("--perf-metrics=")));
    QCOMPARE(defaults, QStringList {QStringLiteral("Ok")});
    const QImage picture(mWork.filePath(file));
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // The frame adds a pixel on either side.
    QVERIFY2(picture.width() >= 0.75 * (width + 2),
             qPrintable(QStringLiteral("%1 of %2").arg(picture.width()).arg(width + 2)));
}

namespace {

// What the options dialog shows as its picture is taken: its texts, and
// whether the mpirun override is shown checked.
struct OptionsShown
{
    showntexts::Shown texts;
    bool overrideChecked = false;
    // How wide the page list is.
    int pagesWidth = -1;
};

// Notes what the controller's options dialog shows at each paint until the
// picture is written: a grab paints what it grabs, so the last note is of
// the picture. The dialog is made on first use, by the scene.
class OptionsPainted : public QObject
{
public:
    OptionsPainted(const QString &picture, OptionsShown *shown)
        : mPicture(picture)
        , mShown(shown)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~OptionsPainted() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->inherits("LUMOptionsDialog")
            && !QFileInfo::exists(mPicture)) {
            auto *dialog = static_cast<QWidget *>(object);
            mShown->texts = showntexts::shownTexts(dialog);
            auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("overrideMpiRunCheckbox"));
            mShown->overrideChecked = box && box->isVisibleTo(dialog) && box->isChecked();
            auto *pages = dialog->findChild<QWidget *>(QStringLiteral("PageChooser"));
            mShown->pagesWidth = pages && pages->isVisibleTo(dialog) ? pages->width() : -1;
        }
        return QObject::eventFilter(object, event);
    }

private:
    QString mPicture;
    OptionsShown *mShown;
};

// What of the list the options do not show whole, with what they show;
// empty when every text of the list is shown whole.
QString notShownWhole(const showntexts::Shown &shown, const QStringList &texts)
{
    QStringList missing;
    for (const QString &text : texts)
        if (!shown.whole.contains(text))
            missing << text;
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("not shown whole: %1; shown: %2")
        .arg(missing.join(QLatin1String(", ")), shown.whole.join(QLatin1String(", ")));
}

} // namespace

// The System page pictured as on a host whose launch system offers Open MPI:
// every page listed, the implementation and the overriding mpirun shown;
// each run inserts its own debugger entry, the configuration untouched.
void tst_DialogScenes::customScriptsTwice()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    const QString mpiRunBefore = window.config->getMpiRun(LaunchConfig::Current);
    const QString file = mWork.filePath(QStringLiteral("lum_custom_mpi_scripts.png"));
    // A run takes each scene once: the second comes in a second run.
    QStringList messages;
    for (int run = 0; run < 2; ++run) {
        QFile::remove(file);
        OptionsShown shown;
        const OptionsPainted painted(file, &shown);
        QCOMPARE(scenerun::runScenes(script, QStringLiteral("customMPIScripts"), &messages), 0);
        QVERIFY(QFile::exists(file));
        const QString missing = notShownWhole(
            shown.texts,
            {"System", "Job Submission", "Code Viewer", "Appearance", "System Settings",
             "MPI/UPC Implementation:", "Open MPI", "mpiexec", "Automatic (recommended)"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(shown.overrideChecked);
    }
    auto *options = MainWindow::getWindow()->findChild<QWidget *>(QStringLiteral("PageChooser"));
    QVERIFY(options);
    QWidget *dialog = options->window();
    QVERIFY(!dialog->isVisible());
    auto *debugger = dialog->findChild<QComboBox *>(QStringLiteral("debuggerName"));
    QVERIFY(debugger);
    QCOMPARE(debugger->itemText(0), QStringLiteral("Automatic (recommended)"));
    QCOMPARE(debugger->itemText(1), QStringLiteral("Automatic (recommended)"));
    QVERIFY(!debugger->itemIcon(0).isNull());
    QCOMPARE(window.config->getMpiRun(LaunchConfig::Current), mpiRunBefore);
    QCOMPARE(messages.count(QStringLiteral("void LUMScreenshots::customMPIScripts() Not fully "
                                           "implemented.")),
             2);
}

// The Job Submission page pictured with the made-up LoadLeveler commands,
// every page listed; the configuration keeps its own.
void tst_DialogScenes::substituteCommandsLeaveTheConfiguration()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    OptionsShown shown;
    const OptionsPainted painted(
        mWork.filePath(QStringLiteral("lum_use_substitute_mpi_commands.png")), &shown);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("substituteMPICommands")), 0);
    // The template's path whole, from its start, in the room the page list
    // does not need.
    const QString missing = notShownWhole(
        shown.texts,
        {"System", "Job Submission", "Code Viewer", "Appearance", "Job Submission Settings",
         "/home/user/tavrel/tools/templates/loadleveler.qtf", "llsubmit",
         "\"([^\"]+)\".*has been submitted", "llcancel JOB_ID_TAG", "llq"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY2(shown.texts.cut.isEmpty(), qPrintable(shown.texts.cut.join(QLatin1String(", "))));
    auto *chooser = MainWindow::getWindow()->findChild<QListWidget *>(QStringLiteral("PageChooser"));
    QVERIFY(chooser);
    QWidget *dialog = chooser->window();
    QVERIFY(!dialog->isVisible());
    // The list's width is given back with the picture.
    QCOMPARE(chooser->minimumWidth(), 0);
    const QImage picture(mWork.filePath(QStringLiteral("lum_use_substitute_mpi_commands.png")));
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    QVERIFY2(picture.width() >= 0.75 * (dialog->width() + 2),
             qPrintable(QStringLiteral("%1 of %2").arg(picture.width()).arg(dialog->width() + 2)));
    QVERIFY(window.config->queueSubmitCommand != QStringLiteral("llsubmit"));
}

// Both pages of the options dialog, taken one after the other as a run of
// every scene takes them, show the page list at one width.
void tst_DialogScenes::optionsPicturesShowOnePageListWidth()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    OptionsShown system;
    OptionsShown submission;
    {
        const OptionsPainted painted(mWork.filePath(QStringLiteral("lum_custom_mpi_scripts.png")),
                                     &system);
        const OptionsPainted paintedToo(
            mWork.filePath(QStringLiteral("lum_use_substitute_mpi_commands.png")), &submission);
        QCOMPARE(scenerun::runScenes(script,
                                     QStringLiteral("customMPIScripts,substituteMPICommands")),
                 0);
    }
    QVERIFY(system.pagesWidth > 0);
    QCOMPARE(submission.pagesWidth, system.pagesWidth);
    // Its entries whole in each.
    for (const OptionsShown *shown : {&system, &submission}) {
        const QString missing = notShownWhole(
            shown->texts, {"System", "Job Submission", "Code Viewer", "Appearance"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }
}

void tst_DialogScenes::runningPageBoundsTheWindow_data()
{
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::newRow("larger") << QSize(1000, 800) << QSize(800, 600);
    QTest::newRow("smaller") << QSize(700, 500) << QSize(700, 500);
    QTest::newRow("wider") << QSize(1000, 500) << QSize(800, 500);
}

void tst_DialogScenes::runningPageBoundsTheWindow()
{
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    // The window a run gives its scenes, then the one the row asks.
    LUMScreenshots script(main, window.logic.get());
    main->setMinimumSize(0, 0);
    main->resize(before);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QTRY_COMPARE(main->size(), before);
    QSize pictured;
    const auto watch = [main, &pictured] {
        if (main->findChild<RuntimeControlWidget *>())
            pictured = main->size();
    };
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runningPage"), nullptr, watch), 0);
    // No wider than the bound, unless the run controls need more.
    QCOMPARE(pictured.height(), after.height());
    QVERIFY(pictured.width() >= after.width());
    // The made-up run ends with its scene, and the window is as it was.
    QCOMPARE(main->size(), before);
    QVERIFY(!main->findChild<RuntimeControlWidget *>());
}

void tst_DialogScenes::runningPageLinesFromRankZero()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    // The output as the picture shows it, while the made-up run is on.
    QList<ViewerAllDataBlock> blocks;
    const auto watch = [&] {
        if (main->findChild<RuntimeControlWidget *>(QStringLiteral("LUMMainGUI::mRunControls")))
            blocks = window.logic->getOutputView()->getViewer()->allData().blocks();
    };
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runningPage"), nullptr, watch), 0);
    QCOMPARE(blocks.size(), 9);
    for (const auto &block : blocks)
        QCOMPARE(block.ranks, CompactSet<int>(0));
    QCOMPARE(blocks.at(0).text, QStringLiteral("Wave solution running with 4 processes\n"));
    QCOMPARE(blocks.at(1).text, QStringLiteral("\n"));
    QCOMPARE(blocks.at(8).text, QStringLiteral("wave finished\n"));
    // Its lines go with it.
    QVERIFY(window.logic->getOutputView()->getViewer()->allData().blocks().isEmpty());
}

void tst_DialogScenes::runningPageWithoutDefinitions()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    QVERIFY(QDir(window.root()).mkpath(QStringLiteral("lum/metrics")));
    QFile bad(window.path(QStringLiteral("lum/metrics/broken.xml")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("<not metric definitions");
    bad.close();
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("runningPage"), &messages), 255);
    bool named = false;
    for (const QString &message : messages)
        named = named
                || message.startsWith(
                        QStringLiteral("\"Error loading metric definitions in LumScreenshots: \""));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(QDir(mWork.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(!MainWindow::getWindow()->findChild<RuntimeControlWidget *>());
}

void tst_DialogScenes::sendingInput()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    main->setMinimumSize(0, 0);
    LUMScreenshots script(main, window.logic.get());
    KIVOutputView *view = window.logic->getOutputView();
    QSize pictured;
    QString runtime;
    QString typed;
    QList<ViewerAllDataBlock> blocks;
    bool dockEnabled = false;
    const auto watch = [&] {
        auto *panel = main->findChild<RuntimeControlWidget *>(
                QStringLiteral("LUMMainGUI::mRunControls"));
        if (!panel)
            return;
        pictured = main->size();
        runtime = panel->findChild<QLabel *>(QStringLiteral("labelRuntime"))->text();
        typed = view->getTargetInputView()->findChild<QLineEdit *>(QStringLiteral("pInputL"))->text();
        blocks = view->getViewer()->allData().blocks();
        dockEnabled = window.logic->ioDock()->isEnabled();
    };
    // An earlier run's output is not this run's.
    view->appendTextWithChannel(QStringLiteral("7\n"), IOChannel::Stdin);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("sendingInput"), nullptr, watch), 0);
    // 580 wide unless the run controls need more.
    QCOMPARE(pictured.height(), 514);
    QVERIFY(pictured.width() >= 580);
    QCOMPARE(runtime, QStringLiteral("Elapsed time: 48s"));
    QCOMPARE(typed, QStringLiteral("15"));
    QStringList inputs;
    QStringList outputs;
    for (const auto &block : qAsConst(blocks)) {
        if (block.colour == KIVOutputView::colourForChannel(IOChannel::Stdin))
            inputs << block.text;
        else
            outputs << block.text;
    }
    QCOMPARE(inputs, (QStringList {"5\n", "10\n"}));
    QCOMPARE(outputs, (QStringList {"Enter a value for a:\n", "Enter a value for b:\n",
                                    "Enter a value for c:\n"}));
    QVERIFY(dockEnabled);
    QVERIFY(!main->findChild<RuntimeControlWidget *>());
}

void tst_DialogScenes::liveRunInputLine_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("running") << "runningPage" << "lum_running_window.png";
    QTest::newRow("input") << "sendingInput" << "lum_send_standard_input.png";
}

// The live pictures show the input line as a run that takes input shows it:
// enabled, and with a note only where the MPI implementation restricts
// input, never the form's placeholder note. So from the moment the run's
// window shows the line, not only once the broadcast of the modes has come
// through the event loop: a picture has whatever the loop delivered before
// it.
void tst_DialogScenes::liveRunInputLine()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    TargetInputView *input = window.logic->getOutputView()->getTargetInputView();
    QVERIFY(input);
    auto *note = input->findChild<QLabel *>(QStringLiteral("onlyProcessZeroLabel"));
    auto *line = input->findChild<QLineEdit *>(QStringLiteral("pInputL"));
    QVERIFY(note && line);
    const InputLineShowings showings(main, line, note, file);
    QCOMPARE(scenerun::runScenes(script, scene), 0);
    QVERIFY(QFile::exists(mWork.filePath(file)));
    // Shown, and painted in the picture at least.
    QVERIFY(showings.count >= 2);
    QVERIFY2(showings.faults.isEmpty(), qPrintable(showings.faults.join(QLatin1String(", "))));
}

SCENE_TEST_MAIN(tst_DialogScenes)
#include "tst_dialogscenes.moc"
