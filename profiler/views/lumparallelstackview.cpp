/*
 * Shows the CPU call tree in one of several modes (stacks, functions, libraries, library entry
 * points) and decides which columns appear, which rows open and which row becomes current. Opening
 * a row runs a recursive expansion policy that follows hot user code and then selects the hottest
 * row; a depth counter and a batch flag keep that selection to the outermost step. Column
 * visibility comes from the stored configuration, overruled by the columns a mode hides. A
 * selected row is announced as a source position, or as a library name in the libraries mode. The
 * exports walk the model and share one choice of columns, so headings and cells line up.
 */
#include "profiler/views/lumparallelstackview.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/utils/fileutil.h"
#include "common/utils/position.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/widgets/samplewidthcolumns.h"
#include "profiler/views/energydatamodel.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QXmlStreamWriter>

#include <charconv>

using Model = LUMParallelStackViewModel;

namespace {

// Null when there is no configuration instance, so callers test the result before use.
LUMConfig *lumConfig()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

// Null for a null row or one of another node type, which lets rootHasRegions() answer false
// without a test of its own.
const MultiSamplePSVModelRootItem *rootOf(const PSVModelItem *item)
{
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item);
    return node ? node->getRoot() : nullptr;
}

bool hasSource(const PSVModelItem *item)
{
    return item && !item->position().file.isEmpty() && item->position().line > 0;
}

bool rootHasRegions(const PSVModelItem *item)
{
    const MultiSamplePSVModelRootItem *root = rootOf(item);
    return root && root->isRegionsDataEnabled();
}

} // namespace

LUMParallelStackView::LUMParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                           ProjectFilesIndex *projectFiles,
                                           const LUMNomenclature *nomenclature,
                                           DataScope::Enum scope, PsvMode::Enum mode,
                                           TimeGlyphMode::Enum glyphMode)
    : ParallelStackView(new Model(selection, projectFiles, scope, mode, glyphMode), parent),
      mModel(static_cast<Model *>(psvModel())),
      mProjectFilesIndex(projectFiles),
      mPsvMode(mode),
      mNomenclature(nomenclature)
{
    mModel->setLUMNomenclature(nomenclature);

    // Expanding a child inside setSensibleExpansion() emits this signal again, so the policy
    // descends by nested calls of this handler.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { setSensibleExpansion(index); });
    connect(this, &QTreeView::collapsed, this, &LUMParallelStackView::maybeSelectCollapsedIndex);
    // Direct delivery sets the flag before the first row of the batch opens. A queued one would
    // arrive after the rows had each made their own selection.
    connect(this, &ParallelStackView::beginBatchExpand, this,
            [this] { mBatchExpanding = true; }, Qt::DirectConnection);
    connect(this, &ParallelStackView::endBatchExpand, this,
            [this](const QModelIndex &index) {
                // The flag is cleared first, then one selection is made for the whole batch.
                mBatchExpanding = false;
                selectHottestImmediate(index);
            },
            Qt::DirectConnection);

    QHeaderView *head = header();
    // Only for sections the model has: a tree of an unknown scope has
    // its first column and the source and position columns alone.
    const auto resizeMode = [head](int column, QHeaderView::ResizeMode mode) {
        if (column >= 0 && column < head->count())
            head->setSectionResizeMode(column, mode);
    };
    resizeMode(Model::TIME_COLUMN, QHeaderView::Interactive);
    resizeMode(Model::SELF_COLUMN, QHeaderView::Fixed);
    resizeMode(Model::CHILD_COLUMN, QHeaderView::Fixed);
    resizeMode(Model::REGIONS_TIME_COLUMN, QHeaderView::Fixed);
    resizeMode(Model::LIBRARY_COLUMN, QHeaderView::Interactive);
    const int function = ParallelStackViewModel::FUNCTION_NAME_COLUMN;
    const int energyColumns[] = {Model::SELF_CPU_ENERGY_COLUMN, Model::CHILD_CPU_ENERGY_COLUMN,
                                 Model::SELF_CPU_POWER_COLUMN, Model::CHILD_CPU_POWER_COLUMN};
    switch (mode) {
    case PsvMode::Stacks:
        resizeMode(Model::POSITION_COLUMN, QHeaderView::Interactive);
        resizeMode(Model::SOURCE_LINE_COLUMN, QHeaderView::Stretch);
        resizeMode(function, QHeaderView::Interactive);
        break;
    case PsvMode::Functions:
        resizeMode(function, QHeaderView::Stretch);
        if (mModel->hasEnergyColumns()) {
            for (int column : energyColumns)
                resizeMode(column, QHeaderView::Interactive);
        }
        break;
    case PsvMode::Libraries:
        resizeMode(Model::LIBRARY_COLUMN, QHeaderView::Stretch);
        break;
    case PsvMode::LibraryEntryPoints:
        resizeMode(function, QHeaderView::Stretch);
        break;
    }

    // The listener is connected by the slot's name and signature as text, so renaming
    // configChanged() or changing its parameter must be repeated here.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(LUMConfig::PROFILER_PSV, this, SLOT(configChanged(QString)));

    sortByColumn(Model::TIME_COLUMN, Qt::DescendingOrder);

    const QFontMetrics metrics(font());
    // A sample with the widest expected figure gives these columns a constant width, whatever the
    // tree holds.
    const int figureWidth = metrics.horizontalAdvance(QStringLiteral("888.88%"));
    setColumnWidth(Model::SELF_COLUMN, figureWidth);
    setColumnWidth(Model::CHILD_COLUMN, figureWidth);
    setColumnWidth(Model::REGIONS_TIME_COLUMN, figureWidth);
    if (mode == PsvMode::Stacks) {
        setColumnWidth(Model::POSITION_COLUMN,
                       mModel->getColumnWidth(Model::POSITION_COLUMN, metrics));
        setColumnWidth(function, mModel->getColumnWidth(function, metrics));
    } else if (mode == PsvMode::Functions) {
        // Only the visual places are exchanged: the total column takes the child column's place
        // and the reverse. The logical numbers stay, so the model's constants remain valid.
        head->swapSections(head->visualIndex(Model::TOTAL_COLUMN),
                           head->visualIndex(Model::CHILD_COLUMN));
        if (mModel->hasEnergyColumns()) {
            for (int column : energyColumns)
                setColumnWidth(column, mModel->getColumnWidth(column, metrics));
        }
    }
    setColumnWidth(Model::LIBRARY_COLUMN, mModel->getColumnWidth(Model::LIBRARY_COLUMN, metrics));
    // The library column is shown last whatever its logical number is.
    head->moveSection(head->visualIndex(Model::LIBRARY_COLUMN), mModel->columnCount() - 1);
    // The sample widths are for a view with room; a narrower one gives way
    // in them rather than in its stretched column's rows.
    QList<int> candidates {Model::LIBRARY_COLUMN};
    if (mode == PsvMode::Stacks)
        candidates << int(Model::POSITION_COLUMN) << function;
    QList<int> sampled;
    for (int column : qAsConst(candidates)) {
        // A stretched or fixed column takes no sample width. In the libraries mode, for instance,
        // the library column is stretched and the list ends up empty.
        if (column < head->count() && head->sectionResizeMode(column) == QHeaderView::Interactive)
            sampled << column;
    }
    // Measured at each fit, in the font the view has then.
    mSampleColumns = new SampleWidthColumns(this, sampled, [this](int column) {
        return mModel->getColumnWidth(column, QFontMetrics(font()));
    });

    if (mode == PsvMode::Libraries) {
        // These columns stay hidden in this mode whatever the configuration says; configChanged()
        // applies the list after the stored settings.
        mHiddenColumns = {Model::OMP_OVERHEAD_COLUMN, Model::MPI_COLUMN,
                          Model::REGIONS_TIME_COLUMN, function};
        setColumnHidden(Model::LIBRARY_COLUMN, false);
    } else if (mode == PsvMode::LibraryEntryPoints) {
        mHiddenColumns = {Model::LIBRARY_COLUMN, Model::CHILD_COLUMN};
    }
    // Has to follow the setting of mHiddenColumns, which it applies.
    configChanged();

    delegate()->setCustomDisableCheckFunction(&LUMParallelStackView::useDisabledPalette,
                                              ParallelStackViewItemDelegate::DisableByCheck);
}

