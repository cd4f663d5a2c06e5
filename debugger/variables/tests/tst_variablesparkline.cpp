/*
 * Checks the sparkline picture pixel by pixel. Bucket lists become ranges, the sparkline drawn
 * from them is turned into text lines, and the tests compare all lines or single columns. The
 * picture has a border column on either side and 24 columns between, shared equally by the kept
 * buckets. Values map to levels 0 to 12 from the bottom, so a level sits on row 12 minus level.
 */
#include "debugger/variables/variablesparkline.h"

#include "debugger/values/variableranges.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

class tst_VariableSparkline : public QObject
{
    Q_OBJECT

private slots:
    void size();
    void emptyIsTransparent();
    void noKeptBucketIsPlainGrey();
    void threeBucketsFillEightColumnsEach();
    void equalValuesAreDotsOnTheMiddleRow();
    void notANumberBucketIsRed();
    void infiniteBounds_data();
    void infiniteBounds();
    void infiniteLowDoesNotFlattenTheOthers();
    void spanBeyondTheLargestDouble();
};

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

struct Bucket
{
    // Position in the ranges, from 0 to NUM_RANGES - 1. It sets the drawing order, but gaps
    // between positions are closed up.
    int index;
    double low;
    double high;
    // False for a bucket without numbers; low and high then play no part in the scale.
    bool numbers;
    // Turns the bucket red, even when it also holds numbers.
    bool errors;
};

// Buckets not listed keep their initial state and are not drawn. A repeated index overwrites the
// earlier entry.
VariableRanges rangesOf(const QVector<Bucket> &buckets)
{
    VariableRanges ranges;
    ranges.ensureBuckets();
    for (const Bucket &bucket : buckets) {
        VariableRange &range = ranges.ranges[bucket.index];
        range.min = bucket.low;
        range.max = bucket.high;
        range.minMaxSet = bucket.numbers;
        range.errors = bucket.errors;
    }
    return ranges;
}

// The picture read back from a PNG file, one text line per pixel row from
// the top: ' ' transparent, '.' the light grey ground, '#' black, 'r' red.
QStringList picture(const QPixmap &pixmap)
{
    // The directory is removed when the function returns; QImage has read the file into memory by
    // then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparkline.png"));
    if (!pixmap.save(path, "PNG"))
        return {QStringLiteral("not saved")};
    const QImage image(path);
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Alpha is tested first, so a fully transparent pixel counts as such whatever its
            // colour. The other tests include alpha too, so a blended pixel falls through to the
            // question mark and breaks the comparison.
            if (qAlpha(pixel) == 0)
                row += QLatin1Char(' ');
            else if (pixel == qRgb(240, 240, 240))
                row += QLatin1Char('.');
            else if (pixel == qRgb(0, 0, 0))
                row += QLatin1Char('#');
            else if (pixel == qRgb(255, 0, 0))
                row += QLatin1Char('r');
            else
                row += QLatin1Char('?');
        }
        rows.append(row);
    }
    return rows;
}

// One column of the picture, from the top.
QString column(const QStringList &rows, int x)
{
    QString text;
    for (const QString &row : rows)
        text += row.at(x);
    return text;
}

QStringList uniform(QChar c)
{
    QStringList rows;
    for (int y = 0; y < VariableSparkline::Height; ++y)
        rows.append(QString(VariableSparkline::Width, c));
    return rows;
}

} // namespace

void tst_VariableSparkline::size()
{
    QCOMPARE(VariableSparkline::Width, 26);
    QCOMPARE(VariableSparkline::Height, 13);
    QCOMPARE(VariableSparkline().size(), QSize(26, 13));
    QCOMPARE(VariableSparkline(rangesOf({{0, 1, 2, true, false}})).size(), QSize(26, 13));
}

void tst_VariableSparkline::emptyIsTransparent()
{
    QCOMPARE(picture(VariableSparkline()), uniform(QLatin1Char(' ')));
}

// Ranges without a kept bucket give the ground colour, whether or not the bucket list was set up.
// A sparkline built without ranges stays transparent instead.
void tst_VariableSparkline::noKeptBucketIsPlainGrey()
{
    QCOMPARE(picture(VariableSparkline(rangesOf({}))), uniform(QLatin1Char('.')));
    QCOMPARE(picture(VariableSparkline(VariableRanges())), uniform(QLatin1Char('.')));
}

// Indexes 2, 11 and 20 lie apart, yet the three buckets stand side by side with 24 / 3 = 8 columns
// each. Levels 9 to 12 are rows 3 to 0, a bar four rows high.
void tst_VariableSparkline::threeBucketsFillEightColumnsEach()
{
    // Scale 12 / 10: the low bucket at the bottom, 5 on row 6 from the top,
    // the last a bar from 7.5 (level 9) to 10 (level 12).
    const QStringList rows = picture(VariableSparkline(
            rangesOf({{2, 0, 0, true, false}, {11, 5, 5, true, false}, {20, 7.5, 10, true, false}})));
    const QStringList expected{
            QStringLiteral(".................########."),
            QStringLiteral(".................########."),
            QStringLiteral(".................########."),
            QStringLiteral(".................########."),
            QStringLiteral(".........................."),
            QStringLiteral(".........................."),
            QStringLiteral(".........########........."),
            QStringLiteral(".........................."),
            QStringLiteral(".........................."),
            QStringLiteral(".........................."),
            QStringLiteral(".........................."),
            QStringLiteral(".........................."),
            QStringLiteral(".########................."),
    };
    QCOMPARE(rows, expected);
}

