/*
 * Turns three merged call trees into glyph tables keyed by line for one source file and serves
 * them as list rows. The constructor sets the colours, then walks the CPU, GPU and GPU transfer
 * trees in turn. Each walk runs through walkTree, whose callback filters nodes by file with
 * isOfFile and by call path with enterLine before adding a glyph to the line's sum. The walks
 * share mPathLines and mHighestLine, so they run one after another. Later calls only read the
 * tables: data() asks chosenGlyph for the one glyph a line shows.
 */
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
#include <vector>

namespace {

// The editor styles of the colours of lines without time and of the
// busiest lines.
constexpr auto lineWithoutTimeStyle = TextEditor::TextStyle(0);
constexpr auto busiestLineStyle = TextEditor::TextStyle(52);

// Depth first, with a work list of its own: merged trees read from files
// may be far deeper than the stack. `enter` sees each node before its
// children and says whether it put the node's line on the path; that line
// leaves the path once the node's subtree is done.
template<typename Node, typename Enter>
void walkTree(const Node &root, QSet<int> &pathLines, Enter enter)
{
    struct Step
    {
        // The node must outlive the walk: a step holds a plain pointer into the tree.
        const Node *node;
        int next;
        bool entered;
    };
    std::vector<Step> work;
    work.push_back({&root, 0, enter(root)});
    while (!work.empty()) {
        Step &top = work.back();
        if (top.next < top.node->childCount()) {
            // The child index moves on before the push below, because push_back may move the steps
            // and leave `top` dangling. For the same reason the loop restarts instead of reading
            // `top` again.
            const Node &child = static_cast<const Node &>(*top.node->childAt(top.next++));
            const bool entered = enter(child);
            work.push_back({&child, 0, entered});
            continue;
        }
        if (top.entered)
            pathLines.remove(top.node->position().line);
        work.pop_back();
    }
}

} // namespace

// The path is interned so that isOfFile can recognise equal paths by their data pointer alone.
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
    // The answers in mFileMatches carry over from one walk to the next, since they depend only on
    // mFilePath. Just the path lines start afresh for each tree.
    walkPSVModel(cpuTree);
    mPathLines.clear();
    walkGpuPSVModel(gpuTree);
    mPathLines.clear();
    walkGpuMemPSVModel(gpuMemTree);
    mPathLines.clear();
    mFileMatches.clear();
}

// Each colour falls back on its own: a scheme that defines only one of the two styles, or a style
// without a background, leaves the palette's colour in place for the other.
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
    // Stored as HSV because lineColour mixes saturation and value and takes the hue as it is.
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
    // The slower comparison runs once per distinct path text; its result, match or not, is then
    // found in mFileMatches.
    const bool equal = PathString::fileNamesEqual(InternStringCache::intern(file), mFilePath);
    mFileMatches.insert(file, equal);
    return equal;
}

bool FileProfileModel::enterLine(int line)
{
    // The set's growth tells whether the line is new, which saves a second lookup.
    const int before = mPathLines.size();
    mPathLines.insert(line);
    if (mPathLines.size() == before)
        return false;
    // Starts at 0 and only grows, so a file found in no tree still has one row, row 0.
    mHighestLine = std::max(mHighestLine, line);
    return true;
}

void FileProfileModel::walkPSVModel(const MultiSamplePSVModelItem &root)
{
    walkTree(root, mPathLines, [this](const MultiSamplePSVModelItem &node) {
        const Position &position = node.position();
        // A refused node does not end the descent: walkTree still visits its children, so code of
        // this file called through other files is found.
        if (!isOfFile(position.file)
            || (node.isSpecial() && node.specialType() != BaseLUMPSVModelItem::PythonNode))
            return false;
        const int line = position.line;
        if (!enterLine(line))
            return false;
        // Adds the node's own time and that of its callees. This is why a line may count only once
        // per path: for a recursive call on one line the outer node's sum already holds the inner
        // one's.
        node.addTimeGlyphDataTo(mCpuGlyphs[line], mScope, TimeGlyphMode::SelfAndChildHits);
        node.addRegionsTimeGlyphDataTo(mRegionsGlyphs[line], mScope);
        return true;
    });
}

void FileProfileModel::walkGpuPSVModel(const MultiSampleGpuPSVModelItem &root)
{
    walkTree(root, mPathLines, [this](const MultiSampleGpuPSVModelItem &node) {
        // The kernel test comes before enterLine, so a skipped kernel does not put its line on the
        // path. A child on the same line is then still counted.
        const Position &position = node.position();
        // A kernel with children stands for them: only they count.
        if (!isOfFile(position.file) || (node.isKernel() && node.childCount() > 0)
            || !enterLine(position.line))
            return false;
        mGpuGlyphs[position.line] += node.getTimeGlyphData();
        return true;
    });
}

void FileProfileModel::walkGpuMemPSVModel(const MultiSampleGpuMemoryTransferPSVModelItem &root)
{
    walkTree(root, mPathLines, [this](const MultiSampleGpuMemoryTransferPSVModelItem &node) {
        const Position &position = node.position();
        if (!isOfFile(position.file) || !enterLine(position.line))
            return false;
        mGpuMemGlyphs[position.line] += node.getTimeGlyphData();
        return true;
    });
}

CpuTimeGlyphData FileProfileModel::getCpuTimeGlyphData(int line) const
{
    return mCpuGlyphs.value(line);
}

int FileProfileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mHighestLine + 1;
}

// Returns a pointer into one of the tables together with the kind that names its table; data()
// relies on that pair for its casts. The lookups use constFind, so asking about a line without
// data adds no entry.
FileProfileModel::ChosenGlyph FileProfileModel::chosenGlyph(int line) const
{
    if (mRegionsFocused) {
        auto regions = mRegionsGlyphs.constFind(line);
        if (regions != mRegionsGlyphs.constEnd())
            return {&regions.value(), ChosenGlyph::Regions};
        // No fallback to the CPU or GPU tables here: with regions in focus, a line without region
        // data stays empty.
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

// Moves saturation and value from the base colour towards the highlight by the line's share, while
// the hue is the highlight's throughout. With base value 255, highlight value 200 and a share of
// 0.25, the step is trunc(13.75) = 13 and the value becomes 242.
QColor FileProfileModel::lineColour(const TimeGlyphData &glyph) const
{
    // Capped at 1.0, so a percentage above 100 cannot carry the colour past the highlight.
    const double share = std::min(1.0, double(glyph.percentageUtilisation()) / 100.0);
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
    // Holds for each role: a line without a glyph has no tool tip and no line colour either.
    if (!chosen.glyph)
        return QVariant();
    const TimeGlyphData &glyph = *chosen.glyph;
    switch (role) {
    case Qt::DisplayRole:
        switch (chosen.kind) {
        case ChosenGlyph::Cpu:
            // The variant needs the concrete type, as views tell the kinds apart by it; the kind
            // set in chosenGlyph makes the downcast valid.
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

// The orientation is ignored, so horizontal and vertical headers give the same text for section 0.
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
    // Set before the signal goes out, so a slot that reads data() or the mode already gets the new
    // state.
    mRegionsFocused = enabled;
    emit regionFocusedTimeGlyphModeToggled();
}
