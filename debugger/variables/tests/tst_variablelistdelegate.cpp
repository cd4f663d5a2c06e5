/*
 * Checks how a delegate measures, lays out, paints and hit-tests list rows whose display data is a
 * list of groups, themselves lists of text or pixmap pieces. Expected positions are worked out
 * from font metrics and 8-pixel gaps, and painted rows are compared as pixels. The layout tests
 * call layoutItems() directly, while the press and text painting tests use its rectangles to
 * choose a point or draw a reference picture. The last test puts the delegate into a real
 * QListView, where measured sizes reach the model through the event loop.
 */
#include "debugger/variables/variablelistdelegate.h"

#include "debugger/values/variableranges.h"
#include "debugger/variables/variablesparkline.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

class tst_VariableListDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for each data row, but after the
    // matching _data function has run.
    void init();
    void labelAndValueLayOutSideBySide();
    void imagesAreCentredAndOtherPiecesTakeSpace();
    void sizeHint_data();
    void sizeHint();
    void pressFindsTheGroup_data();
    void pressFindsTheGroup();
    void paintsTextInItsFonts();
    void paintsSparklineAndSelection();
    void listViewGetsMeasuredRows();

private:
    // Supplies the font the delegates measure with. Delegates given this widget live on a test's
    // stack, so they are gone before init() replaces it.
    std::unique_ptr<QWidget> m_widget;
};

