/*
 * Checks how a profile has the source lines of its samples read in the background and handed to a
 * receiver. The profile collects the sampled positions into task parameters, starts a task, and
 * passes the result to the receiver when the event loop runs, so the checks wait with the QTRY
 * macros instead of looking at once. A recording receiver counts the deliveries. The lookup of
 * local files is set globally, so it is reset after each check.
 */
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "profiler/categories/projectfilesqueries.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/profile/profilerdata.h"
#include "testing/profilegenerator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using ProfileGenerator::Options;

// Keeps every delivery instead of the latest, so the size of the lists tells how often a result
// arrived. Both lists grow together, and equal indices belong to the same call.
class Receiver : public SourceLinesCacheReceiver
{
public:
    void setSourceLinesCache(const SourceLinesCache &cache, const ProfilerData *source) override
    {
        caches.append(cache);
        sources.append(source);
    }
    QList<SourceLinesCache> caches;
    QList<const ProfilerData *> sources;
};

// The profile only hands the index on to the lookup; the lookup of these
// tests answers without one.
ProjectFilesIndex *someIndex()
{
    // Only the address counts: it is not null, which is what lets a read start. No index object
    // lies behind it, so it must never be dereferenced.
    static char token;
    return reinterpret_cast<ProjectFilesIndex *>(&token);
}

// Turns the codes back into file and line. One number holds both, the file as a reference into
// debugFileList, so the codes mean nothing without the list they were sent with.
QList<QPair<QString, int>> decoded(const QVariantMap &parameters)
{
    const QStringList files = parameters.value(QStringLiteral("debugFileList")).toStringList();
    QList<QPair<QString, int>> result;
    for (const QVariant &code : parameters.value(QStringLiteral("encodedPositions")).toList()) {
        result.append({FileAndLineEncoding::decodeFile(code.toLongLong(), files),
                       FileAndLineEncoding::decodeLine(code.toLongLong())});
    }
    // Sorted so that the comparison does not depend on the order of sending. Duplicates are kept,
    // so a line sent twice would be noticed.
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

class TestProfilerDataSourceLines : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void parametersSendEachSampledLine();
    void noIndexStartsNothing();
    void resultReachesTheReceiver();
    void onlyTheSecondReadDelivers();
    void destroyedReceiverDropsTheResult();
    void failedReadHandsNothingOver();
};

// QtTest calls this after every check, also after a failed one. Without it the "/local" lookup set
// below would stay in place for the checks that follow.
void TestProfilerDataSourceLines::cleanup()
{
    ProjectFilesQueries::setSource({});
}

void TestProfilerDataSourceLines::parametersSendEachSampledLine()
{
    Options options;
    options.samples = 3;
    // Lines at or below 0 ("MPI_Recv" has none) are never sent.
    options.stacks = QStringList {QStringLiteral("main@/src/a.c:3;solve@/src/a.c:20;MPI_Recv"),
                      QStringLiteral("main@/src/a.c:3;io@/src/b.c:0")};
    auto profile = ProfileGenerator::profile(options);
    ProjectFilesQueries::setSource([](ProjectFilesIndex *) {
        return ProjectFilesQueries(
            [](const QString &path) {
                return path.isEmpty() ? path : QStringLiteral("/local") + path;
            },
            [](const QString &) { return true; });
    });
    const QVariantMap parameters = profile->sourceLinesTaskParameters(someIndex());
    const QStringList debugFiles = parameters.value(QStringLiteral("debugFileList")).toStringList();
    const QStringList localFiles = parameters.value(QStringLiteral("localFileList")).toStringList();
    // The two lists are parallel: an index taken from a code selects the recorded path in one and
    // the local path in the other.
    QCOMPARE(debugFiles.size(), localFiles.size());
    for (int i = 0; i < debugFiles.size(); ++i) {
        if (!debugFiles.at(i).isEmpty())
            QCOMPARE(localFiles.at(i), QStringLiteral("/local") + debugFiles.at(i));
    }
    QVERIFY(debugFiles.contains(QStringLiteral("/src/b.c")));
    const QList<QPair<QString, int>> expected {{QStringLiteral("/src/a.c"), 3},
                                               {QStringLiteral("/src/a.c"), 20}};
    QCOMPARE(decoded(parameters), expected);
    // The codes have to travel as 64-bit integers; another variant type could still convert in
    // decoded() and go unnoticed there.
    for (const QVariant &code : parameters.value(QStringLiteral("encodedPositions")).toList())
        QCOMPARE(code.userType(), int(QMetaType::LongLong));
}

