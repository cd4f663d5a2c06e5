#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>

struct MetricViewLegendData;

// Paints the legend cell of a metric row: the title with the baseline and
// current subtitles below it at the left, and up to four bound labels
// against the right edge. Title and subtitles shrink in small steps until
// they fit beside the labels; the size hint sizes the legend column.
class MetricViewLegendDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Loose: the width the title may take is the exemplar's (size hints);
    // Strict: what the actual cell leaves (painting).
    enum LayoutStrictness { Loose = 0, Strict = 1 };

    struct SubtitleLine
    {
        QString text;
        QRectF rect;
    };
    // The current subtitle on one line, or broken before its " (" part.
    struct CurrentSubtitleLines
    {
        SubtitleLine first;
        SubtitleLine second;
    };

    explicit MetricViewLegendDelegate(QObject *parent = nullptr);

    void setBaselineTextColour(const QColor &colour) { mBaselineTextColour = colour; }
    QColor baselineTextColour() const { return mBaselineTextColour; }
    void setMaxWidthTitleExemplar(const QString &text) { mMaxWidthTitleExemplar = text; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Scales are in (0, 1], 1 meaning unscaled.
    QFont titleFont(qreal scale, const QStyleOptionViewItem &option) const;
    QFont subtitleFont(qreal scale, const QStyleOptionViewItem &option) const;
    QFont boundFont(qreal scale, const QStyleOptionViewItem &option) const;

    QRectF titleRect(qreal scale, const QStyleOptionViewItem &option,
                     const MetricViewLegendData &data) const;
    QRectF baselineSubtitleRect(qreal scale, const QStyleOptionViewItem &option,
                                const MetricViewLegendData &data) const;
    QRectF boundRect(qreal scale, const QStyleOptionViewItem &option, const QString &text) const;
    CurrentSubtitleLines currentSubtitleRect(qreal titleScale, qreal subtitleScale,
                                             qreal boundsScale, const QStyleOptionViewItem &option,
                                             const MetricViewLegendData &data,
                                             LayoutStrictness strictness) const;
    QRectF titleAndSubtitlesRect(qreal titleScale, qreal subtitleScale, qreal boundsScale,
                                 const QStyleOptionViewItem &option,
                                 const MetricViewLegendData &data,
                                 LayoutStrictness strictness) const;

    qreal heightAvailableForTitleAndSubtitles(const QStyleOptionViewItem &option) const;
    qreal widthAvailableForTitleAndSubtitles(qreal boundsScale, const QStyleOptionViewItem &option,
                                             const MetricViewLegendData &data,
                                             LayoutStrictness strictness) const;
    qreal maxWidthForTitleAndSubtitles(qreal boundsScale, const QStyleOptionViewItem &option,
                                       const MetricViewLegendData &data,
                                       LayoutStrictness strictness) const;
    qreal widthOfBounds(qreal boundsScale, const QStyleOptionViewItem &option,
                        const MetricViewLegendData &data) const;

    qreal findTitleScalingToFit(qreal boundsScale, const QStyleOptionViewItem &option,
                                const MetricViewLegendData &data,
                                LayoutStrictness strictness) const;
    qreal findSubtitlesScalingToFit(qreal titleScale, qreal boundsScale,
                                    const QStyleOptionViewItem &option,
                                    const MetricViewLegendData &data,
                                    LayoutStrictness strictness) const;

    void drawTitleAndSubtitles(const QRectF &target, qreal titleScale, qreal subtitleScale,
                               qreal boundsScale, QPainter *painter,
                               const QStyleOptionViewItem &option, const MetricViewLegendData &data,
                               LayoutStrictness strictness) const;

private:
    enum FontKind { TitleFont = 0, SubtitleFont = 1, BoundFont = 2 };
    struct MeasuredFont
    {
        QFont font;
        QFontMetricsF metrics;
        // Text rectangles measured in this font, without margins.
        QHash<QString, QRectF> texts;
    };

    QFont makeFont(FontKind kind, qreal scale, const QStyleOptionViewItem &option) const;
    MeasuredFont &measuredFont(FontKind kind, qreal scale,
                               const QStyleOptionViewItem &option) const;
    QRectF measure(FontKind kind, qreal scale, const QStyleOptionViewItem &option,
                   const QString &text, int widthMargin) const;
    QRectF textRect(qreal scale, const QStyleOptionViewItem &option, const QString &text) const;
    void drawBounds(QPainter *painter, const QStyleOptionViewItem &option,
                    const MetricViewLegendData &data) const;

    int mLeftMargin = 10;
    int mRightMargin = 5;
    int mTopMargin = 1;
    int mBottomMargin = 1;
    int mSubtitleIndent = 20;
    int mLineSpacing = 5;
    int mTextWidthMargin = 15;
    int mBoundWidthMargin = 2;
    int mInteriorBoundGap = 1;
    QFont mSubtitleFont;
    QColor mBaselineTextColour;
    QString mMaxWidthTitleExemplar;

    // Fonts and their metrics per kind and scale, for the item font last
    // seen: the scale searches measure the same texts at the same steps.
    mutable QFont mMeasuredItemFont;
    mutable QHash<QPair<int, quint64>, MeasuredFont> mMeasuredFonts;
};
