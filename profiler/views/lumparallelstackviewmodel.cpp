/*
 * Serves a merged call tree as a table whose columns depend on the data scope, the kind of tree
 * and the glyph mode. setDataScope() throws the columns away and rebuilds them together with
 * mCellTexts, a parallel list of text writers, so a column's number indexes both. Views read cells
 * through data() and the delegates, while exports take a textContext() once and call
 * appendCellText() per cell, falling back on stringAt() when it reports NotWritten. Focusing on
 * regions leaves the columns in place and only redirects the heading, the sort and the text of the
 * time column.
 */
#include "profiler/views/lumparallelstackviewmodel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/suiteenv.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumparallelstackviewcolumns.h"

#include <QApplication>
#include <QBrush>

namespace {

// The item delegate reads the category under this same number, so the two constants must change
// together.
const int categoryRole = Qt::UserRole + 1;
const int categoryRefType = qRegisterMetaType<CategoryRef>("CategoryRef");
// The registered id is what stringAt() and getTextWidth() compare with userType() to recognise a
// glyph cell.
const int glyphDataType = qRegisterMetaType<CpuTimeGlyphData>("CpuTimeGlyphData");

QString firstColumnTitle(PsvMode::Enum mode)
{
    return mode == PsvMode::Stacks
        ? LUMParallelStackViewModel::tr("Function(s) on line")
        : LUMParallelStackViewModel::tr("Function");
}

} // namespace

// The base class is built before the members, so it receives the address of an mItemDelegate that
// does not exist yet and may only store it. The members then initialise in the order the header
// declares them, and all of them are ready before the body calls setDataScope().
LUMParallelStackViewModel::LUMParallelStackViewModel(ProfilerDataSelection *selection,
                                                     ProjectFilesIndex *projectFiles,
                                                     DataScope::Enum scope, PsvMode::Enum mode,
                                                     TimeGlyphMode::Enum glyphMode)
    : ParallelStackViewModel(nullptr, firstColumnTitle(mode),
                             &LUMParallelStackViewColumns::functionData,
                             &LUMParallelStackViewColumns::functionLessThan,
                             &LUMParallelStackViewColumns::functionGreaterThan, &mItemDelegate)
    , mTimeGlyphDelegate(nullptr)
    , mItemDelegate(LUMParallelStackViewItemDelegate::Cpu)
    , mSelection(selection)
    , mProjectFiles(projectFiles)
    , mDataScope(scope)
    , mPsvMode(mode)
    , mTimeGlyphMode(glyphMode)
    , mEmptyIcon(QStringLiteral(":/psv/empty.png"))
    , mExecIcon(QStringLiteral(":/psv/exec.png"))
    , mOmpIcon(QStringLiteral(":/psv/openmp.png"))
    , mThreadIcon(QStringLiteral(":/psv/thread.png"))
    , mPartialTraceIcon(QStringLiteral(":/psv/partial_trace.png"))
    , mEnergyLevels(suiteEnvText("ENERGY_METRIC_LEVEL").split(QLatin1Char('|')))
{
    mTimeGlyphDelegate.setObjectName(QStringLiteral("LUMParallelStackViewModel::mTimeGlyphDelegate"));
    mTimeGlyphDelegate.setShowText(true);
    mTimeGlyphDelegate.useWindowBackground = false;
    mTimeGlyphDelegate.drawInsignificant = true;
    // A null selection is accepted: there is nothing to connect to, and msSampleDuration() then
    // answers 0.
    if (selection)
        connect(selection, &ProfilerDataSelection::profilerDataSet, this,
                &LUMParallelStackViewModel::onProfilerDataSet);
    mItemDelegate.setTimeGlyphDelegate(&mTimeGlyphDelegate);
    // Builds the first set of columns. It reads mPsvMode, mTimeGlyphMode and mEnergyLevels and
    // hands out the delegates' suggested widths, so it comes after the delegates are set up.
    setDataScope(scope);
    setCalculateMaxTextWidthForColumns(false);
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    // Called by hand because the listener reports later changes only; this loads the source font
    // and the colour scheme for the first display.
    configChanged(EditorConfig::EDITOR);
}