// A span of 0 gives nothing to scale by, so every bucket sits at level 6. Each takes one column,
// which puts bucket 5 with its error flag at column 1 + 5 = 6.
void tst_VariableSparkline::equalValuesAreDotsOnTheMiddleRow()
{
    QVector<Bucket> buckets(VariableRanges::NUM_RANGES);
    for (int i = 0; i < VariableRanges::NUM_RANGES; ++i)
        buckets[i] = {i, 42, 42, true, i == 5};
    const QStringList rows = picture(VariableSparkline(rangesOf(buckets)));
    QString middle(26, QLatin1Char('#'));
    middle[0] = middle[25] = QLatin1Char('.');
    middle[6] = QLatin1Char('r');
    for (int y = 0; y < rows.size(); ++y)
        QCOMPARE(rows.at(y), y == 6 ? middle : QString(26, QLatin1Char('.')));
}

// The zeros of the second bucket must stay out of the scale. From 1 to 3 the bar fills levels 0 to
// 12; counting the 0 would make the scale 12 / 3 = 4 and start the bar at level 4.
void tst_VariableSparkline::notANumberBucketIsRed()
{
    // Two kept buckets: the numbers from column 1, the bucket of no number
    // (a red dot in the middle) from column 13.
    const QStringList rows = picture(VariableSparkline(
            rangesOf({{0, 1, 3, true, false}, {7, 0, 0, false, true}})));
    for (int x = 1; x <= 12; ++x)
        QCOMPARE(column(rows, x), QStringLiteral("#############"));
    for (int x = 13; x <= 24; ++x)
        QCOMPARE(column(rows, x), QStringLiteral("......r......"));
    QCOMPARE(column(rows, 0), QString(13, QLatin1Char('.')));
    QCOMPARE(column(rows, 25), QString(13, QLatin1Char('.')));
}

// A bucket with one infinite end is a dot at that edge, and its finite end is not drawn. With both
// ends infinite the bar fills the full height.
void tst_VariableSparkline::infiniteBounds_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("pixels");
    QTest::newRow("minus to plus infinity") << -Inf << Inf << "#############";
    QTest::newRow("from minus infinity") << -Inf << 4.0 << "............#";
    QTest::newRow("to plus infinity") << 2.0 << Inf << "#............";
}

void tst_VariableSparkline::infiniteBounds()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, pixels);
    const QStringList rows = picture(VariableSparkline(rangesOf({{0, low, high, true, false}})));
    for (int x = 1; x <= 24; ++x)
        QCOMPARE(column(rows, x), pixels);
}

// The scale is 12 / (5 - 1) = 3, which puts 1 at level 0 and 5 at level 12. The 3 in the first
// bucket would be level 6, but the infinite low end pins its dot to the bottom.
void tst_VariableSparkline::infiniteLowDoesNotFlattenTheOthers()
{
    // The finite bounds 1 to 5 set the scale; with the lowest low of minus
    // infinity every finite level would be infinity times 0.
    const QStringList rows = picture(VariableSparkline(
            rangesOf({{0, -Inf, 3, true, false}, {1, 1, 1, true, false}, {2, 5, 5, true, false}})));
    for (int x = 1; x <= 8; ++x)
        QCOMPARE(column(rows, x), QStringLiteral("............#"));
    for (int x = 9; x <= 16; ++x)
        QCOMPARE(column(rows, x), QStringLiteral("............#"));
    for (int x = 17; x <= 24; ++x)
        QCOMPARE(column(rows, x), QStringLiteral("#............"));

    // One finite value beside an infinite bucket: no span to scale by, so
    // the finite bucket sits in the middle.
    const QStringList single = picture(VariableSparkline(
            rangesOf({{0, 7, 7, true, false}, {1, 7, Inf, true, false}})));
    // Two buckets take 12 columns each, so column 1 belongs to the first and column 24 to the
    // second.
    QCOMPARE(column(single, 1), QStringLiteral("......#......"));
    QCOMPARE(column(single, 24), QStringLiteral("#............"));
}

// The largest double minus its negative overflows to infinity, and 12 / infinity is a scale of 0.
// The three values must still spread over levels 0, 6 and 12; columns 1, 9 and 17 are the first of
// each bucket.
void tst_VariableSparkline::spanBeyondTheLargestDouble()
{
    const double big = std::numeric_limits<double>::max();
    const QStringList rows = picture(VariableSparkline(
            rangesOf({{0, -big, -big, true, false}, {1, 0, 0, true, false}, {2, big, big, true, false}})));
    QCOMPARE(column(rows, 1), QStringLiteral("............#"));
    QCOMPARE(column(rows, 9), QStringLiteral("......#......"));
    QCOMPARE(column(rows, 17), QStringLiteral("#............"));
}

QTEST_MAIN(tst_VariableSparkline)
#include "tst_variablesparkline.moc"
