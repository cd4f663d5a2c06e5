/*
 * Drives the tree views of GPU call data: it opens the hot path, turns a chosen row into a source
 * position and back, and writes rows as text. Subclasses supply the figures and the group tests
 * through virtual hooks, and a Layout says which column is which. Opening a row re-enters the
 * expansion through the expanded signal, so a depth counter marks the outermost pass, which alone
 * picks a row and scrolls. Positions are sent with reason 0 and incoming ones with reason 0 are
 * dropped, so linked views do not chase each other.
 */
#include "profiler/views/lumgpucalltreeview.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/widgets/samplewidthcolumns.h"
#include "profiler/views/lumgpucalltreemodel.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"

#include <QAction>
#include <QHeaderView>
#include <QRegularExpression>
#include <QVector>

namespace {

// The column of the activity glyphs in both views.
constexpr int GlyphColumn = 1;

// Null when there is no configuration instance, so both callers test the result before they read
// or store a setting.
LUMConfig *lumConfig()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

bool isPlaced(const Position &position)
{
    return !position.file.isEmpty() && position.line > 0;
}

// The function's name without its argument list. Only a parenthesised
// group at the end, after nothing but qualifiers ("const", "&", ...), that
// follows a name is an argument list; "()" after "operator" is the name of a
// call operator. Parentheses that are part of the name stay: a qualifier
// such as "(anonymous namespace)::", a lambda's "{lambda(int)#1}" and those
// inside template arguments.
QString withoutArguments(const QString &function)
{
    // The scan runs backwards from the last closing parenthesis. For "ns::run(void (*)(int))
    // const" the tail " const" passes as a qualifier, the depth moves between 1 and 2 over the
    // inner groups, and it reaches 0 at the parenthesis after "run", which gives "ns::run".
    const int close = function.lastIndexOf(QLatin1Char(')'));
    // A name cut off inside its arguments, such as "run(int", still gives "run".
    if (close < 0)
        return function.section(QLatin1Char('('), 0, 0);
    static const QRegularExpression qualifiers(
        QStringLiteral("^(\\s*(const|volatile|noexcept|&&|&))*\\s*$"));
    // Other text after the last group means that the parentheses belong to the name: in
    // "(anonymous namespace)::run" the tail is "::run", so the name is returned whole.
    if (!qualifiers.match(function.mid(close + 1)).hasMatch())
        return function.trimmed();
    int depth = 0;
    for (int at = close; at >= 0; --at) {
        const QChar c = function.at(at);
        if (c == QLatin1Char(')')) {
            ++depth;
        } else if (c == QLatin1Char('(') && --depth == 0) {
            const QString name = function.left(at).trimmed();
            // "Op::operator()" keeps its empty pair here. "Op::operator()(int)" does not stop
            // here, because the text before "(int)" ends in "()", and it comes out as
            // "Op::operator()".
            if (name.endsWith(QLatin1String("operator")))
                return function.left(close + 1).trimmed();
            if (name.isEmpty() || name.endsWith(QLatin1String("::")))
                return function.trimmed();
            return name;
        }
    }
    // Reached when the parentheses do not balance, as in "run)", which has no opening one and is
    // returned unchanged.
    return function.section(QLatin1Char('('), 0, 0);
}

} // namespace

// The hooks are still pure virtual while this constructor runs, so sorting and expansion, which
// call them, wait for finishConstruction().
LUMGpuCallTreeView::LUMGpuCallTreeView(LUMGpuCallTreeModel *model, QWidget *parent,
                                       ProjectFilesIndex *projectFilesIndex,
                                       const LUMNomenclature *nomenclature, const Layout &layout)
    // Built without its parent: the base view names the parent after itself
    // on its first reset, which would take the dock's own title away.
    : ParallelStackView(model, nullptr)
    , mModel(model)
    , mProjectFilesIndex(projectFilesIndex)
    , mNomenclature(nomenclature)
    , mLayout(layout)
{
    if (parent)
        setParent(parent);
    mModel->setLUMNomenclature(nomenclature);
    // An expand() made by setSensibleExpansion() itself comes back here as well, which is how a
    // hot path opens level by level.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { setSensibleExpansion(index); });
    connect(this, &QTreeView::collapsed, this, &LUMGpuCallTreeView::maybeSelectCollapsedIndex);
    QHeaderView *head = header();
    for (int column : mLayout.interactiveColumns)
        head->setSectionResizeMode(column, QHeaderView::Interactive);
    head->setSectionResizeMode(mLayout.sourceColumn, QHeaderView::Stretch);
}

