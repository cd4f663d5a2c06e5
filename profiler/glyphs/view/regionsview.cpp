#include "profiler/glyphs/view/regionsview.h"

#include "common/utils/fileutil.h"
#include "common/utils/serialthreadpool.h"
#include "common/utils/threadhandoff.h"
#include "common/widgets/filedialog.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/regionssortfilterproxymodel.h"
#include "profiler/glyphs/view/regionsviewitemdelegate.h"
#include "profiler/glyphs/view/regionsviewitemmodel.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

namespace {

// RFC 4180: a field holding a separator, a quote or a line break goes in
// double quotes; any other stays as it is.
bool needsQuotes(const QString &field)
{
    for (const QChar c : field) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n')
            || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}

} // namespace

// Where the text form's lines go, field by field: one text, or rows of
// fields as they stand.
class RegionsView::LineSink
{
public:
    virtual ~LineSink() = default;
    virtual void field(const QString &value) = 0;
    virtual void end() = 0;
};

namespace {

// Appends a table's lines to a text: the fields of each joined by commas
// and ended by a line break. CSV quotes every field, the plain form only
// the fields that need it.
class LineWriter final : public RegionsView::LineSink
{
public:
    LineWriter(QString &text, bool csv)
        : mText(text)
        , mCsv(csv)
    {
    }

    void field(const QString &value) override
    {
        if (!mFirst)
            mText += QLatin1Char(',');
        mFirst = false;
        if (mCsv || needsQuotes(value))
            mText += FileUtil::quoteCsv(value);
        else
            mText += value;
    }

    void end() override
    {
        mText += QLatin1Char('\n');
        mFirst = true;
    }

private:
    QString &mText;
    const bool mCsv;
    bool mFirst = true;
};

// Appends a table's lines to rows of fields, unquoted.
class LineList final : public RegionsView::LineSink
{
public:
    explicit LineList(QList<QStringList> &lines)
        : mLines(lines)
    {
    }

    void field(const QString &value) override { mFields << value; }