LUMParallelStackViewModel::~LUMParallelStackViewModel() = default;

bool LUMParallelStackViewModel::hasEnergyColumns() const
{
    // The variable is split at each bar and compared by whole entries: "line|function" switches
    // the columns on, "functions" does not. The tree must also be of the Functions kind.
    return mPsvMode == PsvMode::Functions && mEnergyLevels.contains(QStringLiteral("function"));
}

// The order of the addColumn() calls defines the column numbers, so it has to agree with the
// constants in the header: the glyph column becomes 1, the library column 7. A column with an
// export writer must be followed at once by texts(), which attaches the writer to whichever column
// is last. The scope is a template argument because the columns take plain function pointers,
// which cannot carry it as state.
template <DataScope::Enum Scope>
void LUMParallelStackViewModel::addMetricColumns()
{
    namespace C = LUMParallelStackViewColumns;
    const bool asSelf = isLabelTimeGlyphColumnAsSelf();
    const bool libraries = mPsvMode == PsvMode::Libraries;
    const QString mmmmm = QStringLiteral("MMMMM");
    // Each column with the writer of its text for exports, beside it.
    const auto texts = [this](C::TextFunction function, bool mayQuote = false) {
        setLastCellText(function, mayQuote);
    };
    // Both branches show the same glyph data and differ in what they sort by: self and child hits
    // together when the glyph shows both, self hits alone otherwise.
    if (mTimeGlyphMode == TimeGlyphMode::SelfAndChildHits)
        addColumn(asSelf ? tr("Self time") : tr("Total core time"), &C::glyphData<Scope>,
                  &mTimeGlyphDelegate, mTimeGlyphDelegate.suggestedWidth(),
                  &C::combinedLessThan<Scope>, &C::combinedGreaterThan<Scope>,
                  &C::combinedKey<Scope>);
    else
        addColumn(asSelf ? tr("Self time") : tr("Total core time"), &C::glyphData<Scope>,
                  &mTimeGlyphDelegate, mTimeGlyphDelegate.suggestedWidth(), &C::selfLessThan<Scope>,
                  &C::selfGreaterThan<Scope>, &C::selfKey<Scope>);
    // Regions glyphs have their text from stringAt (appendCellText).
    texts(&C::glyphText);
    // Column 2 complements the glyph column, which is why SELF_COLUMN and TOTAL_COLUMN share that
    // number. When the glyph is labelled as self time this column shows the total, otherwise it
    // shows self. Library trees take their totals from functions of their own.
    if (libraries) {
        addColumn(tr("Total"), &C::libraryTotalData<Scope>, &mItemDelegate, mmmmm,
                  &C::libraryTotalLessThan<Scope>, &C::libraryTotalGreaterThan<Scope>,
                  &C::libraryTotalKey<Scope>);
        texts(&C::libraryTotalText<Scope>);
    } else if (asSelf) {
        addColumn(tr("Total"), &C::combinedData<Scope>, &mItemDelegate, mmmmm,
                  &C::combinedLessThan<Scope>, &C::combinedGreaterThan<Scope>,
                  &C::combinedKey<Scope>);
        texts(&C::combinedText<Scope>);
    } else {
        addColumn(tr("Self"), &C::selfData<Scope>, &mItemDelegate, mmmmm, &C::selfLessThan<Scope>,
                  &C::selfGreaterThan<Scope>, &C::selfKey<Scope>);
        texts(&C::selfText<Scope>);
    }
    // Library trees again use separate functions, matching the source of their total in column 2.
    if (libraries) {
        addColumn(tr("Child"), &C::libraryChildData<Scope>, &mItemDelegate, mmmmm,
                  &C::libraryChildLessThan<Scope>, &C::libraryChildGreaterThan<Scope>,
                  &C::libraryChildKey<Scope>);
        texts(&C::libraryChildText<Scope>);
    } else {
        addColumn(tr("Child"), &C::childData<Scope>, &mItemDelegate, mmmmm,
                  &C::childLessThan<Scope>, &C::childGreaterThan<Scope>, &C::childKey<Scope>);
        texts(&C::childText<Scope>);
    }
    addColumn(tr("MPI"), &C::mpiData<Scope>, &mItemDelegate, mmmmm, &C::mpiLessThan<Scope>,
              &C::mpiGreaterThan<Scope>, &C::mpiKey<Scope>);
    texts(&C::mpiText<Scope>);
    addColumn(tr("Overhead"), &C::overheadData<Scope>, &mItemDelegate, tr("OverheadM"),
              &C::overheadLessThan<Scope>, &C::overheadGreaterThan<Scope>, &C::overheadKey<Scope>);
    texts(&C::overheadText<Scope>);
    addColumn(tr("Regions"), &C::regionsData<Scope>, &mItemDelegate, tr("RegionsM"),
              &C::regionsLessThan<Scope>, &C::regionsGreaterThan<Scope>, &C::regionsKey<Scope>);
    texts(&C::regionsText<Scope>);
    addColumn(tr("Library"), &C::libraryData, &mItemDelegate,
              QStringLiteral("AModeratelyLongLibrary.so"), &C::libraryLessThan,
              &C::libraryGreaterThan);
    texts(&C::libraryText, true);
    // These columns get no text writer, so mCellTexts ends at the library column with 8 entries.
    // Columns 8 to 11 then fall outside it, appendCellText() answers NotWritten and the export
    // goes through stringAt().
    if (hasEnergyColumns()) {
        addColumn(tr("Self CPU energy"), &C::selfEnergyData, &mEnergyDelegate,
                  mEnergyDelegate.suggestedWidth(), &C::selfPowerSumLessThan<Scope>,
                  &C::selfPowerSumGreaterThan<Scope>, &C::selfPowerSumKey<Scope>);
        addColumn(tr("Child CPU energy"), &C::childEnergyData, &mEnergyDelegate,
                  mEnergyDelegate.suggestedWidth(), &C::childPowerSumLessThan<Scope>,
                  &C::childPowerSumGreaterThan<Scope>, &C::childPowerSumKey<Scope>);
        addColumn(tr("Self CPU power"), &C::selfPowerData<Scope>, &mItemDelegate,
                  QStringLiteral("999999.0W"), &C::selfPowerLessThan<Scope>,
                  &C::selfPowerGreaterThan<Scope>, &C::selfPowerKey<Scope>);
        addColumn(tr("Child CPU power"), &C::childPowerData<Scope>, &mItemDelegate,
                  QStringLiteral("999999.0W"), &C::childPowerLessThan<Scope>,
                  &C::childPowerGreaterThan<Scope>, &C::childPowerKey<Scope>);
    }
}

