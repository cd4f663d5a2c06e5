// Breakpoints and tracepoints on the lines of one revision, over a real git
// repository behind the in-process portal: from the annotation column's
// menu and, with "trace-changes", for the checkout's revision once a
// session on the scripted back end has started.
#include "common/vcs/tests/vcstestsupport.h"
#include "vcsguitestsupport.h"

#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/vcs/ui/kivversioncontrolannotationcontroller.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "common/vcs/vcsregistration.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include "testing/fakebreakpointsession.h"
#include "testing/inprocessportal.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace version_control;

namespace {

// A command line whose interactivity the test chooses.
class TestArgParser : public InteractiveToolArgParser
{
public:
    // The command line holds just the program name, so no option given there affects a test.
    TestArgParser()
        : InteractiveToolArgParser(QStringList{QStringLiteral("strix")}, Platform::Other)
    {
    }
    // Read at each call, so a test can change the field after the parser has been installed as the
    // global command line.
    bool isInteractive() const override { return interactive; }
    bool interactive = true;
};

// The back end finds main at line 2 of the file.
void answerMainPosition(ScriptedBackend &backend, const QString &mainFile)
{
    // The file name is captured by value because the answer is made later, when the command is
    // sent. The reply repeats the uid and the nodes of the command so that it can be matched to
    // its request.
    backend.setAnswer(QStringLiteral("get main position"),
                      [mainFile](const ScriptedBackend::Sent &sent) {
                          return QStringList{ScriptedBackend::positionText(
                              sent.uid, sent.nodes, mainFile, 2, QStringLiteral("main"))};
                      });
}

// "file:line" of every point in the model, in model order, with the logged
// names of tracepoints.
QStringList modelPoints()
{
    // Directories are cut off, so the expected lists don't depend on where the sandbox lies. A
    // breakpoint gives "a.c:2", a tracepoint on changed2 gives "t.c:2 changed2".
    QStringList points;
    for (const Breakpoint *point : BreakpointModel::getInstance()->getBreakpoints()) {
        QString text = QFileInfo(point->getFile()).fileName() + QLatin1Char(':')
            + QString::number(point->getLine());
        if (point->getType() == SimpleBreakpoint::TRACEPOINT)
            text += QLatin1Char(' ') + point->getVariables().join(QLatin1Char(','));
        points.append(text);
    }
    return points;
}

// Each line declares one name with its own number, as "int line3 = 3;" or, for a changed line,
// "int changed3 = 3;". Two texts of the same length then differ exactly in the changed lines, and
// a logged name shows which line it came from.
QByteArray numberedLines(int count, const QSet<int> &changed = {})
{
    QByteArray text;
    for (int line = 1; line <= count; ++line)
        text += (changed.contains(line) ? "int changed" : "int line") + QByteArray::number(line)
            + " = " + QByteArray::number(line) + ";\n";
    return text;
}

// Answers the open question box with Yes or No; its title and text.
QString answerQuestion(bool yes)
{
    // Other kinds of boxes are passed over. The text is read before the click, since the click
    // closes the box and may end its life. If no question is open the result is empty, and the
    // comparison in the test fails.
    for (QMessageBox *box : vcstest::openBoxes()) {
        if (box->icon() != QMessageBox::Question)
            continue;
        const QString text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        return text;
    }
    return QString();
}

// Makes the menu hook callable without a right click. The two null arguments are enough because
// the tests use only the menu and the slots.
class TestController : public KIVVersionControlAnnotationController
{
public:
    explicit TestController(KIVVersionControlManager *manager)
        : KIVVersionControlAnnotationController(nullptr, nullptr, manager)
    {
    }
    using KIVVersionControlAnnotationController::contextMenuRequestedImpl;
};

} // namespace

