#pragma once

// A whole run's files put where the single scenes' tests read them, in place
// of an earlier run's.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace publishedrun {

// Copies the folder's files of the names into a folder beside `to` and
// renames that over `to`, so that a reader finds one run's files or the
// other's. A run side by side may publish its own in between: the rename is
// tried again over that run's, whose files are as good. False when the
// files cannot be copied or the folder not renamed.
inline bool publish(const QString &from, const QString &to,
                    const QStringList &nameFilters = {QStringLiteral("*.png")})
{
    const QString suffix = QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    const QString written = to + QStringLiteral(".new") + suffix;
    const QString earlier = to + QStringLiteral(".old") + suffix;
    QDir(written).removeRecursively();
    if (!QDir().mkpath(written))
        return false;
    const QDir source(from);
    for (const QString &name : source.entryList(nameFilters, QDir::Files))
        if (!QFile::copy(source.filePath(name), QDir(written).filePath(name)))
            return false;
    bool renamed = false;
    for (int attempt = 0; attempt < 10 && !renamed; ++attempt) {
        QDir().rename(to, earlier);
        renamed = QDir().rename(written, to);
        QDir(earlier).removeRecursively();
    }
    if (renamed)
        qInfo("pictures in %s", qPrintable(to));
    else
        QDir(written).removeRecursively();
    return renamed;
}

} // namespace publishedrun
