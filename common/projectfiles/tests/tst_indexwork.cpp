/*
 * Tests how ProjectFilesIndex schedules its background work (listing directories, searching files,
 * rebuilding and loading the tags), merges and orders requests, and reports being busy. A schedule
 * call only notes the wish and raises the busy state; the next turn of the event loop hands the
 * work over, and RecordingIndex records it in tasks. The test then plays the task itself: partial
 * delivers a batch and finish ends it, both by position in that list. Finished tasks stay listed,
 * so the list is also the history of what was started. The end of a tags load passes through
 * another thread, so those tests wait with the QTRY macros.
 */
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/streams/logger.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/ui/backgroundtaskprogressdialog.h"
#include "indexfixture.h"

#include <QCompleter>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

// An empty list becomes an empty text, so a row can demand an empty parameter by ending it with
// the equals sign, as in "cachedCanonicalDebugPaths=".
QString paramText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// The cast is unchecked: it holds as long as the index builds its completers on a
// QStringListModel. The whole list is returned, so comparisons cover the order as well.
QStringList completions(QCompleter *completer)
{
    return static_cast<QStringListModel *>(completer->model())->stringList();
}

// "Class" or "Class key=value key=value" for the keys a row names.
QString describe(const RecordingIndex::Task &task, const QStringList &keys)
{
    QString text = task.className;
    for (const QString &key : keys) {
        // A key that the task does not have is left out rather than shown as empty. So with the
        // key forceRebuild a search reads "SearchForFilesTask" and a rebuild "RebuildIndexTask
        // forceRebuild=true".
        if (task.params.contains(key))
            text += QLatin1Char(' ') + key + QLatin1Char('=') + paramText(task.params.value(key));
    }
    return text;
}

} // namespace

class tst_IndexWork : public IndexTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scheduling_data();
    void scheduling();
    void clearedCacheEmptiesRememberedPaths();
    void rememberedPathsListedOnce();
    void emptySearchDirsStillRebuild();
    void forceRebuildWhenFilesAreNotIndexed();
    void queuedWorkStartsTaskWithoutProgress();
    void replacedTaskResultIsDropped();
    void searchScheduledDuringAPassGetsItsOwn();
    void failedHandOverCountsAsFailedTask();
    void everyEndOfALoadEndsTheBusyState_data();
    void everyEndOfALoadEndsTheBusyState();
    void loadedTagsUniteTheIndexedFiles();
    void loadEndsAsASwapOfItsTagsWould_data();
    void loadEndsAsASwapOfItsTagsWould();
    void pleaseWaitDialog();
    void pleaseWaitWithoutRunningOrWantedWork();
    void endOfTheAwaitedWorkCancelsNoOther();
    void cancelReachesEveryTask();
    void pleaseWaitCancelKeepsTheLoadedIndex();
    void progressGoesWithTheIndex_data();
    void progressGoesWithTheIndex();
    void automaticDirsSetterIsQuietWhenUnchanged();

private:
    // An index with a target (so searches and rebuilds have directories and
    // a tags file) and the portal that answers it.
    void makeIndex();
    // Lets the index turn what is scheduled into tasks; until then, schedule calls add nothing to
    // tasks.
    void turn() { QCoreApplication::processEvents(); }

    // Made by the tests, with makeIndex or directly, and dropped in cleanup.
    std::unique_ptr<RecordingIndex> mIndex;
    // Absolute path below mDir, set by makeIndex. The file itself does not exist until a test
    // writes it, and without it no load is started after a rebuild.
    QString mTagsFile;
};

void tst_IndexWork::init()
{
    QVERIFY(setUpEnvironment(true));
}

void tst_IndexWork::cleanup()
{
    // The index goes first, while the main window, the portal and the temporary directory that it
    // was used with still exist.
    mIndex.reset();
    MainWindow::destroyWindow();
    tearDownEnvironment();
}

void tst_IndexWork::makeIndex()
{
    mIndex = std::make_unique<RecordingIndex>();
    const QString target = file("bin/prog");
    mIndex->addTarget(target);
    // The directory and the portal's answer must be in place before getTagsFileName is asked, as
    // the name lies in that directory. Adding the target starts no task by itself, so tests can
    // count tasks from zero.
    QDir().mkpath(mDir->filePath("config/tags"));
    mPortal->answer("ensureConfigDirectorySubdir", mDir->filePath("config/tags"));
    mTagsFile = mIndex->getTagsFileName();
    QVERIFY(!mTagsFile.isEmpty());
}

