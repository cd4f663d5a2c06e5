/*
 * Paints remark cells into small images and reads single pixels back, then opens remark tooltips
 * and checks their place, size, links and signals. The delegate tests fill a Rows model, pass its
 * indexes to paintRows() and compare pixels with styleColour(64) for a success and styleColour(55)
 * for a failure. The tooltip tests construct the tip directly from a text, a set of identifiers
 * and a debug path, and watch it with signal spies or synthetic events. init() makes a Settings
 * object for each test, and a test that needs another colour scheme calls useScheme() on it before
 * painting.
 */
#include "profiler/analysis/gui/compilerremarkdelegate.h"
#include "profiler/analysis/gui/optimisationremarktooltip.h"
#include "profiler/analysis/tests/spefixture.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

using spefixture::styleColour;

namespace {

using KindTexts = QMap<RemarkKind, QString>;
// The image and the style option share this size, and the pixel positions in the tests are chosen
// for it: (8, 8) lies on the failed box's diagonal, (4, 8) and (5, 8) beside it. Another size
// needs other positions.
const QRect Cell(0, 0, 16, 16);
const QColor White(Qt::white);

// A one-column model with a remark row per add(). It owns its items, so it must outlive the
// indexes that all() hands out.
struct Rows
{
    // Takes a QVariant so that tests can store an empty value or one of the wrong type. The kind
    // goes under DisplayRole and the texts under UserRole, which stays unset when there are no
    // texts.
    void add(const QVariant &kind, const KindTexts &texts = {})
    {
        auto *item = new QStandardItem;
        item->setData(kind, Qt::DisplayRole);
        if (!texts.isEmpty())
            item->setData(QVariant::fromValue(texts), Qt::UserRole);
        model.appendRow(item);
    }
    // fromValue() keeps the enum's own type in the variant, as opposed to the string that
    // otherValueIsFailure() stores.
    void add(RemarkKind kind, const KindTexts &texts = {}) { add(QVariant::fromValue(kind), texts); }
    QList<QModelIndex> all() const
    {
        QList<QModelIndex> indexes;
        for (int row = 0; row < model.rowCount(); ++row)
            indexes << model.index(row, 0);
        return indexes;
    }
    QStandardItemModel model;
};

// Constructs a new delegate for each picture, so a scheme set just before the call is the one in
// force when the delegate is made.
QImage paintRows(const QList<QModelIndex> &indexes)
{
    QImage image(Cell.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents; the fill gives blank() a known background to compare
    // with.
    image.fill(White);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = Cell;
    CompilerRemarkDelegate delegate;
    // The qualified name makes lookup start in the base class, whose overload accepts a list of
    // indexes. A call qualified like this is not dispatched virtually.
    delegate.TextEditor::MultiIndexAbstractItemDelegate::paint(&painter, option, indexes);
    return image;
}

// One pixel that is not exactly white is enough to return false, so faint or antialiased traces
// count as paint too.
bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != White)
                return false;
    return true;
}

} // namespace

class tst_CompilerRemarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mostSevereKindWins();
    void failedBoxIsStruck();
    void boxInsideTheCell();
    void informationIsLightGrey();
    void schemeWithoutFailedStyle();
    void nothingToShow();
    void otherValueIsFailure();
    void tipGroupsByKind();
    void tooltipOpensBelowCursor();
    void tallTooltipEndsAtScreenBottom();
    void tipFitsItsRemarks_data();
    void tipFitsItsRemarks();
    void linksJump_data();
    void linksJump();
    void enterAndLeaveHighlight();
    void draggingMovesTheTooltip();

private:
    std::unique_ptr<spefixture::Settings> mSettings;
};

void tst_CompilerRemarks::init()
{
    mSettings = std::make_unique<spefixture::Settings>();
}

void tst_CompilerRemarks::cleanup()
{
    mSettings.reset();
}

