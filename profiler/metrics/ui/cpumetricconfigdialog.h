#pragma once

#include "profiler/metrics/ui/cpumetricconfigdialogparam.h"

#include <QDialog>

#include <functional>
#include <memory>

class CpuMetricConfigDialogModel;
class KIVConfig;
class LUMConfig;
class PortalUtils;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;

// Lets the user build the hardware-event selection of one probed
// target host: choose the host, filter its events by category and name,
// move events between the available and the selected lists, and see the
// command-line options that result.
class CpuMetricConfigDialog : public QDialog
{
    Q_OBJECT

public:
    CpuMetricConfigDialog(const CpuMetricConfigDialogParam &params, QWidget *parent);
    ~CpuMetricConfigDialog() override;

    CpuMetricConfigDialogParam params() const;
    static CpuMetricConfigDialogParam getInitialParam(const QString &metricsDir);

    CpuMetricConfigDialogModel *model() const { return m_model; }

signals:
    void helpRequested();

private:
    struct Form;

    void setupModel();

    std::unique_ptr<Form> m_form;
    CpuMetricConfigDialogModel *m_model = nullptr;
};

// What the profiler's main window does with the dialog. The parameters for
// the configured host and the probes found; on acceptance, the chosen host,
// its CPU id and its selection go into the configuration, which is then
// written.
CpuMetricConfigDialogParam cpuMetricConfigParam(const LUMConfig &config, const PmuProbeResult &probes,
                                                const QString &metricsDir);
bool storeCpuMetricConfig(const CpuMetricConfigDialogParam &params, KIVConfig &config);
// Asks the portal for the probes (no dialog when that fails), runs the
// dialog modally and stores what it gives back; false when nothing changed.
bool configureCpuMetrics(PortalUtils &utils, KIVConfig &config, const std::function<void()> &showHelp);
