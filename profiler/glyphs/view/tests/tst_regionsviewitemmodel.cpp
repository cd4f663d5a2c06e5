/*
 * Tests a tree item model over a table of regions, and the delegate that paints its cells. The
 * tests build a RegionsTable with hit counts where one is needed, hand its root item to the model,
 * and compare what the model's indexes return with the row items. Edits go in through setData and
 * are checked on the row item, with signal spies on the root item counting the announcements. The
 * painting tests render one cell into an image and compare pixels.
 */
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/view/regionsviewitemdelegate.h"
#include "profiler/glyphs/view/regionsviewitemmodel.h"
#include "profiler/profile/words/lumnomenclature.h"

#include "regionstable.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The image of one cell painted by the delegate.
QImage paintCell(const QItemDelegate &delegate, const QModelIndex &index, bool selected)
{
    // The cell is 120 by 18 pixels at the origin, and the pixel positions in paintsSwatch depend
    // on this size.
    QImage image(120, 18, QImage::Format_ARGB32);
    // Magenta marks what the delegate leaves unpainted, so a gap in its background shows up in the
    // comparisons.
    image.fill(Qt::magenta);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Tests share no state: whatever table and model a test needs
// are its own locals. Where both are plain locals the table comes first, so the model is destroyed
// before the items it points to.
class tst_RegionsViewItemModel : public QObject
{
    Q_OBJECT

private slots:
    void passesModelTester();
    void passesModelTesterWithNestedRows();
    void withoutTable();
    void headers();
    void cells();
    void toolTipIsGlyphToolTipInEveryColumn();
    void rowBeyondTableIsInvalid();
    void checkState_data();
    void checkState();
    void colour_data();
    void colour();
    void otherEditsChangeNothing();
    void nestedRowIsEditedItself();
    void destroyedTableEmptiesModel();
    void paintsPercentage_data();
    void paintsPercentage();
    void paintsSwatch();
};

void tst_RegionsViewItemModel::passesModelTester()
{
    RegionsTable table({{"solve", 20}, {"io", 8}, {"init", 2}});
    RegionsViewItemModel model(nullptr);
    // Attached while the model is still empty, so the tester also follows the changes from empty
    // to three rows and back to empty.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRegionsTree(table.root.get());
    QCOMPARE(model.rowCount(), 3);
    model.setRegionsTree(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void tst_RegionsViewItemModel::passesModelTesterWithNestedRows()
{
    RegionsTable table({{"solve", 20}, {"io", 8}});
    // Builds the chain solve, io, solve below the top level. Labels repeat at different depths, so
    // a label alone does not identify a row.
    auto *inner = new RegionsModelItem(table.phylum->fromLabel("io"), table.root.get());
    table.row("solve")->addChild(inner);
    auto *innermost = new RegionsModelItem(table.phylum->fromLabel("solve"), table.root.get());
    inner->addChild(innermost);
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    // Attached after the tree is set, so the tester walks the nested rows as soon as it is
    // constructed.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex solve = model.index(0, 0);
    QCOMPARE(model.rowCount(solve), 1);
    const QModelIndex io = model.index(0, 0, solve);
    QCOMPARE(model.parent(io), solve);
    // The parent of a cell in any column has to be the column 0 index of the parent row. Here the
    // cell is in column 3 and its parent still equals io, which was made with column 0.
    QCOMPARE(model.parent(model.index(0, 3, io)), io);
    // The root item has no index of its own, so a top-level row has an invalid parent.
    QVERIFY(!model.parent(solve).isValid());
    // Only the first column has children, as tree views expect.
    QCOMPARE(model.rowCount(model.index(0, 2)), 0);
}

void tst_RegionsViewItemModel::withoutTable()
{
    RegionsViewItemModel model(nullptr);
    QCOMPARE(model.rowCount(), 0);
    // The column count is fixed and does not depend on a table being set, unlike the row count.
    QCOMPARE(model.columnCount(), 5);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    // An invalid index is refused with false. On a valid index setData returns true even when the
    // edit changes nothing, as otherEditsChangeNothing shows.
    QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
}

void tst_RegionsViewItemModel::headers()
{
    RegionsViewItemModel model(nullptr);
    const QStringList expected {"", "Activity", "Label", "Time", "Legend"};
    for (int section = 0; section < expected.size(); ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), expected.at(section));
    // The loop above can't tell an empty title from a missing one, since an invalid QVariant also
    // converts to an empty string. Column 0 must return a real, empty string.
    QVERIFY(model.headerData(0, Qt::Horizontal).isValid());
    // Anything else is the base class's answer.
    QCOMPARE(model.headerData(2, Qt::Vertical), QVariant(3));
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void tst_RegionsViewItemModel::cells()
{
    RegionsTable table({{"solve", 20}, {"io", 8}});
    // Disabling io gives the table one row of each check state.
    table.row("io")->setEnabled(false, false);
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    const QModelIndex solve = model.index(0, 0);
    QCOMPARE(model.data(solve, Qt::CheckStateRole), QVariant(Qt::Checked));
    QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole), QVariant(Qt::Unchecked));
    // Column 0 carries only the check box, so it has no display value, and the other way round
    // column 2 has no check state.
    QVERIFY(!model.data(solve).isValid());
    QVERIFY(!model.data(model.index(0, 2), Qt::CheckStateRole).isValid());
    QVERIFY(model.flags(solve) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable));

    const QVariant glyph = model.data(model.index(0, 1));
    QCOMPARE(glyph.userType(), qMetaTypeId<RegionsTimeGlyphData>());
    QCOMPARE(RegionsTimeGlyphData::fromVariant(glyph).totals.totalHits(), 20.0f);
    QCOMPARE(model.data(model.index(0, 2)), QVariant(QStringLiteral("solve")));
    // The type is checked separately because toFloat would also accept a number held as text. The
    // value is an unformatted percentage; the delegate adds the decimal and the percent sign.
    QCOMPARE(model.data(model.index(0, 3)).userType(), int(QMetaType::Float));
    // 20 hits give 50 and 8 hits give 20, so the share is taken of 40 hits, not of the 28 that the
    // two rows add up to.
    QCOMPARE(model.data(model.index(0, 3)).toFloat(), 50.0f);
    QCOMPARE(model.data(model.index(1, 3)).toFloat(), 20.0f);
    // The colour is delivered under the display role, and the decoration role stays empty. 16, 16,
    // 16 is the colour the row has before any edit.
    QCOMPARE(model.data(model.index(0, 4)).value<QColor>(), QColor(16, 16, 16));
    QVERIFY(!model.data(model.index(0, 2), Qt::DecorationRole).isValid());
}

