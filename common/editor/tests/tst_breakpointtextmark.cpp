/*
 * Checks what a line's breakpoint mark paints, and how the mark and its breakpoints are removed
 * and moved together. The painting tests mostly build the expected image by hand from the pictures
 * of BreakpointResource and compare it with the output of paintMark() pixel by pixel. Breakpoints
 * come from makeBreakpoint(), which puts them into the shared model, and initTestCase() must have
 * set the focus and g_elsewhere before that, since these decide which breakpoints are current.
 * cleanup() empties the model again, so breakpoints do not leak from one test into the next.
 */
#include "common/editor/breakpointresource.h"
#include "common/editor/breakpointtextmark.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "platform/texteditor/basetexteditorwidget.h"
#include "platform/texteditor/mimedatabase.h"
#include "testing/fakebreakpointsession.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QtTest>

namespace {

// New breakpoints belong to the focused group; the others to a group of
// other ranks.
VProcessGroup *g_elsewhere = nullptr;

Breakpoint *makeBreakpoint(SimpleBreakpoint::Type type, bool enabled, bool current = true)
{
    auto *breakpoint = new Breakpoint(QStringLiteral("/src/a.c"), 3, QString(), QString(), type);
    breakpoint->setEnabled(enabled);
    if (!current)
        breakpoint->expandToGroupBreakpoint(g_elsewhere);
    BreakpointModel::getInstance()->addBreakpoint(breakpoint, false);
    return breakpoint;
}

// The canvas starts transparent, as the expected images do, so a pixel the mark leaves alone
// compares equal. The painter is ended before the image is handed out.
QImage paintMark(const BreakpointTextMark &mark, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mark.paint(&painter, QRect(QPoint(0, 0), size));
    painter.end();
    return image;
}

// toImage() chooses its own format, and images of different formats never compare equal, so the
// picture is brought to the format used for the other images here.
QImage pixmapImage(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture drawn at (dx, 0) on a transparent canvas of that size.
QImage placed(const QPixmap &pixmap, const QSize &size, int dx)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(QPoint(dx, 0), pixmap);
    return image;
}

} // namespace

class tst_BreakpointTextMark : public QObject
{
    Q_OBJECT

private slots:
    void iconsAreCompiledIn_data();
    void iconsAreCompiledIn();
    // QtTest runs this before the other functions wherever it is declared, and cleanup() after
    // each run of a test, that is, once per data row.
    void initTestCase();
    void cleanup();
    void greyConversion_data();
    void greyConversion();
    void instancesPerSize();
    void mixedStateShowsBothBalls();
    void singleKinds_data();
    void singleKinds();
    void warnings();
    void conditionalWatchpointDrawsOnlyStar();
    void emptyRectangleDrawsNothing();
    void functionBreakpoint();
    void listsAndQueries();
    void droppedMarkRemovesBreakpoints();
    void droppedMarkKeepsBreakpointsWhenAsked();
    void markFollowsLineWithBreakpoints();

private:
    // Members are built in this order and destroyed in reverse, so the session exists for the
    // whole life of the model.
    FakeBreakpointSession m_session;
    BreakpointModel m_model;
};

void tst_BreakpointTextMark::initTestCase()
{
    // The focused group is made for rank 0 and the other one for rank 5. With no rank in common, a
    // breakpoint moved to the second group is not current.
    m_session.setFocus(m_session.addGroup(QStringLiteral("All"), CompactSet<int>(0)),
                       m_session.addProcess(0), FocusGroup);
    g_elsewhere = m_session.addGroup(QStringLiteral("Other"), CompactSet<int>(5));
}

void tst_BreakpointTextMark::cleanup()
{
    // The marks are locals of the tests and are gone by now, so none is left pointing at a
    // breakpoint that is cleared here.
    m_model.clear(false, true, SimpleBreakpoint::ALL);
}

