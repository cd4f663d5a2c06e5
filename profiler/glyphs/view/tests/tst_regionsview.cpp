/*
 * Drives a RegionsView the way a user would, with mouse clicks, context menus and modal dialogs,
 * and checks the effect on the table behind it, on the announcements of its root and on the text
 * it copies or exports. Helpers in the anonymous namespace open menus, answer dialogs and build
 * tables: ShownTable gives known numbers, RandomTable gives seeded variety. For the text form,
 * plainText is a second, slow reading made cell by cell, against which the view's own toString and
 * toStringLines are compared. Dialog answers must be armed before the click or trigger that opens
 * the dialog. Exports are written away from the GUI thread, so their results are polled for rather
 * than read once. The last tests connect a real ProfilerDataSelection to the view and follow data
 * through the signals.
 */
#include "common/utils/fileutil.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/view/regionsview.h"
#include "profiler/glyphs/view/regionsviewitemmodel.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"
#include "testing/samplestext.h"

#include "regionstable.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QHeaderView>
#include <QItemDelegate>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// The check box of a cell where QItemDelegate puts it.
class CheckProbe : public QItemDelegate
{
public:
    // doCheck gives the size of the indicator and doLayout then moves it to its place inside
    // option.rect. Both are protected in QItemDelegate, hence the subclass. The pixmap and text
    // rectangles share one empty variable because neither is read afterwards.
    QRect checkRect(const QStyleOptionViewItem &option) const
    {
        QRect check = doCheck(option, option.rect, Qt::Checked);
        QRect empty;
        doLayout(option, &check, &empty, &empty, false);
        return check;
    }
};

// The context menu shown by the view; null when none is up.
QMenu *shownMenu()
{
    // The menu is looked up among the top-level widgets after the event that opened it has
    // returned, so this finds it only if the view shows it without blocking.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            if (menu->isVisible())
                return menu;
        }
    }
    return nullptr;
}

// The entries of the menu opened over the viewport position (an invalid
// position: over the header); the menu is closed again.
QList<QAction *> openMenu(RegionsView &view, const QPoint &at)
{
    // Only x is tested, so QPoint(-1, -1) is the usual way to ask for the header. The signal is
    // emitted directly, which stands for a right click because the header has the custom context
    // menu policy that construction() checks.
    if (at.x() < 0) {
        emit view.header()->customContextMenuRequested(QPoint(5, 5));
    } else {
        // A context menu event carries the position twice: the viewport one picks the row, the
        // global one is where a menu would be placed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &event);
    }
    QMenu *menu = shownMenu();
    if (!menu)
        return {};
    // Separators are dropped, so callers can compare the list of texts and use positions such as
    // first() or at(3) without counting them.
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action;
    }
    // Callers trigger the returned actions after this line, so the menu has to keep its actions
    // alive once hidden. They are plain pointers and should be used before the view goes.
    menu->hide();
    return entries;
}

// The texts keep their mnemonic ampersands, so expected lists spell them out, as in "Disable
// a&ll".
QStringList texts(const QList<QAction *> &entries)
{
    QStringList result;
    for (const QAction *action : entries)
        result << action->text();
    return result;
}

// Matches the whole text, mnemonic ampersand included: "Enable &all" is found, "Enable all" is
// not. Gives null when there is no such entry, and most callers dereference the result at once, so
// a renamed entry crashes the test instead of failing a comparison.
QAction *entry(const QList<QAction *> &entries, const QString &text)
{
    for (QAction *action : entries) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The result is in viewport coordinates, which is what mouseClick on the viewport and openMenu
// expect. The row is a position in the view's sorted order, not in the order the table was
// written; rowOf gives it for a label.
QPoint centreOf(const RegionsView &view, int row, int column)
{
    return view.visualRect(view.model()->index(row, column)).center();
}

// The labels of the rows in the view's order.
QStringList shownLabels(const RegionsView &view)
{
    // Reads column 2 of the top-level rows alone; nested rows are not listed.
    QStringList labels;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        labels << view.model()->index(row, 2).data().toString();
    return labels;
}

// Gives -1 for a label that is not shown. The number holds until the rows are sorted or refilled.
int rowOf(const RegionsView &view, const QString &label)
{
    return shownLabels(view).indexOf(label);
}

// Arms an answer for the next file dialog and returns at once, so it has to come before the action
// that opens the dialog. The filters and caption pointers are written only when the dialog appears
// and must still be valid then.
void typeIntoFileDialog(QObject *context, const QString &path, QStringList *filters = nullptr,
                        QString *caption = nullptr)
{
    answerNextModal<QFileDialog>(context, [path, filters, caption](QFileDialog *dialog) {
        if (filters)
            *filters = dialog->nameFilters();
        if (caption)
            *caption = dialog->windowTitle();
        chooseFileInDialog(dialog, path);
        // QFileDialog::accept is protected while QDialog::accept is public. The call is virtual,
        // so the cast changes only the access and the file dialog's own accept still runs,
        // including its question before replacing a file.
        static_cast<QDialog *>(dialog)->accept();
    });
}

// A file that cannot be opened reads as an empty string. That lets QTRY_COMPARE keep polling while
// an export has not created its file yet.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A RegionsTable together with a visible view on it. The table is declared first, so the view is
// destroyed before the rows it shows.
struct ShownTable
{
    explicit ShownTable(const QVector<QPair<QString, int>> &rows)
        : table(rows)
        , view(nullptr)
    {
        // The size leaves free space below three rows, which the menu test needs to click where
        // there is no row.
        view.resize(700, 300);
        view.setData(table.root.get());
        view.show();
    }
    RegionsTable table;
    RegionsView view;
};

// Of 40 possible hits these are 20 %, 50 % and 5 %, coloured #101010, #202020 and #303030 in this
// order. The view sorts by time, most first, and so shows solve, io, setup: row 0 is solve
// although io is written first.
const QVector<QPair<QString, int>> threeRows {{"io", 8}, {"solve", 20}, {"setup", 2}};

// The columns the text form writes, read from the view's header.
QList<int> textColumns(const RegionsView &view, bool allColumns)
{
    // Columns are collected by their model number in ascending order; hidden ones are skipped
    // unless all are asked for.
    QList<int> columns;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        if (allColumns || !view.header()->isSectionHidden(column))
            columns << column;
    }
    return columns;
}

