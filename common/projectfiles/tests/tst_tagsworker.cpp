/*
 * Takes a ProjectFilesIndexTagsWorker through the life of a load: indexingStarted() with an id,
 * batches through receivePartialTags(), then receiveLoadTagsFinished(). The helpers build the
 * QVariant messages, and the tests read the outcome from the worker's signals or from
 * buildingIndex(), the table under assembly. The checks follow the calls without waiting, so the
 * signals have to be emitted before a call returns. Each test makes its own worker, so no load
 * state passes from one to the next.
 */
#include "common/projectfiles/projectfilestagsworker.h"
#include "common/streams/logger.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Batches carry their id under this key, in the same map as the file names; finish() uses a
// different key.
const char *const idKey = "####loadTagsIndexTaskId####";

IndexEntry entry(const QString &name, int line)
{
    IndexEntry e;
    e.name = name;
    e.displayText = name + QStringLiteral("()");
    e.line = line;
    e.type = IndexEntry::TypeFunction;
    return e;
}

// A batch of the load: "file:name:line" items, with the id unless it is -1.
QVariant batch(int id, const QStringList &items)
{
    // A multi map is needed because a file with several names has one item for each of them under
    // the same key.
    QVariantMultiMap map;
    if (id >= 0)
        map.insert(idKey, id);
    for (const QString &item : items) {
        // The split is at every colon, so a path that contains one would shift the name and the
        // line.
        const QStringList parts = item.split(QLatin1Char(':'));
        map.insert(parts.at(0), QVariant::fromValue(entry(parts.at(1), parts.at(2).toInt())));
    }
    return QVariant::fromValue(map);
}

// The closing message of a load: the id, unless it is negative, and the file list, which goes in
// as one value.
QVariant finish(int id, const QStringList &files)
{
    QVariantMultiMap map;
    if (id >= 0)
        map.insert("loadTagsIndexTaskId", id);
    map.insert("filesInTagsIndex", files);
    return QVariant::fromValue(map);
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase(), which goes first, and the
// _data slots, which supply the rows for the test of the same name.
class tst_TagsWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void olderLoadIsDropped();
    void idOnlyBatchAddsNothing();
    void namesDifferingInCaseShareAKey();
    void sameEntryTwiceIsHeldTwice();
    void finishWithoutIdMatchesOnlyLoadZero_data();
    void finishWithoutIdMatchesOnlyLoadZero();
    void failedLoadKeepsItsPartialTable();
    void badBatches();
    void namesSortedBeforeTheTags_data();
    void namesSortedBeforeTheTags();
    void completionsMergedWithTheLastFileWords_data();
    void completionsMergedWithTheLastFileWords();
};

// QSignalSpy can record only arguments of registered types, so TagsIndex has to be known before
// the first spy is made.
void tst_TagsWorker::initTestCase()
{
    IndexEntry::registerMetaType();
    registerQVariantMultiMap();
    qRegisterMetaType<TagsIndex>("TagsIndex");
}

// Starting load 2 discards what load 1 had assembled. The late finish of load 1 brings
// tagsLoadEnded alone, and load 2 goes on.
void tst_TagsWorker::olderLoadIsDropped()
{
    ProjectFilesIndexTagsWorker worker;
    QSignalSpy complete(&worker, &ProjectFilesIndexTagsWorker::tagsIndexComplete);
    QSignalSpy ended(&worker, &ProjectFilesIndexTagsWorker::tagsLoadEnded);
    worker.indexingStarted(1);
    worker.receivePartialTags(batch(1, {"/a.c:one:1"}));
    worker.indexingStarted(2);
    worker.receivePartialTags(batch(1, {"/a.c:late:2"}));
    worker.receiveLoadTagsFinished(finish(1, {"/a.c"}), true);
    QCOMPARE(complete.count(), 0);
    QCOMPARE(ended.count(), 1);
    worker.receivePartialTags(batch(2, {"/b.c:two:3"}));
    worker.receiveLoadTagsFinished(finish(2, {"/b.c"}), true);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.first().at(0).toInt(), 2);
    QCOMPARE(complete.first().at(1).toStringList(), QStringList {"/b.c"});
    const TagsIndex index = complete.first().at(2).value<TagsIndex>();
    // Only /b.c is left: neither "one", merged before load 2 began, nor "late", sent after it,
    // gets through.
    QCOMPARE(index.keys(), QStringList {"/b.c"});
    QCOMPARE(index.value("/b.c").value("two").line, 3);
    // Completing the load leaves the worker without a table under assembly.
    QVERIFY(!worker.buildingIndex());
}

// A batch with nothing but the id leaves the table present but empty, and even a successful finish
// then sends no tagsIndexComplete.
void tst_TagsWorker::idOnlyBatchAddsNothing()
{
    ProjectFilesIndexTagsWorker worker;
    QSignalSpy complete(&worker, &ProjectFilesIndexTagsWorker::tagsIndexComplete);
    worker.indexingStarted(4);
    worker.receivePartialTags(batch(4, {}));
    QVERIFY(worker.buildingIndex());
    QVERIFY(worker.buildingIndex()->isEmpty());
    worker.receiveLoadTagsFinished(finish(4, {}), true);
    QCOMPARE(complete.count(), 0);
}

