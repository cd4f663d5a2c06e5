// The debugger script's made-up programs: ranks, the stop position of each
// rank and the source files found below the install tree.
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/tests/scenetestmain.h"

#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "testing/installedportal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The one frame of the active thread of the answer.
const PositionResponse *stopOf(const ThreadsResponse &threads)
{
    // A missing active thread, a missing stack and a stack of any size but one all come back as
    // null, so the caller needs a single check. The frame is reached through the response, which
    // the caller has to keep for as long as it reads the frame.
    const ThreadResponse *thread = threads.getActiveThread();
    const StackResponse *stack = thread ? thread->ownStack() : nullptr;
    return stack && stack->lines().size() == 1 ? stack->frameAt(0) : nullptr;
}

bool writeFile(const QString &path, const QByteArray &text = QByteArray("x\n"))
{
    // The result of mkpath is not looked at: if the folder could not be made, opening the file
    // fails and the caller gets false. A short write gives false too, because the count written is
    // compared with the size of the text.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// QtTest runs each private slot as a test, and one with a _data partner once for every row of that
// partner. The class is declared in a source file, so the moc output has to be included at the end
// of it.
class tst_Programs : public QObject
{
    Q_OBJECT

private slots:
    void stopsOfEachRank_data();
    void stopsOfEachRank();
    void baseAnswersNothing();
    void installPath_data();
    void installPath();
    void helloFileBesideAnInstallDirectory();
    void testDirectoryEntries();
    void missingTestDirectory();
    void picturedAsInstalled_data();
    void picturedAsInstalled();
};

void tst_Programs::stopsOfEachRank_data()
{
    // Rank 0 stops seven lines below the other ranks in both languages: 148 against 141 in C, 58
    // against 51 in Fortran. Rank 3 is the last of the four ranks the C program is built with.
    QTest::addColumn<bool>("fortran");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("line");
    QTest::newRow("C rank 0") << false << 0 << 148;
    QTest::newRow("C rank 1") << false << 1 << 141;
    QTest::newRow("C rank 3") << false << 3 << 141;
    QTest::newRow("Fortran rank 0") << true << 0 << 58;
    QTest::newRow("Fortran rank 7") << true << 7 << 51;
}

void tst_Programs::stopsOfEachRank()
{
    QFETCH(bool, fortran);
    QFETCH(int, rank);
    QFETCH(int, line);
    // Held by the base type so that the same checks run on both programs. The C program is told
    // its number of ranks, here 4; the Fortran one takes no number and has to report 512.
    std::unique_ptr<KIVScreenshots::Program> program;
    if (fortran)
        program = std::make_unique<KIVScreenshots::HelloFProgram>();
    else
        program = std::make_unique<KIVScreenshots::HelloCProgram>(4);
    QCOMPARE(program->ranks(), fortran ? 512 : 4);
    QCOMPARE(program->threads(), 1);
    // Keeps the response for the rest of the test, since the frame checked below is reached
    // through it.
    QExplicitlySharedDataPointer<ThreadsResponse> threads(program->threadsResponse(rank));
    QVERIFY(threads);
    QCOMPARE(threads->getNumThreads(), 1);
    QCOMPARE(threads->getNodeIds(), CompactSet<int>(rank));
    // One null check covers every way the answer can lack its single frame; without it the
    // comparisons below would read through a null pointer.
    const PositionResponse *stop = stopOf(*threads);
    QVERIFY(stop);
    QCOMPARE(stop->line, line);
    QCOMPARE(stop->function, fortran ? QStringLiteral("hellof77") : QStringLiteral("main"));
    QCOMPARE(stop->file, fortran ? QStringLiteral("/home/user/kiv/examples/hello.f")
                                 : QStringLiteral("/home/user/kiv/examples/hello.c"));
    // The stack carries its text lines beside its frames; the two have to agree on what the stop
    // is called.
    QCOMPARE(threads->getActiveThread()->ownStack()->lines().first(), stop->toFriendlyString());
}

void tst_Programs::baseAnswersNothing()
{
    // A program that overrides nothing still has a size, but gives a null response and no files.
    // The Fortran program keeps the empty file list, although its stops name a source file.
    KIVScreenshots::Program base;
    QCOMPARE(base.ranks(), 512);
    QCOMPARE(base.threads(), 1);
    QCOMPARE(base.threadsResponse(0), nullptr);
    QCOMPARE(base.fileList(), QStringList());
    KIVScreenshots::HelloFProgram fortran;
    QCOMPARE(fortran.fileList(), QStringList());
}

void tst_Programs::installPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::newRow("install") << "/a/install" << "/a/install/..";
    QTest::newRow("ends in install") << "/a/reinstall" << "/a/reinstall/..";
    QTest::newRow("trailing slash") << "/a/install/" << "/a/install/";
    QTest::newRow("case matters") << "/a/Install" << "/a/Install";
    QTest::newRow("empty") << "" << "";
}

void tst_Programs::installPath()
{
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(Screenshots::removeInstallPath(path), result);
}