// The fields of the row of first and, below it, of the rows nested in it,
// read cell by cell through the view's model with the painter's
// utilisation text, unquoted.
void addPlainRows(const RegionsView &view, const QList<int> &columns, bool csv,
                  const QModelIndex &first, int depth, QList<QStringList> &lines)
{
    // The activity text comes from the view's own delegate, so the display mode and sample
    // duration set on the view count here as they do in the text form.
    const auto *glyphs = qobject_cast<const TimeGlyphDelegate *>(view.itemDelegateForColumn(1));
    QStringList fields;
    // Only the csv form states the depth as a field of its own; the plain form shows it by
    // indenting the last field.
    if (csv)
        fields << QString::number(depth);
    for (const int column : columns) {
        // The parameter first stands in column 0, and the other cells of the row are reached from
        // it as siblings, which works at any nesting depth.
        const QModelIndex cell = first.sibling(first.row(), column);
        switch (column) {
        case 0:
            fields << (cell.data(Qt::CheckStateRole).toInt() == Qt::Checked ? "true" : "false");
            break;
        case 1:
            fields << glyphs->timeUtilisationString(RegionsTimeGlyphData::fromVariant(cell.data()));
            break;
        case 4:
            fields << cell.data().value<QColor>().name();
            break;
        // Columns 2 and 3, the label and the time, are written as their display value turns into
        // text, so a time of 2.5 stays 2.5 and 50 has no decimals.
        default:
            fields << cell.data().toString();
            break;
        }
    }
    // Every line ends with one more field, the display text of column 0, whatever columns are
    // hidden. In the plain form two spaces per level precede it, so a row at depth 2 gets four.
    const QString label = first.data().toString();
    fields << (csv ? label : QString(2 * depth, ' ') + label);
    lines << fields;
    const QAbstractItemModel *model = view.model();
    // Children hang from the column 0 index. Recursing right after the row itself puts nested rows
    // directly below their parent and before its next sibling.
    for (int row = 0; row < model->rowCount(first); ++row)
        addPlainRows(view, columns, csv, model->index(row, 0, first), depth + 1, lines);
}

// The text form's rows of fields: the header, then every row.
QList<QStringList> plainLines(const RegionsView &view, bool csv, bool allColumns)
{
    const QAbstractItemModel *model = view.model();
    const QList<int> columns = textColumns(view, allColumns);
    QList<QStringList> lines;
    QStringList header;
    if (csv)
        header << "depth";
    // The header text of column 0 goes into the extra last field, so the check box column gets its
    // name spelled out here.
    for (const int column : columns)
        header << (column == 0 ? QStringLiteral("Enabled")
                               : model->headerData(column, Qt::Horizontal).toString());
    header << model->headerData(0, Qt::Horizontal).toString();
    lines << header;
    for (int row = 0; row < model->rowCount(); ++row)
        addPlainRows(view, columns, csv, model->index(row, 0), 0, lines);
    return lines;
}

// The text form as the plain reading gives it: the fields quoted and joined
// by the shared helpers.
QString plainText(const RegionsView &view, bool csv, bool allColumns)
{
    QList<QStringList> lines = plainLines(view, csv, allColumns);
    // Without csv only the fields that need quotes get them: "solve" stays bare while "a, b3" is
    // quoted. With csv the fields go to flatten unquoted, since with that flag it quotes each of
    // them; quoting here as well would double the quotes.
    if (!csv) {
        for (QStringList &fields : lines) {
            for (QString &field : fields) {
                if (field.contains(',') || field.contains('"') || field.contains('\n')
                    || field.contains('\r'))
                    field = FileUtil::quoteCsv(field);
            }
        }
    }
    return FileUtil::flatten(lines, csv);
}

// A random regions table: rows nested in others, labels that need quoting,
// active and sleeping hits or none, scalings that are not the identity,
// samples without capacity or beyond the scalings, and random colours.
struct RandomTable
{
    // Everything is drawn from one generator, so a seed names one table for good and a failing row
    // can be repeated. Adding, removing or reordering a draw changes the tables of all seeds.
    explicit RandomTable(quint32 seed)
    {
        QRandomGenerator random(seed);
        // The upper bound of bounded is exclusive: 1 to 39 rows here, and 1 to 29 samples below.
        const int count = random.bounded(1, 40);
        const QStringList odd {"a, b",     "the \"hot\" loop", "two\nlines",
                               "cr\rhere", " spaced ",         "<b>x</b> & y"};
        QStringList labels;
        for (int i = 0; i < count; ++i) {
            // About one label in five is an odd one. The appended index keeps labels distinct, as
            // in "a, b3" and "a, b7", so each row gets a category of its own and the set below
            // drops none.
            labels << (random.bounded(5) == 0
                           ? odd.at(random.bounded(odd.size())) + QString::number(i)
                           : QStringLiteral("region_%1").arg(i));
        }
        phylum.reset(new RegionsCategoryPhylum(QSet<QString>(labels.begin(), labels.end()),
                                               QStringLiteral("%1"), QStringLiteral("%1"),
                                               QStringLiteral("%1")));
        root.reset(new RegionsModelRootItem(phylum));
        const int samples = random.bounded(1, 30);
        // One table in six or so has no capacity at all, which makes a share of time a division by
        // zero unless it is handled.
        root->setMaximumPotentialGlobalHits(random.bounded(6) == 0 ? 0 : random.bounded(1, 5000));
        QVector<HitCountsScaling> scaling;
        // Usually there is one scaling per sample, sometimes fewer, but at least one: with 10
        // samples and a draw of 3 there are 7 scalings, and samples 7 to 9 lie beyond them.
        const int scaled = random.bounded(6) == 0 ? samples - random.bounded(samples) : samples;
        for (int s = 0; s < scaled; ++s) {
            // One sample in five has capacity 0, the others 1 to 63. Hits below go up to 99999, so
            // they may far exceed what a sample can hold.
            HitCountsScaling sample(*phylum, random.bounded(5) == 0 ? 0 : random.bounded(1, 64));
            for (const QString &label : labels) {
                // The active factors run from 0 to about 2.96 and the sleeping ones to about 4.73.
                // Categories that are skipped keep the factor that HitCountsScaling gives them.
                if (random.bounded(3) == 0)
                    sample.activeHitsScaleFactor.set(phylum->fromLabel(label),
                                                     random.bounded(1000) / 337.0);
                if (random.bounded(3) == 0)
                    sample.sleepingHitScaleFactor.set(phylum->fromLabel(label),
                                                      random.bounded(1000) / 211.0);
            }
            sample.rescaling = random.bounded(4) == 0;
            scaling.append(sample);
        }
        root->setCurrentPerSampleRegionsScaling(scaling);
        QVector<RegionsModelItem *> rows;
        for (const QString &label : labels) {
            auto *row = new RegionsModelItem(phylum->fromLabel(label), root.get());
            // A parent is either the root row or a row made earlier, so nesting cannot form a
            // cycle. The first row finds the list empty and goes to the root, which guarantees at
            // least one top-level row.
            RegionsModelItem *parent = rows.isEmpty() || random.bounded(4) != 0
                ? &root->rootRow()
                : rows.at(random.bounded(rows.size()));
            parent->addChild(row);
            rows << row;
            // Each row needs its counters sized to the number of samples before hits are added by
            // sample number.
            row->resetHits(samples);
            // Density 0: a row without hits.
            const int density = random.bounded(6);
            // Density 1 visits every sample, density 5 about one in five. A visited sample may get
            // active hits, sleeping hits, both or neither, since the two are drawn separately.
            for (int s = 0; density > 0 && s < samples; ++s) {
                if (random.bounded(density) != 0)
                    continue;
                if (random.bounded(3) != 0)
                    row->incrementActiveHits(s, random.bounded(1, 100000));
                if (random.bounded(3) == 0)
                    row->incrementSleepingHits(s, random.bounded(1, 100000));
            }
            row->setEnabled(random.bounded(2) == 0, false);
            // About one row in eight gets an invalid colour, so the text of the legend column is
            // compared for that case too.
            row->setColour(random.bounded(8) == 0 ? QColor() : QColor::fromRgb(random.generate()),
                           false);
        }
    }

