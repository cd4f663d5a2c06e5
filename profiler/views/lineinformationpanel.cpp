/*
 * Turns a file name and a range of lines into rows for three tables: time overview, instruction
 * mix and GPU stalls. The slots that take an input store it and end in updateModel(), which runs
 * the CPU pass and then the GPU pass and picks the title and notes from what they found. Both
 * passes read flat lists of the file's nodes, built by cpuNodes() and gpuNodes() on first use and
 * kept until forgetTrees(). Those lists hold raw pointers into the selection's trees, so they must
 * be dropped before a new profile or file is read. A reset of a table's model runs
 * syncColumnWidths(), which keeps the columns of the three tables aligned.
 */
#include "profiler/views/lineinformationpanel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "platform/texteditor/schemes/texteditorconstants.h"
#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/gputimeglyphdatacategoryinfo.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/instructionsperlinewidget.h"
#include "profiler/views/model/fileprofilemodel.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor overviewColour(QStringLiteral("#808080"));

// The colour of an instruction class: the editor scheme's style of that
// name when the scheme has it, else the colour of that name.
QColor instructionColour(const Metric &metric)
{
    // The name serves twice, as a style name and as a colour name. Config, editor config and
    // scheme may each be null, and every such case falls through to the plain colour. A name Qt
    // does not know gives an invalid QColor.
    const QString name = metric.getInstructionsWidgetColour();
    const TextEditor::TextStyle style = TextEditor::Constants::styleFromName(name.toLatin1());
    const KIVConfig *config = KIVConfig::getInstance();
    const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
    const TextEditor::ColorScheme *scheme = editor ? editor->getColorScheme() : nullptr;
    if (style != TextEditor::TextStyle(0) && scheme && scheme->contains(style))
        return scheme->formatFor(style).foreground();
    QColor colour;
    colour.setNamedColor(name);
    return colour;
}

// A count of a line metric; a value past the range of int stays whole, and
// one that is no number counts nothing.
qint64 metricCount(const LineMetrics &metrics, const QString &id)
{
    if (!metrics.metricDefined(id))
        return 0;
    const SampleValue value = metrics.metric(id, SampleValue()).value();
    // Tested before the conversion, since NaN and infinity have no integer value.
    if (!std::isfinite(value.to_double()))
        return 0;
    return value.to_int64_t();
}

} // namespace

// The order here is the order of the rows in the mix. Each id must have a definition in the
// profile, or updateLineMetricsModel() shows an error instead of the mix, so adding an id also
// demands it of every profile.
const QStringList &LineInformationPanel::instructionMetricIds()
{
    static const QStringList ids {METRIC_INSTR_SCALAR_FP,  METRIC_INSTR_VECTOR_FP,
                                  METRIC_INSTR_SCALAR_INT, METRIC_INSTR_VECTOR_INT,
                                  METRIC_INSTR_MEM,        METRIC_INSTR_BRANCH,
                                  METRIC_INSTR_OTHER};
    return ids;
}

