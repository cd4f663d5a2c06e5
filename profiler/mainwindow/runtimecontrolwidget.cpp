/*
 * Shows the progress of a profiling run, from sampling through collection to completion, and lets
 * the user stop it now or after a delay. Calls from outside report each stage; they set mPhase,
 * which decides what the periodic update() refreshes, which reports are accepted and how a
 * termination is shown. A timed stop is held as mStopDeadline, a null value meaning that none is
 * pending; update() compares it with the clock and emits stopProfiling when it is reached. With a
 * configured stop the deadline is only displayed, and the cancel button turns into a stop button.
 */
#include "profiler/mainwindow/runtimecontrolwidget.h"

#include "common/config/nomenclature.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "profiler/profile/words/timeformat.h"
#include "profiler/session/samplingdurationutil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Returns the widget under its own type, so that creating, naming and storing it fit in one
// expression.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Whole seconds as the panel shows them: grouped in thousands in English,
// so a long run reads 3,725s.
QString secondsText(qint64 seconds)
{
    // Built once and fixed to English, so the grouping does not follow the user's locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(seconds)
            + QCoreApplication::translate("QObject", "s", "character indicating 'seconds'");
}

// Hands the new layout back through the reference, replacing the pointer to the previous page's
// layout. A negative spacing keeps the style's own. The page has no parent until the stacked
// widget takes it over.
QWidget *pageWithLayout(const char *name, QVBoxLayout *&layout, int spacing = -1)
{
    auto *page = named(new QWidget, name);
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return page;
}

} // namespace

RuntimeControlWidget::RuntimeControlWidget(QWidget *parent, const QString &programName,
                                           int numProcesses, unsigned int delayedStartSeconds,
                                           unsigned int configuredStopSeconds)
    : QFrame(parent)
    , mNumProcesses(numProcesses)
    , mDelayedStart(delayedStartSeconds)
    , mConfiguredStop(configuredStopSeconds)
{
    // First, since everything after it uses the widgets created there.
    buildForm();
    mPages->setCurrentIndex(EmptyPage);
    mRadioStopNow->setChecked(true);
    mLabelProgramName->setText(programName);
    for (QLabel *label : {static_cast<QLabel *>(mLabelNumProcs),
                          static_cast<QLabel *>(mLabelNumSamples),
                          static_cast<QLabel *>(mLabelCompilerRemarksLoadTime),
                          static_cast<QLabel *>(mLabelStartTime),
                          static_cast<QLabel *>(mLabelRuntime), mLabelDelayedStart,
                          static_cast<QLabel *>(mLabelStopTime),
                          static_cast<QLabel *>(mLabelElapsedMergeTime)})
        label->clear();

    // Connected only after the form has its preset delay and unit: setting those would otherwise
    // click the timed radio button, and the widget would not start out on "Now".
    connect(mButtonStop, &QPushButton::clicked, this, &RuntimeControlWidget::stopButtonClicked);
    connect(mButtonCancelTimedStop, &QPushButton::clicked, this,
            &RuntimeControlWidget::cancelTimeDelayedStop);
    // Editing the delay means the timed stop.
    connect(mSpinTimeDelay, QOverload<int>::of(&QSpinBox::valueChanged), mRadioTimedStop,
            &QRadioButton::click);
    connect(mComboTimeUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), mRadioTimedStop,
            &QRadioButton::click);
    // Four ticks per second keep the displayed whole seconds from visibly lagging or skipping.
    mUpdateTimer.setInterval(250);
    connect(&mUpdateTimer, &QTimer::timeout, this, &RuntimeControlWidget::update);
}

RuntimeControlWidget::~RuntimeControlWidget() = default;

void RuntimeControlWidget::setClock(std::function<QDateTime()> clock)
{
    // An empty function brings back the system clock, so mClock can be called without a check once
    // it has been set here.
    mClock = clock ? std::move(clock) : std::function<QDateTime()>(&QDateTime::currentDateTime);
}