    // The phylum comes before the root so that the root, which is built on it, is destroyed first.
    QSharedPointer<RegionsCategoryPhylum> phylum;
    std::unique_ptr<RegionsModelRootItem> root;
};

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the test of the
// same name. Qt Test calls init() before each test and again before each data row.
class tst_RegionsView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void checkBoxClickAnnouncesOnce();
    void highlightedRegions();
    void oneSelectedRowHasNoHighlightedEntries();
    void rowEntryFollowsCheckBox();
    void headerMenuHasNoRowEntry();
    void withoutTableEntriesNeedingItAreUnavailable();
    void enableAllUnavailableOnceUsed();
    void sorting_data();
    void sorting();
    void colourChooser_data();
    void colourChooser();
    void copyToClipboard();
    void csvForm();
    void hiddenColumns();
    void exportWritesClipboardText();
    void exportQuotesFields_data();
    void exportQuotesFields();
    void exportReplacesFile();
    void exportsLandInTheOrderAsked();
    void exportOutlivesItsView();
    void cancelledExportWritesNothing();
    void unwritableExportShowsError_data();
    void unwritableExportShowsError();
    void labelsWithMarkupStayText();
    void textIsThePlainReading_data();
    void textIsThePlainReading();
    void anotherModelIsReadThroughItsCells_data();
    void anotherModelIsReadThroughItsCells();
    void toolTipsAreGlyphToolTips();
    void destroyedTableEmptiesView();
    void refillDisablesRowEntry();
    void followsSelection();
    void sampleDurationFromSelection();
    void endedComparisonDataAreNotHandedOn();

private:
    // One directory serves the whole run, so files written by one test are still there in the
    // next. Tests that reuse a name remove the file first or expect the question before replacing
    // it.
    QTemporaryDir dir;
};

void tst_RegionsView::init()
{
    // These FileDialog settings are static and would otherwise carry over from one test to the
    // next, where the dialogs could then open differently.
    FileDialog::localDirectories().clear();
    FileDialog::setAllFilesLocal(true);
    QVERIFY(dir.isValid());
}

// Pins the set-up of a fresh view without a table: five columns, no rows, sorting on and time
// first in descending order. Other tests rely on this initial order.
void tst_RegionsView::construction()
{
    RegionsView view(nullptr);
    QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!view.itemsExpandable());
    QVERIFY(!view.rootIsDecorated());
    QVERIFY(view.isSortingEnabled());
    QCOMPARE(view.header()->sortIndicatorSection(), 3);
    QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(view.header()->contextMenuPolicy(), Qt::CustomContextMenu);
    QAbstractItemDelegate *glyphs = view.itemDelegateForColumn(1);
    QVERIFY(glyphs);
    QCOMPARE(glyphs->objectName(), QStringLiteral("RegionView::mTimeGlyphDelegate"));
    QCOMPARE(glyphs->parent(), &view);
    QVERIFY(qobject_cast<QItemDelegate *>(view.itemDelegate()));
    QCOMPARE(view.model()->columnCount(), 5);
    QCOMPARE(view.model()->rowCount(), 0);
    // Settings handed to the glyph column leave it with one painter.
    view.setRelativeSampleCursorTimeMs(120);
    view.setTimeDisplayMode(TimeDisplayMode::Seconds);
    view.setLumDiffData(nullptr, 0, 1000, 0.5, 1.0, 0.001);
    // Delegates given up with deleteLater live on until this event is delivered. Delivering it
    // here means that the count below sees a replaced delegate only if it was really left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(view.findChildren<QObject *>(QStringLiteral("RegionView::mTimeGlyphDelegate")).size(),
             1);
    QCOMPARE(view.itemDelegateForColumn(1)->objectName(),
             QStringLiteral("RegionView::mTimeGlyphDelegate"));
}

// One click must flip the row and be announced once. The model sends no dataChanged, because the
// refilled table is what brings a change to the view.
void tst_RegionsView::checkBoxClickAnnouncesOnce()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy announced(shown.table.root.get(),
                         &RegionsModelRootItem::modelItemEnabledStatusChanged);
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);
    // The row number is taken once and reused below. Enabling does not affect the time the rows
    // are sorted by, so solve stays where it is.
    const int row = rowOf(view, "solve");
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(view.model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    // The click has to hit the indicator itself, which covers only part of the cell, so its place
    // is computed with the same layout code that QItemDelegate uses.
    const QPoint box = CheckProbe().checkRect(option).center();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box);
    QVERIFY(!shown.table.row("solve")->isEnabled());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(changed.count(), 0);
    // Without this pause the second press would count as a double click and not as a separate
    // click on the box.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box);
    QVERIFY(shown.table.row("solve")->isEnabled());
    QCOMPARE(announced.count(), 2);
    QCOMPARE(changed.count(), 0);
    // A click on the label changes nothing.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, row, 2));
    QCOMPARE(announced.count(), 2);
    QVERIFY(shown.table.row("solve")->isEnabled());
    QVERIFY(shown.table.row("io")->isEnabled());
}

// The highlighted entries act on the selected rows as one change: three rows flip but the table
// announces once, so listeners are not run for each row.
void tst_RegionsView::highlightedRegions()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    view.selectAll();
    QSignalSpy announced(shown.table.root.get(),
                         &RegionsModelRootItem::modelItemEnabledStatusChanged);
    const QList<QAction *> entries = openMenu(view, centreOf(view, 0, 2));
    QVERIFY(entry(entries, "Enable the 3 highlighted regions"));
    QAction *disable = entry(entries, "Disable the 3 highlighted regions");
    QVERIFY(disable);
    disable->trigger();
    QCOMPARE(announced.count(), 1);
    for (const char *label : {"io", "solve", "setup"})
        QVERIFY(!shown.table.row(label)->isEnabled());

    // The menu is opened anew because its entries are built for the state at that moment.
    entry(openMenu(view, centreOf(view, 0, 2)), "Enable the 3 highlighted regions")->trigger();
    QCOMPARE(announced.count(), 2);
    for (const char *label : {"io", "solve", "setup"})
        QVERIFY(shown.table.row(label)->isEnabled());
}

