/*
 * Decides when a value differs enough from its baseline to matter, and supplies the brushes,
 * colours and HTML tooltip tables that show such differences. A tooltip is put together by the
 * caller: start element, then section headers and rows, then end element. The start element and
 * the rows must get the same comparing flag, as it makes the table three or five columns wide.
 */
#include "profiler/profile/words/lumdiffutil.h"

#include "common/utils/htmlutil.h"

#include <QCoreApplication>
#include <QPalette>

namespace {

// HTML runs ordinary spaces together, so the gaps between columns need non-breaking ones.
const QLatin1String nbsp("&nbsp;&nbsp;&nbsp;");

} // namespace

QString LUMDiffUtil::baselineEquivalent()
{
    return QStringLiteral("~~");
}

// The larger of the two thresholds applies and has to be exceeded, not just reached: with
// thresholds 5 and 10, 110 against 100 is not significant, 111 is. Equal values never are.
bool LUMDiffUtil::significantDifference(const qint64 &value, const qint64 &baseline,
                                        const qint64 &threshold, qint64 minimumThreshold)
{
    if (value == baseline)
        return false;
    // The distance taken unsigned, so that values far apart (of opposite
    // signs near the limits) cannot overflow it.
    const quint64 distance = value > baseline ? quint64(value) - quint64(baseline)
                                              : quint64(baseline) - quint64(value);
    const qint64 limit = qMax(threshold, minimumThreshold);
    // A negative limit is tested first, since as an unsigned number it would be huge and no
    // distance could exceed it. Any difference counts then.
    return limit < 0 || distance > quint64(limit);
}

QBrush LUMDiffUtil::gapBackgroundPattern()
{
    return QBrush(QColor(QStringLiteral("#B8B8B8")), Qt::BDiagPattern);
}

QBrush LUMDiffUtil::aligmentPointGlyphPattern()
{
    return QBrush(QColor(QStringLiteral("#D1D1D1")), Qt::Dense6Pattern);
}

QBrush LUMDiffUtil::gapBackgroundSolid()
{
    return QBrush(QColor(QStringLiteral("#D1D1D1")), Qt::SolidPattern);
}

QColor LUMDiffUtil::alignmentPointColour()
{
    return QColor(QStringLiteral("#FF0000"));
}

QColor LUMDiffUtil::baselineTextColour(const QPalette &palette)
{
    return palette.brush(QPalette::Current, QPalette::PlaceholderText).color();
}

// Both parts go in with one arg call, so a "%1" within the text is left as it is. The colour is
// written as #rrggbb, without its alpha.
QString LUMDiffUtil::colourBaselineText(const QString &text, const QPalette &palette)
{
    return QStringLiteral("<font color=%1>%2</font>")
        .arg(baselineTextColour(palette).name(), text);
}

QString LUMDiffUtil::tooltipTableStartElement(bool comparing, const QPalette &palette)
{
    QString start = QStringLiteral("<table style=\"white-space:nowrap;table-layout:fixed;\">"
                                   "<tr><th></th><th></th>");
    if (comparing) {
        // The closing tag of the last header cell is part of the translated text, so each
        // translation has to keep it, along with the %1 markers for the gaps.
        start += QStringLiteral("<th>") + nbsp + QCoreApplication::translate("QObject", "Current")
            + QStringLiteral("</th><th>") + nbsp
            + colourBaselineText(QCoreApplication::translate("QObject", "Baseline"), palette)
            + QStringLiteral("</th><th>")
            + QCoreApplication::translate("QObject", "%1Change from%1<br/>baseline</th>")
                  .arg(nbsp);
    } else {
        start += QStringLiteral("<th></th>");
    }
    return start + QStringLiteral("</tr>");
}

QString LUMDiffUtil::tooltipTableEndElement()
{
    return QStringLiteral("</table>");
}

// Spans the three columns that exist with or without a comparison. Rows begin with an empty cell,
// which sets their labels in below this title.
QString LUMDiffUtil::tooltipTableSectionHeaderRow(const QString &title)
{
    return QStringLiteral("<tr><td colspan=3>") + HtmlUtil::strong(title)
        + QStringLiteral("</td></tr>");
}

QString LUMDiffUtil::tooltipTableRow(const QString &label, const QString &value, bool alignRight,
                                     bool comparing, const QString &baselineValue,
                                     const QString &change, const QPalette &palette)
{
    // Starts with a space because it follows directly on "<td".
    const QString align = alignRight ? QStringLiteral(" align=\"right\"") : QString();
    QString row = QStringLiteral("<tr><td></td><td>%1:%2</td><td%3>%4</td>")
                      .arg(label, nbsp, align, value);
    if (comparing) {
        // Without a baseline value the cell stays but holds only the gap, so the change remains in
        // its own column.
        const QString baseline =
            baselineValue.isEmpty() ? QString() : colourBaselineText(baselineValue, palette);
        row += QStringLiteral("<td%1>%2%3</td><td%1>%2%4</td>")
                   .arg(align, nbsp, baseline, change);
    }
    return row + QStringLiteral("</tr>");
}
