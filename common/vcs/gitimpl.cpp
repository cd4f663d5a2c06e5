/*
 * Answers version-control questions by running the git command line and reading its text output.
 * Annotation happens in a worker: parseBlame turns the blame output into a list of revisions and
 * one revision index per line, and a shared helper then adds the latest commits. The lookups of
 * root, current revision and changed files make the directory canonical, run git there and return
 * something empty on failure. Commit, update and status return a success flag together with git's
 * text.
 */
#include "gitimpl.h"

#include "systemcommon.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace version_control {

namespace sc = system_common;

namespace {

const QString kGit = QStringLiteral("git");
const QString kNoPager = QStringLiteral("--no-pager");
const QString kLog = QStringLiteral("log");
const QString kRevision = QStringLiteral("-r");
const QString kOne = QStringLiteral("-1");
const QString kStatus = QStringLiteral("status");
// Short format with untracked files left out, so a file unknown to git does not count as a change.
const QString kStatusOptions = QStringLiteral("-suno");
const QString kPull = QStringLiteral("pull");


class GitImplWorker : public SystemImpl::Worker
{
public:
    GatherResult gatherInfoForFileImpl(const QString &filePath) override
    {
        const sc::SplitPath file = sc::splitPath(filePath);
        if (file.path.isEmpty())
            return {Info(), sc::missingPathText(filePath)};
        QString output;
        // git runs in the file's own directory, so it finds the working copy that holds the file.
        // When the query fails, output is what gets reported as the error.
        if (!sc::stringQuery(kGit, {kNoPager, QStringLiteral("blame"), QStringLiteral("-p"),
                                    file.fileName},
                             file.directory, output))
            return {Info(), output};
        Info info;
        const QString error = GitImpl::parseBlame(output, info);
        if (!error.isEmpty())
            return {Info(), error};
        return sc::completeWithLatestCommits(info, *this, file.directory);
    }

    CommitMessagesResult gatherCommitMessagesImpl(const QStringList &revisions,
                                                  const QString &directory) override
    {
        // The -1 keeps the log to a single commit; without it git would go on through the
        // ancestors.
        return sc::getCommmitMessagesForRevisions(revisions, kGit,
                                                  {kNoPager, kLog, kOne, kRevision},
                                                  sc::canonicalDirectory(directory), {});
    }
};

// git blame -p puts a tab before each source line, so even an empty source line is not an empty
// output line and survives the splitting in parseBlame.
bool isContentLine(const QStringRef &line)
{
    return line.startsWith(QLatin1Char('\t'));
}

// A later line of a group: the group's commit id, then its two line numbers.
bool isShortHeader(const QStringRef &line, const QStringRef &id)
{
    // The size test keeps at() in range and refuses a line that is the id alone.
    return line.size() > id.size() && line.startsWith(id) && line.at(id.size()) == QLatin1Char(' ');
}

// Gives -1 for anything but 0 to 7, so callers test for >= 0.
int octalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7') ? c.unicode() - '0' : -1;
}

} // namespace

GitImpl::GitImpl(QObject *parent)
    : SystemImpl(parent)
{
}

// A copy starts with no parent and takes nothing over from its source.
GitImpl::GitImpl(const GitImpl &)
    : SystemImpl(nullptr)
{
}

GitImpl::~GitImpl() = default;

SystemImpl::Worker *GitImpl::createWorker() const
{
    return new GitImplWorker;
}