// A single selected row is served by the row entry, so the highlighted entries appear from two
// rows on.
void tst_RegionsView::oneSelectedRowHasNoHighlightedEntries()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    view.selectionModel()->select(view.model()->index(0, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const QString &text : texts(openMenu(view, centreOf(view, 0, 2))))
        QVERIFY2(!text.contains("highlighted"), qPrintable(text));
}

// The row entry names the opposite of the row's present state: a disabled io offers Enable, an
// enabled solve offers Disable. It appears whichever column the menu is opened over, here time and
// then the check box.
void tst_RegionsView::rowEntryFollowsCheckBox()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    shown.table.row("io")->setEnabled(false, false);
    const QList<QAction *> over = openMenu(view, centreOf(view, rowOf(view, "io"), 3));
    QCOMPARE(texts(over),
             QStringList({"&Enable region 'io'", "Enable &all", "Disable a&ll", "&Reassign colours",
                          "&Copy to clipboard", "E&xport as CSV..."}));
    QSignalSpy announced(shown.table.root.get(),
                         &RegionsModelRootItem::modelItemEnabledStatusChanged);
    // The menu is already hidden here; its entry must still act on the row it was opened for.
    over.first()->trigger();
    QVERIFY(shown.table.row("io")->isEnabled());
    QCOMPARE(announced.count(), 1);

    const QList<QAction *> ticked = openMenu(view, centreOf(view, rowOf(view, "solve"), 0));
    QCOMPARE(ticked.first()->text(), QStringLiteral("&Disable region 'solve'"));
    ticked.first()->trigger();
    QVERIFY(!shown.table.row("solve")->isEnabled());
    QCOMPARE(announced.count(), 2);
    // No shortcuts anywhere.
    for (const QAction *action : ticked)
        QVERIFY(action->shortcut().isEmpty());
}

// Over the header no row is meant, so the row entry is missing while the entries for the selection
// remain. Both highlighted entries are offered even when the selected rows differ in state.
void tst_RegionsView::headerMenuHasNoRowEntry()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    view.selectAll();
    shown.table.row("io")->setEnabled(false, false);
    QCOMPARE(texts(openMenu(view, QPoint(-1, -1))),
             QStringList({"Enable the 3 highlighted regions", "Disable the 3 highlighted regions",
                          "Enable &all", "Disable a&ll", "&Reassign colours", "&Copy to clipboard",
                          "E&xport as CSV..."}));
    // Below the last row there is no row either.
    const QList<QAction *> below = openMenu(view, QPoint(5, view.viewport()->height() - 3));
    QCOMPARE(below.first()->text(), QStringLiteral("Enable the 3 highlighted regions"));
}

// Entries that change rows are shown but disabled without a table, while copying and exporting
// still work and give the header line alone.
void tst_RegionsView::withoutTableEntriesNeedingItAreUnavailable()
{
    RegionsView view(nullptr);
    view.resize(400, 200);
    view.show();
    QSignalSpy reassign(&view, &RegionsView::requestResetRegionColours);
    const QList<QAction *> entries = openMenu(view, QPoint(5, 5));
    QCOMPARE(texts(entries),
             QStringList({"Enable &all", "Disable a&ll", "&Reassign colours", "&Copy to clipboard",
                          "E&xport as CSV..."}));
    QVERIFY(!entries.at(0)->isEnabled());
    QVERIFY(!entries.at(1)->isEnabled());
    QVERIFY(!entries.at(2)->isEnabled());
    QVERIFY(entries.at(3)->isEnabled());
    QVERIFY(entries.at(4)->isEnabled());
    // The slots themselves do nothing without a table.
    entries.at(0)->trigger();
    entries.at(1)->trigger();
    entries.at(3)->trigger();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Enabled,Activity,Label,Time,Legend,\n"));
    QCOMPARE(reassign.count(), 0);
}

// Enable all is offered as long as one row is disabled, Disable all as long as one is enabled. In
// a mixed table both are available, and each use leaves only its opposite. Each is announced once,
// not per row.
void tst_RegionsView::enableAllUnavailableOnceUsed()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    shown.table.row("setup")->setEnabled(false, false);
    QSignalSpy announced(shown.table.root.get(),
                         &RegionsModelRootItem::modelItemEnabledStatusChanged);
    QAction *enableAll = entry(openMenu(view, QPoint(-1, -1)), "Enable &all");
    QVERIFY(enableAll->isEnabled());
    enableAll->trigger();
    QCOMPARE(announced.count(), 1);
    QVERIFY(shown.table.root->rootRow().isAllEnabled());
    QList<QAction *> after = openMenu(view, QPoint(-1, -1));
    QVERIFY(!entry(after, "Enable &all")->isEnabled());
    QVERIFY(entry(after, "Disable a&ll")->isEnabled());
    entry(after, "Disable a&ll")->trigger();
    QCOMPARE(announced.count(), 2);
    QVERIFY(shown.table.root->rootRow().isAllDisabled());
    after = openMenu(view, QPoint(-1, -1));
    QVERIFY(entry(after, "Enable &all")->isEnabled());
    QVERIFY(!entry(after, "Disable a&ll")->isEnabled());

    // The view only emits the request. New colours are given out by whoever receives it, which
    // followsSelection() checks with a real selection.
    QSignalSpy reassign(&view, &RegionsView::requestResetRegionColours);
    entry(after, "&Reassign colours")->trigger();
    QCOMPARE(reassign.count(), 1);
}

// By time the ascending order is 5, 20, 50 %, that is setup, io, solve. The labels sort
// alphabetically, which gives a different order, so a sort by the wrong column shows up.
void tst_RegionsView::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Empty: the column does not sort.
    QTest::newRow("enabled") << 0 << QStringList();
    QTest::newRow("activity") << 1 << QStringList();
    QTest::newRow("label") << 2 << QStringList({"io", "setup", "solve"});
    QTest::newRow("time") << 3 << QStringList({"setup", "io", "solve"});
    QTest::newRow("legend") << 4 << QStringList();
}

