/*
 * Tests the string interning cache and the path helpers. The interning checks compare constData()
 * pointers, since equal text says nothing about sharing: results must point at one buffer whether
 * they came from the process table, a scoped InternStringCache or another thread. Each check keeps
 * a string of the text alive while it compares, because a text that nothing holds may be dropped
 * and come back at another address. The path checks run tables of input and expected output
 * through PathString, with a slot ending in _data supplying the rows for the slot named without
 * it.
 */
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QtTest>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#endif

#include <memory>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's allocator keeps its own count of what the program holds:
// the C library's, which it replaces, counts nothing.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the program has allocated and not freed.
size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks covers blocks handed out from the arenas and hblkhd those mapped on their own, as
    // large allocations usually are; leaving the second out would miss the buffer of a big vector.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace

class TestStrings : public QObject
{
    Q_OBJECT

private slots:
    void internSharesEqualTexts();
    void internKeepsNullAndEmpty();
    void internViewSharesWithStrings_data();
    void internViewSharesWithStrings();
    void internFromManyThreads();
    void scopedCacheLivesWithItsObject();
    void scopedCacheSharesWithProcessTable();
    void internedTextsOutliveTheirCopies_data();
    void internedTextsOutliveTheirCopies();
    void manyTextsKeepTheirOwnCopy_data();
    void manyTextsKeepTheirOwnCopy();
    void keptTextsOfEverySize_data();
    void keptTextsOfEverySize();
    void unusedTextsAreFreed_data();
    void unusedTextsAreFreed();
    void pathFileName_data();
    void pathFileName();
    void pathSuffix_data();
    void pathSuffix();
    void pathCopiesAndConverts();
    void pathDirectory_data();
    void pathDirectory();
    void pathFileNamesEqual_data();
    void pathFileNamesEqual();
    void pathClean_data();
    void pathClean();
    void pathSplitAndJoin_data();
    void pathSplitAndJoin();
    void pathFilePath_data();
    void pathFilePath();
    void pathKinds();
};

void TestStrings::internSharesEqualTexts()
{
    // Joined at run time, so its buffer differs from the literal's; the check on the two pointers
    // makes sure the comparison of ia and ib can't pass on sharing that was there before.
    const QString a = QStringLiteral("MPI_Recv") + QString::number(1);
    const QString b = QStringLiteral("MPI_Recv1");
    QVERIFY(a.constData() != b.constData());
    const QString ia = InternStringCache::intern(a);
    const QString ib = InternStringCache::intern(b);
    QCOMPARE(ia, a);
    QVERIFY(ia.constData() == ib.constData());
    QVERIFY(InternStringCache::intern(QStringLiteral("other")).constData() != ia.constData());
}

void TestStrings::internKeepsNullAndEmpty()
{
    QVERIFY(InternStringCache::intern(QString()).isNull());
    // QLatin1String("") turns into a string that is empty but not null, and interning must keep
    // the two apart.
    const QString empty = InternStringCache::intern(QLatin1String(""));
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.isNull());
}

void TestStrings::internViewSharesWithStrings_data()
{
    QTest::addColumn<bool>("scoped");
    QTest::newRow("shared table") << false;
    QTest::newRow("scoped cache") << true;
}

// A text interned from a part of another string is the string interned
// from a whole one, whichever comes first; null and empty stay as they are.
void TestStrings::internViewSharesWithStrings()
{
    QFETCH(bool, scoped);
    // With scoped true the cache lives to the end of the test and the interning below happens
    // under it; with false the pointer is null and there is no scope. The tag gives each row texts
    // of its own, frame_s7 and frame_u7.
    std::unique_ptr<InternStringCache> cache(scoped ? new InternStringCache : nullptr);
    const QString tag = scoped ? QStringLiteral("s") : QStringLiteral("u");
    const QString whole = QStringLiteral("frame_") + tag + QString::number(7);
    const QString interned = InternStringCache::intern(whole);
    const QString document = QStringLiteral("<node function=\"") + whole + QStringLiteral("\"/>");
    // The text before the name, up to and including the opening quote, is 16 characters long, so
    // the part starts at 16 and is exactly frame_u7 or frame_s7.
    const QStringRef part = document.midRef(16, whole.size());
    QCOMPARE(part.toString(), whole);
    const QString fromView = InternStringCache::intern(QStringView(part));
    QCOMPARE(fromView, whole);
    QVERIFY(fromView.constData() == interned.constData());
    QVERIFY(fromView.constData() != document.constData() + 16);

    const QString other = QStringLiteral("file_") + tag + QStringLiteral(".c, more");
    // Cutting the 6 characters of ", more" leaves file_s.c or file_u.c, interned first from a
    // view; this is the reverse of the order above, where the whole string came first.
    const QString first = InternStringCache::intern(QStringView(other).left(other.size() - 6));
    QCOMPARE(first, QStringLiteral("file_") + tag + QStringLiteral(".c"));
    const QString copy(first.constData(), first.size());
    QVERIFY(copy.constData() != first.constData());
    QVERIFY(InternStringCache::intern(copy).constData() == first.constData());
    QVERIFY(InternStringCache::intern(QStringView(other).left(other.size() - 6)).constData()
            == first.constData());

    QVERIFY(InternStringCache::intern(QStringView()).isNull());
    // A view of length 0 into existing text still has a data pointer, so unlike QStringView() it
    // must come back empty and not null.
    const QString empty = InternStringCache::intern(QStringView(other).left(0));
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.isNull());
}