// The installation, the configuration, the portal, the parser and the breakpoint model stay for
// the whole run. The repository, the file index and the focused group are made for each test. The
// breakpoint model is therefore emptied in cleanup(), and the settings kept in the lasting objects
// are reset in init().
class tst_RevisionPoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void breakpointsAtFirstLinesOfBlocks();
    void tracepointsWithScannedNames();
    void tracepointsOfABlock_data();
    void tracepointsOfABlock();
    void hitLimit_data();
    void hitLimit();
    void onlyTextFilesFinishAtOnce();
    void manyFilesAsk_data();
    void manyFilesAsk();
    void manyPointsAsk_data();
    void manyPointsAsk();
    void oneAddingAtATime();
    void restartedAddingGathersEveryFile();
    void failureFromTheMenuShowsItsReason();
    void menuEntries();
    void menuWithoutModelDoesNothing();
    void traceChangesOnDirtyCheckoutFails();
    void traceChangesOnCleanCheckout();
    void traceChangesWithoutMainFile();

private:
    std::unique_ptr<KIVVersionControlManager> makeManager();
    // Commits a file of the lines, then the changed lines in a second
    // revision; returns that revision.
    QString commitChange(const QString &name, int lines, const QSet<int> &changed);
    // The commit the repository's HEAD names.
    QString headRevision() const;
    // A run without a user that asks for "trace-changes", over a session
    // whose back end places main in the given file.
    void askForTraceChanges(SessionFixture &session, const QString &mainFile);
    QString dir() const { return m_repo->path(); }

    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
    // Made in initTestCase() and deleted by hand in cleanupTestCase(), after the managers of all
    // tests are gone.
    InProcessPortal *m_portal = nullptr;
    std::unique_ptr<vcstest::Sandbox> m_box;
    std::unique_ptr<vcstest::GitRepo> m_repo;
    // Maps the full path of a file to its names per line. The managers work on this very table, so
    // a test can look into it after a scan, and it has to be cleared before the next test.
    KIVVersionControlManager::VariableTable m_variables;
    std::unique_ptr<ProjectFilesIndex> m_index;
    // The global command line points at this member, so that pointer must be reset before the test
    // object goes away.
    TestArgParser m_parser;
    // The main window's model, which the added points go to, and a focused
    // group they belong to until a test starts a session of its own.
    std::unique_ptr<BreakpointModel> m_model;
    std::unique_ptr<FakeBreakpointSession> m_focus;
};

void tst_RevisionPoints::initTestCase()
{
    version_control::registerImplClasses();
    qRegisterMetaType<Info>();
    // The installation's libexec gets the name scanners the build made.
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    const QString libexec = m_globals->installPath() + QStringLiteral("/libexec");
    // The directory has to exist first, as QFile::link() does not create missing parents.
    QDir().mkpath(libexec);
    // The scanner is linked under its own name, so the lookup in the installation finds the one
    // from the build tree. Without it the tracepoint tests would get no names.
    QVERIFY(QFile::link(QStringLiteral(STRIX_TEST_LIBEXEC_DIR "/cxx-namescan"),
                        libexec + QStringLiteral("/cxx-namescan")));
    QVERIFY(m_dir.isValid());
    m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system")),
                                           m_dir.filePath(QStringLiteral("user")));
    m_portal = new InProcessPortal;
    // Installed before the first manager is made, as the choice whether to ask the user goes
    // through this object.
    ArgParser::commandLine = &m_parser;
    m_model = std::make_unique<BreakpointModel>();
}

void tst_RevisionPoints::init()
{
    VCS_REQUIRE("git", "git");
    // Tests of runs without a user switch this off, and the parser is shared, so each test starts
    // as an interactive one.
    m_parser.interactive = true;
    m_box = std::make_unique<vcstest::Sandbox>();
    m_repo = std::make_unique<vcstest::GitRepo>(*m_box);
    QVERIFY(m_repo->init());
    m_variables.clear();
    m_index = std::make_unique<ProjectFilesIndex>();
    // A test that ended before the option was consumed would otherwise hand it on to the next one.
    m_config->setNeedsTraceChanges(false);
    // Added points belong to the focused group, so there has to be one even in the tests that
    // start no session.
    m_focus = std::make_unique<FakeBreakpointSession>();
    m_focus->setFocus(m_focus->addGroup(QStringLiteral("All"), CompactSet<int>(0)), nullptr,
                      FocusGroup);
}

