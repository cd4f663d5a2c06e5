// Loading and saving profile files of generated runs, 100 MB and 1 GB of
// XML unpacked, each file written once to a temporary directory:
// - the whole load (read through the portal, gunzip, parse, the profile
//   built) against zlib inflating the same file on one thread;
// - the peak memory of the load against the size of the document;
// - the whole save (document, gzip, write through the portal) against zlib
//   deflating the same document on one thread;
// - the longest the GUI thread waits between 10 ms timer beats while the
//   largest file loads the way the program loads it (on a worker), and how
//   soon a cancel raised half-way ends the load.
//
// Workers: the processors the process may run on, at most 8. Run under
// "taskset -c 0" for the one-core figures.
//
// Usage: profilefile [megabytes ...]        (default: 100 1024)
// Links: strix-profiler-profile strix-testing

#include "benchutil.h"
#include "common/portal/portal.h"
#include "common/tasks/progressobject.h"
#include "profiler/profile/gzip.h"
#include "profiler/profile/profilerdata.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "zlibpeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <zlib.h>

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

std::atomic<bool> cancelRequested {false};
bool isCancelRequested()
{
    return cancelRequested.load();
}

int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return qBound(1, CPU_COUNT(&set), 8);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Generated
{
    QString path;
    qint64 documentSize = 0;
    qint64 fileSize = 0;
    int samples = 0;
};

