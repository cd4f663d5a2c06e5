#pragma once

#include "platform/texteditor/schemes/colorscheme.h"

#include <QFont>
#include <QString>

namespace TextEditor {

// What the widget shows besides the text.
struct DisplaySettings
{
    bool m_displayLineNumbers = true;
    bool m_textWrapping = false;
    bool m_showWrapColumn = false;
    int m_wrapColumn = 80;
    bool m_visualizeWhitespace = false;
    bool m_displayFoldingMarkers = true;
    bool m_highlightCurrentLine = false;
    bool m_highlightBlocks = false;
    bool m_highlightMatchingParentheses = true;
    bool m_animateMatchingParentheses = true;
    bool m_markTextChanges = true;
    bool m_autoFoldFirstComment = false;
};

// The text font and its colours. The widget draws at size × zoom / 100.
class FontSettings
{
public:
    static QString defaultFixedFontFamily();
    static constexpr int DefaultFontSize = 10;

    bool antialias() const { return m_antialias; }
    void setAntialias(bool antialias) { m_antialias = antialias; }
    int fontSize() const { return m_fontSize; }
    void setFontSize(int size) { m_fontSize = size; }
    int fontZoom() const { return m_fontZoom; }
    void setFontZoom(int percent) { m_fontZoom = percent; }
    QString family() const { return m_family; }
    void setFamily(const QString &family) { m_family = family; }
    const ColorScheme &colorScheme() const { return m_scheme; }
    void setColorScheme(const ColorScheme &scheme) { m_scheme = scheme; }

    // The font to draw with; sizes and zooms out of range are brought into it.
    QFont font() const;

private:
    bool m_antialias = true;
    int m_fontSize = DefaultFontSize;
    int m_fontZoom = 100;
    QString m_family = defaultFixedFontFamily();
    ColorScheme m_scheme;
};

struct TabSettings
{
    bool m_spacesForTabs = true;
    int m_tabSize = 8;
    int m_indentSize = 4;

    // Leading white space of the text, tabs counted to the next tab stop.
    int indentationColumn(const QString &text) const;
    // White space that reaches the column.
    QString indentationString(int column) const;
};

// Where syntax definitions are found. Colouring is plain for now: the
// settings are kept so that callers configure it as they will later.
struct HighlighterSettings
{
    bool m_useFallbackLocation = true;
    QString m_definitionFilesPath;
    QString m_fallbackDefinitionFilesPath;

    // The fallback path: the system's syntax definition directory when there is one.
    void assignFallbackDefinitionFilesPath();
};

} // namespace TextEditor