// Builds the details on the left and a stack of pages on the right. Pages are chosen elsewhere by
// index, so the order of the addWidget calls on mPages must match the page constants; a new page
// in the middle shifts those after it.
void RuntimeControlWidget::buildForm()
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->setSpacing(5);
    const QMargins margins = left->contentsMargins();
    // Only the right margin changes, to keep the text off the pages beside it.
    left->setContentsMargins(margins.left(), margins.top(), 10, margins.bottom());
    mLabelProgramName = named(new ElidedLabel(this), "labelProgramName");
    mLabelProgramName->setElideMode(Qt::ElideMiddle);
    left->addWidget(mLabelProgramName);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(5);
    mLabelNumProcs = named(new ElidedLabel(this), "labelNumProcs");
    mLabelNumSamples = named(new ElidedLabel(this), "labelNumSamples");
    mLabelCompilerRemarksLoadTime = named(new ElidedLabel(this), "labelCompilerRemarksLoadTime");
    mLabelCompilerRemarksLoadTime->setTextFormat(Qt::RichText);
    mLabelStartTime = named(new ElidedLabel(this), "labelStartTime");
    mLabelRuntime = named(new ElidedLabel(this), "labelRuntime");
    mLabelDelayedStart = named(new QLabel(this), "labelDelayedStart");
    mLabelStopTime = named(new ElidedLabel(this), "labelStopTime");
    mLabelElapsedMergeTime = named(new ElidedLabel(this), "labelElapsedMergeTime");
    mLabelElapsedMergeTime->setTextFormat(Qt::RichText);
    // The figures and times are short and read whole: the panel, and so
    // the window, is kept wide enough for them, and only the program's
    // path gives way (in its middle) when the window is narrow.
    for (ElidedLabel *label : {mLabelNumProcs, mLabelNumSamples, mLabelCompilerRemarksLoadTime,
                               mLabelStartTime, mLabelRuntime, mLabelStopTime,
                               mLabelElapsedMergeTime})
        label->setMinimumWidth(0);
    grid->addWidget(mLabelNumProcs, 0, 0);
    grid->addWidget(mLabelNumSamples, 0, 1);
    grid->addWidget(mLabelCompilerRemarksLoadTime, 0, 2);
    grid->addWidget(mLabelStartTime, 1, 0);
    grid->addWidget(mLabelRuntime, 1, 1);
    grid->addWidget(mLabelDelayedStart, 2, 0);
    grid->addWidget(mLabelStopTime, 3, 0);
    grid->addWidget(mLabelElapsedMergeTime, 3, 1);
    left->addLayout(grid);
    layout->addLayout(left);
    layout->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    mPages = named(new QStackedWidget(this), "stackedWidget");
    // Fixed, so the spacer before it takes the spare width and the pages stay at the right edge.
    mPages->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mPages->setMinimumWidth(260);
    mPages->setFrameShape(QFrame::NoFrame);
    layout->addWidget(mPages);

    QVBoxLayout *pageLayout = nullptr;
    QWidget *stopNow = pageWithLayout("pageStopNow", pageLayout, 2);
    mButtonStop = named(new QPushButton(tr("Stop and Analyze"), stopNow), "buttonStop");
    mRadioStopNow = named(new QRadioButton(tr("Now"), stopNow), "radioStopNow");
    auto *timedRow = new QHBoxLayout;
    mRadioTimedStop = named(new QRadioButton(tr("After"), stopNow), "radioTimedStop");
    mSpinTimeDelay = named(new QSpinBox(stopNow), "spinTimeDelay");
    mSpinTimeDelay->setMaximum(99999999);
    mSpinTimeDelay->setValue(5);
    mComboTimeUnits = named(new QComboBox(stopNow), "comboTimeUnits");
    mComboTimeUnits->addItems({tr("Seconds"), tr("Minutes"), tr("Hours")});
    // Index 1 is minutes, so together with the value 5 an untouched timed stop lasts 300 seconds.
    mComboTimeUnits->setCurrentIndex(1);
    timedRow->addWidget(mRadioTimedStop);
    timedRow->addWidget(mSpinTimeDelay);
    timedRow->addWidget(mComboTimeUnits);
    pageLayout->addWidget(mButtonStop);
    pageLayout->addWidget(mRadioStopNow);
    pageLayout->addLayout(timedRow);
    mPages->addWidget(stopNow);

    QWidget *timedStop = pageWithLayout("pageTimedStop", pageLayout, 2);
    mButtonCancelTimedStop
            = named(new QPushButton(tr("Cancel timed stop"), timedStop), "buttonCancelTimedStop");
    mProgressTimedStop = named(new QProgressBar(timedStop), "progressTimedStop");
    mProgressTimedStop->setTextVisible(true);
    mProgressTimedStop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mLabelTimeRemaining = named(new QLabel(timedStop), "labelTimeRemaining");
    pageLayout->addWidget(mButtonCancelTimedStop);
    pageLayout->addWidget(mProgressTimedStop);
    pageLayout->addWidget(mLabelTimeRemaining);
    mPages->addWidget(timedStop);

    QWidget *samples = pageWithLayout("pageSamples", pageLayout);
    mProgressSamples = named(new QProgressBar(samples), "progressSamples");
    mProgressSamples->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mLabelGatheringSamples = named(new QLabel(tr("Collecting data, please wait..."), samples),
                                   "labelGatheringSamples");
    pageLayout->addWidget(mProgressSamples);
    pageLayout->addWidget(mLabelGatheringSamples);
    mPages->addWidget(samples);

    QWidget *finishing = pageWithLayout("pageFinishing", pageLayout);
    pageLayout->addWidget(named(new QLabel(tr("Finishing job..."), finishing), "labelFinishing"));
    mPages->addWidget(finishing);

    mPages->addWidget(pageWithLayout("pageEmpty", pageLayout));

    QWidget *starting = pageWithLayout("page", pageLayout);
    pageLayout->addWidget(named(new QLabel(tr("Starting job..."), starting), "labelFinishing_2"));
    mPages->addWidget(starting);
}

