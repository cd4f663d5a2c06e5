#pragma once

#include "common/utils/compactset.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;

// The memory debugging options of a session or of the run about to start:
// which ranks it covers, whether GPU allocations are followed and whether
// the memory debugging library can be preloaded. So far the dialog shows
// what it was opened for and is accepted or cancelled; the settings
// themselves are edited in the configuration.
class MemoryDebuggerOptions : public QDialog
{
    Q_OBJECT

public:
    MemoryDebuggerOptions(const CompactSet<int> &ranks, QWidget *parent, bool gpu, bool preload);
    ~MemoryDebuggerOptions() override;

    const CompactSet<int> &ranks() const { return mRanks; }
    bool isGpuEnabled() const { return mGpu; }
    bool isPreloadAvailable() const { return mPreload; }

signals:
    void launchAssistant(QString page);

private:
    CompactSet<int> mRanks;
    bool mGpu;
    bool mPreload;
    QLabel *mRanksLabel = nullptr;
    QDialogButtonBox *mButtons = nullptr;
};
