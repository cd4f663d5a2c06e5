/*
 * Answers version-control questions about Subversion working copies by running "svn". Annotations
 * and the files of a revision are read from its XML output, single facts such as the root or the
 * current revision from the lines of "svn info". Gathering slots only schedule a request, which a
 * worker carries out; the other queries run svn directly. Paths logged by svn are relative to the
 * repository, so they are mapped to the working copy by way of its root and the part of the
 * repository it covers.
 */
#include "subversionimpl.h"

#include "subversionxml.h"
#include "systemcommon.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace version_control {

namespace sc = system_common;

namespace {

const QString kSvn = QStringLiteral("svn");
const QString kNonInteractive = QStringLiteral("--non-interactive");
const QString kLog = QStringLiteral("log");
const QString kQuiet = QStringLiteral("-q");
const QString kStatus = QStringLiteral("st");
const QString kVerbose = QStringLiteral("-v");
const QString kRevision = QStringLiteral("-r");
const QString kXml = QStringLiteral("--xml");
const QString kUpdate = QStringLiteral("update");
const QString kInfo = QStringLiteral("info");

class SubversionImplWorker : public SystemImpl::Worker
{
public:
    // Failures come back in three forms: a missing path, a failed command with its own text, and
    // XML that the handler could not parse. In each case the record is a default one. Only a
    // complete parse is passed on to have the latest commits added.
    GatherResult gatherInfoForFileImpl(const QString &filePath) override
    {
        const sc::SplitPath file = sc::splitPath(filePath);
        if (file.path.isEmpty())
            return {Info(), sc::missingPathText(filePath)};
        // svn writes its XML in UTF-8 whatever the locale; the reader takes
        // the bytes as they are.
        QByteArray xml;
        QString failure;
        if (!sc::bytesQuery(kSvn, {kNonInteractive, QStringLiteral("praise"), kXml, file.fileName},
                            file.directory, xml, failure, sc::currentRunTimeout()))
            return {Info(), failure};
        // The buffer reads xml in place, so xml has to live and stay unchanged until the parse is
        // over.
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        SubversionPraiseSaxHandler handler;
        if (!handler.parse(&buffer))
            return {Info(), handler.errorString()};
        return sc::completeWithLatestCommits(handler.getResult(), *this, file.directory);
    }

    CommitMessagesResult gatherCommitMessagesImpl(const QStringList &revisions,
                                                  const QString &directory) override
    {
        return sc::getCommmitMessagesForRevisions(revisions, kSvn, {kLog, kVerbose, kRevision},
                                                  sc::canonicalDirectory(directory), {});
    }
};

} // namespace

SubversionImpl::SubversionImpl(QObject *parent)
    : SystemImpl(parent)
{
}

// A QObject cannot be copied, so the base is built anew and without a parent.
SubversionImpl::SubversionImpl(const SubversionImpl &)
    : SystemImpl(nullptr)
{
}

SubversionImpl::~SubversionImpl() = default;

SystemImpl::Worker *SubversionImpl::createWorker() const
{
    return new SubversionImplWorker;
}

// The key is a whole label with its colon and blank, and the value is the rest of the line:
// "Revision: " takes "42" from "Revision: 42". It must stand at the start of the line, so "URL: "
// does not match "Relative URL: ". An empty result means either that the query failed or that no
// line has the label. Unless the directory is rejected first, a call runs svn anew.
QString SubversionImpl::getInfoValue(const QString &key, const QString &directory)
{
    const QString canonical = sc::canonicalDirectory(directory);
    QString output;
    if (canonical.isEmpty() || !sc::stringQuery(kSvn, {kInfo}, canonical, output))
        return QString();
    const QVector<QStringRef> lines = output.splitRef(QLatin1Char('\n'));
    for (const QStringRef &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).toString();
    }
    return QString();
}

bool SubversionImpl::isInstalled()
{
    return sc::isInstalled(kSvn, {kNonInteractive});
}

bool SubversionImpl::isPathTracked(const QString &path)
{
    // Without a path of its own, svn would answer for our own working
    // directory.
    const QString tested = QFileInfo(path).canonicalFilePath();
    if (tested.isEmpty())
        return false;
    // A file is asked about by name from its parent directory, anything else from within itself,
    // so that svn looks at the working copy the path lies in.
    const QFileInfo info(tested);
    if (info.isFile())
        return sc::booleanQuery(kSvn, {kNonInteractive, kInfo, info.fileName()}, info.path());
    return sc::booleanQuery(kSvn, {kNonInteractive, kInfo, QString(QLatin1String(""))}, tested);
}

void SubversionImpl::gatherInfoForFile(const QString &filePath)
{
    // A path that does not exist is passed on as it is, to name it in the
    // failure.
    const QString canonical = QFileInfo(filePath).canonicalFilePath();
    scheduleGatherInfoForFile(canonical.isEmpty() ? filePath : canonical);
}