// The grey value is (11 * red + 16 * green + 5 * blue) / 32, rounded down, as qGray() computes it:
// full red gives 2805 / 32 = 87, full green 127 and full blue 39. Alpha is carried over unchanged,
// as the half-transparent blue shows.
void tst_BreakpointTextMark::greyConversion_data()
{
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    QTest::newRow("red") << qRgba(255, 0, 0, 255) << qRgba(87, 87, 87, 255);
    QTest::newRow("green") << qRgba(0, 255, 0, 255) << qRgba(127, 127, 127, 255);
    QTest::newRow("blue half") << qRgba(0, 0, 255, 128) << qRgba(39, 39, 39, 128);
    QTest::newRow("white") << qRgba(255, 255, 255, 255) << qRgba(255, 255, 255, 255);
    QTest::newRow("transparent") << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0);
}

void tst_BreakpointTextMark::greyConversion()
{
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    // Two pixels rather than one, so a conversion that stops after the first is caught.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, in);
    image.setPixel(1, 0, in);
    BreakpointResource::convert_qimage_to_grayscale(&image);
    QCOMPARE(image.pixel(0, 0), out);
    QCOMPARE(image.pixel(1, 0), out);
}

void tst_BreakpointTextMark::instancesPerSize()
{
    BreakpointResource *fourteen = BreakpointResource::instance(14);
    // Pointers are compared: asking again for a size must return the same object, not an equal
    // one.
    QCOMPARE(BreakpointResource::instance(14), fourteen);
    QVERIFY(BreakpointResource::instance(16) != fourteen);
    QCOMPARE(fourteen->m_breakpoint_pixmap.size(), QSize(14, 14));
    // The small warning fills as large a pixmap as the breakpoint does, so the two can be drawn
    // from the same corner without working out an offset.
    QCOMPARE(fourteen->m_small_warning_pixmap.size(), QSize(14, 14));

    // A 20 × 14 rectangle paints the 14-pixel pictures.
    BreakpointTextMark mark(3);
    mark.addBreakpoint(makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true));
    const QImage painted = paintMark(mark, QSize(20, 14));
    QCOMPARE(painted, placed(fourteen->m_breakpoint_pixmap, QSize(20, 14), 0));

    const BreakpointResource *sixteen = BreakpointResource::instance(16);
    // Addresses are compared, so break_pixmap() has to return a reference to the resource's own
    // pixmap. A set first flag still gives the one noncurrent picture, and a set second flag still
    // gives the full breakpoint picture; the tracepoint has a small disabled form for both flags
    // together.
    QCOMPARE(&sixteen->break_pixmap(BreakpointResource::NonCurrentKind, true, false),
             &sixteen->m_noncurrent_pixmap);
    QCOMPARE(&sixteen->break_pixmap(BreakpointResource::TracepointKind, true, true),
             &sixteen->m_small_tracepoint_disabled_pixmap);
    QCOMPARE(&sixteen->break_pixmap(BreakpointResource::TracepointKind, false, false),
             &sixteen->m_tracepoint_pixmap);
    QCOMPARE(&sixteen->break_pixmap(BreakpointResource::BreakpointKind, false, true),
             &sixteen->m_breakpoint_pixmap);
    // The disabled pictures are the grey forms of the coloured ones.
    QImage grey = pixmapImage(sixteen->m_breakpoint_pixmap);
    // Applies the same conversion that greyConversion() checks with plain colours, this time to a
    // real picture.
    BreakpointResource::convert_qimage_to_grayscale(&grey);
    QCOMPARE(pixmapImage(sixteen->m_breakpoint_disabled_pixmap), grey);
}