void TestStrings::internFromManyThreads()
{
    // The threads keep what they interned: a text that no string holds
    // may go and come back as another copy.
    std::vector<QVector<QString>> kept(8);
    std::vector<std::thread> threads;
    // Each thread appends to a vector of its own, so only the interning is shared. The outer
    // vector has its full size of 8 before the threads start, which keeps their references valid.
    for (auto &strings : kept) {
        threads.emplace_back([&strings] {
            for (int i = 0; i < 500; ++i)
                strings.append(InternStringCache::intern(QStringLiteral("name%1").arg(i)));
        });
    }
    // The threads are joined before the vectors are read, so the comparison needs no lock. All 8
    // asked for the same 500 names, and each name must have ended up as one buffer.
    for (auto &thread : threads)
        thread.join();
    for (const auto &strings : kept) {
        for (int i = 0; i < 500; ++i)
            QVERIFY(strings.at(i).constData() == kept.front().at(i).constData());
    }
}

void TestStrings::scopedCacheLivesWithItsObject()
{
    QVERIFY(!InternStringCache::hasCache());
    {
        InternStringCache outer;
        QVERIFY(InternStringCache::hasCache());
        {
            // An inner object leaves the active cache in charge.
            InternStringCache inner;
            QVERIFY(InternStringCache::hasCache());
        }
        QVERIFY(InternStringCache::hasCache());
        // Starts as true so that the check below can pass only if the thread itself stored false;
        // join() makes that store visible here.
        bool otherThreadHasCache = true;
        std::thread([&] { otherThreadHasCache = InternStringCache::hasCache(); }).join();
        QVERIFY(!otherThreadHasCache);
    }
    QVERIFY(!InternStringCache::hasCache());
}

void TestStrings::scopedCacheSharesWithProcessTable()
{
    // Held for the whole test, which keeps lib7 alive; the scope must find this buffer and not
    // make its own, and the lookup after the scope must find it too.
    const QString before = InternStringCache::intern(QStringLiteral("lib") + QString::number(7));
    QString during;
    QString again;
    {
        InternStringCache cache;
        during = InternStringCache::intern(QStringLiteral("lib7"));
        again = InternStringCache::intern(QStringLiteral("li") + QStringLiteral("b7"));
        QVERIFY(InternStringCache::intern(QString()).isNull());
        QVERIFY(!InternStringCache::intern(QLatin1String("")).isNull());
    }
    const QString after = InternStringCache::intern(QStringLiteral("lib7"));
    QCOMPARE(during, QStringLiteral("lib7"));
    QVERIFY(during.constData() == before.constData());
    QVERIFY(again.constData() == before.constData());
    QVERIFY(after.constData() == before.constData());
}

void TestStrings::internedTextsOutliveTheirCopies_data()
{
    QTest::addColumn<bool>("scoped");
    QTest::newRow("process table") << false;
    QTest::newRow("scoped cache") << true;
}