// The cell covers several rows and takes the colour of the worst: Information, Success,
// Information gives the success colour, and one Failed row more gives the failure colour. The
// success sits between the others, so neither the first nor the last row decides. An empty list of
// indexes paints nothing.
void tst_CompilerRemarks::mostSevereKindWins()
{
    Rows rows;
    rows.add(RemarkKind::Information);
    rows.add(RemarkKind::Success);
    rows.add(RemarkKind::Information);
    QCOMPARE(paintRows(rows.all()).pixelColor(5, 8), styleColour(64));
    rows.add(RemarkKind::Failed);
    QCOMPARE(paintRows(rows.all()).pixelColor(5, 8), styleColour(55));
    QVERIFY(blank(paintRows({})));
}

void tst_CompilerRemarks::failedBoxIsStruck()
{
    Rows rows;
    rows.add(RemarkKind::Failed);
    const QImage image = paintRows(rows.all());
    // From the lower left to the upper right corner, in the painter's pen.
    QCOMPARE(image.pixelColor(8, 8), QColor(Qt::black));
    // Beside the diagonal the box keeps its fill. The success below shows its fill at (8, 8), so
    // the stroke belongs to failures.
    QCOMPARE(image.pixelColor(4, 8), styleColour(55));
    Rows success;
    success.add(RemarkKind::Success);
    QCOMPARE(paintRows(success.all()).pixelColor(8, 8), styleColour(64));
}

void tst_CompilerRemarks::boxInsideTheCell()
{
    Rows rows;
    rows.add(RemarkKind::Success);
    const QImage image = paintRows(rows.all());
    // Along the middle row, column 0 stays free, column 1 is the outline, and columns 2 and 13 are
    // fill.
    QCOMPARE(image.pixelColor(0, 8), White);
    QCOMPARE(image.pixelColor(2, 8), styleColour(64));
    QCOMPARE(image.pixelColor(13, 8), styleColour(64));
    // The outline on the box's edges.
    QCOMPARE(image.pixelColor(1, 8), QColor(Qt::black));
    // The outline also covers row 0, so the box touches the top of the cell while it leaves a
    // column free at the left.
    QCOMPARE(image.pixelColor(1, 0), QColor(Qt::black));
}

void tst_CompilerRemarks::informationIsLightGrey()
{
    // A default-constructed scheme: the grey must come out all the same, so it does not depend on
    // a style being defined.
    mSettings->useScheme({});
    Rows rows;
    rows.add(RemarkKind::Information);
    QCOMPARE(paintRows(rows.all()).pixelColor(5, 8), QColor(240, 240, 240));
}

// Without style 55 a failure has an invalid colour, and then not even the outline or the stroke
// may be drawn.
void tst_CompilerRemarks::schemeWithoutFailedStyle()
{
    mSettings->useScheme(spefixture::Settings::withoutStyle(55));
    Rows rows;
    rows.add(RemarkKind::Failed);
    QVERIFY(blank(paintRows(rows.all())));
    QVERIFY(!CompilerRemarkDelegate().kindToColor(RemarkKind::Failed).isValid());
    QCOMPARE(CompilerRemarkDelegate().kindToColor(RemarkKind::Success), styleColour(64));
    // Beside a success the failure still wins, and paints nothing.
    rows.add(RemarkKind::Success);
    QVERIFY(blank(paintRows(rows.all())));
}

// An item without a kind and an invalid index both have to be accepted and leave the cell white.
// The tip text is empty as well.
void tst_CompilerRemarks::nothingToShow()
{
    Rows rows;
    rows.add(QVariant());
    QVERIFY(blank(paintRows(rows.all())));
    QVERIFY(blank(paintRows({QModelIndex()})));
    QCOMPARE(CompilerRemarkDelegate().multipleIndexTooltipText(rows.all()), QString());
}

// A value that is present but is no RemarkKind is drawn like a failure, fill and stroke. This
// differs from nothingToShow(), where the value is missing.
void tst_CompilerRemarks::otherValueIsFailure()
{
    Rows rows;
    rows.add(QVariant(QStringLiteral("not a kind")));
    const QImage image = paintRows(rows.all());
    QCOMPARE(image.pixelColor(4, 8), styleColour(55));
    QCOMPARE(image.pixelColor(8, 8), QColor(Qt::black));
}