// With an enabled and a disabled breakpoint on one line, both pictures are shown, shifted apart so
// that neither hides the other completely.
void tst_BreakpointTextMark::mixedStateShowsBothBalls()
{
    const QSize size(20, 20);
    const BreakpointResource *resource = BreakpointResource::instance(20);
    BreakpointTextMark mark(3);
    mark.addBreakpoint(makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true));
    mark.addBreakpoint(makeBreakpoint(SimpleBreakpoint::BREAKPOINT, false));

    QImage expected(size, QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        // The order matters: the disabled picture goes down first, 4 pixels to the left, and the
        // enabled one covers it where they overlap. The leftmost 4 columns of the disabled picture
        // fall outside the canvas.
        painter.drawPixmap(QPoint(-4, 0), resource->m_breakpoint_disabled_pixmap);
        painter.drawPixmap(QPoint(4, 0), resource->m_breakpoint_pixmap);
    }
    const QImage painted = paintMark(mark, size);
    QCOMPARE(painted, expected);
    // Not simply the red ball where it would be alone.
    QVERIFY(painted != placed(resource->m_breakpoint_pixmap, size, 0));
}

// The numbers in the first column are cast to SimpleBreakpoint::Type by the test; in these rows 0
// gives a breakpoint and 2 a tracepoint. An empty second name means that one picture is expected.
void tst_BreakpointTextMark::singleKinds_data()
{
    QTest::addColumn<QList<int>>("types");    // of current enabled breakpoints
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("tracepoint alone") << QList<int>{2} << true << "tracepoint" << "";
    QTest::newRow("breakpoint and tracepoint") << QList<int>{0, 2} << true << "breakpoint"
                                               << "smallTracepoint";
    QTest::newRow("other processes") << QList<int>{0} << false << "noncurrent" << "";
}

void tst_BreakpointTextMark::singleKinds()
{
    QFETCH(QList<int>, types);
    QFETCH(bool, current);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const BreakpointResource *resource = BreakpointResource::instance(16);
    // Rows refer to pictures by name and the names are resolved here. A row with a name missing
    // from this map would dereference a null pointer below, so new names must be added in both
    // places.
    const QMap<QString, const QPixmap *> pictures{
        {QStringLiteral("tracepoint"), &resource->m_tracepoint_pixmap},
        {QStringLiteral("breakpoint"), &resource->m_breakpoint_pixmap},
        {QStringLiteral("smallTracepoint"), &resource->m_small_tracepoint_pixmap},
        {QStringLiteral("noncurrent"), &resource->m_noncurrent_pixmap}};
    BreakpointTextMark mark(3);
    for (int type : types)
        mark.addBreakpoint(makeBreakpoint(SimpleBreakpoint::Type(type), true, current));
    QImage expected(16, 16, QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, *pictures.value(first));
        // The second picture goes over the first at the same corner, which is why a tracepoint
        // beside a breakpoint uses its small form.
        if (!second.isEmpty())
            painter.drawPixmap(0, 0, *pictures.value(second));
    }
    QCOMPARE(paintMark(mark, QSize(16, 16)), expected);
}

// The size of the warning depends on what lies under it: alone or over a non-current breakpoint it
// is the full picture, over a current breakpoint the small one.
void tst_BreakpointTextMark::warnings()
{
    const BreakpointResource *resource = BreakpointResource::instance(16);
    BreakpointTextMark onlyWarning(3);
    onlyWarning.addWarning(QStringLiteral("w"));
    QCOMPARE(paintMark(onlyWarning, QSize(16, 16)),
             placed(resource->m_warning_pixmap, QSize(16, 16), 0));

    BreakpointTextMark both(3);
    both.addBreakpoint(makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true));
    both.addWarning(QStringLiteral("w"));
    QImage expected = placed(resource->m_breakpoint_pixmap, QSize(16, 16), 0);
    {
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, resource->m_small_warning_pixmap);
    }
    QCOMPARE(paintMark(both, QSize(16, 16)), expected);

    BreakpointTextMark elsewhere(3);
    elsewhere.addBreakpoint(makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true, false));
    elsewhere.addWarning(QStringLiteral("w"));
    expected = placed(resource->m_noncurrent_pixmap, QSize(16, 16), 0);
    {
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, resource->m_warning_pixmap);
    }
    QCOMPARE(paintMark(elsewhere, QSize(16, 16)), expected);
}