void tst_RegionsView::sorting()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The initial order: most time first.
    const QStringList initial {"solve", "io", "setup"};
    QCOMPARE(shownLabels(view), initial);
    QHeaderView *header = view.header();
    // The middle of the section is used because a press near its edge would start resizing the
    // column instead of sorting.
    const QPoint section(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                         header->height() / 2);
    for (int click = 0; click < 2; ++click) {
        const Qt::SortOrder before = header->sortIndicatorOrder();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, section);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(header->sortIndicatorSection(), column);
        // The direction after the first click depends on whether the column was already the sorted
        // one, so only the second click is required to reverse it.
        if (click == 1)
            QVERIFY(header->sortIndicatorOrder() != before);
        // The expected order follows the indicator. For time, which starts descending, the first
        // click gives setup, io, solve and the second solve, io, setup; for a column that does not
        // sort, both leave the initial order.
        QStringList expected = ascending.isEmpty() ? initial : ascending;
        if (!ascending.isEmpty() && header->sortIndicatorOrder() == Qt::DescendingOrder)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(shownLabels(view), expected);
    }
}

// The grey (32, 32, 32) is the colour of solve, the second row of the table: 16 times 2 in each
// channel. Accepting that same colour changes nothing and must not be announced.
void tst_RegionsView::colourChooser_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("choice");
    QTest::addColumn<QColor>("after");
    QTest::addColumn<int>("announcements");
    QTest::newRow("new colour") << true << QColor(Qt::red) << QColor(Qt::red) << 1;
    QTest::newRow("cancelled") << false << QColor(Qt::red) << QColor(32, 32, 32) << 0;
    QTest::newRow("same colour") << true << QColor(32, 32, 32) << QColor(32, 32, 32) << 0;
}

void tst_RegionsView::colourChooser()
{
    QFETCH(bool, accept);
    QFETCH(QColor, choice);
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy announced(shown.table.root.get(), &RegionsModelRootItem::modelItemColourChanged);
    QString title;
    QColor offered;
    // Armed before the click, because the dialog is modal and is answered while mouseClick is
    // still running. The title and the offered colour are therefore filled in when the comparisons
    // below are reached.
    answerNextModal<QColorDialog>(this, [&, accept, choice](QColorDialog *dialog) {
        title = dialog->windowTitle();
        offered = dialog->currentColor();
        dialog->setCurrentColor(choice);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, rowOf(view, "solve"), 4));
    QCOMPARE(title, QStringLiteral("Color for 'solve'"));
    QCOMPARE(offered, QColor(32, 32, 32));
    QTEST(shown.table.row("solve")->getColour(), "after");
    QTEST(int(announced.count()), "announcements");
}

// The clipboard gets the plain form as toString() gives it. Splitting a line at commas gives six
// parts for five columns, the sixth being the extra last field.
void tst_RegionsView::copyToClipboard()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    shown.table.row("io")->setEnabled(false, false);
    QApplication::clipboard()->clear();
    entry(openMenu(view, QPoint(-1, -1)), "&Copy to clipboard")->trigger();
    const QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
    QCOMPARE(text, view.toString());
    QVERIFY(text.endsWith('\n'));
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("Enabled,Activity,Label,Time,Legend,"));
    for (const QString &line : lines.mid(1))
        QCOMPARE(line.split(',').size(), 6);
    // In the view's order: most time first.
    QCOMPARE(lines.at(1), QStringLiteral("true,50.0%,solve,50,#202020,"));
    QCOMPARE(lines.at(2), QStringLiteral("false,20.0%,io,20,#101010,"));
    QCOMPARE(lines.at(3), QStringLiteral("true,5.0%,setup,5,#303030,"));
}

// In the csv form every field is quoted and a depth field leads each line. One hit of 40 is 2.5 %,
// which the time column keeps unrounded.
void tst_RegionsView::csvForm()
{
    ShownTable shown({{"solve", 20}, {"io", 1}});
    const QStringList lines = shown.view.toString(true).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(
        lines.at(0),
        QStringLiteral("\"depth\",\"Enabled\",\"Activity\",\"Label\",\"Time\",\"Legend\",\"\""));
    QCOMPARE(lines.at(1), QStringLiteral("\"0\",\"true\",\"50.0%\",\"solve\",\"50\",\"#101010\",\"\""));
    QCOMPARE(lines.at(2), QStringLiteral("\"0\",\"true\",\"2.5%\",\"io\",\"2.5\",\"#202020\",\"\""));

    // Nested rows follow their row one level deeper; the plain form indents
    // the last field.
    auto *inner = new RegionsModelItem(shown.table.phylum->fromLabel("io"), shown.table.root.get());
    // The inner row has had no hits and was not enabled, so it reads as false with no activity and
    // a time of 0. It shares the category io with the outer row of that name and so also its
    // colour.
    shown.table.row("solve")->addChild(inner);
    // The row was added behind the model's back, which signals no change of its own, so the table
    // is handed over again before it is read.
    shown.view.setData(shown.table.root.get());
    const QStringList nested = shown.view.toString(true).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(nested.size(), 4);
    QVERIFY(nested.at(1).startsWith("\"0\",\"true\",\"50.0%\",\"solve\""));
    QVERIFY(nested.at(2).startsWith("\"1\",\"false\",\"\",\"io\""));
    QVERIFY(nested.at(3).startsWith("\"0\",\"true\",\"2.5%\",\"io\""));
    const QStringList plain = shown.view.toString().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(plain.at(1), QStringLiteral("true,50.0%,solve,50,#101010,"));
    // A region's colour is its category's, wherever its row stands.
    QCOMPARE(plain.at(2), QStringLiteral("false,,io,0,#202020,  "));
}

// Hidden columns are left out of the header and the rows alike, but the extra last field stays.
// The second argument brings them back without showing them in the view.
void tst_RegionsView::hiddenColumns()
{
    ShownTable shown({{"solve", 20}});
    shown.view.setColumnHidden(1, true);
    shown.view.setColumnHidden(4, true);
    QCOMPARE(shown.view.toString(), QStringLiteral("Enabled,Label,Time,\ntrue,solve,50,\n"));
    QCOMPARE(shown.view.toString(false, true).split('\n').first(),
             QStringLiteral("Enabled,Activity,Label,Time,Legend,"));
}

void tst_RegionsView::exportWritesClipboardText()
{
    ShownTable shown({{"solve", 20}});
    const QString path = dir.filePath("one.csv");
    QStringList filters;
    QString caption;
    // The name is typed without a suffix while the test waits for one.csv, so the export has to
    // add it.
    typeIntoFileDialog(this, dir.filePath("one"), &filters, &caption);
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    QCOMPARE(caption, QStringLiteral("Export regions table"));
    QCOMPARE(filters, QStringList({"Comman Separated Values (*.csv)"}));
    // Written away from the GUI thread.
    QTRY_COMPARE(readFile(path), shown.view.toString());
    const QString text = readFile(path);
    const QStringList lines = text.split('\n');
    // The final line break gives split an empty third part, hence 3 for a header and one row.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(2).isEmpty());
    QCOMPARE(lines.at(1).split(',').size(), 6);
    QVERIFY(lines.at(1).split(',').last().isEmpty());
}