LUMParallelStackView::~LUMParallelStackView() = default;

// Two conditions meet here: the installed tree must carry region data and the user must have the
// column switched on.
bool LUMParallelStackView::regionsColumnAllowed() const
{
    const LUMConfig *config = lumConfig();
    return rootHasRegions(getPsvData()) && config && config->getPsvRegionsTimeColumnVisible();
}

// Applies the stored visibility of the columns. An empty group counts as a change to everything,
// while the name of another group is ignored.
void LUMParallelStackView::configChanged(const QString &group)
{
    if (!group.isEmpty() && group != LUMConfig::PROFILER_PSV)
        return;
    const LUMConfig *config = lumConfig();
    // The libraries mode takes nothing from the store; its columns are fixed by the constructor
    // and mHiddenColumns.
    if (config && mPsvMode != PsvMode::Libraries) {
        // In the functions mode the self and child columns are left as they are, whatever is
        // stored.
        if (mPsvMode != PsvMode::Functions) {
            setColumnHidden(Model::SELF_COLUMN, !config->getPsvSelfColumnVisible());
            setColumnHidden(Model::CHILD_COLUMN, !config->getPsvChildColumnVisible());
        }
        setColumnHidden(Model::MPI_COLUMN, !config->getPsvMpiColumnVisible());
        setColumnHidden(Model::OMP_OVERHEAD_COLUMN, !config->getPsvOmpOverheadColumnVisible());
        setColumnHidden(Model::REGIONS_TIME_COLUMN, !regionsColumnAllowed());
        if (mPsvMode == PsvMode::Stacks) {
            setColumnHidden(Model::POSITION_COLUMN, !config->getPsvPositionColumnVisible());
            setColumnHidden(Model::SOURCE_LINE_COLUMN, !config->getPsvSourceColumnVisible());
        }
        setColumnHidden(Model::LIBRARY_COLUMN, !config->getPsvLibraryColumnVisible());
    }
    // Last on purpose: in the library entry points mode the settings above may just have shown the
    // child and library columns, and this hides them again.
    for (int column : qAsConst(mHiddenColumns))
        setColumnHidden(column, true);
}

// Flips the column first and then stores the state it ended in, so the stored value is true
// exactly when the column is now visible.
void LUMParallelStackView::toggleStoredColumn(int column, void (LUMConfig::*setter)(bool))
{
    toggleColumnVisibility(column);
    // The store announces the group, so every call-tree view re-applies it.
    if (LUMConfig *config = lumConfig())
        (config->*setter)(!isColumnHidden(column));
}

void LUMParallelStackView::togglePositionColumn()
{
    toggleStoredColumn(Model::POSITION_COLUMN, &LUMConfig::setPsvPositionColumnVisible);
}

void LUMParallelStackView::toggleSourceColumn()
{
    toggleStoredColumn(Model::SOURCE_LINE_COLUMN, &LUMConfig::setPsvSourceColumnVisible);
}

void LUMParallelStackView::toggleMpiColumn()
{
    toggleStoredColumn(Model::MPI_COLUMN, &LUMConfig::setPsvMpiColumnVisible);
}

