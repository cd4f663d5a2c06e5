/*
 * Splits text through Qt strings and hands the parts back in malloc memory, so that one routine
 * can release the whole result.
 */
#include "common/utils/cstrings.h"

#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>

char *m_strdup(const char *text)
{
    return text ? strdup(text) : nullptr;
}

void m_strfreev(char **array)
{
    if (!array)
        return;
    for (char **p = array; *p; ++p)
        free(*p);
    free(array);
}

char **m_strsplit(const char *text, const char *delimiter)
{
    if (!text)
        return nullptr;
    QStringList parts;
    if (*text == '\0') {
        parts << QString();
    } else {
        const QString whole = QString::fromLocal8Bit(text);
        const QString sep = QString::fromLocal8Bit(delimiter ? delimiter : "");
        parts = whole.split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive);
    }
    // One slot more than the parts holds the terminator that m_strfreev stops at: "a::b" split at
    // ":" gives three parts and takes four slots.
    char **array = static_cast<char **>(malloc((size_t(parts.size()) + 1) * sizeof(char *)));
    if (!array)
        return nullptr;
    for (int i = 0; i < parts.size(); ++i)
        array[i] = strdup(parts.at(i).toLocal8Bit().constData());
    array[parts.size()] = nullptr;
    return array;
}
