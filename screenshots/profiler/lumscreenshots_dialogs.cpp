// The profiler's start-of-session pictures: the welcome page, the run
// dialog filled in several ways, the settings dialogs (the advisor's
// options among them) and the window of a profiled run with its program
// input and output.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/heightlimitsback.h"

#include "screenshots/fieldroom.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/dialogs/optionsdialog.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/viewer.h"
#include "common/mainwindow/welcomepage.h"
#include "common/protocol/protocolconstants.h"
#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "gui-util/detailswidget.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/session/morphable.h"
#include "profiler/affinity/gui/threadaffinityadvisoroptions.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/mainwindow/lumoptionsdialog.h"
#include "profiler/mainwindow/runtimecontrolwidget.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/pmuevent.h"
#include "profiler/metrics/ui/cpumetricconfigdialog.h"
#include "profiler/profile/words/timeformat.h"
#include "profiler/session/profilersystem.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/views/lineinformationpanel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QSpinBox>
#include <QtMath>

#include <algorithm>
#include <memory>

namespace {

// The controller's options dialog, which it creates on first use.
struct LumOptionsDialogOf : MainGUI
{
    static OptionsDialog *get(MainGUI *gui)
    {
        return gui ? (gui->*(&LumOptionsDialogOf::getOptionsDialog))() : nullptr;
    }
};

// The options dialog with its page list as narrow as its entries let it be,
// given back its list's width, its size and its split once the picture is
// taken: the controller keeps the dialog for the next scene.
class PagesNarrowed
{
public:
    explicit PagesNarrowed(QWidget *dialog)
        : mDialog(dialog)
    {
        // Laid out first, although not shown: the split it is given back is
        // its own, not the empty one of a dialog never painted.
        fieldroom::settle(dialog);
        mSize = dialog->size();
        mSplitter = dialog->findChild<QSplitter *>();
        if (mSplitter)
            mSizes = mSplitter->sizes();
        mPages = Screenshots::childField<QListWidget>(dialog, "PageChooser");
        mPagesWidth = mPages->minimumWidth();
        fieldroom::narrowPages(dialog);
    }
    ~PagesNarrowed()
    {
        if (mPages)
            mPages->setMinimumWidth(mPagesWidth);
        if (mDialog)
            mDialog->resize(mSize);
        if (mSplitter)
            mSplitter->setSizes(mSizes);
    }
    PagesNarrowed(const PagesNarrowed &) = delete;
    PagesNarrowed &operator=(const PagesNarrowed &) = delete;

private:
    QPointer<QWidget> mDialog;
    QSize mSize;
    QPointer<QSplitter> mSplitter;
    QList<int> mSizes;
    QPointer<QListWidget> mPages;
    int mPagesWidth = 0;
};

// A host name of a cluster node that the live runs and the CPU metric
// dialog name.
const QString kMadeUpHost = QStringLiteral("node-42.cluster");

// The guide's PMU event catalogue, below the source tree.
const QString guideEventsDir = QStringLiteral("kivdocs/userguide/screenshot-src/pmu-events");

// A made-up run starts, as a real one, from the welcome page with an empty
// output view, and ends as a run stopped before its analysis: the window
// back at its welcome page, the made-up lines gone and program input as it
// was. A later picture of the output then holds only its own lines.
class MadeUpRunBack
{
public:
    explicit MadeUpRunBack(LUMMainGUI *gui)
        : mGui(gui)
        , mInteractive(Morphable::isInteractiveInputEnabled())
    {
        mGui->endExplorePhase(false);
        if (KIVOutputView *view = mGui->getOutputView()) {
            view->clear();
            mInputVisible = view->isTargetInputViewVisible();
            // Its own state, not the dock's: given back as disabled only
            // because the dock was, the line would stay disabled in a
            // later scene's enabled dock.
            if (QWidget *input = view->getTargetInputView())
                mInputEnabled = input->isEnabledTo(input->parentWidget());
        }
        if (FeatureDockWidget *dock = mGui->ioDock())
            mDockEnabled = dock->isEnabled();
    }
    ~MadeUpRunBack()
    {
        // A real run after it reads the time of day again.
        if (auto *panel = mGui->mainWindow().findChild<RuntimeControlWidget *>(
                    QStringLiteral("LUMMainGUI::mRunControls")))
            panel->setClock(nullptr);
        mGui->showConfigureWidgets();
        if (KIVOutputView *view = mGui->getOutputView()) {
            view->clear();
            view->setTargetInputViewVisible(mInputVisible);
            if (QWidget *input = view->getTargetInputView())
                input->setEnabled(mInputEnabled);
        }
        if (FeatureDockWidget *dock = mGui->ioDock())
            dock->setEnabled(mDockEnabled);
        Morphable::setInteractiveInputEnabled(mInteractive);
        // Delivered now, not from the event loop in the next scene: there it
        // would reach that scene's new dialogs too, which take the modes as
        // they are built, and undo what the scene set (a hidden MPI panel,
        // the page shown).
        Morphable::updateNow();
    }
    MadeUpRunBack(const MadeUpRunBack &) = delete;
    MadeUpRunBack &operator=(const MadeUpRunBack &) = delete;

private:
    LUMMainGUI *mGui;
    bool mInteractive;
    bool mInputVisible = false;
    bool mInputEnabled = false;
    bool mDockEnabled = true;
};

// The widest the perf metrics dialog grows for its texts: its picture is
// then scaled to no less than the least scale at which the guide's text
// still reads as the program's own.
constexpr int widestCpuMetricsDialog = 1070;

// How much wider the list's viewport must be for the widest of its rows,
// as its delegate lays it out.
int missingRowWidth(QListView *list)
{
    QAbstractItemModel *model = list->model();
    if (!model || !list->itemDelegate())
        return 0;
    QStyleOptionViewItem option;
    option.initFrom(list);
    int widest = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        widest = std::max(widest, list->itemDelegate()->sizeHint(option, model->index(row, 0)).width());
    return widest + 2 * list->spacing() - list->viewport()->width();
}

// The perf metrics dialog as wide as its event lists' rows and its command
// line need, and as high as ends its lists at whole rows.
void roomForEvents(QDialog *dialog)
{
    auto *available = Screenshots::childField<QListView>(dialog, "availableEventList");
    auto *selected = Screenshots::childField<QListView>(dialog, "selectedEventList");
    // The chosen events, few and short, give the available ones the width
    // they do not need, at each width the dialog grows to (both lists grow
    // with it): the dialog grows less.
    const auto narrowSelected = [dialog, selected] {
        const int selectedMissing = missingRowWidth(selected);
        if (selectedMissing >= 0)
            return;
        selected->setMaximumWidth(selected->width() + selectedMissing
                                  + selected->style()->pixelMetric(QStyle::PM_ScrollBarExtent,
                                                                   nullptr, selected));
        if (dialog->layout())
            dialog->layout()->activate();
    };
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        narrowSelected();
        const int missing = std::max(missingRowWidth(available), missingRowWidth(selected));
        if (missing <= 0)
            break;
        dialog->resize(std::min(widestCpuMetricsDialog, dialog->width() + missing),
                       dialog->height());
    }
    fieldroom::roomFor(dialog, Screenshots::childField<QLineEdit>(dialog, "cmdLineEdit"));
    if (dialog->width() > widestCpuMetricsDialog)
        dialog->resize(widestCpuMetricsDialog, dialog->height());
    // A list of more rows than it can show ends at a row's end.
    if (!Screenshots::endViewsOnWholeRow({available, selected},
                                         Screenshots::WholeRowBy::Growing, [dialog](int by) {
                                             dialog->resize(dialog->width(), dialog->height() + by);
                                         }))
        throw Screenshots::SceneFailure(QStringLiteral("the event lists end on rows cut across"));
}

} // namespace