// The order matters. The points leave the model while their group still exists, and the process
// objects go after the focus that may refer to them. The repository is released before the sandbox
// it was built on.
void tst_RevisionPoints::cleanup()
{
    vcstest::takeBoxes();
    m_model->clear(false, true, SimpleBreakpoint::ALL);
    m_focus.reset();
    m_index.reset();
    VProcess::destroy();
    VMaster::destroy();
    m_repo.reset();
    m_box.reset();
}

void tst_RevisionPoints::cleanupTestCase()
{
    // The pointer leads to a member of this object and must not outlive it.
    ArgParser::commandLine = nullptr;
    delete m_portal;
    m_config.reset();
    m_globals.reset();
}

// The manager gets the test's own variable table and index. It is local to each test, so it is
// gone before cleanup() releases the index.
std::unique_ptr<KIVVersionControlManager> tst_RevisionPoints::makeManager()
{
    return std::make_unique<KIVVersionControlManager>(m_portal, nullptr, nullptr, m_variables,
                                                      m_index.get());
}

// The chain stops at the first step that fails and returns an empty string, so callers check the
// result before they go on. Since both versions have the same number of lines, the returned
// revision differs from its parent exactly in the changed lines.
QString tst_RevisionPoints::commitChange(const QString &name, int lines, const QSet<int> &changed)
{
    if (!m_repo->write(name, numberedLines(lines))
        || !m_repo->commitAll(QStringLiteral("first"), QStringLiteral("2026-01-01T12:00:00+0000"))
        || !m_repo->write(name, numberedLines(lines, changed))
        || !m_repo->commitAll(QStringLiteral("second"),
                              QStringLiteral("2026-02-01T12:00:00+0000")))
        return QString();
    return headRevision();
}

QString tst_RevisionPoints::headRevision() const
{
    // git ends its output with a newline, which must not become part of the revision.
    return m_repo->git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
}

// To be called before onSessionStartupComplete(), because the option is read there and the
// question for main's position is sent at once.
void tst_RevisionPoints::askForTraceChanges(SessionFixture &session, const QString &mainFile)
{
    m_parser.interactive = false;
    m_config->setNeedsTraceChanges(true);
    answerMainPosition(session.backend, mainFile);
}

void tst_RevisionPoints::breakpointsAtFirstLinesOfBlocks()
{
    // A text file of the revision is no source: it gets no breakpoint.
    QVERIFY(m_repo->write(QStringLiteral("notes.txt"), "old\n"));
    QVERIFY(m_repo->write(QStringLiteral("a.c"), numberedLines(9)));
    QVERIFY(m_repo->commitAll(QStringLiteral("first"), QStringLiteral("2026-01-01T12:00:00+0000")));
    QVERIFY(m_repo->write(QStringLiteral("notes.txt"), "new\n"));
    QVERIFY(m_repo->write(QStringLiteral("a.c"), numberedLines(9, {2, 3, 7})));
    QVERIFY(m_repo->commitAll(QStringLiteral("second"), QStringLiteral("2026-02-01T12:00:00+0000")));
    const QString revision = headRevision();

    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    manager->addBreakpointsForRevision(revision, dir());
    // The dialog is there as soon as the call returns, while the files are still being gathered.
    // The points themselves come later, so the test has to wait for the signal.
    QVERIFY(manager->progressDialog());
    QCOMPARE(manager->progressDialog()->windowTitle(),
             QStringLiteral("Add breakpoints for revision %1").arg(revision));
    QCOMPARE(manager->progressDialog()->windowModality(), Qt::ApplicationModal);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(modelPoints(), (QStringList{QStringLiteral("a.c:2"), QStringLiteral("a.c:7")}));
    for (const Breakpoint *point : BreakpointModel::getInstance()->getBreakpoints()) {
        QCOMPARE(point->getType(), SimpleBreakpoint::BREAKPOINT);
        // Points made for a revision are marked this way and are enabled from the start.
        QVERIFY(point->isFailSilently());
        QVERIFY(point->isEnabled());
    }
    // When finished is emitted the manager is ready for a new adding and the dialog is gone. Two
    // points are too few for a question, so no box was opened.
    QVERIFY(!manager->isAdding());
    QVERIFY(!manager->progressDialog());
    QVERIFY(vcstest::takeBoxes().isEmpty());

    // Asked again, the equal points are only enabled.
    finished.clear();
    manager->addBreakpointsForRevision(revision, dir());
    // The signal comes also when there was nothing new to add, and the model still holds two
    // points and not four.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(modelPoints().size(), 2);
}

