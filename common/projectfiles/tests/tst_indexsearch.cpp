#include "common/projectfiles/projectfilesindex.h"
#include "indexfixture.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// Holds every thread of the global pool until released (at the latest when
// it goes), so that nothing handed to the pool meanwhile has run.
class PoolHold
{
public:
    PoolHold()
        : mThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < mThreads; ++i) {
            QThreadPool::globalInstance()->start([this] {
                mStarted.release();
                mHeld.acquire();
            });
        }
    }
    ~PoolHold()
    {
        release();
        // The held threads still use the semaphores as they wake.
        QThreadPool::globalInstance()->waitForDone();
    }
    // Whether every thread is held.
    bool holding() { return mStarted.tryAcquire(mThreads, 30000); }
    void release()
    {
        if (mReleased)
            return;
        mReleased = true;
        mHeld.release(mThreads);
    }

private:
    const int mThreads;
    QSemaphore mStarted;
    QSemaphore mHeld;
    bool mReleased = false;
};

// What findFilesOrFunctions gives for the symbols: the entries of every
// indexed file in index order whose shown text holds the text in any case,
// named by the file's canonical debugger path.
QVector<IndexEntry> expectedSymbols(const ProjectFilesIndex &index, const QString &text)
{
    const QStringList local = index.getLocalPaths();
    const QSet<QString> indexed(local.cbegin(), local.cend());
    QVector<IndexEntry> expected;
    const TagsIndex &tags = index.getTagsIndex();
    for (auto file = tags.cbegin(); file != tags.cend(); ++file) {
        if (!indexed.contains(file.key()))
            continue;
        for (const IndexEntry &symbol : file.value()) {
            if (!symbol.displayText.contains(text, Qt::CaseInsensitive))
                continue;
            IndexEntry found = symbol;
            found.name = index.getCanonicalDebuggerPath(file.key());
            expected.append(found);
        }
    }
    return expected;
}

QVector<IndexEntry> foundSymbols(const ProjectFilesIndex &index, const QString &text)
{
    QVector<IndexEntry> found = index.findFilesOrFunctions(text);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const IndexEntry &e) { return e.type == IndexEntry::TypeFile; }),
                found.end());
    return found;
}

// Shown texts written as "text|text|..." per file.
TagsIndex tagsOf(const QStringList &localPaths, const QStringList &shownPerFile)
{
    TagsIndex tags;
    for (int f = 0; f < localPaths.size(); ++f) {
        const QStringList shown = shownPerFile.value(f).split(QLatin1Char('|'));
        for (int s = 0; s < shown.size(); ++s) {
            const QString name = QStringLiteral("f%1").arg(s);
            tags[localPaths.at(f)].insert(
                name, entry(name, s + 1, IndexEntry::TypeFunction, shown.at(s)));
        }
    }
    return tags;
}

void compareEntries(const QVector<IndexEntry> &found, const QVector<IndexEntry> &expected)
{
    QCOMPARE(found.size(), expected.size());
    for (int i = 0; i < found.size(); ++i) {
        QCOMPARE(found.at(i).name, expected.at(i).name);
        QCOMPARE(found.at(i).displayText, expected.at(i).displayText);
        QCOMPARE(found.at(i).line, expected.at(i).line);
        QCOMPARE(found.at(i).type, expected.at(i).type);
    }
}

// Files f0.c to f<count - 1>.c spread over four directories, under /s
// (local) and /build (debugger), each with the shown texts of the pattern
// (%1 is the file's number modulo 7).
struct SpreadFiles
{
    SpreadFiles(int count, const QString &shownPattern)
    {
        for (int f = 0; f < count; ++f) {
            local << QStringLiteral("/s/d%1/f%2.c").arg(f % 4).arg(f);
            debug << QStringLiteral("/build/d%1/f%2.c").arg(f % 4).arg(f);
            shown << shownPattern.arg(f % 7);
        }
    }

    QStringList local;
    QStringList debug;
    QStringList shown;
};

} // namespace

class tst_IndexSearch : public QObject
{
    Q_OBJECT

private slots:
    void matchesAsContains_data();
    void matchesAsContains();
    void neverStale_data();
    void neverStale();
    void preparedTableAnswersAlike();
    void searchWhileThePoolIsBusy();
    void pathChanges_data();
    void pathChanges();
    void searchRightAfterASwap();
    void replacedTagsFreedOnThePool();
    void largeTableSpreadOverThePool_data();
    void largeTableSpreadOverThePool();
};