// Also the general way to rebuild the columns, as setTimeGlyphMode() calls it with the scope
// unchanged. Everything between the begin and end of the reset may leave columns and writers out
// of step, and views must not read the model until it ends.
void LUMParallelStackViewModel::setDataScope(DataScope::Enum scope)
{
    beginResetModel();
    mDataScope = scope;
    clearColumns();
    // The function column comes from the base constructor and is not added again here, so its
    // writer is put back as entry 0 and the metric columns continue from 1.
    mCellTexts.assign(1, {&LUMParallelStackViewColumns::functionText, true});
    switch (scope) {
    case DataScope::Threads:
        addMetricColumns<DataScope::Threads>();
        break;
    case DataScope::OpenMP:
        addMetricColumns<DataScope::OpenMP>();
        break;
    case DataScope::MainThreadOnly:
        addMetricColumns<DataScope::MainThreadOnly>();
        break;
    }
    // Source and position take numbers 8 and 9, which the energy columns use in Functions trees.
    // The two sets cannot meet, since hasEnergyColumns() requires the Functions mode.
    if (mPsvMode == PsvMode::Stacks) {
        namespace C = LUMParallelStackViewColumns;
        addColumn(tr("Source"), &C::sourceData, &mItemDelegate, QString(), &C::sourceLessThan,
                  &C::sourceGreaterThan);
        setLastCellText(&C::sourceText, true);
        addColumn(tr("Position"), &C::positionData, &mItemDelegate,
                  QStringLiteral("AReasonablyLongFileName:555"), &C::positionLessThan,
                  &C::positionGreaterThan);
        setLastCellText(&C::positionText, true);
    }
    // The sort functions belonged to the old columns, so the rows are sorted again with the new
    // ones before the reset ends.
    resort();
    endResetModel();
}

