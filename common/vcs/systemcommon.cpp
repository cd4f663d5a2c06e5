/*
 * Runs a version control program to its end, reduces the outcome to a bool, text or bytes, and
 * builds annotation records from what back ends parse. Runs go through booleanQuery() or
 * bytesQuery(), and the helpers for validity, commit, update and messages sit on top of these. For
 * a record, addRevision() files each new revision and keeps the extremes current;
 * completeWithLatestCommits() then fetches the messages of the newest two. Failures travel as
 * return values and text, and an empty canonical path stands for one that does not exist.
 */
#include "systemcommon.h"

#include "common/utils/suiteenv.h"
#include "common/vcs/programrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace version_control::system_common {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("version_control::system_common", text);
}

// For failure texts only: arguments are joined without quoting, so one that contains blanks can't
// be told from several.
QString commandLine(const QString &program, const QStringList &arguments)
{
    return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

// Decodes like the programs' own text output, up to a first NUL byte.
QString decode(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromLocal8Bit(nul < 0 ? bytes : bytes.left(nul));
}

} // namespace

int currentRunTimeout()
{
    return suiteEnvFlag("NO_TIMEOUT") ? -1 : runTimeoutMs;
}

bool booleanQuery(const QString &program, const QStringList &arguments,
                  const QString &workingDirectory)
{
    return booleanQuery(program, arguments, workingDirectory, currentRunTimeout());
}

bool booleanQuery(const QString &program, const QStringList &arguments,
                  const QString &workingDirectory, int timeoutMs)
{
    const ProgramRun run = runProgram(program, arguments, workingDirectory, timeoutMs, killGraceMs);
    // All three conditions count: a run that timed out or crashed is a "no", whatever its exit
    // code says.
    return run.finished && run.normalExit && run.exitCode == 0;
}

bool stringQuery(const QString &program, const QStringList &arguments,
                 const QString &workingDirectory, QString &output)
{
    return stringQuery(program, arguments, workingDirectory, output, currentRunTimeout());
}

// Output and failure text share one parameter, so the return value must be checked before the text
// is used as output.
bool stringQuery(const QString &program, const QStringList &arguments,
                 const QString &workingDirectory, QString &output, int timeoutMs)
{
    QByteArray bytes;
    QString failure;
    if (!bytesQuery(program, arguments, workingDirectory, bytes, failure, timeoutMs)) {
        output = failure;
        return false;
    }
    output = decode(bytes);
    return true;
}

bool bytesQuery(const QString &program, const QStringList &arguments,
                const QString &workingDirectory, QByteArray &output, QString &failure,
                int timeoutMs)
{
    ProgramRun run = runProgram(program, arguments, workingDirectory, timeoutMs, killGraceMs);
    if (run.finished && run.normalExit && run.exitCode == 0) {
        // Exactly one of the two results is filled: the failure text is emptied here, and the
        // output is emptied on the failing path.
        output = std::move(run.standardOutput);
        failure.clear();
        return true;
    }
    output.clear();
    // A run that did not finish is shown with exit code 0, so a 0 in this text does not mean that
    // the program succeeded.
    failure = tr("'%1' failed.\nExit code: %2\n%3")
                  .arg(commandLine(program, arguments))
                  .arg(run.finished ? run.exitCode : 0)
                  .arg(decode(run.standardError));
    return false;
}

bool isInstalled(const QString &program, QStringList arguments)
{
    arguments << QStringLiteral("--version");
    return booleanQuery(program, arguments, QString());
}

// Runs the program once per revision. The first failure discards the messages gathered so far and
// returns an empty map with the failure text; an empty text is how callers recognise success.
CommitMessagesResult getCommmitMessagesForRevisions(const QStringList &revisions,
                                                    const QString &program,
                                                    const QStringList &arguments,
                                                    const QString &directory,
                                                    QStringList extraArguments)
{
    StringMap messages;
    for (const QString &revision : revisions) {
        QStringList command = extraArguments;
        // The extra arguments go in front: extra "-v", arguments "log", "-r" and revision "12" run
        // as "-v log -r 12".
        command << arguments << revision;
        QString output;
        if (!stringQuery(program, command, directory, output))
            return {StringMap(), output};
        messages.insert(revision, output);
    }
    return {messages, QString()};
}

bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &directory,
                                                       const QString &program,
                                                       const QStringList &validityArguments,
                                                       const QStringList &statusArguments)
{
    // An empty directory would mean our own working directory: some other
    // working copy, or none.
    const QString canonical = canonicalDirectory(directory);
    if (canonical.isEmpty())
        return false;
    if (!booleanQuery(program, validityArguments, canonical))
        return false;
    QString output;
    // Anything printed counts as an uncommitted change, so the status arguments must make the
    // program print nothing for an unchanged checkout. When the run fails, output holds the
    // failure text, but the result is already false.
    return stringQuery(program, statusArguments, canonical, output) && output.isEmpty();
}

// The extra arguments may be null; otherwise they go between "commit" and "-m". The message is a
// list element of its own and is passed on without added quotes. For a missing directory nothing
// is run and output explains why.
bool commit(const QString &program, const QString &directory, const QString &message,
            QString &output, const QStringList *extraArguments)
{
    const QString canonical = canonicalDirectory(directory);
    if (canonical.isEmpty()) {
        output = missingPathText(directory);
        return false;
    }
    QStringList arguments{QStringLiteral("commit")};
    if (extraArguments)
        arguments << *extraArguments;
    arguments << QStringLiteral("-m") << message;
    return stringQuery(program, arguments, canonical, output);
}

bool updateToLatestVersion(const QString &program, const QString &directory,
                           const QString &command, QString &output)
{
    const QString canonical = canonicalDirectory(directory);
    if (canonical.isEmpty()) {
        output = missingPathText(directory);
        return false;
    }
    // The command is handed over as a single argument, so it must be a bare word; options inside
    // it would not be split off.
    return stringQuery(program, {command}, canonical, output);
}

