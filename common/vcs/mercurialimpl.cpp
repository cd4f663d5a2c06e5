/*
 * Answers version-control questions about Mercurial working copies by running "hg" and reading
 * what it prints. Annotations and commit messages are gathered by a worker: the public slots only
 * schedule the request, and the worker's methods run the command and parse its output. The other
 * queries run hg directly and return when it has ended. Paths are split or made canonical first,
 * because hg finds its repository from the directory it runs in.
 */
#include "mercurialimpl.h"

#include "systemcommon.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace version_control {

namespace sc = system_common;

namespace {

const QString kHg = QStringLiteral("hg");
const QString kLog = QStringLiteral("log");
const QString kId = QStringLiteral("id");
const QString kRevision = QStringLiteral("-r");
const QString kStatus = QStringLiteral("st");
const QString kStatusOptions = QStringLiteral("-mard");
const QString kUpdate = QStringLiteral("update");
// The position plus one is the month number; a name not listed gives -1 + 1 = 0, which the parser
// rejects.
const QStringList kMonths{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                          QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                          QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                          QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};


class MercurialImplWorker : public SystemImpl::Worker
{
public:
    // Annotates first and then completes the record with the latest commits, for which the worker
    // itself is passed along. If a step here fails, a default record goes back with the error
    // text, so a half-filled one is not mistaken for a result.
    GatherResult gatherInfoForFileImpl(const QString &filePath) override
    {
        const sc::SplitPath file = sc::splitPath(filePath);
        if (file.path.isEmpty())
            return {Info(), sc::missingPathText(filePath)};
        QString output;
        if (!sc::stringQuery(kHg, {QStringLiteral("annotate"), QStringLiteral("-d"),
                                   QStringLiteral("-c"), file.fileName},
                             file.directory, output))
            return {Info(), output};
        Info info;
        const QString error = MercurialImpl::parseAnnotate(output, info);
        if (!error.isEmpty())
            return {Info(), error};
        return sc::completeWithLatestCommits(info, *this, file.directory);
    }

    CommitMessagesResult gatherCommitMessagesImpl(const QStringList &revisions,
                                                  const QString &directory) override
    {
        return sc::getCommmitMessagesForRevisions(revisions, kHg, {kLog, kRevision},
                                                  sc::canonicalDirectory(directory), {});
    }
};

} // namespace

MercurialImpl::MercurialImpl(QObject *parent)
    : SystemImpl(parent)
{
}

// A QObject cannot be copied, so the base is built anew and without a parent.
MercurialImpl::MercurialImpl(const MercurialImpl &)
    : SystemImpl(nullptr)
{
}

MercurialImpl::~MercurialImpl() = default;

SystemImpl::Worker *MercurialImpl::createWorker() const
{
    return new MercurialImplWorker;
}

// The fields of a line are, by position: 0 the id, 1 the weekday, 2 the month name, 3 the day, 4
// the time, 5 the year, 6 the UTC offset with the colon that follows it. The first line of a
// revision is parsed in full and adds the revision; later ones only reuse its index. Each line
// that is read appends exactly one entry to lineRevisions, so the entries stay in step with the
// source lines.
QString MercurialImpl::parseAnnotate(const QString &output, Info &info)
{
    info = Info();
    // Keys refer into the output, which outlives the parse; a line of a
    // known revision costs no allocation.
    QHash<QStringRef, int> known;
    // Clears the record before giving the text, so that lines read before the bad one do not reach
    // the caller.
    const auto fail = [&info](const char *text) {
        info = Info();
        return tr(text);
    };
    const QVector<QStringRef> lines = output.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &line : lines) {
        // Only the first seven fields are read; the source text after them
        // is never split.
        QStringRef fields[7];
        int fieldCount = 0;
        int pos = 0;
        const int length = line.size();
        // Runs of blanks count as one separator, since hg pads its columns. In " ab  cd", pos
        // moves to 1 and the field is "ab"; then pos moves from 3 to 5, no blank follows, and end
        // becomes the length, 7, for "cd".
        while (fieldCount < 7 && pos < length) {
            while (pos < length && line.at(pos) == QLatin1Char(' '))
                ++pos;
            if (pos >= length)
                break;
            int end = line.indexOf(QLatin1Char(' '), pos);
            if (end < 0)
                end = length;
            fields[fieldCount++] = line.mid(pos, end - pos);
            pos = end;
        }
        if (fieldCount == 0)
            return fail("Empty line in mercurial annotation output.");
        QStringRef id = fields[0].trimmed();
        if (id.startsWith(QLatin1Char('^')))
            id = id.mid(1);
        // The shortcut for a revision seen before: its date fields are not looked at again.
        const auto found = known.constFind(id);
        if (found != known.cend()) {
            info.lineRevisions.append(*found);
            continue;
        }
        const QString revision = id.toString();
        // An uncommitted line gets -1 in place of an index. Its id is not put in known, so the
        // test is made again for the next such line.
        if (sc::revisionIdIsUncommitted(revision)) {
            info.lineRevisions.append(-1);
            continue;
        }
        bool yearOk = false;
        bool dayOk = false;
        // Fewer than six fields leave the ok flags false and the month 0, so a short line fails in
        // the check below without an unset field being read.
        const int year = fieldCount >= 6 ? fields[5].toInt(&yearOk) : 0;
        const int day = fieldCount >= 6 ? fields[3].toInt(&dayOk) : 0;
        const int month = fieldCount >= 6 ? kMonths.indexOf(fields[2].toString()) + 1 : 0;
        if (!yearOk || !dayOk || month < 1)
            return fail("Year-month-day parse failed.");
        // A time such as "10:20:30" gives three parts; with fewer, the flags stay false and the
        // parse fails.
        const QVector<QStringRef> time = fields[4].split(QLatin1Char(':'));
        bool hOk = false, mOk = false, sOk = false;
        const int hours = time.size() >= 3 ? time.at(0).toInt(&hOk) : 0;
        const int minutes = time.size() >= 3 ? time.at(1).toInt(&mOk) : 0;
        const int seconds = time.size() >= 3 ? time.at(2).toInt(&sOk) : 0;
        if (!hOk || !mOk || !sOk)
            return fail("Hour-minute-second parse failed.");
        QDateTime date(QDate(year, month, day), QTime(hours, minutes, seconds), Qt::LocalTime);
        // The order of the tests matters: the seventh field is used only once it is known to
        // exist, and the conversion gets only a valid date. A 30 February passes the number checks
        // above and is stopped here.
        if (fieldCount < 7 || !date.isValid()
            || !sc::convertDateTimeToUTC(date, fields[6].toString()))
            return fail("UTC conversion failed.");
        // The date is in UTC by now. The index returned is what the later lines of this revision
        // find in known.
        const int index = sc::addRevision(info, revision, date);
        known.insert(id, index);
        info.lineRevisions.append(index);
    }
    return QString();
}