// Separators, quotes and either kind of line break force quotes around a field, and quotes inside
// it are doubled. Spaces alone do not.
void tst_RegionsView::exportQuotesFields_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::newRow("comma") << "solve, phase 2"
                           << "\"solve, phase 2\"";
    QTest::newRow("quote") << "the \"hot\" loop"
                           << "\"the \"\"hot\"\" loop\"";
    QTest::newRow("line break") << "two\nlines"
                                << "\"two\nlines\"";
    QTest::newRow("carriage return") << "two\rlines"
                                     << "\"two\rlines\"";
    QTest::newRow("plain") << "solve phase 2"
                           << "solve phase 2";
}

void tst_RegionsView::exportQuotesFields()
{
    QFETCH(QString, label);
    QFETCH(QString, field);
    ShownTable shown({{label, 20}});
    const QString path = dir.filePath("quoted.csv");
    // The data rows share this file. One left by the row before would bring up the question about
    // replacing it, which this test does not answer.
    QFile::remove(path);
    typeIntoFileDialog(this, path);
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    QTRY_COMPARE(readFile(path),
                 QStringLiteral("Enabled,Activity,Label,Time,Legend,\ntrue,50.0%,") + field
                     + QStringLiteral(",50,#101010,\n"));
}

void tst_RegionsView::exportReplacesFile()
{
    ShownTable shown({{"solve", 20}});
    const QString path = dir.filePath("old.csv");
    {
        // The block closes the file, so the old content is on disk before the export starts.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("a much longer old content that must go entirely\n");
    }
    typeIntoFileDialog(this, path);
    // The file dialog asks before replacing.
    clickNextMessageBox(this, QMessageBox::Yes);
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    QTRY_COMPARE(readFile(path), shown.view.toString());
}

// Two exports to one path are asked for back to back. Writes that ran side by side could finish in
// either order, so the file must end with the later text.
void tst_RegionsView::exportsLandInTheOrderAsked()
{
    ShownTable shown({{"solve", 20}});
    const QString path = dir.filePath("twice.csv");
    {
        // There already, so that both dialogs ask before replacing it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    typeIntoFileDialog(this, path);
    clickNextMessageBox(this, QMessageBox::Yes);
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    // The second export of the same file, of another table, asked for at
    // once: the file ends as the second one, whatever the first's write.
    shown.view.setColumnHidden(1, true);
    const QString second = shown.view.toString();
    typeIntoFileDialog(this, path);
    clickNextMessageBox(this, QMessageBox::Yes);
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    QTRY_COMPARE(readFile(path), second);
    // A late write of the first text would land after the first match, so the file is read again
    // after a short wait.
    QTest::qWait(50);
    QCOMPARE(readFile(path), second);
}

// The text is taken while the view lives, and the block then destroys view and table perhaps
// before the write is done. The export must therefore carry its own copy of the text and not reach
// back to either.
void tst_RegionsView::exportOutlivesItsView()
{
    const QString path = dir.filePath("gone.csv");
    QFile::remove(path);
    QString text;
    {
        ShownTable shown({{"solve", 20}, {"io", 5}});
        text = shown.view.toString();
        typeIntoFileDialog(this, path);
        entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    }
    // Written all the same; the view that asked is not told.
    QTRY_COMPARE(readFile(path), text);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RegionsView::cancelledExportWritesNothing()
{
    ShownTable shown({{"solve", 20}});
    // The directory may hold files of earlier tests, so the listing is compared with the one
    // before rather than expected to be empty.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    answerNextModal<QFileDialog>(this, [](QFileDialog *dialog) { dialog->reject(); });
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
}

// Both paths fail when the file is opened, whatever rights the test runs with: one has no parent
// directory, the other lies in a file system that creates no files on request.
void tst_RegionsView::unwritableExportShowsError_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing directory") << QStringLiteral("/nonexistent-strix-dir/sub/out.csv");
    // Not even the superuser creates files there.
    QTest::newRow("proc") << QStringLiteral("/proc/strix-regions.csv");
}

void tst_RegionsView::unwritableExportShowsError()
{
    QFETCH(QString, path);
    ShownTable shown({{"solve", 20}});
    typeIntoFileDialog(this, path);
    QString title;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // This answer waits for a message box and does not take the file dialog, which is answered by
    // the one armed above. The write fails away from the GUI thread, so the box comes up while
    // QTRY_COMPARE below runs the event loop.
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        defaultButton = box->standardButton(box->defaultButton());
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        box->button(QMessageBox::Ok)->click();
    });
    entry(openMenu(shown.view, QPoint(-1, -1)), "E&xport as CSV...")->trigger();
    QTRY_COMPARE(title, QStringLiteral("Export Error"));
    QCOMPARE(text,
             QStringLiteral("Could not open file for writing.\nMake sure you have write access."));
    QCOMPARE(defaultButton, QMessageBox::Ok);
    QVERIFY(!QFileInfo::exists(path));
}

// One label goes through four places with different rules: plain in the cell, the dialog title and
// the text form, ampersand doubled in the menu, and markup escaped in the tool tip.
void tst_RegionsView::labelsWithMarkupStayText()
{
    const QString label = QStringLiteral("<b>hot</b> & <i>cold</i>");
    ShownTable shown({{label, 20}});
    RegionsView &view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.model()->index(0, 2).data().toString(), label);
    // The menu shows the label as written, its ampersand not a mnemonic.
    const QList<QAction *> entries = openMenu(view, centreOf(view, 0, 2));
    // In an action text a single ampersand marks the mnemonic, so the one in the label is doubled
    // to be shown as itself; the leading one still belongs to Disable.
    QCOMPARE(entries.first()->text(),
             QStringLiteral("&Disable region '<b>hot</b> && <i>cold</i>'"));
    // The tool tip is rich text that shows the label escaped.
    const QString tip = view.model()->index(0, 2).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains("&lt;b&gt;hot&lt;/b&gt;"), qPrintable(tip));
    QVERIFY(!tip.contains(label));
    QString title;
    answerNextModal<QColorDialog>(this, [&](QColorDialog *dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, 0, 4));
    QCOMPARE(title, QStringLiteral("Color for '%1'").arg(label));
    QCOMPARE(view.toString().split('\n').at(1), QStringLiteral("true,50.0%,") + label + ",50,#101010,");
}

// The options are derived from the seed so that they mix: every third table uses csv, every fourth
// all columns, and the display mode cycles through 0 to 7. Seed 12, for instance, gives csv, all
// columns and mode 4.
void tst_RegionsView::textIsThePlainReading_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("allColumns");
    QTest::addColumn<int>("mode");
    for (quint32 seed = 1; seed <= 60; ++seed) {
        const bool csv = seed % 3 == 0;
        const bool all = seed % 4 == 0;
        const int mode = int(seed % 8);
        QTest::addRow("table %u", seed) << seed << csv << all << mode;
    }
}

