#pragma once

// The pictures a scene test wrote, kept for a look when STRIX_KEEP_PICTURES
// is set: copied below the temporary folder, into a folder named after the
// test, before the test's working folder goes.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace keptpictures {

inline void keep(const QDir &work, const QString &test)
{
    if (qEnvironmentVariableIsEmpty("STRIX_KEEP_PICTURES"))
        return;
    const QString kept = QDir::temp().filePath(test);
    QDir().mkpath(kept);
    for (const QString &file : work.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QString target = QDir(kept).filePath(file);
        QFile::remove(target);
        QFile::copy(work.filePath(file), target);
    }
    qDebug().noquote() << "pictures kept in" << kept;
}

} // namespace keptpictures
