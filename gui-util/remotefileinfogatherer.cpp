#include "remotefileinfogatherer.h"

#include "common/utils/threadhandoff.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemWatcher>
#include <QMetaType>
#include <QRunnable>
#include <QThreadPool>

#include <sys/stat.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

RemoteFileInfoGathererHandler::~RemoteFileInfoGathererHandler() = default;

namespace {

// The model names local entries with a doubled leading slash ("//home/u");
// the watcher and its change signals use the plain form, so local directories
// are watched under the path that their change reports come back with.
QString watchedForm(const QString &path)
{
    if (path.startsWith(QLatin1String("//")))
        return QDir::cleanPath(path);
    return path;
}

// Modification time in milliseconds since the epoch, as the file
// information has it. A native file's is read with one status call: the
// file information gives it only as local time, and that conversion reads
// the time zone file on every call, which dominated the listing of large
// directories. Local time is worked out only when a time is shown.
// Whether the system itself serves the file: an absolute path that no file
// engine claims. A prefixed path ("remote:/x") is an engine's even when the
// engine says its files are on a local disk, and to the system it would be
// a path relative to the working directory.
bool servedBySystem(const QFileInfo &fileInfo)
{
    return fileInfo.filePath().startsWith(QLatin1Char('/')) && fileInfo.isNativePath();
}

qint64 modificationTime(const QFileInfo &fileInfo)
{
    if (servedBySystem(fileInfo)) {
        struct stat status;
        const QByteArray native = QFile::encodeName(fileInfo.filePath());
        if (::stat(native.constData(), &status) == 0)
            return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    }
    // Engines' files, relative paths, and links whose target is gone.
    return fileInfo.lastModified().toMSecsSinceEpoch();
}

// Asks a file information everything the model reads of it on the GUI
// thread, so that the answers are cached in it and cost nothing there, and
// gives its modification time. The permissions first: their status call
// brings the size along, which asked first would cost a status call of its
// own.
qint64 lookAt(const QFileInfo &fileInfo)
{
    fileInfo.permissions();
    fileInfo.exists();
    fileInfo.isSymLink();
    fileInfo.isHidden();
    fileInfo.size();
    return modificationTime(fileInfo);
}

// Entries of a listing looked at in slices by the gatherer thread and a few
// pool threads together: the work is status calls that wait on the file
// system. A pool thread that starts after the last slice was taken finds
// nothing left and never touches the entries.
struct SharedLook
{
    static constexpr int slice = 64;
    std::vector<QFileInfo> infos;
    std::vector<qint64> times;
    int count = 0;
    QAtomicInt next;
    QAtomicInt done;
    std::mutex mutex;
    std::condition_variable finished;

    void work()
    {
        for (;;) {
            const int begin = next.fetchAndAddRelaxed(slice);
            if (begin >= count)
                return;
            const int end = qMin(begin + slice, count);
            for (int i = begin; i < end; ++i)
                times[size_t(i)] = lookAt(infos[size_t(i)]);
            if (done.fetchAndAddOrdered(end - begin) + (end - begin) == count) {
                const std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

// Looks at every entry of `infos`, giving their modification times.
std::vector<qint64> lookAtAll(std::vector<QFileInfo> &infos)
{
    const int count = int(infos.size());
    int helpers = qMin(qMin(3, QThread::idealThreadCount() - 1), count / SharedLook::slice - 1);
    // A file engine (remote files) is asked on the gatherer thread alone, as
    // it may not serve several threads at once.
    for (size_t i = 0; i < infos.size() && helpers > 0; ++i) {
        if (!servedBySystem(infos[i]))
            helpers = 0;
    }
    if (helpers <= 0) {
        std::vector<qint64> times;
        times.reserve(infos.size());
        for (const QFileInfo &info : infos)
            times.push_back(lookAt(info));
        return times;
    }
    const auto shared = std::make_shared<SharedLook>();
    shared->infos.swap(infos);
    shared->times.resize(size_t(count));
    shared->count = count;
    for (int i = 0; i < helpers; ++i)
        QThreadPool::globalInstance()->start(QRunnable::create(ThreadHandOff::marked([shared] { shared->work(); })));
    shared->work();
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->finished.wait(lock, [&] { return shared->done.loadAcquire() >= count; });
    }
    infos.swap(shared->infos);
    return std::move(shared->times);
}

} // namespace

RemoteFileInfoGatherer::RemoteFileInfoGatherer(QObject *parent)
    : QThread(parent)
{
    qRegisterMetaType<RemoteFileInfoUpdates>("QList<QPair<QString,QFileInfo> >");
    m_iconProvider = &defaultProvider;
    watcher = new QFileSystemWatcher(this);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &RemoteFileInfoGatherer::list);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &RemoteFileInfoGatherer::updateFile);
    start(QThread::LowPriority);
}

RemoteFileInfoGatherer::~RemoteFileInfoGatherer()
{
    stop();
}

void RemoteFileInfoGatherer::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        abort.storeRelease(1);
        condition.notify_one();
    }
    wait();
    // What the thread did is this one's now: the end of run() released it.
    ThreadHandOff::acquire(this);
}