// However it reads the rows, the text is the one read from the view's
// cells.
void tst_RegionsView::textIsThePlainReading()
{
    QFETCH(quint32, seed);
    QFETCH(bool, csv);
    QFETCH(bool, allColumns);
    QFETCH(int, mode);
    RandomTable table(seed);
    RegionsView view(nullptr);
    view.setData(table.root.get());
    view.setTimeDisplayMode(TimeDisplayMode::Enum(mode));
    // A second generator, so that the draws for the view's settings do not shift those the table
    // was made from.
    QRandomGenerator random(seed);
    // The duration is set on the delegate directly, without a profile. The plain reading asks the
    // same delegate, so both sides use the same value.
    qobject_cast<TimeGlyphDelegate *>(view.itemDelegateForColumn(1))->sampleDurationMs
        = random.bounded(0, 500);
    for (int column = 0; column < 5; ++column)
        view.setColumnHidden(column, random.bounded(4) == 0);
    view.sortByColumn(random.bounded(2) == 0 ? 2 : 3,
                      random.bounded(2) == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    QCOMPARE(view.toString(csv, allColumns), plainText(view, csv, allColumns));
    // The two flags come in the opposite order to toString: columns first, then csv. Both are
    // bool, so a swap compiles without a word.
    QCOMPARE(view.toStringLines(allColumns, csv), plainLines(view, csv, allColumns));
    // One row and the rows nested in it, appended at a depth of their own.
    const QAbstractItemModel *model = view.model();
    // RandomTable puts its first row at the top level, so this holds for every seed. The draw
    // below needs a row count above zero.
    QVERIFY(model->rowCount() > 0);
    // The column is random too: an index in any column has to stand for its whole row, and the
    // expected lines are read from its column 0 sibling.
    QModelIndex row = model->index(random.bounded(model->rowCount()), random.bounded(5));
    // Goes down one level at a time with even odds as long as there are children, so the start may
    // be a top-level row or a deeply nested one.
    while (model->rowCount(row.siblingAtColumn(0)) > 0 && random.bounded(2) == 0)
        row = model->index(random.bounded(model->rowCount(row.siblingAtColumn(0))), 0,
                           row.siblingAtColumn(0));
    const int depth = random.bounded(3);
    // The line that is there already must survive: this overload appends to the list and does not
    // replace it.
    QList<QStringList> lines {{"kept"}};
    view.toStringLines(row, lines, depth, allColumns, csv);
    QList<QStringList> expected {{"kept"}};
    addPlainRows(view, textColumns(view, allColumns), csv, row.siblingAtColumn(0), depth, expected);
    QCOMPARE(lines, expected);
    // An invalid index names no row, so nothing is appended, not even the rows of the top level.
    view.toStringLines(QModelIndex(), lines, depth, allColumns, csv);
    QCOMPARE(lines, expected);
}

// Twelve tables, the even seeds in the csv form.
void tst_RegionsView::anotherModelIsReadThroughItsCells_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("csv");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("table %u", seed) << seed << (seed % 2 == 0);
}

// A model other than the view's own, holding the cells a table's model
// gives, is written from its cells.
void tst_RegionsView::anotherModelIsReadThroughItsCells()
{
    QFETCH(quint32, seed);
    QFETCH(bool, csv);
    RandomTable table(seed);
    // Declared before the view so that it outlives it; setModel does not take ownership.
    QStandardItemModel cells(0, 5);
    // A std::function because the lambda calls itself to go down into the children.
    std::function<void(const RegionsModelItem &, QStandardItem *)> addRows
        = [&](const RegionsModelItem &parent, QStandardItem *under) {
              for (const RegionsModelItem *row : parent.getChildren()) {
                  QList<QStandardItem *> items;
                  auto *enabled = new QStandardItem;
                  enabled->setCheckable(true);
                  enabled->setCheckState(row->isEnabled() ? Qt::Checked : Qt::Unchecked);
                  auto *glyph = new QStandardItem;
                  // The glyph data are stored under the display role as a variant, the form in
                  // which the view's own model hands them to the painter and in which addPlainRows
                  // unpacks them.
                  glyph->setData(QVariant::fromValue(row->getTimeGlyphData()), Qt::DisplayRole);
                  auto *time = new QStandardItem;
                  time->setData(row->getPercentageOfTime(), Qt::DisplayRole);
                  auto *colour = new QStandardItem;
                  colour->setData(row->getColour(), Qt::DisplayRole);
                  items << enabled << glyph << new QStandardItem(row->getRegionName()) << time
                        << colour;
                  // Without a parent item the row goes to the top level of the model. Either way
                  // appendRow takes ownership of the items.
                  if (under)
                      under->appendRow(items);
                  else
                      cells.appendRow(items);
                  // The children go under the column 0 item, because that is where tree views and
                  // the text form look for nested rows.
                  addRows(*row, enabled);
              }
          };
    addRows(table.root->rootRow(), nullptr);
    RegionsView view(nullptr);
    view.setTimeDisplayMode(TimeDisplayMode::Seconds);
    // The view now reads a model that has no RegionsModelItem behind its indexes, so a shortcut
    // through the rows would be wrong here and the cells are the only source.
    view.setModel(&cells);
    QCOMPARE(view.toString(csv), plainText(view, csv, false));
}

// Each column of a row shows the same tool tip, that of its glyph. The arguments are the model's
// starting state: sample duration 0 and percentages, with no comparison data.
void tst_RegionsView::toolTipsAreGlyphToolTips()
{
    ShownTable shown(threeRows);
    const QAbstractItemModel *model = shown.view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString label = model->index(row, 2).data().toString();
        const QString expected = shown.table.row(label)->getTimeGlyphData().getToolTip(
            nullptr, 0, TimeDisplayMode::Percentage, TimeGlyphData::StackViewRow);
        // Two empty strings would compare equal and prove nothing, so the expected tip is checked
        // first.
        QVERIFY(!expected.isEmpty());
        for (int column = 0; column < 5; ++column)
            QCOMPARE(model->index(row, column).data(Qt::ToolTipRole).toString(), expected);
    }
}

void tst_RegionsView::destroyedTableEmptiesView()
{
    // Held apart from the view so that it can be destroyed first, the reverse of what ShownTable
    // does.
    auto table = std::make_unique<RegionsTable>(threeRows);
    RegionsView view(nullptr);
    view.setData(table->root.get());
    view.show();
    QCOMPARE(view.model()->rowCount(), 3);
    // The model watches the root through a QPointer, so the view falls back to the state without a
    // table: no rows, the header line alone and the row-changing entries disabled.
    table.reset();
    QCOMPARE(view.model()->rowCount(), 0);
    QCOMPARE(view.toString(), QStringLiteral("Enabled,Activity,Label,Time,Legend,\n"));
    QVERIFY(!entry(openMenu(view, QPoint(5, 5)), "&Reassign colours")->isEnabled());
}

