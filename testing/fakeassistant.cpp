/*
 * Installs a shell script in place of the help viewer and reads back what a run of it left beside
 * it.
 */
#include "testing/fakeassistant.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

// The exec turns the shell itself into cat, so killing the process leaves no child behind.
const char Script[] = "#!/bin/sh\n"
                      "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"$0.args\"\n"
                      "exec cat > \"$0.input\"\n";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A record not yet written reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool FakeAssistant::install(const QString &libexecDir)
{
    if (!QDir().mkpath(libexecDir))
        return false;
    QFile file(QDir(libexecDir).filePath(QStringLiteral("Assistant")));
    // sizeof counts the terminating null, which write() leaves out.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(Script) != qint64(sizeof(Script) - 1))
        return false;
    // Flushes the script; Linux refuses to execute a file still open for writing.
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner);
}

QStringList FakeAssistant::arguments(const QString &libexecDir)
{
    const QString text = QString::fromUtf8(
        readFile(QDir(libexecDir).filePath(QStringLiteral("Assistant.args"))));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray FakeAssistant::input(const QString &libexecDir)
{
    return readFile(QDir(libexecDir).filePath(QStringLiteral("Assistant.input")));
}