void LUMParallelStackView::toggleOmpOverheadColumn()
{
    toggleStoredColumn(Model::OMP_OVERHEAD_COLUMN, &LUMConfig::setPsvOmpOverheadColumnVisible);
}

void LUMParallelStackView::toggleRegionsTimeColumn()
{
    toggleStoredColumn(Model::REGIONS_TIME_COLUMN, &LUMConfig::setPsvRegionsTimeColumnVisible);
}

void LUMParallelStackView::toggleLibraryColumn()
{
    toggleStoredColumn(Model::LIBRARY_COLUMN, &LUMConfig::setPsvLibraryColumnVisible);
}

void LUMParallelStackView::toggleSelfColumn()
{
    toggleStoredColumn(Model::SELF_COLUMN, &LUMConfig::setPsvSelfColumnVisible);
}

void LUMParallelStackView::toggleChildColumn()
{
    toggleStoredColumn(Model::CHILD_COLUMN, &LUMConfig::setPsvChildColumnVisible);
}

// The four energy and power toggles change this view alone; nothing is stored, so the choice does
// not reach other views.
void LUMParallelStackView::toggleSelfCpuEnergyColumn()
{
    toggleColumnVisibility(Model::SELF_CPU_ENERGY_COLUMN);
}

void LUMParallelStackView::toggleChildCpuEnergyColumn()
{
    toggleColumnVisibility(Model::CHILD_CPU_ENERGY_COLUMN);
}

void LUMParallelStackView::toggleSelfCpuPowerColumn()
{
    toggleColumnVisibility(Model::SELF_CPU_POWER_COLUMN);
}

void LUMParallelStackView::toggleChildCpuPowerColumn()
{
    toggleColumnVisibility(Model::CHILD_CPU_POWER_COLUMN);
}

void LUMParallelStackView::showMpiColumn(bool show)
{
    setColumnHidden(Model::MPI_COLUMN, !show);
}

void LUMParallelStackView::showOmpOverheadColumn(bool show)
{
    setColumnHidden(Model::OMP_OVERHEAD_COLUMN, !show);
}

// Shows or hides all four energy and power columns together, which replaces any choice the user
// made with the single toggles. The state is kept because the context menu enables its entries by
// it. Views without these columns ignore the call.
void LUMParallelStackView::setCpuPowerAvailable(bool current, bool /*baseline*/)
{
    if (mPsvMode != PsvMode::Functions || !mModel->hasEnergyColumns())
        return;
    mCpuPowerAvailable = current;
    for (int column : {Model::SELF_CPU_ENERGY_COLUMN, Model::CHILD_CPU_ENERGY_COLUMN,
                       Model::SELF_CPU_POWER_COLUMN, Model::CHILD_CPU_POWER_COLUMN})
        setColumnHidden(column, !current);
}

// The check mark is a snapshot of the column's state when the entry is added, not a live binding.
void LUMParallelStackView::addColumnEntry(QMenu &menu, const QString &text, int column,
                                          void (LUMParallelStackView::*toggle)())
{
    QAction *action = menu.addAction(text, this, toggle);
    action->setCheckable(true);
    action->setChecked(!isColumnHidden(column));
}

// Appends to a menu that may already hold entries, hence the separators that are added only when
// something stands before them. Which column entries appear depends on the mode, and a column that
// the mode hides for good gets none.
void LUMParallelStackView::populateContextMenu(QMenu &menu, const PSVModelItem *item)
{
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item);
    if (node && mJumpToOmpRegionEnabled && node->specialType() == BaseLUMPSVModelItem::Omp) {
        if (!menu.isEmpty())
            menu.addSeparator();
        QAction *jump = menu.addAction(QIcon(mModel->ompIcon()),
                                       tr("Jump to OpenMP region details"), this,
                                       &LUMParallelStackView::jumpToOmpRegion);
        // The slot takes no arguments, so the position travels in the action's data and
        // jumpToOmpRegion() reads it from there.
        jump->setData(QVariant::fromValue(node->position()));
        QFont bold = jump->font();
        bold.setWeight(75);
        jump->setFont(bold);
    }
    if (!menu.isEmpty())
        menu.addSeparator();
    if (mPsvMode == PsvMode::Stacks) {
        addColumnEntry(menu, tr("Show self time column"), Model::SELF_COLUMN,
                       &LUMParallelStackView::toggleSelfColumn);
        addColumnEntry(menu, tr("Show child time column"), Model::CHILD_COLUMN,
                       &LUMParallelStackView::toggleChildColumn);
    }
    if (!mHiddenColumns.contains(int(Model::MPI_COLUMN)))
        addColumnEntry(menu, tr("Show MPI column"), Model::MPI_COLUMN,
                       &LUMParallelStackView::toggleMpiColumn);
    if (!mHiddenColumns.contains(int(Model::OMP_OVERHEAD_COLUMN)))
        addColumnEntry(menu, tr("Show OpenMP overhead column"), Model::OMP_OVERHEAD_COLUMN,
                       &LUMParallelStackView::toggleOmpOverheadColumn);
    // The entry is offered when the data has regions, and also while the column is still shown
    // without them, so that it can be switched off.
    if (item && (rootHasRegions(item) || !isColumnHidden(Model::REGIONS_TIME_COLUMN)))
        addColumnEntry(menu, tr("Show time in enabled region(s) column"),
                       Model::REGIONS_TIME_COLUMN, &LUMParallelStackView::toggleRegionsTimeColumn);
    if (mPsvMode == PsvMode::Functions && mModel->hasEnergyColumns()) {
        QMenu *metrics = menu.addMenu(tr("Metrics"));
        addColumnEntry(*metrics, tr("Show self CPU energy column"), Model::SELF_CPU_ENERGY_COLUMN,
                       &LUMParallelStackView::toggleSelfCpuEnergyColumn);
        addColumnEntry(*metrics, tr("Show child CPU energy column"),
                       Model::CHILD_CPU_ENERGY_COLUMN,
                       &LUMParallelStackView::toggleChildCpuEnergyColumn);
        addColumnEntry(*metrics, tr("Show self CPU power column"), Model::SELF_CPU_POWER_COLUMN,
                       &LUMParallelStackView::toggleSelfCpuPowerColumn);
        addColumnEntry(*metrics, tr("Show child CPU power column"),
                       Model::CHILD_CPU_POWER_COLUMN,
                       &LUMParallelStackView::toggleChildCpuPowerColumn);
        // Without power data the entries stay listed but disabled, with a warning icon, so the
        // user sees that the metrics exist.
        for (QAction *action : metrics->actions()) {
            action->setEnabled(mCpuPowerAvailable);
            if (!mCpuPowerAvailable)
                action->setIcon(QIcon(QStringLiteral(":/codedoc/warning.xpm")));
        }
    }
    if (mPsvMode == PsvMode::Stacks)
        addColumnEntry(menu, tr("Show source code column"), Model::SOURCE_LINE_COLUMN,
                       &LUMParallelStackView::toggleSourceColumn);
    if (mPsvMode != PsvMode::Libraries && !mHiddenColumns.contains(int(Model::LIBRARY_COLUMN)))
        addColumnEntry(menu, tr("Show library column"), Model::LIBRARY_COLUMN,
                       &LUMParallelStackView::toggleLibraryColumn);
    if (mPsvMode == PsvMode::Stacks && !mHiddenColumns.contains(int(Model::POSITION_COLUMN)))
        addColumnEntry(menu, tr("Show position column"), Model::POSITION_COLUMN,
                       &LUMParallelStackView::togglePositionColumn);
}

