/*
 * Exercises a message queue gather from the request to its end, against a back end whose answers
 * are scripted. A test usually scripts the MPI information and one answer per group of ranks,
 * calls update() on a fresh KIVMessageQueueSystem and waits in the event loop for finishedUpdate.
 * It then checks the state the system kept, and signal spies show whether the views were told. The
 * fixture with its back end is rebuilt around every test, while the tool object is installed once
 * for the whole run. Scripting has to come before update(), since the request is built and sent
 * from there.
 */
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"

#include "common/launch/mpiversioninfo.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The friendly name matters to the tests: the warning for a gather without libraries is expected
// to begin with it.
class DebuggerTool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

// Only the library names and their directory vary between tests; the rest is fixed filler. The
// arguments are positional and many are plain booleans, so a shifted one would still compile and
// change another property.
MPIVersionInfo mpiWithLibraries(const QStringList &libraries, const QString &path)
{
    return MPIVersionInfo(QStringLiteral("mpich"), QStringLiteral("mpich"),
                          QStringLiteral("Test MPI"), "/opt/mpi/bin/mpiexec", "mpirun", libraries,
                          path, QString(), {}, {}, MPIVersionInfo::InputLocation(0), true, false,
                          false, false, true, true, false, false, false, false, false, true, true,
                          true, false, false, false, false, false, false, false, QString());
}

using Communicators = QList<ScriptedBackend::ScriptedCommunicator>;

// An answer of the asked ranks with the library loaded.
ScriptedBackend::Answer loaded(const Communicators &communicators, const QList<Message> &messages)
{
    // Captures by value, because the answer runs long after the arguments of loaded() are gone.
    // The uid and nodes are taken from the command being answered, so the reply matches the
    // request and the ranks it went to.
    return [=](const ScriptedBackend::Sent &command) {
        return QStringList {ScriptedBackend::messagesText(command.uid, command.nodes, true,
                                                          communicators, messages)};
    };
}

// The counterpart of loaded(): the flag passed to messagesText() is false, and there are no
// communicators or messages to report.
ScriptedBackend::Answer notLoaded()
{
    return [](const ScriptedBackend::Sent &command) {
        return QStringList {
                ScriptedBackend::messagesText(command.uid, command.nodes, false, {}, {})};
    };
}

} // namespace

// Needed at global scope before value<MessageList>() can take the messages back out of a recorded
// signal.
Q_DECLARE_METATYPE(MessageList)
using CommRanks = QMap<QString, ProcessRankSet>;

// Gathering the message queues of a job: the libraries named to the back
// ends, the merge of the answers, and how every gather ends.
class TestKIVMessageQueueSystem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsEmpty();
    void clearEmptiesTheViewsAndKeepsTheLibrary();
    void registeredViewsAreClearedAndLeaveWhenDeleted();
    // Qt Test pairs a slot with its table by the _data suffix, so the two names have to change
    // together.
    void libraryList_data();
    void libraryList();
    void requestNamesTheLibrariesFromTheEnvironment();
    void answersMerge();
    void libraryThatFailsWarnsForEveryAnswer_data();
    void libraryThatFailsWarnsForEveryAnswer();
    void gatherThatSendsNothingEndsAtOnce_data();
    void gatherThatSendsNothingEndsAtOnce();
    void cancelEndsWithoutViews();
    void malformedAnswersDoNotBreakTheGather();
    void exceptionAnswerEndsTheGather();

private:
    void setMpi(const QStringList &libraries, const QString &path);

    // Created in init() and destroyed in cleanup(), so scripted answers and recorded commands
    // never carry over to the next test.
    std::unique_ptr<SessionFixture> mFixture;
    // A member rather than a local, because initTestCase() hands out its address and the tests go
    // on using it.
    DebuggerTool mTool;
};

// The signal spies store arguments through the meta type system, so the types are registered
// before the first spy exists. The map is registered under its spelled-out name, as the alias
// would not match a signature that writes the type in full.
void TestKIVMessageQueueSystem::initTestCase()
{
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
    qRegisterMetaType<MessageList>();
    qRegisterMetaType<CommRanks>("QMap<QString,ProcessRankSet>");
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
}