void tst_IndexWork::scheduling_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("started");

    // Steps: search, search! (clear cache), rebuild, rebuild! (force), list,
    // dirs (manual source directories /a), turn (the event loop runs once),
    // endSearch, endList:<dirs>.
    QTest::newRow("three searches in one turn give one search")
        << QStringList {"search", "search", "search", "turn"} << QStringList {}
        << QStringList {"SearchForFilesTask"};
    // Requests made in one turn merge into one search, and the wish to clear the cache survives a
    // later plain request.
    QTest::newRow("a cleared cache stays cleared")
        << QStringList {"search!", "search", "turn"}
        << QStringList {"clearStaticCache", "cachedCanonicalDebugPaths"}
        << QStringList {"SearchForFilesTask clearStaticCache=true cachedCanonicalDebugPaths="};
    // The turn after the rebuild request starts nothing, because a search is running. The request
    // waits, keeps its force flag and starts once the search has ended.
    QTest::newRow("a rebuild during a search follows it, forced")
        << QStringList {"search", "turn", "rebuild!", "turn", "endSearch", "turn"}
        << QStringList {"forceRebuild"}
        << QStringList {"SearchForFilesTask", "RebuildIndexTask forceRebuild=true"};
    // The first listing differs from the empty list before it and brings a search. The second
    // gives the same two directories, so the record ends with the listing.
    QTest::newRow("the same listing schedules no search")
        << QStringList {"dirs", "turn", "endList:/a/x,/a/y", "turn", "list", "turn",
                        "endList:/a/x,/a/y", "turn"}
        << QStringList {}
        << QStringList {"ListSourceDirsTask", "SearchForFilesTask", "ListSourceDirsTask"};
    // Directories are compared as a sequence, not as a set. A search caused by a changed listing
    // also clears the static cache.
    QTest::newRow("another order schedules a search")
        << QStringList {"dirs", "turn", "endList:/a/x,/a/y", "turn", "list", "turn",
                        "endList:/a/y,/a/x", "turn"}
        << QStringList {"clearStaticCache"}
        << QStringList {"ListSourceDirsTask", "SearchForFilesTask clearStaticCache=true",
                        "ListSourceDirsTask", "SearchForFilesTask clearStaticCache=true"};
    // The rebuild is asked for first, yet the search goes ahead of it. The rebuild follows when
    // the search succeeds and is not forced, as nobody asked for that.
    QTest::newRow("a successful search asks for a rebuild once one was asked for")
        << QStringList {"rebuild", "search", "turn", "endSearch", "turn"}
        << QStringList {"forceRebuild"}
        << QStringList {"SearchForFilesTask", "RebuildIndexTask forceRebuild=false"};
}

// Plays the steps of a row one after the other and compares the whole record at the end, so a task
// too many fails a row just as a missing one does.
void tst_IndexWork::scheduling()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, started);
    makeIndex();
    RecordingIndex &index = *mIndex;
    for (const QString &step : steps) {
        // The trailing exclamation mark becomes the bool argument: "search!" calls
        // scheduleSearchForFilesTask(true).
        if (step == "search" || step == "search!") {
            index.scheduleSearchForFilesTask(step.endsWith('!'));
        } else if (step == "rebuild" || step == "rebuild!") {
            index.scheduleRebuildIndexTask(step.endsWith('!'));
        } else if (step == "list") {
            index.scheduleListSourceDirsTask();
        } else if (step == "dirs") {
            index.setManualSourceDirs({"/a"}, true);
        } else if (step == "turn") {
            turn();
        } else if (step == "endSearch") {
            index.finish(index.indexOf("SearchForFilesTask"), QVariantMap(), true);
        } else if (step.startsWith("endList:")) {
            // indexOf has to find the newest listing, since two rows end a second one. mid(8) cuts
            // off "endList:", so "endList:/a/x,/a/y" ends the task with /a/x and /a/y.
            index.finish(index.indexOf("ListSourceDirsTask"),
                         step.mid(8).split(QLatin1Char(',')), true);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }
    QStringList described;
    for (const RecordingIndex::Task &task : qAsConst(index.tasks))
        described << describe(task, keys);
    QCOMPARE(described, started);
}

// Follows the remembered paths through two searches: the first gets the known pair and brings back
// a missing path, the second is told to forget and must get neither.
void tst_IndexWork::clearedCacheEmptiesRememberedPaths()
{
    makeIndex();
    const QString local = file("src/a.c");
    mIndex->addLocalFiles({"/build/src/a.c"}, {local});
    // Forgets the record, so that the positions used below belong to tasks started from here on.
    mIndex->tasks.clear();
    QString session = savedSession(*mIndex, true);
    QVERIFY(session.contains("<missing>") == false);

    mIndex->scheduleSearchForFilesTask(false);
    turn();
    const int plain = mIndex->indexOf("SearchForFilesTask");
    // The known pair travels as two lists, the debugger's paths in one and the local paths in the
    // other.
    QCOMPARE(mIndex->tasks.at(plain).params.value("cachedCanonicalDebugPaths").toStringList(),
             QStringList {"/build/src/a.c"});
    QCOMPARE(mIndex->tasks.at(plain).params.value("cachedAbsoluteLocalPaths").toStringList(),
             QStringList {local});
    QVariantMap result;
    result.insert("missingPaths", QStringList {"/gone.c"});
    mIndex->finish(plain, result, true);
    // The missing path from the result is remembered and shows up in the automatic session.
    QVERIFY(savedSession(*mIndex, true).contains("<missing>/gone.c</missing>"));

    // The clearing request comes first and the plain one second, so the test fails if the later
    // call resets the flag.
    mIndex->scheduleSearchForFilesTask(true);
    mIndex->scheduleSearchForFilesTask(false);
    turn();
    // The last task is the search: a rebuild that the added file may have asked for has to wait
    // for it.
    const RecordingIndex::Task &cleared = mIndex->tasks.last();
    QCOMPARE(cleared.params.value("clearStaticCache").toBool(), true);
    QCOMPARE(cleared.params.value("cachedCanonicalDebugPaths").toStringList(), QStringList());
    QCOMPARE(cleared.params.value("cachedMissingPaths").toStringList(), QStringList());
    // This search has not ended yet, so the remembered paths were dropped by starting it and not
    // by its result.
    QVERIFY(!savedSession(*mIndex, true).contains("<missing>"));
}