// Tells whether a row is drawn as disabled, which is the case when it has no source position to
// show. Program, thread and OpenMP rows are structural and stay enabled without one. A row of
// another node type is judged by its position alone.
bool LUMParallelStackView::useDisabledPalette(const PSVModelItem *item)
{
    if (!item)
        return false;
    if (const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item)) {
        switch (node->specialType()) {
        case BaseLUMPSVModelItem::Program:
        case BaseLUMPSVModelItem::MpiThread:
        case BaseLUMPSVModelItem::OmpThread:
        case BaseLUMPSVModelItem::Omp:
            return false;
        default:
            break;
        }
    }
    return item->position().file.isEmpty() || item->position().line <= 0;
}

void LUMParallelStackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Only a leaf jumps to the region details. A row with children keeps the base class's
    // double-click behaviour.
    if (index.isValid() && mJumpToOmpRegionEnabled && !mModel->hasChildren(index)) {
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(index));
        if (node && node->specialType() == BaseLUMPSVModelItem::Omp) {
            emit requestJumpToOmpRegion(node->position());
            return;
        }
    }
    ParallelStackView::mouseDoubleClickEvent(event);
}

void LUMParallelStackView::jumpToOmpRegion()
{
    // The cast gives null when the slot is called directly rather than by an action's signal, and
    // then nothing is emitted.
    const auto *action = qobject_cast<const QAction *>(sender());
    if (action && action->data().canConvert<Position>())
        emit requestJumpToOmpRegion(action->data().value<Position>());
}

// Installs a new tree. The work before the base call depends on the data that is coming, and the
// work after it on the columns as the new tree leaves them.
void LUMParallelStackView::setPsvData(PSVModelItem *current, PSVModelItem * /*baseline*/)
{
    const LUMConfig *config = lumConfig();
    // The new root is tested directly: regionsColumnAllowed() reads the installed tree, which at
    // this point is still the former one.
    setColumnHidden(Model::REGIONS_TIME_COLUMN,
                    !(rootHasRegions(current) && config
                      && config->getPsvRegionsTimeColumnVisible()));
    // The cache also remembers files that were not found, so an answer kept from the former tree
    // could hide a file that can be found now.
    mLocalPaths.clear();
    // The former value is saved and put back rather than set to false, so a call made while the
    // flag is already up does not lower it early. While it is up, itemSelected() emits no
    // position.
    const bool was = mSelectingProgrammatically;
    mSelectingProgrammatically = true;
    ParallelStackView::setPsvData(current, true);
    mSelectingProgrammatically = was;
    // A stretched column the view has no room to stretch keeps the width it
    // last had room for, fitted to an earlier tree's columns or a wider
    // view: the new tree shows it as a fresh view would. No user sizes it.
    QHeaderView *head = header();
    for (int column = 0; column < head->count(); ++column) {
        if (head->sectionResizeMode(column) == QHeaderView::Stretch)
            head->resizeSection(column, head->defaultSectionSize());
    }
    mSampleColumns->fit();
    // And again once the rows it expands are in view.
    mSampleColumns->fitLater();
}

// Forwards so that this entry point also clears the path cache and refits the columns. The flag
// has no effect.
void LUMParallelStackView::setPsvData(PSVModelItem *root, bool /*allRanks*/)
{
    setPsvData(root, nullptr);
}

void LUMParallelStackView::setPsvData(PSVModelItem *root)
{
    setPsvData(root, nullptr);
}

// The view keeps the delegate it was last given for a column. After a change to the model's glyph
// settings the model is therefore asked again, and its answer installed.
void LUMParallelStackView::installTimeColumnDelegate()
{
    setItemDelegateForColumn(Model::TIME_COLUMN, mModel->getItemDelegateForColumn(Model::TIME_COLUMN));
}