LineInformationPanel::LineInformationPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    mNoLinesNote = new QLabel(
        tr("No lines are selected. Select lines in a source view to see the time spent on "
           "them."),
        this);
    mNoLinesNote->setObjectName(QStringLiteral("mNoLinesNote"));
    mNoLinesNote->setWordWrap(true);
    layout->addWidget(mNoLinesNote);

    mRegionsNote = new QLabel(
        tr("NB: Figures here are <i>not</i> restricted to the regions enabled under the Regions "
           "tab<br/><br/>"),
        this);
    mRegionsNote->setTextFormat(Qt::RichText);
    mRegionsNote->setWordWrap(true);
    mRegionsNote->hide();
    layout->addWidget(mRegionsNote);

    // Takes the member pointers by reference, so that one body can create and store all three
    // pairs. The panel is the parent of both objects and deletes them.
    const auto addTable = [this, layout](InstructionsPerLineDataModel *&model,
                                         InstructionsPerLineWidget *&widget, const char *modelName,
                                         const char *widgetName) {
        model = new InstructionsPerLineDataModel(this);
        model->setObjectName(QLatin1String(modelName));
        model->setMsSampleDuration(mMsSampleDuration);
        model->setTimeDisplayMode(mTimeDisplayMode);
        widget = new InstructionsPerLineWidget(model, this);
        widget->setObjectName(QLatin1String(widgetName));
        layout->addWidget(widget);
        // Connected last: syncColumnWidths() dereferences all three widgets, and while the tables
        // are being built some of them are still null. A reset caused by the setters above
        // therefore must not reach it.
        connect(model, &QAbstractItemModel::modelReset, this,
                &LineInformationPanel::syncColumnWidths);
    };
    addTable(mOverviewModel, mOverviewWidget, "mOverviewModel", "mOverviewWidget");
    addTable(mInstructionsModel, mInstructionsWidget, "mInstructionsModel",
             "mInstructionsWidget");
    addTable(mCudaStallsModel, mCudaStallsWidget, "mCudaStallsModel", "mCudaStallsWidget");
    // The stretch takes up spare height, so the tables stay together at the top.
    layout->addStretch(1);
}

LineInformationPanel::~LineInformationPanel() = default;

// ---- Inputs ----

void LineInformationPanel::setLines(const QString &fileName, int firstLine, int lastLine)
{
    // A move within the same file keeps the node lists, which hold the file's nodes on all lines.
    // Only a new file drops them, and the name must be stored first because forgetTrees() interns
    // mFileName.
    if (fileName != mFileName) {
        mFileName = fileName;
        forgetTrees();
    }
    mFirstLine = firstLine;
    mLastLine = lastLine;
    updateModel();
}

void LineInformationPanel::setProfile(ProfilerDataSelection *selection)
{
    // mSelection is a QPointer and becomes null when the selection is destroyed, so only a living
    // one is disconnected. Without this, an earlier selection would go on triggering updates here.
    if (mSelection)
        disconnect(mSelection.data(), &ProfilerDataSelection::profilerDataSet, this,
                   &LineInformationPanel::onProfilerDataSet);
    mSelection = selection;
    if (selection)
        connect(selection, &ProfilerDataSelection::profilerDataSet, this,
                &LineInformationPanel::onProfilerDataSet, Qt::UniqueConnection);
    forgetTrees();
    updateModel();
}

void LineInformationPanel::setRegionsNotIncludedMessageVisible(bool visible)
{
    // Only the wish is stored; updateModel() shows the note when the lines also have CPU or GPU
    // data.
    mRegionsNoteWanted = visible;
    updateModel();
}

void LineInformationPanel::onProfilerDataSet()
{
    // The duration goes to the models before updateModel() fills them, so that the new rows and
    // the title from share() are formatted with the same sample length.
    mMsSampleDuration = mSelection ? mSelection->msCurrentSampleDuration() : 0;
    for (InstructionsPerLineDataModel *model :
         {mOverviewModel, mInstructionsModel, mCudaStallsModel})
        model->setMsSampleDuration(mMsSampleDuration);
    // The new data brings new trees, and the node lists point into the old ones. They have to go
    // before updateModel() reads them again.
    forgetTrees();
    updateModel();
}

void LineInformationPanel::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mTimeDisplayMode = mode;
    for (InstructionsPerLineDataModel *model :
         {mOverviewModel, mInstructionsModel, mCudaStallsModel})
        model->setTimeDisplayMode(mode);
    updateModel();
}

void LineInformationPanel::setTitle(const QString &title)
{
    mTitle = title;
    emit titleChanged(title);
}

QString LineInformationPanel::share(double value, double total) const
{
    // As a percentage, a total of zero gives NaN (0 / 0) or infinity (5 / 0), and the text stays
    // empty. The other modes are passed on whatever the total is.
    if (mTimeDisplayMode == TimeDisplayMode::Percentage && !std::isfinite(value / total))
        return QString();
    return formatValueForDisplayMode(mMsSampleDuration, mTimeDisplayMode, 1, value, total);
}

// ---- The tables ----