void TestProfilerDataSourceLines::noIndexStartsNothing()
{
    auto profile = ProfileGenerator::profile(Options());
    Receiver receiver;
    // Compared with the count from before, as the manager is shared by the whole process and may
    // hold tasks of other checks.
    const int before = BackgroundTaskManager::getInstance()->numTasks();
    QVERIFY(!profile->createSourceLinesCache(nullptr, &receiver));
    QCOMPARE(BackgroundTaskManager::getInstance()->numTasks(), before);
}

void TestProfilerDataSourceLines::resultReachesTheReceiver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.c"));
    QFile source(path);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("int x;\nint main() {\n  return x;\n}\n");
    // Closing writes out the buffered text before the background task opens the file.
    source.close();
    Options options;
    options.stacks = QStringList {QStringLiteral("main@%1:2;f@%1:3").arg(path)};
    auto profile = ProfileGenerator::profile(options);
    Receiver receiver;
    std::unique_ptr<BackgroundTaskProgress> progress(
        profile->createSourceLinesCache(someIndex(), &receiver));
    QVERIFY(progress);
    // The result needs the event loop, which this macro keeps running until the size fits or its
    // time is up.
    QTRY_COMPARE(receiver.caches.size(), 1);
    QCOMPARE(receiver.sources.first(), profile.get());
    QCOMPARE(receiver.caches.first().getSourceLine(path, 2), QStringLiteral("int main() {"));
    // The file has two spaces before this text: source lines arrive without their indentation.
    QCOMPARE(receiver.caches.first().getSourceLine(path, 3), QStringLiteral("return x;"));
}

void TestProfilerDataSourceLines::onlyTheSecondReadDelivers()
{
    auto profile = ProfileGenerator::profile(Options());
    Receiver first;
    Receiver second;
    // Both reads start before the event loop runs again, so the second request replaces the first
    // while no result has been delivered.
    std::unique_ptr<BackgroundTaskProgress> one(profile->createSourceLinesCache(someIndex(), &first));
    std::unique_ptr<BackgroundTaskProgress> two(
        profile->createSourceLinesCache(someIndex(), &second));
    QTRY_COMPARE(second.caches.size(), 1);
    // Gives a late result of the first read time to arrive. Without the wait, the check for 0
    // could pass merely by being early.
    QTest::qWait(50);
    QCOMPARE(first.caches.size(), 0);
    QCOMPARE(second.caches.size(), 1);
}

void TestProfilerDataSourceLines::destroyedReceiverDropsTheResult()
{
    auto profile = ProfileGenerator::profile(Options());
    auto receiver = std::make_unique<Receiver>();
    std::unique_ptr<BackgroundTaskProgress> progress(
        profile->createSourceLinesCache(someIndex(), receiver.get()));
    // Destroyed before the event loop runs, so the read always ends with its receiver already
    // gone.
    receiver.reset();
    // Any way of ending will do; what matters is that the task is over. There is nothing left to
    // compare afterwards: the check passes if neither delivery touches the destroyed receiver.
    QTRY_VERIFY(progress->isFinished() || progress->isAborted() || progress->isCancelled());
    // A result delivered by hand after the receiver went is dropped too.
    profile->receiveReadSourceLinesFinished(QVariantMap(), true);
}

void TestProfilerDataSourceLines::failedReadHandsNothingOver()
{
    auto profile = ProfileGenerator::profile(Options());
    Receiver receiver;
    std::unique_ptr<BackgroundTaskProgress> progress(
        profile->createSourceLinesCache(someIndex(), &receiver));
    QTRY_COMPARE(receiver.caches.size(), 1);
    // Calls the end of the task by hand with the failure flag. The count must stay at 1, with not
    // even an empty cache handed over.
    profile->receiveReadSourceLinesFinished(QVariantMap(), false);
    QCOMPARE(receiver.caches.size(), 1);
    // The receiver stays: a later result reaches it again.
    profile->receiveReadSourceLinesFinished(QVariantMap(), true);
    QCOMPARE(receiver.caches.size(), 2);
}

QTEST_GUILESS_MAIN(TestProfilerDataSourceLines)
#include "tst_profilerdatasourcelines.moc"
