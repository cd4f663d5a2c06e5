#pragma once

#include "platform/texteditor/multiindexabstractitemdelegate.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"

#include <QFont>
#include <QPointer>
#include <QStack>

class LUMNomenclature;
class QPalette;
class TimeGlyphData;
class TimeGlyphHitCounts;

// Paints activity glyphs: for the glyph data a model gives as its display
// value, one stack of category bars per pixel column over the glyph's
// samples, with the utilisation beside it. When two profiles are compared
// the glyph is stretched onto their shared display time line, with gaps
// where the other profile took longer and red marks at alignment points.
// It also maps pixel positions to samples and display times and back, with
// the same layout as the painting.
class TimeGlyphDelegate : public TextEditor::MultiIndexAbstractItemDelegate
{
    Q_OBJECT

public:
    // Where the painter is used; only the metric view differs: its glyph
    // spans the whole profile and shows the visible samples only.
    enum Location {
        MetricView = 0,
        StackView = 1,
        CodeEditor = 2,
        Unspecified = 3,
    };

    // The text area is as wide as this string.
    static const QString WIDEST_TEXT_STRING;

    explicit TimeGlyphDelegate(const LUMNomenclature *nomenclature, QObject *parent = nullptr);
    ~TimeGlyphDelegate() override;

    // Ignored while the suite setting CI_NO_TEXT_IN_TIMEGLYPHS is on.
    void setShowText(bool show);
    bool isShowingText() const { return showText; }
    void setUsingPadding(bool padding) { usingPadding = padding; }
    bool isUsingPadding() const { return usingPadding; }
    // The font of the text and the owner's font zoom in percent.
    void setFont(const QFont &font, int zoom);
    QFont font() const { return mFont; }
    void setRelativeSampleCursorTimeMs(qint64 ms) { relativeSampleCursorTimeMs = ms; }
    void setLUMNomenclature(const LUMNomenclature *wording) { nomenclature = wording; }
    void setVerticalOffsetInPixels(int offset) { verticalOffsetInPixels = offset; }
    // Factors below 1 count as 1.
    void setVerticalZoom(bool zoom, double factor);
    void setVisibleRange(const Location &where, qint64 startMs, qint64 endMs);
    void setLumDiffScalingFactors(double glyphScaling, double gapScaling, double perMs);
    // Not owned; a destroyed object counts as none.
    void setLumDiffData(const LumDiffData *data) { lumDiffData = data; }
    void setLumDiffProfile(LumDiffProfile profile) { lumDiffProfile = profile; }
    void setLumDiffDrawGaps(bool draw) { drawGaps = draw; }
    // Comparison data are set and their baseline has samples.
    bool useLumDiff() const;
    bool displayInMetricView() const { return location == MetricView; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // One glyph for several rows: their glyphs added up by kind.
    void paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                       const QList<QModelIndex> &indexes) const override;
    // The tool tips of the rows' glyphs added up by kind, under a heading
    // per kind when there is more than one.
    QString multipleIndexTooltipText(const QList<QModelIndex> &indexes) const override;

    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index, const QRect &rect, QPalette &palette,
                         bool selected) const;
    void paintTimeGlyph(QPainter *painter, const QStyleOptionViewItem &option,
                        const TimeGlyphData &glyph, const QRect &cell, QPalette &palette,
                        bool selected) const;
    void drawGlyph(QPainter &painter, int x, int y, int width, int height,
                   const TimeGlyphData &glyph) const;
    // The bars of one pixel column, filled from its bottom, the tallest
    // first; takes them off the stack.
    void drawBars(QPainter &painter, QStack<TimeGlyphDelegateHitsAccumulator::Bar> &bars, int x,
                  int y, int height) const;
    void paintGap(QPainter *painter, int x, int y, int width, int height) const;
    void drawAlignmentPoint(QPainter &painter, int x, int y, int height) const;
    void drawSampleCursor(QPainter &painter, int x, int width, int y, int height) const;
    void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
                  int textWidth, const QRect &cell, const QRect &glyphRect, QPalette &palette,
                  bool selected) const;
    // Measured once per font.
    int calculateTextWidth() const;
    QRect calculateGlyphRect(const QRect &cell, int textWidth) const;
    float percentageUtilisation(const TimeGlyphData &glyph) const;
    QString timeUtilisationString(const TimeGlyphData &glyph) const;
    // The same text of a glyph with samples, these totals and this
    // capacity, for a caller that has the totals without the glyph.
    QString timeUtilisationString(const TimeGlyphHitCounts &totals,
                                  qint64 maximumPotentialHits) const;
    // The same text appended to text, for exports of many rows.
    void appendTimeUtilisationString(QString &text, const TimeGlyphHitCounts &totals,
                                     qint64 maximumPotentialHits) const;
    // The suite setting FORCE_TIMEGLYPH_WIDTH wins when it is a whole
    // number other than 0.
    int suggestedWidth() const;

    // Positions inside a cell of a glyph with numSamples samples.
    int sampleAt(const QRect &cell, int numSamples, int x) const;
    qint64 displayTimeAt(const QRect &cell, int numSamples, int x) const;
    int offsetOfSample(const QRect &cell, int numSamples, int sample, bool relative) const;
    int offsetOfTimeMs(const QRect &cell, int numSamples, qint64 timeMs, bool relative) const;
    // The samples first .. end - 1 of the pixel column x; never empty.
    void sampleRangeForPixel(int &first, int &end, int x, int left, int width, int count) const;

    // Written by the owning views: the sample duration copied from
    // ProfilerDataSelection::msCurrentSampleDuration whenever the profile
    // changes, the mode whenever the user picks one.
    int sampleDurationMs = 0;
    TimeDisplayMode::Enum timeDisplayMode = TimeDisplayMode::Percentage;
    bool textOnRight = false;
    bool useWindowBackground = false;
    bool drawInsignificant = true;

private:
    // Fills the bars of a glyph's pixel columns.
    class ColumnBars;
    // A bar's height in pixels, zoomed.
    int barPixels(int barHeight) const;

    // Rounded to a pixel within a range far beyond any cell, and so far from
    // overflowing: the clip cuts the rest.
    static int boundedPixels(double pixels);
    const LumDiffData *comparisonData() const { return lumDiffData.data(); }
    // Gaps drawn: comparing with gaps on.
    bool drawsGaps() const;
    // The visible samples of the metric view, every sample elsewhere.
    int sampleCountUsed(int numSamples) const;
    int baseSample() const { return displayInMetricView() ? firstVisibleSample : 0; }
    // The display time span the glyph width stands for when gaps are drawn.
    qint64 displayDurationMs() const;

    bool showText = true;
    bool usingPadding = true;
    QFont mFont;
    int fontZoom = 100;
    qint64 relativeSampleCursorTimeMs = -1;
    const LUMNomenclature *nomenclature;
    int verticalOffsetInPixels = 0;
    bool verticalZoom = false;
    double verticalZoomFactor = 1.0;
    Location location = Unspecified;
    int firstVisibleSample = 0;
    int lastVisibleSample = 0;
    qint64 visibleStartMs = 0;
    qint64 visibleEndMs = 0;
    double glyphScalingFactor = 1.0;
    double gapScalingFactor = 1.0;
    double perMillisecond = 1.0;
    QPointer<const LumDiffData> lumDiffData;
    LumDiffProfile lumDiffProfile = LumDiffProfile::Current;
    bool drawGaps = true;
    // The advance of the widest text in mFont; -1 until measured.
    mutable int mTextWidth = -1;
};
