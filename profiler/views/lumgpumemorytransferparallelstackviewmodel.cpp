/*
 * Supplies the columns, sort orders, tooltips and fonts for a tree of GPU memory transfer calls.
 * Free functions read one node each and return a cell's value; the constructor hands them to
 * addColumn() with matching order functions, and the base model calls them when a cell is needed.
 * Sorting works on the raw figures while the cells show rounded text in the system's locale. An
 * invalid value stands for a missing node, and an empty text for a figure of zero.
 */
#include "profiler/views/lumgpumemorytransferparallelstackviewmodel.h"

#include "common/utils/htmlutil.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"

#include <QLocale>

#include <cmath>

namespace {

using Node = MultiSampleGpuMemoryTransferPSVModelItem;
using Model = LUMGpuMemoryTransferParallelStackViewModel;
namespace C = LUMGpuColumns;

// Registered once when the program's static objects are set up; the resulting id goes to the base
// constructor as the type of the glyph values.
const int glyphDataType =
    qRegisterMetaType<GpuMemoryTransferTimeGlyphData>("GpuMemoryTransferTimeGlyphData");

// This reader and the three after it are plain functions because their addresses serve as template
// arguments of the order and key functions in the constructor.
quint64 transferHits(const Node &node)
{
    return node.totalGpuMemTransferHits();
}

double bytes(const Node &node)
{
    return node.totalGpuMemBytes();
}

double seconds(const Node &node)
{
    return node.totalGpuMemTime();
}

quint64 calls(const Node &node)
{
    return node.totalGpuMemCalls();
}

QVariant glyphData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *node = C::node<Node>(item);
    return node ? QVariant::fromValue(node->getTimeGlyphData()) : QVariant();
}

QVariant bytesData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *node = C::node<Node>(item);
    if (!node)
        return QVariant();
    // Whole bytes, the fraction dropped; taken as a double so that no value
    // (not a number, or beyond any integer) is converted out of range.
    const double whole = std::floor(node->totalGpuMemBytes());
    // Written as a negated comparison so that a value that is not a number also ends here, along
    // with zero, negative values and fractions of a byte.
    if (!(whole >= 1))
        return QString();
    // 2,500,000,000 bytes show as 2.500. A small amount such as 400,000 bytes shows as 0.000,
    // which still differs from the blank cell of a row without bytes.
    return QLocale::system().toString(whole / 1000000000.0, 'f', 3);
}

QVariant timeData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *node = C::node<Node>(item);
    if (!node)
        return QVariant();
    const double time = node->totalGpuMemTime();
    // The negation catches a value that is not a number as well as zero and negative times.
    if (!(time > 0))
        return QString();
    return QLocale::system().toString(time, 'f', 3);
}

QVariant callsData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *node = C::node<Node>(item);
    if (!node)
        return QVariant();
    const quint64 count = node->totalGpuMemCalls();
    if (count == 0)
        return QString();
    return QLocale::system().toString(qulonglong(count));
}

QVariant sourceData(const PSVModelItem *item, const PSVModelItem *root,
                    const ParallelStackViewModel *)
{
    const Node *node = C::node<Node>(item);
    // A group row has no single source line of its own to show.
    if (!node || node->isInsignificantGroupItem())
        return QVariant();
    // A top-level call site without a position has nothing to show.
    if (!C::isPlaced(*node) && node->parent() == root)
        return QVariant();
    return C::sourceCell(*node, node->hasSourceLine(), node->sourceLine(),
                         "LUMGpuMemoryTransferParallelStackViewModel");
}

QVariant positionData(const PSVModelItem *item, const PSVModelItem *,
                      const ParallelStackViewModel *)
{
    return C::positionCell(C::node<Node>(item));
}

QString figure(const SampleValue &value, const char *unit, unsigned flags)
{
    return MetricModel::displayValueWithDefaultOptions(value, QString::fromLatin1(unit), flags);
}

} // namespace

// The order of the addColumn() calls fixes the column numbers, and data(), stringAt(), getFont()
// and the view's layout all rely on the matching constants. A column added or moved here needs its
// constant changed too.
LUMGpuMemoryTransferParallelStackViewModel::LUMGpuMemoryTransferParallelStackViewModel(
    ProfilerDataSelection *selection, ProjectFilesIndex *projectFilesIndex, QObject *parent)
    : LUMGpuCallTreeModel(
        selection, projectFilesIndex, parent, tr("Callsite"), &C::nameData<Node>,
        &C::nameOrder<Node, true>, &C::nameOrder<Node, false>,
        LUMParallelStackViewItemDelegate::GpuMemoryTransfer,
        QStringLiteral("LUMGpuMemoryTransferParallelStackViewModel::mTimeGlyphDelegate"), false,
        glyphDataType)
{
    // Glyphs have no order of their own, so this column sorts by the number of transfer samples.
    addColumn(tr("Transfer activity"), &glyphData, &mTimeGlyphDelegate,
              mTimeGlyphDelegate.suggestedWidth(),
              &C::figureOrder<Node, quint64, &transferHits, true>,
              &C::figureOrder<Node, quint64, &transferHits, false>,
              &C::figureKey<Node, quint64, &transferHits>);
    // Sorted by the byte count itself: as text, "10.000" would come before "9.000". The sample
    // string sets the column's width, as in the columns that follow.
    addColumn(tr("Bytes (GB)"), &bytesData, &mItemDelegate, QStringLiteral("9999999999"),
              &C::figureOrder<Node, double, &bytes, true>,
              &C::figureOrder<Node, double, &bytes, false>,
              &C::figureKey<Node, double, &bytes>);
    addColumn(tr("Time spent (s)"), &timeData, &mItemDelegate, QStringLiteral("9.99999999999"),
              &C::figureOrder<Node, double, &seconds, true>,
              &C::figureOrder<Node, double, &seconds, false>,
              &C::figureKey<Node, double, &seconds>);
    addColumn(tr("# calls"), &callsData, &mItemDelegate, QStringLiteral("MMMMMMM"),
              &C::figureOrder<Node, quint64, &calls, true>,
              &C::figureOrder<Node, quint64, &calls, false>,
              &C::figureKey<Node, quint64, &calls>);
    addColumn(tr("Source"), &sourceData, &mItemDelegate, QString(), &C::sourceOrder<Node, true>,
              &C::sourceOrder<Node, false>);
    addColumn(tr("Position"), &positionData, &mItemDelegate,
              QStringLiteral("AReasonablyLongFileName:555"), &C::positionOrdering<Node, true>,
              &C::positionOrdering<Node, false>);
    // Has to follow the last addColumn(), since the base model completes its set-up on the
    // finished set of columns.
    finishConstruction();
}