void RemoteFileInfoGatherer::setResolveSymlinks(bool enable)
{
    // Links are never resolved in this library; the switch is accepted only.
    Q_UNUSED(enable);
}

bool RemoteFileInfoGatherer::resolveSymlinks() const
{
    return m_resolveSymlinks;
}

void RemoteFileInfoGatherer::setIconProvider(QFileIconProvider *provider)
{
    const std::lock_guard<std::mutex> lock(mutex);
    m_iconProvider = provider;
}

QFileIconProvider *RemoteFileInfoGatherer::iconProvider() const
{
    return m_iconProvider;
}

void RemoteFileInfoGatherer::fetchExtendedInformation(const QString &path, const QStringList &files)
{
    const std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < m_paths.count(); ++i) {
        if (m_paths.at(i) == path && m_files.at(i) == files)
            return;
    }
    m_paths.append(path);
    m_files.append(files);
    condition.notify_all();
}

void RemoteFileInfoGatherer::list(const QString &directoryPath)
{
    fetchExtendedInformation(directoryPath, QStringList());
}

void RemoteFileInfoGatherer::updateFile(const QString &filePath)
{
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    const QString dir = filePath.left(slash);
    const QString name = filePath.mid(slash + 1);
    fetchExtendedInformation(dir, QStringList(name));
}

void RemoteFileInfoGatherer::clear()
{
    const std::lock_guard<std::mutex> lock(mutex);
    const QStringList watchedFiles = watcher->files();
    if (!watchedFiles.isEmpty())
        watcher->removePaths(watchedFiles);
    const QStringList watchedDirs = watcher->directories();
    if (!watchedDirs.isEmpty())
        watcher->removePaths(watchedDirs);
}

void RemoteFileInfoGatherer::removePath(const QString &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const QString watched = watchedForm(path);
    if (watcher->directories().contains(watched) || watcher->files().contains(watched))
        watcher->removePath(watched);
}

void RemoteFileInfoGatherer::addPath(const QString &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const QString watched = watchedForm(path);
    if (!watched.isEmpty() && !watcher->directories().contains(watched))
        watcher->addPath(watched);
}

ExtendedFileInformation RemoteFileInfoGatherer::getInfo(const QFileInfo &fileInfo) const
{
    return takeInfo(fileInfo, nullptr);
}

ExtendedFileInformation RemoteFileInfoGatherer::takeInfo(const QFileInfo &fileInfo, qint64 *modified) const
{
    ExtendedFileInformation info(fileInfo);
    KnownEntry known;
    bool found = false;
    bool defaultProviderInUse;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        defaultProviderInUse = m_iconProvider == &defaultProvider;
        if (!m_known.isEmpty()) {
            const QString path = fileInfo.filePath();
            for (int i = 0; i < m_known.count() && !found; ++i) {
                QHash<QString, KnownEntry> &batch = m_known[i];
                const auto it = batch.find(path);
                if (it == batch.end())
                    continue;
                known = it.value();
                found = true;
                batch.erase(it);
                if (batch.isEmpty())
                    m_known.removeAt(i);
            }
        }
    }
    if (found && known.hasDisplayType && defaultProviderInUse)
        info.displayType = known.displayType;
    else
        info.displayType = m_iconProvider->type(fileInfo);
    if (modified)
        *modified = found ? known.modified : fileInfo.lastModified().toMSecsSinceEpoch();
    return info;
}

QString RemoteFileInfoGatherer::translateDriveName(const QFileInfo &drive) const
{
    return drive.absoluteFilePath();
}

void RemoteFileInfoGatherer::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!abort.loadAcquire()) {
        if (m_paths.isEmpty())
            condition.wait(lock);
        if (abort.loadAcquire())
            break;
        if (!m_paths.isEmpty()) {
            const QString thisPath = m_paths.takeFirst();
            const QStringList thisList = m_files.takeFirst();
            lock.unlock();
            getFileInfos(thisPath, thisList);
            lock.lock();
        }
    }
    lock.unlock();
    // The destructor waits for this thread through Qt and then frees what
    // it read, its start among it.
    ThreadHandOff::release(this);
}