void tst_RevisionPoints::tracepointsWithScannedNames()
{
    const QString revision = commitChange(QStringLiteral("t.c"), 4, {2});
    QVERIFY(!revision.isEmpty());
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    manager->addTracepointsForRevision(revision, dir());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    // Line 2 logs its own name, line 3 (after the block) those of line 2.
    QCOMPARE(modelPoints(),
             (QStringList{QStringLiteral("t.c:2 changed2"), QStringLiteral("t.c:3 changed2")}));
    const Breakpoint *first = BreakpointModel::getInstance()->getBreakpoints().first();
    // 20 is the limit used when the environment sets none. Each tracepoint logs from the first hit
    // and at every hit until then.
    QCOMPARE(first->stopAfter(), 20);
    QCOMPARE(first->startAfter(), 0);
    QCOMPARE(first->triggerEvery(), 1);
    QVERIFY(first->isFailSilently());
    // The scanner filled the shared table.
    QVERIFY(m_variables.value(m_repo->path(QStringLiteral("t.c"))).size() > 2);
}

// In these tables the index is the line number, with an empty entry 0. "first" is the first line
// of the block and "end" the line after its last. The expected texts are a line number followed by
// the logged names in order.
void tst_RevisionPoints::tracepointsOfABlock_data()
{
    QTest::addColumn<QVector<QStringList>>("names");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<QStringList>("made");
    const QStringList a{QStringLiteral("a")}, b{QStringLiteral("b")}, c{QStringLiteral("c")},
        d{QStringLiteral("d")};
    // The end line logs the names of the block's last line.
    QTest::newRow("a to d") << QVector<QStringList>{{}, a, b, c, d} << 2 << 4
                            << QStringList{"2 b", "3 c,b", "4 c"};
    QTest::newRow("name on two lines")
        << QVector<QStringList>{{}, a, b, {QStringLiteral("b"), QStringLiteral("c")}, d} << 2
        << 4 << QStringList{"2 b", "3 b,c", "4 b,c"};
    QTest::newRow("past the table") << QVector<QStringList>{{}, a, b} << 2 << 4
                                    << QStringList{"2 b", "3 b", "4 b"};
    // With an empty table no tracepoint is made, as there would be nothing to log.
    QTest::newRow("no names") << QVector<QStringList>{} << 1 << 3 << QStringList{};
    // The block starts after its end, at 5 with end 4, and gives no points although the table has
    // names.
    QTest::newRow("empty block") << QVector<QStringList>{{}, a, b, c, d} << 5 << 4
                                 << QStringList{};
}

