/*
 * Decides whether the tags file is stale and, if so, runs ctags as a child process whose file list
 * comes through standard input and whose output goes to a temporary file. doTask() drives it:
 * isRebuildNeeded() is the gate, ctagsArguments() gives the command line, and the exit status, the
 * appended file lines and the rename are then checked in that order. The same filtered set of
 * paths feeds both ctags and the appended lines, so the two agree.
 */
#include "common/tasks/rebuildindextask.h"

#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Text up to the first zero byte.
QByteArray untilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// ctags reads options from its file list too, so only plain absolute paths
// on one line each may go there.
bool safeForFileList(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char('\n'))
            && !path.contains(QLatin1Char('\r'));
}

} // namespace

QStringList RebuildIndexTask::ctagsArguments(const QString &outputFile)
{
    const QString cKinds = suiteEnvText("CTAGS_CKINDS", "fgst");
    const QString cxxKinds = suiteEnvText("CTAGS_CXXKINDS", "cfgstn");
    const QString pyKinds = suiteEnvText("CTAGS_PYKINDS", "cfIivmY");
    const QString fKinds = suiteEnvText("CTAGS_FKINDS", "fpsmt");
    const QString asmKinds = suiteEnvText("CTAGS_ASMKINDS", "ml");
    // The last two arguments make ctags take its file list from standard input, which doTask()
    // writes. With --tag-relative=yes paths are relative to the output file's directory, so they
    // stay right after the rename only because the temporary file lies in the tags file's own
    // directory. The z and K fields give the "kind:" key that isRebuildNeeded() looks for.
    return {QStringLiteral("-o"),
            outputFile,
            QStringLiteral("--fields=nsSzK"),
            QStringLiteral("--extras=+q"),
            QStringLiteral("--languages=asm,cpreprocessor,c++,c,fortran,python"),
            QStringLiteral("--langmap=c++:+.cu,fortran:+.inc,c++:+.upc"),
            QStringLiteral("--c-kinds=%1").arg(cKinds),
            QStringLiteral("--c++-kinds=%1").arg(cxxKinds),
            QStringLiteral("--python-kinds=%1").arg(pyKinds),
            QStringLiteral("--fortran-kinds=%1").arg(fKinds),
            QStringLiteral("--asm-kinds=%1").arg(asmKinds),
            QStringLiteral("--sort=no"),
            QStringLiteral("--tag-relative=yes"),
            QStringLiteral("-L"),
            QStringLiteral("-")};
}

bool RebuildIndexTask::isRebuildNeeded()
{
    emit statusTextUpdate(tr("Checking index is up to date..."));
    if (mForceRebuild)
        return true;
    const QDateTime tagsTime = QFileInfo(mTagsFilename).lastModified();
    if (tagsTime < QFileInfo(mTarget).lastModified())
        return true;
    static const QDateTime oldest(QDate::fromString(QStringLiteral("2016-04-18"), Qt::ISODate),
                                  QTime(0, 0));
    if (tagsTime < oldest)
        return true;
    QFile tags(mTagsFilename);
    if (!tags.open(QIODevice::ReadOnly))
        return false;
    QByteArray line;
    // The first line that is not a "!_" header decides: one with a "kind:" field, such as
    // kind:function, keeps the index. A file of header lines alone, or an empty one, is rebuilt.
    while (!tags.atEnd()) {
        line = tags.readLine();
        if (!line.startsWith("!_"))
            return !line.contains("\tkind:");
    }
    return true;
}