void LUMParallelStackView::setRelativeSampleCursorTimeMs(long long ms)
{
    if (!mModel)
        return;
    mModel->setRelativeSampleCursorTimeMs(ms);
    installTimeColumnDelegate();
}

void LUMParallelStackView::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    if (!mModel)
        return;
    mModel->setTimeDisplayMode(mode);
    installTimeColumnDelegate();
}

void LUMParallelStackView::setLumDiffData(const LumDiffData *data, long long startMs,
                                          long long endMs, double glyphScaling,
                                          double gapScaling, double perMs)
{
    if (!mModel)
        return;
    // The model takes the data first, because the delegate installed next is the one it names
    // afterwards.
    mModel->setLumDiffData(data, startMs, endMs, glyphScaling, gapScaling, perMs);
    installTimeColumnDelegate();
}

void LUMParallelStackView::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (!mModel)
        return;
    mModel->setRegionsFocusedTimeGlyphModeEnabled(enabled);
    installTimeColumnDelegate();
}

void LUMParallelStackView::setDataScope(DataScope::Enum scope)
{
    if (mModel)
        mModel->setDataScope(scope);
}

QString LUMParallelStackView::getTabTitle()
{
    if (QWidget *dock = parentWidget())
        return dock->windowTitle();
    return ParallelStackView::getTabTitle();
}

// A row counts as user code when it has a source position and is neither external nor the group of
// insignificant nodes. The exception below looks two levels down to leave out thin wrappers around
// external code.
bool LUMParallelStackView::isUserCodeRow(const QModelIndex &index) const
{
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(index));
    if (!node || !hasSource(node) || node->isExternal() || node->isInsignificantGroupItem())
        return false;
    // A call whose only callee leads into external code alone is not user code.
    if (node->childCount() == 1) {
        const QModelIndex only = mModel->index(0, 0, index);
        const int below = mModel->rowCount(only);
        // Starting from "has children" matters: an only callee that is itself a leaf leads nowhere
        // external, so the row still counts. If f calls only g and g calls two external functions,
        // f does not count; if g calls nothing, it does.
        bool allExternal = below > 0;
        for (int row = 0; row < below && allExternal; ++row) {
            const MultiSamplePSVModelItem *grandchild
                = MultiSamplePSVModelItem::fromItem(modelItem(mModel->index(row, 0, only)));
            // A grandchild of another node type counts as not external and ends the loop.
            allExternal = grandchild && grandchild->isExternal();
        }
        if (allExternal)
            return false;
    }
    return true;
}

// Opens the rows worth seeing. For a valid, expanded index it decides about the direct children,
// and each child it expands brings the function back through the expanded signal. For an invalid
// index it resets the whole tree and opens the top rows that are, or lead to, user code.
void LUMParallelStackView::setSensibleExpansion(QModelIndex index)
{
    // Counts the nested calls. While it is above 0, maybeSelectCollapsedIndex() ignores the
    // collapses made here.
    ++mExpansionDepth;
    const DataScope::Enum scope = mModel->dataScope();
    if (index.isValid() && isExpanded(index)) {
        const MultiSamplePSVModelItem *parent = MultiSamplePSVModelItem::fromItem(modelItem(index));
        // The bar is relative to the parent's child hits. With a factor of 0.5 and 80 such hits it
        // would be 40: a child with 40 stays closed, one with 41 may open. A parent of another
        // node type gives a bar of 0.
        const double threshold
            = mExpansionPolicyFactor * (parent ? parent->getTotalChildHits(scope) : 0.0);
        const int rows = mModel->rowCount(index);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = mModel->index(row, 0, index);
            // Closing first makes the expand() below a real change. An already open row would emit
            // no signal, and its own children would not be judged again.
            collapse(child);
            const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(child));
            // Thread rows of MPI stay closed after the collapse above.
            if (!node || node->specialType() == BaseLUMPSVModelItem::MpiThread)
                continue;
            // Being above the threshold is not enough: the row must be user code or lead to some,
            // so a hot branch that is purely external stays closed.
            const bool hot = node->getTotalCombinedHits(scope) > threshold
                             && (isUserCodeRow(child) || node->hasSignificantUserCodeDescendant());
            // Thread entry points and the program row open however few hits they have, since the
            // frames of interest lie below them.
            if (hot || node->isThreadEntryPoint()
                || node->specialType() == BaseLUMPSVModelItem::Program)
                expand(child);
        }
    } else if (!index.isValid()) {
        collapseAll();
        const int rows = mModel->rowCount();
        bool any = false;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = mModel->index(row, 0);
            const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(child));
            if (isUserCodeRow(child) || (node && node->hasSignificantUserCodeDescendant())) {
                expand(child);
                any = true;
            }
        }
        // With no user code anywhere at the top, all top rows open, so the tree does not start out
        // fully closed.
        if (!any) {
            for (int row = 0; row < rows; ++row)
                expand(mModel->index(row, 0));
        }
    }
    --mExpansionDepth;
    // Only the outermost call selects, and only outside a batch. Nested calls still see a depth
    // above 0 here, and a call for the whole tree, whose index is invalid, leaves the selection
    // alone.
    if (mExpansionDepth == 0 && !mBatchExpanding && index.isValid() && isExpanded(index))
        selectHottestImmediate(index);
}

void LUMParallelStackView::makeCurrent(const QModelIndex &index)
{
    if (QItemSelectionModel *selection = selectionModel())
        selection->setCurrentIndex(index, QItemSelectionModel::Select
                                              | QItemSelectionModel::Current
                                              | QItemSelectionModel::Rows);
}