void tst_Programs::helloFileBesideAnInstallDirectory()
{
    QTemporaryDir dir;
    const QString install = dir.filePath(QStringLiteral("install"));
    // The folder has to exist on disk, because a path that climbs out of it through ".." can be
    // followed only if it is there.
    QVERIFY(QDir().mkpath(install));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("examples/hello.c"))));
    InstalledPortal portal(install, dir.filePath(QStringLiteral("config")),
                           dir.filePath(QStringLiteral("home")));
    KIVScreenshots::HelloCProgram program(512);
    const QStringList files = program.fileList();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFileInfo(files.first()).isAbsolute());
    // Canonical paths are compared because the listed one may still hold a ".." step. A missing
    // file has an empty canonical path, so the check that the file was written also keeps two
    // empty strings from matching here.
    QCOMPARE(QFileInfo(files.first()).canonicalFilePath(),
             QFileInfo(dir.filePath(QStringLiteral("examples/hello.c"))).canonicalFilePath());
}

void tst_Programs::testDirectoryEntries()
{
    QTemporaryDir dir;
    const QString tests = dir.filePath(QStringLiteral("test/kivscripts/base/kiv/variables/f90/f_linear"));
    QVERIFY(writeFile(tests + QStringLiteral("/linear.f90")));
    QVERIFY(writeFile(tests + QStringLiteral("/Arrays.f90")));
    // QDir leaves dot files out of a listing unless asked for hidden entries, so this file shows
    // that the program does ask for them.
    QVERIFY(writeFile(tests + QStringLiteral("/.hidden")));
    InstalledPortal portal(dir.path(), dir.filePath(QStringLiteral("config")),
                           dir.filePath(QStringLiteral("home")));
    KIVScreenshots::TestLinearProgram program;
    QStringList names;
    for (const QString &file : program.fileList()) {
        QVERIFY(QFileInfo(file).isAbsolute());
        names.append(QFileInfo(file).fileName());
    }
    // By name ignoring case; the directory's own entries left out.
    QCOMPARE(names, (QStringList {QStringLiteral(".hidden"), QStringLiteral("Arrays.f90"),
                                  QStringLiteral("linear.f90")}));
}

void tst_Programs::missingTestDirectory()
{
    // The tree itself exists but holds no test folder; the program has to answer with an empty
    // list.
    QTemporaryDir dir;
    InstalledPortal portal(dir.path(), dir.filePath(QStringLiteral("config")),
                           dir.filePath(QStringLiteral("home")));
    KIVScreenshots::TestLinearProgram program;
    QCOMPARE(program.fileList(), QStringList());
}

void tst_Programs::picturedAsInstalled_data()
{
    // The install path the portal names, below the tree; a path below the
    // tree ("@" for the tree itself, as it is found); what a picture names.
    QTest::addColumn<QString>("install");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("pictured");
    // An empty install column makes the tree itself the installed directory.
    QTest::newRow("example") << "" << "@/examples/hello.c" << "/opt/tavrel/strix/examples/hello.c";
    QTest::newRow("test file")
        << "" << "@/test/kivscripts/base/kiv/variables/f90/f_linear/arrays.f90"
        << "/opt/tavrel/strix/test/kivscripts/base/kiv/variables/f90/f_linear/arrays.f90";
    QTest::newRow("the tree") << "" << "@" << "/opt/tavrel/strix";
    QTest::newRow("not clean") << "" << "@/examples/../templates/a.qtf"
                               << "/opt/tavrel/strix/templates/a.qtf";
    // The tree holds an "install" folder the program is installed in.
    QTest::newRow("beside install") << "install" << "@/examples/hello.c"
                                    << "/opt/tavrel/strix/examples/hello.c";
    // Only what lies below the tree.
    QTest::newRow("sibling") << "" << "@2/examples/hello.c" << "@2/examples/hello.c";
    QTest::newRow("elsewhere") << "" << "/home/user/kiv/examples/hello.c"
                               << "/home/user/kiv/examples/hello.c";
}

// Whichever tree the run reads its examples from, the pictures name them
// below the installation of an installed program.
void tst_Programs::picturedAsInstalled()
{
    QFETCH(QString, install);
    QFETCH(QString, path);
    QFETCH(QString, pictured);
    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("tree"));
    // With "install" the portal names tree/install while the example lies in tree/examples, beside
    // it. The tree's root must therefore be taken one level up, or the example would count as
    // lying elsewhere.
    const QString installed = install.isEmpty() ? tree : tree + QLatin1Char('/') + install;
    QVERIFY(QDir().mkpath(installed));
    InstalledPortal portal(installed, dir.filePath(QStringLiteral("config")),
                           dir.filePath(QStringLiteral("home")));
    // In the sibling row "@2/examples/hello.c" turns into a path below "tree2", which begins with
    // the tree's text without lying inside it; a bare prefix comparison would wrongly rename it.
    // The files are not created, so the mapping has to work from the path alone.
    path.replace(QLatin1Char('@'), tree);
    pictured.replace(QLatin1Char('@'), tree);
    QCOMPARE(KIVScreenshots::asPictured(path), pictured);
    // The test program's files are reported where the picture names them.
    QCOMPARE(KIVScreenshots::TestLinearProgram().debuggerPath(path), pictured);
}

SCENE_TEST_MAIN(tst_Programs)
#include "tst_programs.moc"