void TestStrings::internedTextsOutliveTheirCopies()
{
    // Copies made, changed and dropped on several threads, and the caller's
    // own text going away, leave the interned text whole and the same
    // string.
    QFETCH(bool, scoped);
    const QString text = (scoped ? QStringLiteral("kept_s") : QStringLiteral("kept_p"))
        + QString::number(42);
    QString first;
    {
        std::unique_ptr<InternStringCache> cache(scoped ? new InternStringCache : nullptr);
        // At first own shares the buffer of text; detach() gives it a private one, so that
        // clearing own further down really frees the characters that were handed to intern().
        QString own = text;
        own.detach();
        first = InternStringCache::intern(own);
        QVERIFY(first.constData() != own.constData());
        // Not detached means the buffer counts as shared, so a write through a QString copies it
        // first. That is what lets changed be edited below without touching the interned text.
        QVERIFY(!first.isDetached());
        QString changed = first;
        // Writing the first character gives changed its own buffer: kept_s42 becomes Kept_s42_more
        // there, while first must still read kept_s42, as the comparison after the threads
        // confirms.
        changed[0] = QLatin1Char('K');
        changed.append(QLatin1String("_more"));
        QCOMPARE(changed, QStringLiteral("K") + text.mid(1) + QStringLiteral("_more"));
        own = QString();
    }
    std::vector<std::thread> threads;
    // Copying and moving only touch the reference count, from 4 threads at once; at every
    // thousandth step, 10 times in each thread, the append forces a real copy and gives up one
    // reference.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&first] {
            for (int i = 0; i < 10000; ++i) {
                QString copy = first;
                QString moved = std::move(copy);
                if (i % 1000 == 0)
                    moved += QLatin1Char('x');
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(first, text);
    // By now the scoped cache, if there was one, is destroyed, so this asks the process table,
    // which must still know the string that first holds.
    QVERIFY(InternStringCache::intern(text).constData() == first.constData());
    QCOMPARE(QString(first).toUtf8(), text.toUtf8());
}

void TestStrings::manyTextsKeepTheirOwnCopy_data()
{
    QTest::addColumn<bool>("scoped");
    QTest::newRow("process table") << false;
    QTest::newRow("scoped cache") << true;
}

void TestStrings::manyTextsKeepTheirOwnCopy()
{
    // Enough texts for the tables to grow many times over, each asked for
    // twice: every text keeps one copy of its own, found again after growth.
    QFETCH(bool, scoped);
    const QString prefix = scoped ? QStringLiteral("s") : QStringLiteral("p");
    const int count = 50000;
    std::vector<QString> first;
    first.reserve(count);
    {
        std::unique_ptr<InternStringCache> cache(scoped ? new InternStringCache : nullptr);
        for (int i = 0; i < count; ++i)
            first.push_back(InternStringCache::intern(prefix + QString::number(i)));
        // Counts down so that the newest text is looked up first and the oldest last. The vector
        // holds every string, so a differing pointer means that a second copy was made, not that
        // the text had been dropped.
        for (int i = count - 1; i >= 0; --i) {
            const QString again = InternStringCache::intern(prefix + QString::number(i));
            QCOMPARE(again, prefix + QString::number(i));
            QVERIFY(again.constData() == first[size_t(i)].constData());
        }
    }
    // Copies taken in a scope are the process table's.
    for (int i = 0; i < count; i += 997)
        QVERIFY(InternStringCache::intern(prefix + QString::number(i)).constData()
                == first[size_t(i)].constData());
}

void TestStrings::keptTextsOfEverySize_data()
{
    QTest::addColumn<int>("length");
    // The interned text is a little longer than the row says, because the test appends a suffix:
    // for 1 and k = 0 it is A1/0, which is 4 characters.
    for (int length : {1, 3, 4, 7, 8, 13, 100, 4000, 4096, 8191, 20000, 100000})
        QTest::addRow("%d", length) << length;
}

void TestStrings::keptTextsOfEverySize()
{
    // Texts short and long (past the blocks that short ones share), many
    // of one size side by side: each reads back whole and ended, and
    // changing or growing a copy leaves the kept text as it was.
    QFETCH(int, length);
    std::vector<QString> source;
    std::vector<QString> kept;
    for (int k = 0; k < 40; ++k) {
        // The letters repeat after 26 texts, so the suffix is what makes each one unique: with
        // length 3, k = 1 gives Bbb3/1 and k = 27 gives Bbb3/27.
        QString text(length, QChar(u'a' + k % 26));
        text[0] = QChar(u'A' + k % 26);
        text += QString::number(length) + QLatin1Char('/') + QString::number(k);
        source.push_back(text);
        kept.push_back(InternStringCache::intern(QStringView(text)));
    }
    // Checked only after all 40 are interned, so a text that ran over its place would have damaged
    // a neighbour by now and would fail the comparison with its source.
    for (size_t k = 0; k < kept.size(); ++k) {
        QCOMPARE(kept[k], source[k]);
        QCOMPARE(kept[k].utf16()[kept[k].size()], ushort(0));
        QString grown = kept[k];
        // Growing and squeezing could resize a buffer in place if it were taken for unshared; done
        // on copies, they must leave kept[k] alone.
        grown.reserve(grown.size() * 2);
        grown.append(QLatin1String("+"));
        grown[0] = QLatin1Char('#');
        QString squeezed = kept[k];
        squeezed.squeeze();
        QCOMPARE(squeezed, source[k]);
        QCOMPARE(kept[k], source[k]);
        QVERIFY(InternStringCache::intern(source[k]).constData() == kept[k].constData());
    }
}

void TestStrings::unusedTextsAreFreed_data()
{
    QTest::addColumn<bool>("copiesOutliveTheRead");
    QTest::newRow("copies dropped in the read") << false;
    QTest::newRow("copies dropped after the read") << true;
}

void TestStrings::unusedTextsAreFreed()
{
    // A read interns a million new texts of a hundred characters (some
    // 230 MB) and the strings it made go, while it lasts or after it: the
    // heap comes back to within 10 MB of where it was, at the end of the
    // read or, for texts whose strings outlived it, in the course of the
    // next read as large, whose own strings go with it.
    QFETCH(bool, copiesOutliveTheRead);
#if defined(__SANITIZE_THREAD__)
    // A tenth as large, in a tenth of the room: every memory access costs
    // the thread sanitizer some twenty times more, and the million took
    // minutes.
    constexpr int count = 100000;
    constexpr size_t slack = 1024 * 1024;
    constexpr char lastDigits[] = "9999900"; // count - 1, its units first
#else
    constexpr int count = 1000000;
    // The characters alone take 200 MB, so keeping little more than one text in twenty would
    // already go over this limit.
    constexpr size_t slack = 10 * 1024 * 1024;
    constexpr char lastDigits[] = "9999990";
#endif
    // Interns count different texts padded with the tag and returns the strings, or an empty
    // vector when they are dropped while the scope still lives. A second read with another tag
    // shares no text with the first.
    const auto read = [](char tag, bool dropInRead) {
        std::vector<QString> copies;
        copies.reserve(count);
        {
            InternStringCache scope;
            QString text(100, QLatin1Char(tag));
            for (int i = 0; i < count; ++i) {
                // Writes i with its units first into the first 7 places: 42 becomes 2400000,
                // followed by 93 tag characters. Seven places hold every i below count, so no two
                // texts of a read are equal.
                for (int k = 0, n = i; k < 7; ++k, n /= 10)
                    text[k] = QLatin1Char(char('0' + n % 10));
                copies.push_back(InternStringCache::intern(QStringView(text)));
            }
            // Swapping with an empty temporary frees the strings and the vector's own buffer at
            // once; clear() would keep that buffer.
            if (dropInRead)
                std::vector<QString>().swap(copies);
        }
        return copies;
    };
    const size_t before = heapInUse();
    {
        // The braces end the life of outlived before the heap is measured again, so its strings
        // are gone in both rows.
        const std::vector<QString> outlived = read('a', !copiesOutliveTheRead);
        QCOMPARE(outlived.size(), size_t(copiesOutliveTheRead ? count : 0));
        if (copiesOutliveTheRead) {
            QCOMPARE(outlived.back(), QLatin1String(lastDigits) + QString(93, QLatin1Char('a')));
            // 100 UTF-16 characters take 200 bytes, so while the strings live the heap must have
            // grown by more than count times that. Without this check a heap figure that never
            // moved would pass the test.
            QVERIFY(heapInUse() > before + size_t(count) * 200);
        }
    }
    if (copiesOutliveTheRead)
        read('b', true);
    const size_t after = heapInUse();
    QVERIFY2(after < before + slack,
             qPrintable(QStringLiteral("%1 MB left").arg(double(after - before) / 1048576.0)));
}

void TestStrings::pathFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("absolute") << "/src/a.c"
                              << "a.c";
    QTest::newRow("relative") << "dir/b.f90"
                              << "b.f90";
    QTest::newRow("bare") << "malloc.c"
                          << "malloc.c";
    QTest::newRow("trailing slash") << "/src/"
                                    << "";
    QTest::newRow("root") << "/"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStrings::pathFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QCOMPARE(PathString(path).fileName(), fileName);
}