void tst_IndexSearch::matchesAsContains_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    const QString nul(QChar(0));
    // The third file has one entry with an empty shown text.
    QTest::newRow("empty text lists all") << QStringList {"a()|b()", "c()"} << "" << 4;
    QTest::newRow("case folded") << QStringList {"Alpha()|beta()", "ALPHABET"} << "alPHA" << 2;
    QTest::newRow("one entry matched once") << QStringList {"aaaa"} << "aa" << 1;
    QTest::newRow("start and end") << QStringList {"run()|x::Run"} << "run" << 2;
    QTest::newRow("not across two texts") << QStringList {"ab|cd"} << "bc" << 0;
    QTest::newRow("not across two files") << QStringList {"ab", "cd"} << "bc" << 0;
    QTest::newRow("longer than every text") << QStringList {"ab|cd"} << "abcdef" << 0;
    QTest::newRow("signs") << QStringList {"f(int [])|g()"} << "T [" << 1;
    QTest::newRow("empty shown text") << QStringList {"|x"} << "x" << 1;
    // The Kelvin sign folds to a plain k and the long s to s; an ASCII
    // match in a text holding them counts once.
    QTest::newRow("non-ASCII text folded")
        << QStringList {QString::fromUtf8("\u212Alass()|klass|m\u00E9thode")} << "KLASS" << 2;
    QTest::newRow("non-ASCII text, ASCII match")
        << QStringList {QString::fromUtf8("klass_\u00E9()|z")} << "KLASS" << 1;
    QTest::newRow("long s between others")
        << QStringList {QString::fromUtf8("mea\u017Fure|measure|x|MEA\u017FURE2")} << "measure"
        << 3;
    QTest::newRow("non-ASCII needle") << QStringList {QString::fromUtf8("stra\u00DFe()|STRASSE")}
                                      << QString::fromUtf8("STRA\u00DF") << 1;
    QTest::newRow("non-ASCII, no match")
        << QStringList {QString::fromUtf8("\u00E9t\u00E9()")} << "ete" << 0;
    QTest::newRow("NUL in a text") << QStringList {"a" + nul + "b|ab"} << "ab" << 1;
    QTest::newRow("NUL in the text asked for")
        << QStringList {"a" + nul + "b|ab"} << "A" + nul + "B" << 1;
    QTest::newRow("NUL not across texts") << QStringList {"a|b"} << "a" + nul + "b" << 0;
}

void tst_IndexSearch::matchesAsContains()
{
    QFETCH(QStringList, shown);
    QFETCH(QString, text);
    QFETCH(int, count);

    ProjectFilesIndex index;
    const QStringList local {"/s/a.c", "/s/b.c", "/s/c.c"};
    index.addLocalFiles({"/build/a.c", "/build/b.c", "/build/c.c"}, local);
    index.setTagsIndex(tagsOf(local, shown));
    const QVector<IndexEntry> found = foundSymbols(index, text);
    QCOMPARE(found.size(), count);
    compareEntries(found, expectedSymbols(index, text));
    // The second search answers alike from the same table.
    compareEntries(foundSymbols(index, text), found);
}

void tst_IndexSearch::neverStale_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("function added") << "addFunction";
    QTest::newRow("function added to a new file") << "addFunctionNewFile";
    QTest::newRow("tags replaced") << "setTagsIndex";
    QTest::newRow("index cleared") << "clear";
    QTest::newRow("files cleared") << "clearFiles";
    QTest::newRow("file indexed") << "addLocalFiles";
    QTest::newRow("hand-added file removed") << "removeAdditional";
    QTest::newRow("debugger path by file name") << "bareName";
}

void tst_IndexSearch::neverStale()
{
    QFETCH(QString, change);

    ProjectFilesIndex index;
    const QStringList local {"/s/a.c", "/s/b.c", "/s/x.c"};
    index.addLocalFiles({"/build/a.c", "/build/b.c"}, {local.at(0), local.at(1)});
    index.setTagsIndex(tagsOf(local, {"mainLoop()|helper", "helperTwo()", "helperThree"}));
    QCOMPARE(foundSymbols(index, "helper").size(), 2);

    if (change == "addFunction") {
        index.addFunction(Position("helperFour", "/s/a.c", 9, -1, 0));
    } else if (change == "addFunctionNewFile") {
        index.addFunction(Position("helperFive", "/s/new.c", 4, -1, 0));
    } else if (change == "setTagsIndex") {
        index.setTagsIndex(tagsOf(local, {"other()", "HELPER()"}));
    } else if (change == "clear") {
        index.clear(ProjectFilesIndex::ClearAll);
    } else if (change == "clearFiles") {
        index.clear(ProjectFilesIndex::ClearFiles);
    } else if (change == "addLocalFiles") {
        // x.c becomes indexed, so its symbols count now.
        index.addLocalFiles({"/build/x.c"}, {local.at(2)});
    } else if (change == "removeAdditional") {
        QTemporaryDir dir;
        const QString file = dir.filePath("extra.c");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        index.addAdditionalLocalFile("/build/extra.c", file, ProjectFilesIndex::Internal);
        index.addFunction(Position("helperExtra", file, 2, -1, 0));
        compareEntries(foundSymbols(index, "helper"), expectedSymbols(index, "helper"));
        QCOMPARE(foundSymbols(index, "helper").size(), 3);
        index.removeAdditionalLocalFile(file);
    } else if (change == "bareName") {
        // A debugger path named like the local path's file becomes its
        // canonical form.
        index.addLocalFiles({"x.c"}, {local.at(2)});
    }
    compareEntries(foundSymbols(index, "helper"), expectedSymbols(index, "helper"));
}

