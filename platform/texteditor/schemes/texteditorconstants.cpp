#include "platform/texteditor/schemes/texteditorconstants.h"

#include <QByteArray>

namespace TextEditor {
namespace Constants {

TextStyle styleFromName(const QByteArray &name)
{
    // The editor's text style is 0, the same as "none": it cannot be named.
    if (name == "LineNumber")
        return C_LINE_NUMBER;
    if (name == "SearchResult")
        return C_SEARCH_RESULT;
    if (name == "Parentheses")
        return C_PARENTHESES;
    if (name == "CurrentLine")
        return C_CURRENT_LINE;
    static const QByteArray special("SpecialLine");
    if (name.startsWith(special)) {
        const QByteArray digits = name.mid(special.size());
        bool ok = false;
        const int number = digits.toInt(&ok);
        // "SpecialLine05" or "SpecialLine+5" are no names.
        if (ok && number >= 1 && number <= SpecialLineStyleCount
            && digits == QByteArray::number(number))
            return TextStyle(C_SPECIAL_LINE1 + number - 1);
    }
    return TextStyle(0);
}

} // namespace Constants
} // namespace TextEditor