void tst_IndexWork::rememberedPathsListedOnce()
{
    makeIndex();
    const QString local = file("src/a.c");
    // A session remembers a pair that the index then also finds.
    QDomDocument document{QDomDocumentType()};
    QVERIFY(document.setContent(QStringLiteral(
        "<sources><cache><file><canonical>/build/a.c</canonical><absolute>/old/a.c</absolute>"
        "</file></cache></sources>")));
    // The hint leads to /old/a.c; the index then learns a different local path for the same
    // debugger path.
    mIndex->loadFromXml(document.documentElement(), true);
    mIndex->addLocalFiles({"/build/a.c"}, {local});
    mIndex->tasks.clear();
    mIndex->scheduleSearchForFilesTask(false);
    turn();
    const RecordingIndex::Task &search = mIndex->tasks.first();
    // The debugger path goes out once, with the path from the index in place of the remembered
    // one. Listing both would give the task two answers for /build/a.c.
    QCOMPARE(search.params.value("cachedCanonicalDebugPaths").toStringList(),
             QStringList {"/build/a.c"});
    QCOMPARE(search.params.value("cachedAbsoluteLocalPaths").toStringList(), QStringList {local});
}

void tst_IndexWork::emptySearchDirsStillRebuild()
{
    mIndex = std::make_unique<RecordingIndex>();
    QSignalSpy busy(mIndex.get(), &ProjectFilesIndex::busy);
    mIndex->scheduleSearchForFilesTask(false);
    mIndex->scheduleRebuildIndexTask(false);
    turn();
    // No directories and no target: nothing starts, and the index is idle.
    QCOMPARE(mIndex->tasks.size(), 0);
    QVERIFY(!mIndex->isBusy());
    // One signal for becoming busy and one for becoming idle; the second schedule call adds none,
    // as the index was busy already.
    QCOMPARE(busy.count(), 2);

    makeIndex();
    QVERIFY(mIndex->getSourceDirs().isEmpty());
    // With a target the search runs over the target's directory; without
    // source directories and targets it would start nothing, while the
    // rebuild of the same run still starts.
    mIndex->scheduleRebuildIndexTask(false);
    turn();
    QCOMPARE(mIndex->tasks.size(), 1);
    QCOMPARE(mIndex->tasks.first().className, QStringLiteral("RebuildIndexTask"));
}

// A rebuild is forced as long as an indexed file is missing from what the tags cover, even when
// the caller did not ask for force.
void tst_IndexWork::forceRebuildWhenFilesAreNotIndexed()
{
    makeIndex();
    const QString local = file("src/a.c");
    mIndex->addLocalFiles({local}, {local});
    turn();
    // The change itself asked for a rebuild: a file not in the tags yet.
    const int first = mIndex->indexOf("RebuildIndexTask");
    QVERIFY(first >= 0);
    QCOMPARE(mIndex->tasks.at(first).params.value("forceRebuild").toBool(), true);
    QCOMPARE(mIndex->tasks.at(first).params.value("localPaths").toStringList(),
             QStringList {local});
    // The result names the files that the rebuild covered. It contains the added file, which is
    // why the next rebuild need not be forced.
    mIndex->finish(first, QStringList {local}, true);
    turn();
    QVERIFY(mIndex->indexOf("LoadTagsIndexTask") < 0); // no tags file yet

    mIndex->scheduleRebuildIndexTask(false);
    turn();
    const int second = mIndex->indexOf("RebuildIndexTask");
    // The first rebuild is still on record, so a higher position proves that a new one was
    // started.
    QVERIFY(second > first);
    QCOMPARE(mIndex->tasks.at(second).params.value("forceRebuild").toBool(), false);
}

void tst_IndexWork::queuedWorkStartsTaskWithoutProgress()
{
    // There is neither a target nor a directory, so the search has nothing to do and the signals
    // come from the scheduling alone.
    mIndex = std::make_unique<RecordingIndex>();
    QSignalSpy texts(mIndex.get(), &ProjectFilesIndex::busyPleaseWaitText);
    QSignalSpy status(mIndex.get(), &ProjectFilesIndex::busyStatusText);
    QSignalSpy progress(mIndex.get(), &ProjectFilesIndex::busyProgress);
    QSignalSpy busy(mIndex.get(), &ProjectFilesIndex::busy);
    QSignalSpy finished(mIndex.get(), &ProjectFilesIndex::busyFinished);
    mIndex->scheduleSearchForFilesTask(false);
    // Sent from within the schedule call, before any event is processed; listeners can show the
    // busy state at once.
    QCOMPARE(busy.count(), 1);
    QCOMPARE(busy.first().first().toBool(), true);
    QCOMPARE(texts.count(), 1);
    QCOMPARE(texts.first().first().toString(), QStringLiteral("Starting task..."));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toString(), QString(""));
    // No task runs yet that could report progress, so no value is sent.
    QCOMPARE(progress.count(), 0);
    turn();
    // The turn finds nothing to start and still has to end the busy state, or the index would stay
    // busy for good.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!mIndex->isBusy());
}

void tst_IndexWork::replacedTaskResultIsDropped()
{
    makeIndex();
    mIndex->scheduleSearchForFilesTask(false);
    turn();
    // Asked for while the first search runs, this starts a second one at once instead of waiting,
    // and the first is given up.
    mIndex->scheduleSearchForFilesTask(false);
    turn();
    QCOMPARE(mIndex->tasks.size(), 2);
    QVERIFY(mIndex->tasks.first().progress); // released later, not at once
    QSignalSpy finished(mIndex.get(), &ProjectFilesIndex::searchForFilesFinished);
    QVariantMap result;
    result.insert("canonicalDebugPaths", QStringList {"/x.c"});
    result.insert("absoluteLocalPaths", QStringList {file("x.c")});
    // The replaced task's end: its progress was cancelled and released.
    QMetaObject::invokeMethod(mIndex.get(), "receiveSearchForFilesFinished", Qt::DirectConnection,
                              Q_ARG(QVariant, result), Q_ARG(bool, true));
    // Neither the signal nor the paths of the late result may come through, or an outdated search
    // could overwrite the newer one.
    QCOMPARE(finished.count(), 0);
    QVERIFY(mIndex->getLocalPaths().isEmpty());
    // The same result is accepted from the current task, so what counts is the task it belongs to
    // and not its contents.
    mIndex->finish(1, result, true);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(mIndex->getLocalPaths(), QStringList {file("x.c")});
}