    void end() override
    {
        mLines << mFields;
        mFields.clear();
    }

private:
    QList<QStringList> &mLines;
    QStringList mFields;
};

// Exports are written away from the GUI thread, one after another: a
// flushed save can outlast a turn of the event loop on a busy disk, and two
// exports to one file land in the order they were asked for. What is queued
// at exit is written before the program ends.
QThreadPool &exportWriter()
{
    static SerialThreadPool writer;
    return writer;
}

// Written beside the file and renamed over it, so that a failed write
// never leaves half a table in place of the old file.
bool writeExport(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << text;
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

// A label in a menu entry shows as written, ampersands included.
QString menuText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

RegionsView::RegionsView(const LUMNomenclature *nomenclature, QWidget *parent)
    : QTreeView(parent)
{
    mModel = new RegionsViewItemModel(nomenclature, this);
    connect(mModel, &QAbstractItemModel::dataChanged, this,
            &RegionsView::disableItemSpecificMenuActions);
    // A table that goes away under the view takes the menu's row with it.
    connect(mModel, &QAbstractItemModel::modelReset, this,
            &RegionsView::disableItemSpecificMenuActions);

    mProxy = new RegionsSortFilterProxyModel(
        {RegionsViewItemModel::LabelColumn, RegionsViewItemModel::TimeColumn}, this);
    mProxy->setSourceModel(mModel);
    setModel(mProxy);

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemsExpandable(false);
    setRootIsDecorated(false);

    setItemDelegate(new RegionsViewItemDelegate(this));

    mGlyph.nomenclature = nomenclature;
    installGlyphDelegate();
    header()->resizeSection(RegionsViewItemModel::ActivityColumn,
                            mTimeGlyphDelegate->suggestedWidth());

    setSortingEnabled(true);
    sortByColumn(RegionsViewItemModel::TimeColumn, Qt::DescendingOrder);

    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            &RegionsView::displayContextMenuInHeader);
}

RegionsView::~RegionsView() = default;

TimeGlyphDelegate *RegionsView::createGlyphDelegate()
{
    auto *delegate = new TimeGlyphDelegate(mGlyph.nomenclature, this);
    delegate->setObjectName(QStringLiteral("RegionView::mTimeGlyphDelegate"));
    delegate->setShowText(true);
    delegate->useWindowBackground = false;
    delegate->drawInsignificant = true;
    return delegate;
}

void RegionsView::installGlyphDelegate()
{
    if (!mTimeGlyphDelegate) {
        mTimeGlyphDelegate = createGlyphDelegate();
        setItemDelegateForColumn(RegionsViewItemModel::ActivityColumn, mTimeGlyphDelegate);
    }
    mTimeGlyphDelegate->setLUMNomenclature(mGlyph.nomenclature);
    mTimeGlyphDelegate->sampleDurationMs = mGlyph.sampleDurationMs;
    mTimeGlyphDelegate->timeDisplayMode = mGlyph.timeDisplayMode;
    mTimeGlyphDelegate->setRelativeSampleCursorTimeMs(mGlyph.relativeSampleCursorTimeMs);
    // The visible range reads the comparison data the painter holds.
    mTimeGlyphDelegate->setVisibleRange(TimeGlyphDelegate::StackView, mGlyph.visibleStartMs,
                                        mGlyph.visibleEndMs);
    mTimeGlyphDelegate->setLumDiffScalingFactors(mGlyph.glyphScalingFactor, mGlyph.gapScalingFactor,
                                                 mGlyph.perMillisecond);
    viewport()->update();
}

QString RegionsView::glyphUtilisationText(const QVariant &glyph) const
{
    // Read in place when the value holds the glyph: an export reads every
    // row's, and a copy of each would cost as much as the text.
    if (glyph.userType() == qMetaTypeId<RegionsTimeGlyphData>()) {
        return mTimeGlyphDelegate->timeUtilisationString(
            *static_cast<const RegionsTimeGlyphData *>(glyph.constData()));
    }
    return mTimeGlyphDelegate->timeUtilisationString(RegionsTimeGlyphData::fromVariant(glyph));
}

void RegionsView::setData(RegionsModelRootItem *regions)
{
    disableItemSpecificMenuActions();
    mRegions = regions;
    mModel->setRegionsTree(regions);
    for (int column : {RegionsViewItemModel::LegendColumn, RegionsViewItemModel::EnabledColumn,
                       RegionsViewItemModel::LabelColumn, RegionsViewItemModel::TimeColumn})
        resizeColumnToContents(column);
}

void RegionsView::setRelativeSampleCursorTimeMs(qint64 ms)
{
    mGlyph.relativeSampleCursorTimeMs = ms;
    installGlyphDelegate();
}

void RegionsView::onProfilerDataSet()
{
    const auto *selection = qobject_cast<const ProfilerDataSelection *>(sender());
    if (!selection)
        return;
    const int ms = selection->msCurrentSampleDuration();
    mModel->setMsSampleDuration(ms);
    mGlyph.sampleDurationMs = ms;
    installGlyphDelegate();
}

void RegionsView::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mModel->setTimeDisplayMode(mode);
    mGlyph.timeDisplayMode = mode;
    installGlyphDelegate();
}

void RegionsView::setLumDiffData(const LumDiffData *lumDiffData, qint64 startTimeMs,
                                 qint64 endTimeMs, double glyphScalingFactor,
                                 double gapScalingFactor, double perMillisecond)
{
    // The selection owns the comparison data and replaces them with every
    // profile: only the painter holds them, guarded, so that data gone
    // are never handed on again.
    mTimeGlyphDelegate->setLumDiffData(lumDiffData);
    mGlyph.visibleStartMs = startTimeMs;
    mGlyph.visibleEndMs = endTimeMs;
    mGlyph.glyphScalingFactor = glyphScalingFactor;
    mGlyph.gapScalingFactor = gapScalingFactor;
    mGlyph.perMillisecond = perMillisecond;
    installGlyphDelegate();
}