Generated generate(const QTemporaryDir &dir, int megabytes)
{
    Generated result;
    PhaseClock clock;
    const ProfileGenerator::Options options = ProfileGenerator::realisticRun(64, 64);
    QByteArray document = ProfileGenerator::largeDocument(options, qint64(megabytes) * 1000 * 1000,
                                                          &result.samples);
    const QByteArray packed = gzip::gzip(document);
    result.documentSize = document.size();
    result.fileSize = packed.size();
    result.path = dir.filePath(QStringLiteral("run%1.lum").arg(megabytes));
    QFile file(result.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(packed) != packed.size())
        result.path.clear();
    std::printf("generated %d samples over 64 ranks: %.1f MB of XML, %.1f MB packed, in %.0f ms\n",
                result.samples, result.documentSize / 1e6, result.fileSize / 1e6, clock.wallMs());
    return result;
}

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// The longest wait of the GUI thread between timer beats while the file
// loads on a worker, and how soon a cancel at half-way is seen.
bool heartbeat(const Generated &file)
{
    bool allMet = true;
    for (const bool cancel : {false, true}) {
        cancelRequested = false;
        ProgressObject progress(QStringLiteral("load"), QString());
        QEventLoop loop;
        QElapsedTimer sinceBeat;
        double longestGapMs = 0;
        QTimer beat;
        beat.setInterval(10);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, elapsedMs(sinceBeat));
            sinceBeat.restart();
        });
        QElapsedTimer sinceCancel;
        double cancelSeenMs = -1;
        if (cancel) {
            QObject::connect(&progress, &ProgressObject::progressChanged, [&](int percent) {
                if (percent >= 50 && !cancelRequested) {
                    cancelRequested = true;
                    sinceCancel.start();
                }
            });
            // Seen: the load reports that it stopped.
            QObject::connect(&progress, &ProgressObject::cancelled,
                             [&] { cancelSeenMs = elapsedMs(sinceCancel); });
        }
        bool loaded = false;
        double loadMs = 0;
        QElapsedTimer wall;
        wall.start();
        sinceBeat.start();
        beat.start();
        ProfilerData::createFromFileInBackground(
            file.path, &progress, &isCancelRequested, &loop, [&](ProfilerData *profile) {
                // The load ends here; deleting the profile is the caller's.
                loadMs = elapsedMs(wall);
                beat.stop();
                longestGapMs = std::max(longestGapMs, elapsedMs(sinceBeat));
                loaded = profile != nullptr;
                delete profile;
                loop.quit();
            });
        loop.exec();
        const bool gapMet = longestGapMs <= 100;
        if (!cancel) {
            std::printf("load on a worker            %9.1f ms  %s; longest GUI wait %.1f ms "
                        "(goal 100 ms: %s)\n",
                        loadMs, loaded ? "loaded" : "FAILED", longestGapMs, verdict(gapMet));
            allMet = allMet && loaded && gapMet;
        } else {
            const bool cancelMet
                = progress.isCancelled() && cancelSeenMs >= 0 && cancelSeenMs <= 100;
            std::printf("cancel at half-way          seen after %.1f ms (goal 100 ms: %s), "
                        "longest GUI wait %.1f ms (goal 100 ms: %s)\n",
                        cancelSeenMs, verdict(cancelMet), longestGapMs, verdict(gapMet));
            allMet = allMet && cancelMet && gapMet && !loaded;
        }
    }
    return allMet;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(argument(argc, argv, i, 100));
    if (sizes.empty())
        sizes = {100, 1024};
    const int workers = usableProcessors();
    QThreadPool::globalInstance()->setMaxThreadCount(workers);
    const bool oneCore = workers == 1;
    const double loadGoal = oneCore ? 0.2 : 0.5;
    const double saveGoal = oneCore ? 0.5 : 2.0;
    std::printf("%d worker(s); goals: load %.1fx and save %.1fx of zlib on one thread, peak "
                "memory 1.5x the document\n",
                workers, loadGoal, saveGoal);
    if (!Portal::getSourceCodeReaderInstance())
        Portal::setLocalPortal(new InProcessPortal);

    QTemporaryDir dir;
    bool allMet = true;
    Generated largest;
    for (const int megabytes : sizes) {
        const Generated file = generate(dir, megabytes);
        if (file.path.isEmpty()) {
            std::printf("could not write the file\n");
            return 1;
        }

        qint64 inflated = 0;
        const double inflateMs
            = fastestMs(1, [&] { inflated = zlibInflate(fileBytes(file.path)); });
        std::printf("zlib inflate, one thread    %9.1f ms  %7.1f MB/s\n", inflateMs,
                    inflated / inflateMs / 1e3);

        resetPeak();
        const long before = statusKb("VmRSS");
        PhaseClock clock;
        const double cpuBefore = processCpuMs();
        std::unique_ptr<ProfilerData> profile(
            ProfilerData::createFromFile(file.path, nullptr, nullptr));
        const double loadMs = clock.wallMs();
        const double loadCpuMs = processCpuMs() - cpuBefore;
        const long peak = statusKb("VmHWM");
        const long after = statusKb("VmRSS");
        if (!profile || profile->numSamples() != file.samples) {
            std::printf("load FAILED\n");
            return 1;
        }
        const double loadRatio = inflateMs / loadMs;
        const double memoryRatio = (peak - before) * 1024.0 / file.documentSize;
        std::printf("createFromFile              %9.1f ms  %7.1f MB/s  speed %.2fx of zlib "
                    "(goal %.1fx: %s)\n",
                    loadMs, file.documentSize / loadMs / 1e3, loadRatio, loadGoal,
                    verdict(loadRatio >= loadGoal));
        // What the load's threads cost in all: on a loaded machine the wall
        // time holds their waits for a processor as well.
        std::printf("  the processor time of it   %9.1f ms over all threads\n", loadCpuMs);
        std::printf("peak memory of the load     %9.1f MB for %.1f MB of XML: %.2fx (goal 1.5x: "
                    "%s)\n",
                    (peak - before) / 1024.0 * 1.024, file.documentSize / 1e6, memoryRatio,
                    verdict(memoryRatio <= 1.5));
        std::printf("the profile alone           %9.1f MB\n", (after - before) / 1024.0 * 1.024);
        allMet = allMet && loadRatio >= loadGoal && memoryRatio <= 1.5;

        double deflateMs = 0;
        {
            PhaseClock documentClock;
            const QByteArray document = profile->toXml(ProfilerData::WriteGatheredRun);
            std::printf("toXml, the document alone   %9.1f ms\n", documentClock.wallMs());
            PhaseClock gzipClock;
            const QByteArray ours = gzip::gzip(document);
            std::printf("gzip::gzip, the framing     %9.1f ms\n", gzipClock.wallMs());
            qint64 packed = 0;
            deflateMs = fastestMs(1, [&] { packed = zlibDeflate(document); });
            std::printf("zlib deflate, one thread    %9.1f ms  %7.1f MB/s  %lld bytes\n", deflateMs,
                        document.size() / deflateMs / 1e3, packed);
        }
        const QString savedPath = dir.filePath(QStringLiteral("saved.lum"));
        bool saved = false;
        const double saveMs = fastestMs(
            1, [&] { saved = profile->writeToFile(savedPath, ProfilerData::WriteGatheredRun); });
        const QByteArray savedFile = fileBytes(savedPath);
        // One member: the trailer ends the file, and the first member holds
        // the whole document.
        const bool sameDocument = saved && zlibInflate(savedFile) == file.documentSize;
        const double saveRatio = deflateMs / saveMs;
        std::printf("writeToFile                 %9.1f ms  %7.1f MB/s  speed %.2fx of zlib "
                    "(goal %.1fx: %s)%s\n",
                    saveMs, file.documentSize / saveMs / 1e3, saveRatio, saveGoal,
                    verdict(saveRatio >= saveGoal), sameDocument ? "" : "  SAVE FAILED");
        allMet = allMet && saveRatio >= saveGoal && sameDocument;
        QFile::remove(savedPath);
        profile.reset();
        if (file.documentSize >= largest.documentSize)
            largest = file;
        else
            QFile::remove(file.path);
    }
    allMet = heartbeat(largest) && allMet;
    std::printf("%s\n", allMet ? "all goals met" : "some goals NOT MET");
    return 0;
}
