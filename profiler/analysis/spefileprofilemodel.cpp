#include "profiler/analysis/spefileprofilemodel.h"

#include "profiler/analysis/specolourallocator.h"
#include "profiler/responses/positionmetrictable.h"

#include <unordered_map>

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
    // Positions share their interned file names: each name is compared
    // once and then known by the address of its text, which the table
    // keeps alive while this walks it.
    std::unordered_map<const QChar *, bool> known;
    table.forEachEntry([&](const Position &p, const PositionMetricTable::Data &data) {
        // Row 0 stands for no line.
        if (p.line <= 0)
            return;
        const QString &file = p.file.toString();
        auto match = known.find(file.constData());
        if (match == known.end())
            match = known.emplace(file.constData(), PathString::fileNamesEqual(file, filePath))
                        .first;
        if (!match->second)
            return;
        mMaxLine = std::max(mMaxLine, p.line);
        const SampleValue mean = data.mean();
        auto entry = mLines.find(p.line);
        if (entry == mLines.end()) {
            mLines.insert(p.line, SPEGlyphData {mean, maxHits, displayName});
        } else {
            // Every position of the line counts, whatever order the table
            // gives them in.
            entry->hits += mean;
        }
    });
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