LUMScreenshots::StateBack::StateBack(const LUMScreenshots *script)
    : mWindow(script->mMainWindow)
    , mGui(script->mLumGui)
{
    if (mWindow)
        mSize = mWindow->size();
    if (auto *window = qobject_cast<QMainWindow *>(mWindow.data())) {
        mLayout = window->saveState();
        const QList<QDockWidget *> docks = window->findChildren<QDockWidget *>();
        mNoDocks = std::none_of(docks.cbegin(), docks.cend(), [window](const QDockWidget *dock) {
            return dock->isVisibleTo(window);
        });
    }
    mWelcome = mGui && mGui->isWelcomePageShowing();
    if (MetricView *timeline = mGui ? mGui->metricView() : nullptr)
        mMetricsHidden = timeline->isHiddenByWindow();
    if (const LineInformationWidget *lines = mGui ? mGui->lineInformationWidget() : nullptr) {
        mLinesFile = lines->panel()->fileName();
        mFirstLine = lines->panel()->firstLine();
        mLastLine = lines->panel()->lastLine();
    }
    if (const KIVConfig *config = KIVConfig::getInstance()) {
        mManualLaunch = config->manualLaunchModeEnabled;
        if (const LUMConfig *lum = config->getLUMConfig())
            mRemarks = lum->compilerRemarksEnabled();
    }
}