void tst_RegionsViewItemModel::toolTipIsGlyphToolTipInEveryColumn()
{
    RegionsTable table({{"solve", 20}});
    LUMNomenclature words;
    RegionsViewItemModel model(&words);
    model.setRegionsTree(table.root.get());
    model.setMsSampleDuration(250);
    model.setTimeDisplayMode(TimeDisplayMode::Seconds);
    // The expected text comes from the row's own glyph data, given the same words, sample duration
    // and display mode as the model. The test therefore pins that the model passes its settings
    // on, not the wording.
    const QString expected = table.row("solve")->getTimeGlyphData().getToolTip(
        &words, 250, TimeDisplayMode::Seconds, TimeGlyphData::StackViewRow);
    QVERIFY(!expected.isEmpty());
    for (int column = 0; column < 5; ++column)
        QCOMPARE(model.data(model.index(0, column), Qt::ToolTipRole).toString(), expected);
    // A new display mode must show in the next tool tip without the tree being set again.
    model.setTimeDisplayMode(TimeDisplayMode::Percentage);
    QVERIFY(model.data(model.index(0, 2), Qt::ToolTipRole).toString() != expected);
}

void tst_RegionsViewItemModel::rowBeyondTableIsInvalid()
{
    RegionsTable table({{"solve", 20}});
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    // Has to be registered before the call that logs. The text must match exactly, including the
    // double spaces that come from streaming strings with their own spaces, and the test fails if
    // the message never arrives.
    QTest::ignoreMessage(QtDebugMsg,
                         "(RegionsViewItemModel::index) Requested row  3  but only  1 "
                         " children available");
    QVERIFY(!model.index(3, 0).isValid());
    // With five columns the valid range is 0 to 4, so 5 is the first one past the end.
    QVERIFY(!model.index(0, 5).isValid());
    QVERIFY(!model.index(0, -1).isValid());
    QVERIFY(!model.index(-1, 0).isValid());
}

