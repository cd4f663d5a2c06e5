/*
 * Takes the format the base scheme gives for each listed style, changes one attribute and stores
 * it back, so that the format's other attributes are kept.
 */
#include "common/config/classiccolorscheme.h"

#include <QColor>

ClassicColorScheme::ClassicColorScheme()
{
    setDisplayName(tr("Zorvane Classic"));
    for (const int style : {14, 19, 43}) {
        TextEditor::Format format = formatFor(TextEditor::TextStyle(style));
        format.setBold(true);
        setFormatFor(TextEditor::TextStyle(style), format);
    }
    for (const int style : {23, 26}) {
        TextEditor::Format format = formatFor(TextEditor::TextStyle(style));
        format.setForeground(QColor(0x60, 0x60, 0x60));
        setFormatFor(TextEditor::TextStyle(style), format);
    }
    // Only the background changes here; the style's foreground and font attributes stay.
    TextEditor::Format highlight = formatFor(TextEditor::TextStyle(4));
    highlight.setBackground(Qt::yellow);
    setFormatFor(TextEditor::TextStyle(4), highlight);
}
