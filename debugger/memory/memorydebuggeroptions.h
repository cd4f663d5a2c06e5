#pragma once

#include "common/utils/compactset.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class RanksWidget;
class WindowScrollArea;

using ProcessRankSet = CompactSet<int>;

// The memory-debugging settings of the configuration in one modal dialog:
// the preloaded library variant, the checking level (five presets and a
// free option list), guard pages, the node memory threshold, the heap-check
// interval, allocation backtraces and the subset of ranks. Every setting is
// read when the dialog is built and written back, through the
// configuration's setters, only on OK; a running session hears of it
// through the configuration's "memdebug" key.
class MemoryDebuggerOptions : public QDialog
{
    Q_OBJECT

public:
    // The valid ranks of the subset editor, whether CUDA is on (then only
    // the recommended library is offered) and whether preloading is possible.
    MemoryDebuggerOptions(const ProcessRankSet &validRanks, QWidget *parent, bool cudaEnabled,
                          bool preloadSupported);
    ~MemoryDebuggerOptions() override;

    const ProcessRankSet &ranks() const { return mValidRanks; }
    bool isGpuEnabled() const { return mCudaEnabled; }
    bool isPreloadAvailable() const { return mPreloadSupported; }

    QString getSelected() const;
    int getInterval() const;
    QString getPreload() const;
    bool getMemoryThresholdEnabled() const;
    int getMemoryThreshold() const;
    QString getGuardPageOptions() const;
    bool getBacktracesEnabled() const;
    ProcessRankSet getSubset() const;
    void setValidRanks(const ProcessRankSet &ranks);
    // Writes every setting of the dialog to the configuration.
    void applySettings();
    // Fits the dialog to its contents within the screen.
    void adjustSize();

signals:
    void launchAssistant(const QString &page);

public slots:
    void setMemoryThresholdEnabled(bool enabled);
    void setMemoryThreshold(qint64 threshold);
    void setMemoryThresholdType(qint64 threshold);
    void setSelected(const QString &level);
    void setInterval(int interval);
    void setPreload(const QString &library);
    void setGuardPageOptions(const QString &options);
    void setBacktracesEnabled(bool enabled);
    void setSubset(ProcessRankSet subset);
    void accept() override;
    void reject() override;
    void recalculate();
    void setAllToolTips();
    void on_levelSlider_valueChanged(int value);
    void on_mAdvancedOptionsEdit_textChanged(const QString &text);
    void on_moreDetails_linkActivated(const QString &link);
    void on_buttonBox_helpRequested();
    void on_comboBoxMemThresholdFormat_currentTextChanged(const QString &unit);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void init();
    // The session has started and not yet ended.
    static bool isSessionRunning();
    // Brisk Launch with no session: the subset editor takes any rank.
    static bool ranksFree();
    static void postConfigChanged();

    QMap<int, QString> mLevelKeys;
    QMap<QString, int> mLevelPositions;
    bool mResizedOnce = false;
    bool mCudaEnabled;
    bool mPreloadSupported;
    ProcessRankSet mValidRanks;
    QStringList mLibraryLabels;

    QCheckBox *mPreload = nullptr;
    QLabel *mLibraryTypeTextLabel = nullptr;
    QComboBox *mLibraryType = nullptr;
    QLabel *mPreloadNoteLabel = nullptr;
    QSlider *levelSlider = nullptr;
    QLineEdit *mAdvancedOptionsEdit = nullptr;
    QCheckBox *mGuardPagesEnabled = nullptr;
    QLabel *mGuardPageCountLabel = nullptr;
    QSpinBox *mGuardPageCount = nullptr;
    QLabel *mGuardPageLocationLabel = nullptr;
    QComboBox *mGuardPageLocation = nullptr;
    QCheckBox *mMemThresholdEnabled = nullptr;
    QSpinBox *mMemThreshold = nullptr;
    QComboBox *comboBoxMemThresholdFormat = nullptr;
    QCheckBox *mSpecifyInterval = nullptr;
    QSpinBox *mInterval = nullptr;
    QCheckBox *mBacktraceCheckBox = nullptr;
    QCheckBox *mSubsetCheckBox = nullptr;
    RanksWidget *mSubsetWidget = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    WindowScrollArea *mScrollArea = nullptr;
};