void tst_RegionsViewItemModel::checkState_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("announcements");
    QTest::newRow("check a disabled row") << false << QVariant(Qt::Checked) << true << 1;
    QTest::newRow("uncheck an enabled row") << true << QVariant(Qt::Unchecked) << false << 1;
    // The value decides, not the row's state: no toggling back.
    QTest::newRow("check an enabled row") << true << QVariant(Qt::Checked) << true << 0;
    QTest::newRow("uncheck a disabled row") << false << QVariant(Qt::Unchecked) << false << 0;
    // Only Qt::Checked enables a row; every other value here disables it, including an empty
    // QVariant, which converts to 0, the value of Qt::Unchecked.
    QTest::newRow("partly checked disables")
        << true << QVariant(Qt::PartiallyChecked) << false << 1;
    QTest::newRow("no value disables") << true << QVariant() << false << 1;
    // QVariant(Qt::Checked) stores a plain int, while fromValue stores the enum type itself. Both
    // forms must be understood.
    QTest::newRow("enum value") << false << QVariant::fromValue(Qt::Checked) << true << 1;
}

void tst_RegionsViewItemModel::checkState()
{
    QFETCH(bool, enabled);
    QFETCH(QVariant, value);
    RegionsTable table({{"solve", 20}});
    table.row("solve")->setEnabled(enabled, false);
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    // The spies are created after the row is set up and the tree is set, so they count only what
    // setData causes.
    QSignalSpy announced(table.root.get(), &RegionsModelRootItem::modelItemEnabledStatusChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0, 0), value, Qt::CheckStateRole));
    QTEST(table.row("solve")->isEnabled(), "after");
    QTEST(int(announced.count()), "announcements");
    // The model does not emit dataChanged for its own edit. The change is announced by the root
    // item's signal instead.
    QCOMPARE(changed.count(), 0);
}

void tst_RegionsViewItemModel::colour_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QColor>("after");
    QTest::addColumn<int>("announcements");
    QTest::newRow("colour") << QVariant(QColor(Qt::red)) << QColor(Qt::red) << 1;
    // A string is converted to a colour, so a name or hex code works as a value.
    QTest::newRow("colour name") << QVariant(QStringLiteral("#00ff00")) << QColor(Qt::green) << 1;
    QTest::newRow("same colour") << QVariant(QColor(16, 16, 16)) << QColor(16, 16, 16) << 0;
    // 42 can't be converted to a colour, so the row ends up with an invalid QColor. That differs
    // from 16, 16, 16 and is announced once, whereas setting an equal colour is not announced.
    QTest::newRow("no colour") << QVariant(42) << QColor() << 1;
}

void tst_RegionsViewItemModel::colour()
{
    QFETCH(QVariant, value);
    RegionsTable table({{"solve", 20}});
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    QSignalSpy announced(table.root.get(), &RegionsModelRootItem::modelItemColourChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0, 4), value, Qt::DisplayRole));
    QTEST(table.row("solve")->getColour(), "after");
    QTEST(int(announced.count()), "announcements");
    QCOMPARE(changed.count(), 0);
}