void LineInformationPanel::updateModel()
{
    // Equal first and last lines count as a single line, which includes the 0 and 0 of a fresh
    // panel. That is why noLine is tested before single when the title is chosen.
    const bool single = isSingleLineSelected();
    const QString lines = single ? QString::number(mFirstLine)
                                 : QStringLiteral("%1-%2").arg(mFirstLine).arg(mLastLine);
    // Before any line is chosen (the editor says -1, a fresh panel 0) the
    // dock keeps its general title.
    const bool noLine = mFirstLine < 1;
    const QString timeTitle = noLine ? tr("Time spent on selected lines")
                            : single ? tr("Time spent on line %1").arg(lines)
                                     : tr("Time spent on lines %1").arg(lines);
    // No file: every source view was closed, and nothing of the last lines
    // is left.
    const bool noFile = mFileName.isEmpty();
    mNoLinesNote->setVisible(noFile || noLine);
    // Past this check the helpers use mSelection and the current profile without testing them
    // again. The rows are cleared here, so no figures of an earlier file or profile remain.
    if (!mSelection || !mSelection->currentProfilerData() || noFile) {
        for (InstructionsPerLineDataModel *model :
             {mOverviewModel, mInstructionsModel, mCudaStallsModel}) {
            model->setTitle(QString());
            model->updateData({});
        }
        if (noFile)
            mRegionsNote->hide();
        mOverviewWidget->hide();
        mInstructionsWidget->hide();
        setTitle(timeTitle);
        return;
    }
    // Both passes run before their results are combined. Writing them as one short-circuited
    // condition would leave the GPU table stale whenever the CPU pass found time.
    const bool cpu = updateCpuModels();
    const bool gpu = updateGpuModels();
    mRegionsNote->setVisible(mRegionsNoteWanted && (cpu || gpu));
    // The stall title is for lines where only the GPU pass found something. With CPU time as well,
    // or with neither, the title speaks of time spent.
    if (cpu || !gpu || noLine)
        setTitle(timeTitle);
    else
        setTitle(single ? tr("Warp stall reasons on line %1").arg(lines)
                        : tr("Warp stall reasons on lines %1").arg(lines));
    if (cpu || gpu) {
        emit linesWithDataShown();
    } else {
        // Lines without time say so in the overview; with no line chosen the
        // note above says it instead.
        mOverviewModel->setError(noLine          ? InstructionsPerLineDataModel::NoError
                                 : single        ? InstructionsPerLineDataModel::NoTimeOnLine
                                                 : InstructionsPerLineDataModel::NoTimeOnLines);
        mOverviewWidget->setVisible(!noLine);
    }
}

bool LineInformationPanel::updateCpuModels()
{
    double total = 0;
    double executing = 0;
    double calling = 0;
    // The sums start at zero and the callee only adds to them, so a missing tree or file model
    // ends up as no time.
    obtainLineSummaries(total, executing, calling);
    LineMetrics metrics;
    collectLineMetrics(metrics);
    updateOverviewModel(total, executing, calling);
    const bool hasTime = executing > 0 || calling > 0;
    // The mix is brought up to date whether or not there is time.
    const bool mix = updateLineMetricsModel(hasTime, executing, metrics);
    return hasTime || mix;
}

void LineInformationPanel::obtainLineSummaries(double &total, double &executing, double &calling)
{
    FileProfileModel *model = mSelection->fileProfileModel(mFileName);
    const MultiSamplePSVModelRootItem *root = mSelection->psvModel();
    if (!model || !root)
        return;
    if (isSingleLineSelected()) {
        // The line's glyph, as the source view shows it.
        const CpuTimeGlyphData glyph = model->getCpuTimeGlyphData(mFirstLine);
        executing += glyph.selfHits;
        calling += glyph.totalChildHits;
    } else {
        // Adding the lines' glyphs would count a call site's callees on the
        // range twice.
        sumRangeHits(*root, executing, calling);
    }
    // The whole that the title's percentage is taken of: the most hits the tree could have in the
    // current scope, not the sum over the file.
    total = double(root->maximumPotentialGlobalHits(mSelection->dataScopeForCurrentViewMode()));
}

