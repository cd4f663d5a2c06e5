#pragma once

#include <QColor>
#include <QMap>
#include <QString>

namespace TextEditor {

// Text styles are numbered. The number is what a scheme file stores and what
// views ask a scheme for; the editor gives the numbers their meaning.
enum TextStyle : int {
    FirstTextStyle = 0,
    // The styles the editor widget itself draws with.
    C_TEXT = 0,
    C_LINE_NUMBER = 1,
    C_SEARCH_RESULT = 2,
    C_PARENTHESES = 3,
    C_CURRENT_LINE = 4,
    // One past the highest style a scheme can hold.
    TextStyleCount = 128
};

// How text of one style is drawn. An invalid colour stands for "not given",
// so that the view's own colour shows through.
class Format
{
public:
    QColor foreground() const { return m_foreground; }
    void setForeground(const QColor &colour) { m_foreground = colour; }
    QColor background() const { return m_background; }
    void setBackground(const QColor &colour) { m_background = colour; }
    bool bold() const { return m_bold; }
    void setBold(bool bold) { m_bold = bold; }
    bool italic() const { return m_italic; }
    void setItalic(bool italic) { m_italic = italic; }

    friend bool operator==(const Format &a, const Format &b)
    {
        return a.m_foreground == b.m_foreground && a.m_background == b.m_background
            && a.m_bold == b.m_bold && a.m_italic == b.m_italic;
    }
    friend bool operator!=(const Format &a, const Format &b) { return !(a == b); }

private:
    QColor m_foreground;
    QColor m_background;
    bool m_bold = false;
    bool m_italic = false;
};

// A named set of formats, one for each style the scheme holds; a copyable
// value. A style the scheme does not hold has the default format.
class ColorScheme
{
public:
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }

    bool contains(TextStyle style) const { return m_formats.contains(style); }
    Format formatFor(TextStyle style) const { return m_formats.value(style); }
    // Styles outside 0 to TextStyleCount - 1 are ignored.
    void setFormatFor(TextStyle style, const Format &format);
    void clear();

    // Reads a scheme file. On failure the scheme is left as it was, false is
    // returned and, when asked for, the reason is put in errorString.
    bool load(const QString &fileName, QString *errorString = nullptr);
    // The display name a scheme file gives itself, read from its root
    // element only; empty for a file that cannot be read or is no scheme.
    static QString readNameOfScheme(const QString &fileName);

    friend bool operator==(const ColorScheme &a, const ColorScheme &b)
    {
        return a.m_displayName == b.m_displayName && a.m_formats == b.m_formats;
    }
    friend bool operator!=(const ColorScheme &a, const ColorScheme &b) { return !(a == b); }

private:
    QString m_displayName;
    QMap<int, Format> m_formats;
};

} // namespace TextEditor
