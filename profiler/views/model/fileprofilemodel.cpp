#include "profiler/views/model/fileprofilemodel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/utils/htmlutil.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The editor styles of the colours of lines without time and of the
// busiest lines.
constexpr auto lineWithoutTimeStyle = TextEditor::TextStyle(0);
constexpr auto busiestLineStyle = TextEditor::TextStyle(52);

// The glyph's share of its capacity in percent, as the glyph painter
// computes it: its positive hits over the potential hits of the run.
float percentageUtilisation(const TimeGlyphData &glyph)
{
    if (glyph.isEmpty())
        return 0;
    float hits = 0;
    for (auto it = glyph.totals.hits.constBegin(); it != glyph.totals.hits.constEnd(); ++it) {
        if (it.value() > 0)
            hits += it.value();
    }
    return hits * 100.0f / std::max(float(glyph.maximumPotentialHits), 1.0f);
}

} // namespace

FileProfileModel::FileProfileModel(QObject *parent, const QString &path,
                                   MultiSamplePSVModelRootItem &cpuTree,
                                   MultiSampleGpuPSVModelRootItem &gpuTree,
                                   MultiSampleGpuMemoryTransferPSVModelRootItem &gpuMemTree,
                                   const LUMNomenclature *nomenclature, DataScope::Enum scope)
    : QAbstractListModel(parent)
    , mFilePath(InternStringCache::intern(path))
    , mScope(scope)
    , mNomenclature(nomenclature)
{
    const KIVConfig *config = KIVConfig::getInstance();
    updateHighlightColours(config ? config->getEditorConfig() : nullptr);
    // Each node's glyph is only added into its line's sum.
    const TimeGlyphData::DeferredLayout deferred;
    mPathLines.clear();
    recurseThroughPSVModel(cpuTree);
    mPathLines.clear();
    recurseThroughGpuPSVModel(gpuTree);
    mPathLines.clear();
    recurseThroughGpuMemPSVModel(gpuMemTree);
    mPathLines.clear();
    mFileMatches.clear();
}

void FileProfileModel::updateHighlightColours(const EditorConfig *config)
{
    QColor base = EditorConfig::paletteColour(QPalette::Base);
    QColor highlight = EditorConfig::paletteColour(QPalette::Highlight);
    if (const TextEditor::ColorScheme *scheme = config ? config->getColorScheme() : nullptr) {
        if (scheme->contains(lineWithoutTimeStyle)) {
            const QColor colour = scheme->formatFor(lineWithoutTimeStyle).background();
            if (colour.isValid())
                base = colour;
        }
        if (scheme->contains(busiestLineStyle)) {
            const QColor colour = scheme->formatFor(busiestLineStyle).background();
            if (colour.isValid())
                highlight = colour;
        }
    }
    mBaseColour = base.toHsv();
    mHighlightColour = highlight.toHsv();
}

bool FileProfileModel::isOfFile(const QString &file)
{
    // The trees share their interned paths, so most nodes repeat a text
    // already compared.
    if (file.constData() == mFilePath.constData())
        return true;
    auto known = mFileMatches.constFind(file);
    if (known != mFileMatches.constEnd())
        return known.value();
    const bool equal = PathString::fileNamesEqual(InternStringCache::intern(file), mFilePath);
    mFileMatches.insert(file, equal);
    return equal;
}

bool FileProfileModel::enterLine(int line)
{
    const int before = mPathLines.size();
    mPathLines.insert(line);
    if (mPathLines.size() == before)
        return false;
    mHighestLine = std::max(mHighestLine, line);
    return true;
}

void FileProfileModel::recurseThroughPSVModel(const MultiSamplePSVModelItem &node)
{
    bool entered = false;
    const Position &position = node.position();
    if (isOfFile(position.file)
        && (!node.isSpecial() || node.specialType() == BaseLUMPSVModelItem::PythonNode)) {
        const int line = position.line;
        entered = enterLine(line);
        if (entered) {
            node.addTimeGlyphDataTo(mCpuGlyphs[line], mScope, TimeGlyphMode::SelfAndChildHits);
            node.addRegionsTimeGlyphDataTo(mRegionsGlyphs[line], mScope);
        }
    }
    for (int i = 0, n = node.childCount(); i < n; ++i)
        recurseThroughPSVModel(static_cast<const MultiSamplePSVModelItem &>(*node.childAt(i)));
    if (entered)
        mPathLines.remove(position.line);
}

