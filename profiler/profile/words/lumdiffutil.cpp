#include "profiler/profile/words/lumdiffutil.h"

#include <QPalette>

QString LUMDiffUtil::tooltipTableRow(const QString &label, const QString &value, bool alignRight,
                                     bool comparing, const QString &baselineValue,
                                     const QString &difference, const QPalette &palette)
{
    const QString spaces = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    const QString align = alignRight ? QStringLiteral(" align=\"right\"") : QString();
    QString row = QStringLiteral("<tr><td></td><td>%1:%2</td><td%3>%4</td>")
                      .arg(label, spaces, align, value);
    if (comparing) {
        // The baseline reads as secondary: the palette's disabled text.
        const QString baseline = baselineValue.isEmpty()
            ? baselineValue
            : QStringLiteral("<font color=%1>%2</font>")
                  .arg(palette.color(QPalette::Disabled, QPalette::Text).name(), baselineValue);
        row += QStringLiteral("<td%1>%2%3</td><td%1>%2%4</td>")
                   .arg(align, spaces, baseline, difference);
    }
    return row + QStringLiteral("</tr>");
}