void TestStrings::pathSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("absolute") << "/etc/reports/foo.xml"
                              << "xml";
    QTest::newRow("last dot only") << "a/b.tar.gz"
                                   << "gz";
    QTest::newRow("case kept") << "REPORT.XML"
                               << "XML";
    QTest::newRow("none") << "/etc/reports/README"
                          << "";
    // The dot belongs to a directory: taking the last dot of the whole path would give 2/README.
    QTest::newRow("dot in directory") << "/etc/v1.2/README"
                                      << "";
    QTest::newRow("trailing dot") << "name."
                                  << "";
    QTest::newRow("hidden file") << "/home/u/.profile"
                                 << "profile";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStrings::pathSuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, suffix);
    QCOMPARE(PathString(path).suffix(), suffix);
}

void TestStrings::pathCopiesAndConverts()
{
    PathString none;
    QVERIFY(none.isEmpty());
    const QString text = QStringLiteral("/home/u/prog.c");
    const PathString path = text;
    const PathString copy = path;
    QVERIFY(!copy.isEmpty());
    QVERIFY(copy == path);
    QVERIFY(copy != none);
    const QString &back = copy;
    QCOMPARE(back, text);
    QVERIFY(back.constData() == text.constData()); // shared, not copied
}

void TestStrings::pathDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("directory");
    QTest::newRow("absolute") << "/src/lib/a.c"
                              << "/src/lib";
    QTest::newRow("relative") << "dir/b.f90"
                              << "dir";
    QTest::newRow("bare") << "malloc.c"
                          << "";
    // Cutting at the last slash would leave an empty string here, which already stands for no
    // directory, so the root slash is kept.
    QTest::newRow("in root") << "/a.c"
                             << "/";
    QTest::newRow("trailing slash") << "/src/"
                                    << "/src";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStrings::pathDirectory()
{
    QFETCH(QString, path);
    QFETCH(QString, directory);
    QCOMPARE(PathString(path).path(), directory);
}

