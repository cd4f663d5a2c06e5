#pragma once

#include "common/plist/parallelstackviewmodel.h"
#include "profiler/categories/datascope.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/views/energyitemdelegate.h"
#include "profiler/views/lumparallelstackviewcolumns.h"
#include "profiler/views/lumparallelstackviewitemdelegate.h"
#include "profiler/views/psvmode.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <vector>

class LUMNomenclature;
class LumDiffData;
class MultiSamplePSVModelItem;
class ProfilerDataSelection;
class ProjectFilesIndex;

// The item model of every CPU call-tree view of the profiler: a merged call
// tree of the selected range with time, MPI, overhead, regions, library and
// source or energy columns, for one data scope and one kind of tree.
class LUMParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT

public:
    static const int TIME_COLUMN = 1;
    static const int SELF_COLUMN = 2;
    static const int TOTAL_COLUMN = 2;
    static const int CHILD_COLUMN = 3;
    static const int MPI_COLUMN = 4;
    static const int OMP_OVERHEAD_COLUMN = 5;
    static const int REGIONS_TIME_COLUMN = 6;
    static const int LIBRARY_COLUMN = 7;
    static const int SOURCE_LINE_COLUMN = 8;
    static const int POSITION_COLUMN = 9;
    static const int SELF_CPU_ENERGY_COLUMN = 8;
    static const int CHILD_CPU_ENERGY_COLUMN = 9;
    static const int SELF_CPU_POWER_COLUMN = 10;
    static const int CHILD_CPU_POWER_COLUMN = 11;

    LUMParallelStackViewModel(ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                              DataScope::Enum scope, PsvMode::Enum mode,
                              TimeGlyphMode::Enum glyphMode);
    ~LUMParallelStackViewModel() override;

    void setDataScope(DataScope::Enum scope);
    DataScope::Enum dataScope() const { return mDataScope; }
    void setTimeGlyphMode(TimeGlyphMode::Enum mode);
    TimeGlyphMode::Enum timeGlyphMode() const { return mTimeGlyphMode; }
    PsvMode::Enum psvMode() const { return mPsvMode; }
    bool isLabelTimeGlyphColumnAsSelf() const;
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    TimeDisplayMode::Enum timeDisplayMode() const { return mTimeDisplayMode; }
    void setLUMNomenclature(const LUMNomenclature *nomenclature);
    void setRelativeSampleCursorTimeMs(long long ms);
    void setLumDiffData(const LumDiffData *data, long long startMs, long long endMs,
                        double glyphScaling, double gapScaling, double perMs);
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return mRegionsFocused; }
    // Null once the selection is gone.
    ProfilerDataSelection *getProfile() const;
    ProjectFilesIndex *projectFilesIndex() const;
    QPixmap ompIcon() const { return mOmpIcon; }
    // The sample duration of the selection's current profile; 0 once the
    // selection is gone.
    int msSampleDuration() const;
    bool hasEnergyColumns() const;
    // The scope is one of the three with figure columns.
    bool hasMetricColumns() const;

    QModelIndex findItemWithLibrary(const QString &library, QModelIndex start,
                                    ParallelStackViewModel::FindItemMode mode) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int visualIndexOfFunctionColumn() const override { return 6; }
    QString stringAt(const QModelIndex &index) const override;
    void appendStringAt(QString &text, const QModelIndex &index) const override;
    // What the texts of an export's rows share, read once for all of them.
    LUMParallelStackViewColumns::TextContext textContext() const;
    enum CellWritten { NotWritten, Written, WrittenWithoutQuotes };
    // Appends stringAt's text of the node's cell in the column straight from
    // the node, with no index, variant or string of its own; NotWritten
    // (nothing appended) for a cell whose text only stringAt gives.
    CellWritten appendCellText(QString &text, const MultiSamplePSVModelItem &node, int column,
                               const LUMParallelStackViewColumns::TextContext &context) const;
    void setPsvData(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics) override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;
    int positionColumnIndex() const override { return POSITION_COLUMN; }

    TimeGlyphDelegate &timeGlyphDelegate() { return mTimeGlyphDelegate; }
    // The closing sentence of a special row's tooltip, after two breaks;
    // empty for ordinary rows.
    QString getToolTipSpecialLine(const MultiSamplePSVModelItem &node) const;

public slots:
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void onProfilerDataSet();

protected:
    bool filter(const PSVModelItem *item) const override;
    QString getToolTipText(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getFont(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getForeground(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getDecoration(const QModelIndex &index, const PSVModelItem *item) const override;
    void prefetchRowData(const PSVModelItem *item) const override;

private slots:
    void configChanged(const QString &group);

private:
    template <DataScope::Enum Scope>
    void addMetricColumns();
    // The export text writer of the column added last.
    void setLastCellText(LUMParallelStackViewColumns::TextFunction function, bool mayQuote);

    TimeGlyphDelegate mTimeGlyphDelegate;
    EnergyItemDelegate mEnergyDelegate;
    LUMParallelStackViewItemDelegate mItemDelegate;
    QPointer<ProfilerDataSelection> mSelection;
    QPointer<ProjectFilesIndex> mProjectFiles;
    QFont mSourceFont;
    const LUMNomenclature *mNomenclature = nullptr;
    DataScope::Enum mDataScope;
    const PsvMode::Enum mPsvMode;
    TimeGlyphMode::Enum mTimeGlyphMode;
    // Percentages until the profiler's display mode is first broadcast.
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Percentage;
    QPixmap mEmptyIcon;
    QPixmap mExecIcon;
    QPixmap mOmpIcon;
    QPixmap mThreadIcon;
    QPixmap mPartialTraceIcon;
    QStringList mEnergyLevels;
    bool mRegionsFocused = false;
    // The text writer of each column, where it has one.
    std::vector<LUMParallelStackViewColumns::CellText> mCellTexts;
};