void tst_CompilerRemarks::tipGroupsByKind()
{
    Rows rows;
    rows.add(RemarkKind::Success,
             {{RemarkKind::Success, QStringLiteral("A")}, {RemarkKind::Failed, QStringLiteral("B")}});
    rows.add(RemarkKind::Failed, {{RemarkKind::Failed, QStringLiteral("C")}});
    rows.add(RemarkKind::Information);
    // Failures come first, in row order, then successes, joined without a separator: "B" from the
    // first row, "C" from the second, then "A". The key in the map decides, not the row's own
    // kind, as "B" belongs to a row marked Success. The row without texts adds nothing.
    QCOMPARE(CompilerRemarkDelegate().multipleIndexTooltipText(rows.all()), QStringLiteral("BCA"));
    // Texts of the wrong type count as none.
    Rows wrong;
    // Built by hand because Rows::add() accepts texts of the right type alone. appendRow() passes
    // the item to the model, which deletes it.
    auto *item = new QStandardItem;
    item->setData(QStringLiteral("<p>x</p>"), Qt::UserRole);
    wrong.model.appendRow(item);
    QCOMPARE(CompilerRemarkDelegate().multipleIndexTooltipText(wrong.all()), QString());
}

void tst_CompilerRemarks::tooltipOpensBelowCursor()
{
    QCursor::setPos(QPoint(200, 150));
    OptimisationRemarkToolTip tip(QStringLiteral("<p>short</p>"), {}, QStringLiteral("/a.c"));
    QVERIFY(tip.windowFlags() & Qt::Popup);
    tip.show();
    // Where the window was put; the platform may draw a frame around it.
    QCOMPARE(tip.windowHandle()->framePosition(), QCursor::pos() + QPoint(2, 16));
    // boundedTo() takes the smaller width and the smaller height, so equality means the tip is no
    // larger than its hint either way: 80 by 20 passes against a hint of 80 by 24, 90 by 20 does
    // not.
    QCOMPARE(tip.size(), tip.sizeHint().boundedTo(tip.size()));
    // Where the minimum size equals the hint, the tip must have exactly that size.
    QVERIFY(tip.minimumSize() != tip.sizeHint() || tip.size() == tip.sizeHint());
}

// The tip is constructed before the usable area shrinks, so the area has to be read when the tip
// is shown. It must then end at the bottom of that smaller area and still have its full height.
void tst_CompilerRemarks::tallTooltipEndsAtScreenBottom()
{
    QCursor::setPos(QPoint(100, 50));
    QString text;
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("<p>remark %1</p>").arg(i);
    OptimisationRemarkToolTip tip(text, {}, QStringLiteral("/a.c"));
    // A panel takes the bottom of the screen: the usable area ends above
    // the screen's own bottom.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect whole = screen->geometry();
    const QRect available(whole.topLeft(), QSize(whole.width(), whole.height() - 120));
    // The change travels through the window system's event handling, so the test waits until the
    // screen reports it before it goes on.
    QWindowSystemInterface::handleScreenGeometryChange(screen, whole, available);
    QTRY_COMPARE(screen->availableGeometry(), available);
    // As a platform whose windows adjust to a part of the screen.
    tip.setMinimumSize(1, 1);
    // The tip must get past this limit: below, its size equals the hint and its height exceeds 60.
    tip.setMaximumHeight(60);
    tip.show();
    // Gives the screen its whole area back before the checks. The expected bottom is still that of
    // the smaller area, which was in force at show().
    QWindowSystemInterface::handleScreenGeometryChange(screen, whole, whole);
    QTRY_COMPARE(screen->availableGeometry(), whole);
    QCOMPARE(tip.size(), tip.sizeHint());
    QVERIFY(tip.height() > 60 && tip.height() < available.height());
    const QRect frame(tip.windowHandle()->framePosition(), tip.size());
    // Both bottoms are top plus height minus 1, so equal values mean that the tip's last pixel row
    // is the last usable one.
    QCOMPARE(frame.bottom(), available.bottom());
    QCOMPARE(frame.x(), QCursor::pos().x() + 2);
}

