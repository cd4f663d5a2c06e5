#pragma once

#include <QChar>

// Characters of a replacement-variable name in an array expression: ASCII
// letters and digits, '_', and any non-ASCII letter or number.
inline bool isArrayExpressionNameChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80) {
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_';
    }
    return c.isLetterOrNumber();
}