void LUMParallelStackViewModel::setLastCellText(LUMParallelStackViewColumns::TextFunction function,
                                                bool mayQuote)
{
    // Growing to the full column count keeps the index aligned even if earlier columns were added
    // without a writer; their entries hold no function. With 9 columns and 8 entries, the new
    // writer lands at index 8.
    mCellTexts.resize(size_t(columnCount()));
    mCellTexts.back() = {function, mayQuote};
}

void LUMParallelStackViewModel::setTimeGlyphMode(TimeGlyphMode::Enum mode)
{
    mTimeGlyphMode = mode;
    // The mode decides the time column's title and sort functions and what column 2 shows, so a
    // repaint would not be enough.
    setDataScope(mDataScope);
}

bool LUMParallelStackViewModel::isLabelTimeGlyphColumnAsSelf() const
{
    // A library tree counts as self time whatever the glyph mode, so its first time column is
    // titled "Self time" even with SelfAndChildHits.
    return mTimeGlyphMode == TimeGlyphMode::SelfHits || mPsvMode == PsvMode::Libraries;
}

void LUMParallelStackViewModel::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mTimeDisplayMode = mode;
    // The mode is held twice: the delegate words the glyph column with its copy, and textContext()
    // passes the model's copy to the export writers. They must stay equal for both to use the same
    // units.
    mTimeGlyphDelegate.timeDisplayMode = mode;
}

void LUMParallelStackViewModel::setLUMNomenclature(const LUMNomenclature *nomenclature)
{
    mNomenclature = nomenclature;
    mTimeGlyphDelegate.setLUMNomenclature(nomenclature);
}

void LUMParallelStackViewModel::setRelativeSampleCursorTimeMs(long long ms)
{
    mTimeGlyphDelegate.setRelativeSampleCursorTimeMs(ms);
}

void LUMParallelStackViewModel::setLumDiffData(const LumDiffData *data, long long startMs,
                                               long long endMs, double glyphScaling,
                                               double gapScaling, double perMs)
{
    mTimeGlyphDelegate.setLumDiffData(data);
    mTimeGlyphDelegate.setVisibleRange(TimeGlyphDelegate::StackView, startMs, endMs);
    mTimeGlyphDelegate.setLumDiffScalingFactors(glyphScaling, gapScaling, perMs);
}

ProfilerDataSelection *LUMParallelStackViewModel::getProfile() const
{
    return mSelection.data();
}

ProjectFilesIndex *LUMParallelStackViewModel::projectFilesIndex() const
{
    return mProjectFiles.data();
}

int LUMParallelStackViewModel::msSampleDuration() const
{
    return mSelection ? mSelection->msCurrentSampleDuration() : 0;
}

void LUMParallelStackViewModel::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    mRegionsFocused = enabled;
    // Announces the new heading only. Rows keep their order until sort() is next called, which is
    // where the flag redirects the time column.
    emit headerDataChanged(Qt::Horizontal, TIME_COLUMN, TIME_COLUMN);
}

void LUMParallelStackViewModel::onProfilerDataSet()
{
    // The delegate holds its own copy of the duration, so it has to be refreshed whenever the
    // selection receives new data.
    mTimeGlyphDelegate.sampleDurationMs = msSampleDuration();
}

QVariant LUMParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    // Answered for any column from the row's node, before the base class sees the role. An item
    // that is not a multi-sample node yields an empty variant, which the item delegate treats as
    // having no category.
    if (role == categoryRole) {
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(index));
        return node ? QVariant::fromValue(node->category()) : QVariant();
    }
    return ParallelStackViewModel::data(index, role);
}

