#pragma once

#include "common/plist/parallelstackview.h"
#include "common/utils/position.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QPointer>

class LUMConfig;
class LUMGpuCallTreeModel;
class LUMNomenclature;
class LumDiffData;
class ProjectFilesIndex;

// What the GPU kernels and GPU memory transfers views share: the automatic
// opening of hot paths, the mapping between a selected row and a source
// position both ways, the "Source" and "Position" toggles kept in the
// configuration, and the text of their rows for copies and exports. The two
// views say which figure is hot, which rows open at the top, how their model
// is told things, and where their source columns are.
class LUMGpuCallTreeView : public ParallelStackView
{
    Q_OBJECT

public:
    struct Layout
    {
        int sourceColumn;
        int positionColumn;
        // Sections resized by hand, set to the model's widths at the start.
        QList<int> interactiveColumns;
        // Whether a row without a source position is looked up by the name
        // of its function (else only kernels are).
        bool lookUpEveryFunction;
        // Whether the glyphs are repainted when the display mode changes.
        bool repaintOnDisplayMode;
    };

    QString getTabTitle() override;
    void populateContextMenu(QMenu &menu, const PSVModelItem *item) override;
    void itemSelected(const QModelIndex &index) override;
    // Rows of text for the clipboard and CSV: with depth (csv) a leading
    // depth column and function names without indentation.
    QList<QStringList> toStringLines(bool allColumns, bool csv, bool useRankString,
                                     bool offline) override;
    void toStringLines(QModelIndex index, QList<QStringList> &lines, int depth, bool allColumns,
                       bool csv, bool useRankString, bool offline) override;
    double expansionPolicyFactor() const { return mExpansionPolicyFactor; }

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 int reason);

public slots:
    void setSelectedPosition(const QString &function, const QString &file, int line, int reason);
    void setExpansionPolicyFactor(double factor) { mExpansionPolicyFactor = factor; }
    void setRelativeSampleCursorTimeMs(qint64 ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void setPsvData(PSVModelItem *root, bool allRanks) override;
    void setPsvData(PSVModelItem *current, PSVModelItem *baseline);
    void setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                        double glyphScaling, double gapScaling, double perMs);

protected slots:
    void maybeSelectCollapsedIndex(const QModelIndex &index);
    void setSensibleExpansion(QModelIndex index = QModelIndex()) override;
    void togglePositionColumn();
    void toggleSourceColumn();
    void configChanged(const QString &group);

protected:
    // The model becomes the view's child; the layout is that model's.
    LUMGpuCallTreeView(LUMGpuCallTreeModel *model, QWidget *parent,
                       ProjectFilesIndex *projectFilesIndex, const LUMNomenclature *nomenclature,
                       const Layout &layout);
    ~LUMGpuCallTreeView() override;

    // What the automatic expansion and the selection compare.
    virtual double hotFigure(const PSVModelItem *item) const = 0;
    virtual bool isGroupNode(const PSVModelItem *item) const = 0;
    virtual Position positionOfGreatestChild(const PSVModelItem *item) const = 0;
    // A top-level row opened when a new tree is shown.
    virtual bool opensAtTheTop(const PSVModelItem *item) const = 0;
    virtual bool isKernel(const PSVModelItem *) const { return false; }
    // Installs the model's glyph painter on the glyph column again, so that
    // the glyphs are repainted.
    void reinstallGlyphDelegate();
    // The rest of the construction, once the view's own type is complete:
    // it sorts, and so opens rows through the hooks above.
    void finishConstruction();

    const LUMNomenclature *nomenclature() const { return mNomenclature; }

private:
    void makeCurrent(const QModelIndex &index);
    void toggleStoredColumn(int column, void (LUMConfig::*setter)(bool));
    // The position a row stands for: a group's greatest child's.
    Position positionOf(const PSVModelItem *item) const;
    // The columns written before the function column.
    QList<int> leadingColumns(bool allColumns) const;
    QList<int> trailingColumns(bool allColumns) const;

    LUMGpuCallTreeModel *mModel;
    double mExpansionPolicyFactor = 0.85;
    // Not owned; may go before the view.
    QPointer<ProjectFilesIndex> mProjectFilesIndex;
    int mExpansionDepth = 0;
    const LUMNomenclature *mNomenclature;
    bool mSettingPsvData = false;
    const Layout mLayout;
};