// Chooses between the row and its direct children: the row competes with its self hits, the
// children with their combined hits. With 5 self hits and children of 12, 12 and 9, the first
// child of 12 is chosen, since a later one must be strictly greater.
void LUMParallelStackView::selectHottestImmediate(const QModelIndex &index)
{
    const DataScope::Enum scope = mModel->dataScope();
    QModelIndex candidate = index;
    const MultiSamplePSVModelItem *self = MultiSamplePSVModelItem::fromItem(modelItem(index));
    double score = index.isValid() && self ? self->getTotalSelfHits(scope) : 0.0;
    const int rows = mModel->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = mModel->index(row, 0, index);
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(child));
        if (node && node->getTotalCombinedHits(scope) > score) {
            candidate = child;
            score = node->getTotalCombinedHits(scope);
        }
    }
    makeCurrent(candidate);
    // Centres the opened row, even when one of its children was made current.
    scrollTo(index, PositionAtCenter);
}

// Walks the open part of the tree and keeps the best-scoring row in best and bestScore, which the
// recursion shares by reference. Both change together, so an invalid best means that bestScore
// still has its starting value.
void LUMParallelStackView::selectHottestFrameHelper(const QModelIndex &index, QModelIndex &best,
                                                    double &bestScore, Filter filter) const
{
    const DataScope::Enum scope = mModel->dataScope();
    // A candidate needs a source position, and with ExcludeExternal it must not be external
    // either.
    const auto candidate = [filter](const MultiSamplePSVModelItem *node) {
        return node && hasSource(node) && (filter == IncludeExternal || !node->isExternal());
    };
    const int rows = mModel->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = mModel->index(row, 0, index);
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(child));
        if (candidate(node)) {
            // A frame is charged with its own hits plus those of callees that cannot be chosen
            // themselves. With 3 self hits, an external callee of 10 and a user callee of 20, the
            // score is 13 when external code is excluded; the 20 belong to the other callee.
            double score = node->getTotalSelfHits(scope);
            const int below = mModel->rowCount(child);
            for (int inner = 0; inner < below; ++inner) {
                const MultiSamplePSVModelItem *grandchild = MultiSamplePSVModelItem::fromItem(
                    modelItem(mModel->index(inner, 0, child)));
                if (grandchild && !candidate(grandchild))
                    score += grandchild->getTotalCombinedHits(scope);
            }
            // Strictly greater, so among equal scores the row that comes first in the tree is
            // kept.
            if (score > bestScore) {
                bestScore = score;
                best = child;
            }
        }
        // A collapsed row is scored itself, but nothing below it is considered.
        if (isExpanded(child))
            selectHottestFrameHelper(child, best, bestScore, filter);
    }
}

void LUMParallelStackView::selectHottestFrame()
{
    if (!mModel)
        return;
    QModelIndex best;
    // Below any real count, so a frame without a single hit can still be chosen when nothing
    // better exists.
    double bestScore = -1.0;
    // User code is searched first, and external code is admitted only when that finds no row. The
    // second pass again starts from -1, because a pass without a find leaves the score untouched.
    selectHottestFrameHelper(QModelIndex(), best, bestScore, ExcludeExternal);
    if (!best.isValid())
        selectHottestFrameHelper(QModelIndex(), best, bestScore, IncludeExternal);
    // The view keeps its current row over a new profile: a hottest frame
    // that stands where the last one's did is made current afresh, so that
    // it is announced and its source shown.
    QItemSelectionModel *selection = selectionModel();
    if (selection && best.isValid() && best == currentIndex())
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    makeCurrent(best);
    scrollTo(best, PositionAtCenter);
}

// Finds the local copy of a source file and remembers the answer, as a selection may ask for
// several files on its way up the tree. A null string means there is none.
QString LUMParallelStackView::localPath(const QString &file)
{
    // Looking up an iterator tells a remembered null path from a file not asked for yet, so a
    // failed search is not repeated.
    const auto known = mLocalPaths.constFind(file);
    if (known != mLocalPaths.constEnd())
        return *known;
    QString path;
    if (mProjectFilesIndex)
        path = mProjectFilesIndex->getLocalPath(file, ProjectFilesIndex::DoNotAdd,
                                                ProjectFilesIndex::SearchFilesystem);
    mLocalPaths.insert(file, path);
    return path;
}

// Announces what the selected row stands for. The nearest row from the selected one upwards whose
// file exists locally supplies the position, so choosing a library call without source shows the
// line of the caller that has it.
void LUMParallelStackView::itemSelected(const QModelIndex &index)
{
    const PSVModelItem *item = modelItem(index);
    if (!item)
        return;
    if (mPsvMode == PsvMode::Libraries) {
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(item);
        // Rows without a library name are passed over in silence, and no position is announced in
        // this mode.
        if (node && !node->library().isEmpty())
            emit selectedLibraryChanged(node->library());
        return;
    }
    const DataScope::Enum scope = mModel->dataScope();
    // The group row has no single place of its own, so its greatest child's position stands in for
    // it.
    const auto positionOf = [scope](const PSVModelItem *at) {
        const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(at);
        if (node && node->isInsignificantGroupItem())
            return node->positionOfGreatestChild(scope);
        return at->position();
    };
    const Position start = positionOf(item);
    for (const PSVModelItem *at = item; at; at = at->parent()) {
        const Position position = at == item ? start : positionOf(at);
        if (!position.file.isEmpty() && !localPath(position.file.toString()).isNull()) {
            // While a new tree is being installed the search still ends here, but nothing is
            // emitted. The final 0 is the reason value that setSelectedPosition() returns on.
            if (!mSelectingProgrammatically)
                emit selectedPositionChanged(position.function, position.file.toString(),
                                             position.line, 0);
            return;
        }
    }
    // No row up to the root had a local file. The row's own position is announced all the same,
    // provided it has a file and a line above 0.
    if (start.line > 0 && !start.file.isEmpty() && !mSelectingProgrammatically)
        emit selectedPositionChanged(start.function, start.file.toString(), start.line, 0);
}