QVariant LUMParallelStackViewModel::headerData(int section, Qt::Orientation orientation,
                                               int role) const
{
    const QVariant title = ParallelStackViewModel::headerData(section, orientation, role);
    // Turns "Total core time" into "Total core time in selected regions". Other roles and sections
    // pass through untouched.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == TIME_COLUMN
        && mRegionsFocused && hasMetricColumns())
        return title.toString() + tr(" in selected regions");
    return title;
}

void LUMParallelStackViewModel::sort(int column, Qt::SortOrder order)
{
    // With regions in focus, a click on column 1 sorts by column 6, so the order follows the
    // regions' time that the heading announces. The base class is given column 6 as the sorted
    // column.
    if (column == TIME_COLUMN && mRegionsFocused && hasMetricColumns())
        column = REGIONS_TIME_COLUMN;
    ParallelStackViewModel::sort(column, order);
}

bool LUMParallelStackViewModel::hasMetricColumns() const
{
    return mDataScope == DataScope::Threads || mDataScope == DataScope::OpenMP
        || mDataScope == DataScope::MainThreadOnly;
}

QString LUMParallelStackViewModel::stringAt(const QModelIndex &index) const
{
    // Without metric columns the glyph column's place holds another.
    if (index.column() == TIME_COLUMN && hasMetricColumns()) {
        // The text needs only the glyph's totals: an export asks for every
        // row's, and a glyph made per row costs more than the rest of it.
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(index));
        // The short way works from the node's totals and is open only while regions are not in
        // focus; otherwise the text must come from the glyph in the display data.
        if (node && !mRegionsFocused) {
            // A node without samples gives an empty text rather than a zero.
            if (node->unscaledPerSampleHitCounts(mDataScope).size() == 0)
                return QString();
            return mTimeGlyphDelegate.timeUtilisationString(
                node->timeGlyphTotals(mDataScope, mTimeGlyphMode),
                node->maximumPotentialGlobalHits(mDataScope));
        }
        const QVariant value = index.data(Qt::DisplayRole);
        // A cell that holds no glyph falls back to a default-constructed one, so the delegate
        // still gets a valid object to word.
        const CpuTimeGlyphData glyph =
            value.userType() == glyphDataType ? value.value<CpuTimeGlyphData>() : CpuTimeGlyphData();
        return mTimeGlyphDelegate.timeUtilisationString(glyph);
    }
    // The check on the columns' presence matters, as numbers 8 and 9 mean source and position in
    // Stacks trees.
    if (hasEnergyColumns()
        && (index.column() == SELF_CPU_ENERGY_COLUMN || index.column() == CHILD_CPU_ENERGY_COLUMN)) {
        const EnergyDataModel energy = index.data(Qt::DisplayRole).value<EnergyDataModel>();
        return energy.toString(energy.unit);
    }
    return ParallelStackViewModel::stringAt(index);
}

void LUMParallelStackViewModel::appendStringAt(QString &text, const QModelIndex &index) const
{
    // The texts an export asks of every row, without a variant each.
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(index));
    if (node && index.column() == FUNCTION_NAME_COLUMN) {
        text += node->displayName();
        return;
    }
    // The mode is tested along with the number because column 9 is an energy column in Functions
    // trees; without it the position would be written in its place.
    if (node && mPsvMode == PsvMode::Stacks && index.column() == POSITION_COLUMN
        && hasMetricColumns()) {
        LUMParallelStackViewColumns::appendPosition(text, node);
        return;
    }
    if (node && mPsvMode == PsvMode::Stacks && index.column() == SOURCE_LINE_COLUMN
        && hasMetricColumns()) {
        LUMParallelStackViewColumns::appendSource(text, node);
        return;
    }
    text += stringAt(index);
}