void LineInformationPanel::sumRangeHits(const MultiSamplePSVModelItem &root, double &executing,
                                        double &calling)
{
    const DataScope::Enum scope = mSelection->dataScopeForCurrentViewMode();
    const QVector<CpuNode> &nodes = cpuNodes(root);
    const int low = lowLine();
    const int high = highLine();
    const auto inRange = [low, high](int line) { return line >= low && line <= high; };
    // Per entry: whether a node of the range encloses it (its time is that
    // node's already), and whether one that counts its children's time as
    // its own does (its self time is that node's too). Enclosing entries
    // come first, so one pass settles both.
    enum : quint8 { Enclosed = 1, Absorbed = 2 };
    std::vector<quint8> held(size_t(nodes.size()), 0);
    double lines = 0;
    double own = 0;
    for (int i = 0; i < nodes.size(); ++i) {
        const CpuNode &entry = nodes.at(i);
        if (entry.fileParent >= 0) {
            const CpuNode &parent = nodes.at(entry.fileParent);
            quint8 flags = held[size_t(entry.fileParent)];
            if (inRange(parent.line)) {
                flags |= Enclosed;
                const CategoryRef category = parent.node->category();
                if (!category.isNull() && category->treatChildTimeAsSelf())
                    flags |= Absorbed;
            }
            held[size_t(i)] = flags;
        }
        if (!inRange(entry.line))
            continue;
        // Each sample through the range: once in its outermost node there,
        // and as executing only in the node it stopped in.
        if (!(held[size_t(i)] & Enclosed))
            lines += entry.node->getTotalCombinedHits(scope);
        if (!(held[size_t(i)] & Absorbed))
            own += entry.node->getTotalSelfHits(scope);
    }
    executing += own;
    // Clamped, so that calling cannot go negative when the self hits add up to more than the
    // outermost totals.
    calling += std::max(0.0, lines - own);
}

void LineInformationPanel::collectLineMetrics(LineMetrics &metrics)
{
    const MultiSamplePSVModelRootItem *root = mSelection->psvModel();
    if (!root)
        return;
    const DataScope::Enum scope = mSelection->dataScopeForCurrentViewMode();
    // In any other scope the metrics stay empty, and metricCount() then reads 0 for each class.
    if (scope != DataScope::Threads && scope != DataScope::OpenMP
        && scope != DataScope::MainThreadOnly)
        return;
    const int low = lowLine();
    const int high = highLine();
    for (const CpuNode &entry : cpuNodes(*root)) {
        // Entries marked keptOut are skipped because the node above them already counts their time
        // as its own; merging them too would count it twice.
        if (entry.keptOut || entry.line < low || entry.line > high)
            continue;
        metrics.merge(scope == DataScope::MainThreadOnly ? entry.node->mainThreadLineMetrics()
                                                         : entry.node->activeCoreLineMetrics());
    }
}

void LineInformationPanel::updateOverviewModel(double total, double executing, double calling)
{
    mOverviewWidget->setVisible(executing != 0 || calling != 0);
    if (executing == 0 && calling == 0) {
        mOverviewModel->setTitle(QString());
        mOverviewModel->updateData({});
        return;
    }
    // Fractions are dropped from the sum: 12.6 executing and 3.9 calling give 16, which is both
    // the figure in the title and the total of the two rows.
    const double lineTotal = std::trunc(executing + calling);
    const QString what = mTimeDisplayMode == TimeDisplayMode::Percentage ? tr("%1 time spent")
                                                                          : tr("%1");
    const QString title = isSingleLineSelected() ? tr("Breakdown of the %1 on this line:")
                                                 : tr("Breakdown of the %1 on these lines:");
    // The two arg() calls must stay in this order. The first puts a text that itself contains %1
    // into the title, and the second fills that inner %1 with the share.
    mOverviewModel->setTitle(title.arg(what).arg(share(lineTotal, total)));
    InstructionData executingRow;
    executingRow.label = tr("Executing instructions");
    executingRow.colour = overviewColour;
    executingRow.value = executing;
    executingRow.total = lineTotal;
    InstructionData callingRow = executingRow;
    callingRow.label = tr("Calling functions");
    callingRow.value = calling;
    mOverviewModel->updateData({executingRow, callingRow});
}

