/*
 * Answers Qt's queries about prefixed names by turning the name into a portal path and looking it
 * up in the shared cache; on a miss the GUI thread asks the portal, while another thread logs the
 * miss and gets an empty result. An engine stores only its name, so attribute queries go through
 * describe() and listings through list() each time. Operations that change the host drop the
 * affected directories from the cache through the proxy before they call the portal. For other
 * threads to find anything, the GUI thread must have asked first.
 */
#include "common/remote/remotefileengine.h"

#include "common/remote/remotefileenginecache.h"

#include "common/portal/portal.h"

#include <QCoreApplication>
#include <QThread>

namespace {

std::function<QString()> &prefixSource()
{
    static std::function<QString()> source;
    return source;
}

QString prefix()
{
    return RemoteFileEngine::remotePrefix();
}

void noCachedInfo(const QString &path)
{
    qDebug("internal error: no cached info for %s", path.toLocal8Bit().constData());
}

// Walks a private copy of one listing; Qt filters the entries by asking
// each one's flags, which the caches answer.
class RemoteFileEngineIterator : public QAbstractFileEngineIterator
{
public:
    RemoteFileEngineIterator(QDir::Filters filters, const QStringList &nameFilters,
                             const QList<RemoteFileInfo> &entries)
        : QAbstractFileEngineIterator(filters, nameFilters), mEntries(entries)
    {
    }

    bool hasNext() const override { return mNext < mEntries.size(); }

    QString next() override
    {
        if (!hasNext())
            return QString();
        // With two entries mCurrent goes from -1 to 0 to 1 while mNext runs one ahead; at mNext 2
        // the walk ends. Until the first next() the current name is empty.
        mCurrent = mNext++;
        return currentFilePath();
    }

    QString currentFileName() const override
    {
        if (mCurrent < 0 || mCurrent >= mEntries.size())
            return QString();
        return mEntries.at(mCurrent).fileName;
    }

private:
    QList<RemoteFileInfo> mEntries;
    int mCurrent = -1;
    int mNext = 0;
};

} // namespace

RemoteFileEngine::RemoteFileEngine(const QString &fileName) : mFileName(fileName) {}

RemoteFileEngine::~RemoteFileEngine() = default;

QString RemoteFileEngine::remotePrefix()
{
    const std::function<QString()> &source = prefixSource();
    return source ? source() : QStringLiteral("remote:");
}

void RemoteFileEngine::setRemotePrefixSource(std::function<QString()> source)
{
    // Assigned without a lock, so this has to happen before other threads use an engine.
    prefixSource() = std::move(source);
}

bool RemoteFileEngine::onGuiThread()
{
    // Without an application object the answer is false, so the portal is not called before one
    // exists or after it is gone.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString RemoteFileEngine::pathForPortal(const QString &name)
{
    const QString p = prefix();
    if (name == p)
        return QStringLiteral("/");
    // The rest is taken as it stands, with no slash added: "remote:x" gives "x".
    if (name.startsWith(p))
        return name.mid(p.size());
    return name;
}

QString RemoteFileEngine::pathForPortal() const
{
    return pathForPortal(mFileName);
}

QString RemoteFileEngine::addRemotePrefix(const QString &path)
{
    const QString p = prefix();
    if (path.isEmpty())
        return QString();
    if (path.startsWith(p))
        return path;
    // The root becomes the bare prefix and not "remote:/", which is the form remoteParentPath()
    // and fileName() use for it as well.
    if (path == QLatin1String("/"))
        return p;
    return p + path;
}

QString RemoteFileEngine::remoteParentPath(const QString &name)
{
    const QString p = prefix();
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString parent = name.left(slash);
        return parent == p + QLatin1Char('/') ? p : parent;
    }
    if (slash == 0)
        return QStringLiteral("/");
    // The bare prefix is its own parent, so a walk upwards ends there.
    return name == p ? p : QStringLiteral(".");
}

QString RemoteFileEngine::relativePathForPortal(const QString &name) const
{
    if (mFileName.isEmpty())
        return pathForPortal(name);
    const QString p = prefix();
    if (name.startsWith(p))
        return name.mid(p.size());
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // For an engine on "remote:/home/u" the name "prog.c" gives "/home/u/prog.c"; for one on
    // "remote:" the base is empty and the result is "/prog.c".
    const QString base = mFileName.startsWith(p) ? mFileName.mid(p.size()) : mFileName;
    return base + QLatin1Char('/') + name;
}