// Gathers what would otherwise be looked up for each cell. It is a snapshot: after a change of
// scope, glyph mode, display mode or sample duration a new one is needed. It also points at this
// model's glyph delegate, so it must not outlive the model.
LUMParallelStackViewColumns::TextContext LUMParallelStackViewModel::textContext() const
{
    LUMParallelStackViewColumns::TextContext context;
    context.scope = mDataScope;
    context.glyphMode = mTimeGlyphMode;
    context.msPerSample = msSampleDuration();
    context.displayMode = mTimeDisplayMode;
    // As numberCell reads it from the tree's root.
    const MultiSamplePSVModelItem *root = MultiSamplePSVModelItem::fromItem(rootItem());
    // The hits that count as the whole come from the root, not from the row being written; an
    // empty tree leaves 0.
    context.capacity = root ? double(root->maximumPotentialGlobalHits(mDataScope)) : 0;
    context.glyphDelegate = &mTimeGlyphDelegate;
    context.wordings = LUMParallelStackViewColumns::SourceWordings::translated();
    return context;
}

LUMParallelStackViewModel::CellWritten
LUMParallelStackViewModel::appendCellText(QString &text, const MultiSamplePSVModelItem &node,
                                          int column,
                                          const LUMParallelStackViewColumns::TextContext &context) const
{
    // The range is checked before the index is used, and all refusals come before anything is
    // appended, so the caller can add stringAt()'s text to the same string. The time column is
    // refused while regions are in focus because its writer does not know about them.
    if (column < 0 || size_t(column) >= mCellTexts.size() || !mCellTexts[size_t(column)].function
        || (column == TIME_COLUMN && mRegionsFocused && hasMetricColumns()))
        return NotWritten;
    const LUMParallelStackViewColumns::CellText &cell = mCellTexts[size_t(column)];
    cell.function(text, &node, context);
    // Names, libraries, sources and positions were registered as possibly needing quotes and
    // return Written. Figures return WrittenWithoutQuotes, which spares the caller a scan of the
    // text.
    return cell.mayQuote ? Written : WrittenWithoutQuotes;
}

void LUMParallelStackViewModel::prefetchRowData(const PSVModelItem *item) const
{
    if (const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item))
        node->prefetchRowTexts();
}

void LUMParallelStackViewModel::setPsvData(PSVModelItem *root, bool allRanks,
                                           const QFontMetrics &metrics)
{
    ParallelStackViewModel::setPsvData(root, allRanks, metrics);
}

int LUMParallelStackViewModel::getTextWidth(const QVariant &value,
                                            const QFontMetrics &metrics) const
{
    // Glyphs are drawn, not written, so they ask for the delegate's fixed width instead of a
    // measured one.
    if (value.userType() == glyphDataType)
        return mTimeGlyphDelegate.suggestedWidth();
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

// Answers false only in the MainThreadOnly scope, for a node without any main-thread hits; the
// other scopes accept everything.
bool LUMParallelStackViewModel::filter(const PSVModelItem *item) const
{
    if (mDataScope != DataScope::MainThreadOnly)
        return true;
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item);
    if (!node)
        return true;
    if (node->getTotalCombinedHits(DataScope::MainThreadOnly) != 0)
        return true;
    // Totals per library are kept at the root, so a library row whose own combined hits are 0 can
    // still be accepted through them. Without a root there is no total and the row is refused.
    if (mPsvMode == PsvMode::Libraries) {
        const MultiSamplePSVModelRootItem *root = node->getRoot();
        return root && root->libraryTotalHits(node->library(), DataScope::MainThreadOnly) != 0;
    }
    return false;
}

QVariant LUMParallelStackViewModel::getFont(const QModelIndex &index,
                                            const PSVModelItem *item) const
{
    if (index.column() == SOURCE_LINE_COLUMN)
        return mSourceFont;
    return ParallelStackViewModel::getFont(index, item);
}

