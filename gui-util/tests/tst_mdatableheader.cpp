#include "gui-util/mdatableheader.h"
#include "paintrecorder.h"

#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleOption>
#include <QtTest>

namespace {

// The texts drawn in one band (a range of y for the top header), ordered
// by x; a line's name comes first, above its first label.
QStringList labelsIn(const QVector<PaintRecorder::Text> &texts, int top, int bottom)
{
    QVector<PaintRecorder::Text> band;
    for (const auto &t : texts) {
        if (t.pos.y() >= top && t.pos.y() <= bottom)
            band.append(t);
    }
    std::sort(band.begin(), band.end(), [](const auto &a, const auto &b) {
        return a.pos.x() != b.pos.x() ? a.pos.x() < b.pos.x() : a.pos.y() < b.pos.y();
    });
    QStringList out;
    for (const auto &t : band)
        out << t.text;
    return out;
}

qreal xOf(const QVector<PaintRecorder::Text> &texts, const QString &text, int top, int bottom)
{
    for (const auto &t : texts) {
        if (t.text == text && t.pos.y() >= top && t.pos.y() <= bottom)
            return t.pos.x();
    }
    return -1000;
}

// Records the rectangles of the header sections it is asked to draw.
class SectionRecordingStyle : public QProxyStyle
{
public:
    mutable QVector<QRect> sections;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_HeaderSection)
            sections << option->rect;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

class tst_MDATableHeader : public QObject
{
    Q_OBJECT

private slots:
    void noLinesTakesNoRoom();
    void leftHeaderOneLine();
    void twoLineLabels();
    void hiddenBlockNotPainted();
    void outerLabelStaysAtEdge();
    void offsetClippedWhenContentShort();
    void emptyLineSkipped();
    void positionsClamped();
    void longBlocksReachStyleCut();
    void zeroSectionSizePaintsNothing();
};

void tst_MDATableHeader::noLinesTakesNoRoom()
{
    MDATableHeader header(10, nullptr);
    QCOMPARE(header.fixedExtent(), 0);
    QCOMPARE(header.sizeHint(), QSize(200, 0));
    header.setNumLines(0);
    QCOMPARE(header.fixedExtent(), 0);
    header.resize(100, 10);
    QVERIFY(PaintRecorder::record(&header).isEmpty());
}

void tst_MDATableHeader::leftHeaderOneLine()
{
    MDATableHeader header(10, nullptr);
    header.setOrientation(Qt::Vertical);
    QSignalSpy extentSpy(&header, &MDATableHeader::fixedExtentChanged);
    header.setNumLines(1);
    header.setLineNameAndBounds(0, QStringLiteral("i"), 0, 9);
    const int fontHeight = header.fontMetrics().height();
    QCOMPARE(header.sectionSize(), fontHeight < 14 ? 20 : fontHeight + 6);
    QVERIFY(header.fixedExtent() >= 40);
    QVERIFY(!extentSpy.isEmpty());
    QCOMPARE(extentSpy.last().at(0).toInt(), header.fixedExtent());
    QCOMPARE(header.sizeHint(), QSize(header.fixedExtent(), 10 * header.sectionSize()));
}

void tst_MDATableHeader::twoLineLabels()
{
    MDATableHeader header(6, nullptr);
    header.setNumLines(2);
    header.setLineNameAndBounds(0, QStringLiteral("j"), 0, 2);
    header.setLineNameAndBounds(1, QStringLiteral("k"), 5, 6);
    header.resize(200, header.fixedExtent());
    const int band = header.fixedExtent() / 2;
    const auto texts = PaintRecorder::record(&header);
    // Line 1 is the outer band (top), line 0 the band next to the cells.
    QCOMPARE(labelsIn(texts, band, 2 * band), (QStringList{"j", "0", "1", "2", "0", "1", "2"}));
    QCOMPARE(labelsIn(texts, 0, band - 1), (QStringList{"k", "5", "6"}));
}

void tst_MDATableHeader::hiddenBlockNotPainted()
{
    MDATableHeader header(6, nullptr);
    header.setNumLines(2);
    header.setLineNameAndBounds(0, QString(), 0, 2);
    header.setLineNameAndBounds(1, QString(), 5, 6);
    header.resize(200, header.fixedExtent());
    header.hideSections(3, 5);
    QVERIFY(header.isSectionHidden(3, 5));
    const int band = header.fixedExtent() / 2;
    const auto texts = PaintRecorder::record(&header);
    QCOMPARE(labelsIn(texts, band, 2 * band), (QStringList{"0", "1", "2"}));
    QCOMPARE(labelsIn(texts, 0, band - 1), (QStringList{"5"}));
    QCOMPARE(header.headerWidth(), qint64(60));
}

// An outer block that starts before the visible edge keeps its label at the
// edge, but never beyond the start of its last section.
void tst_MDATableHeader::outerLabelStaysAtEdge()
{
    MDATableHeader header(6, nullptr);
    header.setNumLines(2);
    header.setLineNameAndBounds(0, QString(), 0, 2);
    header.setLineNameAndBounds(1, QString(), 5, 6);
    header.resize(50, header.fixedExtent());
    const int band = header.fixedExtent() / 2;
    const qreal atStart = xOf(PaintRecorder::record(&header), QStringLiteral("5"), 0, band - 1);
    QVERIFY(atStart > -1000);
    header.setOffset(25);
    QCOMPARE(header.offset(), 25);
    QCOMPARE(xOf(PaintRecorder::record(&header), QStringLiteral("5"), 0, band - 1), atStart);
    header.setOffset(45);
    QCOMPARE(xOf(PaintRecorder::record(&header), QStringLiteral("5"), 0, band - 1), atStart - 5);
    // Line 0 scrolls with the content: section 2 starts at 40 - 45.
    const qreal line0 = xOf(PaintRecorder::record(&header), QStringLiteral("2"), band, 2 * band);
    header.setOffset(0);
    QCOMPARE(xOf(PaintRecorder::record(&header), QStringLiteral("2"), band, 2 * band), line0 + 45);
}

void tst_MDATableHeader::offsetClippedWhenContentShort()
{
    MDATableHeader header(3, nullptr);
    header.show();
    header.resize(200, 20);
    header.setOffset(30);
    QCOMPARE(header.offset(), 0);
    header.setCount(100);
    header.setOffset(30);
    QCOMPARE(header.offset(), 30);
    header.setCount(3);
    header.resize(201, 20);
    QCOMPARE(header.offset(), 0);
}

// A line whose extent is empty must neither divide by zero nor paint, and
// the lines after it have nothing to show either.
void tst_MDATableHeader::emptyLineSkipped()
{
    MDATableHeader header(6, nullptr);
    header.setNumLines(3);
    header.setLineNameAndBounds(0, QStringLiteral("a"), 0, 2);
    header.setLineNameAndBounds(1, QStringLiteral("b"), 4, 3);
    header.setLineNameAndBounds(2, QStringLiteral("c"), -9, -20);
    header.resize(200, header.fixedExtent());
    const auto texts = PaintRecorder::record(&header);
    QStringList all;
    for (const auto &t : texts)
        all << t.text;
    QCOMPARE(all.count(QStringLiteral("b")), 0);
    QCOMPARE(all.count(QStringLiteral("c")), 0);
    QCOMPARE(all.count(QStringLiteral("a")), 1);
}

void tst_MDATableHeader::positionsClamped()
{
    MDATableHeader header(1000000000000LL, nullptr);
    QCOMPARE(header.headerWidth(), MDATableHeader::MaxCoordinate);
    QCOMPARE(header.sectionPos(999999999999LL), MDATableHeader::MaxCoordinate);
    QCOMPARE(header.sectionAt(-1), qint64(-1));
    QCOMPARE(header.sectionAt(45), qint64(2));
    header.hideSections(0, 999999999990LL);
    QCOMPARE(header.headerWidth(), qint64(9 * 20));
    QCOMPARE(header.sectionAt(0), qint64(999999999991LL));
    QCOMPARE(header.sectionAt(9 * 20), qint64(-1));
    header.clear();
    QCOMPARE(header.count(), qint64(0));
    QVERIFY(!header.isSectionHidden(5));
}

// An outer line's block may be far longer than the screen; the style is
// handed only what lies about the header, never a rectangle it could not
// make a pixmap of.
void tst_MDATableHeader::longBlocksReachStyleCut()
{
    SectionRecordingStyle style;
    MDATableHeader header(1000000000LL, nullptr);
    header.setStyle(&style);
    header.setNumLines(2);
    header.setLineNameAndBounds(0, QStringLiteral("i"), 0, 99999999);
    header.setLineNameAndBounds(1, QStringLiteral("j"), 0, 9);
    header.resize(300, header.fixedExtent());
    const auto texts = PaintRecorder::record(&header);
    QVERIFY(!style.sections.isEmpty());
    for (const QRect &r : qAsConst(style.sections)) {
        // (A line's name spans the header and 4 pixels more.)
        QVERIFY2(r.left() >= -2 && r.right() <= header.width() + 4,
                 qPrintable(QStringLiteral("%1..%2").arg(r.left()).arg(r.right())));
    }
    const int bandHeight = header.fixedExtent() / 2;
    QCOMPARE(labelsIn(texts, 0, bandHeight - 1).mid(0, 2), QStringList({QStringLiteral("j"), QStringLiteral("0")}));
    style.sections.clear();
    header.setOffset(1000000);
    PaintRecorder::record(&header);
    QVERIFY(!style.sections.isEmpty());
    for (const QRect &r : qAsConst(style.sections))
        QVERIFY(r.left() >= -2 && r.right() <= header.width() + 4);
}

// Sections of no size take no room: a header of a trillion of them paints
// nothing at once instead of walking every block.
void tst_MDATableHeader::zeroSectionSizePaintsNothing()
{
    MDATableHeader header(1000000000000LL, nullptr);
    header.setNumLines(1);
    header.setLineNameAndBounds(0, QStringLiteral("i"), 0, 999999999999LL);
    header.resize(300, header.fixedExtent());
    header.resizeSections(0);
    QCOMPARE(header.headerWidth(), qint64(0));
    QVERIFY(PaintRecorder::record(&header).isEmpty());
    header.resizeSections(20);
    QCOMPARE(labelsIn(PaintRecorder::record(&header), 0, header.fixedExtent()).mid(0, 3),
             (QStringList{"i", "0", "1"}));
}

QTEST_MAIN(tst_MDATableHeader)
#include "tst_mdatableheader.moc"