// Returns true only when rows were filled in. Lines that merely call functions have no
// instructions of their own, so their mix is cleared; missing metrics or definitions give an error
// without a title.
bool LineInformationPanel::updateLineMetricsModel(bool hasTime, double executing,
                                                  const LineMetrics &metrics)
{
    mInstructionsWidget->setVisible(hasTime);
    if (executing == 0 || !hasTime) {
        mInstructionsModel->setTitle(QString());
        mInstructionsModel->updateData({});
        return false;
    }
    mInstructionsModel->setTitle(tr("Time in instructions executed:"));
    const ProfilerData *profile = mSelection->currentProfilerData();
    if (!profile->hasLineMetrics()) {
        mInstructionsModel->setTitle(QString());
        mInstructionsModel->setError(InstructionsPerLineDataModel::LineMetricsNotCollected);
        return false;
    }
    const MetricDefinitions &definitions = profile->getMetricDefinitions();
    // All definitions are looked up before any row is built, so one unknown class gives up the
    // whole mix rather than showing a partial one.
    std::vector<const Metric *> classes;
    for (const QString &id : instructionMetricIds()) {
        const Metric *metric = definitions.getMetricById(id);
        if (!metric) {
            mInstructionsModel->setTitle(QString());
            mInstructionsModel->setError(
                InstructionsPerLineDataModel::InstructionMetricsUnsupported);
            return false;
        }
        classes.push_back(metric);
    }
    static const QHash<QString, const char *> labels {
        {METRIC_INSTR_SCALAR_FP, QT_TR_NOOP("Scalar floating-point")},
        {METRIC_INSTR_SCALAR_INT, QT_TR_NOOP("Scalar integer")},
        {METRIC_INSTR_MEM, QT_TR_NOOP("Memory access")},
        {METRIC_INSTR_VECTOR_FP, QT_TR_NOOP("Vector floating-point")},
        {METRIC_INSTR_VECTOR_INT, QT_TR_NOOP("Vector integer")},
        {METRIC_INSTR_BRANCH, QT_TR_NOOP("Branch")},
        {METRIC_INSTR_OTHER, QT_TR_NOOP("Other instructions")}};
    QList<InstructionData> rows;
    for (const Metric *metric : classes) {
        const QString id = metric->getId();
        InstructionData row;
        const char *label = labels.value(id);
        // A class without an entry in the table above falls back to the metric's own display name,
        // because value() returns a null pointer for an unknown key.
        row.label = label ? tr(label) : metric->getDisplayName();
        row.value = double(metricCount(metrics, id));
        row.total = executing;
        row.colour = instructionColour(*metric);
        if (id == METRIC_INSTR_MEM && metrics.metricDefined(METRIC_INSTR_IMPLICIT_MEM)) {
            // The memory row includes the implicit accesses, so the explicit ones are the
            // difference: a value of 50 with 12 implicit reads as 38 and 12. Both arguments go
            // into a single arg() call, which keeps text from the first from being taken for a
            // placeholder.
            const double implicit = double(metricCount(metrics, METRIC_INSTR_IMPLICIT_MEM));
            row.footnote = tr("%1 memory access instructions, %2 implicit memory accesses in "
                              "other instructions, also counted in their categories")
                               .arg(share(row.value - implicit, executing),
                                    share(implicit, executing));
        }
        rows.append(row);
    }
    mInstructionsModel->updateData(rows);
    return true;
}