QString RuntimeControlWidget::processCount(int count) const
{
    return plural(count, tr("%1 ") + Nomenclature::process(false, false, false, true),
                  tr("%1 ") + Nomenclature::process(false, true, false, true));
}

// Enters the Sampling phase and takes the start time that the elapsed time, the runtime and the
// delayed start label are all measured from. The phase and the start time must be set before that
// label is updated, since it reads both.
void RuntimeControlWidget::profilingStarted()
{
    mPhase = Sampling;
    mStartTime = now();
    mLabelStartTime->setText(tr("Started on ", "time") + mStartTime.toString(Qt::TextDate));
    // Until a report says otherwise, all processes count as running.
    profilingProgressChanged(mNumProcesses);
    mPages->setCurrentIndex(StopNowPage);
    mLabelDelayedStart->setVisible(mDelayedStart != 0);
    // The length of the run was fixed beforehand, so the delay can't be edited. setTimeDelayedStop
    // switches to the timed page, replacing the one chosen above; its cancel button now ends the
    // run early.
    if (mConfiguredStop != 0) {
        mButtonCancelTimedStop->setText(tr("Stop and Analyse"));
        mButtonCancelTimedStop->setEnabled(true);
        mComboTimeUnits->setEnabled(false);
        mSpinTimeDelay->setEnabled(false);
        setTimeDelayedStop(int(mConfiguredStop));
    }
    // Needed for runs without a configured stop, where setTimeDelayedStop has not already done it.
    updateDelayedStartLabel();
    mUpdateTimer.start();
}

