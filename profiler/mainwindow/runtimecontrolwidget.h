#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>

#include <functional>

class ElidedLabel;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// The panel shown while a profiling run is under way, from the launch until
// the gathered profile is ready: which program runs on how many processes,
// when sampling started and stopped, how long the run and the collection
// took, and the step in progress. It offers a stop now or after a delay and
// counts a timed stop down; it holds no logic beyond that, being driven by
// the sampler driver's and the window's signals.
class RuntimeControlWidget : public QFrame
{
    Q_OBJECT

public:
    // The delayed start and the configured stop are in seconds, 0 meaning
    // none.
    RuntimeControlWidget(QWidget *parent, const QString &programName, int numProcesses,
                         unsigned int delayedStartSeconds, unsigned int configuredStopSeconds);
    ~RuntimeControlWidget() override;

    // The wall clock every time shown is read from; the system clock unless
    // set.
    void setClock(std::function<QDateTime()> clock);

    enum Page { StopNowPage, TimedStopPage, SamplesPage, FinishingPage, EmptyPage, StartingPage };

signals:
    // The user stopped sampling, or a timed stop the user set expired.
    void stopProfiling();

public slots:
    void profilingStarted();
    void profilingStopped();
    // The processes still running.
    void profilingProgressChanged(int running);
    void analysisProgressChanged(int waiting, int percent);
    void gatherSamplesStarted(int maximum, int numSamples);
    void gatherSamplesProgressChanged(int value);
    void gatherOptimisationModelsStarted();
    void gatherOptimisationModelsProgressChanged(int percent);
    void gatherComplete();
    void warnNoMpiWrapper();
    // The session ended or every process finished.
    void programTerminated();
    void setTimeDelayedStop(int seconds);

private slots:
    void update();
    void stopButtonClicked();
    void cancelTimeDelayedStop();

private:
    enum Phase { Idle, Sampling, Analysing, Collecting, LoadingRemarks, Complete };

    void buildForm();
    void updateDelayedStartLabel();
    QString processCount(int count) const;
    QDateTime now() const { return mClock(); }

    ElidedLabel *mLabelProgramName = nullptr;
    ElidedLabel *mLabelNumProcs = nullptr;
    ElidedLabel *mLabelNumSamples = nullptr;
    ElidedLabel *mLabelCompilerRemarksLoadTime = nullptr;
    ElidedLabel *mLabelStartTime = nullptr;
    ElidedLabel *mLabelRuntime = nullptr;
    QLabel *mLabelDelayedStart = nullptr;
    ElidedLabel *mLabelStopTime = nullptr;
    ElidedLabel *mLabelElapsedMergeTime = nullptr;
    QStackedWidget *mPages = nullptr;
    QPushButton *mButtonStop = nullptr;
    QRadioButton *mRadioStopNow = nullptr;
    QRadioButton *mRadioTimedStop = nullptr;
    QSpinBox *mSpinTimeDelay = nullptr;
    QComboBox *mComboTimeUnits = nullptr;
    QPushButton *mButtonCancelTimedStop = nullptr;
    QProgressBar *mProgressTimedStop = nullptr;
    QLabel *mLabelTimeRemaining = nullptr;
    QProgressBar *mProgressSamples = nullptr;
    QLabel *mLabelGatheringSamples = nullptr;

    std::function<QDateTime()> mClock = &QDateTime::currentDateTime;
    QDateTime mStartTime;
    // Null while no timed stop is pending.
    QDateTime mStopDeadline;
    QTimer mUpdateTimer;
    QElapsedTimer mCollectionTimer;
    QElapsedTimer mCompilerRemarksTimer;
    const int mNumProcesses;
    const unsigned int mDelayedStart;
    const unsigned int mConfiguredStop;
    Phase mPhase = Idle;
};