void RegionsView::disableItemSpecificMenuActions()
{
    for (QAction *action : qAsConst(mItemSpecificActions))
        action->setEnabled(false);
    mContextIndex = QPersistentModelIndex();
    mContextColumn0Index = QPersistentModelIndex();
}

void RegionsView::displayContextMenuInHeader(const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, QCursor::pos());
    mMenuFromHeader = true;
    contextMenuEvent(&event);
    mMenuFromHeader = false;
}

void RegionsView::setContextRowEnabled(bool enabled)
{
    if (RegionsModelItem *row = mModel->modelItem(mProxy->mapToSource(mContextIndex)))
        row->setEnabled(enabled, true);
}

void RegionsView::enableRegionForContextMenu()
{
    setContextRowEnabled(true);
}

void RegionsView::disableRegionForContextMenu()
{
    setContextRowEnabled(false);
}

void RegionsView::setSelectedRegionsEnabled(bool enabled)
{
    if (!mRegions)
        return;
    // The rows first: the announcement may refill the table under the view.
    QList<RegionsModelItem *> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows(0)) {
        if (RegionsModelItem *row = mModel->modelItem(mProxy->mapToSource(index)))
            rows.append(row);
    }
    for (RegionsModelItem *row : qAsConst(rows))
        row->setEnabled(enabled, false);
    mRegions->announceModelItemEnabledStatusChanged();
}

void RegionsView::enableSelectedRegions()
{
    setSelectedRegionsEnabled(true);
}

void RegionsView::disableSelectedRegions()
{
    setSelectedRegionsEnabled(false);
}

void RegionsView::enableAllRegions()
{
    if (mRegions)
        mRegions->rootRow().setAllEnabled(true, true);
}

void RegionsView::disableAllRegions()
{
    if (mRegions)
        mRegions->rootRow().setAllEnabled(false, true);
}

void RegionsView::reassignColours()
{
    emit requestResetRegionColours();
}

void RegionsView::copyToClipboard() const
{
    QApplication::clipboard()->setText(toString(false, false), QClipboard::Clipboard);
}

void RegionsView::exportToFile()
{
    const QString path = FileDialog::getLocalSaveFileName(
        this, tr("Export regions table"), QString(), tr("Comman Separated Values (*.csv)"));
    if (path.isEmpty())
        return;
    // The text is the table's as it is now; the view may go while it is
    // written, and then no one is told.
    const ThreadHandOff::Answer<bool> written;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, written] {
        watcher->deleteLater();
        if (written.take())
            return;
        QMessageBox::critical(this, tr("Export Error"),
                              tr("Could not open file for writing.\nMake sure you have write "
                                 "access."),
                              QMessageBox::Ok, QMessageBox::Ok);
    });
    watcher->setFuture(QtConcurrent::run(
        &exportWriter(),
        written.call([path, text = toString(false, false)] { return writeExport(path, text); })));
}