void RuntimeControlWidget::profilingProgressChanged(int running)
{
    mLabelNumProcs->setText(tr("%1 / %2 %3 running")
                                    .arg(running)
                                    .arg(mNumProcesses)
                                    .arg(Nomenclature::process(false, true, false, true)));
}

// Either asks for the stop at once or only arms a deadline, leaving the request to update(). Also
// called by cancelTimeDelayedStop when a configured stop makes that button mean stop.
void RuntimeControlWidget::stopButtonClicked()
{
    if (mRadioStopNow->isChecked()) {
        // Disabled before the signal goes out, so that a second click can't ask again and the
        // choice can't change while the run is ending.
        mButtonStop->setEnabled(false);
        mButtonStop->setText(tr("Stopping..."));
        mRadioStopNow->setEnabled(false);
        mComboTimeUnits->setEnabled(false);
        mRadioTimedStop->setEnabled(false);
        mSpinTimeDelay->setEnabled(false);
        emit stopProfiling();
    } else if (mRadioTimedStop->isChecked()) {
        // Taken as seconds unless the unit scales it: 2 with hours gives 7200.
        int seconds = mSpinTimeDelay->value();
        const QString unit = mComboTimeUnits->currentText().toLower();
        if (unit == tr("minutes"))
            seconds *= 60;
        else if (unit == tr("hours"))
            seconds *= 3600;
        setTimeDelayedStop(seconds);
    } else {
        qWarning() << "RuntimeControlWidget::stopButtonClicked(): No known radio button "
                      "selected; how did you do that?";
    }
}

void RuntimeControlWidget::setTimeDelayedStop(int seconds)
{
    // Kept as a point in time and not as a countdown, so late or missed timer ticks do not
    // lengthen the run.
    mStopDeadline = now().addSecs(seconds);
    mProgressTimedStop->setMinimum(0);
    mProgressTimedStop->setValue(0);
    mLabelTimeRemaining->setText(tr("%1 remaining").arg(secondsText(qint64(seconds))));
    // The bar's range is the whole delay in seconds; update() derives the bar's value from this
    // maximum.
    mProgressTimedStop->setMaximum(seconds);
    mPages->setCurrentIndex(TimedStopPage);
    updateDelayedStartLabel();
}

// Has two meanings: with a configured stop it passes the click on as a request to stop, otherwise
// it drops the deadline and the run goes on without a limit.
void RuntimeControlWidget::cancelTimeDelayedStop()
{
    if (mConfiguredStop != 0) {
        mButtonCancelTimedStop->setText(tr("Stop and Analyse"));
        stopButtonClicked();
    } else {
        // A null deadline makes update() skip the countdown and the delayed start label leave out
        // the sampling window. The page goes back only while sampling, so a later phase keeps its
        // own.
        mStopDeadline = QDateTime();
        if (mPhase == Sampling)
            mPages->setCurrentIndex(StopNowPage);
    }
    updateDelayedStartLabel();
}

// Runs on each tick and refreshes only what the current phase shows.
void RuntimeControlWidget::update()
{
    switch (mPhase) {
    case Analysing:
    case Collecting:
        // Milliseconds are cut to whole seconds: 3,725,900 reads as 3,725s.
        mLabelElapsedMergeTime->setText(
                tr("Collection time: %1").arg(secondsText(mCollectionTimer.elapsed() / 1000)));
        break;
    case Sampling: {
        const QDateTime current = now();
        mLabelStopTime->setText(
                tr("Elapsed time: %0").arg(secondsText(mStartTime.secsTo(current))));
        // No timed stop is pending, so only the elapsed time is refreshed.
        if (mStopDeadline.isNull())
            break;
        // Held at 0 when a tick comes after the deadline, so the text never shows a negative time
        // and the test for 0 below still holds.
        const qint64 remaining = qMax<qint64>(0, current.secsTo(mStopDeadline));
        // The bar fills as time passes: with a delay of 300 and 120 seconds left it stands at 180.
        mProgressTimedStop->setValue(int(mProgressTimedStop->maximum() - remaining));
        mLabelTimeRemaining->setText(tr("%1 remaining").arg(secondsText(remaining)));
        if (remaining == 0) {
            // Once the time is up there is nothing left to cancel, so the button only reports what
            // is happening.
            mButtonCancelTimedStop->setEnabled(false);
            mButtonCancelTimedStop->setText(tr("Stopping..."));
            // A configured stop belongs to the sampler, which stops itself.
            if (mConfiguredStop == 0)
                emit stopProfiling();
        }
        break;
    }
    case LoadingRemarks:
        mLabelCompilerRemarksLoadTime->setText(
                tr("Loading time: %1")
                        .arg(secondsText(mCompilerRemarksTimer.elapsed() / 1000)));
        break;
    case Idle:
    case Complete:
        break;
    }
}