void RemoteFileInfoGatherer::getFileInfos(const QString &path, const QStringList &files)
{
    {
        // The default provider may be asked on this thread; another one is
        // the caller's, and is asked on the caller's thread only.
        const std::lock_guard<std::mutex> lock(mutex);
        m_typesInThread = m_iconProvider == &defaultProvider;
    }
    m_fileTypes.clear();
    if (files.isEmpty() && !path.isEmpty()) {
        bool watched;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            watched = watcher->directories().contains(watchedForm(path));
        }
        if (!watched)
            addPath(path);
    }

    if (path.isEmpty()) {
        QFileInfoList infoList;
        if (files.isEmpty()) {
            infoList = QDir::drives();
        } else {
            infoList.reserve(files.count());
            for (const QString &file : files)
                infoList.append(QFileInfo(file));
        }
        for (int i = infoList.count() - 1; i >= 0; --i) {
            RemoteFileInfoUpdates one;
            one.append(qMakePair(translateDriveName(infoList.at(i)), infoList.at(i)));
            emit updates(path, one);
        }
        return;
    }

    QElapsedTimer base;
    base.start();
    bool firstTime = true;
    RemoteFileInfoUpdates updatedFiles;
    QStringList allFiles;
    if (files.isEmpty()) {
        QDirIterator dirIt(QDir::fromNativeSeparators(path),
                           QDir::AllEntries | QDir::System | QDir::Hidden);
        // Entries are looked at a chunk at a time, the first chunk no larger
        // than the first batch so that it is reported as early as before.
        std::vector<QFileInfo> chunk;
        size_t chunkSize = 101;
        bool more = true;
        while (more && !abort.loadAcquire()) {
            more = dirIt.hasNext();
            if (more) {
                dirIt.next();
                chunk.push_back(dirIt.fileInfo());
                if (chunk.size() < chunkSize)
                    continue;
            }
            const std::vector<qint64> times = lookAtAll(chunk);
            for (size_t i = 0; i < chunk.size() && !abort.loadAcquire(); ++i) {
                allFiles.append(chunk[i].fileName());
                fetch(chunk[i], times[i], base, firstTime, updatedFiles, path);
            }
            chunk.clear();
            chunkSize = 4096;
        }
    }
    if (!allFiles.isEmpty())
        emit newListOfFiles(path, allFiles);

    for (const QString &name : files) {
        if (abort.loadAcquire())
            break;
        const QFileInfo fileInfo(path + QLatin1Char('/') + name);
        fetch(fileInfo, lookAt(fileInfo), base, firstTime, updatedFiles, path);
    }
    if (!updatedFiles.isEmpty())
        emitUpdates(path, updatedFiles);
    emit directoryLoaded(path);
}

void RemoteFileInfoGatherer::fetch(const QFileInfo &fileInfo, qint64 modified, QElapsedTimer &base,
                                   bool &firstTime, RemoteFileInfoUpdates &updatedFiles, const QString &path)
{
    KnownEntry &known = m_batchKnown[fileInfo.filePath()];
    known.modified = modified;
    if (m_typesInThread) {
        // The default provider names a file by its suffix alone ("txt File"),
        // so each suffix is asked once a request.
        if (fileInfo.isFile()) {
            const QString suffix = fileInfo.suffix();
            auto type = m_fileTypes.constFind(suffix);
            if (type == m_fileTypes.constEnd())
                type = m_fileTypes.insert(suffix, defaultProvider.type(fileInfo));
            known.displayType = type.value();
        } else {
            known.displayType = defaultProvider.type(fileInfo);
        }
        known.hasDisplayType = true;
    }

    updatedFiles.append(qMakePair(fileInfo.fileName(), fileInfo));
    const qint64 elapsed = base.elapsed();
    if ((firstTime && updatedFiles.count() > 100) || elapsed > 1000) {
        emitUpdates(path, updatedFiles);
        base.restart();
        firstTime = false;
    }
}

void RemoteFileInfoGatherer::emitUpdates(const QString &path, RemoteFileInfoUpdates &updatedFiles)
{
    if (!m_batchKnown.isEmpty()) {
        QHash<QString, KnownEntry> batch;
        batch.swap(m_batchKnown);
        const std::lock_guard<std::mutex> lock(mutex);
        m_known.append(batch);
    }
    emit updates(path, updatedFiles);
    updatedFiles.clear();
}
