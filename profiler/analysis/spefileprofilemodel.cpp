#include "profiler/analysis/spefileprofilemodel.h"

#include "profiler/analysis/specolourallocator.h"
#include "profiler/responses/positionmetrictable.h"

SPEFileProfileModel::SPEFileProfileModel(QObject *)
    : QAbstractListModel(nullptr)
{
    registerSPEGlyphDataType();
}

SPEFileProfileModel::SPEFileProfileModel(QObject *, const QString &filePath,
                                         const PositionMetricTable &table, int tableIndex,
                                         const EditorConfig *config)
    : QAbstractListModel(nullptr)
    , mTableIndex(tableIndex)
    , mTableName(table.name())
{
    registerSPEGlyphDataType();
    const SampleValue maxHits = table.maxSampleValue();
    const QString displayName = table.displayName();
    const QSet<Position> positions = table.positions();
    for (const Position &p : positions) {
        // Row 0 stands for no line.
        if (p.line <= 0 || !PathString::fileNamesEqual(p.file, filePath))
            continue;
        mMaxLine = std::max(mMaxLine, p.line);
        const SampleValue mean = table.metricFor(p).mean();
        auto entry = mLines.find(p.line);
        if (entry == mLines.end()) {
            mLines.insert(p.line, SPEGlyphData {mean, maxHits, displayName});
        } else {
            // Every position of the line counts, whatever order the set
            // gives them in.
            entry->hits += mean;
        }
    }
    updateColours(config);
}

void SPEFileProfileModel::updateColours(const EditorConfig *config)
{
    mColour = SPEColourAllocator::colourForTable(mTableIndex, mTableName, config);
}

int SPEFileProfileModel::rowCount(const QModelIndex &) const
{
    return mMaxLine + 1;
}

QVariant SPEFileProfileModel::data(const QModelIndex &index, int role) const
{
    const auto entry = mLines.constFind(index.row());
    if (!index.isValid() || entry == mLines.constEnd())
        return QVariant();
    if (role == Qt::DecorationRole)
        return mColour;
    if (role == Qt::DisplayRole)
        return QVariant::fromValue(*entry);
    return QVariant();
}

QVariant SPEFileProfileModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}
