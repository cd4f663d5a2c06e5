// Runs one of the built scanner programs on a text, for the scanner tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ScannerRun
{
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
    bool finished = false;
};

inline QString scannerPath(const QString& program)
{
    return QDir(QStringLiteral(STRIX_SCANNERS_DIR)).filePath(program);
}

inline ScannerRun runScanner(const QString& program, const QByteArray& input)
{
    ScannerRun run;
    QProcess process;
    process.start(scannerPath(program), QStringList());
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.exitCode = process.exitCode();
    return run;
}

// Output lines without the newline that ends the last one.
inline QStringList outputLines(const QByteArray& out)
{
    QStringList lines = QString::fromLatin1(out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