void tst_CompilerRemarks::tipFitsItsRemarks_data()
{
    // The lines column counts the laid-out lines of the whole label, so the 4 of the last row
    // covers both of its paragraphs.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("one short remark")
            << QStringLiteral("<p><a href=\"v.c:15:3\">vectorization_fixed1.c:15</a> vectorized "
                              "loop [loop-vectorize]</p>")
            << 1;
    QTest::newRow("one remark of two lines")
            << QStringLiteral("<p><a href=\"v.c:15:3\">vectorization_fixed1.c:15</a> vectorized "
                              "loop (vectorization width: 4, interleaved count: 2) "
                              "[loop-vectorize]</p>")
            << 2;
    QTest::newRow("two long remarks")
            << QStringLiteral("<p><a href=\"v.c:15:3\">vectorization.c:15</a> loop not "
                              "vectorized: cannot prove it is safe to reorder floating-point "
                              "operations in this loop, which sums [loop-vectorize]</p>"
                              "<p><a href=\"v.c:15:3\">vectorization.c:15</a> the cost-model "
                              "indicates that interleaving is not beneficial for the loop "
                              "that follows here [loop-vectorize]</p>")
            << 4;
}

// The tip is as wide as its remarks up to a long line's width, not
// narrowed to a few words a line, and a pass name stays whole on its line.
void tst_CompilerRemarks::tipFitsItsRemarks()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    OptimisationRemarkToolTip tip(text, {}, QStringLiteral("/v.c"));
    // The tip is not shown here, so its size and layout are settled by hand; otherwise the label's
    // width would not be final when it is measured.
    tip.adjustSize();
    if (QLayout *layout = tip.layout())
        layout->activate();
    auto *label = tip.findChild<QLabel *>();
    QVERIFY(label);
    // The label's own rendering: its text laid out at its text width.
    QTextDocument shown;
    shown.setDefaultFont(label->font());
    // QTextDocument adds a margin of its own by default, which would narrow the text and could
    // change the line breaks.
    shown.setDocumentMargin(0);
    shown.setHtml(label->text());
    const QMargins margins = label->contentsMargins();
    // The text gets the label's width less its side margins: with 4 on either side, a label 208
    // wide leaves 200.
    shown.setTextWidth(label->width() - margins.left() - margins.right());
    // Laid out whole, not when first painted.
    QVERIFY(shown.size().height() > 0);
    int count = 0;
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        count += layout->lineCount();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // U+2060 is the word joiner, an invisible character that forbids a line break. It is
            // removed so that a name containing it still matches the plain text.
            const QString part = block.text()
                                         .mid(line.textStart(), line.textLength())
                                         .remove(QChar(0x2060));
            // A line that holds the start of a pass name must hold all of it. A break after
            // "[loop-" would leave a line that fails here.
            QVERIFY2(part.contains(QLatin1String("[loop-vectorize]"))
                             || !part.contains(QLatin1String("[loop-")),
                     qPrintable(part));
        }
    }
    QCOMPARE(count, lines);
    // The height follows the lines the width gives.
    QVERIFY(tip.height() < (lines + 2) * label->fontMetrics().lineSpacing() + 20);
}