// The entry was made for a row of the table as it was. After a refill that row may stand for
// something else or be gone, so the entry is disabled, while those for the whole table stay
// usable.
void tst_RegionsView::refillDisablesRowEntry()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    const QList<QAction *> entries = openMenu(view, centreOf(view, 0, 2));
    QAction *rowEntry = entries.first();
    QVERIFY(rowEntry->text().startsWith("&Disable region"));
    QVERIFY(rowEntry->isEnabled());
    // The policy hands the table back: the row entry no longer applies.
    view.setData(shown.table.root.get());
    QVERIFY(!rowEntry->isEnabled());
    rowEntry->trigger();
    // Row 0 was solve, the one with the most time, so this is the row the old entry would have
    // disabled.
    QVERIFY(shown.table.row("solve")->isEnabled());
    QVERIFY(entry(entries, "Disable a&ll")->isEnabled());
}

void tst_RegionsView::followsSelection()
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.runtimeMs = 1000;
    auto profile = ProfileGenerator::profile(options);
    profile->setFootprintTable(SamplesText::footprints({{1, {"solve"}}, {2, {"solve", "io"}}}));
    ProfilerDataSelection selection;
    RegionsView view(nullptr);
    // The connections come before setProfilerData, because the view learns of the table only
    // through the signal sent then.
    connect(&selection, &ProfilerDataSelection::regionsDataChanged, &view, &RegionsView::setData);
    connect(&selection, &ProfilerDataSelection::profilerDataSet, &view,
            &RegionsView::onProfilerDataSet);
    connect(&view, &RegionsView::requestResetRegionColours, &selection,
            &ProfilerDataSelection::resetRegionColours);
    selection.setProfilerData(profile.get());
    QStringList labels = shownLabels(view);
    // Sorted by name here, since only which regions arrive matters and not their share of time.
    labels.sort();
    QCOMPARE(labels, QStringList({"io", "solve"}));

    // Recolouring goes to the policy, which hands the table back.
    RegionsModelRootItem *table = selection.currentRegionsPolicy()->flatRegionsViewModel();
    // The row is changed directly, then the reassignment has to bring back the colour it had. The
    // pointer is used again afterwards, so the policy must refill the rows without replacing this
    // one.
    RegionsModelItem *solve = table->rootRow().findChildWithLabel("solve");
    const QColor assigned = solve->getColour();
    solve->setColour(QColor(1, 2, 3), false);
    QSignalSpy handedBack(&selection, &ProfilerDataSelection::regionsDataChanged);
    view.show();
    entry(openMenu(view, QPoint(-1, -1)), "&Reassign colours")->trigger();
    QCOMPARE(handedBack.count(), 1);
    QCOMPARE(solve->getColour(), assigned);

    // Enabling a region reaches the policy through the table's root.
    entry(openMenu(view, QPoint(-1, -1)), "Enable &all")->trigger();
    QVERIFY(selection.currentRegionsPolicy()->isAnyRegionEnabled());
}

// The tool tip in milliseconds shows which sample duration the model has. The profile lasts 1000
// ms in 4 samples, so 250 ms per sample is expected in the end.
void tst_RegionsView::sampleDurationFromSelection()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    view.setTimeDisplayMode(TimeDisplayMode::Milliseconds);
    auto tipWith = [&](int ms) {
        return shown.table.row("solve")->getTimeGlyphData().getToolTip(
            nullptr, ms, TimeDisplayMode::Milliseconds, TimeGlyphData::StackViewRow);
    };
    // If the duration made no difference to the tip, the comparisons below would pass whatever the
    // view did.
    QVERIFY(tipWith(0) != tipWith(250));
    const QModelIndex cell = view.model()->index(rowOf(view, "solve"), 2);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), tipWith(0));

    // Called by anyone else the slot does nothing.
    view.onProfilerDataSet();
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), tipWith(0));

    ProfileGenerator::Options options;
    options.samples = 4;
    options.runtimeMs = 1000;
    auto profile = ProfileGenerator::profile(options);
    ProfilerDataSelection selection;
    // Only this signal is connected, not the one that hands over tables, so the view keeps the
    // rows of ShownTable and just the duration changes.
    connect(&selection, &ProfilerDataSelection::profilerDataSet, &view,
            &RegionsView::onProfilerDataSet);
    selection.setProfilerData(profile.get());
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), tipWith(250));
}

// The selection replaces its comparison data with every profile, and with
// none left it announces no new data: the view hands the glyph painter
// nothing of the data gone, whatever it is told afterwards. (The test's
// freed memory is overwritten in the sanitizer build, where data gone that
// were handed on fail the run.)
void tst_RegionsView::endedComparisonDataAreNotHandedOn()
{
    ShownTable shown(threeRows);
    RegionsView &view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ProfileGenerator::Options options;
    options.samples = 4;
    options.runtimeMs = 1000;
    auto profile = ProfileGenerator::profile(options);
    ProfilerDataSelection selection;
    connect(&selection, &ProfilerDataSelection::alignmentPointsChangedForPSVs, &view,
            &RegionsView::setLumDiffData);
    connect(&selection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs, &view,
            &RegionsView::setRelativeSampleCursorTimeMs);
    connect(&selection, &ProfilerDataSelection::profilerDataSet, &view,
            &RegionsView::onProfilerDataSet);
    QSignalSpy announced(&selection, &ProfilerDataSelection::alignmentPointsChangedForPSVs);
    QVERIFY(selection.setProfilerData(profile.get()));
    QVERIFY(!announced.isEmpty());
    // The QPointer turns null when the object is destroyed, which lets the test see below that the
    // data are really gone.
    const QPointer<const LumDiffData> data = selection.lumDiffData();
    QVERIFY(data);
    selection.setAbsoluteCursorTimeMs(500);
    // Paints once with the data alive and a cursor set, so that the painter has had them before
    // they go.
    view.grab();

    // Cleared so that the check below covers the removal of the profile alone, not the
    // announcement made when it was set.
    announced.clear();
    QVERIFY(selection.setProfilerData(nullptr));
    QVERIFY(!data);
    QVERIFY(announced.isEmpty());
    // Each of these calls makes the view hand settings to its glyph painter again, the moment at
    // which a kept pointer to the old data would be passed on. The grab then forces a paint with
    // whatever the painter holds.
    selection.setAbsoluteCursorTimeMs(250);
    selection.setAbsoluteCursorTimeMs(-1);
    view.setTimeDisplayMode(TimeDisplayMode::Seconds);
    QVERIFY(!view.grab().isNull());
}

// Supplies main() with a QApplication, which the widgets need. The moc include follows because the
// test class with its Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_RegionsView)
#include "tst_regionsview.moc"