void FileProfileModel::recurseThroughGpuPSVModel(const MultiSampleGpuPSVModelItem &node)
{
    bool entered = false;
    const Position &position = node.position();
    // A kernel with children stands for them: only they count.
    if (isOfFile(position.file) && !(node.isKernel() && node.childCount() > 0)) {
        entered = enterLine(position.line);
        if (entered)
            mGpuGlyphs[position.line] += node.getTimeGlyphData();
    }
    for (int i = 0, n = node.childCount(); i < n; ++i)
        recurseThroughGpuPSVModel(
            static_cast<const MultiSampleGpuPSVModelItem &>(*node.childAt(i)));
    if (entered)
        mPathLines.remove(position.line);
}

void FileProfileModel::recurseThroughGpuMemPSVModel(
    const MultiSampleGpuMemoryTransferPSVModelItem &node)
{
    bool entered = false;
    const Position &position = node.position();
    if (isOfFile(position.file)) {
        entered = enterLine(position.line);
        if (entered)
            mGpuMemGlyphs[position.line] += node.getTimeGlyphData();
    }
    for (int i = 0, n = node.childCount(); i < n; ++i) {
        recurseThroughGpuMemPSVModel(
            static_cast<const MultiSampleGpuMemoryTransferPSVModelItem &>(*node.childAt(i)));
    }
    if (entered)
        mPathLines.remove(position.line);
}

CpuTimeGlyphData FileProfileModel::getCpuTimeGlyphData(int line) const
{
    return mCpuGlyphs.value(line);
}

int FileProfileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mHighestLine + 1;
}

FileProfileModel::ChosenGlyph FileProfileModel::chosenGlyph(int line) const
{
    if (mRegionsFocused) {
        auto regions = mRegionsGlyphs.constFind(line);
        if (regions != mRegionsGlyphs.constEnd())
            return {&regions.value(), ChosenGlyph::Regions};
        return {};
    }
    auto cpu = mCpuGlyphs.constFind(line);
    if (cpu != mCpuGlyphs.constEnd())
        return {&cpu.value(), ChosenGlyph::Cpu};
    auto gpu = mGpuGlyphs.constFind(line);
    if (gpu != mGpuGlyphs.constEnd())
        return {&gpu.value(), ChosenGlyph::Gpu};
    auto transfers = mGpuMemGlyphs.constFind(line);
    if (transfers != mGpuMemGlyphs.constEnd())
        return {&transfers.value(), ChosenGlyph::GpuMemoryTransfer};
    return {};
}

QColor FileProfileModel::lineColour(const TimeGlyphData &glyph) const
{
    const double share = std::min(1.0, double(percentageUtilisation(glyph)) / 100.0);
    const int saturation = mBaseColour.hsvSaturation()
        - int(std::trunc((mBaseColour.hsvSaturation() - mHighlightColour.hsvSaturation()) * share));
    const int value = mBaseColour.value()
        - int(std::trunc((mBaseColour.value() - mHighlightColour.value()) * share));
    return QColor::fromHsv(mHighlightColour.hsvHue(), saturation, value, 255);
}

QVariant FileProfileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.column() != 0)
        return QVariant();
    const int line = index.row();
    const ChosenGlyph chosen = chosenGlyph(line);
    if (!chosen.glyph)
        return QVariant();
    const TimeGlyphData &glyph = *chosen.glyph;
    switch (role) {
    case Qt::DisplayRole:
        switch (chosen.kind) {
        case ChosenGlyph::Cpu:
            return QVariant::fromValue(static_cast<const CpuTimeGlyphData &>(glyph));
        case ChosenGlyph::Gpu:
            return QVariant::fromValue(static_cast<const GpuTimeGlyphData &>(glyph));
        case ChosenGlyph::GpuMemoryTransfer:
            return QVariant::fromValue(static_cast<const GpuMemoryTransferTimeGlyphData &>(glyph));
        case ChosenGlyph::Regions:
            return QVariant::fromValue(static_cast<const RegionsTimeGlyphData &>(glyph));
        }
        return QVariant();
    case Qt::ToolTipRole: {
        const QString tip = glyph.getToolTip(mNomenclature, mMsSampleDuration, mTimeDisplayMode,
                                             TimeGlyphData::Line);
        return chosen.kind == ChosenGlyph::Cpu ? HtmlUtil::nowrapPara(tip) : tip;
    }
    case LineColourRole:
        return lineColour(glyph);
    default:
        return QVariant();
    }
}

QVariant FileProfileModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tr("Time Glyph");
    if (role == LineColourRole)
        return tr("Line Colour");
    return QVariant();
}

void FileProfileModel::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (enabled == mRegionsFocused)
        return;
    mRegionsFocused = enabled;
    emit regionFocusedTimeGlyphModeToggled();
}