void tst_RevisionPoints::tracepointsOfABlock()
{
    QFETCH(QVector<QStringList>, names);
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(QStringList, made);
    auto manager = makeManager();
    QList<Breakpoint *> points;
    // The points are appended to the list and not put into the model, so the test owns them and
    // deletes them itself.
    manager->addTracepointsForLineBlock(points, {first, end}, QStringLiteral("/src/x.c"), names);
    QStringList texts;
    for (const Breakpoint *point : qAsConst(points)) {
        QCOMPARE(point->getType(), SimpleBreakpoint::TRACEPOINT);
        QVERIFY(point->isFailSilently());
        texts << QString::number(point->getLine()) + QLatin1Char(' ')
                + point->getVariables().join(QLatin1Char(','));
    }
    // The texts were copied out before, so the points can go before the comparison, which returns
    // from the function when it fails.
    qDeleteAll(points);
    QCOMPARE(texts, made);
}

// A value that is no number falls back to the 20 of an unset variable. A negative one is a number
// and is raised to 0 instead.
void tst_RevisionPoints::hitLimit_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("stopAfter");
    QTest::newRow("unset") << QByteArray() << 20;
    QTest::newRow("not a number") << QByteArray("abc") << 20;
    QTest::newRow("negative") << QByteArray("-5") << 0;
    QTest::newRow("seven") << QByteArray("7") << 7;
}

void tst_RevisionPoints::hitLimit()
{
    QFETCH(QByteArray, setting);
    QFETCH(int, stopAfter);
    // Set before the manager is made, so that the limit holds whenever it is read.
    EnvSetting limit("STRIX_VCS_TRACEPOINT_HIT_LIMIT", setting);
    auto manager = makeManager();
    QList<Breakpoint *> points;
    manager->addTracepointsForLineBlock(points, {1, 2}, QStringLiteral("/src/x.c"),
                                        {{}, {QStringLiteral("a")}});
    QCOMPARE(points.size(), 2);
    for (const Breakpoint *point : qAsConst(points))
        QCOMPARE(point->stopAfter(), stopAfter);
    qDeleteAll(points);
}

// Neither file has an ending known as source, so there is nothing to gather. The whole adding ends
// inside the call.
void tst_RevisionPoints::onlyTextFilesFinishAtOnce()
{
    QVERIFY(m_repo->write(QStringLiteral("a.txt"), "a\n"));
    QVERIFY(m_repo->write(QStringLiteral("b.unknownkind"), "b\n"));
    QVERIFY(m_repo->commitAll(QStringLiteral("text"), QStringLiteral("2026-01-01T12:00:00+0000")));
    const QString revision = headRevision();
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    manager->addBreakpointsForRevision(revision, dir());
    // Checked without a wait, since finished is emitted before addBreakpointsForRevision()
    // returns. A caller has to be connected before it makes the call.
    QCOMPARE(finished.size(), 1);
    QVERIFY(modelPoints().isEmpty());
    QVERIFY(!manager->progressDialog());
}

// The question starts at five files. Without a user it is left out and the adding goes on, as
// nobody could answer.
void tst_RevisionPoints::manyFilesAsk_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("asked");
    QTest::newRow("four") << 4 << true << false;
    QTest::newRow("five") << 5 << true << true;
    QTest::newRow("five offline") << 5 << false << false;
}

void tst_RevisionPoints::manyFilesAsk()
{
    QFETCH(int, files);
    QFETCH(bool, interactive);
    QFETCH(bool, asked);
    m_parser.interactive = interactive;
    for (int i = 0; i < files; ++i)
        QVERIFY(m_repo->write(QStringLiteral("f%1.c").arg(i), numberedLines(2)));
    QVERIFY(m_repo->commitAll(QStringLiteral("files"), QStringLiteral("2026-01-01T12:00:00+0000")));
    const QString revision = headRevision();
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    QSignalSpy cancelled(manager.get(), &KIVVersionControlManager::addPointsCancelled);
    manager->addBreakpointsForRevision(revision, dir());
    // The number of files is known right away, so the box is already open when the call returns.
    // Answering No ends in the cancelled signal, with no points added and no dialog left.
    if (asked) {
        QCOMPARE(answerQuestion(false),
                 QStringLiteral("Analysing 5 files|5 files will be analysed. This may take a long "
                                "time.\nDo you want to continue?"));
        QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty(), 5000);
        QVERIFY(modelPoints().isEmpty());
        QVERIFY(!manager->progressDialog());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(modelPoints().size(), files);
}

