#pragma once

#include "common/projectfiles/projectfilesindex.h"

#include <QPair>
#include <QWidget>

#include <functional>

class BackgroundTaskProgress;
class ConsoleProgressBar;
class MultiSamplePSVModelProgress;
class ProgressObject;
class ProgressWidget;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

// The page shown in place of the profiler's views while a profile file is
// read or written and turned into call trees: a column of progress for the
// profile and, in a comparison, one for the baseline beside it; the console
// text of the steps; "Cancel"; and, on a terminal, the same progress as text.
// While shown it watches the free memory and asks, through paused, whether
// loading should go on when memory runs low.
class LoadLumFilePage : public QWidget
{
    Q_OBJECT

public:
    LoadLumFilePage(QWidget *parent, bool consoleMode);
    ~LoadLumFilePage() override;

    // Whether "Cancel" was pressed; stays set.
    bool cancelled() const { return mCancelled; }

    // The source of (available, total) bytes of physical memory; the
    // system's unless set.
    void setMemoryStatsSource(std::function<QPair<quint64, quint64>()> source);
    // Null when the memory check is off at construction.
    QTimer *memoryCheckTimer() const { return mMemoryCheckTimer; }

signals:
    void requestCancelLoadLumFile();
    void abortedAndErrorDisplayed();
    void paused(const QString &question) const;

public slots:
    void setLoadFileProgress(ProgressObject *main, ProgressObject *baseline);
    void setSearchForSourcesProgress(ProgressObject *progress);
    void setMultiSamplePSVModelProgress(MultiSamplePSVModelProgress *main,
                                        MultiSamplePSVModelProgress *baseline);
    void setProjectFilesIndexProgress(ProjectFilesIndex::ProjectFilesTask task,
                                      BackgroundTaskProgress *progress);
    // Memory running low no longer pauses the page.
    void requestContinue();
    void cancel();
    void performMemoryCheck() const;

private:
    enum Step { FileStep, SourcesStep, SamplesStep, RestructureStep, StepCount };

    void appendConsoleText(ProgressObject *progress);

    QTextEdit *mConsoleText = nullptr;
    // Main profile's column, then the baseline's, by step.
    ProgressWidget *mMain[StepCount] = {};
    ProgressWidget *mBaseline[StepCount] = {};
    QWidget *mBaselineColumn = nullptr;
    QPushButton *mCancelButton = nullptr;
    ConsoleProgressBar *mConsoleBars[StepCount] = {};
    QTimer *mMemoryCheckTimer = nullptr;
    QLabel *mMemoryDebugLabel = nullptr;
    std::function<QPair<quint64, quint64>()> mMemoryStats;
    bool mCancelled = false;
    bool mMemoryCheck = false;
    int mThreshold = 95;
    bool mMemoryDebug = false;
};
