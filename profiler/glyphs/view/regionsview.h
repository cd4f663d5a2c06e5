#pragma once

#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QList>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <QVector>

class LUMNomenclature;
class LumDiffData;
class QAction;
class TimeGlyphDelegate;
class RegionsSortFilterProxyModel;
class RegionsViewItemModel;

// The profiler's table of instrumented code regions: a check box that
// makes a region a category of activity, its activity glyph, label, share
// of time and colour. The user enables and disables regions, recolours
// them, and copies or exports the table. The table belongs to the regions
// policy; every change goes to it through the rows' announcements and comes
// back as a refilled table through setData.
class RegionsView : public QTreeView
{
    Q_OBJECT

public:
    explicit RegionsView(const LUMNomenclature *nomenclature, QWidget *parent = nullptr);
    ~RegionsView() override;

    // The text form as rows of fields, unquoted: a header row, then every
    // row in the view's order, each followed by the rows nested in it.
    QList<QStringList> toStringLines(bool allColumns, bool csv) const;
    // Appends the row of the view's index and, below it, the rows nested
    // in it, depth one more each level down.
    void toStringLines(const QModelIndex &index, QList<QStringList> &lines, int depth,
                       bool allColumns, bool csv) const;

    // Where the text form's lines go, field by field (defined beside its
    // writers).
    class LineSink;

signals:
    void requestResetRegionColours();

public slots:
    void setData(RegionsModelRootItem *regions);
    void setRelativeSampleCursorTimeMs(qint64 ms);
    // Connected to the profile selection, whose sample duration it reads.
    void onProfilerDataSet();
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void setLumDiffData(const LumDiffData *lumDiffData, qint64 startTimeMs, qint64 endTimeMs,
                        double glyphScalingFactor, double gapScalingFactor, double perMillisecond);
    // The text form: a header line, then every row in the view's order, each
    // followed by the rows nested in it, indented (CSV: their depth) one
    // more each level down. CSV quotes every field and starts each line
    // with the row's depth; the plain form quotes only the fields that hold
    // a comma, a double quote or a line break. Hidden columns are left out
    // unless all are asked for.
    QString toString(bool csv = false, bool allColumns = false) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void disableItemSpecificMenuActions();
    void displayContextMenuInHeader(const QPoint &pos);
    void enableRegionForContextMenu();
    void disableRegionForContextMenu();
    void setSelectedRegionsEnabled(bool enabled);
    void enableSelectedRegions();
    void disableSelectedRegions();
    void enableAllRegions();
    void disableAllRegions();
    void reassignColours();
    void copyToClipboard() const;
    void exportToFile();

private:
    // What the view tells the glyph painter; the comparison data are not
    // among them (the painter holds them).
    struct GlyphSettings
    {
        const LUMNomenclature *nomenclature = nullptr;
        int sampleDurationMs = 0;
        TimeDisplayMode::Enum timeDisplayMode = TimeDisplayMode::Percentage;
        qint64 relativeSampleCursorTimeMs = -1;
        qint64 visibleStartMs = 0;
        qint64 visibleEndMs = 0;
        double glyphScalingFactor = 1.0;
        double gapScalingFactor = 1.0;
        double perMillisecond = 1.0;
    };

    // A row of the text form: its index in the view's source, the table's
    // row behind it (null for another model's), and its depth.
    struct TextRow
    {
        QModelIndex source;
        const RegionsModelItem *row = nullptr;
        int level = 0;
    };

    // The rows of the text form in its order, at depth and below: the row
    // of index or, for an invalid one, every row in the view's order, each
    // followed by the rows nested in it.
    QVector<TextRow> textRows(const QModelIndex &index, int depth) const;
    // The columns the text form writes, the same for every row.
    QVector<int> textColumns(bool allColumns) const;
    void writeHeader(const QVector<int> &columns, bool csv, LineSink &line) const;
    void writeRows(const QVector<TextRow> &rows, const QVector<int> &columns, bool csv,
                   LineSink &line) const;
    // The glyph column's painter, made once.
    TimeGlyphDelegate *createGlyphDelegate();
    // Hands the painter of column 1 (made on first use) the view's glyph
    // settings and repaints.
    void installGlyphDelegate();
    // The painter's utilisation text for the glyph a cell shows.
    QString glyphUtilisationText(const QVariant &glyph) const;
    // The same for the glyph of a row, read from its totals.
    QString activityText(const RegionsModelItem &row) const;
    void setContextRowEnabled(bool enabled);
    QAction *addMenuAction(const QString &text, void (RegionsView::*slot)());

    RegionsViewItemModel *mModel = nullptr;
    RegionsSortFilterProxyModel *mProxy = nullptr;
    QPointer<RegionsModelRootItem> mRegions;
    TimeGlyphDelegate *mTimeGlyphDelegate = nullptr;
    GlyphSettings mGlyph;
    QMenu mMenu;
    bool mMenuFromHeader = false;
    // Persistent, so that a sort or a refill between building the menu and
    // choosing from it never leaves them pointing at freed rows.
    QPersistentModelIndex mContextIndex;
    QPersistentModelIndex mContextColumn0Index;
    QList<QAction *> mItemSpecificActions;
};