bool MercurialImpl::isInstalled()
{
    return sc::isInstalled(kHg, {});
}

// canonicalFilePath is empty for a path that does not exist, and then the path is tested as given.
// A directory is tracked if "hg id" succeeds inside it, a file if "hg cat" can print it from its
// parent directory.
bool MercurialImpl::isPathTracked(const QString &path)
{
    QString tested = QFileInfo(path).canonicalFilePath();
    if (tested.isEmpty())
        tested = path;
    const QFileInfo info(tested);
    if (info.isDir())
        return sc::booleanQuery(kHg, {kId}, tested);
    return sc::booleanQuery(kHg, {QStringLiteral("cat"), info.fileName()}, info.path());
}

void MercurialImpl::gatherInfoForFile(const QString &filePath)
{
    scheduleGatherInfoForFile(filePath);
}

// "hg st" with these options lists modified, added, removed and missing files by name alone. No
// output from a successful run therefore means no such change to the file; a failed run counts as
// a no.
bool MercurialImpl::canGatherInfoForFile(const QString &filePath)
{
    const sc::SplitPath file = sc::splitPath(filePath);
    if (file.path.isEmpty())
        return false;
    QString output;
    return sc::stringQuery(kHg, {kStatus, kStatusOptions, QStringLiteral("-n"), file.path},
                           file.directory, output)
        && output.isEmpty();
}

// The first command succeeds only for a revision that hg knows; the second lists local changes.
// Unknown files are not among the states asked for, so they do not count as changes.
bool MercurialImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                     const QString &directory)
{
    return sc::revisionIsValidAndCheckoutHasNoUncommittedChanges(
        directory, kHg, {QStringLiteral("-q"), kLog, kRevision, revision},
        {kStatus, kStatusOptions, QStringLiteral("-n")});
}

void MercurialImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    scheduleGatherCommitMessages(revisions, directory);
}

QStringList MercurialImpl::getFilesForRevision(const QString &revision, const QString &directory,
                                               bool onlyExistingFiles)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    // One name a line: names may hold blanks.
    if (canonical.isEmpty()
        || !sc::stringQuery(kHg,
                            {kLog, QStringLiteral("--template"),
                             QStringLiteral("{join(files, '\\n')}"), kRevision, revision},
                            canonical, output))
        return {};
    // hg names files relative to the repository root, not to the directory it ran in, so they are
    // joined to the root.
    const QString root = getRootDirectory(canonical);
    QStringList paths;
    const QVector<QStringRef> names = output.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &name : names)
        paths << sc::joinPath(root, name.toString());
    return sc::keepExisting(paths, onlyExistingFiles);
}

QString MercurialImpl::getRootDirectory(const QString &directory)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    if (canonical.isEmpty() || !sc::stringQuery(kHg, {QStringLiteral("root")}, canonical, output))
        return QString();
    // hg ends the path with a newline, which must not become part of it.
    return output.trimmed();
}

QString MercurialImpl::getCurrentRevision(const QString &directory)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    if (canonical.isEmpty()
        || !sc::stringQuery(kHg, {kId, QStringLiteral("-i")}, canonical, output))
        return QString();
    return output.trimmed();
}

BoolQStringQPair MercurialImpl::commit(const QString &directory, const QString &message)
{
    QString output;
    const bool ok = sc::commit(kHg, directory, message, output, nullptr);
    return {ok, output};
}

BoolQStringQPair MercurialImpl::updateToLatestVersion(const QString &directory)
{
    QString output;
    const bool ok = sc::updateToLatestVersion(kHg, directory, kUpdate, output);
    return {ok, output};
}

// The text is the status list on success and whatever stringQuery left in output on failure; the
// flag tells which.
BoolQStringQPair MercurialImpl::status(const QString &directory)
{
    QString output;
    const bool ok = sc::stringQuery(kHg, {kStatus, kStatusOptions}, directory, output);
    return {ok, output.trimmed()};
}

} // namespace version_control