// An index counts as its own descendant. An invalid ancestor gives false, because the loop ends
// before it would be compared.
bool LUMParallelStackView::isDescendantOf(QModelIndex index, const QModelIndex &ancestor)
{
    for (; index.isValid(); index = index.parent()) {
        if (index == ancestor)
            return true;
    }
    return false;
}

// When the user closes a branch that holds the selected row, the selection moves up to the closed
// row instead of staying out of sight.
void LUMParallelStackView::maybeSelectCollapsedIndex(const QModelIndex &index)
{
    if (mExpansionDepth > 0 || !selectionModel())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (!rows.isEmpty() && isDescendantOf(rows.first(), index))
        makeCurrent(index);
}

void LUMParallelStackView::setSelectedPosition(const QString &function, const QString &file,
                                               int line, int reason)
{
    // A row chosen in one call-tree view does not move the others.
    if (reason == 0)
        return;
    const Position position(function, file, line, -1, 0);
    const QModelIndex index = mModel->findItem(position, QModelIndex(),
                                               ParallelStackViewModel::FindInSelfAndDescendants);
    if (QItemSelectionModel *selection = selectionModel()) {
        // Blocks the selection model's signals, so a position that came from elsewhere is not
        // announced again as if the user had chosen it here.
        const QSignalBlocker blocker(selection);
        makeCurrent(index);
    }
    scrollTo(index, PositionAtCenter);
}

QString LUMParallelStackView::selectedLibrary() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0)
                                                  : QModelIndexList();
    if (rows.isEmpty())
        return QString();
    const MultiSamplePSVModelItem *node = MultiSamplePSVModelItem::fromItem(modelItem(rows.first()));
    return node ? node->library() : QString();
}

void LUMParallelStackView::setSelectedLibrary(const QString &library)
{
    const QModelIndex index = mModel->findItemWithLibrary(
        library, QModelIndex(), ParallelStackViewModel::FindInSelfAndDescendants);
    // A row that is already current is not set again, but it is still scrolled into view.
    if (index != currentIndex())
        makeCurrent(index);
    scrollTo(index, PositionAtCenter);
}

// Lists the columns to export on one side of the function name, in logical order, not in the order
// on screen. In the stacks mode with figure columns, the position and source stand after the name
// and the rest before it; otherwise the second list is empty. The two calls together name each
// column from TIME_COLUMN on at most once, and hidden ones only with allColumns.
QList<int> LUMParallelStackView::exportedColumns(bool allColumns, bool afterFunction) const
{
    QList<int> columns;
    const bool stacks = mPsvMode == PsvMode::Stacks;
    const auto wanted = [&](int column) { return allColumns || !isColumnHidden(column); };
    if (afterFunction) {
        // Without figure columns the source and position stand before it.
        if (stacks && mModel->hasMetricColumns()) {
            for (int column : {Model::POSITION_COLUMN, Model::SOURCE_LINE_COLUMN}) {
                if (wanted(column))
                    columns << column;
            }
        }
        return columns;
    }
    const int count = mModel->columnCount();
    for (int column = Model::TIME_COLUMN; column < count; ++column) {
        if (stacks && mModel->hasMetricColumns()
            && (column == Model::SOURCE_LINE_COLUMN || column == Model::POSITION_COLUMN))
            continue;
        if (wanted(column))
            columns << column;
    }
    return columns;
}

QList<QStringList> LUMParallelStackView::toStringLines(bool allColumns, bool csv,
                                                       bool useRankString, bool offline)
{
    QList<QStringList> lines;
    writeStringLines(allColumns, csv, useRankString, offline,
                     [&lines](const QStringList &line) { lines << line; });
    return lines;
}

// The sequence here (depth for CSV, columns before, function name, columns after) has to match
// that of writeRows() and writeText(), or the headings would stand over the wrong cells.
QStringList LUMParallelStackView::headLine(bool allColumns, bool csv) const
{
    QStringList head;
    if (csv)
        head << QStringLiteral("depth");
    const auto title = [this](int column) {
        const QString text = mModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        return text == QLatin1String("Self time") ? tr("Self") : text;
    };
    for (int column : exportedColumns(allColumns, false))
        head << title(column);
    head << title(ParallelStackViewModel::FUNCTION_NAME_COLUMN);
    for (int column : exportedColumns(allColumns, true))
        head << title(column);
    return head;
}

// Hands the heading and then each row to the sink as it is made, so the caller decides whether
// lines are collected or written out at once. The two unnamed flags have no effect.
void LUMParallelStackView::writeStringLines(bool allColumns, bool csv, bool, bool,
                                            const LineSink &sink)
{
    sink(headLine(allColumns, csv));
    const int rows = mModel->rowCount();
    for (int row = 0; row < rows; ++row)
        writeRows(mModel->index(row, 0), 0, allColumns, csv, sink);
}

