/*
 * Shows the progress of a model build in a modal window and, if enabled, on the console. The
 * constructor builds the views but leaves the window hidden; startTimer has to be called, and the
 * window appears when the timer runs out. The end of each progress object triggers
 * maybeDeleteLater, which removes the window when both guarded pointers are null.
 */
#include "profiler/timelines/panel/multisamplepsvmodelprogresswidget.h"

#include "common/startup/zorvanetool.h"
#include "common/widgets/progresswidget.h"
#include "debugger/logbook/watchdog/offlinewatchdog.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/mainwindow/console/consoleprogressbar.h"
#include "profiler/profile/multisamplepsvmodelprogressobjects.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// A title but no close, minimise or maximise button: the build ends the
// window, not the user.
constexpr Qt::WindowFlags progressWindowFlags
    = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;

} // namespace

MultiSamplePSVModelProgressWidget::MultiSamplePSVModelProgressWidget(
    MultiSamplePSVModelProgress *currentProgress, MultiSamplePSVModelProgress *baselineProgress,
    QWidget *parent, bool consoleProgress)
    : QWidget(parent)
    , mCurrentProgress(currentProgress)
    , mBaselineProgress(baselineProgress)
{
    OfflineWatchdog::excludeFromWatchdog(this);
    mConsoleAddSamples = std::make_unique<ConsoleProgressBar>(consoleProgress);
    mConsoleRestructure = std::make_unique<ConsoleProgressBar>(consoleProgress);

    auto *layout = new QVBoxLayout(this);
    // Titled boxes are needed only to tell two sides apart. A single side goes straight into the
    // window's layout.
    const bool both = currentProgress && baselineProgress;
    // The two progress views of one side, in a titled box when both sides
    // are built.
    auto addSide = [&](MultiSamplePSVModelProgress *progress, const QString &title,
                       ProgressWidget *&addSamples, ProgressWidget *&restructure) {
        // The displays are children of the progress and go with it.
        const MultiSamplePSVModelProgressObjects objects(progress);
        auto *side = new QVBoxLayout;
        QWidget *owner = this;
        if (both) {
            auto *box = new QGroupBox(title, this);
            box->setLayout(side);
            layout->addWidget(box);
            owner = box;
        } else {
            layout->addLayout(side);
        }
        addSamples = new ProgressWidget(objects.addSamplesProgress(), owner);
        restructure = new ProgressWidget(objects.restructureProgress(), owner);
        side->addWidget(addSamples);
        side->addWidget(restructure);
        return objects;
    };
    if (baselineProgress) {
        addSide(baselineProgress, tr("Preparing baseline profile:"), mBaselineAddSamples,
                mBaselineRestructure);
    }
    if (currentProgress) {
        const MultiSamplePSVModelProgressObjects objects
            = addSide(currentProgress, tr("Preparing current profile:"), mCurrentAddSamples,
                      mCurrentRestructure);
        // The console bars follow the current side alone; a build of just the baseline leaves them
        // without a progress object.
        mConsoleAddSamples->setProgressObject(objects.addSamplesProgress());
        mConsoleRestructure->setProgressObject(objects.restructureProgress());
    }
    layout->addStretch(5);

    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    if (tool)
        setWindowTitle(tool->getFriendlyName());
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(progressWindowFlags);

    for (MultiSamplePSVModelProgress *progress : {currentProgress, baselineProgress}) {
        if (progress) {
            // Queued, so the slot runs from the event loop when the destruction is over and the
            // QPointer reads null.
            connect(progress, &QObject::destroyed, this,
                    &MultiSamplePSVModelProgressWidget::maybeDeleteLater, Qt::QueuedConnection);
        }
    }
    mTimer.setInterval(showDelayMs);
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &QWidget::show);
}

// Deleting a child widget takes it off its parent's list, so the window does not delete these two
// again. The baseline views are left to the normal clean-up of children.
MultiSamplePSVModelProgressWidget::~MultiSamplePSVModelProgressWidget()
{
    delete mCurrentAddSamples;
    delete mCurrentRestructure;
    mConsoleAddSamples.reset();
    mConsoleRestructure.reset();
}

void MultiSamplePSVModelProgressWidget::startTimer()
{
    mTimer.start();
}

// Stops the timer first, or the window could still pop up while it waits to be deleted.
// QObject::deleteLater is not virtual, so a call through a base pointer bypasses this stop.
void MultiSamplePSVModelProgressWidget::deleteLater()
{
    mTimer.stop();
    QWidget::deleteLater();
}

// With two sides, the first to finish leaves the window open and the second closes it.
void MultiSamplePSVModelProgressWidget::maybeDeleteLater()
{
    if (mCurrentProgress || mBaselineProgress)
        return;
    deleteLater();
}