namespace {

// Schedules a second search while its first is handed over, as work that
// the events a pass lets in brings (a profile's files arriving).
class ReschedulingIndex : public RecordingIndex
{
public:
    using RecordingIndex::RecordingIndex;

protected:
    BackgroundTaskProgress *handOverTask(const QString &className, const QVariantMap &params,
                                         const QString &name, const QString &pleaseWaitText,
                                         const char *slot, const char *partialResultSlot) override
    {
        // The flag is set before scheduling and limits this to one extra request. Without it, each
        // search handed over would ask for the next and the test would never come to rest.
        if (className == QLatin1String("SearchForFilesTask") && !mRescheduled) {
            mRescheduled = true;
            scheduleSearchForFilesTask(false);
        }
        // The base class records the task only now, so the new request arrives while the first
        // search is still being started.
        return RecordingIndex::handOverTask(className, params, name, pleaseWaitText, slot,
                                            partialResultSlot);
    }

private:
    bool mRescheduled = false;
};

// Counts searches alone, so that other work on record does not disturb the comparison. Each
// comparison adds 0 or 1.
int searches(const RecordingIndex &index)
{
    int count = 0;
    for (const RecordingIndex::Task &task : index.tasks)
        count += task.className == QLatin1String("SearchForFilesTask");
    return count;
}

} // namespace

void tst_IndexWork::searchScheduledDuringAPassGetsItsOwn()
{
    // A local index, since makeIndex would create a plain RecordingIndex. It is destroyed at the
    // end of the test, before cleanup takes the environment away.
    auto index = std::make_unique<ReschedulingIndex>();
    index->addTarget(file("bin/prog"));
    index->scheduleSearchForFilesTask(false);
    turn();
    // If the pass cleared its request after the hand-over instead of before it, the second wish
    // would be lost here and the wait below would run out.
    QCOMPARE(searches(*index), 1);
    // The pass that started the first search did not take the second.
    QTRY_COMPARE(searches(*index), 2);
    // And no pass after it: nothing more was asked.
    for (int i = 0; i < 5; ++i)
        turn();
    // A request that was not cleared when taken would have kept adding searches during these
    // turns.
    QCOMPARE(searches(*index), 2);
}

void tst_IndexWork::failedHandOverCountsAsFailedTask()
{
    makeIndex();
    QSignalSpy finished(mIndex.get(), &ProjectFilesIndex::searchForFilesFinished);
    QSignalSpy idle(mIndex.get(), &ProjectFilesIndex::busyFinished);
    // From here on the index gets no running task back, so no result will ever arrive to end the
    // search. It has to send the finished signals itself.
    mIndex->failHandOver = true;
    mIndex->scheduleSearchForFilesTask(false);
    turn();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(idle.count(), 1);
    QVERIFY(!mIndex->isBusy());

    // A later rebuild starts at once rather than waiting for that search.
    mIndex->failHandOver = false;
    mIndex->scheduleRebuildIndexTask(false);
    turn();
    QCOMPARE(mIndex->tasks.last().className, QStringLiteral("RebuildIndexTask"));
}

// Each row is one way a load can end. The swapped column says whether its tags may replace the
// ones in the index; the busy state has to end in all of them.
void tst_IndexWork::everyEndOfALoadEndsTheBusyState_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("swapped");
    QTest::newRow("success") << "success" << true;
    QTest::newRow("failure") << "failure" << false;
    QTest::newRow("stale id") << "stale" << false;
    QTest::newRow("tags file without entries") << "empty" << false;
    QTest::newRow("hand-over fails") << "handover" << false;
}