LUMGpuCallTreeView::~LUMGpuCallTreeView() = default;

void LUMGpuCallTreeView::finishConstruction()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(LUMConfig::PROFILER_PSV, this, SLOT(configChanged(QString)));
    // Applied once by hand, so that the columns start with their stored visibility and do not wait
    // for the next change.
    configChanged(LUMConfig::PROFILER_PSV);
    sortByColumn(1, Qt::DescendingOrder);
    const QFontMetrics metrics(font());
    QHash<int, int> textWidths;
    for (int column : mLayout.interactiveColumns) {
        const int width = psvModel()->getColumnWidth(column, metrics);
        // The glyphs keep their width, unless their header needs more.
        if (column == GlyphColumn)
            setColumnWidth(column, qMax(width, header()->sectionSizeHint(column)));
        else
            textWidths.insert(column, width);
    }
    // The columns of text give way where the source lines need the room.
    new SampleWidthColumns(this, textWidths);
}

QString LUMGpuCallTreeView::getTabTitle()
{
    if (QWidget *dock = parentWidget())
        return dock->windowTitle();
    return ParallelStackView::getTabTitle();
}

void LUMGpuCallTreeView::reinstallGlyphDelegate()
{
    setItemDelegateForColumn(GlyphColumn, psvModel()->getItemDelegateForColumn(GlyphColumn));
}

void LUMGpuCallTreeView::setRelativeSampleCursorTimeMs(qint64 ms)
{
    if (!mModel)
        return;
    // The model is told first, so that the repaint that follows already uses the new cursor time.
    mModel->setRelativeSampleCursorTimeMs(ms);
    reinstallGlyphDelegate();
}

void LUMGpuCallTreeView::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    if (!mModel)
        return;
    mModel->setTimeDisplayMode(mode);
    if (mLayout.repaintOnDisplayMode)
        reinstallGlyphDelegate();
}

void LUMGpuCallTreeView::setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                                        double glyphScaling, double gapScaling, double perMs)
{
    if (!mModel)
        return;
    mModel->setLumDiffData(data, startMs, endMs, glyphScaling, gapScaling, perMs);
    reinstallGlyphDelegate();
}

// The second argument is ignored and the base view is given true. While the flag is set, the part
// of itemSelected() that walks up the callers sends no position, since a selection made now comes
// from the new tree and not from the user.
void LUMGpuCallTreeView::setPsvData(PSVModelItem *root, bool)
{
    const bool before = mSettingPsvData;
    mSettingPsvData = true;
    ParallelStackView::setPsvData(root, true);
    // The earlier value is put back instead of false, so a nested call leaves the flag set for the
    // outer one.
    mSettingPsvData = before;
}

// The baseline is not used; the current tree is shown by itself.
void LUMGpuCallTreeView::setPsvData(PSVModelItem *current, PSVModelItem *)
{
    setPsvData(current, true);
}

void LUMGpuCallTreeView::makeCurrent(const QModelIndex &index)
{
    if (QItemSelectionModel *selection = selectionModel())
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
}

void LUMGpuCallTreeView::setSensibleExpansion(QModelIndex index)
{
    ParallelStackViewModel *model = psvModel();
    // Raised before any row is opened or closed, because those calls come back through the
    // signals: nested passes then see a depth above 1, and maybeSelectCollapsedIndex() stays idle.
    ++mExpansionDepth;
    const int rows = model->rowCount(index);
    if (!index.isValid()) {
        collapseAll();
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model->index(row, 0);
            if (opensAtTheTop(modelItem(child)))
                expand(child);
        }
    } else if (isExpanded(index)) {
        // With the default factor of 0.85 and a figure of 200 in this row, the threshold is 170: a
        // child with 180 opens and is examined in turn, while two children with 100 each stay
        // closed.
        const double threshold = mExpansionPolicyFactor * hotFigure(modelItem(index));
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model->index(row, 0, index);
            // Closed first, so that expand() below is a real change and emits the signal that
            // carries the expansion further down.
            collapse(child);
            const PSVModelItem *node = modelItem(child);
            if (!node)
                continue;
            // Being hot is not enough: a child without a source position, or a group row, stays
            // closed. A node without a parent opens whatever its figure.
            if ((hotFigure(node) > threshold && LUMGpuColumns::isPlaced(*node)
                 && !isGroupNode(node))
                || !node->parent())
                expand(child);
        }
    }
    --mExpansionDepth;
    // Nested passes stop here. So does the pass over a new tree, since the invalid index does not
    // count as expanded; it opens rows but makes none current.
    if (mExpansionDepth != 0 || !isExpanded(index))
        return;
    QModelIndex best = index;
    // The opened row is the first candidate, and a child must beat it outright. With 200 in the
    // row and 180 in its largest child, the row itself becomes current.
    double bestFigure = hotFigure(modelItem(index));
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, index);
        const double figure = hotFigure(modelItem(child));
        if (figure > bestFigure) {
            best = child;
            bestFigure = figure;
        }
    }
    makeCurrent(best);
    scrollTo(index, PositionAtCenter);
}