// The window runs from the start of the run, not from the moment the stop was set: a stop after 5
// minutes, set 60 seconds into the run, gives 360. It is 0, meaning no limit, while either time is
// null.
void RuntimeControlWidget::updateDelayedStartLabel()
{
    qint64 window = 0;
    if (!mStartTime.isNull() && !mStopDeadline.isNull())
        window = qMax<qint64>(0, mStartTime.secsTo(mStopDeadline));
    const bool hasStart = mDelayedStart != 0;
    const int start = int(mDelayedStart);
    mLabelDelayedStart->setText(
            mPhase == Sampling
                    ? SamplingDurationUtil::presentTenseString(hasStart, start, window > 0,
                                                               int(window), false)
                    : SamplingDurationUtil::pastTenseString(hasStart, start, window > 0,
                                                            int(window), false));
}

void RuntimeControlWidget::profilingStopped()
{
    // Leaving Sampling first puts the delayed start label into the past tense, and Idle is what
    // lets analysisProgressChanged begin its phase.
    mPhase = Idle;
    // A stop without a start counts as 0 seconds, as does a clock that has been set back during
    // the run.
    const qint64 runtime = mStartTime.isNull()
            ? 0
            : qMax<qint64>(0, mStartTime.secsTo(now()));
    QString text = tr("Runtime: ") + secondsText(runtime);
    // From one minute on, the plain seconds are followed by the form from timeToHMS; 59 seconds
    // stand alone.
    if (runtime >= 60)
        text += tr(" (%0)").arg(timeToHMS(runtime));
    mLabelRuntime->setText(text);
    // This label showed the elapsed time while sampling and now takes the stop time instead.
    mLabelStopTime->setText(tr("Stopped on ", "time")
                            + now().toString(Qt::TextDate));
    mProgressSamples->setValue(0);
    mLabelGatheringSamples->setText(tr("Preparing collection of samples..."));
    mPages->setCurrentIndex(SamplesPage);
    // The times just written are final; gatherSamplesStarted starts the ticks again.
    mUpdateTimer.stop();
    updateDelayedStartLabel();
}

void RuntimeControlWidget::analysisProgressChanged(int waiting, int percent)
{
    // An unstarted timer in the Idle phase marks the first report after the stop. It starts the
    // collection time and opens the phase; later reports pass this by.
    if (!mCollectionTimer.isValid() && mPhase == Idle) {
        mCollectionTimer.start();
        mPhase = Analysing;
        mLabelGatheringSamples->setText(tr("Loading samples and libraries..."));
        // A range of 0 to 0 makes the bar a busy indicator, as no percentage is known yet.
        mProgressSamples->setRange(0, 0);
    }
    // Late reports are dropped, so they can't overwrite the texts and the bar once collection has
    // begun.
    if (mPhase != Analysing)
        return;
    if (waiting == 0) {
        mLabelNumSamples->clear();
        mLabelGatheringSamples->setText(tr("Analysing program..."));
        // Ends the busy indicator, so the percentage can be shown; it counts only once no process
        // is being waited for.
        mProgressSamples->setMaximum(100);
        mProgressSamples->setValue(percent);
    } else {
        mLabelNumSamples->setText(tr("Waiting on data from ") + processCount(waiting));
    }
}