void tst_IndexWork::everyEndOfALoadEndsTheBusyState()
{
    QFETCH(QString, end);
    QFETCH(bool, swapped);
    makeIndex();
    // file takes a path relative to mDir while mTagsFile is absolute, hence the conversion. The
    // contents do not matter, as no real task reads them.
    file(QDir(mDir->path()).relativeFilePath(mTagsFile), "tags\n");
    mIndex->failHandOver = end == "handover";
    QSignalSpy loaded(mIndex.get(), &ProjectFilesIndex::loadTagsIndexFinished);
    QSignalSpy idle(mIndex.get(), &ProjectFilesIndex::busyFinished);
    mIndex->scheduleLoadTagsTask();
    turn();
    // A failed hand-over is on record too, so the position is valid in that row as well.
    const int load = mIndex->indexOf("LoadTagsIndexTask");
    QVERIFY(load >= 0);
    // Each load carries an id, which its batches and its result must repeat; the index uses it to
    // tell loads apart.
    const int id = mIndex->tasks.at(load).params.value("id").toInt();

    std::unique_ptr<BackgroundTaskProgressDialog> dialog;
    // Without a running task there is nothing to play and no dialog to wait with; only the end of
    // the busy state is checked.
    if (end != "handover") {
        QVERIFY(mIndex->isBusy());
        dialog = mIndex->createPleaseWaitDialog(ProjectFilesIndex::LoadSourceFileIndex);
        QVERIFY(dialog);
        dialog->show();
        QVariantMultiMap batch;
        // Within a batch the id shares the map with the entries, whose keys are file paths, and so
        // has a key of its own form. The final result uses the key without the marks.
        batch.insert("####loadTagsIndexTaskId####", id);
        // In this row the task succeeds and its result names a file, but no entry was delivered;
        // such a load must not replace the tags.
        if (end != "empty")
            batch.insert("/src/a.c", QVariant::fromValue(entry("main", 3)));
        mIndex->partial(load, QVariant::fromValue(batch));
        QVariantMultiMap last;
        // Only the closing id is wrong here; the batch before it carried the right one. Entries
        // already delivered are then dropped as well.
        last.insert("loadTagsIndexTaskId", end == "stale" ? id + 100 : id);
        last.insert("filesInTagsIndex", QStringList {"/src/a.c"});
        mIndex->finish(load, QVariant::fromValue(last), end != "failure");
    }
    // The tags come back from their thread through the event loop, so the state cannot be checked
    // right after finish.
    QTRY_VERIFY_WITH_TIMEOUT(!mIndex->isBusy() && loaded.count() == 1, 5000);
    // The end may be reached along several paths, but must be announced once.
    QCOMPARE(idle.count(), 1);
    if (dialog)
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
    QCOMPARE(mIndex->getTagsIndex().contains("/src/a.c"), swapped);
    if (swapped)
        QCOMPARE(mIndex->getTagsIndex().value("/src/a.c").value("main").line, 3);
}

void tst_IndexWork::loadedTagsUniteTheIndexedFiles()
{
    makeIndex();
    file(QDir(mDir->path()).relativeFilePath(mTagsFile), "tags\n");
    QDomDocument document{QDomDocumentType()};
    QVERIFY(document.setContent(QStringLiteral("<sources><tagged>/src/old.c</tagged></sources>")));
    // Read as an automatic session, the kind that restores the list of tagged files.
    mIndex->loadFromXml(document.documentElement(), true);
    mIndex->scheduleLoadTagsTask();
    turn();
    const int load = mIndex->indexOf("LoadTagsIndexTask");
    const int id = mIndex->tasks.at(load).params.value("id").toInt();
    QVariantMultiMap batch;
    batch.insert("####loadTagsIndexTaskId####", id);
    batch.insert("/src/new.c", QVariant::fromValue(entry("f", 1)));
    mIndex->partial(load, QVariant::fromValue(batch));
    QVariantMultiMap last;
    last.insert("loadTagsIndexTaskId", id);
    last.insert("filesInTagsIndex", QStringList {"/src/new.c"});
    // Set up before finish, so that the signal cannot slip by unseen.
    QSignalSpy loaded(mIndex.get(), &ProjectFilesIndex::loadTagsIndexFinished);
    mIndex->finish(load, QVariant::fromValue(last), true);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 5000);
    const QString session = savedSession(*mIndex, true);
    // The file known from the session was not part of this load and has to stay listed beside the
    // new one.
    QVERIFY(session.contains("<tagged>/src/old.c</tagged>"));
    QVERIFY(session.contains("<tagged>/src/new.c</tagged>"));
}

void tst_IndexWork::loadEndsAsASwapOfItsTagsWould_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing changes meanwhile") << "none";
    QTest::newRow("a file is added meanwhile") << "added";
    QTest::newRow("a file of the tags leaves the index meanwhile") << "removed";
    QTest::newRow("a second load supersedes it") << "superseded";
}