void tst_CompilerRemarks::linksJump_data()
{
    QTest::addColumn<QString>("debugPath");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("jumps");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // A link reads file:line:column. The debug path ends with the link's file, so the jump goes to
    // the full debug path "/home/u/src/a.c".
    QTest::newRow("shown file") << "/home/u/src/a.c" << "/src/a.c:12:7" << true
                                << "/home/u/src/a.c" << 12 << 7;
    // The debug path does not end with the link's file, so the file goes out as the link has it.
    QTest::newRow("other file") << "/home/u/b.c" << "/src/a.c:12:7" << true << "/src/a.c" << 12
                                << 7;
    QTest::newRow("colon in the file") << "/b.h" << "c:/x.c:3:4" << true << "c" << 0 << 3;
    // Parts that are not numbers become 0 and do not stop the jump.
    QTest::newRow("not numbers") << "/b.c" << "/a.c:x:y" << true << "/a.c" << 0 << 0;
    QTest::newRow("two parts") << "/b.c" << "/a.c:12" << false << "" << 0 << 0;
    QTest::newRow("empty") << "/b.c" << "" << false << "" << 0 << 0;
    // There are colons enough, but no part has any text, so no signal is raised.
    QTest::newRow("colons only") << "/b.c" << ":::" << false << "" << 0 << 0;
}

void tst_CompilerRemarks::linksJump()
{
    QFETCH(QString, debugPath);
    QFETCH(QString, link);
    QFETCH(bool, jumps);
    QFETCH(QString, path);
    QFETCH(int, line);
    QFETCH(int, column);
    OptimisationRemarkToolTip tip(QStringLiteral("x"), {}, debugPath);
    QSignalSpy spy(&tip, &OptimisationRemarkToolTip::jumpTo);
    tip.linkActivated(link);
    QCOMPARE(spy.size(), jumps ? 1 : 0);
    // Leaves before spy.at(0), which would be out of range when no signal was raised.
    if (!jumps)
        return;
    QCOMPARE(spy.at(0).at(0).toString(), path);
    QCOMPARE(spy.at(0).at(1).toInt(), line);
    QCOMPARE(spy.at(0).at(2).toInt(), column);
    QCOMPARE(spy.at(0).at(3).toBool(), true);
}

void tst_CompilerRemarks::enterAndLeaveHighlight()
{
    OptimisationRemarkToolTip tip(QStringLiteral("x"), {QStringLiteral("i"), QStringLiteral("n")},
                                  QStringLiteral("/a.c"));
    QSignalSpy spy(&tip, &OptimisationRemarkToolTip::highlightIdentifiers);
    // Sent directly to the tip, so the test does not depend on where the real cursor is. Entering
    // reports the identifiers, and leaving reports an empty set in a second signal.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&tip, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tip, &leave);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).value<QSet<QString>>(), QSet<QString>({"i", "n"}));
    QVERIFY(spy.at(1).at(0).value<QSet<QString>>().isEmpty());
}

void tst_CompilerRemarks::draggingMovesTheTooltip()
{
    OptimisationRemarkToolTip tip(QStringLiteral("<p>drag me</p>"), {}, QStringLiteral("/a.c"));
    tip.show();
    auto *label = tip.findChild<QLabel *>();
    QVERIFY(label);
    QCOMPARE(label->contentsMargins(), QMargins(4, 3, 4, 3));
    QVERIFY(label->wordWrap());
    const QPoint start = tip.pos();
    // Works in global positions and maps them to the label anew for each event, because the label
    // moves along with the tip while it is dragged.
    const auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        const QPointF local = label->mapFromGlobal(global);
        QMouseEvent event(type, local, local, global, button, buttons, {});
        QApplication::sendEvent(label, &event);
    };
    // With a left margin of 4, x = 3 lies beside the text, so the press does not land on a word.
    const QPoint from = label->mapToGlobal(QPoint(3, 3));
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move has no button of its own; the held one is given in the buttons argument. The tip has
    // to follow by the same 30 and 20 pixels as the cursor.
    send(QEvent::MouseMove, from + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(tip.pos(), start + QPoint(30, 20));
    // Without a button nothing moves.
    send(QEvent::MouseMove, from + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    QCOMPARE(tip.pos(), start + QPoint(30, 20));
}

QTEST_MAIN(tst_CompilerRemarks)
#include "tst_compilerremarks.moc"
