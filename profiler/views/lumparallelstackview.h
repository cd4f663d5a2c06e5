#pragma once

#include "common/plist/parallelstackview.h"
#include "profiler/categories/datascope.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/views/psvmode.h"

#include <QHash>
#include <QPointer>
#include <QSet>

class LUMConfig;
class LUMNomenclature;
class LumDiffData;
class LUMParallelStackViewModel;
class ProfilerDataSelection;
class ProjectFilesIndex;
class Position;
class SampleWidthColumns;

// The profiler's CPU call-tree view: one class for the call trees of source
// lines, the flat list of functions, the library list and the entry points
// into one library. It decides which columns show, follows the shared column
// settings and offers the column toggles in its context menu.
class LUMParallelStackView : public ParallelStackView
{
    Q_OBJECT

public:
    LUMParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                         ProjectFilesIndex *projectFiles, const LUMNomenclature *nomenclature,
                         DataScope::Enum scope, PsvMode::Enum mode,
                         TimeGlyphMode::Enum glyphMode);
    ~LUMParallelStackView() override;

    // Candidates of the hottest-frame search.
    enum Filter { ExcludeExternal = 0, IncludeExternal = 1 };

    LUMParallelStackViewModel *model() const { return mModel; }
    PsvMode::Enum psvMode() const { return mPsvMode; }
    QString getTabTitle() override;
    double expansionPolicyFactor() const { return mExpansionPolicyFactor; }
    bool isJumpToOmpRegionEnabled() const { return mJumpToOmpRegionEnabled; }
    void setJumpToOmpRegionEnabled(bool enabled) { mJumpToOmpRegionEnabled = enabled; }
    bool isCpuPowerAvailable() const { return mCpuPowerAvailable; }
    // Columns this kind of tree never shows.
    const QSet<int> &hiddenColumns() const { return mHiddenColumns; }

    void populateContextMenu(QMenu &menu, const PSVModelItem *item) override;
    void itemSelected(const QModelIndex &index) override;
    // Rows of text for the clipboard and CSV: with depth (csv) a leading
    // depth column and function names without indentation.
    QList<QStringList> toStringLines(bool allColumns, bool csv, bool useRankString,
                                     bool offline) override;
    void writeStringLines(bool allColumns, bool csv, bool useRankString, bool offline,
                          const LineSink &sink) override;
    void toStringLines(QModelIndex index, QList<QStringList> &lines, int depth, bool allColumns,
                       bool csv, bool useRankString, bool offline) override;
    // The same text with every cell written straight into it.
    void writeText(QString &text, bool csv, bool allColumns) override;
    // The energy cells of the functions view as "metric" elements.
    void writeExtraXml(QModelIndex index, QXmlStreamWriter &writer, bool allColumns) override;
    // The first line of the text: the titles of the exported columns.
    QStringList headLine(bool allColumns, bool csv) const;
    // The library of the first selected row; a null string without one.
    QString selectedLibrary() const;

    // Whether the row of the item is drawn in the disabled colours.
    static bool useDisabledPalette(const PSVModelItem *item);

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 int reason);
    void selectedLibraryChanged(const QString &library);
    void requestJumpToOmpRegion(const Position &position);

public slots:
    void setSelectedPosition(const QString &function, const QString &file, int line, int reason);
    void setSelectedLibrary(const QString &library);
    void selectHottestFrame();
    void setExpansionPolicyFactor(double factor) { mExpansionPolicyFactor = factor; }
    void setRelativeSampleCursorTimeMs(long long ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void setDataScope(DataScope::Enum scope);
    void showMpiColumn(bool show);
    void showOmpOverheadColumn(bool show);
    void setCpuPowerAvailable(bool current, bool baseline);
    void setPsvData(PSVModelItem *root, bool allRanks) override;
    void setPsvData(PSVModelItem *root);
    void setPsvData(PSVModelItem *current, PSVModelItem *baseline);
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void setLumDiffData(const LumDiffData *data, long long startMs, long long endMs,
                        double glyphScaling, double gapScaling, double perMs);

protected slots:
    void maybeSelectCollapsedIndex(const QModelIndex &index);
    void setSensibleExpansion(QModelIndex index = QModelIndex()) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void togglePositionColumn();
    void toggleSourceColumn();
    void toggleMpiColumn();
    void toggleOmpOverheadColumn();
    void toggleRegionsTimeColumn();
    void toggleLibraryColumn();
    void toggleSelfColumn();
    void toggleChildColumn();
    void toggleSelfCpuEnergyColumn();
    void toggleChildCpuEnergyColumn();
    void toggleSelfCpuPowerColumn();
    void toggleChildCpuPowerColumn();
    void jumpToOmpRegion();
    void configChanged(const QString &group = QString());

private:
    // The rows of index and its subtree, depth first, each to the sink.
    void writeRows(QModelIndex index, int depth, bool allColumns, bool csv, const LineSink &sink);
    bool regionsColumnAllowed() const;
    // The columns written before and after the function column.
    QList<int> exportedColumns(bool allColumns, bool afterFunction) const;
    bool isUserCodeRow(const QModelIndex &index) const;
    void selectHottestImmediate(const QModelIndex &index);
    void selectHottestFrameHelper(const QModelIndex &index, QModelIndex &best, double &bestScore,
                                  Filter filter) const;
    static bool isDescendantOf(QModelIndex index, const QModelIndex &ancestor);
    void makeCurrent(const QModelIndex &index);
    // The local file of a debugger path, asked once per file for each tree.
    QString localPath(const QString &file);
    void installTimeColumnDelegate();
    void toggleStoredColumn(int column, void (LUMConfig::*setter)(bool));
    void addColumnEntry(QMenu &menu, const QString &text, int column,
                        void (LUMParallelStackView::*toggle)());

    LUMParallelStackViewModel *mModel;
    double mExpansionPolicyFactor = 0.85;
    // Not owned; may go before the view.
    QPointer<ProjectFilesIndex> mProjectFilesIndex;
    const PsvMode::Enum mPsvMode;
    int mExpansionDepth = 0;
    const LUMNomenclature *mNomenclature;
    bool mJumpToOmpRegionEnabled = false;
    bool mSelectingProgrammatically = false;
    bool mBatchExpanding = false;
    bool mCpuPowerAvailable = false;
    QSet<int> mHiddenColumns;
    QHash<QString, QString> mLocalPaths;
    // The columns sized from sample texts, which give way where the view has
    // no room beside its stretched column's rows; a child of the view.
    SampleWidthColumns *mSampleColumns;
};
