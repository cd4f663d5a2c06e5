/*
 * Tests both halves of the tags index: RebuildIndexTask, which runs ctags over source paths and
 * swaps the result in for the tags file, and LoadTagsIndexTask, which reads that file and sends
 * IndexEntry values out in batches. The fixture and temporary directory are made anew for each
 * test. Most rebuild tests put a shell script where the task looks for ctags, to stage failures,
 * cancelling and timeouts. The load tests write tags text by hand and compare the batches, keyed
 * by source file, and the final map with what the text should give.
 */
#include "common/streams/logger.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/tasks/rebuildindextask.h"
#include "common/utils/indexentry.h"
#include "common/utils/suiteenv.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>
#include <thread>

namespace {

// Replaces the whole content, since WriteOnly truncates. The result is false when the file cannot
// be opened or takes fewer bytes than given.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}

// A missing or unreadable file gives an empty array, just as an empty file does, so compare with
// non-empty content where the difference matters.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the task; the reason of an abort, or a null string.
QString run(BackgroundTask &task, QVariant *result)
{
    try {
        *result = task.doTask();
    } catch (BackgroundTaskInternal::AbortedException *aborted) {
        // The exception is caught as a pointer, so this handler has to delete it. The unique_ptr
        // does so on return, after the reason has been copied into the return value.
        std::unique_ptr<BackgroundTaskInternal::AbortedException> owned(aborted);
        return aborted->reason;
    }
    return QString();
}

// The return type as the two removal expressions define it, over the text
// before the name that the task finds.
QString returnTypeByExpressions(QString text)
{
    // The word boundaries keep names such as my_function_t whole, because an underscore counts as
    // a word character.
    static const QRegularExpression keywords(
        QStringLiteral("\\b(elemental|function|subroutine|program)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // The first branch is greedy and takes everything up to the last brace it can. The tail asks
    // for the end of the text or a word boundary after the blanks, so a specifier followed by a
    // star stays: "public: *" is left as it is, while "public: int" becomes "int".
    static const QRegularExpression specifiers(QStringLiteral(
        "\\b(.*\\{|template\\s+<.*>|__attribute__\\s*\\(\\(.*\\)\\)|static|inline|"
        "extern(\\s+\"C\")?|public:|protected:|private:)\\s*($|\\b)"));
    // The order counts. From "x {function *" the keyword goes first and leaves "x { *", where no
    // word follows the brace, so the second expression removes nothing. The other way round the
    // brace part would be lost too.
    text.remove(keywords);
    text.remove(specifiers);
    return text.simplified();
}

// A byte literal with its NUL bytes.
template <int N>
QByteArray bytes(const char (&text)[N])
{
    // N includes the literal's closing NUL, which is dropped here. Passing the length keeps the
    // inner NUL bytes, where a conversion from a plain char pointer would stop at the first one.
    return QByteArray(text, N - 1);
}

// Lists the temporary files a rebuild may leave in the directory. The filter takes ordinary files
// only, so a link to a directory or a device does not show up here.
QStringList temporaries(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.tmp-*")}, QDir::Files);
}

// Call this after the content is written, since a later write would move the time again. ReadWrite
// opens the file without truncating it. A failed QVERIFY returns from this helper only, and the
// calling test goes on.
void setFileTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

// QtTest runs the private slots as tests, with init before and cleanup after each one and each
// data row. A slot ending in _data fills the table for the slot of the same name, and its column
// names and types must match the QFETCH lines there.
class TestTagsTasks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void buildsMissingTagsFile();
    void leavesUpToDateFileAlone();
    void rebuildNeeded_data();
    void rebuildNeeded();
    void kindsFromSettings_data();
    void kindsFromSettings();
    void ctagsFailureKeepsOldFile();
    void ctagsMissing();
    void onlyPlainAbsolutePathsReachCtags();
    void failedReplaceKeepsOldFile();
    void failedAppendKeepsOldFile_data();
    void failedAppendKeepsOldFile();
    void cancelKeepsOldFile();
    void unfinishedCtagsKeepsOldFile();

    void loadsRealCtagsOutput();
    void loadsMembersQualified();
    void fortranScope();
    void batchesOf256_data();
    void batchesOf256();
    void quickLoadListsFilesOnly();
    void dropsDuplicates();
    void batchesAroundDuplicates_data();
    void batchesAroundDuplicates();
    void duplicateForms_data();
    void duplicateForms();
    void batchOrder();
    void badLines();
    void lineForms_data();
    void lineForms();
    void missingTagsFile();
    void cancelledLoad();
    void parseReturnType_data();
    void parseReturnType();
    void returnTypeMatchesExpressions();

private:
    QString libexecCtags() const;
    // A ctags stand-in made of a shell script body.
    void fakeCtags(const QByteArray &body);
    QList<QVariantMultiMap> load(const QByteArray &tags, bool quick, QVariantMultiMap *final);

    // Made by init and dropped by cleanup, so a path taken from either must not be kept from one
    // test or data row to the next.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<QTemporaryDir> mDir;
};

// When a check fails here QtTest does not run the test itself, so the tests can use both members
// without testing them for null.
void TestTagsTasks::init()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestTagsTasks::cleanup()
{
    mDir.reset();
    mGlobals.reset();
}

void TestTagsTasks::cleanupTestCase()
{
    // The killer of a cancelled ctags deletes itself at its next poll once
    // the process has gone.
    QTest::qWait(2500);
}

// The path at which the tests place a program for the rebuild task to run. ctagsMissing checks
// that the task names the same path in its message.
QString TestTagsTasks::libexecCtags() const
{
    return QDir(mGlobals->globals()->libexecPath()).filePath(QStringLiteral("ctags"));
}

void TestTagsTasks::fakeCtags(const QByteArray &body)
{
    const QString path = libexecCtags();
    // Another test places a link to the system's ctags at this path. Opening such a link for
    // writing would follow it and truncate the real program, so whatever is there goes first.
    QFile::remove(path);
    QVERIFY(writeFile(path, "#!/bin/sh\n" + body));
    // A newly written file has no execute permission, and without it the script could not be
    // started.
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
}

// The build links the system's ctags into its libexec directory.
static QString buildCtags()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../libexec/ctags"));
}

void TestTagsTasks::buildsMissingTagsFile()
{
    // isExecutable looks at the target of a link, so a link that leads nowhere skips the test as
    // well instead of failing it.
    if (!QFileInfo(buildCtags()).isExecutable())
        QSKIP("ctags missing: install universal-ctags (scripts/install-deps)");
    // The link is resolved first, so the new one leads straight to the real program and does not
    // depend on a relative target.
    QVERIFY(QFile::link(QFileInfo(buildCtags()).canonicalFilePath(), libexecCtags()));
    const QString c = mDir->filePath("a.c");
    const QString cxx = mDir->filePath("b.cpp");
    QVERIFY(writeFile(c, "int add(int a, int b) { return a + b; }\n"));
    QVERIFY(writeFile(cxx, "class Foo { public: int bar(int x); };\nint Foo::bar(int x) { return x; }\n"));
    const QString tags = mDir->filePath("tags/prog-1");
    QVERIFY(QDir().mkpath(mDir->filePath("tags")));

    RebuildIndexTask task;
    task.setTarget(mDir->filePath("prog"));
    task.setTagsFilename(tags);
    // a.c is given twice. The result returns the paths just as they were set, repeat included,
    // while the tags file must hold a single !_FILE line for it.
    task.setLocalPaths({c, cxx, c});
    QVariant result;
    QCOMPARE(run(task, &result), QString());
    QCOMPARE(result.toStringList(), (QStringList {c, cxx, c}));
    const QByteArray text = readFile(tags);
    QCOMPARE(text.count("!_FILE\t" + c.toUtf8() + "\n"), 1);
    QCOMPARE(text.count("!_FILE\t" + cxx.toUtf8() + "\n"), 1);
    // The rebuild check takes a file without spelled-out kind names for out of date, as the "no
    // kind names" row shows. A fresh file lacking them would be built again on the next run.
    QVERIFY(text.contains("\tkind:function"));
    QVERIFY(temporaries(mDir->filePath("tags")).isEmpty());
}

void TestTagsTasks::leavesUpToDateFileAlone()
{
    // This script fails whenever it is run, so the empty reason below also shows that ctags was
    // not started.
    fakeCtags("exit 3\n");
    const QString target = mDir->filePath("prog");
    const QString tags = mDir->filePath("tags");
    QVERIFY(writeFile(target, "x"));
    // The tags file is written afterwards and keeps the current time, which makes it two days
    // newer than the target.
    setFileTime(target, QDateTime::currentDateTime().addDays(-2));
    const QByteArray content = "!_TAG_FILE_FORMAT\t2\n!_TAG_X\ty\nmain\ta.c\t/^int main()$/;\"\tkind:function\tline:1\n";
    QVERIFY(writeFile(tags, content));
    RebuildIndexTask task;
    task.setTarget(target);
    task.setTagsFilename(tags);
    task.setLocalPaths({mDir->filePath("a.c")});
    // Starts out valid, so the check below proves that the task itself returned an invalid value.
    QVariant result = 1;
    QCOMPARE(run(task, &result), QString());
    QVERIFY(!result.isValid());
    QCOMPARE(readFile(tags), content);
}

void TestTagsTasks::rebuildNeeded_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("tagsAgeDays"); // negative: older than the target
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("needed");
    const QByteArray good = "!_TAG\t1\nf\ta.c\t1;\"\tkind:function\n";
    QTest::newRow("up to date") << good << 0 << false << false;
    QTest::newRow("forced") << good << 0 << true << true;
    QTest::newRow("older than the target") << good << -5 << false << true;
    QTest::newRow("before 2016-04-18") << good << -4000 << false << true;
    // The kind stands here as a bare letter with no "kind:" before it, and that alone makes an
    // otherwise new file count as out of date.
    QTest::newRow("no kind names") << QByteArray("!_TAG\t1\nf\ta.c\t1;\"\tf\n") << 0 << false
                                   << true;
    // With no entry line there is no kind name to be found, so a file of headers needs a rebuild
    // too.
    QTest::newRow("header only") << QByteArray("!_TAG\t1\n!_FILE\t/a.c\n") << 0 << false << true;
}