void tst_BreakpointTextMark::conditionalWatchpointDrawsOnlyStar()
{
    const BreakpointResource *resource = BreakpointResource::instance(16);
    BreakpointTextMark mark(3);
    Breakpoint *watchpoint = makeBreakpoint(SimpleBreakpoint::WATCHPOINT, true);
    // The hit count limit is what makes the watchpoint conditional. The check after it separates a
    // failed setup from a wrong picture.
    watchpoint->setHitCountLimit(0, 1, 2);
    QVERIFY(watchpoint->isConditional());
    mark.addBreakpoint(watchpoint);
    // The star is expected on an otherwise transparent canvas: the watchpoint adds no ball of its
    // own.
    QCOMPARE(paintMark(mark, QSize(16, 16)),
             placed(resource->m_conditional_pixmap, QSize(16, 16), 0));
}

void tst_BreakpointTextMark::emptyRectangleDrawsNothing()
{
    BreakpointTextMark mark(3);
    // Gives the mark something to draw, so that a blank image can be put down to the rectangles
    // alone.
    mark.addWarning(QStringLiteral("w"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mark.paint(&painter, QRect(0, 0, 0, 4));
    // A negative height has to be treated like a zero one.
    mark.paint(&painter, QRect(0, 0, 4, -1));
    painter.end();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
}

void tst_BreakpointTextMark::functionBreakpoint()
{
    // Passed as a variable and checked again after the call: for a plain function name the request
    // for the address form must still stand.
    bool useAddress = true;
    QCOMPARE(BreakpointResource::getFunctionBreakpoint(QStringLiteral("main"), useAddress),
             QStringLiteral("*(&main)"));
    QVERIFY(useAddress);
    useAddress = false;
    QCOMPARE(BreakpointResource::getFunctionBreakpoint(QStringLiteral("main"), useAddress),
             QStringLiteral("main"));
}

void tst_BreakpointTextMark::listsAndQueries()
{
    BreakpointTextMark mark(3);
    QVERIFY(mark.hasNothingToDisplay());
    // By default a mark takes its breakpoints along when it is removed; callers that want to keep
    // them must clear this flag first.
    QVERIFY(mark.m_removeBreakpointsWhenRemoved);
    QVERIFY(!mark.clickable());
    Breakpoint *breakpoint = makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true);
    mark.addBreakpoint(breakpoint);
    mark.addWarning(QStringLiteral("w1"));
    mark.addWarning(QStringLiteral("w2"));
    QVERIFY(mark.hasBreakpoint());
    QVERIFY(mark.hasWarning());
    QCOMPARE(mark.breakpoints(), QList<Breakpoint *>{breakpoint});
    QCOMPARE(mark.warnings(), (QStringList{QStringLiteral("w1"), QStringLiteral("w2")}));
    // Clearing empties the mark's own lists and nothing more, so the breakpoint is still in the
    // model afterwards, unlike after removedFromEditor().
    mark.clearBreakpoints();
    mark.clearWarnings();
    QVERIFY(mark.hasNothingToDisplay());
    QVERIFY(m_model.getBreakpoints().contains(breakpoint));
}

void tst_BreakpointTextMark::droppedMarkRemovesBreakpoints()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    QPointer<Breakpoint> breakpoint = makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true);
    QSignalSpy removed(model, &BreakpointModel::breakpointRemoved);
    breakpoint->add(false);
    // The expected command is put together now because it needs the id, and the breakpoint no
    // longer exists once the mark has been removed.
    const QString deleted = QStringLiteral("delete breakpoint 0 %1").arg(breakpoint->getId());
    BreakpointTextMark mark(3);
    mark.addBreakpoint(breakpoint);
    mark.removedFromEditor();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(m_session.commands.last(), deleted);
    // No event loop has run since the removal, so the breakpoint must have been deleted at once
    // and not by deleteLater().
    QVERIFY(breakpoint.isNull());
    QVERIFY(model->getBreakpoints().isEmpty());
}

