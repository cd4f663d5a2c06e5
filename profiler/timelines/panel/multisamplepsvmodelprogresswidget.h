#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ConsoleProgressBar;
class MultiSamplePSVModelProgress;
class ProgressWidget;

// The small modal window of a model build: for each side that is built the
// progress of adding the samples and of restructuring the tree. It shows
// only when the build lasts over half a second, and deletes itself once
// both progress objects are gone. On a terminal it can also print the
// current side's progress.
class MultiSamplePSVModelProgressWidget : public QWidget
{
    Q_OBJECT

public:
    // Either progress may be null; the console bars print only when enabled.
    MultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *currentProgress,
                                      MultiSamplePSVModelProgress *baselineProgress,
                                      QWidget *parent, bool consoleProgress);
    ~MultiSamplePSVModelProgressWidget() override;

    // The delay after which the window shows.
    static constexpr int showDelayMs = 500;

public slots:
    void startTimer();
    void deleteLater();
    // Deletes the window once neither progress object is alive.
    void maybeDeleteLater();

private:
    QTimer mTimer;
    ProgressWidget *mCurrentAddSamples = nullptr;
    ProgressWidget *mCurrentRestructure = nullptr;
    ProgressWidget *mBaselineAddSamples = nullptr;
    ProgressWidget *mBaselineRestructure = nullptr;
    std::unique_ptr<ConsoleProgressBar> mConsoleAddSamples;
    std::unique_ptr<ConsoleProgressBar> mConsoleRestructure;
    QPointer<MultiSamplePSVModelProgress> mCurrentProgress;
    QPointer<MultiSamplePSVModelProgress> mBaselineProgress;
};