// Tries the cheapest sources first: the description of this path, then a listing of the path
// itself, then its entry in the parent's listing, and only then the portal.
RemoteFileInfo RemoteFileEngine::describe(const QString &path)
{
    RemoteFileEngineCache &cache = RemoteFileEngineCache::instance();
    const bool gui = onGuiThread();
    // Has to come before the lookups, because a change of portal empties the tables; otherwise the
    // previous host's answer could be returned.
    if (gui)
        cache.followPortal(Portal::getInstance());
    RemoteFileInfo info;
    if (cache.findFile(path, &info))
        return info;
    // The listing of a directory also serves as the description of that directory, without its
    // contents.
    RemoteDirectoryInfo listing;
    if (cache.findDirectory(path, &listing))
        return listing;
    // For "/home/u/prog.c" this looks in the listing of "/home/u", so a directory listed once
    // answers for its entries without one portal call each.
    if (cache.findEntry(remoteParentPath(path), path, &info))
        return info;
    if (gui) {
        info = Portal::getInstance()->getFileInfo(path);
    } else {
        noCachedInfo(path);
        info = RemoteFileInfo();
    }
    // Off the GUI thread this stores the empty description. findFile passes over a null one, so
    // such an entry does not keep the GUI thread from asking the portal later.
    cache.insertFile(path, info);
    return info;
}

// Works like describe(), but only a listing of this very directory will do: neither a single
// description nor the parent's listing holds its contents.
RemoteDirectoryInfo RemoteFileEngine::list(const QString &path)
{
    RemoteFileEngineCache &cache = RemoteFileEngineCache::instance();
    const bool gui = onGuiThread();
    if (gui)
        cache.followPortal(Portal::getInstance());
    RemoteDirectoryInfo listing;
    if (cache.findDirectory(path, &listing))
        return listing;
    if (gui) {
        listing = Portal::getInstance()->getDirectoryInfo(path);
    } else {
        noCachedInfo(path);
        listing = RemoteDirectoryInfo();
    }
    cache.insertDirectory(path, listing);
    return listing;
}

RemoteFileInfo RemoteFileEngine::fileInfo(const QString &name) const
{
    return describe(pathForPortal(name));
}

RemoteFileInfo RemoteFileEngine::fileInfo() const
{
    return describe(pathForPortal());
}

RemoteDirectoryInfo RemoteFileEngine::directoryInfo(const QString &name) const
{
    return list(pathForPortal(name));
}

RemoteDirectoryInfo RemoteFileEngine::directoryInfo() const
{
    return list(pathForPortal());
}

qint64 RemoteFileEngine::size() const
{
    return fileInfo().size;
}

bool RemoteFileEngine::remove()
{
    const QString path = pathForPortal();
    // Dropped whatever comes of the removal; after a failure the next query just asks again. For
    // "/a/b" this is "/a", and the description of "/a/b" itself goes with it.
    RemoteFileEngineProxy::instance()->directoryChanged(remoteDirectoryPart(path));
    if (!onGuiThread()) {
        noCachedInfo(path);
        return false;
    }
    // Zero is the one result taken as success, here and in the other changing operations.
    return Portal::getInstance()->removeFile(path) == 0;
}

bool RemoteFileEngine::rename(const QString &newName)
{
    const QString path = pathForPortal();
    const QString target = pathForPortal(newName);
    RemoteFileEngineProxy *proxy = RemoteFileEngineProxy::instance();
    // The entry leaves one directory and appears in the other, so both are out of date; for a
    // rename within one directory the second call finds nothing more to drop.
    proxy->directoryChanged(remoteDirectoryPart(path));
    proxy->directoryChanged(remoteDirectoryPart(target));
    if (!onGuiThread()) {
        noCachedInfo(path);
        return false;
    }
    return Portal::getInstance()->renameFile(path, target, false) == 0;
}

bool RemoteFileEngine::mkdir(const QString &dirName, bool createParentDirectories) const
{
    // The flag only causes a warning: the single directory is still attempted, and its parent is
    // expected to exist.
    if (createParentDirectories)
        qWarning("mkdir: createParentDirectories not supported: %s",
                 dirName.toLocal8Bit().constData());
    const QString path = pathForPortal(dirName);
    RemoteFileEngineProxy::instance()->directoryChanged(remoteDirectoryPart(path));
    if (!onGuiThread()) {
        noCachedInfo(path);
        return false;
    }
    return Portal::getInstance()->makeDirectory(path) == 0;
}

bool RemoteFileEngine::rmdir(const QString &dirName, bool recurseParentDirectories) const
{
    if (recurseParentDirectories)
        qWarning("rmdir: recurseParentDirectories not supported: %s",
                 dirName.toLocal8Bit().constData());
    const QString path = pathForPortal(dirName);
    RemoteFileEngineProxy *proxy = RemoteFileEngineProxy::instance();
    // Two places know the directory: its own listing, and its parent's listing where it is an
    // entry.
    proxy->directoryChanged(path);
    proxy->directoryChanged(remoteDirectoryPart(path));
    if (!onGuiThread()) {
        noCachedInfo(path);
        return false;
    }
    return Portal::getInstance()->removeDirectory(path) == 0;
}