void TestTagsTasks::rebuildNeeded()
{
    QFETCH(QByteArray, content);
    QFETCH(int, tagsAgeDays);
    QFETCH(bool, force);
    QFETCH(bool, needed);
    const QString target = mDir->filePath("prog");
    const QString tags = mDir->filePath("tags");
    QVERIFY(writeFile(target, "x"));
    QVERIFY(writeFile(tags, content));
    const QDateTime now = QDateTime::currentDateTime();
    setFileTime(target, now.addDays(-1));
    // The target is one day old. An age of 0 makes the tags file a day newer than it, while -5
    // dates the file five days back, four days before the target. Both times are set after the
    // writes, which would otherwise reset them.
    setFileTime(tags, tagsAgeDays < 0 ? now.addDays(tagsAgeDays) : now);
    RebuildIndexTask task;
    task.setTarget(target);
    task.setTagsFilename(tags);
    task.setForceRebuild(force);
    QSignalSpy status(&task, &BackgroundTask::statusTextUpdate);
    QCOMPARE(task.isRebuildNeeded(), needed);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Checking index is up to date..."));
}

void TestTagsTasks::kindsFromSettings_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value"); // null: unset
    QTest::addColumn<QString>("option");
    QTest::newRow("default") << QByteArray() << QByteArray() << "--c++-kinds=cfgstn";
    QTest::newRow("set") << QByteArray("LUM_CTAGS_CXXKINDS") << QByteArray("cf")
                         << "--c++-kinds=cf";
    // This row uses another prefix than the one above, so the setting has to be found under both
    // spellings.
    QTest::newRow("set empty") << QByteArray("STRIX_CTAGS_CXXKINDS") << QByteArray("")
                               << "--c++-kinds=";
}

void TestTagsTasks::kindsFromSettings()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, option);
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    // Settings are read through a cache. Without this call the task could still see the value from
    // before qputenv.
    discardEnvCache();
    const QStringList arguments = RebuildIndexTask::ctagsArguments(QStringLiteral("/t/out"));
    // The variable is removed and the cache dropped again before the first comparison. A failing
    // QCOMPARE returns at once, and the setting would then leak into the tests that follow.
    if (!variable.isEmpty())
        qunsetenv(variable.constData());
    discardEnvCache();
    QCOMPARE(arguments.filter(QStringLiteral("--c++-kinds=")), QStringList {option});
    // The scripts in the other tests count on this order: they write to "$2", which is the output
    // path only as long as -o and its value come first.
    QCOMPARE(arguments.mid(0, 2), (QStringList {"-o", "/t/out"}));
    // "-L -" makes ctags read the file names from standard input, which is why the scripts can
    // take in the path list with cat.
    QCOMPARE(arguments.mid(arguments.size() - 2), (QStringList {"-L", "-"}));
    QVERIFY(arguments.contains(QStringLiteral("--c-kinds=fgst")));
    QVERIFY(arguments.contains(QStringLiteral("--python-kinds=cfIivmY")));
    QVERIFY(arguments.contains(QStringLiteral("--fortran-kinds=fpsmt")));
    QVERIFY(arguments.contains(QStringLiteral("--asm-kinds=ml")));
}