QAction *RegionsView::addMenuAction(const QString &text, void (RegionsView::*slot)())
{
    QAction *action = mMenu.addAction(text);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void RegionsView::contextMenuEvent(QContextMenuEvent *event)
{
    mItemSpecificActions.clear();
    mMenu.clear();

    if (mMenuFromHeader) {
        mContextIndex = QPersistentModelIndex();
        mContextColumn0Index = QPersistentModelIndex();
    } else {
        const QModelIndex index = indexAt(event->pos());
        mContextIndex = index;
        mContextColumn0Index = index.isValid() ? index.sibling(index.row(), 0) : QModelIndex();
        const RegionsModelItem *row = mModel->modelItem(mProxy->mapToSource(index));
        if (index.isValid() && row) {
            const bool ticked = mContextColumn0Index.data(Qt::CheckStateRole).toBool();
            const QString label = menuText(row->getRegionName());
            QAction *action = ticked ? addMenuAction(tr("&Disable region '%1'").arg(label),
                                                     &RegionsView::disableRegionForContextMenu)
                                     : addMenuAction(tr("&Enable region '%1'").arg(label),
                                                     &RegionsView::enableRegionForContextMenu);
            mItemSpecificActions.append(action);
        }
    }

    if (!mMenu.isEmpty())
        mMenu.addSeparator();

    const int selected = selectionModel()->selectedRows(0).size();
    if (selected >= 2) {
        addMenuAction(tr("Enable the %1 highlighted regions").arg(selected),
                      &RegionsView::enableSelectedRegions);
        addMenuAction(tr("Disable the %1 highlighted regions").arg(selected),
                      &RegionsView::disableSelectedRegions);
    }

    addMenuAction(tr("Enable &all"), &RegionsView::enableAllRegions)
        ->setEnabled(mRegions && !mRegions->rootRow().isAllEnabled());
    addMenuAction(tr("Disable a&ll"), &RegionsView::disableAllRegions)
        ->setEnabled(mRegions && !mRegions->rootRow().isAllDisabled());

    mMenu.addSeparator();
    addMenuAction(tr("&Reassign colours"), &RegionsView::reassignColours)
        ->setEnabled(!mRegions.isNull());

    if (!mMenu.isEmpty())
        mMenu.addSeparator();
    QAction *copy = mMenu.addAction(tr("&Copy to clipboard"));
    connect(copy, &QAction::triggered, this, &RegionsView::copyToClipboard);
    addMenuAction(tr("E&xport as CSV..."), &RegionsView::exportToFile);

    if (!mMenu.isEmpty())
        mMenu.popup(event->globalPos());
}

QString RegionsView::activityText(const RegionsModelItem &row) const
{
    const RegionsModelRootItem *root = row.getRoot();
    return mTimeGlyphDelegate->timeUtilisationString(row.timeGlyphTotals(),
                                                     root ? root->maximumPotentialGlobalHits() : 0);
}

QVector<int> RegionsView::textColumns(bool allColumns) const
{
    QVector<int> columns;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (allColumns || !header()->isSectionHidden(column))
            columns.append(column);
    }
    return columns;
}

void RegionsView::writeHeader(const QVector<int> &columns, bool csv, LineSink &line) const
{
    const QAbstractItemModel *shown = model();
    if (csv)
        line.field(QStringLiteral("depth"));
    for (const int column : columns) {
        line.field(column == RegionsViewItemModel::EnabledColumn
                       ? tr("Enabled")
                       : shown->headerData(column, Qt::Horizontal).toString());
    }
    line.field(shown->headerData(RegionsViewItemModel::EnabledColumn, Qt::Horizontal).toString());
    line.end();
}

void RegionsView::writeRows(const QVector<TextRow> &rows, const QVector<int> &columns, bool csv,
                            LineSink &line) const
{
    const QString checked = tr("true");
    const QString unchecked = tr("false");
    // The rows lie anywhere in memory, in the view's order, and each
    // activity text walks a row's records: those are asked for some rows
    // ahead.
    const bool activity = columns.contains(RegionsViewItemModel::ActivityColumn);
    constexpr int ahead = 4;
    const auto prefetch = [&rows](int i, RegionsModelItem::Prefetch step) {
        if (i < rows.size() && rows.at(i).row)
            rows.at(i).row->prefetch(step);
    };
    for (int i = 0; i < rows.size(); ++i) {
        prefetch(i + 3 * ahead, RegionsModelItem::Prefetch::Row);
        prefetch(i + 2 * ahead, RegionsModelItem::Prefetch::Runs);
        if (activity)
            prefetch(i + ahead, RegionsModelItem::Prefetch::Records);
        const QModelIndex source = rows.at(i).source;
        const RegionsModelItem *row = rows.at(i).row;
        const int level = rows.at(i).level;
        if (csv)
            line.field(QString::number(level));
        for (const int column : columns) {
            const QModelIndex cell = row ? QModelIndex() : source.sibling(source.row(), column);
            switch (column) {
            case RegionsViewItemModel::EnabledColumn:
                line.field(
                    (row ? row->isEnabled() : cell.data(Qt::CheckStateRole).toInt() == Qt::Checked)
                        ? checked
                        : unchecked);
                break;
            case RegionsViewItemModel::ActivityColumn:
                line.field(row ? activityText(*row) : glyphUtilisationText(cell.data()));
                break;
            case RegionsViewItemModel::LabelColumn:
                line.field(row ? row->getRegionName() : cell.data().toString());
                break;
            case RegionsViewItemModel::TimeColumn:
                // The shortest text that reads back as the value, as the
                // model's float variant gives it.
                line.field(row ? QString::number(double(row->getPercentageOfTime()), 'g',
                                                 QLocale::FloatingPointShortest)
                               : cell.data().toString());
                break;
            case RegionsViewItemModel::LegendColumn:
                line.field((row ? row->getColour() : cell.data().value<QColor>()).name());
                break;
            default:
                line.field(cell.data().toString());
                break;
            }
        }
        // The text of the row's first column, nested rows' indented.
        const QString label = source.data().toString();
        line.field(csv ? label : QString(2 * level, QLatin1Char(' ')) + label);
        line.end();
    }
}

