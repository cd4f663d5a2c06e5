/*
 * Runs PortalUtilsImpl against the real file system, child processes and environment, mostly
 * inside a temporary directory made for the one test. Small helpers write, read and list files
 * without going through PortalUtilsImpl, so its results are judged independently. Result codes are
 * mostly compared as plain numbers, which pins their values as well as their meaning. Several
 * tests change process-wide state, such as the umask, a resource limit, HOME or the backup name
 * hook, and put it back, so the order of their steps matters. Tests about permissions or ownership
 * take a different path when run as root.
 */
#include "common/launch/portalutilsimpl.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using portal::internal::backupNameChosenHook;
using portal::internal::PortalUtilsImpl;

namespace {

// Replaces existing content. A failed QVERIFY2 returns from this helper only: the test is marked
// as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// Returns a marker when the file cannot be opened, so a missing file is not mistaken for an empty
// one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden is needed to see names such as ".zorvane-0", and System to see links whose target is
// gone. Tests compare the whole sorted list, so a leftover backup or temporary file makes them
// fail.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Uses the effective user, the one whose rights the system checks on file access.
bool isRoot()
{
    return ::geteuid() == 0;
}

// The user a root test becomes where permissions must bind ("nobody").
constexpr uid_t unprivileged = 65534;
// Exit codes of a child beside FileSystemError codes.
constexpr int CannotDropPrivileges = 200;
// The parent receives just the low eight bits of an exit status, so both values must stay below
// 256 and apart from the code the child is expected to return.
constexpr int DirectoryUnreachable = 201;

// Takes the first backup names chosen, after the choice and before the
// move, as another program writing beside the file could.
int g_namesToTake = 0;
// Start of the text put into each taken file; the number of the file is added to it.
QString g_takenContent;
// The bare file names in the order they were taken. Its size also serves as the counter checked
// against g_namesToTake.
QStringList g_taken;

// Installed as the backup name hook, it creates a file under the name just chosen until enough
// names are gone, and then lets the choice stand. The files hold "somebody's 0", "somebody's 1"
// and so on, so each can be recognised later.
void takeChosenName(const QString &backup)
{
    if (g_taken.size() >= g_namesToTake)
        return;
    QFile file(backup);
    // NewOnly makes the creation fail if the name exists, so this never overwrites a file that is
    // already there.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.write(g_takenContent.toUtf8() + QByteArray::number(g_taken.size()));
    g_taken.append(QFileInfo(backup).fileName());
}

// Installs the hook for the length of a scope. The destructor also runs when a failed check
// returns early, so later writes are not disturbed. g_taken is left filled for the checks that
// follow and is cleared by the next construction.
struct RacingBackupNames
{
    explicit RacingBackupNames(int names)
    {
        g_namesToTake = names;
        g_takenContent = QStringLiteral("somebody's ");
        g_taken.clear();
        backupNameChosenHook = takeChosenName;
    }
    ~RacingBackupNames() { backupNameChosenHook = nullptr; }
};

} // namespace