void tst_IndexWork::loadEndsAsASwapOfItsTagsWould()
{
    // The completions and the tree a load leaves are those of its tags
    // swapped in at once, whatever the index went through meanwhile.
    QFETCH(QString, change);
    makeIndex();
    file(QDir(mDir->path()).relativeFilePath(mTagsFile), "tags\n");
    const QString a = file("src/a.c");
    const QString b = file("src/b.c");
    const QString c = file("src/c.c");
    // This index never loads anything. It gets the same file changes, and at the end the finished
    // tags in one call, which makes it the measure for the other.
    RecordingIndex reference;
    // The casts give both elements one type, without which the braced list in the for loop would
    // not compile.
    for (ProjectFilesIndex *index : {static_cast<ProjectFilesIndex *>(mIndex.get()),
                                     static_cast<ProjectFilesIndex *>(&reference)}) {
        index->addAdditionalLocalFile(a, a, ProjectFilesIndex::Internal);
        index->addAdditionalLocalFile(b, b, ProjectFilesIndex::Internal);
    }
    // Lets work that the added files asked for start now, ahead of the load.
    turn();
    mIndex->scheduleLoadTagsTask();
    turn();
    int load = mIndex->indexOf("LoadTagsIndexTask");
    int id = mIndex->tasks.at(load).params.value("id").toInt();
    // An item reads "path:name". The entry's line is the length of the whole item, a value that
    // the expected index below can work out again without a table.
    const auto batch = [](int of, const QStringList &items) {
        QVariantMultiMap map;
        map.insert("####loadTagsIndexTaskId####", of);
        for (const QString &item : items)
            map.insert(item.section(':', 0, 0),
                       QVariant::fromValue(entry(item.section(':', 1), item.size())));
        return QVariant::fromValue(map);
    };
    const auto last = [](int of, const QStringList &files) {
        QVariantMultiMap map;
        map.insert("loadTagsIndexTaskId", of);
        map.insert("filesInTagsIndex", files);
        return QVariant::fromValue(map);
    };
    // The names are chosen to disturb the merging: Alpha and alpha differ in case and belong to
    // different files, and b.c is a function named like a file.
    QStringList items {a + ":zeta", a + ":Alpha", b + ":alpha", b + ":b.c"};
    // Only the two items of a.c arrive before the change, so the change falls into the middle of
    // the load.
    mIndex->partial(load, batch(id, items.mid(0, 2)));
    if (change == "added") {
        mIndex->addAdditionalLocalFile(c, c, ProjectFilesIndex::Internal);
        reference.addAdditionalLocalFile(c, c, ProjectFilesIndex::Internal);
    } else if (change == "removed") {
        mIndex->removeAdditionalLocalFile(b);
        reference.removeAdditionalLocalFile(b);
    } else if (change == "superseded") {
        mIndex->scheduleLoadTagsTask();
        turn();
        const int first = load;
        const int firstId = id;
        load = mIndex->indexOf("LoadTagsIndexTask");
        id = mIndex->tasks.at(load).params.value("id").toInt();
        // Also makes sure that indexOf returned the newer load, on which everything below relies.
        QVERIFY(load != first);
        // The first load's rest comes after the second has begun.
        mIndex->partial(first, batch(firstId, items.mid(2)));
        // The new names occur nowhere in the first load, so an entry that leaks from it shows up
        // in the comparison.
        items = QStringList {a + ":second", b + ":third"};
        mIndex->partial(load, batch(id, items.mid(0, 1)));
        // The outdated load even ends successfully, with its own id, while the newer one has
        // delivered half of its entries. It must not complete or spoil that one.
        mIndex->finish(first, last(firstId, {a, b}), true);
    }
    QSignalSpy loaded(mIndex.get(), &ProjectFilesIndex::loadTagsIndexFinished);
    // Sends what is still open. In the superseded row one of two items went out above, so the rest
    // starts at 1; otherwise two of four did and it starts at 2.
    mIndex->partial(load, batch(id, items.mid(change == "superseded" ? 1 : 2)));
    mIndex->finish(load, last(id, {a, b}), true);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 5000);

    TagsIndex expected;
    for (const QString &item : qAsConst(items)) {
        const QString name = item.section(':', 1);
        // The key is the lower-case name while the entry keeps its spelling: Alpha of a.c is
        // stored under alpha. The tags of b.c are expected even in the row that removes the file
        // from the index.
        expected[item.section(':', 0, 0)].insert(name.toLower(), entry(name, item.size()));
    }
    QCOMPARE(mIndex->getTagsIndex(), expected);
    // Replaces the tags in a single step, after the file changes; the load, spread over batches,
    // has to arrive at the same state.
    reference.setTagsIndex(expected);
    QObject owner;
    QCOMPARE(completions(mIndex->createFunctionCompleter(&owner)),
             completions(reference.createFunctionCompleter(&owner)));
    QCOMPARE(completions(mIndex->createFileAndFunctionCompleter(&owner)),
             completions(reference.createFileAndFunctionCompleter(&owner)));
    QCOMPARE(completions(mIndex->createFileCompleter(&owner)),
             completions(reference.createFileCompleter(&owner)));
    for (const QString &path : {a, b, c}) {
        const QList<ProjectFilesNode *> nodes = mIndex->getNodesForFile(path);
        const QList<ProjectFilesNode *> wanted = reference.getNodesForFile(path);
        // The sizes are compared first, so that the loop can use one index for both lists. In rows
        // that do not add c.c it has no node to compare, which must hold for both.
        QCOMPARE(nodes.size(), wanted.size());
        for (int i = 0; i < nodes.size(); ++i)
            QCOMPARE(nodes.at(i)->childKeys(), wanted.at(i)->childKeys());
    }
}

void tst_IndexWork::pleaseWaitDialog()
{
    makeIndex();
    // Only schedules the listing. No event has run yet, so the first dialog has to take its text
    // from the wanted work, not from a task.
    mIndex->setManualSourceDirs({"/a"}, true);
    // Only queued, the listing pending.
    std::unique_ptr<BackgroundTaskProgressDialog> queued
        = mIndex->createPleaseWaitDialog(ProjectFilesIndex::SetupFileIndex);
    QVERIFY(queued);
    QVERIFY(queued->findChildren<QLabel *>().size() > 0);
    bool found = false;
    // A dialog holds several labels, so found collects over all of them instead of testing one.
    for (QLabel *label : queued->findChildren<QLabel *>())
        found = found
            || label->text() == QStringLiteral("Preparing to identify source directories, please wait...");
    QVERIFY(found);
    // Dropped before the work starts, so that only the second dialog takes part in what follows.
    queued.reset();

    turn();
    QCOMPARE(mIndex->tasks.first().className, QStringLiteral("ListSourceDirsTask"));
    // The listing runs: a dialog waiting for the search shows its texts and
    // closes when the search ends.
    std::unique_ptr<BackgroundTaskProgressDialog> dialog
        = mIndex->createPleaseWaitDialog(ProjectFilesIndex::SearchSourceFiles);
    QVERIFY(dialog);
    found = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        found = found || label->text() == mIndex->tasks.first().pleaseWaitText;
    QVERIFY(found);
    dialog->show();
    // The new directories make the index schedule a search, which the following turn starts.
    mIndex->finish(0, QStringList {"/a", "/a/b"}, true);
    turn();
    // The listing's end must not close the dialog, since it was opened for the search.
    QVERIFY(dialog->isVisible());
    const int search = mIndex->indexOf("SearchForFilesTask");
    // Position 0 is the listing, so the search has to come later.
    QVERIFY(search > 0);
    QSignalSpy searchEnded(mIndex.get(), &ProjectFilesIndex::searchForFilesFinished);
    mIndex->scheduleRebuildIndexTask(false); // keeps the index busy afterwards
    mIndex->finish(search, QVariantMap(), true);
    QCOMPARE(searchEnded.count(), 1);
    // Checked without another turn: the dialog closes within the end of the search, although the
    // wanted rebuild keeps the index busy.
    QVERIFY(!dialog->isVisible());
}