// The question starts at 20 points, so 19 are added without one. The value of "yes" has no effect
// in that row.
void tst_RevisionPoints::manyPointsAsk_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("added");
    QTest::newRow("19 without asking") << 19 << false << 19;
    QTest::newRow("20, yes") << 20 << true << 20;
    QTest::newRow("20, no") << 20 << false << 0;
}

void tst_RevisionPoints::manyPointsAsk()
{
    QFETCH(int, blocks);
    QFETCH(bool, yes);
    QFETCH(int, added);
    QSet<int> changed;
    // Changes every other line: 1, 3, 5 and so on, up to 39 of 40 for 20 blocks. The unchanged
    // lines between them keep the blocks apart, so each changed line gives one point.
    for (int i = 0; i < blocks; ++i)
        changed.insert(2 * i + 1);
    const QString revision = commitChange(QStringLiteral("m.c"), 2 * blocks, changed);
    QVERIFY(!revision.isEmpty());
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    QSignalSpy cancelled(manager.get(), &KIVVersionControlManager::addPointsCancelled);
    manager->addBreakpointsForRevision(revision, dir());
    if (blocks >= 20) {
        // The number of points is known only after the file has been gathered, so this box opens
        // later and has to be waited for. It is a single file, so the question about many files
        // does not come first.
        QTRY_VERIFY_WITH_TIMEOUT(!vcstest::openBoxes().isEmpty(), 10000);
        QCOMPARE(answerQuestion(yes),
                 QStringLiteral("Adding 20 breakpoints|20 breakpoints will be added. This may "
                                "take a long time and cannot be cancelled.\nDo you want to "
                                "continue?"));
    }
    // Waits for either end, so that a wrong outcome shows in the comparisons below and not as a
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !cancelled.isEmpty(), 10000);
    QCOMPARE(finished.size(), added > 0 ? 1 : 0);
    // The answer holds for all points together: No adds none of the 20.
    QCOMPARE(modelPoints().size(), added);
    QVERIFY(!manager->progressDialog());
}

// A request made while another adding runs is dropped, not queued. There is one dialog, one
// finished signal and only the points of the first request.
void tst_RevisionPoints::oneAddingAtATime()
{
    const QString revision = commitChange(QStringLiteral("a.c"), 3, {2});
    QVERIFY(!revision.isEmpty());
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    manager->addBreakpointsForRevision(revision, dir());
    QProgressDialog *dialog = manager->progressDialog();
    QVERIFY(dialog);
    // Asks for the other kind of point, so the result shows which request was carried out. A
    // tracepoint would appear in the list with its names.
    manager->addTracepointsForRevision(revision, dir());
    QCOMPARE(manager->progressDialog(), dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(modelPoints(), QStringList{QStringLiteral("a.c:2")});
}

void tst_RevisionPoints::restartedAddingGathersEveryFile()
{
    for (int i = 0; i < 2; ++i)
        QVERIFY(m_repo->write(QStringLiteral("f%1.c").arg(i), numberedLines(2)));
    QVERIFY(m_repo->commitAll(QStringLiteral("files"), QStringLiteral("2026-01-01T12:00:00+0000")));
    const QString revision = headRevision();
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    // An adding that ends before its first file, and a new one at once:
    // the new one gathers its files one after another, each of them.
    manager->addBreakpointsForRevision(revision, dir());
    // Ends the first adding without a finished signal, so the single signal counted below belongs
    // to the second one.
    manager->clearGatherJob();
    manager->addBreakpointsForRevision(revision, dir());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(finished.size(), 1);
    // Each of the two files is new and gives one point at its first line. A file skipped after the
    // restart would leave one point only.
    QCOMPARE(modelPoints().size(), 2);
}

// The directory is in no repository, so the adding fails inside the call. As it was asked for from
// the menu, the reason is shown in a box and addPointsFailed is emitted, while the signal for
// "trace-changes" stays silent.
void tst_RevisionPoints::failureFromTheMenuShowsItsReason()
{
    const QString outside = m_box->path(QStringLiteral("home"));
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &KIVVersionControlManager::addPointsFailed);
    QSignalSpy traceFailed(manager.get(), &KIVVersionControlManager::traceChangesFailed);
    manager->addBreakpointsForRevision(QStringLiteral("abc"), outside);
    QCOMPARE(failed.size(), 1);
    QVERIFY(traceFailed.isEmpty());
    QVERIFY(!manager->progressDialog());
    const QStringList boxes = vcstest::takeBoxes();
    QCOMPARE(boxes.size(), 1);
    // The bar separates the title from the text, so the text has to be this reason alone, with
    // nothing in front of it.
    QVERIFY2(boxes.first().endsWith(
                 QStringLiteral("|No supported version control system was identified for '%1'.")
                     .arg(outside)),
             qPrintable(boxes.first()));
}