// Reads the output group by group. A header holds the id, the original line, the final line and
// the number of lines: "<id> 10 12 3" has three blanks and opens a group of three lines. Returns a
// null string on success; on failure it returns the reason and leaves info empty, so no half-read
// annotation gets out.
QString GitImpl::parseBlame(const QString &output, Info &info)
{
    info = Info();
    const QVector<QStringRef> lines = output.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int n = lines.size();
    // Maps an id to its revision index, because git prints the commit's details only the first
    // time an id appears. The keys point into output, which outlives them.
    QHash<QStringRef, int> known;
    const auto fail = [&info](const char *text) {
        info = Info();
        return tr(text);
    };
    int i = 0;
    while (i < n) {
        const QStringRef &header = lines.at(i);
        if (header.count(QLatin1Char(' ')) != 3)
            return fail("Wrong number of header elements.");
        const int firstBlank = header.indexOf(QLatin1Char(' '));
        const int lastBlank = header.lastIndexOf(QLatin1Char(' '));
        bool ok = false;
        const int count = header.mid(lastBlank + 1).toInt(&ok);
        // A count below 1 would put the group's end before its first content line, and the outer
        // loop might then stop moving forward.
        if (!ok || count < 1)
            return fail("Header parse failed.");
        const QStringRef id = header.left(firstBlank);
        // Stays -1 for lines not yet committed, which get no revision entry.
        int index = -1;
        const auto found = known.constFind(id);
        if (found != known.cend()) {
            index = *found;
        } else if (!sc::revisionIdIsUncommitted(id.toString())) {
            // The details have fixed places after the header: four author lines, then committer,
            // committer-mail, committer-time at i + 7 and committer-tz at i + 8. The offsets 15
            // and 13 skip the words "committer-time" and "committer-tz" with their blank.
            if (i + 8 >= n)
                return fail("Time parse failed.");
            const qint64 seconds = lines.at(i + 7).mid(15).toLongLong(&ok);
            const QString zone = lines.at(i + 8).mid(13).toString();
            // The seconds already count from the epoch in UTC, so the zone must not shift them. It
            // is applied to a throwaway date only to refuse a malformed one.
            QDateTime zoneCheck = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
            if (!ok || !sc::convertDateTimeToUTC(zoneCheck, zone))
                return fail("Time parse failed.");
            const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
            const QString revision = id.toString();
            index = sc::addRevision(info, revision, date);
            known.insert(id, index);
        }
        // The group's first content line, then (short header, content) pairs.
        // Each later line is checked where the group puts it, by its start
        // only: an output that does not hold the group its header claims is
        // refused, so that every annotated line stands on a content line.
        int next = i + 1;
        // Skips the remaining details, whose number varies. If no content line follows, next ends
        // at n and the check below refuses the output.
        while (next < n && !isContentLine(lines.at(next)))
            ++next;
        // With a count of 3 and the first content line at 20, the pairs are 21-22 and 23-24, so
        // last is 24 and the next header is at 25. 64 bits keep a huge count from overflowing.
        const qint64 last = next + 2 * (qint64(count) - 1);
        if (last >= n)
            return fail("Header parse failed.");
        for (int line = next + 1; line < last; line += 2) {
            if (!isShortHeader(lines.at(line), id) || !isContentLine(lines.at(line + 1)))
                return fail("Header parse failed.");
        }
        // The header's line numbers are not used: git blame prints lines in file order, so
        // appending keeps each index at its line.
        info.lineRevisions.insert(info.lineRevisions.size(), count, index);
        i = int(last) + 1;
    }
    return QString();
}

// git puts names with special characters in double quotes with C-style escapes; other names are
// returned unchanged. The result is gathered as bytes because one character can span several
// escapes: \303\244 is a single "ä" in UTF-8.
QString GitImpl::unquotePath(const QString &printed)
{
    if (printed.size() < 2 || !printed.startsWith(QLatin1Char('"'))
        || !printed.endsWith(QLatin1Char('"')))
        return printed;
    QByteArray bytes;
    const int end = printed.size() - 1;
    for (int i = 1; i < end; ++i) {
        const QChar c = printed.at(i);
        // A backslash right before the closing quote has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= end) {
            bytes += QString(c).toUtf8();
            continue;
        }
        const QChar e = printed.at(++i);
        switch (e.unicode()) {
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'v': bytes += '\v'; break;
        default:
            // Takes exactly three octal digits, all before the closing quote: \303 gives 3 * 64 +
            // 0 * 8 + 3 = 195.
            if (octalDigit(e) >= 0 && i + 2 < end && octalDigit(printed.at(i + 1)) >= 0
                && octalDigit(printed.at(i + 2)) >= 0) {
                bytes += char(octalDigit(e) * 64 + octalDigit(printed.at(i + 1)) * 8
                              + octalDigit(printed.at(i + 2)));
                i += 2;
            } else {
                // Covers the escaped quote and backslash, which stand for themselves.
                bytes += QString(e).toUtf8();
            }
        }
    }
    return QFile::decodeName(bytes);
}

