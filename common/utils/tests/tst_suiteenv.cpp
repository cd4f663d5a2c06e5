/*
 * Sets environment variables under four prefixes and checks which of them a setting is read from,
 * how its value is understood and when a cached value is renewed. A row's variables go through
 * applyEnvironment(), which clears the old ones, sets the new ones and only then discards the
 * cache; in another order a lookup could answer with a value from before. Most reads go through
 * the free function lookup(), so that repeated reads of one kind come from the same place in the
 * code and share its cached value. cleanup() puts variables, caching and cache back after each
 * run.
 */
#include "common/utils/suiteenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The variables that are cleared between rows. A test that sets another one has to add it here, or
// the value stays for the rows after it.
const char *const allVariables[] = {
    "KIV_SETTING", "LUM_SETTING", "ZORVANE_SETTING", "STRIX_SETTING",
    "STRIX_DEBUG", "ZORVANE_DEBUG", "LUM_DEBUG", "KIV_DEBUG",
    "KIV_FEATURE_FLAGS", "LUM_FEATURE_FLAGS", "ZORVANE_FEATURE_FLAGS", "STRIX_FEATURE_FLAGS",
};

void clearEnvironment()
{
    for (const char *name : allVariables)
        qunsetenv(name);
}

// Each entry is "NAME=value" (set, possibly empty).
void applyEnvironment(const QStringList &assignments)
{
    clearEnvironment();
    for (const QString &a : assignments) {
        // The first '=' ends the name, so "KIV_SETTING=" sets an empty value and each entry must
        // contain one.
        const int eq = a.indexOf(QLatin1Char('='));
        qputenv(a.left(eq).toLatin1().constData(), a.mid(eq + 1).toLocal8Bit());
    }
    discardEnvCache();
}

// Each branch is a single call site, and cached values belong to the site that read them. The
// cache tests rely on this: two calls with "text" meet the same cached value, while suiteEnvText()
// called elsewhere does not.
QString lookup(const QString &kind)
{
    if (kind == QLatin1String("text"))
        return suiteEnvText("SETTING", "dflt");
    if (kind == QLatin1String("nulltext")) {
        // QString's comparison treats null and empty as equal, so a null result is turned into a
        // visible marker before it is compared.
        const QString value = suiteEnvText("SETTING");
        return value.isNull() ? QStringLiteral("<null>") : value;
    }
    if (kind == QLatin1String("path"))
        return suiteEnvPath("SETTING", "/tmp");
    if (kind == QLatin1String("flag"))
        return suiteEnvFlag("SETTING") ? QStringLiteral("true") : QStringLiteral("false");
    if (kind == QLatin1String("int"))
        return QString::number(suiteEnvInt("SETTING", 7));
    if (kind == QLatin1String("debug"))
        return suiteEnvDebug("SETTING") ? QStringLiteral("on") : QStringLiteral("off");
    return QString();
}

} // namespace

class TestSuiteEnv : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Also needed because a test may end with caching switched off, as temporaryDisabler()
        // does.
        clearEnvironment();
        enableEnvCaching();
        discardEnvCache();
    }

    void lookup_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        QTest::newRow("text unset gives default") << none << "text" << "dflt";
        QTest::newRow("text unset without default is null") << none << "nulltext" << "<null>";
        // This row and the next two compare neighbours in the order KIV, LUM, ZORVANE, STRIX,
        // which together fixes the whole order.
        QTest::newRow("text KIV before STRIX") << QStringList{"STRIX_SETTING=s", "KIV_SETTING=k"} << "text" << "k";
        QTest::newRow("text LUM before ZORVANE") << QStringList{"ZORVANE_SETTING=z", "LUM_SETTING=l"} << "text" << "l";
        QTest::newRow("text ZORVANE before STRIX") << QStringList{"ZORVANE_SETTING=z", "STRIX_SETTING=s"} << "text" << "z";
        QTest::newRow("text STRIX alone") << QStringList{"STRIX_SETTING=s"} << "text" << "s";
        // A variable that is set but empty ends the search, so the "s" under the later prefix is
        // not used.
        QTest::newRow("text empty decides") << QStringList{"KIV_SETTING=", "STRIX_SETTING=s"} << "text" << "";
        QTest::newRow("path unset gives default") << none << "path" << "/tmp";
        QTest::newRow("path empty is empty") << QStringList{"LUM_SETTING="} << "path" << "";
#ifdef Q_OS_MACOS
        // An e followed by a combining accent becomes the single composed letter on this platform.
        QTest::newRow("path composed") << QStringList{QString::fromUtf8("STRIX_SETTING=/a/e\u0301")} << "path"
                                       << QString::fromUtf8("/a/\u00e9");