bool LineInformationPanel::updateGpuModels()
{
    const auto *root = static_cast<const MultiSampleGpuPSVModelRootItem *>(mSelection->gpuPsvModel());
    StallReasonCounts stalls;
    quint64 processes = 0;
    if (root)
        collectStallCounts(*root, stalls, processes);
    // The test is on processes with kernel samples, not on the stall counts. Without such a
    // process the table is emptied and the pass reports no GPU data.
    if (!root || processes == 0) {
        mCudaStallsModel->setTitle(QString());
        mCudaStallsModel->updateData({});
        return false;
    }
    const double sum = stalls.sum();
    const QString what = mTimeDisplayMode == TimeDisplayMode::Percentage ? tr("%1 of the time")
                                                                          : tr("taking %1");
    const QString title = isSingleLineSelected() ? tr("Warp stalls on this line (%1):")
                                                 : tr("Warp stalls on these lines (%1):");
    // The title sets the stalls against all the hits the GPU tree could have, while the rows below
    // are set against the stalls of these lines alone.
    mCudaStallsModel->setTitle(title.arg(what).arg(share(sum, root->maximumPotentialGlobalHits())));
    const GpuStallReasonCategoryPhylum &phylum = GpuStallReasonCategoryPhylum::instance();
    const GpuTimeGlyphDataCategoryInfo &colours = GpuTimeGlyphDataCategoryInfo::instance();
    QList<InstructionData> rows;
    // Each category gets a row, even with a count of zero, so the rows keep the same places from
    // line to line.
    for (const CategoryRef &category : phylum.toolTipOrder()) {
        InstructionData row;
        row.label = category.htmlTextLabel();
        row.colour = colours.colourForCategoryId(category);
        row.value = stalls.value(phylum.toGpuProfilerStallReason(category));
        row.total = sum;
        row.toolTip = category.htmlLongTextLabel();
        rows.append(row);
    }
    mCudaStallsModel->updateData(rows);
    return true;
}

void LineInformationPanel::collectStallCounts(const MultiSampleGpuPSVModelItem &root,
                                              StallReasonCounts &stalls, quint64 &processes)
{
    const QVector<GpuNode> &nodes = gpuNodes(root);
    const int low = lowLine();
    const int high = highLine();
    const auto inRange = [low, high](int line) { return line >= low && line <= high; };
    for (const GpuNode &entry : nodes) {
        if (!inRange(entry.line))
            continue;
        // An enclosing node of the file in the range counts for this one.
        bool covered = false;
        for (int up = entry.fileParent; up >= 0 && !covered; up = nodes.at(up).fileParent)
            covered = inRange(nodes.at(up).line);
        if (covered)
            continue;
        stalls += entry.node->stalls();
        processes += entry.node->numProcessWithActiveKernelHits();
    }
}

// Keeps the larger width column by column and takes over columns that only the other list has:
// {40, 30} merged with {35, 50, 20} becomes {40, 50, 20}.
void LineInformationPanel::mergeWidths(QList<int> &widths, const QList<int> &other)
{
    for (int i = 0; i < other.size(); ++i) {
        if (i < widths.size())
            widths[i] = qMax(widths.at(i), other.at(i));
        else
            widths.append(other.at(i));
    }
}

void LineInformationPanel::syncColumnWidths()
{
    QList<int> widths = mOverviewWidget->sizeHintForColumns();
    mergeWidths(widths, mInstructionsWidget->sizeHintForColumns());
    mergeWidths(widths, mCudaStallsWidget->sizeHintForColumns());
    // An empty list has no first column to widen. The extra is added once, after merging, so all
    // three tables get the same width.
    if (!widths.isEmpty())
        widths[0] += 5;
    for (InstructionsPerLineWidget *widget :
         {mOverviewWidget, mInstructionsWidget, mCudaStallsWidget})
        widget->setColumnWidths(widths);
}

// ---- The nodes of the file ----

void LineInformationPanel::forgetTrees()
{
    // The roots are compared by address only, and a new tree may be allocated where an old one
    // stood. Clearing them forces a fresh walk; without it, stale node pointers could be used.
    mCpuRoot = nullptr;
    mCpuNodes.clear();
    mGpuRoot = nullptr;
    mGpuNodes.clear();
    // The remembered answers hold for one file name only, so they go whenever the name is interned
    // anew.
    mFileMatches.clear();
    mInternedFileName = InternStringCache::intern(mFileName);
}