bool RemoteFileEngine::caseSensitive() const
{
    return true;
}

bool RemoteFileEngine::isRelativePath() const
{
    // Only the start of the name counts, so "remote:x" is absolute even without a slash.
    return !mFileName.startsWith(prefix()) && !mFileName.startsWith(QLatin1Char('/'));
}

QAbstractFileEngine::FileFlags RemoteFileEngine::fileFlags(FileFlags) const
{
    // The whole set whatever was asked: it costs no more once described.
    const RemoteFileInfo info = fileInfo();
    FileFlags flags;
    if (info.isFile)
        flags |= FileType;
    if (info.isDir)
        flags |= DirectoryType;
    if (info.isLink)
        flags |= LinkType;
    if (info.exists)
        flags |= ExistsFlag;
    if (info.isHidden)
        flags |= HiddenFlag;
    // The description has a single flag for each permission, so owner, user, group and others are
    // all reported alike.
    if (info.isExecutable)
        flags |= ExeOwnerPerm | ExeUserPerm | ExeGroupPerm | ExeOtherPerm;
    if (info.isReadable)
        flags |= ReadOwnerPerm | ReadUserPerm | ReadGroupPerm | ReadOtherPerm;
    if (info.isWritable)
        flags |= WriteOwnerPerm | WriteUserPerm | WriteGroupPerm | WriteOtherPerm;
    const QString p = prefix();
    // The root can be spelt in three ways, and each has to carry the flag.
    if (mFileName == QLatin1String("/") || mFileName == p || mFileName == p + QLatin1Char('/'))
        flags |= RootFlag;
    return flags;
}

QString RemoteFileEngine::fileName(FileName file) const
{
    const QString p = prefix();
    switch (file) {
    case DefaultName:
        return mFileName == p + QLatin1Char('/') ? p : mFileName;
    case BaseName: {
        const int slash = mFileName.lastIndexOf(QLatin1Char('/'));
        // "remote:/home/u/prog.c" gives "prog.c", while "remote:/" and the bare "remote:" give an
        // empty base name.
        if (slash >= 0)
            return mFileName.mid(slash + 1);
        return mFileName == p ? QString() : mFileName;
    }
    case PathName:
        return remoteParentPath(mFileName);
    // From here on the names come from the host's description, which has portal paths. The prefix
    // is put back so that Qt brings them to this engine again; an empty one, such as a missing
    // link target, stays empty.
    case AbsoluteName:
        return addRemotePrefix(fileInfo().absoluteFilePath);
    case AbsolutePathName:
        return addRemotePrefix(fileInfo().absolutePath);
    case LinkName:
        return addRemotePrefix(fileInfo().symLinkTarget);
    case CanonicalName:
        return addRemotePrefix(fileInfo().canonicalFilePath);
    case CanonicalPathName:
        return addRemotePrefix(fileInfo().canonicalPath);
    default:
        return QAbstractFileEngine::fileName(file);
    }
}

QDateTime RemoteFileEngine::fileTime(FileTime time) const
{
    switch (time) {
    case AccessTime:
        return fileInfo().lastAccessed;
    case BirthTime:
        return fileInfo().created;
    case MetadataChangeTime:
        return fileInfo().metadataChangeTime;
    case ModificationTime:
        return fileInfo().lastModified;
    }
    return QAbstractFileEngine::fileTime(time);
}

void RemoteFileEngine::setFileName(const QString &file)
{
    mFileName = file;
}

QAbstractFileEngine::Iterator *RemoteFileEngine::beginEntryList(QDir::Filters filters,
                                                                const QStringList &filterNames)
{
    // The caller owns the iterator, which holds its own list of entries and is untouched by a
    // later change of the cache.
    return new RemoteFileEngineIterator(filters, filterNames, directoryInfo().contents);
}

RemoteFileEngineHandler::RemoteFileEngineHandler()
{
    // Makes the proxy now, on the thread that builds the handler: a QObject belongs to the thread
    // it is made on, and a first use by an engine might be on another one.
    RemoteFileEngineProxy::instance();
}

RemoteFileEngineHandler::~RemoteFileEngineHandler() = default;

QAbstractFileEngine *RemoteFileEngineHandler::create(const QString &fileName) const
{
    // Null tells Qt that the name is not for this handler, and it goes on to other handlers and
    // the native file system.
    if (!fileName.startsWith(prefix()))
        return nullptr;
    return new RemoteFileEngine(fileName);
}

RemoteFileEngineProxy *RemoteFileEngineProxy::instance()
{
    // Never destroyed: engines may still invalidate while the process ends.
    static RemoteFileEngineProxy *const proxy = new RemoteFileEngineProxy;
    return proxy;
}

void RemoteFileEngineProxy::directoryChanged(const QString &path)
{
    // May run on any thread, since the cache takes its own locks.
    RemoteFileEngineCache::instance().invalidate(path);
}