void tst_IndexSearch::preparedTableAnswersAlike()
{
    ProjectFilesIndex index;
    const SpreadFiles files(50, QStringLiteral("Sym%1()|sym%1_other|x"));
    const QStringList &local = files.local;
    const QStringList &debug = files.debug;
    // Every other file is indexed, and f3.c under a bare debugger name.
    for (int f = 0; f < 50; f += 2)
        index.addLocalFiles({debug.at(f)}, {local.at(f)});
    index.addLocalFiles({"f3.c"}, {local.at(3)});
    index.setTagsIndex(tagsOf(local, files.shown));
    // The table prepared on the pool thread is taken by the next search.
    QThreadPool::globalInstance()->waitForDone();
    compareEntries(foundSymbols(index, "SYM3"), expectedSymbols(index, "SYM3"));
    QCOMPARE(foundSymbols(index, "SYM3").size(), 8);
    // Paths looked up there give way to the tables as they are now: f3.c's
    // file name now leads to a debugger path that tidies to its local path,
    // and f17.c becomes indexed.
    index.addLocalFiles({"/s/d3/./f3.c"}, {"/s/q.c"});
    index.addLocalFiles({debug.at(17)}, {local.at(17)});
    const QVector<IndexEntry> found = foundSymbols(index, "SYM3");
    compareEntries(found, expectedSymbols(index, "SYM3"));
    QCOMPARE(found.size(), 10);
    QVERIFY(std::any_of(found.cbegin(), found.cend(), [](const IndexEntry &e) {
        return e.name == QLatin1String("/s/d3/./f3.c");
    }));
}

void tst_IndexSearch::searchWhileThePoolIsBusy()
{
    // Every pool thread is held, so the table handed to the pool has not
    // started when the search comes: the search makes it itself.
    QThreadPool *pool = QThreadPool::globalInstance();
    PoolHold hold;
    QVERIFY(hold.holding());

    ProjectFilesIndex index;
    const QStringList local {"/s/a.c", "/s/b.c"};
    index.addLocalFiles({"/build/a.c", "/build/b.c"}, local);
    index.setTagsIndex(tagsOf(local, {"helper()|x", "helperTwo()"}));
    const QVector<IndexEntry> found = foundSymbols(index, "HELPER");
    hold.release();
    compareEntries(found, expectedSymbols(index, "HELPER"));
    QCOMPARE(found.size(), 2);
    // The job that finds the table made leaves it as it is.
    pool->waitForDone();
    compareEntries(foundSymbols(index, "HELPER"), found);
}

void tst_IndexSearch::pathChanges_data()
{
    QTest::addColumn<QStringList>("debug");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QString>("named"); // a debugger path the search now gives

    QTest::newRow("file indexed") << QStringList {"/build/d1/f5.c"} << QStringList {"/s/d1/f5.c"}
                                  << "/s/d1/f5.c";
    // f9.c's file name now leads to a debugger path that tidies to it.
    QTest::newRow("same file name elsewhere")
        << QStringList {"/s/d1/./f9.c"} << QStringList {"/q/f9.c"} << "/s/d1/./f9.c";
    QTest::newRow("bare debugger name") << QStringList {"f7.c"} << QStringList {"/s/d3/f7.c"}
                                        << "/s/d3/f7.c";
    QStringList debug;
    QStringList local;
    for (int f = 1; f < 40; f += 2) {
        debug << QStringLiteral("/build/d%1/f%2.c").arg(f % 4).arg(f);
        local << QStringLiteral("/s/d%1/f%2.c").arg(f % 4).arg(f);
    }
    QTest::newRow("many files indexed") << debug << local << "/s/d3/f39.c";
}