// Names are keyed in lower case, so Foo and foo both lie under "foo", as two entries.
void tst_TagsWorker::namesDifferingInCaseShareAKey()
{
    ProjectFilesIndexTagsWorker worker;
    worker.indexingStarted(0);
    worker.receivePartialTags(batch(0, {"/a.c:Foo:1", "/a.c:foo:2"}));
    const QMultiMap<QString, IndexEntry> entries = worker.buildingIndex()->value("/a.c");
    QCOMPARE(entries.uniqueKeys(), QStringList {"foo"});
    QCOMPARE(entries.values("foo").size(), 2);
}

// Batches are merged without a search for duplicates, so a batch that arrives twice doubles its
// entries.
void tst_TagsWorker::sameEntryTwiceIsHeldTwice()
{
    ProjectFilesIndexTagsWorker worker;
    worker.indexingStarted(0);
    worker.receivePartialTags(batch(0, {"/a.c:f:1"}));
    worker.receivePartialTags(batch(0, {"/a.c:f:1"}));
    QCOMPARE(worker.buildingIndex()->value("/a.c").values("f").size(), 2);
}

void tst_TagsWorker::finishWithoutIdMatchesOnlyLoadZero_data()
{
    QTest::addColumn<int>("load");
    QTest::addColumn<bool>("sent");
    QTest::newRow("load 0") << 0 << true;
    QTest::newRow("load 3") << 3 << false;
}

// A finish without an id counts as id 0. It completes load 0, while for load 3 it belongs to
// another load and gives only tagsLoadEnded.
void tst_TagsWorker::finishWithoutIdMatchesOnlyLoadZero()
{
    QFETCH(int, load);
    QFETCH(bool, sent);
    ProjectFilesIndexTagsWorker worker;
    QSignalSpy complete(&worker, &ProjectFilesIndexTagsWorker::tagsIndexComplete);
    QSignalSpy ended(&worker, &ProjectFilesIndexTagsWorker::tagsLoadEnded);
    worker.indexingStarted(load);
    worker.receivePartialTags(batch(load, {"/a.c:f:1"}));
    worker.receiveLoadTagsFinished(finish(-1, {"/a.c"}), true);
    QCOMPARE(complete.count(), sent ? 1 : 0);
    QCOMPARE(ended.count(), sent ? 0 : 1);
}

// A failed finish may come with an empty QVariant. The load ends without a complete index, yet the
// one file already merged stays in buildingIndex().
void tst_TagsWorker::failedLoadKeepsItsPartialTable()
{
    ProjectFilesIndexTagsWorker worker;
    QSignalSpy complete(&worker, &ProjectFilesIndexTagsWorker::tagsIndexComplete);
    QSignalSpy ended(&worker, &ProjectFilesIndexTagsWorker::tagsLoadEnded);
    worker.indexingStarted(5);
    worker.receivePartialTags(batch(5, {"/a.c:f:1"}));
    worker.receiveLoadTagsFinished(QVariant(), false);
    QCOMPARE(complete.count(), 0);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(worker.buildingIndex()->size(), 1);
}

void tst_TagsWorker::badBatches()
{
    ProjectFilesIndexTagsWorker worker;
    // Before any load: ignored.
    worker.receivePartialTags(batch(0, {"/a.c:f:1"}));
    QVERIFY(!worker.buildingIndex());
    worker.indexingStarted(0);
    // Not a batch at all.
    worker.receivePartialTags(QVariant(42));
    worker.receivePartialTags(QVariant(QStringLiteral("text")));
    QVERIFY(worker.buildingIndex()->isEmpty());
    // Without an id: merged, with a warning; an item that is no entry
    // becomes a default entry under the empty name.
    QVariantMultiMap odd;
    odd.insert("/b.c", 17);
    // The warning has to be announced before the call that prints it; Qt Test fails the test if it
    // never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         "void ProjectFilesIndexTagsWorker::receivePartialTags(QVariant) "
                         "received message without task id");
    worker.receivePartialTags(QVariant::fromValue(odd));
    const QMultiMap<QString, IndexEntry> entries = worker.buildingIndex()->value("/b.c");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.firstKey(), QString());
    QCOMPARE(entries.first().line, 0);
}

void tst_TagsWorker::namesSortedBeforeTheTags_data()
{
    // Batches of load 3, then the finish: its id, and whether it succeeded.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("finishId");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("names");
    // The order is by character code, so "Alpha" comes before "alpha", and "Ärger" after "zeta"
    // because Ä lies above z. The name zeta is in both files but listed once.
    QTest::newRow("sorted, each once")
        << QStringList {"/a.c:zeta:1", "/a.c:Alpha:2", "/b.c:alpha:3", "/b.c:zeta:4", "/b.c:Ärger:5"}
        << 3 << true << QStringList {"Alpha", "alpha", "zeta", "Ärger"};
    QTest::newRow("failed load") << QStringList {"/a.c:x:1"} << 3 << false << QStringList();
    QTest::newRow("older finish") << QStringList {"/a.c:x:1"} << 2 << true << QStringList();
    QTest::newRow("nothing assembled") << QStringList() << 3 << true << QStringList();
}