namespace {

// Wrapping the list in a single QVariant keeps the group as one element of the outer list, rather
// than having its pieces merged into that list.
QVariant group(const QVariantList &pieces)
{
    return QVariant(pieces);
}

// The parameter type makes the variant hold a plain QPixmap even when a VariableSparkline is
// passed in.
QVariant pixmapPiece(const QPixmap &pixmap)
{
    return QVariant::fromValue(pixmap);
}

QFont boldOf(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

int width(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The model takes ownership of the item. The index returned is not persistent, so use it before
// the model's rows change.
QModelIndex rowOf(QStandardItemModel &model, const QVariantList &groups)
{
    auto *item = new QStandardItem;
    item->setData(groups, Qt::DisplayRole);
    model.appendRow(item);
    return item->index();
}

// The image through a PNG file, as a test reads a grabbed picture.
QImage throughPng(const QImage &image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("row.png"));
    // A failed save gives a null image, which callers can detect. The directory and its file
    // vanish on return, after the picture has been loaded.
    if (!image.save(path, "PNG"))
        return QImage();
    // Brings the loaded picture to the format blank() uses, so that a comparison depends on the
    // pixels and not on how the file was decoded.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

QImage blank(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels; without the fill, areas that nobody paints would
    // compare at random.
    image.fill(Qt::white);
    return image;
}

// Range i holds the single value i, so the values climb steadily from the first range to the last.
// paintsSparklineAndSelection() relies on this for its two corner pixels.
VariableRanges spread()
{
    VariableRanges ranges;
    ranges.ensureBuckets();
    for (int i = 0; i < VariableRanges::NUM_RANGES; ++i) {
        ranges.ranges[i].min = ranges.ranges[i].max = i;
        ranges.ranges[i].minMaxSet = true;
    }
    return ranges;
}

} // namespace

void tst_VariableListDelegate::init()
{
    m_widget = std::make_unique<QWidget>();
    QFont font = m_widget->font();
    // A size in pixels, unlike one in points, does not depend on the screen's resolution.
    // sizeHint_data() repeats this number and must change with it.
    font.setPixelSize(13);
    m_widget->setFont(font);
}

void tst_VariableListDelegate::labelAndValueLayOutSideBySide()
{
    VariableListDelegate delegate(m_widget.get());
    const QFont normal = m_widget->font();
    // An origin away from zero shows that the layout keeps the offset of the rectangle: the label
    // starts at 100 + 8 = 108 and both pieces keep y = 40 and the full height of 20.
    const QRect rect(100, 40, 400, 20);
    const VariableListDelegate::Layout layout =
            delegate.layoutItems(rect, {group({QStringLiteral("x:"), QStringLiteral("42")})});
    QCOMPARE(layout.size(), 1);
    QCOMPARE(layout.at(0).size(), 2);
    const QRect label = layout.at(0).at(0).first;
    const QRect value = layout.at(0).at(1).first;
    QCOMPARE(label, QRect(108, 40, width(normal, QStringLiteral("x:")), 20));
    // Uses x() + width() because QRect::right() is one less than that sum. The value starts 8
    // pixels after the label's end.
    QCOMPARE(value, QRect(label.x() + label.width() + 8, 40, width(boldOf(normal), QStringLiteral("42")), 20));
    QCOMPARE(layout.at(0).at(1).second.toString(), QStringLiteral("42"));

    // A value ending in ")" is still measured bold.
    const VariableListDelegate::Layout call =
            delegate.layoutItems(QRect(0, 0, 100, 10), {group({QStringLiteral("f(2)")})});
    QCOMPARE(call.at(0).at(0).first.width(), width(boldOf(normal), QStringLiteral("f(2)")));
}

void tst_VariableListDelegate::imagesAreCentredAndOtherPiecesTakeSpace()
{
    VariableListDelegate delegate(m_widget.get());
    const VariableSparkline sparkline(spread());
    const QRect rect(0, 10, 300, 30);
    // A null text and a number take 8 pixels and stay out of the layout;
    // an empty group takes its 8 as well.
    const VariableListDelegate::Layout layout = delegate.layoutItems(
            rect, {group({}), group({QString(), QVariant(7), pixmapPiece(sparkline)})});
    QCOMPARE(layout.size(), 2);
    QVERIFY(layout.at(0).isEmpty());
    // Pieces left out of the layout shift the ones after them: the pixmap is third in its group
    // but first in the layout.
    QCOMPARE(layout.at(1).size(), 1);
    // The left edge is 32: 8 for the empty group, 8 to open the second, and 8 for each of the two
    // skipped pieces. The top is 10 + 17 / 2 = 18 in integer division.
    QCOMPARE(layout.at(1).at(0).first, QRect(8 + 8 + 8 + 8, 10 + (30 - 13) / 2, 26, 13));
}

void tst_VariableListDelegate::sizeHint_data()
{
    QTest::addColumn<QVariantList>("groups");
    QTest::addColumn<int>("width");
    // Data functions run before init(), so m_widget may still be null here. The font is rebuilt
    // from a temporary widget with the same pixel size instead.
    const QFont font = [] {
        QFont f = QWidget().font();
        f.setPixelSize(13);
        return f;
    }();
    const int x = width(font, QStringLiteral("x:"));
    const int value = width(boldOf(font), QStringLiteral("42"));
    QTest::newRow("no group") << QVariantList{} << 8;
    // The result is 8 although the first group holds a text.
    QTest::newRow("last group empty") << QVariantList{group({QStringLiteral("x:")}), group({})} << 8;
    QTest::newRow("label and value")
            << QVariantList{group({QStringLiteral("x:"), QStringLiteral("42")})} << 8 + x + 8 + value + 8;
    // Splitting the two texts into groups costs 8 pixels more than the row above, since the second
    // group adds its own leading gap after the gap that follows "x:".
    QTest::newRow("two groups")
            << QVariantList{group({QStringLiteral("x:")}), group({QStringLiteral("42")})}
            << 8 + x + 8 + 8 + value + 8;
}

void tst_VariableListDelegate::sizeHint()
{
    QFETCH(QVariantList, groups);
    QFETCH(int, width);
    QStandardItemModel model;
    const QModelIndex index = rowOf(model, groups);
    VariableListDelegate delegate(m_widget.get());
    // The style option is left at its defaults, so the expected sizes can come from nothing but
    // the widget's font and the groups.
    const QSize size = delegate.actualSizeHint(QStyleOptionViewItem(), index);
    QCOMPARE(size.width(), width);
    // The height is the taller of the plain and bold fonts and does not depend on the content: a
    // row without groups gets it too.
    QCOMPARE(size.height(), qMax(QFontMetrics(m_widget->font()).height(),
                                 QFontMetrics(boldOf(m_widget->font())).height()));
}

void tst_VariableListDelegate::pressFindsTheGroup_data()
{
    QTest::addColumn<int>("piece"); // -1: between the second and third pieces of group 2
    QTest::addColumn<int>("group");
    QTest::newRow("first piece") << 0 << 0;
    QTest::newRow("second piece of the third group") << 1 << 2;
    QTest::newRow("between pieces") << -1 << -1;
}

void tst_VariableListDelegate::pressFindsTheGroup()
{
    QFETCH(int, piece);
    QFETCH(int, group);
    QStandardItemModel model;
    // The fetched int named group hides the helper function inside this test, hence the :: in
    // front of the calls.
    const QVariantList groups{
            ::group({QStringLiteral("a:"), QStringLiteral("1")}),
            ::group({QStringLiteral("b:"), QStringLiteral("2")}),
            ::group({QStringLiteral("c:"), QStringLiteral("3"), QStringLiteral("from 1 to 3")}),
    };
    const QModelIndex index = rowOf(model, groups);
    VariableListDelegate delegate(m_widget.get());
    const QRect item(50, 200, 600, 18);
    // The layout starts at the origin although the item lies at (50, 200), because the press
    // position is given relative to the item's corner.
    const VariableListDelegate::Layout layout =
            delegate.layoutItems(QRect(QPoint(0, 0), item.size()), groups);
    QPoint position;
    if (piece < 0) {
        const QRect left = layout.at(2).at(1).first;
        // Three pixels into the 8-pixel gap after "3", at half the row's height of 18, so the
        // point hits neither neighbour.
        position = QPoint(left.x() + left.width() + 3, 9);
    } else {
        // Piece 0 is looked up in the first group and piece 1 in the third, which matches the
        // group numbers 0 and 2 in the data rows.
        const QRect target = layout.at(piece == 0 ? 0 : 2).at(piece).first;
        // The far edge counts as inside.
        position = QPoint(target.right(), target.bottom());
    }
    // The spy has to exist before the press, as it records just the signals sent after its
    // creation.
    QSignalSpy clicked(&delegate, &VariableListDelegate::variableClicked);
    delegate.mousePressed(item, index, position.x(), position.y());
    if (group < 0) {
        QCOMPARE(clicked.count(), 0);
    } else {
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toModelIndex(), index);
        QCOMPARE(clicked.at(0).at(1).toInt(), group);
    }
}

void tst_VariableListDelegate::paintsTextInItsFonts()
{
    // "f(2)" is measured bold but drawn plain, "42" bold, "x:" plain: the
    // delegate's picture equals the texts drawn by hand in those fonts.
    QStandardItemModel model;
    const QVariantList groups{group({QStringLiteral("x:"), QStringLiteral("42"), QStringLiteral("f(2)")})};
    const QModelIndex index = rowOf(model, groups);
    VariableListDelegate delegate(m_widget.get());
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.palette = m_widget->palette();

    QImage painted = blank(option.rect.size());
    {
        // The inner block ends the painter before the image is read or saved.
        QPainter painter(&painted);
        painter.setPen(Qt::black);
        delegate.paint(&painter, option, index);
    }
    // The reference drawing borrows the delegate's own rectangles, so this test checks fonts,
    // alignment and colour; the positions are checked by the layout tests.
    const VariableListDelegate::Layout layout = delegate.layoutItems(option.rect, groups);
    QImage expected = blank(option.rect.size());
    {
        QPainter painter(&expected);
        painter.setPen(Qt::black);
        const QFont normal = m_widget->font();
        // The third font is plain although its rectangle was measured bold, so "f(2)" is drawn in
        // a slightly different width than it reserves.
        const QFont fonts[] = {normal, boldOf(normal), normal};
        for (int i = 0; i < 3; ++i) {
            painter.setFont(fonts[i]);
            painter.drawText(layout.at(0).at(i).first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             layout.at(0).at(i).second.toString());
        }
    }
    const QImage grabbed = throughPng(painted);
    QVERIFY(!grabbed.isNull());
    QCOMPARE(grabbed, expected.convertToFormat(QImage::Format_RGB32));
    // Something was drawn, and only inside the texts' rectangles.
    QVERIFY(grabbed != blank(option.rect.size()));
    const int end = layout.at(0).at(2).first.x() + layout.at(0).at(2).first.width();
    for (int y = 0; y < grabbed.height(); ++y) {
        // Starts two pixels past the last rectangle, leaving a small margin unchecked beside the
        // text.
        for (int x = end + 2; x < grabbed.width(); ++x)
            QCOMPARE(grabbed.pixel(x, y), qRgb(255, 255, 255));
    }
}

void tst_VariableListDelegate::paintsSparklineAndSelection()
{
    QStandardItemModel model;
    const VariableSparkline sparkline(spread());
    const QModelIndex index = rowOf(model, {group({QStringLiteral("n:"), pixmapPiece(sparkline)})});
    VariableListDelegate delegate(m_widget.get());
    QStyleOptionViewItem option;
    // Covers x from 10 to 159 and y from 5 to 29, since the last pixel is the origin plus the size
    // minus one. The checks at the end probe these limits.
    option.rect = QRect(10, 5, 150, 25);
    option.palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    option.state = QStyle::State_Selected;

    QImage painted = blank(QSize(200, 40));
    {
        QPainter painter(&painted);
        delegate.paint(&painter, option, index);
    }
    const QImage grabbed = throughPng(painted);
    const int left = 10 + 8 + width(m_widget->font(), QStringLiteral("n:")) + 8;
    // Centres 13 rows in 25: 5 + 12 / 2 = 11.
    const int top = 5 + (25 - 13) / 2;
    // The sparkline's grey ground, its lowest value at the bottom left and
    // its highest at the top right.
    QCOMPARE(grabbed.pixel(left, top), qRgb(240, 240, 240));
    // Row top + 12 is the last of the sparkline's 13 rows.
    QCOMPARE(grabbed.pixel(left + 1, top + 12), qRgb(0, 0, 0));
    QCOMPARE(grabbed.pixel(left + 24, top), qRgb(0, 0, 0));
    // The selection fills the item's rectangle and nothing outside it.
    QCOMPARE(grabbed.pixel(159, 29), qRgb(0, 0, 200));
    // Well to the right of the 26-pixel sparkline and near the top edge, so this shows the
    // selection behind the empty part of the row.
    QCOMPARE(grabbed.pixel(left + 40, 6), qRgb(0, 0, 200));
    QCOMPARE(grabbed.pixel(160, 29), qRgb(255, 255, 255));
    QCOMPARE(grabbed.pixel(9, 5), qRgb(255, 255, 255));
    QCOMPARE(grabbed.pixel(10, 30), qRgb(255, 255, 255));
}

void tst_VariableListDelegate::listViewGetsMeasuredRows()
{
    QStandardItemModel model;
    rowOf(model, {group({QStringLiteral("x:"), QStringLiteral("1")})});
    rowOf(model, {group({QStringLiteral("x:"), QStringLiteral("12345")}), group({QStringLiteral("y:")})});
    QListView view;
    view.setFont(m_widget->font());
    // The view is the delegate's parent and deletes it; setItemDelegate() does not take ownership.
    auto *delegate = new VariableListDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The measured size turns up in the model some time after the view is shown, so the test keeps
    // the event loop running for up to two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(model.index(1, 0).data(Qt::SizeHintRole).isValid(), 2000);
    const QSize second = model.index(1, 0).data(Qt::SizeHintRole).toSize();
    QCOMPARE(second, delegate->actualSizeHint(QStyleOptionViewItem(), model.index(1, 0)));
    // The second row is the wider one, with a longer value and a further group, so it sets the
    // column's width.
    QCOMPARE(delegate->sizeHintForColumn(0), second.width());
    // The view may adopt the new height in a later layout pass, hence another waiting comparison.
    QTRY_COMPARE(view.visualRect(model.index(1, 0)).height(), second.height());
}

QTEST_MAIN(tst_VariableListDelegate)
#include "tst_variablelistdelegate.moc"