// Both variables feed the library list, so a value from the developer's shell would change the
// expected lists. They are removed before the cache is discarded, so the next lookup sees them
// unset. The job has four processes, ranks 0-3.
void TestKIVMessageQueueSystem::init()
{
    qunsetenv("STRIX_QUEUE_DLL");
    qunsetenv("CRAY_LD_LIBRARY_PATH");
    discardEnvCache();
    mFixture = std::make_unique<SessionFixture>(4);
}

// Runs after a failed test too, so a check that returns early does not leave its environment
// behind.
void TestKIVMessageQueueSystem::cleanup()
{
    mFixture.reset();
    qunsetenv("STRIX_QUEUE_DLL");
    qunsetenv("CRAY_LD_LIBRARY_PATH");
    discardEnvCache();
}

// Call it after init() has built the fixture and before update(). A test that skips it runs as a
// job without an MPI implementation.
void TestKIVMessageQueueSystem::setMpi(const QStringList &libraries, const QString &path)
{
    mFixture->backend.answer(QStringLiteral("getMPIVersionInfo"),
                             QVariant::fromValue(mpiWithLibraries(libraries, path)));
}

void TestKIVMessageQueueSystem::startsEmpty()
{
    KIVMessageQueueSystem system;
    QVERIFY(!system.parent());
    QVERIFY(!system.isMessageQueueLibraryFailed());
    // Null, not merely empty: the library list treats an unset name and an empty one differently.
    QVERIFY(system.messageQueueDllName().isNull());
    QVERIFY(system.communicators().isEmpty());
    QVERIFY(system.views().isEmpty());
    QVERIFY(!system.isBusy());
}

// clear() tells the views once but leaves the library name alone; setting a null name is what
// removes it.
void TestKIVMessageQueueSystem::clearEmptiesTheViewsAndKeepsTheLibrary()
{
    KIVMessageQueueSystem system;
    system.setMessageQueueDllName(QStringLiteral("libmpich_dbg.so"));
    QSignalSpy cleared(&system, &KIVMessageQueueSystem::clearViews);
    system.clear();
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(system.messageQueueDllName(), QStringLiteral("libmpich_dbg.so"));
    system.setMessageQueueDllName(QString());
    QVERIFY(system.messageQueueDllName().isNull());
}

void TestKIVMessageQueueSystem::registeredViewsAreClearedAndLeaveWhenDeleted()
{
    KIVMessageQueueSystem system;
    auto dialog = std::make_unique<MessageQueueDialog>(nullptr);
    system.registerView(dialog.get());
    // Registering the same dialog again, or a null one, must leave a single entry.
    system.registerView(dialog.get());
    system.registerView(nullptr);
    QCOMPARE(system.views(), QList<MessageQueueDialog *>{dialog.get()});
    QCOMPARE(system.parentWindow(), dialog.get());
    dialog.reset();
    QVERIFY(system.views().isEmpty());
    // The dialog is already destroyed here, so a pointer still held by the system would be used
    // after its deletion.
    system.clear();
}

// The expected order is the bare names first, then all names again under each directory, the Cray
// directories before the MPI path. Among the names, the queue DLL precedes the reported one, and
// the MPI names come last.
void TestKIVMessageQueueSystem::libraryList_data()
{
    QTest::addColumn<QString>("queueDll");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QStringList>("mpiNames");
    QTest::addColumn<QStringList>("cray");
    QTest::addColumn<QString>("mpiPath");
    QTest::addColumn<QStringList>("expected");
    // A null string stands for a variable that is not set, in contrast to the empty string in the
    // second row.
    const QString unset;
    QTest::newRow("names then directories")
            << unset << QString() << QStringList {"a.so", "b.so"} << QStringList {"/x", "/y"}
            << "/opt/mpi/lib"
            << QStringList {"a.so", "b.so", "/x/a.so", "/x/b.so", "/y/a.so", "/y/b.so",
                            "/opt/mpi/lib/a.so", "/opt/mpi/lib/b.so"};
    // The empty name counts as a name: it stays at the head and joins with the directory to "/p/".
    QTest::newRow("set empty heads the list")
            << QString("") << QString() << QStringList {"a.so"} << QStringList() << "/p"
            << QStringList {"", "a.so", "/p/", "/p/a.so"};
    // The full path is tried once as given; below a directory only its last part is used, so
    // /usr/lib/libq.so becomes /p/libq.so.
    QTest::newRow("full path tried by file name")
            << "/usr/lib/libq.so" << "libr.so" << QStringList() << QStringList() << "/p"
            << QStringList {"/usr/lib/libq.so", "libr.so", "/p/libq.so", "/p/libr.so"};
    // An empty directory is not skipped: joining it to "a.so" with a slash gives "/a.so".
    QTest::newRow("empty path is the root")
            << unset << QString() << QStringList {"a.so"} << QStringList() << QString()
            << QStringList {"a.so", "/a.so"};
    // A directory that already ends in a slash gets no second one, so "/x/" gives "/x/a.so".
    QTest::newRow("directory with its slash kept")
            << unset << QString() << QStringList {"a.so"} << QStringList {"/x/"} << "/p/"
            << QStringList {"a.so", "/x/a.so", "/p/a.so"};
    // Directories alone yield nothing, since entries come from names.
    QTest::newRow("no names at all")
            << unset << QString() << QStringList() << QStringList {"/x"} << "/p"
            << QStringList();
}