void tst_BreakpointTextMark::droppedMarkKeepsBreakpointsWhenAsked()
{
    BreakpointModel *model = BreakpointModel::getInstance();
    Breakpoint *breakpoint = makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true);
    BreakpointTextMark mark(3);
    // Has to be set before removedFromEditor(), which is where it is read.
    mark.m_removeBreakpointsWhenRemoved = false;
    mark.addBreakpoint(breakpoint);
    mark.removedFromEditor();
    QVERIFY(model->getBreakpoints().contains(breakpoint));
}

void tst_BreakpointTextMark::markFollowsLineWithBreakpoints()
{
    TextEditor::MimeDatabase mimes;
    TextEditor::BaseTextEditorWidget editor(&mimes);
    editor.open({QStringLiteral("a\nb\nc\nd")}, QStringLiteral("/src/a.c"));
    Breakpoint *breakpoint = makeBreakpoint(SimpleBreakpoint::BREAKPOINT, true);
    BreakpointTextMark mark(3);
    mark.addBreakpoint(breakpoint);
    QVERIFY(editor.addMark(&mark));
    QTextCursor(editor.document()).insertText(QStringLiteral("new\n"));
    QCOMPARE(mark.lineNumber(), 4);
    QCOMPARE(breakpoint->getEditedSourceLine(), 4);

    // Deleting the line drops the mark and, with it, the breakpoint.
    QPointer<Breakpoint> guard = breakpoint;
    QTextCursor cursor(editor.document()->findBlockByNumber(3));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QVERIFY(guard.isNull());
    // The mark object itself is a local and lives on, but it must no longer be attached to the
    // editor.
    QVERIFY(!mark.markableInterface());
}

// The first column is an index into the arrays of the test below, so the rows and both arrays have
// to keep the same order.
void tst_BreakpointTextMark::iconsAreCompiledIn_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QSize>("size");
    QTest::newRow("breakpoint") << 0 << QSize(16, 16);
    QTest::newRow("conditional breakpoint") << 1 << QSize(16, 16);
    QTest::newRow("tracepoint") << 2 << QSize(16, 16);
    QTest::newRow("conditional tracepoint") << 3 << QSize(16, 16);
    QTest::newRow("add breakpoint") << 4 << QSize(22, 22);
    QTest::newRow("add tracepoint") << 5 << QSize(22, 22);
}

void tst_BreakpointTextMark::iconsAreCompiledIn()
{
    QFETCH(int, which);
    QFETCH(QSize, size);
    QIcon *const icons[] = {BreakpointResource::breakpointIcon(false),
                            BreakpointResource::breakpointIcon(true),
                            BreakpointResource::tracepointIcon(false),
                            BreakpointResource::tracepointIcon(true),
                            BreakpointResource::addBreakpointIcon(),
                            BreakpointResource::addTracepointIcon()};
    QIcon *icon = icons[which];
    QVERIFY(icon && !icon->isNull());
    // One size in the list means one picture per icon, with no scaled variants.
    QCOMPARE(icon->availableSizes(), QList<QSize>{size});
    // One icon for the life of the program.
    QIcon *const again[] = {BreakpointResource::breakpointIcon(false),
                            BreakpointResource::breakpointIcon(true),
                            BreakpointResource::tracepointIcon(false),
                            BreakpointResource::tracepointIcon(true),
                            BreakpointResource::addBreakpointIcon(),
                            BreakpointResource::addTracepointIcon()};
    QCOMPARE(again[which], icon);
    // No two of them are alike.
    for (int other = 0; other < 6; ++other) {
        // Pixels are compared, since two separate icon objects could still show the same picture.
        if (other != which)
            QVERIFY(icons[other]->pixmap(size).toImage() != icon->pixmap(size).toImage());
    }
}

QTEST_MAIN(tst_BreakpointTextMark)
#include "tst_breakpointtextmark.moc"