// Does not restart the collection timer: the time shown goes on from the first analysis report and
// so includes the analysis.
void RuntimeControlWidget::gatherSamplesStarted(int maximum, int numSamples)
{
    mPhase = Collecting;
    mLabelGatheringSamples->setText(tr("Collecting and merging samples..."));
    mLabelNumSamples->setText(plural(numSamples, tr("%0 sample"), tr("%0 samples")));
    mPages->setCurrentIndex(SamplesPage);
    // The range changes from percent to the caller's own steps, which gatherSamplesProgressChanged
    // then reports against.
    mProgressSamples->setRange(0, maximum);
    mProgressSamples->setValue(0);
    mUpdateTimer.start();
}

void RuntimeControlWidget::gatherSamplesProgressChanged(int value)
{
    mProgressSamples->setValue(value);
}

// Loading remarks has a timer and a label of its own, so the collection time stays on display
// beside it. The bar goes back to percent.
void RuntimeControlWidget::gatherOptimisationModelsStarted()
{
    mPhase = LoadingRemarks;
    mCompilerRemarksTimer.start();
    mLabelGatheringSamples->setText(tr("Loading compiler remarks..."));
    // Written at once, since the first tick only comes a quarter of a second later.
    mLabelCompilerRemarksLoadTime->setText(tr("Loading time: %1").arg(secondsText(qint64(0))));
    mPages->setCurrentIndex(SamplesPage);
    mProgressSamples->setRange(0, 100);
    mProgressSamples->setValue(0);
    mUpdateTimer.start();
}

void RuntimeControlWidget::gatherOptimisationModelsProgressChanged(int percent)
{
    mProgressSamples->setValue(percent);
}

// Ends the run's display. The collection time is read once more here and covers all that has
// passed since the first analysis report, including any loading of remarks.
void RuntimeControlWidget::gatherComplete()
{
    mPhase = Complete;
    mLabelGatheringSamples->clear();
    mPages->setCurrentIndex(FinishingPage);
    // The elapsed time of a timer that was never started has no meaning, so the label is cleared
    // instead.
    if (mCollectionTimer.isValid())
        mLabelElapsedMergeTime->setText(
                tr("Collection time: %1").arg(secondsText(mCollectionTimer.elapsed() / 1000)));
    else
        mLabelElapsedMergeTime->clear();
    mLabelNumProcs->setText(processCount(mNumProcesses));
    mUpdateTimer.stop();
}

void RuntimeControlWidget::warnNoMpiWrapper()
{
    OfflineBoxes::warningMsgNonBlock(this, tr("The MPI wrapper library was not loaded. MPI "
                                              "performance may be significantly impaired."));
}

// Closes whatever phase the program's end interrupts. An error is reported only while sampling,
// analysing or collecting; later phases already have their samples and just lose their page.
void RuntimeControlWidget::programTerminated()
{
    switch (mPhase) {
    case Analysing:
    case Collecting:
        // Called first because it writes the finishing page and a collection time, which the next
        // two lines replace with the empty page and the error.
        gatherComplete();
        mPages->setCurrentIndex(EmptyPage);
        mLabelElapsedMergeTime->setText(tr("Error collecting data"));
        break;
    case LoadingRemarks:
    case Complete:
        mPages->setCurrentIndex(EmptyPage);
        break;
    case Sampling:
        // Records the runtime and stops the ticks as for a normal stop; the samples page it
        // selects is then replaced, as no collection is expected.
        profilingStopped();
        mPages->setCurrentIndex(EmptyPage);
        mLabelElapsedMergeTime->setText(tr("Error while running"));
        break;
    // Between profilingStopped and the first analysis report the phase is Idle, and a termination
    // then changes nothing on the panel.
    case Idle:
        break;
    }
}