LUMGpuMemoryTransferParallelStackViewModel::~LUMGpuMemoryTransferParallelStackViewModel() = default;

QVariant LUMGpuMemoryTransferParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    // The three columns of numbers are aligned right so that their digits line up; other columns
    // and roles get the base model's answer.
    if (role == Qt::TextAlignmentRole) {
        const int column = index.column();
        if (column == BYTES_COLUMN || column == TIME_COLUMN || column == TRANSFERS_COLUMN)
            return int(Qt::AlignRight);
    }
    return ParallelStackViewModel::data(index, role);
}

QString LUMGpuMemoryTransferParallelStackViewModel::stringAt(const QModelIndex &index) const
{
    // A glyph cell holds a data object and not text, so copies and exports get its written form. A
    // value of another type is treated as an empty glyph.
    if (index.column() == TIMEGLYPH_COLUMN) {
        return glyphString<GpuMemoryTransferTimeGlyphData>(index.data(Qt::DisplayRole));
    }
    return ParallelStackViewModel::stringAt(index);
}

// The column is ignored, so the whole row shares one tooltip: a heading, the glyph's own summary,
// then the figures per call and in total.
QString LUMGpuMemoryTransferParallelStackViewModel::getToolTipText(const QModelIndex &,
                                                                   const PSVModelItem *item) const
{
    const Node *node = C::node<Node>(item);
    if (!node)
        return QString();
    // The result is read as HTML, which is why the less-than sign in the group's wording is
    // escaped.
    const QString heading = node->isInsignificantGroupItem()
        ? C::groupHeading(
            node->childCount(),
            tr("%1 item%2 contributing &lt;%3% of the total number of memory transfer samples"),
            tr("s, each", "plural"))
        : C::positionHeading(*node, mProjectFilesIndex.data(),
                             "LUMGpuMemoryTransferParallelStackViewModel");
    // Whole-number figures are cast to unsigned long long to build a SampleValue explicitly. The
    // empty entry becomes a blank line between the figures per call and the totals.
    const QStringList lines {
        tr("Per memory transfer call on this line:"),
        tr("    %1 bytes transferred on average per call")
            .arg(figure(node->meanGpuMemBytesPerCall(), "B", 3)),
        tr("    Minumum bytes transferred in any one call: %1")
            .arg(figure(SampleValue((unsigned long long)node->minGpuMemBytesPerCall()), "B", 3)),
        tr("    Maximum bytes transferred in any one call: %1")
            .arg(figure(SampleValue((unsigned long long)node->maxGpuMemBytesPerCall()), "B", 3)),
        tr("    %1 seconds taken on average per call")
            .arg(figure(node->meanGpuMemTimePerCall(), "s", 3)),
        tr("    Minimum time spent in any one call: %1")
            .arg(figure(node->minGpuMemTimePerCall(), "s", 3)),
        tr("    Maximum time spent in any one call: %1")
            .arg(figure(node->maxGpuMemTimePerCall(), "s", 3)),
        tr("    Average transfer rate per call %1").arg(figure(node->meanGpuMemByteRate(), "B/s", 3)),
        QString(),
        tr("Total over all memory transfers from all ranks"),
        tr("    %1 memory transfers started from this line.")
            .arg(figure(SampleValue((unsigned long long)node->totalGpuMemCalls()), "", 1)),
        tr("    %1 in transfers started on this line (potentially overlapping).")
            .arg(figure(node->totalGpuMemTime(), "s", 3)),
        tr("    %1 transferred in total by calls on this line.")
            .arg(figure(node->totalGpuMemBytes(), "B", 3)),
    };
    // The glyph summary depends on the sample duration and the display mode held by the base
    // class, so the same row can read differently after either changes.
    return QStringLiteral("<p>") + heading + QStringLiteral("</p>")
        + node->getTimeGlyphData().getToolTip(mNomenclature, mMsSampleDuration, mTimeDisplayMode,
                                              TimeGlyphData::Line)
        + HtmlUtil::nowrapPara(lines.join(HtmlUtil::BR));
}

QVariant LUMGpuMemoryTransferParallelStackViewModel::getFont(const QModelIndex &index,
                                                             const PSVModelItem *item) const
{
    if (index.column() == SOURCE_LINE_COLUMN)
        return mSourceFont;
    return ParallelStackViewModel::getFont(index, item);
}

// Returns an invalid value for every cell, so rows of this tree carry no icon, whatever the base
// model would give.
QVariant LUMGpuMemoryTransferParallelStackViewModel::getDecoration(const QModelIndex &,
                                                                   const PSVModelItem *) const
{
    return QVariant();
}
