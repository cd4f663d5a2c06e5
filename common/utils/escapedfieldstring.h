#pragma once

#include <QString>
#include <QStringList>

// A list of names in one text: fields separated by ":", with "\" and ":"
// inside a field escaped by a backslash.
class EscapedFieldString
{
public:
    static QString join(const QStringList &fields);
    static QStringList split(const QString &text);
};