// A dialog is created only when there is work to wait for; a null pointer tells the caller that
// there is none.
void tst_IndexWork::pleaseWaitWithoutRunningOrWantedWork()
{
    makeIndex();
    mIndex->scheduleRebuildIndexTask(false);
    // Busy, but no search runs or is wanted: no dialog.
    QVERIFY(mIndex->isBusy());
    QVERIFY(!mIndex->createPleaseWaitDialog(ProjectFilesIndex::SearchSourceFiles));
    turn();
    mIndex->tasks.clear();
    flushDeferredDeletes();
    // Both sides are negated, so this demands a dialog exactly when the index is busy: busy and no
    // dialog fails, and so does idle with one.
    QVERIFY(!mIndex->createPleaseWaitDialog(ProjectFilesIndex::SetupFileIndex) == !mIndex->isBusy());
}

// The dialog closes itself when the search it waits for ends; only the
// user's cancel stops the work, so a listing still running goes on.
void tst_IndexWork::endOfTheAwaitedWorkCancelsNoOther()
{
    makeIndex();
    // With a manager set, a cancel becomes visible as the text "Cancelling..." on the progress,
    // which is what this test looks for.
    BackgroundTaskManager manager;
    mIndex->setManualSourceDirs({"/a"}, true);
    turn();
    // A search asked for now starts beside the running listing. Both are needed, since the dialog
    // waits for one and must spare the other.
    mIndex->scheduleSearchForFilesTask(false);
    turn();
    const int list = mIndex->indexOf("ListSourceDirsTask");
    const int search = mIndex->indexOf("SearchForFilesTask");
    QVERIFY(list >= 0 && search >= 0);
    for (const RecordingIndex::Task &task : qAsConst(mIndex->tasks))
        task.progress->setManager(&manager);
    std::unique_ptr<BackgroundTaskProgressDialog> dialog
        = mIndex->createPleaseWaitDialog(ProjectFilesIndex::SearchSourceFiles);
    QVERIFY(dialog);
    dialog->show();
    // The dialog has to be really on screen, or the check that it disappears would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    mIndex->finish(search, QVariantMap(), true);
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(mIndex->tasks.at(list).progress->pleaseWaitText()
            != QStringLiteral("Cancelling..."));
    // The listing's result is still accepted, so it was not given up behind its text either.
    mIndex->finish(list, QStringList {"/a", "/a/b"}, true);
    QCOMPARE(mIndex->getSourceDirs(), (QStringList {"/a", "/a/b"}));
}