QString RegionsView::toString(bool csv, bool allColumns) const
{
    const QVector<int> columns = textColumns(allColumns);
    // One text, its lines appended as they are made: a large table's
    // fields are never all held apart, as lists, at once.
    QString text;
    LineWriter line(text, csv);
    writeHeader(columns, csv, line);
    writeRows(textRows({}, 0), columns, csv, line);
    return text;
}

QList<QStringList> RegionsView::toStringLines(bool allColumns, bool csv) const
{
    const QVector<int> columns = textColumns(allColumns);
    QList<QStringList> lines;
    LineList line(lines);
    writeHeader(columns, csv, line);
    writeRows(textRows({}, 0), columns, csv, line);
    return lines;
}

void RegionsView::toStringLines(const QModelIndex &index, QList<QStringList> &lines, int depth,
                                bool allColumns, bool csv) const
{
    if (!index.isValid())
        return;
    LineList line(lines);
    writeRows(textRows(index, depth), textColumns(allColumns), csv, line);
}

QVector<RegionsView::TextRow> RegionsView::textRows(const QModelIndex &index, int depth) const
{
    const QAbstractItemModel *shown = model();
    // The cells of the table's own rows are read from the rows, as its
    // model makes them, without a variant or an index per cell; another
    // model's through its cells.
    const bool ours = shown == mProxy;
    QVector<TextRow> rows;
    // Rows still to list with their depth, the next on top: nested tables
    // of any depth without recursion.
    struct Pending
    {
        QModelIndex at;
        TextRow row;
    };
    QVector<Pending> work;
    const auto push = [&](const QModelIndex &at, int level) {
        const QModelIndex source = ours ? mProxy->mapToSource(at) : at;
        work.append({at, {source, ours ? mModel->modelItem(source) : nullptr, level}});
    };
    if (index.isValid()) {
        push(index.sibling(index.row(), 0), depth);
    } else {
        // The proxy looks its mapping up on every count.
        const int top = shown->rowCount();
        rows.reserve(top);
        for (int row = top - 1; row >= 0; --row)
            push(shown->index(row, 0), depth);
    }
    // Asking for a row's children reads the row.
    constexpr int ahead = 8;
    while (!work.isEmpty()) {
        if (work.size() > ahead && work.at(work.size() - 1 - ahead).row.row)
            work.at(work.size() - 1 - ahead).row.row->prefetch(RegionsModelItem::Prefetch::Row);
        const Pending next = work.takeLast();
        if (!next.at.isValid())
            continue;
        rows.append(next.row);
        // Asked first, as counting a row's children makes the proxy map
        // them, and most rows have none.
        if (!shown->hasChildren(next.at))
            continue;
        for (int child = shown->rowCount(next.at) - 1; child >= 0; --child)
            push(shown->index(child, 0, next.at), next.row.level + 1);
    }
    return rows;
}