// Rows without expected names are loads that send neither signal, so sent and order keep their
// empty start.
void tst_TagsWorker::namesSortedBeforeTheTags()
{
    QFETCH(QStringList, items);
    QFETCH(int, finishId);
    QFETCH(bool, success);
    QFETCH(QStringList, names);
    ProjectFilesIndexTagsWorker worker;
    QStringList order;
    QStringList sent;
    connect(&worker, &ProjectFilesIndexTagsWorker::tagNamesSorted, this,
            [&](int id, const QStringList &sorted) {
                // On a mismatch QCOMPARE returns from the lambda only; the failure is still
                // recorded for the test.
                QCOMPARE(id, 3);
                order << "names";
                sent = sorted;
            });
    connect(&worker, &ProjectFilesIndexTagsWorker::tagsIndexComplete, this,
            [&](int, const QStringList &, const TagsIndex &tags) {
                order << "tags";
                QCOMPARE(sent, ProjectFilesIndex::sortedTagNames(tags));
            });
    worker.indexingStarted(3);
    worker.receivePartialTags(batch(3, items));
    worker.receiveLoadTagsFinished(finish(finishId, {"/a.c"}), success);
    QCOMPARE(sent, names);
    QCOMPARE(order, (names.isEmpty() ? QStringList() : QStringList {"names", "tags"}));
}

void tst_TagsWorker::completionsMergedWithTheLastFileWords_data()
{
    // File words sent to the worker, one list a sending ("-" for none).
    QTest::addColumn<QList<QStringList>>("sent");
    QTest::addColumn<QStringList>("merged");
    // Without a call of setFileWords() no merge is sent, so the "-" that combined starts with
    // survives. An empty list, as in the last row, is a sending and does bring the merge.
    QTest::newRow("no words sent") << QList<QStringList> {} << QStringList {"-"};
    // "a.c" falls between "Alpha" and "alpha" because '.' sorts below 'l'. "old.c" is gone, as the
    // second sending replaced it.
    QTest::newRow("the last words count") << QList<QStringList> {{"old.c"}, {"a.c", "zz.c"}}
                                          << QStringList {"Alpha", "a.c", "alpha", "zeta", "zz.c"};
    // The merged list is sorted and has each word once: "b.c" was sent twice, and "zeta" is both a
    // word and a name.
    QTest::newRow("unsorted words, a name among them")
        << QList<QStringList> {{"zeta", "b.c", "b.c"}}
        << QStringList {"Alpha", "alpha", "b.c", "zeta"};
    QTest::newRow("no words") << QList<QStringList> {{}} << QStringList {"Alpha", "alpha", "zeta"};
}

void tst_TagsWorker::completionsMergedWithTheLastFileWords()
{
    QFETCH(QList<QStringList>, sent);
    QFETCH(QStringList, merged);
    ProjectFilesIndexTagsWorker worker;
    QStringList order;
    QStringList words;
    QStringList combined {"-"};
    connect(&worker, &ProjectFilesIndexTagsWorker::tagNamesSorted, this, [&] { order << "names"; });
    connect(&worker, &ProjectFilesIndexTagsWorker::completionsMerged, this,
            [&](int id, const QStringList &fileWords, const QStringList &fileAndFunctions) {
                QCOMPARE(id, 3);
                order << "merged";
                words = fileWords;
                combined = fileAndFunctions;
            });
    connect(&worker, &ProjectFilesIndexTagsWorker::tagsIndexComplete, this,
            [&] { order << "tags"; });
    worker.indexingStarted(3);
    // Words may come before the load, or while it runs.
    for (int i = 0; i < sent.size(); ++i) {
        worker.setFileWords(sent.at(i));
        if (i == 0)
            worker.receivePartialTags(batch(3, {"/a.c:zeta:1", "/a.c:Alpha:2"}));
    }
    if (sent.isEmpty())
        worker.receivePartialTags(batch(3, {"/a.c:zeta:1", "/a.c:Alpha:2"}));
    worker.receivePartialTags(batch(3, {"/b.c:alpha:3", "/b.c:zeta:4"}));
    worker.receiveLoadTagsFinished(finish(3, {"/a.c", "/b.c"}), true);
    QCOMPARE(combined, merged);
    // The words come back as they were sent, for the index to know them.
    QCOMPARE(words, sent.isEmpty() ? QStringList() : sent.last());
    QCOMPARE(
        order,
        (sent.isEmpty() ? QStringList {"names", "tags"} : QStringList {"names", "merged", "tags"}));
}

// The moc output is included below because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_MAIN(tst_TagsWorker)
#include "tst_tagsworker.moc"