#else
        // Two spellings of one letter name two different files here.
        QTest::newRow("path decomposed kept") << QStringList{QString::fromUtf8("STRIX_SETTING=/a/e\u0301")}
                                              << "path" << QString::fromUtf8("/a/e\u0301");
        QTest::newRow("path composed kept") << QStringList{QString::fromUtf8("STRIX_SETTING=/a/\u00e9")}
                                            << "path" << QString::fromUtf8("/a/\u00e9");
#endif
        QTest::newRow("flag unset") << none << "flag" << "false";
        // An empty value counts as true, and as the first one found it hides the "no" of the later
        // prefix.
        QTest::newRow("flag empty KIV beats STRIX no") << QStringList{"KIV_SETTING=", "STRIX_SETTING=no"} << "flag" << "true";
        QTest::newRow("flag OFF") << QStringList{"STRIX_SETTING=OFF"} << "flag" << "false";
        QTest::newRow("flag Disabled") << QStringList{"STRIX_SETTING=Disabled"} << "flag" << "false";
        QTest::newRow("flag disable") << QStringList{"LUM_SETTING=disable"} << "flag" << "false";
        QTest::newRow("flag No") << QStringList{"LUM_SETTING=No"} << "flag" << "false";
        QTest::newRow("flag 0") << QStringList{"STRIX_SETTING=0"} << "flag" << "false";
        // "false" is not one of the words that switch a flag off. This row and the next two show
        // that the whole value has to match: "n" is not "no" and "00" is not "0".
        QTest::newRow("flag false is true") << QStringList{"STRIX_SETTING=false"} << "flag" << "true";
        QTest::newRow("flag n is true") << QStringList{"STRIX_SETTING=n"} << "flag" << "true";
        QTest::newRow("flag 00 is true") << QStringList{"STRIX_SETTING=00"} << "flag" << "true";
        QTest::newRow("int unset") << none << "int" << "7";
        QTest::newRow("int plain") << QStringList{"STRIX_SETTING=42"} << "int" << "42";
        QTest::newRow("int leading blank") << QStringList{"STRIX_SETTING= 42"} << "int" << "42";
        QTest::newRow("int plus sign") << QStringList{"STRIX_SETTING=+42"} << "int" << "42";
        QTest::newRow("int negative") << QStringList{"STRIX_SETTING=-3"} << "int" << "-3";
        // A blank is accepted before the number but not after it, so this falls back to the
        // default of 7.
        QTest::newRow("int trailing blank") << QStringList{"STRIX_SETTING=42 "} << "int" << "7";
        QTest::newRow("int empty") << QStringList{"STRIX_SETTING="} << "int" << "7";
        QTest::newRow("int letters") << QStringList{"STRIX_SETTING=abc"} << "int" << "7";
        // The first variable that is set decides even when its value is no number: the result is
        // the default 7, not the 30 of the next prefix.
        QTest::newRow("int invalid decides") << QStringList{"LUM_SETTING=12abc", "ZORVANE_SETTING=30"} << "int" << "7";
        QTest::newRow("debug unset") << none << "debug" << "off";
        // For debug settings being set is enough; the value is not looked at, so even "0" and "no"
        // switch it on.
        QTest::newRow("debug KIV 0") << QStringList{"KIV_SETTING=0"} << "debug" << "on";
        QTest::newRow("debug KIV no") << QStringList{"KIV_SETTING=no"} << "debug" << "on";
        // The general DEBUG variable of a prefix switches on a setting that has no variable of its
        // own, again whatever its value is.
        QTest::newRow("debug LUM_DEBUG only") << QStringList{"LUM_DEBUG="} << "debug" << "on";
        QTest::newRow("debug STRIX_DEBUG off word") << QStringList{"STRIX_DEBUG=off"} << "debug" << "on";
        QTest::newRow("debug STRIX only") << QStringList{"STRIX_SETTING="} << "debug" << "on";
    }

    void lookup()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        applyEnvironment(environment);
        // The "::" is needed, because inside the class the plain name means this test method.
        QCOMPARE(::lookup(kind), expected);
    }

    void pathReachesDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("composed") << QStringLiteral("caf\u00e9");
        QTest::newRow("decomposed") << QStringLiteral("cafe\u0301");
        QTest::newRow("plain") << QStringLiteral("cafe");
    }

    // A directory on disk, named in either spelling, is found through the
    // setting that holds its path.
    void pathReachesDirectory()
    {
        QFETCH(QString, name);
        QTemporaryDir base;
        QVERIFY(base.isValid());
        QVERIFY(QDir(base.path()).mkdir(name));
        const QString path = base.filePath(name);
        applyEnvironment({});
        // Set directly and not through applyEnvironment(), so that the value holds the bytes of
        // the file name encoding. The cache was discarded before this change and has to be
        // discarded again.
        qputenv("STRIX_SETTING", QFile::encodeName(path));
        discardEnvCache();

        const QString found = suiteEnvPath("SETTING", "/tmp");
#ifndef Q_OS_MACOS
        // On macOS the spelling of the path may change on the way, so there only the two checks
        // below apply.
        QCOMPARE(found, path);
#endif
        QVERIFY(QFileInfo(found).isDir());
        QVERIFY(QDir(found).exists());
    }

    void cacheKeepsValueUntilDiscarded()
    {
        applyEnvironment({"STRIX_SETTING=first"});
        QCOMPARE(::lookup("text"), QStringLiteral("first"));

        // A higher prefix appearing is not seen either: presence is cached too.
        qputenv("KIV_SETTING", "second");
        // KIV comes before STRIX, so a fresh search would give "second".
        QCOMPARE(::lookup("text"), QStringLiteral("first"));
        // A site that never read the setting sees the new value at once.
        QCOMPARE(suiteEnvText("SETTING"), QStringLiteral("second"));

        discardEnvCache();
        QCOMPARE(::lookup("text"), QStringLiteral("second"));
    }

    void cachingSwitchedOff()
    {
        applyEnvironment({"STRIX_SETTING=1"});
        QCOMPARE(::lookup("int"), QStringLiteral("1"));
        disableEnvCaching();
        qputenv("STRIX_SETTING", "2");
        QCOMPARE(::lookup("int"), QStringLiteral("2"));
        qputenv("LUM_SETTING", "3");
        QCOMPARE(::lookup("int"), QStringLiteral("3"));
        enableEnvCaching();
        qputenv("LUM_SETTING", "4");
        // The value read while caching was off is still stored, and switching caching on does not
        // discard it. The site therefore answers 3: neither the 1 from before the switch nor the 4
        // set just now.
        QCOMPARE(::lookup("int"), QStringLiteral("3"));
    }

    void temporaryDisabler()
    {
        applyEnvironment({"STRIX_SETTING=a"});
        QCOMPARE(::lookup("text"), QStringLiteral("a"));
        {
            TemporaryEnvVarCachingDisabler guard;
            qputenv("STRIX_SETTING", "b");
            QCOMPARE(::lookup("text"), QStringLiteral("b"));
            // The guard must restore the state it found when it was made, whatever happens to the
            // switch inside the block.
            disableEnvCaching();
        }
        // Made while caching was on: switches it on again.
        qputenv("STRIX_SETTING", "c");
        // The answer is the "b" last read inside the block, although the variable already holds
        // "c"; that shows caching is on again.
        QCOMPARE(::lookup("text"), QStringLiteral("b"));

        disableEnvCaching();
        {
            TemporaryEnvVarCachingDisabler guard;
        }
        // Made while caching was off: leaves it off.
        QCOMPARE(::lookup("text"), QStringLiteral("c"));
    }

    void featureFlags_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("expected");
        QTest::newRow("unset") << QStringList() << "a" << false;
        // The empty item between the commas does not end the list, so "b" is still found.
        QTest::newRow("empty item skipped") << QStringList{"STRIX_FEATURE_FLAGS=a,,b"} << "b" << true;
        // The second item is " b" with its blank, which does not equal "b".
        QTest::newRow("blank not trimmed") << QStringList{"STRIX_FEATURE_FLAGS=a, b"} << "b" << false;
        QTest::newRow("case sensitive") << QStringList{"STRIX_FEATURE_FLAGS=A"} << "a" << false;
        // The lists of different prefixes are not joined: the KIV list holds only "x" and hides
        // the "a" of the STRIX list.
        QTest::newRow("first prefix decides") << QStringList{"KIV_FEATURE_FLAGS=x", "STRIX_FEATURE_FLAGS=a"} << "a" << false;
    }

    void featureFlags()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, flag);
        QFETCH(bool, expected);
        applyEnvironment(environment);
        QCOMPARE(suiteEnvFeatureFlag(flag), expected);
    }

    // Four threads read through the same call site and so share one cached value, while each
    // discards the cache 20 times during its 2000 reads. The environment does not change
    // meanwhile, so any answer other than "threads" is wrong.
    void lookupsFromManyThreads()
    {
        applyEnvironment({"STRIX_SETTING=threads"});
        QVector<QThread *> threads;
        QAtomicInt wrong;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([&wrong] {
                for (int i = 0; i < 2000; ++i) {
                    // Wrong answers are counted and checked after the threads have ended, since a
                    // failing QCOMPARE would only return from the lambda.
                    if (::lookup("text") != QLatin1String("threads"))
                        wrong.ref();
                    if (i % 100 == 0)
                        discardEnvCache();
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            // Each thread must have ended before it is deleted, and all of them before this method
            // returns, because they use its local counter.
            t->wait();
            delete t;
        }
        QCOMPARE(wrong.loadRelaxed(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSuiteEnv)
#include "tst_suiteenv.moc"
