#pragma once

#include "common/run/morphablerun.h"

#include <QMap>
#include <QString>
#include <QVariant>

class KIVConfig;

// The debugger's run dialog: the shared run dialog with the debugger's
// rules for four of its panels. At most one GPU kind (CUDA, ROCm, Intel Xe)
// is checked, each with a note while it is; CUDA is settled against a
// memory debugging library without thread support; the memory debugging
// panel summarises its settings on one line; a property table may fill the
// memory debugging settings and the GPU choice.
class KIVRunDialog : public MorphableRun
{
    Q_OBJECT

public:
    KIVRunDialog(RunController *controller, QWidget *parent = nullptr);
    ~KIVRunDialog() override;

    void initFromProperties(const QMap<QString, QVariant> &properties) override;

    // The one-line summary of the memory debugging settings of the
    // configuration; the bare title while the panel is unchecked (or
    // without a configuration).
    static QString memoryDebuggingSummary(bool checked, const KIVConfig *config);

public slots:
    void configChanged() override;
    void configChanged(const QString &what) override;

protected:
    void updateMemoryDebuggingSummaryText() override;
    // The question of the CUDA clash: OK or Cancel, Cancel the default;
    // returns the QMessageBox button pressed. A test answers it.
    virtual int askOkCancel(const QString &title, const QString &text);

    void onCudaOrMemoryDebuggingDetailsWidgetChecked(bool checked);
    void onCudaDetailsWidgetChecked(bool checked);
    void onRocmWidgetChecked(bool checked);
    void onIntelXeWidgetChecked(bool checked);

private:
    // Checking one GPU kind shows its note and unchecks the other two.
    void gpuPanelChecked(DetailsWidget *panel, bool checked, const QString &note);
    bool openMemoryDebuggerOptions();

    RunControllerPointer<RunController> mMainGui;
};
