#pragma once

#include "common/launch/versioncontrolinfo.h"
#include "common/portal/stringmap.h"
#include "common/vcs/systemimpl.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// What the git, hg and svn back ends share: running their program to its end
// with a time-out, and building an annotation record. Stateless; safe on any
// thread.
namespace version_control::system_common {

// Bound of one program run, and how long a program killed after it gets to go.
constexpr int runTimeoutMs = 20000;
constexpr int killGraceMs = 1000;

// The bound of one program run now: runTimeoutMs, or -1 (none) while the
// NO_TIMEOUT setting is on.
int currentRunTimeout();

// Runs the program and answers whether it exited with code 0 within the
// time-out. A null working directory leaves the process's own.
bool booleanQuery(const QString &program, const QStringList &arguments,
                  const QString &workingDirectory);
bool booleanQuery(const QString &program, const QStringList &arguments,
                  const QString &workingDirectory, int timeoutMs);

// Runs the program; on success output holds its standard output, else the
// failure text (command, exit code, standard error).
bool stringQuery(const QString &program, const QStringList &arguments,
                 const QString &workingDirectory, QString &output);
bool stringQuery(const QString &program, const QStringList &arguments,
                 const QString &workingDirectory, QString &output, int timeoutMs);
// As stringQuery, but the standard output is handed over as the program
// wrote it, for output whose encoding the program itself declares.
bool bytesQuery(const QString &program, const QStringList &arguments,
                const QString &workingDirectory, QByteArray &output, QString &failure,
                int timeoutMs);

bool isInstalled(const QString &program, QStringList arguments);

CommitMessagesResult getCommmitMessagesForRevisions(const QStringList &revisions,
                                                    const QString &program,
                                                    const QStringList &arguments,
                                                    const QString &directory,
                                                    QStringList extraArguments);

bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &directory,
                                                       const QString &program,
                                                       const QStringList &validityArguments,
                                                       const QStringList &statusArguments);

bool commit(const QString &program, const QString &directory, const QString &message,
            QString &output, const QStringList *extraArguments);
bool updateToLatestVersion(const QString &program, const QString &directory,
                           const QString &command, QString &output);

bool revisionIdIsUncommitted(const QString &id);
bool convertDateTimeToUTC(QDateTime &dateTime, const QString &zone);
void updateExtremes(Info &info, int index, const QDateTime &dateTime);
// Files a revision first seen in an annotation: its date, its place in the
// list and the extremes. Returns its index.
int addRevision(Info &info, const QString &revision, const QDateTime &dateTime);
QStringList getLatestRevisions(const Info &info);
void setLatestCommits(Info &info, StringMap messages);

// Fills the two latest commit messages of a parsed record through the
// worker; the record is reset when that fails.
GatherResult completeWithLatestCommits(Info info, SystemImpl::Worker &worker,
                                       const QString &directory);

// A canonical path split into its directory and its last component; both
// empty for a path that does not exist.
struct SplitPath
{
    QString path;
    QString directory;
    QString fileName;
};
SplitPath splitPath(const QString &path);
// Joins a root directory and a name relative to it.
QString joinPath(const QString &root, const QString &relative);
// The canonical path of a directory, or empty when it does not exist.
QString canonicalDirectory(const QString &directory);

// Files from a list that exist now, or all of them.
QStringList keepExisting(const QStringList &paths, bool onlyExistingFiles);

// The failure text for a file or directory that does not exist.
QString missingPathText(const QString &directory);

} // namespace version_control::system_common