void LUMGpuCallTreeView::maybeSelectCollapsedIndex(const QModelIndex &index)
{
    if (mExpansionDepth > 0 || !selectionModel())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    // Climbs from the selected row to the top. Meeting the collapsed row on the way means the
    // selection has just been hidden below it, so that row takes over; a selection elsewhere is
    // left alone.
    for (QModelIndex up = rows.first(); up.isValid(); up = up.parent()) {
        if (up == index) {
            makeCurrent(index);
            return;
        }
    }
}

Position LUMGpuCallTreeView::positionOf(const PSVModelItem *item) const
{
    return isGroupNode(item) ? positionOfGreatestChild(item) : item->position();
}

// Tries three sources in turn: the function looked up by name for a row without a position, then
// the nearest row up the call path whose file is found locally, then the row's position as
// recorded. The first that succeeds ends the search.
void LUMGpuCallTreeView::itemSelected(const QModelIndex &index)
{
    const PSVModelItem *item = modelItem(index);
    if (!item)
        return;
    const Position first = positionOf(item);
    ProjectFilesIndex *files = mProjectFilesIndex.data();
    const QString &function = item->position().function;
    if (files && !function.isEmpty() && !isPlaced(item->position())
        && (mLayout.lookUpEveryFunction || isKernel(item))) {
        // The name before its argument list, as one exact name: no other
        // function that merely contains it, and no pattern made of its signs.
        const QString name = withoutArguments(function);
        QRegularExpression exact(QLatin1Char('^') + QRegularExpression::escape(name)
                                 + QLatin1Char('$'));
        const QList<Position> found = files->findFunctions(exact);
        if (!found.isEmpty()) {
            const Position &match = found.first();
            emit selectedPositionChanged(match.function, match.file.toString(), match.line, 0);
            return;
        }
    }
    Position position = first;
    // If the row's file is not found locally, its caller is tried, then the caller's caller.
    // Without a project files index each path is null, so the walk runs out at the top and the
    // fallback below decides.
    for (const PSVModelItem *at = item;;) {
        const QString local = files && !position.file.isEmpty()
            ? files->getLocalPath(position.file.toString(), ProjectFilesIndex::DoNotAdd,
                                  ProjectFilesIndex::SearchFilesystem)
            : QString();
        if (!local.isNull()) {
            if (psvModel() && !mSettingPsvData)
                emit selectedPositionChanged(position.function, position.file.toString(),
                                             position.line, 0);
            return;
        }
        at = at->parent();
        if (!at)
            break;
        position = positionOf(at);
    }
    if (isPlaced(first) && !mSettingPsvData)
        emit selectedPositionChanged(first.function, first.file.toString(), first.line, 0);
}

void LUMGpuCallTreeView::setSelectedPosition(const QString &function, const QString &file,
                                             int line, int reason)
{
    // A row chosen in a call-tree view does not move the others.
    if (reason == 0)
        return;
    const Position position(function, file, line, -1, 0);
    const QModelIndex index = psvModel()->findItem(
        position, QModelIndex(), ParallelStackViewModel::FindInSelfAndDescendants);
    if (QItemSelectionModel *selection = selectionModel()) {
        // Keeps a position that came from outside from being announced as a choice made in this
        // view. The block ends with this scope.
        const QSignalBlocker blocker(selection);
        makeCurrent(index);
    }
    // The selection model said nothing, so the view repaints by itself.
    viewport()->update();
    scrollTo(index, PositionAtCenter);
}

void LUMGpuCallTreeView::configChanged(const QString &group)
{
    if (group != LUMConfig::PROFILER_PSV)
        return;
    const LUMConfig *config = lumConfig();
    if (!config)
        return;
    // Both columns are set from the stored values, whichever of the two has changed.
    setColumnHidden(mLayout.positionColumn, !config->getPsvPositionColumnVisible());
    setColumnHidden(mLayout.sourceColumn, !config->getPsvSourceColumnVisible());
}