void tst_RevisionPoints::menuEntries()
{
    const QString revision = commitChange(QStringLiteral("a.c"), 3, {2});
    QVERIFY(!revision.isEmpty());
    auto manager = makeManager();
    // Only the menu and the slots are used: no editor widget is needed.
    TestController controller(manager.get());
    QMenu menu;
    // The index is invalid, as for a click beside the lines, and all entries are still put into
    // the menu.
    controller.contextMenuRequestedImpl(QModelIndex(), &menu);
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{QStringLiteral("Copy commit message"), QStringLiteral("-"),
                                 QStringLiteral("Break at this revision"),
                                 QStringLiteral("Trace variables at this revision")}));
    // Position 2 is the break entry, after the copy entry and the separator.
    QVERIFY(menu.actions().at(2)->shortcut().isEmpty());

    // The editor's directory goes with the revision.
    controller.setLocalPath(m_repo->path(QStringLiteral("a.c")));
    QSignalSpy finished(manager.get(), &KIVVersionControlManager::addPointsFinished);
    // Calls the slot that the menu entry leads to. It takes the revision only, so the path has to
    // be set before.
    controller.addBreakpointsAtRevision(revision);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    QCOMPARE(modelPoints(), QStringList{QStringLiteral("a.c:2")});

    // The second half looks at the menu's actions alone, with a model filled by hand. The entries
    // of lineRevisions are positions in revisions, so both lines belong to the one revision. Row 1
    // is the first line.
    ItemModel model(QSharedPointer<CommitMessageCache>::create());
    Info info;
    info.revisions = {revision};
    info.lineRevisions = {0, 0};
    model.setInfo(info);
    auto *actions = new KIVVersionControlAnnotationContextActions(model.index(1), &model, &menu);
    QSignalSpy breaks(actions, &KIVVersionControlAnnotationContextActions::addBreakpointsAtRevision);
    QSignalSpy traces(actions, &KIVVersionControlAnnotationContextActions::addTracepointsAtRevision);
    // The actions only announce the revision of the row, once per call and each on its own signal.
    // They add no points themselves, so the model of points does not matter here.
    actions->setBreakpoints();
    actions->setTracepoints();
    QCOMPARE(breaks.size(), 1);
    QCOMPARE(breaks.first().first().toString(), revision);
    QCOMPARE(traces.size(), 1);
    QCOMPARE(traces.first().first().toString(), revision);
}