// True for "-" and for zero in any length, such as "0" or "0000". "42" is a number but not zero,
// and a hash such as "00a1" is no decimal number and fails at its "a". Empty text is refused
// before the loop, which would otherwise let it through.
bool revisionIdIsUncommitted(const QString &id)
{
    if (id == QLatin1String("-"))
        return true;
    bool ok = false;
    const qlonglong value = id.toLongLong(&ok);
    if (ok)
        return value == 0;
    // Too long for a number: still a run of zeros when every digit is one.
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

// Expects a sign, two hour digits and two minute digits. "+0230" is 9000 seconds ahead of UTC, so
// 12:00 becomes 09:30; "-0500" adds 18000 seconds. Without a sign the time stays as it was. An
// unreadable part counts as zero while the other part is still applied, so the time may have moved
// even when the result is false.
bool convertDateTimeToUTC(QDateTime &dateTime, const QString &zone)
{
    bool hoursOk = false;
    bool minutesOk = false;
    int hours = zone.midRef(1, 2).toInt(&hoursOk);
    int minutes = zone.midRef(3, 2).toInt(&minutesOk);
    if (!hoursOk)
        hours = 0;
    if (!minutesOk)
        minutes = 0;
    const qint64 offset = qint64(hours) * 3600 + qint64(minutes) * 60;
    if (zone.startsWith(QLatin1Char('-')))
        dateTime = dateTime.addSecs(offset);
    else if (zone.startsWith(QLatin1Char('+')))
        dateTime = dateTime.addSecs(-offset);
    else
        return false;
    return hoursOk && minutesOk;
}

// Does not look for an earlier entry, so call it once per revision: a second call would list the
// revision twice. Callers keep the returned index to refer to it again.
int addRevision(Info &info, const QString &revision, const QDateTime &dateTime)
{
    info.revisionDates.insert(revision, dateTime);
    info.revisions.append(revision);
    const int index = info.revisions.size() - 1;
    updateExtremes(info, index, dateTime);
    return index;
}

// Keeps the indexes of the earliest, latest and second latest revision, with -1 for none. Dates of
// the 3rd, 5th and 4th, filed as 0, 1 and 2, end with earliest 0, latest 1 and second latest 2.
// Comparisons are strict, so of equal dates the one filed first stays earliest or latest.
void updateExtremes(Info &info, int index, const QDateTime &dateTime)
{
    const auto dateOf = [&info](int i) {
        return info.revisionDates.value(info.revisions.value(i));
    };
    if (info.earliestRevision == -1 || dateTime < dateOf(info.earliestRevision))
        info.earliestRevision = index;
    if (info.latestRevision == -1) {
        info.secondLatestRevision = -1;
        info.latestRevision = index;
    } else if (dateOf(info.latestRevision) < dateTime) {
        // The old latest must move down before its index is overwritten.
        info.secondLatestRevision = info.latestRevision;
        info.latestRevision = index;
    } else if (info.secondLatestRevision == -1 || dateOf(info.secondLatestRevision) < dateTime) {
        info.secondLatestRevision = index;
    }
}

// Newest first; holds no, one or two ids, depending on which extremes are set.
QStringList getLatestRevisions(const Info &info)
{
    QStringList ids;
    if (info.latestRevision != -1)
        ids << info.revisions.value(info.latestRevision);
    if (info.secondLatestRevision != -1)
        ids << info.revisions.value(info.secondLatestRevision);
    return ids;
}

// A message field whose index is -1 is left as it was.
void setLatestCommits(Info &info, StringMap messages)
{
    if (info.latestRevision != -1)
        info.latestCommitMessage = messages.value(info.revisions.value(info.latestRevision));
    if (info.secondLatestRevision != -1)
        info.secondLatestCommitMessage =
            messages.value(info.revisions.value(info.secondLatestRevision));
}

GatherResult completeWithLatestCommits(Info info, SystemImpl::Worker &worker,
                                       const QString &directory)
{
    const QStringList latest = getLatestRevisions(info);
    // No committed revision, as when each line is marked -1: the record is complete and the worker
    // isn't asked.
    if (latest.isEmpty())
        return {info, QString()};
    const CommitMessagesResult messages = worker.gatherCommitMessagesImpl(latest, directory);
    if (!messages.second.isEmpty())
        return {Info(), messages.second};
    setLatestCommits(info, messages.first);
    return {info, QString()};
}

SplitPath splitPath(const QString &path)
{
    SplitPath split;
    // Links are resolved, so for a linked file the directory and name are those of its target and
    // may differ from the path passed in.
    split.path = QFileInfo(path).canonicalFilePath();
    if (split.path.isEmpty())
        return split;
    const QFileInfo info(split.path);
    split.directory = info.path();
    split.fileName = info.fileName();
    return split;
}

// "/work" and "a.cpp" give "/work/a.cpp"; the root "/" gets no second slash. An empty root leaves
// the name relative, where adding a slash would make it absolute.
QString joinPath(const QString &root, const QString &relative)
{
    if (root.isEmpty())
        return relative;
    if (root.endsWith(QLatin1Char('/')))
        return root + relative;
    return root + QLatin1Char('/') + relative;
}

// Only existence is tested, so the path of an existing file is returned as well.
QString canonicalDirectory(const QString &directory)
{
    return QFileInfo(directory).canonicalFilePath();
}

// Relative paths are looked up from the process's own working directory, so join them to their
// root first. The order is kept, and a link whose target is gone counts as missing.
QStringList keepExisting(const QStringList &paths, bool onlyExistingFiles)
{
    if (!onlyExistingFiles)
        return paths;
    QStringList existing;
    for (const QString &path : paths) {
        if (QFileInfo::exists(path))
            existing << path;
    }
    return existing;
}

QString missingPathText(const QString &directory)
{
    return tr("'%1' does not exist.").arg(directory);
}

} // namespace version_control::system_common