bool LineInformationPanel::isOfFile(const QString &file)
{
    // The trees share their interned paths, so most nodes repeat a text
    // already compared.
    const auto known = mFileMatches.constFind(file);
    if (known != mFileMatches.constEnd())
        return known.value();
    const bool equal = PathString::fileNamesEqual(InternStringCache::intern(file),
                                                  mInternedFileName);
    mFileMatches.insert(file, equal);
    return equal;
}

// Walks the tree with an explicit stack, so a deep call tree cannot exhaust the program's own. An
// entry is appended before its children are pushed, so fileParent is always a smaller index than
// the entry's own; sumRangeHits() depends on that. The returned reference is to the member list
// and changes with the next root or forgetTrees().
const QVector<LineInformationPanel::CpuNode> &
LineInformationPanel::cpuNodes(const MultiSamplePSVModelItem &root)
{
    if (mCpuRoot == &root)
        return mCpuNodes;
    mCpuRoot = &root;
    mCpuNodes.clear();
    if (mFileName.isEmpty())
        return mCpuNodes;
    // A node whose category counts its children's time as its own keeps
    // them out of the line metrics; it counts itself. Every node of the
    // file is listed, as the file's per-line model takes them all, with the
    // entry of its nearest enclosing node of the file.
    struct Pending
    {
        const MultiSamplePSVModelItem *node;
        int fileParent;
        bool keptOut;
    };
    std::vector<Pending> pending {{&root, -1, false}};
    while (!pending.empty()) {
        // Copied, because pop_back() destroys the element and the later push_back() calls may move
        // the storage.
        const Pending next = pending.back();
        pending.pop_back();
        const MultiSamplePSVModelItem *node = next.node;
        const CategoryRef category = node->category();
        const bool childrenKeptOut =
            next.keptOut || (!category.isNull() && category->treatChildTimeAsSelf());
        // Stays the outer entry when this node is not of the file, so its descendants still link
        // to the nearest one that is.
        int below = next.fileParent;
        const Position &position = node->position();
        // Special nodes other than Python ones are not listed, but their children are still
        // visited.
        if ((!node->isSpecial() || node->specialType() == BaseLUMPSVModelItem::PythonNode)
            && isOfFile(position.file)) {
            below = mCpuNodes.size();
            // The node gets the flag from above, not childrenKeptOut: a node that absorbs its
            // children's time still counts itself.
            mCpuNodes.append({position.line, next.fileParent, next.keptOut, node});
        }
        for (int i = 0, n = node->childCount(); i < n; ++i)
            pending.push_back({static_cast<const MultiSamplePSVModelItem *>(node->childAt(i)),
                               below, childrenKeptOut});
    }
    return mCpuNodes;
}

// Works like cpuNodes(), but without special nodes or the keptOut flag. Here too the list is
// filled once per root, and parents come before their children.
const QVector<LineInformationPanel::GpuNode> &
LineInformationPanel::gpuNodes(const MultiSampleGpuPSVModelItem &root)
{
    if (mGpuRoot == &root)
        return mGpuNodes;
    mGpuRoot = &root;
    mGpuNodes.clear();
    if (mFileName.isEmpty())
        return mGpuNodes;
    // Each node with the entry of its nearest enclosing node of the file.
    std::vector<std::pair<const MultiSampleGpuPSVModelItem *, int>> pending {{&root, -1}};
    while (!pending.empty()) {
        // Bound by value, since a reference to back() would dangle after pop_back().
        const auto [node, fileParent] = pending.back();
        pending.pop_back();
        int below = fileParent;
        const Position &position = node->position();
        if (isOfFile(position.file)) {
            below = mGpuNodes.size();
            mGpuNodes.append({position.line, fileParent, node});
        }
        for (int i = 0, n = node->childCount(); i < n; ++i)
            pending.push_back(
                {static_cast<const MultiSampleGpuPSVModelItem *>(node->childAt(i)), below});
    }
    return mGpuNodes;
}