void tst_RegionsViewItemModel::otherEditsChangeNothing()
{
    RegionsTable table({{"solve", 20}});
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    QSignalSpy enabled(table.root.get(), &RegionsModelRootItem::modelItemEnabledStatusChanged);
    QSignalSpy colour(table.root.get(), &RegionsModelRootItem::modelItemColourChanged);
    // Each edit misses by one condition: a colour in the wrong column, a colour under the edit
    // role instead of the display role, and a check state outside column 0. All are accepted with
    // true and ignored.
    QVERIFY(model.setData(model.index(0, 2), QColor(Qt::red), Qt::DisplayRole));
    QVERIFY(model.setData(model.index(0, 4), QColor(Qt::red), Qt::EditRole));
    QVERIFY(model.setData(model.index(0, 1), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(enabled.count() + colour.count(), 0);
    QVERIFY(table.row("solve")->isEnabled());
    QCOMPARE(table.row("solve")->getColour(), QColor(16, 16, 16));
}

void tst_RegionsViewItemModel::nestedRowIsEditedItself()
{
    RegionsTable table({{"solve", 20}, {"io", 8}});
    auto *inner = new RegionsModelItem(table.phylum->fromLabel("io"), table.root.get());
    table.row("solve")->addChild(inner);
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    // The nested row is row 0 under row 0, so a model that looked rows up by number alone would
    // edit solve instead of inner.
    const QModelIndex nested = model.index(0, 0, model.index(0, 0));
    QCOMPARE(model.modelItem(nested), inner);
    QVERIFY(model.setData(nested, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(inner->isEnabled());
    // The top-level row of the same number is left alone.
    QVERIFY(table.row("solve")->isEnabled());
    QVERIFY(model.setData(nested, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!inner->isEnabled());
    QVERIFY(table.row("solve")->isEnabled());
}

void tst_RegionsViewItemModel::destroyedTableEmptiesModel()
{
    // Held by pointer so that the table can be destroyed while the model is still alive. The
    // vector type is spelled out because make_unique can't deduce it from a braced list.
    auto table = std::make_unique<RegionsTable>(QVector<QPair<QString, int>> {{"solve", 20}});
    RegionsViewItemModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRegionsTree(table->root.get());
    // Created after setRegionsTree, so the single reset counted below is the one caused by the
    // table's destruction.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    table.reset();
    QCOMPARE(reset.count(), 1);
    QVERIFY(model.regionsTree() == nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void tst_RegionsViewItemModel::paintsPercentage_data()
{
    QTest::addColumn<int>("hits");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 20 << false << "50.0%";
    // With the share taken of 40 hits, 1 hit is 2.5 and 13 hits are 32.5, which shows that one
    // decimal is kept. Zero hits are still painted as text rather than left blank.
    QTest::newRow("one decimal") << 1 << false << "2.5%";
    QTest::newRow("selected") << 13 << true << "32.5%";
    QTest::newRow("none") << 0 << false << "0.0%";
}

void tst_RegionsViewItemModel::paintsPercentage()
{
    QFETCH(int, hits);
    QFETCH(bool, selected);
    QFETCH(QString, text);
    RegionsTable table({{"solve", hits}});
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    RegionsViewItemDelegate delegate;
    const QImage painted = paintCell(delegate, model.index(0, 3), selected);

    // What the cell must look like: its background and the text at the right.
    QImage expected(painted.size(), QImage::Format_ARGB32);
    expected.fill(Qt::magenta);
    QStyleOptionViewItem option;
    QPainter painter(&expected);
    painter.fillRect(expected.rect(),
                     option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Without a vertical flag the text sits at the top of the cell. The whole image is compared,
    // so font, alignment and colours must all match the delegate's.
    painter.drawText(expected.rect(), Qt::AlignRight, text);
    painter.end();
    QCOMPARE(painted, expected);
}

void tst_RegionsViewItemModel::paintsSwatch()
{
    RegionsTable table({{"solve", 20}});
    table.row("solve")->setColour(QColor(200, 10, 30), false);
    RegionsViewItemModel model(nullptr);
    model.setRegionsTree(table.root.get());
    RegionsViewItemDelegate delegate;
    const QImage painted = paintCell(delegate, model.index(0, 4), false);
    // The swatch is a square 20 pixels in, 1 pixel below the top, of the
    // cell's height less 2; left of it the cell's background.
    const QColor base = QStyleOptionViewItem().palette.color(QPalette::Base);
    QCOMPARE(painted.pixelColor(5, 9), base);
    // The cell is 18 high, so the swatch is 16 wide and covers x 20 to 35 and y 1 to 16. The
    // checks take a point inside, the top left corner 20, 1 and the bottom right corner 35, 16,
    // then background at x 37 and x 19.
    QCOMPARE(painted.pixelColor(20 + 8, 9), QColor(200, 10, 30));
    QCOMPARE(painted.pixelColor(20, 1), QColor(200, 10, 30));
    QCOMPARE(painted.pixelColor(20 + 15, 16), QColor(200, 10, 30));
    QCOMPARE(painted.pixelColor(20 + 17, 9), base);
    QCOMPARE(painted.pixelColor(19, 9), base);
}

// The main function made here creates the application object that fonts, palettes and painting
// rely on. The moc output is included below because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_MAIN(tst_RegionsViewItemModel)
#include "tst_regionsviewitemmodel.moc"