LUMScreenshots::StateBack::~StateBack()
{
    if (KIVConfig *config = KIVConfig::getInstance()) {
        if (config->manualLaunchModeEnabled != mManualLaunch)
            config->setManualLaunchModeEnabled(mManualLaunch);
        LUMConfig *lum = config->getLUMConfig();
        if (lum && lum->compilerRemarksEnabled() != mRemarks)
            lum->setCompilerRemarksEnabled(mRemarks);
    }
    MetricView *timeline = mGui ? mGui->metricView() : nullptr;
    if (timeline && timeline->isHiddenByWindow() != mMetricsHidden)
        mGui->setMetricViewHidden(mMetricsHidden);
    // The lines the scene's source view chose stay with the dock after its
    // session: the next profile's load would show the dock for them while
    // the wide loading page squeezes it, and it keeps that narrow width.
    if (LineInformationWidget *lines = mGui ? mGui->lineInformationWidget() : nullptr) {
        const LineInformationPanel *panel = lines->panel();
        if (panel->fileName() != mLinesFile || panel->firstLine() != mFirstLine
            || panel->lastLine() != mLastLine)
            lines->setLines(mLinesFile, mFirstLine, mLastLine);
    }
    // The docks before the size: a window found at its welcome page goes
    // back to it, its docks hidden, and only then may shrink to its size. A
    // window that had shown nothing and now explores the scene's profile
    // gets the layout its load gave it: hidden docks over a shown profile
    // would be a window no user meets.
    auto *window = qobject_cast<QMainWindow *>(mWindow.data());
    const auto layOut = [this, window] {
        if (!window || mLayout.isEmpty())
            return;
        const bool exploring = mNoDocks && mGui && !mGui->isWelcomePageShowing();
        const QByteArray explored = exploring ? mGui->exploreWindowState() : QByteArray();
        if (explored.isEmpty()
            || !window->restoreState(explored, LUMMainGUI::ExploreWindowStateVersion))
            window->restoreState(mLayout);
        if (window->layout())
            window->layout()->activate();
    };
    layOut();
    if (mWelcome && mGui && !mGui->isWelcomePageShowing() && mGui->inExplorePhase()) {
        mGui->endExplorePhase(true);
        if (window && window->layout())
            window->layout()->activate();
    }
    if (mWindow && mWindow->size() != mSize) {
        mWindow->resize(mSize);
        // The docks' sizes are kept for the window's size: laid out again
        // at the size they were saved at.
        layOut();
    }
}

std::unique_ptr<KIVRun> LUMScreenshots::newRunDialog()
{
    std::unique_ptr<KIVRun> run(controller()->createRunDialog(mMainWindow));
    if (!run)
        throw SceneFailure(QStringLiteral("the run dialog is not there"));
    run->show();
    return run;
}

void LUMScreenshots::welcomePage()
{
    if (!mMainWindow)
        throw SceneFailure(QStringLiteral("the main window is not there"));
    const StateBack back(this);
    // As wide as the guide's page, framed, at the run's height: the page's
    // entries stand in its left part, and a wider window would only be
    // scaled down to the page.
    mMainWindow->resize(pageWidth - 2, runWindowSize().height());
    WelcomePage *page = controller()->welcomePage();
    if (page)
        page->disableShowPreviousOutputButton();
    settleWindowSize(mMainWindow);
    // A window that has not reached its welcome page (a profile shown, the
    // start-up not finished) would be pictured as something else.
    if (!page || !page->isVisible())
        throw SceneFailure(QStringLiteral("lum_welcome.png: the window does not show its welcome page"));
    savePicture(decoratePixmap(mMainWindow->grab(), mMainWindow->windowTitle()),
                QStringLiteral("lum_welcome.png"));
}

