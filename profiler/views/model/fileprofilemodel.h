#pragma once

#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/gputimeglyphdata.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QSet>

class EditorConfig;
class LUMNomenclature;
class MultiSampleGpuMemoryTransferPSVModelItem;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelItem;
class MultiSamplePSVModelRootItem;

// One row per line of one source file: the activity glyph of the line
// (CPU, else GPU kernels, else GPU memory transfers; or its regions), the
// glyph's tool tip and a line colour whose strength follows the line's
// share of the time. Row n is line n. The tables are filled once, from the
// trees given to the constructor, which the model keeps no hold of.
class FileProfileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The role of the line colour.
    static constexpr int LineColourRole = Qt::UserRole;

    FileProfileModel(QObject *parent, const QString &path, MultiSamplePSVModelRootItem &cpuTree,
                     MultiSampleGpuPSVModelRootItem &gpuTree,
                     MultiSampleGpuMemoryTransferPSVModelRootItem &gpuMemTree,
                     const LUMNomenclature *nomenclature, DataScope::Enum scope);

    // Takes the colours of lines without and with all the time from the
    // palette and the editor's scheme (null: the palette alone). Announces
    // nothing; a view that shows the model repaints itself.
    void updateHighlightColours(const EditorConfig *config);
    // An empty glyph for a line without CPU data.
    CpuTimeGlyphData getCpuTimeGlyphData(int line) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool isRegionsFocusedTimeGlyphModeEnabled() const { return mRegionsFocused; }
    QColor baseColour() const { return mBaseColour; }
    QColor highlightColour() const { return mHighlightColour; }

public slots:
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void setMsSampleDuration(int ms) { mMsSampleDuration = ms; }
    void setTimeDisplayMode(TimeDisplayMode::Enum mode) { mTimeDisplayMode = mode; }

signals:
    void regionFocusedTimeGlyphModeToggled();

private:
    bool isOfFile(const QString &file);
    // Each walk holds the lines of the call path it is on in mPathLines: a
    // line is counted once along one path, siblings count on their own.
    void walkPSVModel(const MultiSamplePSVModelItem &root);
    void walkGpuPSVModel(const MultiSampleGpuPSVModelItem &root);
    void walkGpuMemPSVModel(const MultiSampleGpuMemoryTransferPSVModelItem &root);
    // Adds the line to the path; false when it is on it already.
    bool enterLine(int line);
    struct ChosenGlyph
    {
        enum Kind { Cpu, Gpu, GpuMemoryTransfer, Regions };
        const TimeGlyphData *glyph = nullptr;
        Kind kind = Cpu;
    };
    ChosenGlyph chosenGlyph(int line) const;
    QColor lineColour(const TimeGlyphData &glyph) const;

    int mHighestLine = 0;
    QString mFilePath;
    QHash<int, CpuTimeGlyphData> mCpuGlyphs;
    QHash<int, GpuTimeGlyphData> mGpuGlyphs;
    QHash<int, GpuMemoryTransferTimeGlyphData> mGpuMemGlyphs;
    QHash<int, RegionsTimeGlyphData> mRegionsGlyphs;
    QColor mBaseColour;
    QColor mHighlightColour;
    bool mRegionsFocused = false;
    DataScope::Enum mScope;
    const LUMNomenclature *mNomenclature;
    // A view sets both when it shows the model; until then one second per
    // sample and percentages.
    int mMsSampleDuration = 1000;
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Enum(0);
    // Only while the constructor walks the trees.
    QSet<int> mPathLines;
    QHash<QString, bool> mFileMatches;
};
