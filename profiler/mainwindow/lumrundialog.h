#pragma once

#include "common/run/morphablerun.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class BackgroundTaskManager;
class CompilerRemarkDetailsWidget;
class DetailsWidget;
class DurationConfigurationWidget;
class LUMConfig;
class MainGUI;
class MetricsEnabler;
class MpiCommMatrixDetailsWidget;
class QCheckBox;
class QLabel;
class QRadioButton;

// The profiler's run dialog: the shared run dialog without the debugger's
// panels, with the profiler's own below the program (below MPI in a Brisk
// Launch): sampling duration, metrics, CPU metrics, the Statistical
// Profiling Extension (SPE), GPU analysis, compiler remarks, environment
// capture and the MPI communication matrix. It reads and writes the
// profiler's settings with the shared dialog's, refuses programs that
// cannot be profiled before a run, and asks the portal's host (in the
// background, on every showing while SPE applies) whether SPE can be used.
class LUMRunDialog : public MorphableRun
{
    Q_OBJECT

public:
    LUMRunDialog(MainGUI *gui, QWidget *parent = nullptr);
    ~LUMRunDialog() override;

    bool isCudaEnabled() const override { return false; }
    bool isRocmEnabled() const override { return false; }
    bool isIntelXeEnabled() const override { return false; }
    bool isCudaApplication() const { return false; }

    // Places a panel below another (at the end without one) and chains the
    // new panel's controls after the other's in the tab order.
    void insertWidget(DetailsWidget *widget, DetailsWidget *after);
    void updateCpuMetricDetails(const LUMConfig *config);
    void startSPEScan();
    // Whether the portal host's programs need the .eh_frame_hdr section for
    // stack traces.
    bool requireEhFrameHdrSection() const;
    bool checkApplicationProperties(const ApplicationProperties &properties,
                                    const QString &application) override;

    // The SPE scan's queue; the process-wide one unless set.
    void setTaskManager(BackgroundTaskManager *manager);
    bool isSpeAvailable() const { return mSpeAvailable; }

    DetailsWidget *durationDetailsWidget() const { return mDurationDetailsWidget; }
    DurationConfigurationWidget *durationConfigurationWidget() const { return mDuration; }
    DetailsWidget *metricsDetailsWidget() const { return mMetricsDetailsWidget; }
    MetricsEnabler *metricsEnabler() const { return mMetricsEnabler.get(); }
    DetailsWidget *cpuMetricDetailsWidget() const { return mCpuMetricDetailsWidget; }
    DetailsWidget *speDetailsWidget() const { return mSpeDetailsWidget; }
    QLabel *speMessageLabel() const { return mSpeMessageLabel; }
    DetailsWidget *gpuDetailsWidget() const { return mGpuDetailsWidget; }
    CompilerRemarkDetailsWidget *compilerRemarkDetailsWidget() const
    {
        return mCompilerRemarkDetailsWidget;
    }
    DetailsWidget *captureEnvDetailsWidget() const { return mCaptureEnvDetailsWidget; }
    MpiCommMatrixDetailsWidget *mpiCommMatrixDetailsWidget() const
    {
        return mMpiCommMatrixDetailsWidget;
    }
    // The longest output of the SPE check the panel shows: the lines first
    // given, each cut to a readable length.
    static constexpr int maxSpeMessageLines = 20;
    static constexpr int maxSpeMessageLineLength = 300;

signals:
    void cpuMetricDetailsClicked();

public slots:
    void configChanged() override;
    void readConfig() override;
    void updateConfig() override;
    void configChanged(const QString &what) override;
    void updateDurationSummaryText();
    void updateMpiCommMatrixDetailsWidgetEnabledStatus();
    void finishedSPEScan(const QStringList &output, int exitCode, bool normalExit);

protected slots:
    void setVisible(bool visible) override;

private:
    void addDurationDetailsWidget();
    void addEnableDisableMetricsWidget();
    void addCpuMetricDetailsWidget();
    void addSPEWidget();
    void addGpuWidget();
    void addCompilerRemarkDetailsWidget();
    void addCaptureEnvVariablesWidget();
    void addMpiCommMatrixDetailsWidget();

    // Whether the SPE panel and its scan apply: SPE on in the settings, or
    // an aarch64 host.
    bool speApplies() const;
    void speChecked(bool checked);
    void readMetricChoices();
    void readSpeFilter(const QString &filter);
    bool mpiInUse() const;

    DetailsWidget *mDurationDetailsWidget = nullptr;
    DurationConfigurationWidget *mDuration = nullptr;
    DetailsWidget *mMetricsDetailsWidget = nullptr;
    std::unique_ptr<MetricsEnabler> mMetricsEnabler;
    DetailsWidget *mCpuMetricDetailsWidget = nullptr;
    DetailsWidget *mSpeDetailsWidget = nullptr;
    DetailsWidget *mGpuDetailsWidget = nullptr;
    CompilerRemarkDetailsWidget *mCompilerRemarkDetailsWidget = nullptr;
    DetailsWidget *mCaptureEnvDetailsWidget = nullptr;
    MpiCommMatrixDetailsWidget *mMpiCommMatrixDetailsWidget = nullptr;
    bool mSpeAvailable = false;
    QLabel *mSpeMessageLabel = nullptr;
    QRadioButton *mL1dRefillButton = nullptr;
    QRadioButton *mTlbWalkButton = nullptr;
    QRadioButton *mBranchMispredictButton = nullptr;
    QRadioButton *mSvePartialButton = nullptr;
    QCheckBox *mKernelAnalysisCheckBox = nullptr;
    QCheckBox *mMemoryTransfersCheckBox = nullptr;
    QPointer<BackgroundTaskManager> mTaskManager;
    // The metric tree was empty when the stored choice was read: the first
    // tree that comes takes it, and an empty tree never overwrites it.
    bool mMetricChoicePending = false;
    bool mListening = false;
};