void LUMGpuCallTreeView::toggleStoredColumn(int column, void (LUMConfig::*setter)(bool))
{
    // Switched before the store is written, because the state that results is what gets stored: a
    // hidden column becomes visible and true is saved.
    toggleColumnVisibility(column);
    // The store announces the group, so every call-tree view follows.
    if (LUMConfig *config = lumConfig())
        (config->*setter)(!isColumnHidden(column));
}

void LUMGpuCallTreeView::togglePositionColumn()
{
    toggleStoredColumn(mLayout.positionColumn, &LUMConfig::setPsvPositionColumnVisible);
}

void LUMGpuCallTreeView::toggleSourceColumn()
{
    toggleStoredColumn(mLayout.sourceColumn, &LUMConfig::setPsvSourceColumnVisible);
}

void LUMGpuCallTreeView::populateContextMenu(QMenu &menu, const PSVModelItem *)
{
    if (!menu.isEmpty())
        menu.addSeparator();
    QAction *position = menu.addAction(tr("Show position column"), this,
                                       &LUMGpuCallTreeView::togglePositionColumn);
    position->setCheckable(true);
    // setChecked() does not emit triggered, the signal the slot is connected to, so setting the
    // mark does not toggle the column.
    position->setChecked(!isColumnHidden(mLayout.positionColumn));
    position->setShortcut(QKeySequence());
    QAction *source = menu.addAction(tr("Show source code column"), this,
                                     &LUMGpuCallTreeView::toggleSourceColumn);
    source->setCheckable(true);
    source->setChecked(!isColumnHidden(mLayout.sourceColumn));
    source->setShortcut(QKeySequence());
}

QList<int> LUMGpuCallTreeView::leadingColumns(bool allColumns) const
{
    QList<int> columns;
    const int count = psvModel()->columnCount();
    // Starts at 1 because column 0 holds the function, which toStringLines() places between the
    // leading and the trailing columns.
    for (int column = 1; column < count; ++column) {
        if (column == mLayout.sourceColumn || column == mLayout.positionColumn)
            continue;
        if (allColumns || !isColumnHidden(column))
            columns << column;
    }
    return columns;
}

QList<int> LUMGpuCallTreeView::trailingColumns(bool allColumns) const
{
    QList<int> columns;
    for (int column : {mLayout.positionColumn, mLayout.sourceColumn}) {
        if (allColumns || !isColumnHidden(column))
            columns << column;
    }
    return columns;
}

QList<QStringList> LUMGpuCallTreeView::toStringLines(bool allColumns, bool csv,
                                                     bool useRankString, bool offline)
{
    const ParallelStackViewModel *model = psvModel();
    const auto title = [model](int column) {
        return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    QStringList head;
    if (csv)
        head << QStringLiteral("depth");
    // The head uses the same column lists, in the same order, as the rows below; change both
    // together or titles and cells no longer line up.
    for (int column : leadingColumns(allColumns))
        head << title(column);
    head << title(ParallelStackViewModel::FUNCTION_NAME_COLUMN);
    for (int column : trailingColumns(allColumns))
        head << title(column);
    QList<QStringList> lines {head};
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row)
        toStringLines(model->index(row, 0), lines, 0, allColumns, csv, useRankString, offline);
    return lines;
}

// Asks the model for the children and not the view, so collapsed rows are written too.
void LUMGpuCallTreeView::toStringLines(QModelIndex index, QList<QStringList> &lines, int depth,
                                       bool allColumns, bool csv, bool, bool)
{
    const ParallelStackViewModel *model = psvModel();
    const QList<int> before = leadingColumns(allColumns);
    const QList<int> after = trailingColumns(allColumns);
    // Depth first with a list of its own: trees can be deeper than the stack.
    QVector<QPair<QModelIndex, int>> pending {{index, depth}};
    while (!pending.isEmpty()) {
        const auto [at, level] = pending.takeLast();
        QStringList line;
        if (csv)
            line << QString::number(level);
        for (int column : before)
            line << model->stringAt(at.siblingAtColumn(column));
        const QString function = model->stringAt(at.siblingAtColumn(0));
        // Plain text at level 2 gets a tab and four spaces before the name.
        line << (csv ? function
                     : QLatin1Char('\t') + QString(2 * level, QLatin1Char(' ')) + function);
        for (int column : after)
            line << model->stringAt(at.siblingAtColumn(column));
        lines << line;
        // Pushed from last to first because takeLast() takes from the end: with children A and B,
        // A and all its descendants are written before B.
        for (int row = model->rowCount(at) - 1; row >= 0; --row)
            pending.append({model->index(row, 0, at), level + 1});
    }
}