void LUMParallelStackView::writeText(QString &text, bool csv, bool allColumns)
{
    FileUtil::appendRow(text, headLine(allColumns, csv), csv);
    const QList<int> before = exportedColumns(allColumns, false);
    const QList<int> after = exportedColumns(allColumns, true);
    // Whole rows from their nodes: what the rows share is read once, and
    // each cell written in place from its node's figures; only the cells
    // that may hold a quote are searched for one.
    const LUMParallelStackViewColumns::TextContext context = mModel->textContext();
    FileUtil::RowWriter row(text, csv);
    // Once some rows are written, room for all of them, by the length of
    // those, in one block.
    const int rows = mModel->placedRowCount();
    // The text may already hold something, so only what is added from here on counts towards the
    // average row length.
    const int start = text.size();
    int written = 0;
    mModel->visitRows(QModelIndex(), [&](const QModelIndex &index, int depth) {
        // Runs at most once, at row 1000, and only if more than 2000 rows are expected. With
        // 50,000 characters so far and 4,000 rows, it reserves 50 a row, 200,000 in all, and a
        // tenth more: 220,000 beyond the start.
        if (++written == 1000 && rows > 2 * written)
            FileUtil::reserveText(
                text, start + qsizetype(double(text.size() - start) / written * rows * 1.1));
        const MultiSamplePSVModelItem *node =
            MultiSamplePSVModelItem::fromItem(mModel->modelItem(index));
        const auto cell = [&](int column) {
            // The fast path writes from the node's figures. Where it reports NotWritten it must
            // have left the text as it was, since the slower path then appends the whole cell.
            const Model::CellWritten how =
                node ? mModel->appendCellText(text, *node, column, context) : Model::NotWritten;
            if (how == Model::NotWritten)
                mModel->appendStringAt(text, index.siblingAtColumn(column));
            // Skips the search for quotes, so it is right only for cells reported to have none. A
            // quote that slipped through would break the CSV row.
            if (how == Model::WrittenWithoutQuotes)
                row.endPlainCell();
            else
                row.endCell();
        };
        if (csv) {
            row.beginCell();
            char digits[16];
            // Sixteen characters hold any 32-bit int, whose longest form has 11. No terminator is
            // written, so the length is taken from the returned end.
            const char *end = std::to_chars(digits, digits + sizeof digits, depth).ptr;
            text += QLatin1String(digits, int(end - digits));
            row.endPlainCell();
        }
        for (int column : before) {
            row.beginCell();
            cell(column);
        }
        row.beginCell();
        // Plain text shows the depth by indentation: a row at depth 3 gets a tab and 6 spaces
        // before its name, as in writeRows(). CSV already carries the depth in its own column.
        if (!csv) {
            text += QLatin1Char('\t');
            text.resize(text.size() + 2 * depth, QLatin1Char(' '));
        }
        cell(ParallelStackViewModel::FUNCTION_NAME_COLUMN);
        for (int column : after) {
            row.beginCell();
            cell(column);
        }
        row.endRow();
    });
}

// Collects the row at index and everything below it. The depth given is that of this row, and its
// descendants count on from there.
void LUMParallelStackView::toStringLines(QModelIndex index, QList<QStringList> &lines, int depth,
                                         bool allColumns, bool csv, bool, bool)
{
    writeRows(index, depth, allColumns, csv, [&lines](const QStringList &line) { lines << line; });
}

// Emits a row and then its whole subtree, parents before children. An explicit stack replaces
// recursion, so a deep call chain does not use up the program's stack.
void LUMParallelStackView::writeRows(QModelIndex index, int depth, bool allColumns, bool csv,
                                     const LineSink &sink)
{
    // One pass over the columns for the whole export, not one per row.
    const QList<int> before = exportedColumns(allColumns, false);
    const QList<int> after = exportedColumns(allColumns, true);
    struct Frame
    {
        QModelIndex index;
        int depth;
    };
    QVector<Frame> pending {{index, depth}};
    while (!pending.isEmpty()) {
        // Taking the newest entry makes the walk depth first: a row's children come out before its
        // next sibling.
        const Frame frame = pending.takeLast();
        QStringList line;
        if (csv)
            line << QString::number(frame.depth);
        for (int column : before)
            line << mModel->stringAt(frame.index.siblingAtColumn(column));
        const QString function = mModel->stringAt(frame.index.siblingAtColumn(0));
        if (csv)
            line << function;
        else
            line << QLatin1Char('\t') + QString(2 * frame.depth, QLatin1Char(' ')) + function;
        for (int column : after)
            line << mModel->stringAt(frame.index.siblingAtColumn(column));
        sink(line);
        // Children in model order: pushed last to first.
        for (int row = mModel->rowCount(frame.index) - 1; row >= 0; --row)
            pending.append({mModel->index(row, 0, frame.index), frame.depth + 1});
    }
}

// Adds a metric element for each energy or power cell of the row. Hidden columns are left out
// unless allColumns is set, and outside the functions mode nothing is written.
void LUMParallelStackView::writeExtraXml(QModelIndex index, QXmlStreamWriter &writer,
                                         bool allColumns)
{
    if (mPsvMode != PsvMode::Functions || !mModel->hasEnergyColumns())
        return;
    for (int column : {Model::SELF_CPU_ENERGY_COLUMN, Model::CHILD_CPU_ENERGY_COLUMN,
                       Model::SELF_CPU_POWER_COLUMN, Model::CHILD_CPU_POWER_COLUMN}) {
        if (!allColumns && isColumnHidden(column))
            continue;
        const QVariant value = mModel->data(index.siblingAtColumn(column), Qt::DisplayRole);
        // The cell has to carry this very type before it is converted. Otherwise the conversion
        // could yield a default object that looks like a real cell.
        if (value.userType() != qMetaTypeId<EnergyDataModel>())
            continue;
        const EnergyDataModel cell = value.value<EnergyDataModel>();
        if (!cell.hasValue())
            continue;
        writer.writeStartElement(QStringLiteral("metric"));
        writer.writeAttribute(QStringLiteral("name"), cell.name);
        writer.writeAttribute(QStringLiteral("unit"), EnergyDataModel::unitSymbol(cell.unit));
        // The number is taken in the cell's own unit, the same one the unit attribute names, with
        // up to six significant digits.
        writer.writeCharacters(QString::number(cell.getValue(cell.unit), 'g', 6));
        writer.writeEndElement();
    }
}