QVariant RebuildIndexTask::doTask()
{
    if (QFileInfo::exists(mTagsFilename) && (isCancelled() || !isRebuildNeeded()))
        return QVariant();
    emit statusTextUpdate(tr("Rebuilding index..."));

    // Beside the tags file, since std::rename() cannot replace a file across file systems.
    QTemporaryFile temporary(mTagsFilename + QStringLiteral(".tmp-XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open()) {
        qWarning().noquote() << tr("Error: cannot create a temporary file in %0. A source file "
                                   "index will not be created.")
                                    .arg(QFileInfo(mTagsFilename).path());
        return QVariant();
    }
    const QString temporaryName = temporary.fileName();
    temporary.close();

    const QStringList arguments = ctagsArguments(temporaryName);
    const QString program
        = QDir(Singleton<ZorvaneGlobals>::instance()->libexecPath()).filePath(QStringLiteral("ctags"));
    QProcess ctags;
    ctags.start(program, arguments, QIODevice::ReadWrite);
    if (!ctags.waitForStarted(30000)) {
        abort(tr("Could not find or run the ctags program to index your files. Functions will "
                 "not be listed in the Project Files index.\n%1 %2\n%3")
                  .arg(program, arguments.join(QLatin1Char(' ')),
                       QString::fromLatin1(untilZero(ctags.readAllStandardError()))),
              QString());
    }

    // The set drops duplicates, so a path given twice is indexed once; its order is not that of
    // mLocalPaths.
    QSet<QString> files;
    for (const QString &path : qAsConst(mLocalPaths)) {
        if (safeForFileList(path))
            files.insert(path);
    }
    QByteArray list;
    for (const QString &path : qAsConst(files))
        list += path.toLocal8Bit() + '\n';
    ctags.write(list);
    // End of input tells ctags the list is complete; with the channel open it would wait for more
    // names until the timeout.
    ctags.closeWriteChannel();

    setProcess(&ctags);
    const bool finished = ctags.waitForFinished(mFinishTimeout);
    // ctags is a local, so the pointer is withdrawn before a return can destroy it.
    setProcess(nullptr);

    // A killed or unfinished ctags leaves an incomplete file: it never
    // replaces the tags file (the temporary file goes with this scope).
    if (isCancelled()) {
        // Tested before the timeout and the exit code, so that a cancelled run ends with an
        // invalid value and not with an error.
        ctags.kill();
        ctags.waitForFinished(-1);
        return QVariant();
    }
    if (!finished) {
        ctags.kill();
        ctags.waitForFinished(-1);
        // The default of 1800000 ms reads as 30 minutes; whole division drops the rest, so 90000
        // reads as 1.
        abort(tr("ctags did not finish within %1 minutes; the source file index was not updated.")
                  .arg(mFinishTimeout / 60000),
              QString());
    }
    if (ctags.exitStatus() != QProcess::NormalExit || ctags.exitCode() != 0) {
        QFile::remove(temporaryName);
        abort(tr("ctags failed with exit code %1:\n%2")
                  .arg(ctags.exitCode())
                  .arg(QString::fromLocal8Bit(untilZero(ctags.readAllStandardError()))),
              QString());
    }

    // Without its file lines the index is incomplete (a full disk, say): the
    // old tags file is kept rather than replaced by it.
    QFile output(temporaryName);
    bool appended = output.open(QIODevice::Append | QIODevice::Text);
    if (appended) {
        QTextStream stream(&output);
        for (const QString &path : qAsConst(files))
            stream << "!_FILE\t" << path << '\n';
        // A write error may surface late, so the stream, the file's own flush and the close are
        // each checked.
        stream.flush();
        appended = stream.status() == QTextStream::Ok && output.flush();
        output.close();
        appended = appended && output.error() == QFileDevice::NoError;
    }
    if (!appended) {
        abort(tr("Could not complete the source file index %1:\n%2")
                  .arg(mTagsFilename, output.errorString()),
              QString());
    }

    // One rename replaces the old file, so a failure leaves it as it was.
    if (std::rename(QFile::encodeName(temporaryName).constData(),
                    QFile::encodeName(mTagsFilename).constData())
        != 0) {
        // Saved at once, as later library calls may overwrite errno.
        const int error = errno;
        abort(tr("Could not replace the source file index %1:\n%2")
                  .arg(mTagsFilename, QString::fromLocal8Bit(std::strerror(error))),
              QString());
    }
    // The temporary name is gone after the rename, so the destructor must not remove it.
    temporary.setAutoRemove(false);
    return mLocalPaths;
}
