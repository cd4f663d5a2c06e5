/*
 * Finds the machine's C compiler and runs it on a source file written beside the requested binary;
 * an empty path means failure.
 */
#include "ccompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString CCompiler::path()
{
    const QString cc = QStandardPaths::findExecutable(QStringLiteral("cc"));
    return cc.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("gcc")) : cc;
}

QString CCompiler::build(const QString &binary, const QByteArray &source, const QStringList &flags,
                         QString *error)
{
    // A caller may pass no error pointer, so the failure branches write through a reference that
    // falls back on a throwaway string.
    QString ignored;
    QString &reason = error ? *error : ignored;
    const QString compiler = path();
    if (compiler.isEmpty()) {
        reason = QStringLiteral("there is no C compiler (cc or gcc)");
        return QString();
    }
    const QString sourcePath = binary + QStringLiteral(".c");
    QDir().mkpath(QFileInfo(sourcePath).path());
    QFile file(sourcePath);
    // Writes are buffered, so a full disk may show only at the flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(source) != source.size() || !file.flush()) {
        reason = QStringLiteral("cannot write %1: %2").arg(sourcePath, file.errorString());
        return QString();
    }
    file.close();
    QProcess compile;
    compile.setProcessChannelMode(QProcess::MergedChannels);
    // The flags follow the source because a linker may drop a library, such as -lm, named before
    // the code that uses it.
    compile.start(compiler, QStringList {QStringLiteral("-o"), binary, sourcePath} << flags);
    if (!compile.waitForFinished(120000) || compile.exitStatus() != QProcess::NormalExit
        || compile.exitCode() != 0) {
        reason = QStringLiteral("%1 failed on %2: %3")
                         .arg(compiler, sourcePath, QString::fromLocal8Bit(compile.readAll()));
        return QString();
    }
    return binary;
}