void tst_IndexSearch::pathChanges()
{
    QFETCH(QStringList, debug);
    QFETCH(QStringList, local);
    QFETCH(QString, named);

    ProjectFilesIndex index;
    QStringList paths;
    QStringList shown;
    for (int f = 0; f < 40; ++f) {
        paths << QStringLiteral("/s/d%1/f%2.c").arg(f % 4).arg(f);
        shown << QStringLiteral("Sym%1()|x").arg(f % 2);
        if (f % 2 == 0)
            index.addLocalFiles({QStringLiteral("/build/d%1/f%2.c").arg(f % 4).arg(f)},
                                {paths.last()});
    }
    index.addLocalFiles({"f9.c"}, {"/s/d1/f9.c"});
    index.addLocalFiles({"/build/d3/f7.c"}, {"/t/f7.c"});
    index.setTagsIndex(tagsOf(paths, shown));
    compareEntries(foundSymbols(index, "sym"), expectedSymbols(index, "sym"));
    index.addLocalFiles(debug, local);
    const QVector<IndexEntry> found = foundSymbols(index, "sym");
    compareEntries(found, expectedSymbols(index, "sym"));
    QVERIFY(std::any_of(found.cbegin(), found.cend(),
                        [&](const IndexEntry &e) { return e.name == named; }));
}

void tst_IndexSearch::searchRightAfterASwap()
{
    // Searches meet the pool's table at any stage of its making.
    const SpreadFiles files(400, QStringLiteral("Sym%1()|sym%1_other|x|y|z"));
    ProjectFilesIndex index;
    index.addLocalFiles(files.debug, files.local);
    for (int round = 0; round < 20; ++round) {
        index.setTagsIndex(tagsOf(files.local, files.shown));
        const QVector<IndexEntry> found = foundSymbols(index, "SYM3");
        QCOMPARE(found.size(), 2 * 57);
        compareEntries(found, expectedSymbols(index, "SYM3"));
    }
    QThreadPool::globalInstance()->waitForDone();
}

void tst_IndexSearch::replacedTagsFreedOnThePool()
{
    ProjectFilesIndex index;
    const QStringList local {"/s/a.c"};
    index.addLocalFiles({"/build/a.c"}, local);
    index.setTagsIndex(tagsOf(local, {"helper()"}));
    QCOMPARE(foundSymbols(index, "helper").size(), 1);
    // A shown text of the tags about to be replaced: shared while anything
    // still holds those tags.
    const QString shown = index.getTagsIndex().first().first().displayText;
    QVERIFY(!shown.isDetached());

    // Every pool thread is held, so nothing handed to the pool has run yet.
    QThreadPool *pool = QThreadPool::globalInstance();
    PoolHold hold;
    QVERIFY(hold.holding());
    index.setTagsIndex(tagsOf(local, {"other()"}));
    // The replaced tags wait for the pool rather than being freed here.
    const bool heldForThePool = !shown.isDetached();
    hold.release();
    pool->waitForDone();
    QVERIFY(heldForThePool);
    QVERIFY(shown.isDetached());
    QCOMPARE(foundSymbols(index, "other").size(), 1);
    // Replaced by its own tags, the index keeps them.
    index.setTagsIndex(index.getTagsIndex());
    QCOMPARE(foundSymbols(index, "other").size(), 1);
    pool->waitForDone();
    QCOMPARE(foundSymbols(index, "other").size(), 1);
}

void tst_IndexSearch::largeTableSpreadOverThePool_data()
{
    QTest::addColumn<bool>("poolHeld");
    QTest::newRow("pool idle") << false;
    // The search does the parts no pool thread has begun itself.
    QTest::newRow("pool busy") << true;
}

// A table large enough to be scanned in parts on the pool answers as a
// small one does, also in the first search after a path change.
void tst_IndexSearch::largeTableSpreadOverThePool()
{
    QFETCH(bool, poolHeld);
    std::unique_ptr<PoolHold> hold;
    if (poolHeld) {
        hold = std::make_unique<PoolHold>();
        QVERIFY(hold->holding());
    }
    // 70,000 entries: 3,500 files of 20 each.
    const SpreadFiles files(3500, QStringLiteral("Sym%1()|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s"));
    ProjectFilesIndex index;
    index.addLocalFiles(files.debug.mid(0, 5) + files.debug.mid(6),
                        files.local.mid(0, 5) + files.local.mid(6));
    index.setTagsIndex(tagsOf(files.local, files.shown));
    const QVector<IndexEntry> before = foundSymbols(index, "SYM3");
    QCOMPARE(before.size(), 500);
    compareEntries(before, expectedSymbols(index, "SYM3"));
    compareEntries(foundSymbols(index, "b"), expectedSymbols(index, "b"));

    // f5.c comes in, and f3.c's file name now leads elsewhere.
    index.addLocalFiles({files.debug.at(5), QStringLiteral("f3.c")},
                        {files.local.at(5), QStringLiteral("/t/f3.c")});
    const QVector<IndexEntry> after = foundSymbols(index, "SYM5");
    QCOMPARE(after.size(), 500);
    compareEntries(after, expectedSymbols(index, "SYM5"));
    compareEntries(foundSymbols(index, "sym3"), expectedSymbols(index, "sym3"));
    if (hold)
        hold->release();
    QThreadPool::globalInstance()->waitForDone();
}

QTEST_MAIN(tst_IndexSearch)
#include "tst_indexsearch.moc"