void tst_IndexWork::cancelReachesEveryTask()
{
    makeIndex();
    // Gives the load a tags file to start from; the search runs beside it, which makes the two
    // tasks counted below.
    file(QDir(mDir->path()).relativeFilePath(mTagsFile), "tags\n");
    BackgroundTaskManager manager;
    mIndex->scheduleSearchForFilesTask(false);
    mIndex->scheduleLoadTagsTask();
    turn();
    QCOMPARE(mIndex->tasks.size(), 2);
    for (const RecordingIndex::Task &task : qAsConst(mIndex->tasks))
        task.progress->setManager(&manager);
    // Only asks the tasks to stop. They count as running until each has delivered its end, which
    // the test does further down with failed results.
    mIndex->cancelBackgroundTasks();
    for (const RecordingIndex::Task &task : qAsConst(mIndex->tasks))
        QCOMPARE(task.progress->pleaseWaitText(), QStringLiteral("Cancelling..."));
    // The busy state stays; the ends come through the result slots.
    QVERIFY(mIndex->isBusy());
    mIndex->finish(0, QVariant(), false);
    mIndex->finish(1, QVariant(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!mIndex->isBusy(), 5000);
}

void tst_IndexWork::pleaseWaitCancelKeepsTheLoadedIndex()
{
    makeIndex();
    file(QDir(mDir->path()).relativeFilePath(mTagsFile), "tags\n");
    // A load that completes: the index the user has.
    mIndex->scheduleLoadTagsTask();
    turn();
    int load = mIndex->indexOf("LoadTagsIndexTask");
    int id = mIndex->tasks.at(load).params.value("id").toInt();
    QVariantMultiMap batch;
    batch.insert("####loadTagsIndexTaskId####", id);
    batch.insert("/src/old.c", QVariant::fromValue(entry("old", 4)));
    mIndex->partial(load, QVariant::fromValue(batch));
    QVariantMultiMap last;
    last.insert("loadTagsIndexTaskId", id);
    last.insert("filesInTagsIndex", QStringList {"/src/old.c"});
    mIndex->finish(load, QVariant::fromValue(last), true);
    // The first load must be finished completely, or the cancelled one would have no earlier index
    // to leave intact.
    QTRY_VERIFY_WITH_TIMEOUT(!mIndex->isBusy(), 5000);
    QVERIFY(mIndex->getTagsIndex().contains("/src/old.c"));

    // The next load has delivered part of its entries when the user
    // cancels it in the please-wait dialog.
    BackgroundTaskManager manager;
    mIndex->scheduleLoadTagsTask();
    turn();
    // The first load is still on record, so the newest is taken by position and its class checked.
    load = mIndex->tasks.size() - 1;
    QCOMPARE(mIndex->tasks.at(load).className, QStringLiteral("LoadTagsIndexTask"));
    id = mIndex->tasks.at(load).params.value("id").toInt();
    mIndex->tasks.at(load).progress->setManager(&manager);
    std::unique_ptr<BackgroundTaskProgressDialog> dialog
        = mIndex->createPleaseWaitDialog(ProjectFilesIndex::LoadSourceFileIndex);
    QVERIFY(dialog);
    dialog->show();
    batch.clear();
    batch.insert("####loadTagsIndexTaskId####", id);
    batch.insert("/src/new.c", QVariant::fromValue(entry("partial", 1)));
    // A batch is already delivered when the cancel comes. It must be kept apart from the tags in
    // use until the load succeeds.
    mIndex->partial(load, QVariant::fromValue(batch));
    QPushButton *cancel = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // The text may carry an ampersand for the keyboard shortcut, as in "&Cancel". text returns
        // a copy, so removing it leaves the button unchanged.
        if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel"))
            cancel = button;
    }
    QVERIFY(cancel);
    // Goes through the button instead of calling cancelBackgroundTasks, so the dialog's own
    // connection to the work is tested too.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(mIndex->tasks.at(load).progress->pleaseWaitText(), QStringLiteral("Cancelling..."));

    // The cancelled task ends as a failure; the index stays the complete one.
    QSignalSpy loaded(mIndex.get(), &ProjectFilesIndex::loadTagsIndexFinished);
    mIndex->finish(load, QVariant(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!mIndex->isBusy() && loaded.count() == 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 5000);
    QVERIFY(mIndex->getTagsIndex().contains("/src/old.c"));
    QCOMPARE(mIndex->getTagsIndex().value("/src/old.c").value("old").line, 4);
    // Neither replaced nor mixed: the old entry is whole and nothing of the partial batch got in.
    QVERIFY(!mIndex->getTagsIndex().contains("/src/new.c"));
}

// The ended column tells whether the task is finished before the index is deleted; only a load has
// a stretch after its task in which the index still waits.
void tst_IndexWork::progressGoesWithTheIndex_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("ended");
    QTest::newRow("search still running") << "SearchForFilesTask" << false;
    QTest::newRow("rebuild still running") << "RebuildIndexTask" << false;
    QTest::newRow("load still running") << "LoadTagsIndexTask" << false;
    // Its task has ended and the tags thread has its result: nothing but
    // the index holds the progress until the tags come back.
    QTest::newRow("load ended, its tags on their way") << "LoadTagsIndexTask" << true;
}

void tst_IndexWork::progressGoesWithTheIndex()
{
    QFETCH(QString, task);
    QFETCH(bool, ended);
    makeIndex();
    // Needed by the load rows and harmless for the others.
    file(QDir(mDir->path()).relativeFilePath(mTagsFile), "tags\n");
    if (task == QLatin1String("SearchForFilesTask"))
        mIndex->scheduleSearchForFilesTask(false);
    else if (task == QLatin1String("RebuildIndexTask"))
        mIndex->scheduleRebuildIndexTask(false);
    else
        mIndex->scheduleLoadTagsTask();
    turn();
    const int i = mIndex->indexOf(task);
    QVERIFY(i >= 0);
    // A QPointer turns null when its object is destroyed, so it can be asked after the index and
    // its tasks are gone.
    const QPointer<BackgroundTaskProgress> progress = mIndex->tasks.at(i).progress;
    QVERIFY(progress);
    if (ended) {
        QVariantMultiMap last;
        last.insert("loadTagsIndexTaskId", mIndex->tasks.at(i).params.value("id").toInt());
        last.insert("filesInTagsIndex", QStringList {"/src/a.c"});
        // finish returns before the tags are back, which leaves the load in that stretch when the
        // index is deleted.
        mIndex->finish(i, QVariant::fromValue(last), true);
    }
    // No event is processed from here on, as when an offline run deletes
    // the window's logic after its event loop has ended.
    mIndex.reset();
    // Has to hold at once. A deleteLater in the index's destructor would not do, as it takes
    // effect only when events are processed.
    QVERIFY(!progress);
}

void tst_IndexWork::automaticDirsSetterIsQuietWhenUnchanged()
{
    mIndex = std::make_unique<RecordingIndex>();
    QSignalSpy saved(mIndex.get(), &ProjectFilesIndex::autoSaveSession);
    QSignalSpy changed(mIndex.get(), &ProjectFilesIndex::internalDirsChanged);
    // Automatic is the initial setting, so this changes nothing and must not cause a save.
    mIndex->setUseAutomaticInternalDirs(true);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(changed.count(), 0);
    // Setting directories by hand also switches the automatic choice off. Both changes together
    // give one signal of each kind.
    mIndex->setInternalDirs({"/src"});
    QCOMPARE(mIndex->getUseAutomaticInternalDirs(), false);
    QCOMPARE(mIndex->getInternalDirs(), QSet<QString> {"/src"});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(saved.count(), 1);
    // The call above has already switched it off, so the count of saves stays at one.
    mIndex->setUseAutomaticInternalDirs(false);
    QCOMPARE(saved.count(), 1);
}

// The tests create dialogs and click a button, so they need the widget application that this macro
// sets up when Qt Widgets is in use.
QTEST_MAIN(tst_IndexWork)
#include "tst_indexwork.moc"
