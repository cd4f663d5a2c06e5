#pragma once

#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QAbstractItemModel>
#include <QPointer>

class LUMNomenclature;

// The regions table as an item model: one row per region with its enabled
// box, activity glyph, label, share of time and colour. Edits go to the
// rows, which announce them to the regions policy; the policy refills the
// table and hands it back, so the model itself never signals a change.
class RegionsViewItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        EnabledColumn = 0,
        ActivityColumn = 1,
        LabelColumn = 2,
        TimeColumn = 3,
        LegendColumn = 4,
        ColumnCount = 5,
    };

    explicit RegionsViewItemModel(const LUMNomenclature *nomenclature, QObject *parent = nullptr);

    // Not owned; the model empties itself when the table is destroyed.
    void setRegionsTree(RegionsModelRootItem *regions);
    RegionsModelRootItem *regionsTree() const { return mRegions.data(); }
    void setMsSampleDuration(int ms) { mMsSampleDuration = ms; }
    void setTimeDisplayMode(TimeDisplayMode::Enum mode) { mTimeDisplayMode = mode; }

    // The row of an index of this model; null for an invalid one.
    RegionsModelItem *modelItem(const QModelIndex &index) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The check-state role of column 0 enables the row exactly when the
    // value is Qt::Checked; the display role of column 4 recolours it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void regionsTreeDestroyed();

    QPointer<RegionsModelRootItem> mRegions;
    const LUMNomenclature *mNomenclature = nullptr;
    int mMsSampleDuration = 0;
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Percentage;
};