void TestKIVMessageQueueSystem::libraryList()
{
    QFETCH(QString, queueDll);
    QFETCH(QString, reported);
    QFETCH(QStringList, mpiNames);
    QFETCH(QStringList, cray);
    QFETCH(QString, mpiPath);
    QFETCH(QStringList, expected);
    QCOMPARE(KIVMessageQueueSystem::makeLibraryList(queueDll, reported, mpiNames, cray, mpiPath),
             expected);
}

void TestKIVMessageQueueSystem::requestNamesTheLibrariesFromTheEnvironment()
{
    qputenv("CRAY_LD_LIBRARY_PATH", "/x:/y");
    qputenv("STRIX_QUEUE_DLL", "");
    // The cache has to go after the variables are set, or the lookup could still return the values
    // read before.
    discardEnvCache();
    setMpi({"a.so"}, "/opt/mpi/lib");
    mFixture->backend.setMessageQueueAnswers({{ranks("0-3"), loaded({}, {})}});
    KIVMessageQueueSystem system;
    system.setMessageQueueDllName(QStringLiteral("libdbg.so"));
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    system.update(ranks("0-3"));
    const auto sent = mFixture->backend.sentNamed(QStringLiteral("get messages"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    // Three names (the empty one, libdbg.so and a.so) in four places (bare, /x, /y and the MPI
    // path) make twelve entries.
    const QStringList expected {"", "libdbg.so", "a.so", "/x/", "/x/libdbg.so", "/x/a.so",
                                "/y/", "/y/libdbg.so", "/y/a.so", "/opt/mpi/lib/",
                                "/opt/mpi/lib/libdbg.so", "/opt/mpi/lib/a.so"};
    QCOMPARE(system.libraryList(), expected);
    // The list the system keeps and the one the back end received must be the same, as the first
    // is what a warning can show.
    QCOMPARE(sent.first().parameters.value(QStringLiteral("search path")).toStringList(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
}

void TestKIVMessageQueueSystem::answersMerge()
{
    setMpi({"a.so"}, "/p");
    const Message send = ScriptedBackend::queueEntry(Message::Send, "world", 0, 1, 7);
    const Message receive = ScriptedBackend::queueEntry(Message::Receive, "split", 2, 3, 8);
    // Both groups name "split" with different ranks, and the same send is in both answers, so the
    // merge rules for communicators and for messages show separately.
    mFixture->backend.setMessageQueueAnswers(
            {{ranks("0-1"), loaded({{"world", 4, "0-3"}, {"split", 2, "0-1"}}, {send})},
             {ranks("2-3"), loaded({{"split", 2, "2-3"}, {"other", 1, "3"}}, {receive, send})}});
    KIVMessageQueueSystem system;
    QSignalSpy updated(&system, &KIVMessageQueueSystem::updateViews);
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    system.update(ranks("0-3"));
    // The answers arrive through the event loop, so the gather is still open when update()
    // returns.
    QVERIFY(system.isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(updated.size(), 1);
    // Communicators keep the order in which they were first named, and "split" is listed once.
    QCOMPARE(system.communicators(), (QStringList {"world", "split", "other"}));
    // The first answer naming a communicator gives its ranks.
    QCOMPARE(system.commRanks().value("split"), ranks("0-1"));
    QCOMPARE(system.commRanks().value("other"), ranks("3"));
    // Messages are appended without removing duplicates: one from the first answer and two from
    // the second. Index 1 is therefore the receive with tag 8.
    QCOMPARE(system.allMessages().size(), 3);
    QCOMPARE(system.allMessages().at(1).tag, 8);
    const auto views = updated.first();
    QCOMPARE(views.at(0).toStringList(), system.communicators());
    QCOMPARE(views.at(2).value<MessageList>().size(), 3);
    QVERIFY(!system.isBusy());
}

void TestKIVMessageQueueSystem::libraryThatFailsWarnsForEveryAnswer_data()
{
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    // The text names the first library of the list, while the details give the whole list, one
    // entry per line, including those under /p.
    QTest::newRow("named") << QStringList {"a.so", "b.so"}
                           << "The message queue debugging library <tt>a.so</tt> failed to load"
                           << "a.so\nb.so\n/p/a.so\n/p/b.so";
    // The back end's name is shown as written, never read as markup; the
    // details are plain text.
    QTest::newRow("markup") << QStringList {"<i>q&r.so"}
                            << "The message queue debugging library <tt>&lt;i&gt;q&amp;r.so</tt> "
                               "failed to load"
                            << "<i>q&r.so\n/p/<i>q&r.so";
    // In the rich text the line break turns into a br element; in the plain details it remains a
    // real line break.
    QTest::newRow("line break") << QStringList {"q\nr.so"}
                                << "The message queue debugging library <tt>q<br />r.so</tt> "
                                   "failed to load"
                                << "q\nr.so\n/p/q\nr.so";
    QTest::newRow("none named") << QStringList()
                                << "Strix Debugger could not find a message queue debugging "
                                   "library to load on the remote machine."
                                << QString();
}

void TestKIVMessageQueueSystem::libraryThatFailsWarnsForEveryAnswer()
{
    QFETCH(QStringList, libraries);
    QFETCH(QString, text);
    QFETCH(QString, details);
    setMpi(libraries, "/p");
    const Message send = ScriptedBackend::queueEntry(Message::Send, "world", 2, 1);
    // Only ranks 0-1 report a failure, yet two boxes are expected: once the library has failed,
    // the good answer from ranks 2-3 warns as well.
    mFixture->backend.setMessageQueueAnswers(
            {{ranks("0-1"), notLoaded()}, {ranks("2-3"), loaded({{"world", 4, "0-3"}}, {send})}});
    KIVMessageQueueSystem system;
    QSignalSpy updated(&system, &KIVMessageQueueSystem::updateViews);
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    QStringList texts;
    QStringList detailTexts;
    QStringList titles;
    // Every box that comes up is read and answered, also one that opens
    // while another waits.
    QTimer answerer;
    answerer.setInterval(20);
    // The timer keeps firing while a modal box is up, which is how the boxes are closed without a
    // user.
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box may still be the active one at the next tick; without the property it would be
        // recorded twice and the count of two would be wrong.
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        texts << box->text();
        detailTexts << box->detailedText();
        titles << box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    // Started before update(), so it is already running whenever the first box opens.
    answerer.start();
    system.update(ranks("0-3"));
    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    // Compares the beginning only, so the rest of the message may vary.
    QVERIFY(texts.first().startsWith(text));
    QCOMPARE(texts.at(1), texts.first());
    QCOMPARE(detailTexts.first(), details);
    QCOMPARE(titles.first(), QStringLiteral("Message Queue Debugging Library"));
    QVERIFY(system.isMessageQueueLibraryFailed());
    // The later answer's data is dropped.
    QVERIFY(system.allMessages().isEmpty());
    QCOMPARE(updated.size(), 0);
}

void TestKIVMessageQueueSystem::gatherThatSendsNothingEndsAtOnce_data()
{
    QTest::addColumn<bool>("validMpi");
    QTest::addColumn<QString>("asked");
    QTest::newRow("no MPI implementation") << false << "0-3";
    QTest::newRow("ranks outside the job") << true << "10-11";
}

void TestKIVMessageQueueSystem::gatherThatSendsNothingEndsAtOnce()
{
    QFETCH(bool, validMpi);
    QFETCH(QString, asked);
    if (validMpi)
        setMpi({"a.so"}, "/p");
    KIVMessageQueueSystem system;
    MessageQueueDialog dialog(nullptr);
    system.registerView(&dialog);
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    QSignalSpy updated(&system, &KIVMessageQueueSystem::updateViews);
    // Goes through the dialog instead of calling update() directly, because the dialog takes the
    // lock and shows the wait window that are checked below.
    dialog.updateView(ranks(asked));
    // Compared without waiting: with nothing to send, the end is signalled before updateView()
    // returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(updated.size(), 0);
    QVERIFY(!system.isBusy());
    // The dialog let go of its lock and its wait window.
    QVERIFY(!Morphable::isProcessControlLockedOut());
    QVERIFY(!dialog.waitWindow()->isVisible());
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("get messages")).isEmpty());
}

void TestKIVMessageQueueSystem::cancelEndsWithoutViews()
{
    setMpi({"a.so"}, "/p");
    mFixture->backend.setMessageQueueAnswers({{ranks("0-3"), loaded({{"world", 4, "0-3"}}, {})}});
    // Keeps the answers back, so that the cancel reaches a gather that is still waiting.
    mFixture->backend.setHoldAnswers(true);
    KIVMessageQueueSystem system;
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    QSignalSpy updated(&system, &KIVMessageQueueSystem::updateViews);
    system.update(ranks("0-3"));
    QVERIFY(system.isBusy());
    system.cancelUpdate();
    // The cancel itself ends the gather, without waiting for the back end to confirm.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!mFixture->backend.sentNamed(QStringLiteral("cancel")).isEmpty());
    mFixture->backend.setHoldAnswers(false);
    // Now the late answers are let through, and the wait below gives the event loop time to
    // deliver them. They must neither update the views nor signal a second end.
    mFixture->backend.release();
    QTest::qWait(50);
    QCOMPARE(updated.size(), 0);
    QCOMPARE(finished.size(), 1);
}

void TestKIVMessageQueueSystem::malformedAnswersDoNotBreakTheGather()
{
    setMpi({"a.so"}, "/p");
    // A rank set that does not parse, entries of unknown type and ranks
    // outside the job.
    const Message odd = ScriptedBackend::queueEntry(7, "world", 99, -5);
    mFixture->backend.setMessageQueueAnswers(
            {{ranks("0-3"), loaded({{"world", 4, "0-x,,"}}, {odd})}});
    KIVMessageQueueSystem system;
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    system.update(ranks("0-3"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    // The communicator is kept although its rank text is unreadable, and the odd message is kept
    // too rather than dropped.
    QCOMPARE(system.communicators(), QStringList {"world"});
    QCOMPARE(system.allMessages().size(), 1);
    // A type word the reader does not know arrives as an unexpected message.
    QCOMPARE(system.allMessages().first().type, int(Message::Unexpected));
}

void TestKIVMessageQueueSystem::exceptionAnswerEndsTheGather()
{
    setMpi({"a.so"}, "/p");
    // One group answers normally and the other with an exception, so the gather has to count the
    // failure as an answer in order to finish.
    mFixture->backend.setMessageQueueAnswers(
            {{ranks("0-1"), loaded({{"world", 4, "0-3"}}, {})},
             {ranks("2-3"), [](const ScriptedBackend::Sent &command) {
                  return QStringList {ScriptedBackend::exceptionText(
                          command.uid, command.nodes, 1000, QStringLiteral("no queues"))};
              }}});
    KIVMessageQueueSystem system;
    QSignalSpy finished(&system, &KIVMessageQueueSystem::finishedUpdate);
    QSignalSpy updated(&system, &KIVMessageQueueSystem::updateViews);
    system.update(ranks("0-3"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY(!system.isBusy());
    // The ranks that answered are kept, the failed ones add nothing.
    QCOMPARE(system.communicators(), QStringList {"world"});
    // Leaves open whether a partly failed gather updates the views, but rules out more than one
    // update.
    QVERIFY(updated.size() <= 1);
}

// The dialogs and message boxes need the application object this macro creates. The moc file is
// included below because a class with Q_OBJECT is defined in this source file instead of a header.
QTEST_MAIN(TestKIVMessageQueueSystem)
#include "tst_kivmessagequeuesystem.moc"
