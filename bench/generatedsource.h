#pragma once

#include <QFile>
#include <QString>

// The large C source the editor benchmarks open: `lines` assignment lines,
// each a little different. False when the file cannot be written.
inline bool writeGeneratedSource(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int i = 1; i <= lines; ++i)
        file.write(QStringLiteral("    value[%1] = compute(%1, other);\n").arg(i).toUtf8());
    return true;
}
