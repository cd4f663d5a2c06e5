#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>

class Position;
class QFontMetrics;
class SPEModelItem;
class SPEModelRootItem;

// The six columns of an SPE table tree: function, value bar, position,
// source line, samples and library. An index's internal pointer is its
// item; the root has no index. The tree is not owned.
class SPETreeViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        FunctionColumn = 0,
        BarColumn = 1,
        PositionColumn = 2,
        SourceColumn = 3,
        SamplesColumn = 4,
        LibraryColumn = 5,
        ColumnCount = 6
    };

    explicit SPETreeViewModel(QObject *parent = nullptr);

    void setSPEModel(SPEModelRootItem *root);
    SPEModelRootItem *root() const { return mRoot; }
    SPEModelItem *modelItem(const QModelIndex &index) const;
    // The parent when it has the position's function and file, else the
    // first such row below it depth first; the line is not compared, so a
    // group row matches before its children.
    QModelIndex findItem(const Position &position, const QModelIndex &parent = QModelIndex()) const;
    static int getColumnWidth(int column, const QFontMetrics &metrics);
    QFont getFont(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The display text of a cell, as the export writes it.
    static QString cellText(const SPEModelItem &item, int column);

public slots:
    void configChanged(const QString &group);

private:
    SPEModelItem *itemOrRoot(const QModelIndex &parent) const;

    QFont mSourceFont;
    QColor mTableColour;
    SPEModelRootItem *mRoot = nullptr;
};