void TestTagsTasks::ctagsFailureKeepsOldFile()
{
    // cat reads the path list to its end, so the task does not write into a closed pipe. What the
    // script then prints to standard error has to turn up in the reason, after the exit code.
    fakeCtags("cat > /dev/null\necho 'ctags: bad option' >&2\nexit 1\n");
    const QString tags = mDir->filePath("tags");
    QVERIFY(writeFile(tags, "old"));
    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setForceRebuild(true);
    task.setLocalPaths({mDir->filePath("a.c")});
    QVariant result;
    QCOMPARE(run(task, &result), QStringLiteral("ctags failed with exit code 1:\nctags: bad option\n"));
    QCOMPARE(readFile(tags), QByteArray("old"));
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

void TestTagsTasks::ctagsMissing()
{
    RebuildIndexTask task;
    task.setTagsFilename(mDir->filePath("tags"));
    QVariant result;
    // No test code has put a program in the libexec directory at this point, so starting it fails,
    // which is a different case from a program that runs and returns an error.
    const QString reason = run(task, &result);
    QVERIFY2(reason.startsWith(QStringLiteral("Could not find or run the ctags program")),
             qPrintable(reason));
    // The message has to show the command that was tried. The " -o " directly after the path
    // matches the start of ctagsArguments.
    QVERIFY(reason.contains(libexecCtags() + QStringLiteral(" -o ")));
    QVERIFY(!QFile::exists(mDir->filePath("tags")));
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

void TestTagsTasks::onlyPlainAbsolutePathsReachCtags()
{
    const QString list = mDir->filePath("list");
    // The script saves its standard input, which is the list of paths as ctags would get it.
    fakeCtags("cat > '" + list.toUtf8() + "'\n");
    const QString good = mDir->filePath("a.c");
    RebuildIndexTask task;
    task.setTagsFilename(mDir->filePath("tags"));
    // ctags takes the list line by line and accepts options in it. A leading dash or a line feed
    // inside a path could therefore change what ctags does. Of these six strings just the first is
    // an absolute path without line breaks, and it alone may be passed on.
    const QStringList paths {good, "--options=/etc/passwd", "rel.c", "/x/b.c\n--extras=+f",
                             "/x/c.c\r", ""};
    task.setLocalPaths(paths);
    QVariant result;
    QCOMPARE(run(task, &result), QString());
    // The filter applies to what ctags is given, not to the result, which returns all six strings
    // as they were set.
    QCOMPARE(result.toStringList(), paths);
    QCOMPARE(readFile(list), good.toUtf8() + "\n");
    // The script writes no tags of its own, so what is left is the !_FILE line that the task
    // appends, and that too for the accepted path alone.
    QCOMPARE(readFile(mDir->filePath("tags")), "!_FILE\t" + good.toUtf8() + "\n");
}

void TestTagsTasks::failedReplaceKeepsOldFile()
{
    fakeCtags("cat > /dev/null\n");
    // A directory in the tags file's place cannot be replaced by a file.
    const QString tags = mDir->filePath("tags");
    // The subdirectory keeps the directory from being empty, so it cannot be removed with a plain
    // rmdir either. It also lets the test see afterwards that nothing inside was touched.
    QVERIFY(QDir().mkpath(tags + "/keep"));
    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setForceRebuild(true);
    task.setLocalPaths({mDir->filePath("a.c")});
    QVariant result;
    QVERIFY(run(task, &result).startsWith(QStringLiteral("Could not replace the source file index")));
    QVERIFY(QFileInfo(tags + "/keep").isDir());
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

void TestTagsTasks::failedAppendKeepsOldFile_data()
{
    // Where ctags leaves its output: both fail for root too.
    QTest::addColumn<QString>("outputTarget"); // empty: a directory of the test
    QTest::newRow("cannot open: a directory") << QString();
    // /dev/full can be opened, but writing to it fails with "no space left". This row thus gets
    // past the open and depends on the task noticing the failed write, which with buffering may
    // show up only on a flush.
    QTest::newRow("cannot write: a full disk") << QStringLiteral("/dev/full");
}

void TestTagsTasks::failedAppendKeepsOldFile()
{
    QFETCH(QString, outputTarget);
    if (outputTarget.isEmpty()) {
        outputTarget = mDir->filePath("adir");
        QVERIFY(QDir().mkpath(outputTarget));
    } else if (!QFileInfo::exists(outputTarget)) {
        QSKIP("no /dev/full on this system");
    }
    // The output becomes a link that the append follows but a rename moves.
    fakeCtags("cat > /dev/null\nrm -f \"$2\"\nln -s '" + outputTarget.toUtf8() + "' \"$2\"\n");
    const QString tags = mDir->filePath("tags");
    QVERIFY(writeFile(tags, "old"));
    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setForceRebuild(true);
    task.setLocalPaths({mDir->filePath("a.c")});
    QVariant result;
    const QString reason = run(task, &result);
    QVERIFY2(reason.startsWith(QStringLiteral("Could not complete the source file index ") + tags
                               + QStringLiteral(":\n")),
             qPrintable(reason));
    QVERIFY(!QFileInfo(tags).isSymLink());
    QCOMPARE(readFile(tags), QByteArray("old"));
    // temporaries() would miss the link that the script left behind, because its target is a
    // directory or a device. The wider filter lists links of both sorts.
    QCOMPARE(QDir(mDir->path())
                 .entryList({QStringLiteral("*.tmp-*")},
                            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

void TestTagsTasks::cancelKeepsOldFile()
{
    const QString started = mDir->filePath("started");
    // The marker file comes after the partial output, so once the test sees it there is something
    // unfinished to clean up. exec replaces the shell with sleep, so killing the process ends the
    // sleep itself and leaves no child running.
    fakeCtags("echo partial > \"$2\"\ntouch '" + started.toUtf8() + "'\nexec sleep 60\n");
    const QString tags = mDir->filePath("tags");
    QVERIFY(writeFile(tags, "old"));
    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setForceRebuild(true);
    task.setLocalPaths({mDir->filePath("a.c")});
    QVariant result = 1;
    QString reason;
    // doTask blocks until ctags ends, so it runs on a second thread while this one keeps its event
    // loop and can cancel.
    std::thread runner([&] { reason = run(task, &result); });
    // Cancelled from the thread with the event loop, as the program does.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 10000);
    task.cancel();
    // reason and result are written by the other thread, so they may be read only after the join.
    runner.join();
    // A cancel is not reported as an error: no exception is thrown, and the task simply returns an
    // invalid value.
    QCOMPARE(reason, QString());
    QVERIFY(!result.isValid());
    QCOMPARE(readFile(tags), QByteArray("old"));
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

void TestTagsTasks::unfinishedCtagsKeepsOldFile()
{
    fakeCtags("exec sleep 60\n");
    const QString tags = mDir->filePath("tags");
    QVERIFY(writeFile(tags, "old"));
    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setForceRebuild(true);
    // The script would sleep for a minute. The shortened limit makes the task give up long before
    // that, and giving up must count as an abort that leaves the old file in place.
    task.setFinishTimeout(100);
    QVariant result;
    QVERIFY(run(task, &result).startsWith(QStringLiteral("ctags did not finish")));
    QCOMPARE(readFile(tags), QByteArray("old"));
    QCOMPARE(temporaries(mDir->path()), QStringList());
}

// Writes the text as the tags file, loads it with the task id 7 and returns the batches in the
// order sent; the last map goes to *final. The task runs on the receiver's thread, so the
// connection is direct and the list is complete when doTask returns. Relative paths in the text
// come back joined to the test directory, where the tags file lies.
QList<QVariantMultiMap> TestTagsTasks::load(const QByteArray &tags, bool quick,
                                            QVariantMultiMap *final)
{
    const QString path = mDir->filePath("tags");
    writeFile(path, tags);
    LoadTagsIndexTask task;
    task.setTagsFilename(path);
    task.setId(7);
    task.setQuick(quick);
    QList<QVariantMultiMap> batches;
    connect(&task, &BackgroundTask::partialResult, this,
            [&batches](const QVariant &part) { batches << part.value<QVariantMultiMap>(); });
    *final = task.doTask().value<QVariantMultiMap>();
    return batches;
}

// values() gives the latest insert of a key first, so within a batch the entries come in the
// reverse of their order in the tags file. Callers therefore sort the list or look at a single
// entry.
static QList<IndexEntry> entriesOf(const QList<QVariantMultiMap> &batches, const QString &file)
{
    QList<IndexEntry> entries;
    for (const QVariantMultiMap &batch : batches) {
        for (const QVariant &value : batch.values(file))
            entries << value.value<IndexEntry>();
    }
    return entries;
}

void TestTagsTasks::loadsRealCtagsOutput()
{
    if (!QFileInfo(buildCtags()).isExecutable())
        QSKIP("ctags missing: install universal-ctags (scripts/install-deps)");
    QVERIFY(QFile::link(QFileInfo(buildCtags()).canonicalFilePath(), libexecCtags()));
    const QString cxx = mDir->filePath("b.cpp");
    const QString f90 = mDir->filePath("c.f90");
    const QString py = mDir->filePath("d.py");
    QVERIFY(writeFile(cxx, "class Foo {\npublic:\n    int bar(int x);\n};\nint Foo::bar(int x)\n{\n    return x;\n}\n"));
    QVERIFY(writeFile(f90, "integer function area(r)\n  integer :: r\n  area = r * r\nend function area\n"
                           "module geo\ncontains\n  integer function vol(r)\n    integer :: r\n"
                           "    vol = r\n  end function vol\nend module geo\n"));
    QVERIFY(writeFile(py, "class Shape:\n    def size(self):\n        return 1\n"));
    RebuildIndexTask rebuild;
    rebuild.setTagsFilename(mDir->filePath("real"));
    rebuild.setLocalPaths({cxx, f90, py});
    QVariant built;
    QCOMPARE(run(rebuild, &built), QString());

    LoadTagsIndexTask task;
    task.setTagsFilename(mDir->filePath("real"));
    QList<QVariantMultiMap> batches;
    connect(&task, &BackgroundTask::partialResult, this,
            [&batches](const QVariant &part) { batches << part.value<QVariantMultiMap>(); });
    const QVariantMultiMap final = task.doTask().value<QVariantMultiMap>();
    QStringList files = final.value("filesInTagsIndex").toStringList();
    files.sort();
    QCOMPARE(files, (QStringList {cxx, f90, py}));
    QStringList shown;
    for (const IndexEntry &entry : entriesOf(batches, cxx) + entriesOf(batches, f90)
                 + entriesOf(batches, py))
        shown << entry.displayText;
    // The text of all entries goes into the failure message, since ctags versions differ in what
    // they list.
    QVERIFY2(shown.contains("Foo::bar(int x) : int"), qPrintable(shown.join('|')));
    // A member may be listed under its plain and its qualified name. Just the qualified one may be
    // shown, or each method would appear twice.
    QVERIFY2(!shown.contains("bar(int x) : int"), qPrintable(shown.join('|')));
    // ctags gives no Fortran signatures: the parentheses stand alone.
    QVERIFY2(shown.contains("area() : integer"), qPrintable(shown.join('|')));
    // vol belongs to the module geo, and an entry with a module is shown by its bare name, without
    // parentheses or type. fortranScope covers the same rule with fixed input.
    QVERIFY2(shown.contains("vol"), qPrintable(shown.join('|')));
    QVERIFY2(shown.contains("Shape.size"), qPrintable(shown.join('|')));
}

void TestTagsTasks::loadsMembersQualified()
{
    QVariantMultiMap final;
    // Five entry lines give four entries. The plain bar has the field class:Foo but no Foo:: in
    // its name, so it is dropped and the Foo::bar line stands for it. A namespace field has no
    // such effect, and ns_f stays. Foo::baz has no signature and gets empty parentheses, and the
    // blank in "( )" is removed.
    const auto batches = load(
        "!_TAG_FILE_FORMAT\t2\t/extended/\n"
        "bar\tb.cpp\t/^int Foo::bar(int x)$/;\"\tkind:function\tline:5\tclass:Foo\tsignature:(int x)\n"
        "Foo::bar\tb.cpp\t/^int Foo::bar(int x)$/;\"\tkind:function\tline:5\tclass:Foo\tsignature:(int x)\n"
        "Foo::baz\tb.cpp\t/^static int Foo::baz()$/;\"\tkind:function\tline:9\tclass:Foo\n"
        "ns_f\tb.cpp\t/^void ns_f( )$/;\"\tkind:function\tline:12\tnamespace:ns\tsignature:( )\n"
        "MAX\tb.cpp\t3;\"\tkind:macro\tline:3\n",
        false, &final);
    QCOMPARE(batches.size(), 1);
    const QList<IndexEntry> entries = entriesOf(batches, mDir->filePath("b.cpp"));
    QStringList shown;
    for (const IndexEntry &entry : entries)
        shown << entry.displayText + '@' + QString::number(entry.line);
    shown.sort();
    QCOMPARE(shown, (QStringList {"Foo::bar(int x) : int@5", "Foo::baz() : int@9", "MAX@3",
                                  "ns_f() : void@12"}));
    // In a batch the id shares the map with keys that are file paths, and its key has hash marks
    // around it. The final map uses the plain name, so code reading the two must not mix up the
    // keys.
    QCOMPARE(batches.first().value("####loadTagsIndexTaskId####").toInt(), 7);
    QCOMPARE(final.value("loadTagsIndexTaskId").toInt(), 7);
}

void TestTagsTasks::fortranScope()
{
    QVariantMultiMap final;
    // Both lines have a signature and a return type in the pattern. The module field alone reduces
    // the first to its bare name.
    const auto batches = load(
        "area\tm.f90\t/^  integer function area(r)$/;\"\tkind:function\tline:4\tmodule:geo\tsignature:(r)\n"
        "area\tf.f90\t/^integer function area(r)$/;\"\tkind:function\tline:1\tsignature:(r)\n",
        false, &final);
    QCOMPARE(entriesOf(batches, mDir->filePath("m.f90")).value(0).displayText, QStringLiteral("area"));
    QCOMPARE(entriesOf(batches, mDir->filePath("f.f90")).value(0).displayText,
             QStringLiteral("area(r) : integer"));
}

void TestTagsTasks::batchesOf256_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<int>>("sizes");
    // 600 entries fill two batches of 256, which makes 512, and leave 88 for the last.
    QTest::newRow("600") << 600 << QList<int> {256, 256, 88};
    // A batch goes out as soon as it is full, and whatever remains at the end is sent even when
    // empty. Exactly 256 entries therefore give a second batch with no entries.
    QTest::newRow("256") << 256 << QList<int> {256, 0};
    QTest::newRow("none") << 0 << QList<int> {0};
}

void TestTagsTasks::batchesOf256()
{
    QFETCH(int, entries);
    QFETCH(QList<int>, sizes);
    QByteArray tags = "!_TAG_FILE_FORMAT\t2\n";
    for (int i = 0; i < entries; ++i)
        tags += "v" + QByteArray::number(i) + "\t/s/a.c\t" + QByteArray::number(i + 1)
                + ";\"\tkind:variable\tline:" + QByteArray::number(i + 1) + "\n";
    // b.c has no entries and is known from its !_FILE line alone, yet it must be in the final
    // list. a.c is named by both sorts of line and must be there once.
    tags += "!_FILE\t/s/a.c\n!_FILE\t/s/b.c\n";
    QVariantMultiMap final;
    const auto batches = load(tags, false, &final);
    QList<int> got;
    for (const QVariantMultiMap &batch : batches) {
        QCOMPARE(batch.value("####loadTagsIndexTaskId####").toInt(), 7);
        // One element of each batch is the task id, so it is taken off the count.
        got << batch.size() - 1;
    }
    QCOMPARE(got, sizes);
    QStringList files = final.value("filesInTagsIndex").toStringList();
    files.sort();
    QCOMPARE(files, (QStringList {"/s/a.c", "/s/b.c"}));
}

void TestTagsTasks::quickLoadListsFilesOnly()
{
    QVariantMultiMap final;
    const auto batches = load("f\tx/a.c\t1;\"\tkind:function\n!_FILE\t/s/b.c\n", true, &final);
    // A quick load still sends one batch, with the id and no entries. The files come from the
    // entry lines as well as the !_FILE lines, and the relative x/a.c is made absolute.
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.first().keys(), QStringList {"####loadTagsIndexTaskId####"});
    QStringList files = final.value("filesInTagsIndex").toStringList();
    files.sort();
    QCOMPARE(files, (QStringList {"/s/b.c", mDir->filePath("x/a.c")}));
}

void TestTagsTasks::dropsDuplicates()
{
    // The %1 is replaced by a path for each line. Equal lines for one file count once, but the
    // same name in another file is an entry of its own.
    const QByteArray line = "f\t%1\t1;\"\tkind:function\tline:1\n";
    QVariantMultiMap final;
    const auto batches = load(QByteArray(line).replace("%1", "/a.c")
                                  + QByteArray(line).replace("%1", "/a.c")
                                  + QByteArray(line).replace("%1", "/b.c"),
                              false, &final);
    QCOMPARE(entriesOf(batches, "/a.c").size(), 1);
    QCOMPARE(entriesOf(batches, "/b.c").size(), 1);
}

void TestTagsTasks::batchesAroundDuplicates_data()
{
    // Entries by number, over the given count of files in turn; a number
    // seen before is a duplicate line.
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("files");
    const auto run = [](int from, int to) {
        QList<int> numbers;
        for (int i = from; i < to; ++i)
            numbers << i;
        return numbers;
    };
    // 0 to 254 are 255 entries and the repeated 0 adds none, so it is 255 that fills the batch.
    // Counting lines instead of entries would send the batch one entry short.
    QTest::newRow("255, a duplicate, one more") << run(0, 255) + QList<int> {0, 255} << 1;
    // The repeat arrives after the full batch has been sent, so the memory of seen entries must
    // outlive the batch. The expected result is 256 entries and then an empty batch.
    QTest::newRow("256 then the last again") << run(0, 256) + QList<int> {255} << 1;
    QTest::newRow("256 then the first again") << run(0, 256) + QList<int> {0} << 1;
    QTest::newRow("257, the last twice") << run(0, 257) + QList<int> {256} << 1;
    // The 256th line repeats 3, so the batch fills on the 257th line, with entry 255. The
    // remaining 44 entries, 256 to 299, make up the second batch.
    QTest::newRow("duplicate as the 256th line") << run(0, 255) + QList<int> {3} + run(255, 300)
                                                 << 1;
    QList<int> twice;
    for (int i = 0; i < 600; ++i)
        twice << i << i;
    QTest::newRow("each twice") << twice << 1;
    QTest::newRow("each twice over 7 files") << twice << 7;
    // The whole second run repeats entries of the first, and consecutive lines name different
    // files, so what is remembered about one file has to survive the lines of the others.
    QTest::newRow("many files in turn") << run(0, 1000) + run(0, 1000) << 300;
}

void TestTagsTasks::batchesAroundDuplicates()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, files);
    // A number always maps to the same file, so a repeated number gives an identical line: with 7
    // files, 8 goes to f1.c each time.
    const auto fileOf = [files](int number) {
        return QStringLiteral("/s/f%1.c").arg(number % files);
    };
    QByteArray tags = "!_TAG_FILE_FORMAT\t2\n";
    // What a load gives: each entry once, 256 to a batch, a batch ending as
    // soon as it is full, the entries of one file latest first.
    QList<QStringList> expected {{}};
    QSet<int> seen;
    QVariantMultiMap batch;
    // Fills the last list in expected with the names of the current batch. One empty list is
    // always waiting there, so the call after the loop also records a last batch without entries.
    const auto close = [&] {
        QStringList names;
        for (auto it = batch.cbegin(); it != batch.cend(); ++it)
            names << it.key() + ":" + it.value().value<IndexEntry>().name;
        expected.last() = names;
    };
    for (const int number : numbers) {
        const QByteArray n = QByteArray::number(number);
        tags += "v" + n + "\t" + fileOf(number).toLatin1() + "\t" + n + ";\"\tkind:variable\tline:"
                + n + "\n";
        // The repeated line is already in the tags text, but the model adds no entry for it.
        if (seen.contains(number))
            continue;
        seen.insert(number);
        IndexEntry entry;
        entry.name = "v" + QString::number(number);
        batch.insert(fileOf(number), QVariant::fromValue(entry));
        if (batch.size() == LoadTagsIndexTask::BatchSize) {
            close();
            batch.clear();
            expected << QStringList();
        }
    }
    close();
    QVariantMultiMap final;
    const auto batches = load(tags, false, &final);
    QList<QStringList> got;
    for (const QVariantMultiMap &part : batches) {
        QStringList names;
        for (auto it = part.cbegin(); it != part.cend(); ++it) {
            // The task id sits in the same map as the entries. It does not convert to an
            // IndexEntry, so this leaves it out.
            if (it.value().canConvert<IndexEntry>()) {
                const IndexEntry entry = it.value().value<IndexEntry>();
                names << it.key() + ":" + entry.name;
                // Name, address and line field were all built from the same number. Checking them
                // against each other shows that fields of neighbouring lines were not mixed.
                QCOMPARE(entry.line, entry.name.mid(1).toInt());
                QCOMPARE(entry.type, IndexEntry::TypeVariable);
            }
        }
        got << names;
    }
    QCOMPARE(got, expected);
    // The numbers in each row start at 0 without gaps, so they reach every file until either runs
    // out: 600 entries over 7 files give 7 files.
    QCOMPARE(final.value("filesInTagsIndex").toStringList().size(),
             std::min(files, int(seen.size())));
}

void TestTagsTasks::duplicateForms_data()
{
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<int>("count");

    const QByteArray f = "f\t/s/a.c\t/^int f(int x)$/;\"\tkind:function\tline:3\tsignature:(int x)\n";
    QTest::newRow("same line twice") << QByteArray(f + f) << 1;
    QTest::newRow("again after another file")
        << QByteArray(f + "g\t/s/b.c\t1;\"\tkind:variable\n" + f) << 1;
    // The two patterns differ in blanks and in the brace, but name, kind, line and shown text come
    // out the same. Duplicates are therefore judged by the finished entry and not by the raw line.
    QTest::newRow("same entry from another line")
        << QByteArray(f + "f\t/s/a.c\t/^int  f(int x) {$/;\"\tkind:function\tline:3\tsignature:(int x)\n")
        << 1;
    QTest::newRow("other line number")
        << QByteArray(f + "f\t/s/a.c\t/^int f(int x)$/;\"\tkind:function\tline:4\tsignature:(int x)\n")
        << 2;
    QTest::newRow("other kind")
        << QByteArray("v\t/s/a.c\t1;\"\tkind:variable\nv\t/s/a.c\t1;\"\tkind:macro\n") << 2;
    QTest::newRow("other shown text")
        << QByteArray(f + "f\t/s/a.c\t/^int f(int x)$/;\"\tkind:function\tline:3\tsignature:(long x)\n")
        << 2;
    // Both entries are shown as "f()", but they differ in name and kind. Comparing the shown text
    // alone would lose one of them.
    QTest::newRow("shown text as another name")
        << QByteArray("f\t/s/a.c\t1;\"\tkind:function\nf()\t/s/a.c\t1;\"\tkind:variable\n") << 2;
    QTest::newRow("name beyond Latin-1 twice")
        << QByteArray("\xe2\x82\xac\t/s/a.c\t1;\"\tkind:variable\n"
                      "\xe2\x82\xac\t/s/a.c\t1;\"\tkind:variable\n")
        << 1;
    QTest::newRow("Latin-1 and wider name")
        << QByteArray("\xc3\xa9\t/s/a.c\t1;\"\tkind:variable\n"
                      "\xc4\x9b\t/s/a.c\t1;\"\tkind:variable\n")
        << 2;
    // The third line repeats the first with a different name in between, so two of the three
    // remain.
    QTest::newRow("same letters, one beyond Latin-1")
        << QByteArray("a\xc4\x9b\t/s/a.c\t1;\"\tkind:variable\n"
                      "a\xc3\xa9\t/s/a.c\t1;\"\tkind:variable\n"
                      "a\xc4\x9b\t/s/a.c\t1;\"\tkind:variable\n")
        << 2;
    // By the time the second copy starts, eleven full batches with 2816 entries have gone out and
    // 184 are waiting. Repeats of both the sent and the waiting entries have to be recognised.
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += "v" + QByteArray::number(i) + "\t/s/a.c\t1;\"\tkind:variable\n";
    QTest::newRow("thousands, each twice") << QByteArray(many + many) << 3000;
}

void TestTagsTasks::duplicateForms()
{
    QFETCH(QByteArray, tags);
    QFETCH(int, count);
    QVariantMultiMap final;
    const QList<IndexEntry> entries = entriesOf(load(tags, false, &final), "/s/a.c");
    QCOMPARE(entries.size(), count);
    // Checks that the task's idea of a duplicate agrees with the equality and hash of IndexEntry:
    // had it let through two equal entries, the set would be smaller than the list.
    const QSet<IndexEntry> distinct(entries.cbegin(), entries.cend());
    QCOMPARE(distinct.size(), count);
}

void TestTagsTasks::batchOrder()
{
    // Files interleaved as in an unsorted tags file; a batch orders equal
    // keys as QMultiMap inserts do, the latest first.
    const QList<QPair<QByteArray, QByteArray>> lines {
        {"a1", "/s/a.c"}, {"a2", "/s/a.c"}, {"b1", "/s/b.c"}, {"a3", "/s/a.c"},
        {"a4", "/s/a.c"}, {"c1", "/s/c.c"}, {"b2", "/s/b.c"}, {"b3", "/s/b.c"}};
    QByteArray tags;
    // Inserting in file order gives the order wanted: a4, a3, a2, a1 for a.c, then b3, b2, b1 for
    // b.c, then c1.
    QVariantMultiMap expected;
    for (const auto &line : lines) {
        tags += line.first + "\t" + line.second + "\t1;\"\tkind:variable\n";
        IndexEntry entry;
        entry.name = QString::fromLatin1(line.first);
        entry.displayText = entry.name;
        entry.type = IndexEntry::TypeVariable;
        expected.insert(QString::fromLatin1(line.second), QVariant::fromValue(entry));
    }
    QVariantMultiMap final;
    const auto batches = load(tags, false, &final);
    QCOMPARE(batches.size(), 1);
    QStringList got;
    for (auto it = batches.first().cbegin(); it != batches.first().cend(); ++it) {
        if (it.value().canConvert<IndexEntry>())
            got << it.key() + ":" + it.value().value<IndexEntry>().name;
    }
    QStringList want;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        want << it.key() + ":" + it.value().value<IndexEntry>().name;
    QCOMPARE(got, want);
}

void TestTagsTasks::badLines()
{
    // The first line has no fields at all, the next stops after the file, and the one for d.c
    // lacks the mark that ends the address, so none of them becomes an entry. The line for e.c is
    // well formed, and its unknown kind costs it the type but not the entry.
    QByteArray tags = "no tabs at all\n"
                      "name\t/s/c.c\n"
                      "name\t/s/d.c\tno mark here\n"
                      "\t\t\t;\"\t\t:\tkind\tline:x\n"
                      "odd\t/s/e.c\t1;\"\tkind:nonsense\n";
    // The name alone is 300000 bytes long. A reader that cut or split long lines would lose the
    // file and kind that follow it.
    tags += QByteArray(300000, 'x') + "\t/s/f.c\t1;\"\tkind:function\n";
    // The length is passed because the text has a NUL byte after "bin", where a plain conversion
    // would stop.
    tags += QByteArray("bin\0\xff\xfe\t/s/g.c\t1;\"\tkind:variable\n", 31);
    QVariantMultiMap final;
    const auto batches = load(tags, false, &final);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(entriesOf(batches, "/s/c.c").size(), 0);
    QCOMPARE(entriesOf(batches, "/s/d.c").size(), 0);
    QCOMPARE(entriesOf(batches, "/s/e.c").value(0).type, IndexEntry::TypeUnknown);
    QCOMPARE(entriesOf(batches, "/s/f.c").size(), 1);
    // d.c gave no entry, but its line still names a file, and that is enough for the list.
    QVERIFY(final.value("filesInTagsIndex").toStringList().contains("/s/d.c"));
}

void TestTagsTasks::lineForms_data()
{
    QTest::addColumn<QByteArray>("tags");
    // Each string is name|shown text|line|type, as lineForms joins them, with the type as the
    // integer value of the enumerator. The rows show 1 for a function, 12 for a macro, 13 for a
    // variable, 14 for a member and 18 when no kind is given. List them in sorted order, since
    // lineForms sorts what it gets.
    QTest::addColumn<QStringList>("entries");
    const QByteArray v = "\t/s/a.c\t1;\"\tkind:variable";
    // One carriage return sits inside the pattern and one ends the line. Neither may end up in the
    // return type or in the line number.
    QTest::newRow("crlf") << QByteArray("go\t/s/a.c\t/^int go(void)\r$/;\"\tkind:function\tline:3\r\n")
                          << QStringList {"go|go() : int|3|1"};
    // Carriage returns are dropped wherever they stand, not just at the end of a line, so the two
    // halves of the name are joined.
    QTest::newRow("carriage return inside")
        << QByteArray("a\rb" + v + "\tline:2\n") << QStringList {"ab|ab|2|13"};
    // Everything from the NUL to the line feed is ignored. The later line:9 must not replace the
    // 4.
    QTest::newRow("nul ends the line")
        << bytes("v\t/s/a.c\t1;\"\tkind:variable\tline:4\0\tline:9\n") << QStringList {"v|v|4|13"};
    // What remains before the NUL has no tab, so there is no file and no entry.
    QTest::newRow("nul before the first tab")
        << bytes("v\0\t/s/a.c\t1;\"\tkind:variable\n") << QStringList {};
    QTest::newRow("no final line feed") << QByteArray("v" + v + "\tline:5")
                                        << QStringList {"v|v|5|13"};
    // The value of kind is matched without regard to case. Field names are stricter: LINE:8
    // further down is not taken as a line number.
    QTest::newRow("kind in capitals") << QByteArray("F\t/s/a.c\t7;\"\tkind:Function\tline:7\n")
                                      << QStringList {"F|F()|7|1"};
    QTest::newRow("kind without value") << QByteArray("k\t/s/a.c\t1;\"\tkind\tline:1\n")
                                        << QStringList {"k|k|1|18"};
    QTest::newRow("line not a number") << QByteArray("v" + v + "\tline:x\n")
                                       << QStringList {"v|v|0|13"};
    QTest::newRow("line with blanks") << QByteArray("v" + v + "\tline: 12 \n")
                                      << QStringList {"v|v|12|13"};
    // A sign is accepted and a negative number is kept as it is. A value that is no number, such
    // as a lone sign, gives 0 and the entry stays.
    QTest::newRow("line negative") << QByteArray("v" + v + "\tline:-4\n") << QStringList {"v|v|-4|13"};
    QTest::newRow("line with plus") << QByteArray("v" + v + "\tline:+5\n") << QStringList {"v|v|5|13"};
    QTest::newRow("line sign only") << QByteArray("v" + v + "\tline:-\n") << QStringList {"v|v|0|13"};
    QTest::newRow("line empty") << QByteArray("v" + v + "\tline:\n") << QStringList {"v|v|0|13"};
    QTest::newRow("line of ten digits") << QByteArray("v" + v + "\tline:2147483647\n")
                                        << QStringList {"v|v|2147483647|13"};
    // One more than the largest 32-bit int, which the row above still accepts. It must give 0 and
    // not wrap round to a negative line.
    QTest::newRow("line too large") << QByteArray("v" + v + "\tline:2147483648\n")
                                    << QStringList {"v|v|0|13"};
    QTest::newRow("line with a second colon") << QByteArray("v" + v + "\tline:3:4\n")
                                              << QStringList {"v|v|0|13"};
    QTest::newRow("key in capitals") << QByteArray("v" + v + "\tLINE:8\n") << QStringList {"v|v|0|13"};
    QTest::newRow("spaced kind") << QByteArray("k\t/s/a.c\t1;\"\tkind: variable \tline:6\n")
                                 << QStringList {"k|k|6|13"};
    QTest::newRow("empty and spaced signatures")
        << QByteArray("f\t/s/a.c\t1;\"\tkind:function\tsignature:\n"
                      "g\t/s/a.c\t1;\"\tkind:function\tsignature: ( ) \n")
        << QStringList {"f|f()|0|1", "g|g()|0|1"};
    // The pattern may itself contain tabs, so it ends at the mark ;" and not at the next tab.
    // Splitting the line at each tab would cut the pattern after "static int" and lose the name.
    QTest::newRow("tab inside the pattern")
        << QByteArray("go\t/s/a.c\t/^static int\tgo(x)$/;\"\tkind:function\tline:1\n")
        << QStringList {"go|go() : int|1|1"};
    // The name contains the mark too. The search for it must begin after the file field, or the
    // address would seem to end inside the name.
    QTest::newRow("mark text in the name")
        << QByteArray("x;\"\t/s/a.c\t1;\"\tkind:macro\n") << QStringList {"x;\"|x;\"|0|12"};
    QTest::newRow("mark only") << QByteArray("m\t/s/a.c\t1;\"\t\n") << QStringList {"m|m|0|18"};
    // With two scope fields the last one counts, and the name must begin with it. Foo::bar ends
    // with struct:Foo and stays, while Foo::baz ends with struct:Zed and is dropped although its
    // class field would match.
    QTest::newRow("later scope field decides")
        << QByteArray("Foo::bar\t/s/a.c\t1;\"\tkind:member\tclass:Zed\tstruct:Foo\n"
                      "Foo::baz\t/s/a.c\t1;\"\tkind:member\tclass:Foo\tstruct:Zed\n")
        << QStringList {"Foo::bar|Foo::bar|0|14"};
    QTest::newRow("empty module")
        << QByteArray("go\t/s/a.c\t/^integer function go(r)$/;\"\tkind:function\tmodule:\tsignature:(r)\n")
        << QStringList {"go|go(r) : integer|0|1"};
    // Lines that start with an exclamation mark are not entries, even with all fields present.
    // !_FILEX merely begins like !_FILE and must not be read as one either.
    QTest::newRow("headers and file lines")
        << QByteArray("!_TAG_X" + v + "\n!_FILEX" + v + "\n!x\n") << QStringList {};
    // /s/./a.c and /s//a.c are cleaned to /s/a.c before anything is compared, so the second v is a
    // duplicate and w belongs to the same file.
    QTest::newRow("same file by two spellings")
        << QByteArray("v" + v + "\nv\t/s/./a.c\t1;\"\tkind:variable\nw\t/s//a.c\t1;\"\t\n")
        << QStringList {"v|v|0|13", "w|w|0|18"};
    // The literal is split before the "e" because a hex escape takes in all the hex digits that
    // follow, and e is one. The expected text goes through fromLocal8Bit, so it depends on the
    // locale in the same way as a name read from the file.
    QTest::newRow("utf-8 name") << QByteArray("gr\xc3\xb6\xc3\x9f" "e" + v + "\n")
                                << QStringList {QString::fromLocal8Bit("gr\xc3\xb6\xc3\x9f" "e")
                                                + "|" + QString::fromLocal8Bit("gr\xc3\xb6\xc3\x9f" "e")
                                                + "|0|13"};
    // Each is first in its file, before any line has had a carriage
    // return to drop.
    QTest::newRow("line of only a carriage return")
        << QByteArray("\r\nv" + v + "\n") << QStringList {"v|v|0|13"};
    QTest::newRow("empty and carriage-return lines")
        << QByteArray("\n\r\r\n\n\r\nv" + v + "\n\r\n\n\r") << QStringList {"v|v|0|13"};
    QTest::newRow("only carriage returns at the end")
        << QByteArray("v" + v + "\n\r\r") << QStringList {"v|v|0|13"};
    QTest::newRow("invalid utf-8 name")
        << QByteArray("\xff\xfe" + v + "\n")
        << QStringList {QString::fromLocal8Bit("\xff\xfe") + "|" + QString::fromLocal8Bit("\xff\xfe")
                        + "|0|13"};
}

void TestTagsTasks::lineForms()
{
    QFETCH(QByteArray, tags);
    QFETCH(QStringList, entries);
    QVariantMultiMap final;
    const auto batches = load(tags, false, &final);
    QStringList got;
    for (const IndexEntry &entry : entriesOf(batches, "/s/a.c"))
        got << QStringLiteral("%1|%2|%3|%4").arg(entry.name, entry.displayText).arg(entry.line).arg(int(entry.type));
    got.sort();
    QCOMPARE(got, entries);
    // The comparison above looks at /s/a.c alone. This total, less the id in each batch, shows
    // that no entry was filed under another path.
    int total = 0;
    for (const QVariantMultiMap &batch : batches)
        total += batch.size() - 1;
    QCOMPARE(total, entries.size());
}

void TestTagsTasks::missingTagsFile()
{
    LoadTagsIndexTask task;
    task.setTagsFilename(mDir->filePath("none"));
    QSignalSpy partial(&task, &BackgroundTask::partialResult);
    QVariant result;
    QCOMPARE(run(task, &result),
             QStringLiteral("Could not open the source file index:\n") + mDir->filePath("none"));
    // The open fails before anything is sent, so a receiver gets no empty batch for a missing
    // file.
    QCOMPARE(partial.size(), 0);
}

void TestTagsTasks::cancelledLoad()
{
    QByteArray tags;
    for (int i = 0; i < 600; ++i)
        tags += "v" + QByteArray::number(i) + "\t/s/a.c\t1;\"\tkind:variable\n";
    writeFile(mDir->filePath("tags"), tags);
    LoadTagsIndexTask task;
    task.setTagsFilename(mDir->filePath("tags"));
    task.setId(3);
    int batches = 0;
    // The slot runs inside doTask, so the cancel takes effect between two batches. Uncancelled,
    // the 600 entries would give batches of 256, 256 and 88.
    connect(&task, &BackgroundTask::partialResult, this, [&](const QVariant &) {
        ++batches;
        task.cancel();
    });
    const QVariantMultiMap result = task.doTask().value<QVariantMultiMap>();
    QCOMPARE(batches, 1);
    // The id is still returned, so a receiver can tell which load has ended. The file list is left
    // out, because a partial list would look like a complete one.
    QCOMPARE(result.keys(), QStringList {"loadTagsIndexTaskId"});
    QCOMPARE(result.value("loadTagsIndexTaskId").toInt(), 3);
}

void TestTagsTasks::parseReturnType_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("qualified") << "int Foo::bar(int x)$/" << "Foo::bar" << "int";
    // The name is looked up without its scope, but the Foo:: written before it in the pattern must
    // not become part of the type. The next row asks the same for a scope with template arguments.
    QTest::newRow("written qualified") << "unsigned long Foo::bar()$/" << "bar" << "unsigned long";
    QTest::newRow("template qualifier") << "std::vector<int> Box<T, U>::get()$/" << "get"
                                        << "std::vector<int>";
    QTest::newRow("qualifier at start") << "Foo::bar()$/" << "bar" << "";
    QTest::newRow("fortran") << "integer function area(r)$/" << "area" << "integer";
    QTest::newRow("elemental") << "elemental real function sq(x)$/" << "sq" << "real";
    QTest::newRow("part of function") << "int e(void)$/" << "e" << "";
    QTest::newRow("empty name") << "int f()$/" << "" << "";
    QTest::newRow("static inline") << "static inline  const char *name()$/" << "name"
                                   << "const char *";
    QTest::newRow("extern C") << "extern \"C\" void  run(void)$/" << "run" << "void";
    QTest::newRow("access") << "public: int size() const$/" << "size" << "int";
    QTest::newRow("attribute") << "__attribute__((noreturn)) void die()$/" << "die" << "void";
    QTest::newRow("not in pattern") << "int other()$/" << "missing" << "";
    QTest::newRow("scoped not in pattern") << "int other()$/" << "A::missing" << "";
    // A::helper does not occur in the pattern, so the part after the scope is searched for
    // instead. The row above shows that an empty type results when this fails as well.
    QTest::newRow("scope part found") << "int  helper(int)$/" << "A::helper" << "int";
    // Everything up to the brace is removed here because a word follows it. In the next row a star
    // follows, so nothing is removed and the brace stays in the type.
    QTest::newRow("brace before") << "struct S { int get()$/" << "get" << "int";
    QTest::newRow("brace then symbol") << "x { *get()$/" << "get" << "x { *";
    QTest::newRow("template") << "template <typename T> T max(T a)$/" << "max" << "T";
    QTest::newRow("template without space") << "template<typename T> T max(T a)$/" << "max"
                                            << "template<typename T> T";
    QTest::newRow("specifier inside a word") << "static_cast_t name()$/" << "name"
                                             << "static_cast_t";
    QTest::newRow("access before pointer") << "public: *name()$/" << "name" << "public: *";
    // After the full extern "C" comes a star, so the expression falls back to matching extern
    // alone, which does end at a word boundary. The quoted "C" is left behind and belongs to the
    // expected result.
    QTest::newRow("extern C before pointer") << "extern \"C\" *fn()$/" << "fn" << "\"C\" *";
    QTest::newRow("keywords in capitals") << "INTEGER FUNCTION area(r)$/" << "area" << "INTEGER";
    QTest::newRow("keyword inside a word") << "my_function_t run()$/" << "run" << "my_function_t";
    QTest::newRow("attribute with spaces") << "__attribute__ ((unused)) static int f2()$/" << "f2"
                                           << "int";
    QTest::newRow("not ascii") << QString::fromUtf8("static \xc3\xbcnsigned name()$/") << "name"
                               << QString::fromUtf8("\xc3\xbcnsigned");
}

void TestTagsTasks::parseReturnType()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(LoadTagsIndexTask::parseReturnType(pattern, name), type);
}

// Text before a name built from pieces that the specifier and keyword
// expressions treat differently; the task's answer must be theirs.
void TestTagsTasks::returnTypeMatchesExpressions()
{
    const QStringList pieces {"static", "inline", "extern", "extern \"C\"", "\"C\"", "public:",
                              "protected:", "private:", "template", "<class T>", "<a> <b>",
                              "__attribute__", "((x))", "((a)) ((b))", "{", "x {", "}", "function",
                              "FUNCTION", "Elemental", "subroutines", "program", "_static",
                              "int", "*", "&", "const", "::", "\t", "1static", "(", ")"};
    int checked = 0;
    // Compares the task with the two expressions for one piece of text. It returns the outcome
    // because QVERIFY returns without a value and cannot be used in a lambda that gives a bool.
    // The pattern is logged on a mismatch, since QVERIFY in the caller would not show it.
    auto check = [&checked](const QString &before) {
        const QString pattern = before + QStringLiteral(" name(int)$/");
        // None of the pieces contains "name(", so the first hit is the name added above and
        // everything before it is the text under test.
        const int at = pattern.indexOf(QLatin1String("name("));
        const QString expected = returnTypeByExpressions(pattern.left(at));
        const QString got = LoadTagsIndexTask::parseReturnType(pattern, QStringLiteral("name"));
        if (got != expected)
            qWarning() << "pattern" << pattern;
        ++checked;
        return got == expected;
    };
    // Takes each ordered pair of pieces, a piece with itself included, both joined directly and
    // with a blank. Joining matters because it can merge two words into one, so that "static" and
    // "int" give "staticint", which is no specifier.
    for (const QString &a : pieces) {
        for (const QString &b : pieces) {
            QVERIFY(check(a + b));
            QVERIFY(check(a + ' ' + b));
        }
    }
    // A fixed seed gives the same texts on each run, so a mismatch can be reproduced.
    QRandomGenerator random(37);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // bounded(3) gives 0 to 2, so a text has three to five pieces, with a blank after about
        // half of them.
        const int count = 3 + int(random.bounded(3));
        for (int i = 0; i < count; ++i) {
            text += pieces.at(int(random.bounded(pieces.size())));
            if (random.bounded(2))
                text += QLatin1Char(' ');
        }
        QVERIFY(check(text));
    }
    // Guards against loops that silently do nothing. With the 32 pieces above this is 32 * 32 * 2
    // + 20000 = 22048 checks.
    QCOMPARE(checked, pieces.size() * pieces.size() * 2 + 20000);
}

// Sets up a QCoreApplication, which gives the tests an event loop and applicationDirPath without
// needing a display.
QTEST_GUILESS_MAIN(TestTagsTasks)
#include "tst_tagstasks.moc"
