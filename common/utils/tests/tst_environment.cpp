/*
 * Checks environment lists, colon-separated search paths and file lookup along PATH. The
 * environment tests build an Environment from NAME=value strings, change it and compare the
 * resulting list, order and repeated names included. Others export values to the process and read
 * them back, through qgetenv or through suiteEnvText, whose cache must be discarded before a
 * change shows. The lookup tests create real files in temporary directories and search for them
 * under a PATH set for the occasion. Because variables and the current directory belong to the
 * whole process, tests that change them also restore or remove them.
 */
#include "common/utils/environment.h"
#include "common/utils/linuxsearchpath.h"
#include "common/utils/pathchecker.h"
#include "common/utils/suiteenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using NameValue = QPair<QString, QString>;

namespace {

// Writes a file with the given permissions.
bool makeFile(const QString &path, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n");
    file.close();
    // Permissions are set explicitly because the mode a new file gets on creation depends on the
    // umask. The result is returned so that callers can stop with QVERIFY when the fixture is not
    // as asked.
    return file.setPermissions(permissions);
}

const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions plain = QFile::ReadOwner | QFile::WriteOwner;

// Sets PATH for one test and puts the old value back.
class PathGuard
{
public:
    // A null pointer removes PATH, while a pointer to an empty array sets it to an empty string;
    // the two are different states. The old value is saved in the initializer list, before the
    // body overwrites it.
    explicit PathGuard(const QByteArray *value)
        : mOld(qgetenv("PATH")), mWasSet(qEnvironmentVariableIsSet("PATH"))
    {
        if (value)
            qputenv("PATH", *value);
        else
            qunsetenv("PATH");
    }
    ~PathGuard()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so the
        // flag decides whether PATH is put back or removed.
        if (mWasSet)
            qputenv("PATH", mOld);
        else
            qunsetenv("PATH");
    }

private:
    QByteArray mOld;
    bool mWasSet;
};

} // namespace

class TestEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void parseNameValue_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // A null QString compares equal to an empty one, so the value column can't tell "A" from
        // "A="; this flag does.
        QTest::addColumn<bool>("nullValue");
        // The split is at the first "=", so "A=b=c" gives the name "A" and the value "b=c".
        QTest::newRow("value holds =") << "A=b=c" << "A" << "b=c" << false;
        QTest::newRow("no =") << "A" << "A" << QString() << true;
        QTest::newRow("empty name") << "=x" << "" << "x" << false;
        QTest::newRow("empty value") << "A=" << "A" << "" << false;
    }

    void parseNameValue()
    {
        QFETCH(QString, entry);
        const NameValue nameValue = Environment::parseNameValue(entry);
        QTEST(nameValue.first, "name");
        QTEST(nameValue.second, "value");
        QTEST(nameValue.second.isNull(), "nullValue");
    }

    void repeatedNames()
    {
        // With a repeated name, get() answers with the first entry, 1, while toMap() ends up with
        // the last, 2.
        Environment env(QStringList{"A=1", "A=2"});
        QCOMPARE(env.get(QStringLiteral("A")), QStringLiteral("1"));
        QCOMPARE(env.toMap().value(QStringLiteral("A")).toString(), QStringLiteral("2"));
        // Overwriting changes the first match in place and leaves the second, so the list becomes
        // A=3, A=2. The unset below likewise removes one entry, which uncovers A=2.
        QVERIFY(env.set(QStringLiteral("A"), QStringLiteral("3"), Environment::Overwrite));
        QCOMPARE(QStringList(env), (QStringList{"A=3", "A=2"}));
        QVERIFY(env.unset(QStringLiteral("A")));
        QCOMPARE(QStringList(env), QStringList{"A=2"});
        QCOMPARE(env.indexOf(QStringLiteral("B")), -1);
        QVERIFY(env.get(QStringLiteral("B")).isNull());
        QVERIFY(!env.unset(QStringLiteral("B")));
    }

    void set_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The mode travels as an int, which QTest can store without registering the enum as a
        // metatype; set() casts it back.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("after");

        // A null value for an absent name adds nothing and returns false, whereas the empty value
        // in the next row adds "A=".
        QTest::newRow("absent, null value") << QStringList{"B=1"} << "A" << QString()
                                            << int(Environment::Overwrite) << false
                                            << QStringList{"B=1"};
        QTest::newRow("absent, empty value") << QStringList() << "A" << "" << 0 << true
                                             << QStringList{"A="};
        // The result is true although the list stays the same, so it does not tell whether the
        // text differs.
        QTest::newRow("present, same value") << QStringList{"A=1"} << "A" << "1"
                                             << int(Environment::Overwrite) << true
                                             << QStringList{"A=1"};
        QTest::newRow("present, keep existing") << QStringList{"A=1"} << "A" << "2"
                                                << int(Environment::KeepExisting) << false
                                                << QStringList{"A=1"};
        // An entry without "=" still counts as the name A, and is rewritten where it stands
        // instead of a second one being appended.
        QTest::newRow("name-only entry") << QStringList{"A", "B=1"} << "A" << "x"
                                         << int(Environment::Overwrite) << true
                                         << QStringList{"A=x", "B=1"};
        QTest::newRow("prefix is not the name") << QStringList{"AB=1"} << "A" << "2"
                                                << int(Environment::Overwrite) << true
                                                << QStringList{"AB=1", "A=2"};
    }

    void set()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, mode);
        Environment env(before);
        QTEST(env.set(name, value, Environment::SetMode(mode)), "changed");
        QTEST(QStringList(env), "after");
    }

    void replace()
    {
        Environment env(QStringList{"A=1", "B=2"});
        // A takes over the value of B, and B stays. When the second name is absent, as C is below,
        // A is removed.
        env.replace(QStringLiteral("A"), QStringLiteral("B"));
        QCOMPARE(QStringList(env), (QStringList{"A=2", "B=2"}));
        env.replace(QStringLiteral("A"), QStringLiteral("C"));
        QCOMPARE(QStringList(env), QStringList{"B=2"});
    }

    void join()
    {
        Environment env(QStringList{"A=1"});
        // A is already present and keeps 1. C is new, and both of its entries are taken over in
        // order, so repeats within the joined list survive.
        env.join(Environment(QStringList{"A=2", "C=3", "C=4"}));
        QCOMPARE(QStringList(env), (QStringList{"A=1", "C=3", "C=4"}));
    }

    void applyAndCurrent()
    {
        qputenv("STRIX_TEST_APPLY_EXISTING", "old");
        qunsetenv("STRIX_TEST_APPLY_NEW");
        // The variables were changed behind the cache's back, so it is dropped before the first
        // read.
        discardEnvCache();
        // Read once, so a stale cache would show.
        QCOMPARE(suiteEnvText("TEST_APPLY_NEW"), QString());

        Environment env(QStringList{"STRIX_TEST_APPLY_EXISTING=new", "STRIX_TEST_APPLY_NEW=x"});
        env.apply(Environment::KeepExisting);
        QCOMPARE(qgetenv("STRIX_TEST_APPLY_EXISTING"), QByteArray("old"));
        QCOMPARE(qgetenv("STRIX_TEST_APPLY_NEW"), QByteArray("x"));
        env.apply(Environment::Overwrite);
        QCOMPARE(qgetenv("STRIX_TEST_APPLY_EXISTING"), QByteArray("new"));
        // The settings cache was discarded.
        QCOMPARE(suiteEnvText("TEST_APPLY_NEW"), QStringLiteral("x"));

        const Environment now = Environment::current();
        QCOMPARE(now.get(QStringLiteral("STRIX_TEST_APPLY_EXISTING")), QStringLiteral("new"));
        QCOMPARE(now.toMap().value(QStringLiteral("STRIX_TEST_APPLY_NEW")).toString(),
                 QStringLiteral("x"));

        // An empty list only discards the cache.
        qputenv("STRIX_TEST_APPLY_NEW", "y");
        // The read above cached "x", and qputenv alone leaves that in place; seeing "y" next
        // proves the discard.
        Environment().apply(Environment::Overwrite);
        QCOMPARE(suiteEnvText("TEST_APPLY_NEW"), QStringLiteral("y"));
        qunsetenv("STRIX_TEST_APPLY_EXISTING");
        qunsetenv("STRIX_TEST_APPLY_NEW");
        discardEnvCache();
    }

    void searchPathText()
    {
        // The empty element between the two colons is kept as an entry, which lets the text
        // round-trip unchanged.
        const LinuxSearchPath path = LinuxSearchPath::fromString(QStringLiteral("a::b"));
        QCOMPARE(path.size(), 3);
        QVERIFY(path.at(1).isEmpty());
        QCOMPARE(path.toString(), QStringLiteral("a::b"));
        // The first occurrence of a repeated entry keeps its place, so a, b, a becomes a:b.
        QCOMPARE(LinuxSearchPath(QStringList{"a", "b", "a"}).toStringWithoutDuplicates(),
                 QStringLiteral("a:b"));
        QCOMPARE(LinuxSearchPath(QStringList{"/x", "/\u00e9", "/x"}).toLocal8BitWithoutDuplicates(),
                 QByteArray("/x:/\xc3\xa9"));
#ifdef Q_OS_MACOS
        // Here the decomposed spelling, "e" followed by U+0301, is read as the single character
        // U+00E9.
        QCOMPARE(LinuxSearchPath::fromLocal8Bit("/a:/e\xcc\x81").at(1), QStringLiteral("/\u00e9"));
#else
        // Entries keep their bytes: both spellings read and write back unchanged.
        QCOMPARE(LinuxSearchPath::fromLocal8Bit("/a:/e\xcc\x81").at(1), QStringLiteral("/e\u0301"));
        QCOMPARE(LinuxSearchPath::fromLocal8Bit("/e\xcc\x81:/\xc3\xa9").toLocal8Bit(),
                 QByteArray("/e\xcc\x81:/\xc3\xa9"));
#endif
    }

    void searchPathReachesDecomposedDirectory()
    {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        // The name is spelled decomposed on purpose: on a file system that compares names byte by
        // byte, a composed spelling would miss the directory.
        const QString name = QStringLiteral("cafe\u0301");
        QVERIFY(QDir(base.path()).mkdir(name));
        const QString dir = base.filePath(name);
        qputenv("STRIX_TEST_SEARCH_PATH", "/nonexistent:" + QFile::encodeName(dir));
        const LinuxSearchPath path = LinuxSearchPath::fromEnvironment("STRIX_TEST_SEARCH_PATH");
        // The path has been read by now. Removing the variable before the checks keeps it from
        // outliving a failed one, since QCOMPARE and QVERIFY return at once.
        qunsetenv("STRIX_TEST_SEARCH_PATH");
        QCOMPARE(path.size(), 2);
        QVERIFY(QDir(path.at(1)).exists());
        QCOMPARE(path.toLocal8Bit(), "/nonexistent:" + QFile::encodeName(dir));
    }

    void searchPathFromEnvironment()
    {
        qunsetenv("STRIX_TEST_SEARCH_PATH");
        // An unset variable gives no entries, but one set to an empty string gives a single empty
        // entry.
        QVERIFY(LinuxSearchPath::fromEnvironment("STRIX_TEST_SEARCH_PATH").isEmpty());
        qputenv("STRIX_TEST_SEARCH_PATH", "");
        QCOMPARE(LinuxSearchPath::fromEnvironment("STRIX_TEST_SEARCH_PATH"), QStringList{""});
        qputenv("STRIX_TEST_SEARCH_PATH", "/a:/b");
        QCOMPARE(LinuxSearchPath::fromEnvironment("STRIX_TEST_SEARCH_PATH"),
                 (QStringList{"/a", "/b"}));
        qunsetenv("STRIX_TEST_SEARCH_PATH");
    }

    void pathAlongPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cwd")));
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString cwd = dir.filePath(QStringLiteral("cwd"));
        QVERIFY(makeFile(bin + QStringLiteral("/tool"), executable));
        QVERIFY(makeFile(bin + QStringLiteral("/data"), plain));
        QVERIFY(makeFile(cwd + QStringLiteral("/local"), executable));
        const QString oldCwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd));

        // The three elements are a missing directory, an empty one and bin, so finding "tool"
        // means that the search got past the first two.
        const QByteArray path = "/nonexistent::" + QFile::encodeName(bin);
        {
            PathGuard guard(&path);
            PathChecker tool(QStringLiteral("tool"));
            QVERIFY(tool.succeeded());
            QCOMPARE(tool.getPath(), bin + QStringLiteral("/tool"));
            QCOMPARE(tool.getSearchPath(), QString::fromLocal8Bit(path));
            QCOMPARE(tool.getFilename(), QStringLiteral("tool"));
            // The empty element stands for the current directory.
            QCOMPARE(PathChecker(QStringLiteral("local")).getPath(),
                     cwd + QStringLiteral("/local"));
            // Not executable: not found.
            QVERIFY(PathChecker(QStringLiteral("data")).failed());
            // A name with "/" is never searched along PATH.
            QVERIFY(PathChecker(QStringLiteral("./tool")).failed());
            QCOMPARE(PathChecker(QStringLiteral("./local")).getPath(),
                     cwd + QStringLiteral("/local"));
            // The file exists, but a checker looking for an executable rejects it even by absolute
            // path. The static searchForFile below behaves differently.
            QVERIFY(PathChecker(bin + QStringLiteral("/data")).failed());
        }
        // No PATH, or an empty one: the search fails, the program goes on.
        const QByteArray empty("");
        // The cast gives both list elements the same type, which the loop needs to deduce the
        // list's element type. The null pointer stands for no PATH.
        for (const QByteArray *value : {static_cast<const QByteArray *>(nullptr), &empty}) {
            PathGuard guard(value);
            // The expectation must be set before the checker is built and covers one message, so
            // each pass sets its own. The test fails if the warning does not come.
            QTest::ignoreMessage(QtWarningMsg, "PATH environment variable is empty");
            PathChecker none(QStringLiteral("tool"));
            QVERIFY(none.failed());
            QVERIFY(none.getPath().isNull());
        }
        // Leaves the temporary directory before its destructor deletes the tree.
        QVERIFY(QDir::setCurrent(oldCwd));
    }

    void searchForFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(makeFile(data, plain));
        // An absolute name that exists is returned whatever the type.
        QCOMPARE(PathChecker::searchForFile(data, {}, PathChecker::Executable), data);
        QCOMPARE(PathChecker::searchForFile(QStringLiteral("data"), {dir.path()},
                                            PathChecker::AnyFile),
                 data);
        // The same file that matched as AnyFile is refused here, as it was created without execute
        // permission.
        QVERIFY(PathChecker::searchForFile(QStringLiteral("data"), {dir.path()},
                                           PathChecker::Executable)
                    .isNull());
        // Directories never match.
        QVERIFY(PathChecker::searchForFile(QStringLiteral("tmp"), {QStringLiteral("/")},
                                           PathChecker::AnyFile)
                    .isNull());
        PathChecker checker(QStringLiteral("data"), {QStringLiteral("/nowhere"), dir.path()},
                            PathChecker::AnyFile);
        // A checker given its own list reports that list joined with ":" rather than PATH.
        QCOMPARE(checker.getSearchPath(), QStringLiteral("/nowhere:") + dir.path());
        QCOMPARE(checker.getPath(), data);
    }
};

// No GUI application is created, so the tests run without a display. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