// "svn st" prints nothing for an unchanged file under version control; a changed or unversioned
// one gets a line, and the answer is no. A failed query is a no as well.
bool SubversionImpl::canGatherInfoForFile(const QString &filePath)
{
    const sc::SplitPath file = sc::splitPath(filePath);
    if (file.path.isEmpty())
        return false;
    QString output;
    return sc::stringQuery(kSvn, {kNonInteractive, kStatus, file.path}, file.directory, output)
        && output.isEmpty();
}

// The first command checks that svn can log the revision, the second lists local changes. The
// quiet option leaves out unversioned files, so they do not count as changes.
bool SubversionImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                      const QString &directory)
{
    return sc::revisionIsValidAndCheckoutHasNoUncommittedChanges(
        directory, kSvn, {kNonInteractive, kLog, kRevision, revision},
        {kNonInteractive, kStatus, kQuiet});
}

void SubversionImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    scheduleGatherCommitMessages(revisions, directory);
}

QStringList SubversionImpl::getFilesForRevision(const QString &revision, const QString &directory,
                                                bool onlyExistingFiles)
{
    const QString canonical = sc::canonicalDirectory(directory);
    if (canonical.isEmpty())
        return {};
    QByteArray xml;
    QString failure;
    if (!sc::bytesQuery(kSvn, {kLog, kVerbose, kXml, kRevision, revision}, canonical, xml,
                        failure, sc::currentRunTimeout()))
        return {};
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    SubversionLogSaxHandler handler;
    if (!handler.parse(&buffer))
        return {};
    // Both are needed to place a logged path: partial is what to cut from its front, root is what
    // to put there instead.
    const QString root = getRootDirectory(canonical);
    const QString partial = getPartialCheckoutPath(canonical);
    QStringList paths;
    const QStringList logged = handler.getResult();
    for (QString path : logged) {
        // Only a whole leading component counts: "trunk2" is not in "trunk".
        if (!partial.isEmpty()
            && (path == partial || path.startsWith(partial + QLatin1Char('/'))))
            path.remove(0, partial.size());
        // With partial "trunk", cutting it from "trunk/src/a.cpp" leaves "/src/a.cpp"; without its
        // slash that is a path relative to the root. A path outside the checked-out part keeps all
        // its components.
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        paths << sc::joinPath(root, path);
    }
    return sc::keepExisting(paths, onlyExistingFiles);
}

// Asks svn first. If it names no root, the climb below looks for the topmost directory of an
// unbroken chain with a ".svn" in it, as in working copies that keep one in every directory.
QString SubversionImpl::getRootDirectory(const QString &directory)
{
    const QString canonical = sc::canonicalDirectory(directory);
    if (canonical.isEmpty())
        return QString();
    const QString root = getInfoValue(QStringLiteral("Working Copy Root Path: "), canonical);
    if (!root.isEmpty())
        return root;
    QDir current(canonical);
    QString highest = canonical;
    // If "/w/p/src" and "/w/p" have a ".svn" but "/w" has none, highest moves to "/w/p" and the
    // loop ends at "/w". The root test stops the climb at the top of the file system. Without a
    // ".svn" in the starting directory, that directory itself is the answer.
    while (current.exists(QStringLiteral(".svn"))) {
        highest = current.absolutePath();
        if (current.isRoot() || !current.cdUp())
            break;
    }
    return highest;
}

QString SubversionImpl::getCurrentRevision(const QString &directory)
{
    return getInfoValue(QStringLiteral("Revision: "), directory);
}

// The part of the repository that the working copy's root stands for: if the repository root is R
// and the URL is R/trunk/my%20dir, the result is "trunk/my dir". It is empty when the whole
// repository is checked out. The prefix is cut by length while both strings are still encoded;
// decoding first could change the lengths.
QString SubversionImpl::getPartialCheckoutPath(const QString &directory)
{
    const QString root = getRootDirectory(sc::canonicalDirectory(directory));
    const QString url = getInfoValue(QStringLiteral("URL: "), root);
    const QString repositoryRoot = getInfoValue(QStringLiteral("Repository Root: "), root);
    QString partial = url.mid(repositoryRoot.size());
    while (partial.startsWith(QLatin1Char('/')))
        partial.remove(0, 1);
    // svn prints URLs percent-encoded, and the paths of its log plainly.
    return QUrl::fromPercentEncoding(partial.toUtf8());
}

BoolQStringQPair SubversionImpl::commit(const QString &directory, const QString &message)
{
    QString output;
    const bool ok = sc::commit(kSvn, directory, message, output, nullptr);
    return {ok, output};
}

BoolQStringQPair SubversionImpl::updateToLatestVersion(const QString &directory)
{
    QString output;
    const bool ok = sc::updateToLatestVersion(kSvn, directory, kUpdate, output);
    return {ok, output};
}

// Quiet leaves unversioned files out of the list. The flag tells whether the text is that list or
// what a failed query left in output.
BoolQStringQPair SubversionImpl::status(const QString &directory)
{
    QString output;
    const bool ok = sc::stringQuery(kSvn, {kNonInteractive, kStatus, kQuiet}, directory, output);
    return {ok, output.trimmed()};
}

} // namespace version_control
