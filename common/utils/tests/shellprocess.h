#pragma once

#include <QProcess>
#include <QStringList>

// Starts /bin/sh with the script and waits until it has printed `lines`
// lines; returns them. For tests that need a small tree of real processes.
inline QStringList startShell(QProcess &process, const QString &script, int lines)
{
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (!process.waitForStarted(10000))
        return {};
    QStringList out;
    while (out.size() < lines) {
        if (!process.canReadLine() && !process.waitForReadyRead(10000))
            break;
        while (process.canReadLine())
            out << QString::fromLatin1(process.readLine()).trimmed();
    }
    return out;
}