void TestStrings::pathFileNamesEqual_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << "/src/a.c"
                          << "/src/a.c" << true;
    QTest::newRow("double slash") << "/src//a.c"
                                  << "/src/a.c" << true;
    QTest::newRow("dot") << "/src/./a.c"
                         << "/src/a.c" << true;
    QTest::newRow("other file") << "/src/a.c"
                                << "/src/b.c" << false;
    // Doubled slashes and single dots are looked past, but x/.. is not resolved in a comparison;
    // cleanPath() does resolve it, turning /a/b/../c into /a/c.
    QTest::newRow("dot dot kept") << "/src/x/../a.c"
                                  << "/src/a.c" << false;
    QTest::newRow("case counts") << "/src/A.c"
                                 << "/src/a.c" << false;
}

void TestStrings::pathFileNamesEqual()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(PathString::fileNamesEqual(a, b), equal);
    QCOMPARE(PathString::fileNamesEqual(b, a), equal);
}

void TestStrings::pathClean_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clean");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("tidy") << "/a//b/./c/"
                          << "/a/b/c";
    QTest::newRow("dot dot") << "/a/b/../c"
                             << "/a/c";
    QTest::newRow("relative dot dot") << "../x/./y"
                                      << "../x/y";
}

void TestStrings::pathClean()
{
    QFETCH(QString, path);
    QFETCH(QString, clean);
    QCOMPARE(PathString::cleanPath(path), clean);
}

void TestStrings::pathSplitAndJoin_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QString>("joined");
    // The root is a component of its own, so that joining can tell an absolute path from a
    // relative one; joinPath() must then add no second slash after it.
    QTest::newRow("absolute") << "/home/u/a.c" << QStringList {"/", "home", "u", "a.c"}
                              << "/home/u/a.c";
    QTest::newRow("relative") << "src//a.c" << QStringList {"src", "a.c"} << "src/a.c";
    QTest::newRow("root") << "/" << QStringList {"/"} << "/";
    QTest::newRow("dot") << "./a/./b/" << QStringList {"a", "b"} << "a/b";
    QTest::newRow("empty") << "" << QStringList() << "";
}

void TestStrings::pathSplitAndJoin()
{
    QFETCH(QString, path);
    QFETCH(QStringList, components);
    QFETCH(QString, joined);
    QCOMPARE(PathString::splitPath(path), components);
    QCOMPARE(PathString::joinPath(components), joined);
}

void TestStrings::pathFilePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/src"
                           << "a.c"
                           << "/src/a.c";
    QTest::newRow("root") << "/"
                          << "home"
                          << "/home";
    // A name that is itself the root adds nothing; plain joining would pile up slashes.
    QTest::newRow("root twice") << "/"
                                << "/"
                                << "/";
    QTest::newRow("trailing slash") << "/src/"
                                    << "a.c"
                                    << "/src/a.c";
    QTest::newRow("no directory") << ""
                                  << "a.c"
                                  << "a.c";
    QTest::newRow("no name") << "/src"
                             << ""
                             << "/src";
}

void TestStrings::pathFilePath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PathString::filePath(dir, name), path);
}

void TestStrings::pathKinds()
{
    QVERIFY(PathString::isAbsolute("/a"));
    QVERIFY(!PathString::isAbsolute("a"));
    QVERIFY(PathString::isRelative("a/b"));
    QVERIFY(PathString::isRelative(""));
    QVERIFY(PathString::isRoot("/"));
    QVERIFY(!PathString::isRoot("/a"));
}

// Starts a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