QVariant LUMParallelStackViewModel::getForeground(const QModelIndex &index,
                                                  const PSVModelItem *item) const
{
    const int column = index.column();
    // Only the MPI and overhead figures take an activity's colour; the rest keep the base class's
    // choice.
    if (column != MPI_COLUMN && column != OMP_OVERHEAD_COLUMN)
        return ParallelStackViewModel::getForeground(index, item);
    const ApplicationActivityCategoryPhylum &phylum = ApplicationActivityCategoryPhylum::instance();
    QColor colour = CpuTimeGlyphDataCategoryInfo::instance().textColourForCategoryId(
        column == MPI_COLUMN ? phylum.MPI_P2P_MAIN_THREAD : phylum.OMP_RUNTIME_IN_REGION);
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item);
    // Rows without a usable source position, external code and insignificant groups are toned
    // down. An item that is no multi-sample node counts as one of these, and testing it first
    // protects the calls after it.
    const bool faded = !node || node->position().file.isEmpty() || node->position().line < 1
        || node->isExternal() || node->isInsignificantGroupItem();
    // Mixes 40% of the colour with 60% white. A channel of 0.5 becomes 0.8, black becomes 0.6 and
    // white stays 1, so no channel leaves the range 0 to 1.
    if (faded)
        colour.setRgbF(colour.redF() * 0.4f + 0.6f, colour.greenF() * 0.4f + 0.6f,
                       colour.blueF() * 0.4f + 0.6f, 1);
    return QBrush(colour, Qt::SolidPattern);
}

QVariant LUMParallelStackViewModel::getDecoration(const QModelIndex &index,
                                                  const PSVModelItem *item) const
{
    if (index.column() != FUNCTION_NAME_COLUMN)
        return ParallelStackViewModel::getDecoration(index, item);
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item);
    if (!node)
        return ParallelStackViewModel::getDecoration(index, item);
    // The cases are the numeric values of the node's special type, so renumbering that type would
    // silently change the icons. Values 0 to 15 are all listed; one beyond them gets no icon at
    // all, not even the base class's.
    switch (int(node->specialType())) {
    case 1:
        return mExecIcon;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
        return mThreadIcon;
    case 7:
        return mOmpIcon;
    case 8:
        return mPartialTraceIcon;
    case 0:
    case 9:
    case 13:
    case 14:
    case 15:
        return ParallelStackViewModel::getDecoration(index, item);
    }
    return QVariant();
}

// Searches depth first and returns the first match, a row before its descendants and siblings from
// the top. An invalid start stands for the invisible root: it cannot match itself, but its
// top-level rows are searched. An invalid result means nothing was found.
QModelIndex LUMParallelStackViewModel::findItemWithLibrary(const QString &library,
                                                           QModelIndex start,
                                                           FindItemMode mode) const
{
    if (mode == FindInSelfAndDescendants || mode == FindInSelf) {
        if (start.isValid()) {
            const MultiSamplePSVModelItem *node =
                MultiSamplePSVModelItem::fromItem(modelItem(start));
            if (node && node->library() == library)
                return start;
        }
        if (mode == FindInSelf)
            return QModelIndex();
    }
    // FindInChildren tests each child alone and so goes one level deep. The remaining modes pass
    // on FindInSelfAndDescendants, which repeats itself down to the leaves.
    const FindItemMode childMode = mode == FindInChildren ? FindInSelf : FindInSelfAndDescendants;
    // The start row's children hang at column 0.
    const QModelIndex parent = start.isValid() ? start.sibling(start.row(), 0) : start;
    const int rows = rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex found = findItemWithLibrary(library, index(row, 0, parent), childMode);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

void LUMParallelStackViewModel::configChanged(const QString &group)
{
    // Without a configuration or editor settings the font keeps its family and the colours stay as
    // they are; only the size is still set, one point above the application's font, so 10 gives
    // 11.
    if (group == EditorConfig::EDITOR) {
        const KIVConfig *config = KIVConfig::getInstance();
        const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
        if (editor)
            mSourceFont.setFamily(editor->getFontFamily());
        mSourceFont.setPointSize(QApplication::font().pointSize() + 1);
        // The category colours live in a shared instance, so this changes them for everything else
        // that reads it, the item delegate included.
        if (const TextEditor::ColorScheme *scheme = editor ? editor->getColorScheme() : nullptr)
            CpuTimeGlyphDataCategoryInfo::instance().setColourScheme(*scheme);
    }
    // Runs for any group, since cells already shown still carry the earlier font and colours.
    refresh();
}