void LUMScreenshots::configureCpuMetricsDialog()
{
    const StateBack back(this);
    const QString metrics = Singleton<ZorvaneGlobals>::instance()->metricsPath();
    CpuMetricConfigDialogParam param = CpuMetricConfigDialog::getInitialParam(metrics);
    const QString cpuId = QStringLiteral("0x00000000410fd080");
    // The available events are those of the host's CPU: an installation
    // whose catalogue has no table for it shows the guide's own, which
    // holds the architecture's common events.
    if (PmuEvent::Factory(param.eventsRootDir).findEventsDirectory(cpuId).isEmpty())
        param.eventsRootDir = QDir(examplePath(guideEventsDir));
    const QString probeFile = QStringLiteral("/opt/strix/") + kMadeUpHost + QStringLiteral(".json");
    const PerfProbe probe(probeFile, kMadeUpHost, cpuId, {});
    param.probeResult = PmuProbeResult(QList<PerfProbe> {probe}, QString());
    param.perfMetricsByHost.insert(probeFile, QStringLiteral("cpu-cycles; branch-misses"));
    param.cpuNameOverride = QStringLiteral("cpu id");
    CpuMetricConfigDialog dialog(param, nullptr);
    dialog.show();
    roomForEvents(&dialog);
    takeScreenshot(&dialog, QStringLiteral("lum_configure_perf_metrics_dialog.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::runDialog()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    Screenshots::childField<QComboBox>(run.get(), "appName")
            ->setEditText(QStringLiteral("/home/user/kiv/examples/wave_c"));
    Screenshots::childField<DetailsWidget>(run.get(), "mpiDetailsWidget")->setChecked(true);
    Screenshots::childField<MPIConfigurationWidget>(run.get(), "mpiDetailsWidgetContents")->setNumProcesses(16);
    takeScreenshot(run.get(), QStringLiteral("lum_run_dialog.png"), false, true, QRect(), true);
}

void LUMScreenshots::pythonRunDialog()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    Screenshots::childField<QComboBox>(run.get(), "appName")->setEditText(QStringLiteral("/usr/bin/python"));
    Screenshots::childField<QComboBox>(run.get(), "arguments")->setEditText(QStringLiteral("myscript.py"));
    takeScreenshot(run.get(), QStringLiteral("lum_python_profiling_run_dialog.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::singleProcRunDialog()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    Screenshots::childField<QComboBox>(run.get(), "appName")
            ->setEditText(QStringLiteral("/home/user/kiv/examples/simple"));
    Screenshots::childField<QComboBox>(run.get(), "arguments")->setEditText(QStringLiteral("busy"));
    // Hidden once the dialog has taken the window's process mode, which
    // shows the panel again outside single-process mode.
    settleEvents();
    Screenshots::childField<DetailsWidget>(run.get(), "mpiDetailsWidget")->hide();
    takeScreenshot(run.get(), QStringLiteral("lum_single_process_run_dialog.png"), false, true,
                   QRect(), true);
}

void LUMScreenshots::lumBriskLaunch()
{
    const StateBack back(this);
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        throw SceneFailure(QStringLiteral("the configuration is not there"));
    // Brisk Launch is a one-session run: left on, the window quits when the
    // next scene's load ends the session on show. The run mode and the MPI
    // switch go back once the picture is taken; the Brisk Launch settings
    // stay, as they count only in that mode.
    struct RunModeBack
    {
        KIVConfig *config;
        bool brisk;
        bool mpi;
        ~RunModeBack()
        {
            config->briskLaunchMode = brisk;
            config->setMPIEnabled(mpi);
        }
    } runModeBack {config, config->briskLaunchMode, config->isMPIEnabled()};
    config->setBriskLaunchMode();
    config->setMPIEnabled(true);
    config->setMpiRun(QStringLiteral("mpirun"), LaunchConfig::FromBriskLaunch);
    config->setMpiArguments(
            {QStringLiteral("-np"), QStringLiteral("4"), QStringLiteral("examples/wave_c")},
            LaunchConfig::FromBriskLaunch);
    std::unique_ptr<KIVRun> run = newRunDialog();
    takeScreenshot(run.get(), QStringLiteral("lum_brisk_launch_run_dialog.png"), false, true,
                   QRect(), true);
}

LUMOptionsDialog *LUMScreenshots::optionsDialogAtRow(int row)
{
    auto *options = qobject_cast<LUMOptionsDialog *>(LumOptionsDialogOf::get(controller()));
    if (!options)
        throw SceneFailure(QStringLiteral("the options dialog is not there"));
    Screenshots::childField<QListWidget>(options, "PageChooser")->setCurrentRow(row);
    return options;
}

void LUMScreenshots::customMPIScripts()
{
    const StateBack back(this);
    qDebug() << "void LUMScreenshots::customMPIScripts()" << "Not fully implemented.";
    LUMOptionsDialog *options = optionsDialogAtRow(0);
    auto *mpi = Screenshots::childField<QComboBox>(options, "MPIImplementation");
    mpi->setCurrentIndex(mpi->findData(QStringLiteral("Open MPI"), Qt::DisplayRole,
                                       Qt::MatchExactly | Qt::MatchCaseSensitive));
    Screenshots::childField<QAbstractButton>(options, "overrideMpiRunCheckbox")->setChecked(true);
    Screenshots::childField<QComboBox>(options, "debuggerName")
            ->insertItem(0, QIcon(QStringLiteral(":/shutdownProgressDialog/tick.xpm")),
                         tr("Automatic (recommended)"));
    Screenshots::childField<QLineEdit>(options, "mpirun")->setText(QStringLiteral("mpiexec"));
    const PagesNarrowed pages(options);
    takeScreenshot(options, QStringLiteral("lum_custom_mpi_scripts.png"), false, true, QRect(),
                   true);
}

void LUMScreenshots::substituteMPICommands()
{
    const StateBack back(this);
    qDebug() << "void LUMScreenshots::substituteMPICommands()" << "Not fully implemented.";
    LUMOptionsDialog *options = optionsDialogAtRow(1);
    Screenshots::childField<QLineEdit>(options, "templateFile")
            ->setText(QStringLiteral("/home/user/tavrel/tools/templates/loadleveler.qtf"));
    Screenshots::childField<QLineEdit>(options, "submitCommand")->setText(QStringLiteral("llsubmit"));
    Screenshots::childField<QLineEdit>(options, "jobRegExp")
            ->setText(QStringLiteral("\"([^\"]+)\".*has been submitted"));
    Screenshots::childField<QLineEdit>(options, "cancelCommand")->setText(QStringLiteral("llcancel JOB_ID_TAG"));
    Screenshots::childField<QLineEdit>(options, "displayCommand")->setText(QStringLiteral("llq"));
    // The list narrowed and the room the path takes go back after the
    // picture.
    const PagesNarrowed pages(options);
    fieldroom::roomFor(options, Screenshots::childField<QLineEdit>(options, "templateFile"));
    takeScreenshot(options, QStringLiteral("lum_use_substitute_mpi_commands.png"), false, true,
                   QRect(), true);
}

RuntimeControlWidget *LUMScreenshots::showMadeUpRun(const QString &target,
                                                    int processes,
                                                    MetricDefinitions &definitions)
{
    LUMMainGUI *gui = controller();
    // Never started: it spawns nothing. The controller's running phase
    // points at it for the rest of the run, so it lives as long as the
    // script does.
    auto *system = new ProfilerSystem(target, QDateTime(), processes, 1, ProfilerSystem::MpiJob,
                                      ProfilerData::SamplerType(0), ProfilerData::WrapperType(1),
                                      definitions, 0, 0, false, false, false, QString(),
                                      CompactSet<int>(), false, kMadeUpHost, MpiCommMatrixType());
    system->setParent(this);
    gui->showRunWidgets(system);
    auto *panel = mMainWindow ? mMainWindow->findChild<RuntimeControlWidget *>(
                                        QStringLiteral("LUMMainGUI::mRunControls"))
                              : nullptr;
    if (!panel)
        throw SceneFailure(QStringLiteral("the run controls are not there"));
    // A made-up start, so the picture shows the same time whenever it is
    // taken.
    panel->setClock([] { return QDateTime(QDate(2024, 5, 14), QTime(10, 12, 30)); });
    panel->profilingStarted();
    return panel;
}

KIVOutputView *LUMScreenshots::outputView() const
{
    KIVOutputView *view = controller()->getOutputView();
    if (!view || !view->getTargetInputView())
        throw SceneFailure(QStringLiteral("the output view is not there"));
    return view;
}

void LUMScreenshots::allowInput(KIVOutputView *view)
{
    Morphable::setInteractiveInputEnabled(true);
    // The input line's own step for input allowed, now rather than at the
    // mode's broadcast, which may come after the picture: it enables the
    // line and puts the note for this MPI implementation, or none, in place
    // of the form's.
    view->getTargetInputView()->morphToInteractiveInputEnabled(true);
}

void LUMScreenshots::appendMadeUpOutput(const QString &text)
{
    OutputResponse response(OUTPUT);
    response.setNodeIds(CompactSet<int>(0));
    response.setContent(XML_RIDER_STREAM_FROM_DEBUGGER, OutputResponse::Output, QByteArray(), text);
    outputView()->appendOutputResponse(&response);
}

void LUMScreenshots::runningPage()
{
    if (!mMainWindow)
        throw SceneFailure(QStringLiteral("the main window is not there"));
    const StateBack back(this);
    boundWindow(QSize(800, 600));
    MetricDefinitions definitions;
    QString error;
    if (!definitions.loadMetricDefinitionsDirectory(examplePath(QStringLiteral("lum/metrics")), &error)) {
        qDebug() << tr("Error loading metric definitions in LumScreenshots: ") << error;
        throw SceneFailure(tr("Error loading metric definitions in LumScreenshots: ") + error, 255);
    }
    const MadeUpRunBack runBack(controller());
    // Input allowed before the run's window shows the line, as for a run
    // that takes input: the line is ready from its first showing.
    KIVOutputView *view = outputView();
    allowInput(view);
    showMadeUpRun(QStringLiteral("/home/user/tavrel/tools/examples/wave_c"), 4, definitions);
    for (const char *line : {"Wave solution running with 4 processes", "",
                             "0: points = 1000000, running for 30 seconds",
                             "points / second: 810.4M (202.6M per process)",
                             "compute / communicate efficiency: 98% | 98% | 99%", "",
                             "Points for validation:",
                             "0:0.00 200000:0.95 400000:0.59 600000:-0.59 800000:-0.95 "
                             "999999:0.00",
                             "wave finished"})
        appendMadeUpOutput(QLatin1String(line) + QLatin1Char('\n'));
    takeScreenshot(mMainWindow, QStringLiteral("lum_running_window.png"), false, true, QRect(),
                   true);
}

void LUMScreenshots::sendingInput()
{
    if (!mMainWindow)
        throw SceneFailure(QStringLiteral("the main window is not there"));
    LUMMainGUI *gui = controller();
    KIVOutputView *view = outputView();
    FeatureDockWidget *dock = gui->ioDock();
    if (!dock)
        throw SceneFailure(QStringLiteral("the input/output dock is not there"));
    const StateBack back(this);
    const MadeUpRunBack runBack(gui);
    dock->setEnabled(true);
    allowInput(view);
    dock->setEnabled(true);
    MetricDefinitions definitions;
    RuntimeControlWidget *panel =
            showMadeUpRun(QStringLiteral("/home/tavrel/code/simple_input/input"), 1, definitions);
    Screenshots::childField<QLabel>(panel, "labelRuntime")
            ->setText(tr("Elapsed time: %0").replace(QStringLiteral("%0"), timeToString(qint64(48))));
    const auto ask = [this, view](const char *question, const char *answer) {
        appendMadeUpOutput(QLatin1String(question) + QLatin1Char('\n'));
        if (answer)
            view->appendTextWithChannel(QLatin1String(answer) + QLatin1Char('\n'),
                                        IOChannel::Stdin);
    };
    ask("Enter a value for a:", "5");
    ask("Enter a value for b:", "10");
    ask("Enter a value for c:", nullptr);
    Screenshots::childField<QLineEdit>(view->getTargetInputView(), "pInputL")->setText(QStringLiteral("15"));
    mMainWindow->resize(580, 514);
    takeScreenshot(mMainWindow, QStringLiteral("lum_send_standard_input.png"), false, true, QRect(),
                   true);
}

void LUMScreenshots::standardOutputAndError()
{
    LUMMainGUI *gui = controller();
    const StateBack back(this);
    loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/hello.lum")),
                examplesPath());
    FeatureDockWidget *dock = gui->ioDock();
    QWidget *view = dock ? dock->widget() : nullptr;
    if (!view)
        throw SceneFailure(QStringLiteral("the input/output dock is not there"));
    dock->setEnabled(true);
    dock->raise();
    // The limit goes with the picture: the views of later scenes take the
    // dock's width.
    struct WidthBack
    {
        QPointer<QWidget> view;
        int width;
        ~WidthBack()
        {
            if (view)
                view->setMaximumWidth(width);
        }
    } widthBack {view, view->maximumWidth()};
    // No narrower than the tabs of the dock's group, which the picture
    // shows above the text.
    int tabs = 0;
    for (QTabBar *bar : mMainWindow->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
        for (int tab = 0; tab < bar->count(); ++tab)
            if (bar->isVisible() && bar->tabData(tab).value<quintptr>() == quintptr(dock))
                tabs = std::max(tabs, bar->sizeHint().width() - (dock->width() - view->width()));
    view->setMaximumWidth(std::max(640, tabs));
    const HeightLimitsBack heightBack(view);
    Viewer *viewer = gui->getOutputView()->getViewer();
    showWholeText(dock, viewer, QStringLiteral("lum_standard_input_output.png"));
    // Grown from the height an earlier view left the dock at, the text may
    // have up to a line to spare: the view as high as its lines.
    const int needed = viewer->blockCount() * viewer->fontMetrics().lineSpacing()
            + 2 * qCeil(viewer->document()->documentMargin());
    const int spare = viewer->viewport()->height() - needed;
    if (spare > 0) {
        view->setFixedHeight(view->height() - spare);
        QCoreApplication::processEvents();
        // The last line whole: a pixel at a time up to the least height
        // that scrolls none.
        QScrollBar *bar = viewer->verticalScrollBar();
        for (int round = 0; round < spare && bar->maximum() > bar->minimum(); ++round) {
            view->setFixedHeight(view->height() + 1);
            QCoreApplication::processEvents();
        }
    }
    shootTabbedWidget(view, QStringLiteral("lum_standard_input_output.png"));
}

void LUMScreenshots::showWholeText(QDockWidget *dock, QAbstractScrollArea *text,
                                   const QString &fileName)
{
    auto *window = qobject_cast<QMainWindow *>(dock->parentWidget());
    if (!window || !text)
        throw SceneFailure(tr("%1: the text is not in a dock of the window").arg(fileName));
    QScrollBar *bar = text->verticalScrollBar();
    const int line = text->fontMetrics().lineSpacing();
    // A text that grows a line may wrap anew: a few rounds, each growing by
    // what is still scrolled, measured once the window system has given the
    // window its new size and the layouts have passed.
    for (int round = 0; round < 8 && bar->maximum() > bar->minimum(); ++round) {
        const int more = (bar->maximum() - bar->minimum() + 1) * line;
        window->resize(window->width(), window->height() + more);
        settleWindowSize(window);
        window->resizeDocks({dock}, {text->height() + more + (dock->height() - text->height())}, Qt::Vertical);
        settleWindowSize(window);
    }
    if (bar->maximum() > bar->minimum())
        throw SceneFailure(tr("%1: the window is too small to show the whole text").arg(fileName));
}

void LUMScreenshots::threadAffinityAdvisorOptions()
{
    const StateBack back(this);
    ThreadAffinityAdvisorOptions options(nullptr);
    options.show();
    takeScreenshot(&options, QStringLiteral("lum_thread_affinity_advisor_options.png"), false, true,
                   QRect(), true);
}
