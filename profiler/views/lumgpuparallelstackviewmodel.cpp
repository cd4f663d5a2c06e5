/*
 * Fills the GPU kernels tree: static functions turn a node into cell values, and the constructor
 * binds each of them to a column together with its ordering and, for the figures, a sort key. The
 * sort functions use the raw counts, while the shares shown are formatted for the current time
 * display mode against the root's maximum. Tooltips, fonts and icons are chosen by the kind of
 * row: program, kernel, group of insignificant nodes, or ordinary line. A node of another type
 * yields an empty result in most of these places rather than an error.
 */
#include "profiler/views/lumgpuparallelstackviewmodel.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/gputimeglyphdata.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/format/valueformat.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"

namespace {

using Node = MultiSampleGpuPSVModelItem;
using Model = LUMGpuParallelStackViewModel;
namespace C = LUMGpuColumns;

// Registered while statics are initialized, so the id is ready when the constructor hands it to
// the base class.
const int glyphDataType = qRegisterMetaType<GpuTimeGlyphData>("GpuTimeGlyphData");

double stallTotal(const Node &node)
{
    return node.sumOfStallHits();
}

// The samples filed under the stall reason "none" are the ones the Selected column counts.
double selectedCount(const Node &node)
{
    return node.stalls().value(GpuProfilerStallReason::none);
}

double blockedCount(const Node &node)
{
    return node.sumBlockingStalls();
}

QVariant glyphData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *node = C::node<Node>(item);
    return node ? QVariant::fromValue(node->getTimeGlyphData()) : QVariant();
}

// The count is a template argument rather than a parameter, so each instantiation keeps the plain
// function signature that addColumn() takes for cell data.
template <double (*count)(const Node &)>
QVariant shareData(const PSVModelItem *item, const PSVModelItem *root,
                   const ParallelStackViewModel *model)
{
    const Node *node = C::node<Node>(item);
    if (!node)
        return QVariant();
    const double value = count(*node);
    // Written as a negation so that a NaN is caught along with zero and negative counts. The cell
    // is then blank instead of showing a zero share.
    if (!(value > 0))
        return QString();
    // Either cast may fail: without the model the value is formatted as a percentage with a
    // duration of 0, and without the root the maximum is 0.
    const auto *gpuModel = qobject_cast<const Model *>(model);
    const auto *gpuRoot = dynamic_cast<const MultiSampleGpuPSVModelRootItem *>(root);
    return formatValueForDisplayModeWithFloor(
        gpuModel ? gpuModel->currentSampleDuration() : 0,
        gpuModel ? gpuModel->timeDisplayMode() : TimeDisplayMode::Percentage, 1, value,
        gpuRoot ? gpuRoot->maximumPotentialGlobalHits() : 0.0);
}

QString programMessage(const Model *model)
{
    const ProfilerDataSelection *selection = model ? model->getProfile() : nullptr;
    const ProfilerData *profile = selection ? selection->currentProfilerData() : nullptr;
    if (!profile)
        return Model::tr("GPU: No data");
    // This narrower case has to precede the plain CUDA test below, which would otherwise answer
    // for it and ask for an analysis that is already enabled.
    if (profile->cudaUsed() && profile->cudaPcSamplingEnabled())
        return Model::tr("GPU: all functions in kernels are inlined");
    if (profile->cudaUsed())
        return Model::tr("GPU: line-level information requires compilation with -lineinfo & "
                         "CUDA kernel analysis to be enabled");
    if (profile->rocmUsed())
        return Model::tr("GPU: line-level information is not available for ROCm kernels");
    return Model::tr("GPU: no kernels detected");
}

QVariant sourceData(const PSVModelItem *item, const PSVModelItem *,
                    const ParallelStackViewModel *model)
{
    const Node *node = C::node<Node>(item);
    // Kernel and group rows stand for many lines, so their Source cell stays empty. The program
    // row, handled next, uses the cell for advice.
    if (!node || node->isInsignificantGroupItem() || node->isKernel())
        return QVariant();
    if (node->isProgram())
        return programMessage(qobject_cast<const Model *>(model));
    // The context is the class name, the one under which tr() in this class looks up its texts. A
    // different string would miss the translations.
    return C::sourceCell(*node, node->hasSourceLine(), node->sourceLine(),
                         "LUMGpuParallelStackViewModel");
}

QVariant positionData(const PSVModelItem *item, const PSVModelItem *,
                      const ParallelStackViewModel *)
{
    // A failed cast gives null, which positionCell() turns into an empty text.
    return C::positionCell(C::node<Node>(item));
}

} // namespace