// The model can go away while the menu is open, for example when the caches are cleared. The
// actions have to notice this and emit nothing.
void tst_RevisionPoints::menuWithoutModelDoesNothing()
{
    auto model = std::make_unique<ItemModel>(QSharedPointer<CommitMessageCache>::create());
    Info info;
    info.revisions = {QStringLiteral("r1")};
    info.lineRevisions = {0};
    model->setInfo(info);
    QMenu menu;
    auto *actions = new KIVVersionControlAnnotationContextActions(model->index(1), model.get(),
                                                                  &menu);
    QSignalSpy breaks(actions, &KIVVersionControlAnnotationContextActions::addBreakpointsAtRevision);
    // The model is held by a pointer so that it can be destroyed here, before the actions that
    // were made for it.
    model.reset();
    actions->setBreakpoints();
    actions->setTracepoints();
    QVERIFY(breaks.isEmpty());
}

void tst_RevisionPoints::traceChangesOnDirtyCheckoutFails()
{
    const QString revision = commitChange(QStringLiteral("main.c"), 4, {2});
    QVERIFY(!revision.isEmpty());
    // Overwrites the file without a commit. The line numbers of the revision no longer fit the
    // file on disk, so points placed by them would be at the wrong lines.
    QVERIFY(m_repo->write(QStringLiteral("main.c"), "dirty\n"));
    const QString mainFile = m_repo->path(QStringLiteral("main.c"));
    SessionFixture session(1);
    // The tracepoints belong to the current group.
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0"));
    // Prepares the option and the scripted answer before the session is reported as started.
    askForTraceChanges(session, mainFile);
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &KIVVersionControlManager::traceChangesFailed);
    manager->onSessionStartupComplete(session.session.get());
    // The question goes out once and inside the call. The failure comes later, after the checkout
    // has been looked at, so it is waited for.
    QCOMPARE(session.backend.sentNamed(QStringLiteral("get main position")).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 5000);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("Cannot add tracepoints at current revision. Please ensure that the "
                            "checkout containing %1 has no uncommitted changes.")
                 .arg(mainFile));
    // The option is consumed by a failure as well, so the next session does not try again by
    // itself.
    QVERIFY(!m_config->needsTraceChanges());
    QVERIFY(modelPoints().isEmpty());
}

// The whole path without a user: the start of the session leads to the question for main, main's
// file to its checkout, and the checkout to the revision whose lines are traced.
void tst_RevisionPoints::traceChangesOnCleanCheckout()
{
    const QString revision = commitChange(QStringLiteral("main.c"), 4, {2});
    QVERIFY(!revision.isEmpty());
    const QString mainFile = m_repo->path(QStringLiteral("main.c"));
    SessionFixture session(1);
    // The tracepoints belong to the current group.
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0"));
    askForTraceChanges(session, mainFile);
    auto manager = makeManager();
    QSignalSpy done(manager.get(), &KIVVersionControlManager::doneTraceChanges);
    QSignalSpy failed(manager.get(), &KIVVersionControlManager::traceChangesFailed);
    manager->onSessionStartupComplete(session.session.get());
    // Reading the revision and scanning the names both take place after the call, so the limit is
    // longer than in the failing cases.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 10000);
    QVERIFY(failed.isEmpty());
    QCOMPARE(modelPoints(), (QStringList{QStringLiteral("main.c:2 changed2"),
                                         QStringLiteral("main.c:3 changed2")}));

    // The option is consumed by the first answer.
    QVERIFY(!m_config->needsTraceChanges());
}

void tst_RevisionPoints::traceChangesWithoutMainFile()
{
    SessionFixture session(1);
    // The back end does answer, but with a file that is not on disk. This has a message of its
    // own, apart from the one about uncommitted changes. No group is made here, as no point is
    // ever added.
    askForTraceChanges(session, QStringLiteral("/nowhere/main.c"));
    auto manager = makeManager();
    QSignalSpy failed(manager.get(), &KIVVersionControlManager::traceChangesFailed);
    manager->onSessionStartupComplete(session.session.get());
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 5000);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("Cannot add tracepoints at current revision. The file containing "
                            "the main function could not be found."));
}

// Menus, dialogs and message boxes are widgets, so the tests need the QApplication made here.
QTEST_MAIN(tst_RevisionPoints)
#include "tst_revisionpoints.moc"
