// A large remote directory as the file dialog sees it through the remote
// file engine: listed with QDirIterator, then every entry described with
// QFileInfo (type, size, times) on another thread as the dialog's gatherer
// does, and once more on the GUI thread. The portal answers from a
// prepared listing and counts its requests; a second listing replaces the
// first in the cache.
//
// Usage: remotefileengine [entries] [rounds]   goal: 10,000 entries, one request, under 150 ms

#include "common/remote/remotefileengine.h"
#include "common/remote/remotefileenginecache.h"

#include "gui-util/remotefiledialog.h"
#include "testing/fakeportal.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class ListingPortal : public FakePortal
{
public:
    explicit ListingPortal(const RemoteDirectoryInfo &listing) : mListing(listing) {}

    RemoteDirectoryInfo getDirectoryInfo(const QString &) override
    {
        ++requests;
        return mListing;
    }
    RemoteFileInfo getFileInfo(const QString &) override
    {
        ++requests;
        return RemoteFileInfo();
    }

    int requests = 0;

private:
    RemoteDirectoryInfo mListing;
};

RemoteFileInfo entry(const QString &directory, const QString &name, bool isDir)
{
    RemoteFileInfo info;
    info.fileName = name;
    info.filePath = directory + QLatin1Char('/') + name;
    info.absoluteFilePath = info.filePath;
    info.canonicalFilePath = info.filePath;
    info.path = info.absolutePath = info.canonicalPath = directory;
    info.isDir = isDir;
    info.isFile = !isDir;
    info.exists = info.isReadable = info.isWritable = true;
    info.size = 1234;
    info.lastModified = info.lastAccessed = info.created = info.metadataChangeTime
        = QDateTime::fromMSecsSinceEpoch(1700000000000);
    return info;
}

// Lists the directory and describes every entry; the number of entries seen.
int walk(const QString &directory)
{
    int seen = 0;
    qint64 bytes = 0;
    QDirIterator it(directory, QDir::AllEntries | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isFile() || info.isDir()) {
            bytes += info.size();
            info.lastModified();
            ++seen;
        }
    }
    return bytes > 0 ? seen : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const QString directory = QStringLiteral("/big");
    RemoteDirectoryInfo listing;
    listing.fileName = QStringLiteral("big");
    listing.filePath = listing.absoluteFilePath = listing.canonicalFilePath = directory;
    listing.path = listing.absolutePath = listing.canonicalPath = QStringLiteral("/");
    listing.isDir = listing.exists = listing.isReadable = true;
    listing.contents.reserve(entries);
    for (int i = 0; i < entries; ++i)
        listing.contents.append(entry(directory, QStringLiteral("file_%1.cpp").arg(i, 6, 10, QLatin1Char('0')),
                                      i % 50 == 0));

    RemoteFileDialog::setRemotePrefix(QStringLiteral("remote:"));
    RemoteFileEngineHandler handler;
    ListingPortal portal(listing);
    Portal::setRemote(&portal, false);
    RemoteFileEngineCache &cache = RemoteFileEngineCache::instance();
    const QString remoteDirectory = QStringLiteral("remote:") + directory;

    std::vector<double> times;
    std::vector<double> guiTimes;
    int failures = 0;
    int requests = 0;
    int growth = 0;
    for (int round = 0; round < rounds; ++round) {
        // A change of the directory: its listing is dropped and fetched anew.
        RemoteFileEngineProxy::instance()->directoryChanged(directory);
        cache.clear();
        portal.requests = 0;
        // The dialog fetches the listing on the GUI thread, then its gatherer
        // thread walks the directory from the caches.
        QElapsedTimer timer;
        timer.start();
        RemoteFileEngine(remoteDirectory).directoryInfo();
        int offGui = 0;
        std::unique_ptr<QThread> gatherer(QThread::create([&] { offGui = walk(remoteDirectory); }));
        gatherer->start();
        gatherer->wait();
        const qint64 walked = timer.nsecsElapsed();
        times.push_back(walked / 1e6);
        // The model asks again on the GUI thread, from the caches too.
        const int onGui = walk(remoteDirectory);
        guiTimes.push_back((timer.nsecsElapsed() - walked) / 1e6);
        if (onGui != entries || offGui != entries)
            ++failures;
        requests = std::max(requests, portal.requests);

        // Listing the same directory again must not add to the cache.
        const int directories = cache.directoryCount();
        const int files = cache.fileCount();
        cache.insertDirectory(directory, portal.getDirectoryInfo(directory));
        growth = std::max(growth, cache.directoryCount() - directories + cache.fileCount() - files);
    }
    Portal::setRemote(nullptr, false);

    std::sort(times.begin(), times.end());
    std::sort(guiTimes.begin(), guiTimes.end());
    const double median = times[times.size() / 2];
    std::printf("remote file engine: %d entries, %d rounds\n", entries, rounds);
    std::printf("  list, then describe every entry on the gatherer thread: median %.1f ms, best %.1f ms\n",
                median, times.front());
    std::printf("  describe every entry again on the GUI thread: median %.1f ms\n",
                guiTimes[guiTimes.size() / 2]);
    std::printf("  portal requests per listing: %d; cache growth on re-list: %d; wrong walks: %d\n",
                requests, growth, failures);
    const bool ok = median < 150.0 && requests == 1 && growth == 0 && failures == 0;
    std::printf("  goal (one request, under 150 ms, no growth): %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