class TestPortalUtilsImpl : public QObject
{
    Q_OBJECT

private:
    // One instance serves all the test functions, since Qt Test runs them on a single object of
    // this class.
    PortalUtilsImpl utils;

private slots:
    void writeNewFileMakesNoBackup()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("new.txt"));
        const FileSystemError result = utils.writeBinaryFile(target, "content");
        QCOMPARE(result.code(), 0);
        QVERIFY(result.message().isEmpty());
        QCOMPARE(contents(target), QByteArray("content"));
        // The exact list shows that neither a backup nor a temporary file stays behind.
        QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("new.txt")});

        // Made with the mode of any new file, not a private temporary one.
        const QString reference = dir.filePath(QStringLiteral("reference"));
        // Comparing with a file created here makes the check independent of the umask the tests
        // run under.
        writeFile(reference, "");
        QCOMPARE(QFile::permissions(target), QFile::permissions(reference));
    }

    // Each row is a kind of thing that already sits at the first backup name. The dangling link
    // matters because a test for existence that follows links would call that name free.
    void overwriteUsesTheFirstFreeBackupName_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("file") << "file";
        QTest::newRow("directory") << "directory";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling link";
    }

    // Whatever has a backup name already is skipped and stays as it was; a
    // link there is not followed.
    void overwriteUsesTheFirstFreeBackupName()
    {
        QFETCH(QString, taken);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f.txt"));
        const QString first = dir.filePath(QStringLiteral(".zorvane-0"));
        const QString other = dir.filePath(QStringLiteral("other"));
        writeFile(target, "old");
        if (taken == QLatin1String("file"))
            writeFile(first, "somebody's");
        else if (taken == QLatin1String("directory"))
            QVERIFY(QDir().mkdir(first));
        else if (taken == QLatin1String("link"))
            writeFile(other, "somebody's");
        // Covers both link rows. Only the "link" row has written "other" before; in the dangling
        // row it never comes into being, and the directory listing below would show it if the
        // write had gone through the link.
        if (taken.endsWith(QLatin1String("link")))
            QVERIFY(QFile::link(other, first));
        // Differs from the mode a new file gets under the common umask 022, so the last check can
        // tell whether the mode was carried over to the new content.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

        QCOMPARE(utils.writeTextFile(target, QStringLiteral("new text")).code(), 0);
        QCOMPARE(contents(target), QByteArray("new text"));
        // The thing that was in the way is still listed, but no further ".zorvane-" name is: the
        // backup made during the write is gone once it has succeeded.
        QStringList expected {QStringLiteral(".zorvane-0"), QStringLiteral("f.txt")};
        if (taken == QLatin1String("link"))
            expected.append(QStringLiteral("other"));
        QCOMPARE(entries(dir.path()), expected);
        if (taken == QLatin1String("file"))
            QCOMPARE(contents(first), QByteArray("somebody's"));
        if (taken == QLatin1String("directory"))
            QVERIFY(entries(first).isEmpty());
        if (taken.endsWith(QLatin1String("link")))
            QCOMPARE(QFileInfo(first).symLinkTarget(), other);
        if (taken == QLatin1String("link"))
            QCOMPARE(contents(other), QByteArray("somebody's"));
        // Qt reports the rights of the current user separately, so the owner bits set above come
        // back with ReadUser and WriteUser added.
        QCOMPARE(QFile::permissions(target),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser
                     | QFile::WriteUser);
    }

    // With three names, .zorvane-0, -1 and -2 are each taken just after being chosen, and the
    // write has to go on to a fourth.
    void backupNameTakenAfterItWasChosen_data()
    {
        QTest::addColumn<int>("names");
        QTest::newRow("first name") << 1;
        QTest::newRow("three names") << 3;
    }

    // A name that was free when it was chosen and is taken before the move
    // is skipped as well: what took it stays as it was.
    void backupNameTakenAfterItWasChosen()
    {
        QFETCH(int, names);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f.txt"));
        writeFile(target, "old");
        {
            // The inner scope removes the hook before the checks, while g_taken still holds the
            // names.
            RacingBackupNames racing(names);
            QCOMPARE(utils.writeTextFile(target, QStringLiteral("new text")).code(), 0);
        }
        // Also proves that the hook was called often enough; otherwise the test would pass without
        // any race.
        QCOMPARE(g_taken.size(), names);
        QCOMPARE(contents(target), QByteArray("new text"));
        // The names were taken in ascending order and "." sorts before "f", so this list is
        // already in the order entries() returns.
        QStringList expected = g_taken;
        expected.append(QStringLiteral("f.txt"));
        QCOMPARE(entries(dir.path()), expected);
        for (int i = 0; i < names; ++i) {
            QCOMPARE(g_taken.at(i), QStringLiteral(".zorvane-%1").arg(i));
            // The number in the content shows that the old file was not moved over what took the
            // name.
            QCOMPARE(contents(dir.filePath(g_taken.at(i))),
                     QByteArray("somebody's ") + QByteArray::number(i));
        }
    }

    void writeThroughSymbolicLink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real"));
        const QString link = dir.filePath(QStringLiteral("link"));
        writeFile(real, "old");
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QVERIFY(QFile::link(real, link));
        QCOMPARE(utils.writeBinaryFile(link, "new").code(), 0);
        // The link itself must survive. Replacing the file by a rename onto the link's path would
        // turn the link into a regular file and leave "real" with its old content.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(real), QByteArray("new"));
        // The bits for the current user, which Qt reports in addition, are masked out so that the
        // mode can be compared with the one set above.
        QCOMPARE(QFile::permissions(real) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }

    void writeIntoMissingDirectory()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("no/such/f"));
        const FileSystemError result = utils.writeBinaryFile(target, "x");
        // The same code stands for a missing parent in copyFile() and makeDirectory(), see
        // fileOperationCodes(). The message names the file asked for, not the directory that is
        // missing.
        QCOMPARE(result.code(), 8);
        QCOMPARE(result.message(), QStringLiteral("Parent directory of \"%1\" does not exist.").arg(target));
        // The missing directories must not be created along the way.
        QVERIFY(entries(dir.path()).isEmpty());
    }

    // A write that cannot put every byte on disk fails, and the old file
    // stays as it was.
    void shortWriteFailsAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f"));
        writeFile(target, "old content");
        struct rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets
        // the write fail with an error that the code under test can report.
        auto *previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = saved;
        // Just the soft limit is lowered, so an ordinary user can raise it again afterwards. 1024
        // bytes are plenty for the old content but far too few for the 64 KiB written below.
        limited.rlim_cur = 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The limit applies to the whole process, so it is lifted right after this call and before
        // the result is checked: a failed check returns at once and would leave it in force for
        // the tests that follow.
        const FileSystemError result = utils.writeBinaryFile(target, QByteArray(64 * 1024, 'x'));
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(result.code(), 32);
        QVERIFY(result.message().startsWith(QStringLiteral("Unable to write to file \"%1\": ").arg(target)));
        QCOMPARE(contents(target), QByteArray("old content"));
        // The part that did fit on disk must be cleaned up too.
        QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("f")});
    }

    // Permissions do not bind root, so the write runs in a child that, when
    // we are root, first becomes an unprivileged user owning the directory.
    void unwritableDirectory()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f"));
        writeFile(target, "old");
        const QByteArray directory = QFile::encodeName(dir.path());
        if (isRoot()) {
            // Both the directory and the file go to the user the child becomes, so that it is the
            // mode set below, not the ownership, that refuses the write.
            QCOMPARE(::chown(directory.constData(), unprivileged, unprivileged), 0);
            QCOMPARE(::chown(QFile::encodeName(target).constData(), unprivileged, unprivileged), 0);
        }
        // The directory can be read and entered, but no entry can be added or removed. The file
        // keeps its own write permission, so the refusal has to come from the directory.
        QCOMPARE(::chmod(directory.constData(), 0500), 0);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit() on each path. A normal return would run the destructor
        // of its copy of the QTemporaryDir, deleting the directory under the parent, and would
        // carry on with the remaining tests.
        if (child == 0) {
            // The groups have to go first: after setuid() the process no longer has the right to
            // change them.
            if (isRoot()
                && (::setgroups(0, nullptr) != 0 || ::setgid(unprivileged) != 0
                    || ::setuid(unprivileged) != 0))
                ::_exit(CannotDropPrivileges);
            // A directory further up the path may be closed to the new user even though this one
            // belongs to it. That says nothing about the write, so it gets its own code and the
            // parent skips the test.
            if (::access(directory.constData(), X_OK) != 0)
                ::_exit(DirectoryUnreachable);
            ::_exit(utils.writeBinaryFile(target, "new").code());
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        ::chmod(directory.constData(), 0700);
        // The mode was restored before this point, since a failing check returns and an ordinary
        // user then needs write access for the temporary directory to be deleted.
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == DirectoryUnreachable)
            QSKIP("the temporary directory cannot be reached by an unprivileged user");
        QVERIFY(WEXITSTATUS(status) != CannotDropPrivileges);
        QCOMPARE(WEXITSTATUS(status), int(FileSystemError::CannotOpen));
        QCOMPARE(contents(target), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("f")});
    }

    void fileOperationCodes()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        writeFile(a, "A");
        writeFile(b, "B");

        // In this test 1 means a missing source, 4 an existing destination and 8 a missing parent
        // directory. The order of the calls matters, because later ones use the files that earlier
        // ones left.
        QCOMPARE(utils.removeFile(dir.filePath(QStringLiteral("none"))).code(), 1);
        QCOMPARE(utils.renameFile(dir.filePath(QStringLiteral("none")), b, false).code(), 1);
        // The last argument decides whether an existing destination may be replaced. Refused here,
        // the same rename succeeds further down with true.
        QCOMPARE(utils.renameFile(a, b, false).code(), 4);
        QCOMPARE(contents(b), QByteArray("B"));
        QCOMPARE(utils.copyFile(a, b).code(), 4);
        QCOMPARE(contents(a), QByteArray("A"));
        QCOMPARE(contents(b), QByteArray("B"));
        QCOMPARE(utils.copyFile(a, dir.filePath(QStringLiteral("no/c"))).code(), 8);
        QCOMPARE(utils.copyFile(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("c"))).code(), 1);
        QCOMPARE(utils.copyFile(a, dir.filePath(QStringLiteral("c"))).code(), 0);
        QCOMPARE(contents(dir.filePath(QStringLiteral("c"))), QByteArray("A"));
        QCOMPARE(utils.renameFile(a, b, true).code(), 0);
        QCOMPARE(contents(b), QByteArray("A"));
        QVERIFY(!QFile::exists(a));

        const QString dangling = dir.filePath(QStringLiteral("dangling"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dangling));
        QCOMPARE(utils.removeFile(dangling).code(), 0);
        // Asks about the link itself. QFile::exists() follows links and would report false for a
        // dangling one even if it had not been removed.
        QVERIFY(!QFileInfo(dangling).isSymLink());
        QCOMPARE(utils.removeFile(b).code(), 0);

        const QString sub = dir.filePath(QStringLiteral("sub"));
        QCOMPARE(utils.makeDirectory(dir.filePath(QStringLiteral("no/sub"))).code(), 8);
        QCOMPARE(utils.makeDirectory(sub).code(), 0);
        QCOMPARE(utils.makeDirectory(sub).code(), 4);
        writeFile(sub + QLatin1String("/inside"), "");
        // A directory that still has an entry is refused, and removeFile() gives the same code for
        // a directory. Once "inside" is gone, the removal succeeds.
        QCOMPARE(utils.removeDirectory(sub).code(), 32768);
        QCOMPARE(utils.removeFile(sub).code(), 32768);
        QFile::remove(sub + QLatin1String("/inside"));
        QCOMPARE(utils.removeDirectory(sub).code(), 0);
        // A missing directory gives 8 here, whereas removeFile() gives 1 for a missing file.
        QCOMPARE(utils.removeDirectory(sub).code(), 8);
    }

    void readFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        // The length is given because the content holds a zero byte: 6 + 1 + 5 = 12. Without it
        // the array would end at "before".
        writeFile(path, QByteArray("before\0after", 12));
        // With true the data is text and stops at the zero byte; with false it comes back byte for
        // byte.
        const FileOperation text = utils.readFile(path, true);
        QCOMPARE(text.code(), 0);
        QCOMPARE(text.data().toString(), QStringLiteral("before"));
        const FileOperation bytes = utils.readFile(path, false);
        QCOMPARE(bytes.data().toByteArray(), QByteArray("before\0after", 12));
        const FileOperation missing = utils.readFile(dir.filePath(QStringLiteral("none")), true);
        QCOMPARE(missing.code(), 1);
        QVERIFY(!missing.data().isValid());
        // Root can read the file whatever its mode, so the refusal can only be seen as an ordinary
        // user.
        if (!isRoot()) {
            QFile::setPermissions(path, QFile::WriteOwner);
            const FileOperation locked = utils.readFile(path, true);
            QCOMPARE(locked.code(), 2);
            QVERIFY(!locked.message().isEmpty());
        }
    }

    void createTempFile()
    {
        QTemporaryDir dir;
        // The argument is a path template whose trailing X characters are replaced. The checks
        // cover just the fixed part in front, since the rest differs from run to run.
        const FileOperation made = utils.createTempFile(dir.filePath(QStringLiteral("tmpXXXXXX")));
        QCOMPARE(made.code(), 0);
        const QString name = made.data().toString();
        QVERIFY(name.startsWith(dir.filePath(QStringLiteral("tmp"))));
        QVERIFY(QFileInfo(name).isFile());
        QCOMPARE(QFileInfo(name).size(), qint64(0));
        const FileOperation plain = utils.createTempFile();
        QCOMPARE(plain.code(), 0);
        QVERIFY(plain.data().toString().startsWith(QDir::tempPath()));
        // The file outlives the call and lies outside the test's own directory, so it has to be
        // removed by hand.
        QFile::remove(plain.data().toString());
        QCOMPARE(utils.createTempFile(dir.filePath(QStringLiteral("no/XXXXXX"))).code(), 2);
    }

    // Tells three cases apart: a set variable gives its value, an empty one an empty but non-null
    // string, and an unset one a null string under a key that is still present.
    void environmentVariables()
    {
        qputenv("PORTAL_UTILS_SET", "value");
        qputenv("PORTAL_UTILS_EMPTY", "");
        qunsetenv("PORTAL_UTILS_UNSET");
        const StringMap values = utils.getEnvironmentVariables(
            {QStringLiteral("PORTAL_UTILS_SET"), QStringLiteral("PORTAL_UTILS_EMPTY"),
             QStringLiteral("PORTAL_UTILS_UNSET")});
        QCOMPARE(values.size(), 3);
        QCOMPARE(values.value(QStringLiteral("PORTAL_UTILS_SET")), QStringLiteral("value"));
        QVERIFY(!values.value(QStringLiteral("PORTAL_UTILS_EMPTY")).isNull());
        QVERIFY(values.value(QStringLiteral("PORTAL_UTILS_EMPTY")).isEmpty());
        // value() would return a null string for an absent key as well, so the key needs a check
        // of its own.
        QVERIFY(values.contains(QStringLiteral("PORTAL_UTILS_UNSET")));
        QVERIFY(values.value(QStringLiteral("PORTAL_UTILS_UNSET")).isNull());
    }

    void searchForFile()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("home/u/other")));
        QVERIFY(root.mkpath(QStringLiteral("home/u/proj/lib")));
        writeFile(dir.filePath(QStringLiteral("home/u/other/a.c")), "");
        writeFile(dir.filePath(QStringLiteral("home/u/proj/lib/a.c")), "");
        const QStringList dirs = {dir.filePath(QStringLiteral("home/u/other")),
                                  dir.filePath(QStringLiteral("home/u/proj/lib"))};
        // Both directories hold an a.c. The second wins although it is listed later, because its
        // "lib" matches the directory in front of the file name in the wanted path.
        QCOMPARE(utils.searchForFile(QStringLiteral("/build/src/lib/a.c"), dirs),
                 dir.filePath(QStringLiteral("home/u/proj/lib/a.c")));
        // Equal scores: the earlier directory.
        QCOMPARE(utils.searchForFile(QStringLiteral("/x/y/a.c"), dirs),
                 dir.filePath(QStringLiteral("home/u/other/a.c")));
        QVERIFY(utils.searchForFile(QStringLiteral("/build/b.c"), dirs).isNull());
        QVERIFY(utils.searchForFile(QString(), dirs).isNull());
        // The last part, "..", would name an existing directory when joined to any entry of the
        // list, but it is not a file to be found.
        QVERIFY(utils.searchForFile(QStringLiteral("/x/.."), dirs).isNull());
        // A path that exists is taken as it is, made absolute and clean.
        const QString given = dir.filePath(QStringLiteral("home/u/./other//a.c"));
        // The directory list is empty, so the result can only come from the path itself.
        QCOMPARE(utils.searchForFile(given, {}), dir.filePath(QStringLiteral("home/u/other/a.c")));
    }

    void filesInDir()
    {
        QTemporaryDir dir;
        for (const char *name : {"main.c", "MAIN.F90", "main.tar", "main.tar.gz", "other.c"})
            writeFile(dir.filePath(QLatin1String(name)), "");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("main.d")));
        // The name matches regardless of case and without its last suffix: "main.tar" gives
        // "main", but "main.tar.gz" gives "main.tar" and is left out. The directory main.d does
        // not count. The order ignores case as well, otherwise MAIN.F90 would come first.
        QCOMPARE(utils.filesInDir(dir.path(), QStringLiteral("Main")),
                 (QStringList {dir.filePath(QStringLiteral("main.c")), dir.filePath(QStringLiteral("MAIN.F90")),
                               dir.filePath(QStringLiteral("main.tar"))}));
        QVERIFY(utils.filesInDir(dir.filePath(QStringLiteral("none")), QStringLiteral("main")).isEmpty());
    }

    void staticCheckerOutput_data()
    {
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<WarningList>("expected");
        const QString f = QStringLiteral("/src/file.c");
        QTest::newRow("bracket") << QStringList {QStringLiteral("[/src/file.c:12]: message one")}
                                 << WarningList {{12, QStringLiteral("message one")}};
        QTest::newRow("bracket line 0") << QStringList {QStringLiteral("[/src/file.c:0]: m")}
                                        << WarningList {{1, QStringLiteral("m")}};
        QTest::newRow("bracket other file") << QStringList {QStringLiteral("[/src/other.c:3]: m")}
                                            << WarningList {};
        // The path in the output is cleaned before it is compared, so "/src/./file.c" counts as
        // the file asked for.
        QTest::newRow("bracket relative name")
            << QStringList {QStringLiteral("[/src/./file.c:4]: m")} << WarningList {{4, QStringLiteral("m")}};
        // Without the "]:" that closes the position, the line yields no warning.
        QTest::newRow("bracket without end") << QStringList {QStringLiteral("[/src/file.c:4] m")}
                                             << WarningList {};
        // The position is taken out of the text: the line number goes into the warning, and just
        // the severity and the message remain.
        QTest::newRow("near")
            << QStringList {QStringLiteral("Warning near line 5 col 3 file /src/file.c: bad thing")}
            << WarningList {{5, QStringLiteral("Warning: bad thing")}};
        QTest::newRow("near bad number")
            << QStringList {QStringLiteral("Error near line x col 3 file /src/file.c: bad")}
            << WarningList {{1, QStringLiteral("Error: bad")}};
        QTest::newRow("near other file")
            << QStringList {QStringLiteral("Error near line 2 col 3 file /src/b.c: bad")} << WarningList {};
        QTest::newRow("blocks")
            << QStringList {QStringLiteral("Warning: something"), QStringLiteral("  detail"),
                            QStringLiteral("Warning: next")}
            << WarningList {{1, QStringLiteral("Warning: something\n  detail")},
                            {1, QStringLiteral("Warning: next")}};
        QTest::newRow("module")
            << QStringList {QStringLiteral("Warning in module foo.c line 3: msg"), QStringLiteral("more")}
            << WarningList {{1, QStringLiteral("Warning in module foo.c: msg\nmore")}};
        QTest::newRow("module without colon")
            << QStringList {QStringLiteral("Error in module foo.c line 3")} << WarningList {};
        // The line starting with a digit closes the block and is not part of it. The bracket line
        // after it is then read as a warning of its own.
        QTest::newRow("digit ends a block")
            << QStringList {QStringLiteral("Error: x"), QStringLiteral("  more"),
                            QStringLiteral("123456789 end"), QStringLiteral("[/src/file.c:2]: y")}
            << WarningList {{1, QStringLiteral("Error: x\n  more")}, {2, QStringLiteral("y")}};
        QTest::newRow("summary ends a block")
            << QStringList {QStringLiteral("Error: x"), QStringLiteral("there were 3 warnings issued here")}
            << WarningList {{1, QStringLiteral("Error: x")}};
        // Text before the first block is dropped, and a block still open when the output ends is
        // delivered.
        QTest::newRow("block at the end")
            << QStringList {QStringLiteral("noise"), QStringLiteral("Warning: last"), QStringLiteral("tail")}
            << WarningList {{1, QStringLiteral("Warning: last\ntail")}};
        Q_UNUSED(f)
    }

    void staticCheckerOutput()
    {
        QFETCH(QStringList, output);
        QFETCH(WarningList, expected);
        // The file name is fixed, so the rows have to use /src/file.c for messages that are to be
        // kept.
        QCOMPARE(utils.filterStaticCodeCheckOutput(output, QStringLiteral("/src/file.c")), expected);
    }

    void commandOutput()
    {
        QCOMPARE(utils.getCommandOutput(QStringLiteral("echo"), {QStringLiteral("hello")}, 30000, true),
                 QStringLiteral("hello\n"));
        QVERIFY(utils.getCommandOutput(QStringLiteral("/no/such/program"), {}, 1000, true).isNull());
        QElapsedTimer timer;
        timer.start();
        // With true as the last argument, a command that runs out of time yields null, even though
        // it had already printed something. The exec replaces the shell, so stopping the started
        // process stops the sleep too.
        QVERIFY(utils.getCommandOutput(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo early; exec sleep 30")},
                                       200, true)
                    .isNull());
        // Below the 30 seconds of the sleep, so passing shows that the command was not simply
        // waited for. The wide margin leaves room for a slow machine.
        QVERIFY(timer.elapsed() < 25000);
        // With false, what was printed before the time ran out is returned. The limit is longer
        // here so that the echo has time to arrive.
        QCOMPARE(utils.getCommandOutput(QStringLiteral("sh"),
                                        {QStringLiteral("-c"), QStringLiteral("echo early; exec sleep 30")},
                                        2000, false),
                 QStringLiteral("early\n"));
    }

    void readXmlFile()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.xml"));
        writeFile(good, "<a><b x=\"1\"/></a>");
        // The document is parsed and written out again, which accounts for the one-space
        // indentation and the final line break that the input lacks.
        QCOMPARE(utils.readXmlFile(good), QStringLiteral("<a>\n <b x=\"1\"/>\n</a>\n"));
        const QString bad = dir.filePath(QStringLiteral("bad.xml"));
        writeFile(bad, "<a><b></a>");
        // The closing tag does not match, so parsing fails. The caller gets null, the same as for
        // a missing file.
        QVERIFY(utils.readXmlFile(bad).isNull());
        QVERIFY(utils.readXmlFile(dir.filePath(QStringLiteral("none"))).isNull());
    }

    void smallFacts()
    {
        QCOMPARE(utils.remoteDaemonPid(), int(::getpid()));
        QCOMPARE(utils.workingDirectory(), QDir::currentPath());
        QTemporaryDir dir;
        // Creates the missing parents as well, unlike makeDirectory().
        QVERIFY(utils.mkdirp(dir.filePath(QStringLiteral("x/y/z"))));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("x/y/z"))).isDir());
        const QString script = dir.filePath(QStringLiteral("s"));
        writeFile(script, "#!/bin/sh\n");
        QVERIFY(utils.isScript(script));
        QVERIFY(!utils.isScript(dir.filePath(QStringLiteral("none"))));
        QVERIFY(utils.findArch(QStringLiteral("no-such-arch")).isNull());
    }

    void sharedSubdirectoryIsPrivate_data()
    {
        QTest::addColumn<int>("existingMode"); // -1: not there yet
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("link"); // to a directory of that mode beside it
        QTest::addColumn<bool>("accepted");

        QTest::newRow("made") << -1 << false << false << true;
        // A directory of one's own that others can read is accepted, but
        // sharedSubdirectoryIsPrivate() then expects its mode to have been tightened from 0755 to
        // 0700.
        QTest::newRow("own, readable by all") << 0755 << false << false << true;
        QTest::newRow("own, private") << 0700 << false << false << true;
        QTest::newRow("others may write") << 0777 << false << false << false;
        QTest::newRow("group may write") << 0770 << false << false << false;
        QTest::newRow("another user's") << 0700 << true << false << false;
        // A link is refused even when it leads to a directory that would have been accepted under
        // the wanted name.
        QTest::newRow("link to an own directory") << 0755 << false << true << false;
        QTest::newRow("link to an own private directory") << 0700 << false << true << false;
    }

    void sharedSubdirectoryIsPrivate()
    {
        QFETCH(int, existingMode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, link);
        QFETCH(bool, accepted);
        QTemporaryDir shared;
        const QString wanted = shared.filePath(QStringLiteral(".zorvane"));
        const QString real = link ? shared.filePath(QStringLiteral("elsewhere")) : wanted;
        // Without a mask, mkdir() gives exactly the mode asked for; under 022, the 0777 row would
        // silently become 0755. For the "made" row it shows that the 0700 comes from the code
        // under test and not from the mask.
        const mode_t oldMask = ::umask(0);
        if (existingMode >= 0)
            QCOMPARE(::mkdir(QFile::encodeName(real).constData(), mode_t(existingMode)), 0);
        if (link)
            QVERIFY(QFile::link(real, wanted));
        // Changing the owner needs root, so the row is skipped for an ordinary user. QSKIP returns
        // from the function, which is why the mask is restored before it.
        if (otherOwner && ::chown(QFile::encodeName(wanted).constData(), 65534, 65534) != 0) {
            ::umask(oldMask);
            QSKIP("only the superuser can give a directory to another user");
        }
        const QString made = utils.ensureSharedDirectorySubdir(shared.path(), QStringLiteral(".zorvane"));
        ::umask(oldMask);
        QCOMPARE(made, accepted ? wanted : QString());
        struct stat info;
        // stat() follows links, so in the link rows this is the mode of the directory behind the
        // link. After a refusal it has to be what it was before.
        QCOMPARE(::stat(QFile::encodeName(wanted).constData(), &info), 0);
        if (accepted)
            QCOMPARE(int(info.st_mode & 07777), 0700);
        else
            QCOMPARE(int(info.st_mode & 07777), existingMode);
        // A refused link is left in place and not replaced by a directory.
        if (link)
            QVERIFY(QFileInfo(wanted).isSymLink());
    }

    void sharedSubdirectoryMustBeADirectory()
    {
        QTemporaryDir shared;
        writeFile(shared.filePath(QStringLiteral(".zorvane")), "x");
        QVERIFY(utils.ensureSharedDirectorySubdir(shared.path(), QStringLiteral(".zorvane")).isNull());
    }

    void configurationSubdirectories()
    {
        ZorvaneGlobalsFixture fixture;
        QVERIFY(fixture.isValid());
        // Both levels are created in one call. Repeating the call below, now that they exist, has
        // to give the same path.
        const QString made = utils.ensureConfigDirectorySubdir(QStringLiteral("tags/a"));
        QCOMPARE(made, fixture.localConfigDir() + QLatin1String("/tags/a"));
        QVERIFY(QFileInfo(made).isDir());
        QCOMPARE(utils.ensureConfigDirectorySubdir(QStringLiteral("tags/a")), made);

        // The shared directory may be given through an environment variable, which is expanded
        // before use.
        qputenv("PORTAL_UTILS_SHARED", fixture.scratchPath().toLocal8Bit());
        QCOMPARE(utils.ensureSharedDirectorySubdir(QStringLiteral("$PORTAL_UTILS_SHARED"), QStringLiteral("w")),
                 fixture.scratchPath() + QLatin1String("/w"));
        QVERIFY(utils.ensureSharedDirectorySubdir(QStringLiteral("/no/such/dir"), QStringLiteral("w")).isNull());

        QVERIFY(QDir(fixture.localConfigDir()).removeRecursively());
        // Only directories below the configuration directory are created. When that directory
        // itself is missing, the call fails and must not bring it back.
        QVERIFY(utils.ensureConfigDirectorySubdir(QStringLiteral("tags")).isNull());
        QVERIFY(!QFileInfo::exists(fixture.localConfigDir()));
    }

    void pmuProbes()
    {
        ZorvaneGlobalsFixture fixture;
        const QString knownHosts = QStringLiteral("/lum/metrics/pmu-events/known-hosts");
        const QString user = fixture.localConfigDir() + knownHosts;
        const QString install = fixture.installPath() + knownHosts;
        QVERIFY(QDir().mkpath(user));
        QVERIFY(QDir().mkpath(install));
        // The first event has no category of its own, which the category check below relies on.
        // The two dots in the file name show which part of it is used instead.
        writeFile(user + QLatin1String("/b.x86.json"),
                  R"({"Hostname": "node1", "Cpu ID": "GenuineIntel-6-55", "Other": 1,
                      "PerfEvents": [{"EventName": "CYCLES"}, {"EventName": "INST", "Category": "core"}]})");
        writeFile(user + QLatin1String("/A.json"), "not json");
        writeFile(user + QLatin1String("/c.txt"), "{}");
        writeFile(install + QLatin1String("/d.json"), R"({"Hostname": "node2"})");

        const PmuProbeResult result = utils.getPmuProbes();
        QVERIFY(result.error().isEmpty());
        const QList<PerfProbe> probes = result.probes();
        // The three .json files count, including the one that cannot be parsed; c.txt does not.
        QCOMPARE(probes.size(), 3);
        // The user's files come before those of the installation. A file that is not JSON keeps
        // its place with its path, but without host name or events.
        QCOMPARE(probes.at(0).path(), user + QLatin1String("/A.json"));
        QVERIFY(probes.at(0).hostName().isEmpty());
        QVERIFY(probes.at(0).events().isEmpty());
        const PerfProbe node1 = result.getProbeWithFileName(user + QLatin1String("/b.x86.json"));
        QCOMPARE(node1.hostName(), QStringLiteral("node1"));
        QCOMPARE(node1.cpuId(), QStringLiteral("GenuineIntel-6-55"));
        QCOMPARE(node1.events().size(), 2);
        // An event without a category gets the file name up to its first dot, so b.x86.json gives
        // "b" and not "b.x86".
        QCOMPARE(node1.events().at(0).getCategory(), QStringLiteral("b"));
        QCOMPARE(node1.events().at(1).getCategory(), QStringLiteral("core"));
        QCOMPARE(probes.at(2).hostName(), QStringLiteral("node2"));
        // An unknown file name gives an empty probe rather than an error.
        QVERIFY(result.getProbeWithFileName(QStringLiteral("/none")).path().isEmpty());

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << result;
        }
        QDataStream in(bytes);
        PmuProbeResult back;
        in >> back;
        QCOMPARE(back, result);
    }

    void startupScripts()
    {
        ZorvaneGlobalsFixture fixture;
        QTemporaryDir home;
        // The startup file .kivscriptrc is looked up in HOME, so the variable points to an empty
        // directory during the test and the user's own file plays no part.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QDir tree(fixture.scratchPath());
        // The apostrophe is there to test the quoting: the path of common.js ends up inside a
        // single-quoted include('...') and must be escaped. The include directory lies beside
        // "scripts", two levels above the script itself.
        QVERIFY(tree.mkpath(QStringLiteral("proj's/include")));
        QVERIFY(tree.mkpath(QStringLiteral("proj's/scripts/deep")));
        const QString include = tree.filePath(QStringLiteral("proj's/include"));
        writeFile(include + QLatin1String("/common.js"), "// common");
        writeFile(include + QLatin1String("/core.js"), "// core");
        const QString script = tree.filePath(QStringLiteral("proj's/scripts/deep/run.js"));
        writeFile(script, "run();");
        writeFile(home.filePath(QStringLiteral(".kivscriptrc")), "rc();");

        const QStringList scripts = utils.getStartupScripts(script, QStringLiteral("go();"));
        const QString common = include + QLatin1String("/common.js");
        QString quoted = common;
        quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
        // The first element is the canonical script path; after it come pairs of a name and its
        // content, here 1 + 4 * 2 = 9 elements. The content of common.js does not appear: it is
        // pulled in by an include() placed in front of the command-line code.
        QCOMPARE(scripts,
                 (QStringList {QFileInfo(script).canonicalFilePath(),
                               include + QLatin1String("/core.js"), QStringLiteral("// core"),
                               home.filePath(QStringLiteral(".kivscriptrc")), QStringLiteral("rc();"),
                               QStringLiteral("<command-line>"),
                               QStringLiteral("include('%1');go();").arg(quoted), script,
                               QStringLiteral("run();")}));

        // An include directory that others may write to is not trusted.
        ::chmod(QFile::encodeName(include).constData(), 0777);
        // Has to be announced before the call. The test also fails if the message does not appear,
        // so this checks the warning as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not execute script file: .*core\\.js"));
        const QStringList untrusted = utils.getStartupScripts(script, QString());
        // Five elements are left: the script path, the pair from HOME and the pair of the script.
        // The core.js pair is gone, and so is the command-line pair, as there is neither code nor
        // an include of common.js to put in it.
        QCOMPARE(untrusted.size(), 5);
        QCOMPARE(untrusted.at(1), home.filePath(QStringLiteral(".kivscriptrc")));
        ::chmod(QFile::encodeName(include).constData(), 0755);

        if (isRoot()) {
            // Nor one that belongs to someone else.
            QCOMPARE(::chown(QFile::encodeName(include).constData(), 65534, 65534), 0);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not execute script file: .*core\\.js"));
            QCOMPARE(utils.getStartupScripts(script, QString()).size(), 5);
            QCOMPARE(::chown(QFile::encodeName(include).constData(), 0, 0), 0);
        }

        // Nothing given: an empty first element and what could be read.
        QFile::remove(home.filePath(QStringLiteral(".kivscriptrc")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not execute script file: "));
        // The file in HOME was removed above, so no pair is left, just the null string in place of
        // the script path.
        QCOMPARE(utils.getStartupScripts(QString(), QString()), QStringList {QString()});
        qputenv("HOME", oldHome);
    }
};

QTEST_GUILESS_MAIN(TestPortalUtilsImpl)
#include "tst_portalutilsimpl.moc"