bool GitImpl::isInstalled()
{
    return sc::isInstalled(kGit, {});
}

bool GitImpl::isPathTracked(const QString &path)
{
    // A path that does not exist has no directory to ask in; asking in our
    // own working directory would answer for another working copy.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    // Links are resolved by now, so the question is about a link's target, asked in the target's
    // directory.
    const QFileInfo info(canonical);
    if (info.isDir()) {
        // git refuses an empty path argument; "." is the directory itself.
        return sc::booleanQuery(kGit, {kNoPager, QStringLiteral("ls-files"),
                                       QStringLiteral("--error-unmatch"), QStringLiteral(".")},
                                canonical);
    }
    // --error-unmatch makes git fail on a name it does not track, which turns a listing into a yes
    // or no.
    return sc::booleanQuery(kGit, {kNoPager, QStringLiteral("ls-files"),
                                   QStringLiteral("--error-unmatch"), info.fileName()},
                            info.path());
}

void GitImpl::gatherInfoForFile(const QString &filePath)
{
    // Only schedules the work; the annotation is not ready on return.
    scheduleGatherInfoForFile(filePath);
}

bool GitImpl::canGatherInfoForFile(const QString &filePath)
{
    // git blame also works on a file with uncommitted changes; parseBlame gives the changed lines
    // the index -1.
    Q_UNUSED(filePath)
    return true;
}

bool GitImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                               const QString &directory)
{
    // git log fails on a revision it does not know, and "--" separates the revision from the path.
    // The status command prints nothing when no tracked file has changed.
    return sc::revisionIsValidAndCheckoutHasNoUncommittedChanges(
        directory, kGit, {kNoPager, kLog, kOne, revision, QStringLiteral("--"), QStringLiteral(".")},
        {kNoPager, kStatus, kStatusOptions});
}

void GitImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    scheduleGatherCommitMessages(revisions, directory);
}

QStringList GitImpl::getFilesForRevision(const QString &revision, const QString &directory,
                                         bool onlyExistingFiles)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    // The empty format drops the commit's header and message, leaving the file names.
    if (canonical.isEmpty()
        || !sc::stringQuery(kGit, {kNoPager, QStringLiteral("show"), QStringLiteral("--pretty=format:"),
                                   QStringLiteral("--name-only"), kRevision, revision},
                            canonical, output))
        return {};
    // git show names files from the top of the working copy, whatever directory it runs in, so
    // they are joined to the root.
    const QString root = getRootDirectory(canonical);
    QStringList paths;
    const QVector<QStringRef> names = output.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &name : names)
        paths << sc::joinPath(root, unquotePath(name.toString()));
    return sc::keepExisting(paths, onlyExistingFiles);
}

QString GitImpl::getRootDirectory(const QString &directory)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    if (canonical.isEmpty()
        || !sc::stringQuery(kGit, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")},
                            canonical, output))
        return QString();
    // git ends the path with a line break, which must not become part of it.
    return output.trimmed();
}

QString GitImpl::getCurrentRevision(const QString &directory)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    // --verify fails when HEAD names no commit yet, so a new repository gives a null string.
    if (canonical.isEmpty()
        || !sc::stringQuery(kGit,
                            {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                             QStringLiteral("HEAD")},
                            canonical, output))
        return QString();
    return output.trimmed();
}

BoolQStringQPair GitImpl::commit(const QString &directory, const QString &message)
{
    // With -a git takes in changed and deleted tracked files by itself; new files stay out until
    // they are added.
    const QStringList all{QStringLiteral("-a")};
    QString output;
    const bool ok = sc::commit(kGit, directory, message, output, &all);
    return {ok, output};
}

BoolQStringQPair GitImpl::updateToLatestVersion(const QString &directory)
{
    QString output;
    // git pull merges as well as fetches, so files in the working copy may change.
    const bool ok = sc::updateToLatestVersion(kGit, directory, kPull, output);
    return {ok, output};
}

BoolQStringQPair GitImpl::status(const QString &directory)
{
    QString output;
    // Success with an empty text means that no tracked file has changed.
    const bool ok = sc::stringQuery(kGit, {kStatus, kStatusOptions}, directory, output);
    return {ok, output.trimmed()};
}

} // namespace version_control