LUMGpuParallelStackViewModel::LUMGpuParallelStackViewModel(ProfilerDataSelection *selection,
                                                           ProjectFilesIndex *projectFilesIndex,
                                                           QObject *parent)
    : LUMGpuCallTreeModel(selection, projectFilesIndex, parent, tr("GPU Kernels"),
                          &C::nameData<Node>, &C::nameOrder<Node, true>,
                          &C::nameOrder<Node, false>, LUMParallelStackViewItemDelegate::Gpu,
                          QStringLiteral("LUMGpuParallelStackViewModel::mTimeGlyphDelegate"), true,
                          glyphDataType)
    , mProgramIcon(QStringLiteral(":/psv/exec.png"))
    , mCudaKernelIcon(QStringLiteral(":/psv/openmp.png"))
{
    // The order of these addColumn() calls has to match the column constants in the header:
    // Breakdown is 1, Selected 2, Blocked 3, Source 4 and Position 5. A column inserted in between
    // means renumbering the constants after it.
    addColumn(tr("Breakdown"), &glyphData, &mTimeGlyphDelegate, mTimeGlyphDelegate.suggestedWidth(),
              &C::figureOrder<Node, double, &stallTotal, true>,
              &C::figureOrder<Node, double, &stallTotal, false>,
              &C::figureKey<Node, double, &stallTotal>);
    addColumn(tr("Selected"), &shareData<&selectedCount>, &mItemDelegate,
              QStringLiteral("MMMMMMMM"), &C::figureOrder<Node, double, &selectedCount, true>,
              &C::figureOrder<Node, double, &selectedCount, false>,
              &C::figureKey<Node, double, &selectedCount>);
    addColumn(tr("Blocked"), &shareData<&blockedCount>, &mItemDelegate, QStringLiteral("MMMMMMM"),
              &C::figureOrder<Node, double, &blockedCount, true>,
              &C::figureOrder<Node, double, &blockedCount, false>,
              &C::figureKey<Node, double, &blockedCount>);
    // Source and Position are ordered by text and by place, which do not reduce to one number, so
    // they pass no sort key.
    addColumn(tr("Source"), &sourceData, &mItemDelegate, QString(), &C::sourceOrder<Node, true>,
              &C::sourceOrder<Node, false>);
    addColumn(tr("Position"), &positionData, &mItemDelegate,
              QStringLiteral("AReasonablyLongFileName:555"), &C::positionOrdering<Node, true>,
              &C::positionOrdering<Node, false>);
    finishConstruction();
}

LUMGpuParallelStackViewModel::~LUMGpuParallelStackViewModel() = default;

QString LUMGpuParallelStackViewModel::stringAt(const QModelIndex &index) const
{
    if (index.column() == TIME_COLUMN) {
        // The cell's display value is a glyph structure, not a text, so it needs its own
        // conversion to a string.
        return glyphString<GpuTimeGlyphData>(index.data(Qt::DisplayRole));
    }
    return ParallelStackViewModel::stringAt(index);
}

QString LUMGpuParallelStackViewModel::getToolTipText(const QModelIndex &index,
                                                     const PSVModelItem *item) const
{
    const Node *node = C::node<Node>(item);
    if (!node)
        return QString();
    QString heading;
    // Ordinary lines and the group row keep this default; the program and kernel branches replace
    // it.
    TimeGlyphData::ToolTipSource source = TimeGlyphData::Line;
    if (node->isProgram()) {
        heading = HtmlUtil::nowrap(tr("The program ") + HtmlUtil::tt(node->position().function));
        // The program's Source cell holds advice that a narrow column cuts
        // short: its tip gives it whole.
        if (index.column() == SOURCE_LINE_COLUMN)
            heading += QStringLiteral("</p><p>") + programMessage(this).toHtmlEscaped();
        source = TimeGlyphData::Program;
    } else if (node->isKernel()) {
        heading = HtmlUtil::nowrap(tr("The kernel ") + HtmlUtil::tt(node->position().function));
        source = TimeGlyphData::Function;
    } else if (node->isInsignificantGroupItem()) {
        // This text is already markup, which is why its less-than sign is written as an entity.
        heading = C::groupHeading(
            node->childCount(),
            tr("%1 item%2 contributing &lt;%3% of the total number of warp stall samples"),
            tr("s, each", "plural"));
    } else {
        heading = C::positionHeading(*node, mProjectFilesIndex.data(),
                                     "LUMGpuParallelStackViewModel");
    }
    return QStringLiteral("<p>") + heading + QStringLiteral("</p>")
        + node->getTimeGlyphData().getToolTip(mNomenclature, mMsSampleDuration, mTimeDisplayMode,
                                              source);
}

QVariant LUMGpuParallelStackViewModel::getFont(const QModelIndex &index,
                                               const PSVModelItem *item) const
{
    if (index.column() != SOURCE_LINE_COLUMN)
        return ParallelStackViewModel::getFont(index, item);
    const Node *node = C::node<Node>(item);
    // The program's Source cell holds advice, not code, so it takes the ordinary font in italics
    // instead of the source font.
    if (node && node->isProgram()) {
        QFont italic = ParallelStackViewModel::getFont(index, item).value<QFont>();
        italic.setItalic(true);
        return italic;
    }
    return mSourceFont;
}

QVariant LUMGpuParallelStackViewModel::getDecoration(const QModelIndex &index,
                                                     const PSVModelItem *item) const
{
    const Node *node = C::node<Node>(item);
    if (index.column() == FUNCTION_NAME_COLUMN && node) {
        if (node->isProgram())
            return mProgramIcon;
        if (node->isKernel())
            return mCudaKernelIcon;
    }
    return QVariant();
}
