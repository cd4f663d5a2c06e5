#pragma once

#include "profiler/analysis/speglyphdata.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>

class EditorConfig;
class PositionMetricTable;

// The values of one SPE table on the lines of one source file, for the
// editor's margin: row n is line n. Several positions on one line (other
// columns or addresses) add up in the line's entry.
//
// The parent is not handed on: the model has no Qt parent, its holder
// deletes it.
class SPEFileProfileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SPEFileProfileModel(QObject *parent);
    SPEFileProfileModel(QObject *parent, const QString &filePath, const PositionMetricTable &table,
                        int tableIndex, const EditorConfig *config);

    void updateColours(const EditorConfig *config);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QHash<int, SPEGlyphData> mLines;
    int mMaxLine = -1;
    int mTableIndex = -1;
    QString mTableName;
    QColor mColour;
};
