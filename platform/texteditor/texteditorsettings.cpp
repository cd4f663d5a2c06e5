/*
 * Turns stored preferences into values ready for use: a font to draw with, indentation as a column
 * or as white space, and a syntax definition directory. Numbers out of range are clamped where
 * they are used, so the stored sizes stay as they were set.
 */
#include "texteditorsettings.h"

#include <QDir>
#include <QFontDatabase>

namespace TextEditor {

QString FontSettings::defaultFixedFontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont FontSettings::font() const
{
    QFont result(m_family);
    result.setStyleHint(QFont::TypeWriter);
    const int zoom = qBound(10, m_fontZoom, 3000);
    const int size = qBound(1, m_fontSize, 500);
    // Size 10 at zoom 150 gives 15 points; size 1 at zoom 10 would give 0.1 and is raised to 1.
    result.setPointSizeF(qMax(1.0, size * zoom / 100.0));
    result.setStyleStrategy(m_antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return result;
}

int TabSettings::indentationColumn(const QString &text) const
{
    const int tab = qMax(1, m_tabSize);
    int column = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            ++column;
        else if (c == QLatin1Char('\t'))
            column = (column / tab + 1) * tab;
        else
            break;
    }
    return column;
}

QString TabSettings::indentationString(int column) const
{
    column = qMax(0, column);
    if (m_spacesForTabs)
        return QString(column, QLatin1Char(' '));
    const int tab = qMax(1, m_tabSize);
    // Column 11 with tabs of 4 gives two tabs and three spaces.
    return QString(column / tab, QLatin1Char('\t')) + QString(column % tab, QLatin1Char(' '));
}

void HighlighterSettings::assignFallbackDefinitionFilesPath()
{
    const QString system = QStringLiteral("/usr/share/org.kde.syntax-highlighting/syntax");
    m_fallbackDefinitionFilesPath = QDir(system).exists() ? system : QString();
}

} // namespace TextEditor
