/*
 * Runs a MessageQueueDialog against a scripted backend and checks what the user would see. start()
 * builds the fixture, the process group, the canned answers, the system and the dialog, in that
 * order, and cleanup() takes them down again. A gather begins with updateView() or with showing
 * the window, and its end is seen through finishedUpdate, so the tests set a spy on that signal
 * before they start one. Holding the backend's answers keeps a gather open while its lock and wait
 * window are looked at. Some tests feed the dialog by hand instead, to choose the communicators
 * and entries themselves.
 */
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/control/messagequeuetable.h"
#include "debugger/control/messagequeuewidget.h"

#include "common/launch/mpiversioninfo.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

namespace {

// Only a filled-in value to hand out as the answer to getMPIVersionInfo. The arguments go by
// position, and the long run of flags gives no hint when two are swapped, so count them against
// the constructor when changing one.
MPIVersionInfo mpi()
{
    return MPIVersionInfo(QStringLiteral("mpich"), QStringLiteral("mpich"),
                          QStringLiteral("Test MPI"), "/opt/mpi/bin/mpiexec", "mpirun",
                          {"libq.so"}, "/p", QString(), {}, {}, MPIVersionInfo::InputLocation(0),
                          true, false, false, false, true, true, false, false, false, false, false,
                          true, true, true, false, false, false, false, false, false, false,
                          QString());
}

} // namespace

// The message queue window: its display mode, the lock while it gathers, the
// queue boxes, the communicator list and its queries.
class TestMessageQueueDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void opensOnTheModeForTheGroupSize_data();
    void opensOnTheModeForTheGroupSize();
    void lockStaysUntilTheGatherEnds();
    void everyEndReleasesTheLock_data();
    void everyEndReleasesTheLock();
    void queueBoxesRefillTheTable();
    void communicatorChoiceSetsTheRanks();
    void communicatorNamesShowWhole();
    void groupsModeResetsTheRankOptions();
    void diagramKeysAndHelp();
    void queriesByName();
    void closedWhileFilling_data();
    void closedWhileFilling();

private:
    // Has to run first in a test, since the three pointers below are null until then. Tests call
    // it themselves, and not an init(), because the number of processes differs.
    void start(int processes);
    // A gather of the group's ranks through the system, answered.
    void gather();

    // Declared in the order they are built, so even without cleanup() they would be destroyed the
    // other way round, the dialog first.
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<KIVMessageQueueSystem> mSystem;
    std::unique_ptr<MessageQueueDialog> mDialog;
};

void TestMessageQueueDialog::initTestCase()
{
    // Registers the type under its name, so that Qt can find it by that name at run time when a
    // value travels in a QVariant or a queued call.
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
}

void TestMessageQueueDialog::cleanup()
{
    // The system was given a plain pointer to the dialog, and both work on the fixture's session,
    // so the fixture goes last. Resetting a null pointer does nothing, which lets a test destroy
    // the dialog itself beforehand.
    mDialog.reset();
    mSystem.reset();
    VProcessGroup::destroy();
    mFixture.reset();
}

void TestMessageQueueDialog::start(int processes)
{
    mFixture = std::make_unique<SessionFixture>(processes);
    // Set before the system and the dialog exist, so that the answer is ready whenever one of them
    // asks.
    mFixture->backend.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(mpi()));
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::gray);
    // With 4 processes the text becomes "0-3", with 41 it becomes "0-40".
    all->addProcesses(ranks(QStringLiteral("0-%1").arg(processes - 1)));
    // One entry for each queue, with different ranks and tags, so that a test can tell them apart.
    // Other tests count on these numbers: three rows in all, one Receive from 1 to 0, and 5 as the
    // lowest tag.
    const QList<Message> entries {
            ScriptedBackend::queueEntry(Message::Send, "world", 0, 1, 5),
            ScriptedBackend::queueEntry(Message::Receive, "world", 1, 0, 6),
            ScriptedBackend::queueEntry(Message::Unexpected, "pair", 2, 3, 7)};
    // The range reaches far past the 41 ranks of the largest group used here, so one script serves
    // every test. The lambda runs long after start() has returned, hence it holds its own copy of
    // the entries. It answers with the uid and nodes of the command it was given.
    mFixture->backend.setMessageQueueAnswers(
            {{ranks("0-1000"), [entries](const ScriptedBackend::Sent &command) {
                  return QStringList {ScriptedBackend::messagesText(
                          command.uid, command.nodes, true,
                          {{"world", 4, "0-3"}, {"pair", 2, "2-3"}}, entries)};
              }}});
    mSystem = std::make_unique<KIVMessageQueueSystem>();
    mDialog = std::make_unique<MessageQueueDialog>(nullptr);
    mSystem->registerView(mDialog.get());
}

void TestMessageQueueDialog::gather()
{
    // The spy comes before the update, so that an end reached inside the call would be counted
    // too.
    QSignalSpy finished(mSystem.get(), &KIVMessageQueueSystem::finishedUpdate);
    mDialog->updateView(VProcessGroup::getCurrent()->getMemberRanks());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
}

void TestMessageQueueDialog::opensOnTheModeForTheGroupSize_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("mode");
    // The two sides of the limit: 40 processes still open on the individual processes, 41 open on
    // the groups. The mode is both the index in the combo box and the number of the display mode.
    QTest::newRow("40") << 40 << 0;
    QTest::newRow("41") << 41 << 1;
}

void TestMessageQueueDialog::opensOnTheModeForTheGroupSize()
{
    QFETCH(int, processes);
    QFETCH(int, mode);
    start(processes);
    QSignalSpy finished(mSystem.get(), &KIVMessageQueueSystem::finishedUpdate);
    mDialog->show();
    auto *combo = mDialog->findChild<QComboBox *>(QStringLiteral("mDisplayModeComboBox"));
    // Read before the event loop has run again, so the mode must be chosen during the show itself
    // and not when the answer arrives.
    QCOMPARE(combo->currentIndex(), mode);
    QCOMPARE(int(mDialog->graph()->getDisplayMode()), mode);
    // Showing gathers, after the show.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    // Exactly one command: opening the window must not gather twice.
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("get messages")).size(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Individual Processes (All)"));
    // Checked a second time because the answer has come in since, and it must leave the mode
    // alone.
    QCOMPARE(combo->currentIndex(), mode);
    QVERIFY(mDialog->communicatorsContains(QStringLiteral("pair")));
}

void TestMessageQueueDialog::lockStaysUntilTheGatherEnds()
{
    start(4);
    // With the answers held the gather cannot end by itself, so the lock and the wait window can
    // be checked without a race.
    mFixture->backend.setHoldAnswers(true);
    QSignalSpy finished(mSystem.get(), &KIVMessageQueueSystem::finishedUpdate);
    mDialog->updateView(ranks("0-3"));
    QVERIFY(Morphable::isProcessControlLockedOut());
    QVERIFY(mDialog->waitWindow()->isVisible());
    // Closing the wait window through its frame leaves the gather going.
    mDialog->waitWindow()->close();
    QVERIFY(Morphable::isProcessControlLockedOut());
    mFixture->backend.setHoldAnswers(false);
    mFixture->backend.release();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QVERIFY(!Morphable::isProcessControlLockedOut());
    QVERIFY(!mDialog->waitWindow()->isVisible());
    // One row for each of the three entries scripted in start().
    QCOMPARE(mDialog->table()->rowCount(), 3);

    // With the library failed no lock is taken, yet the gather runs.
    mDialog->setMessageQueueLibraryFailed(true);
    mFixture->backend.setHoldAnswers(true);
    mDialog->updateView(ranks("0-3"));
    QVERIFY(!Morphable::isProcessControlLockedOut());
    // The rows of the first gather are gone as soon as the new one starts, before any answer.
    QCOMPARE(mDialog->table()->rowCount(), 0);
    mFixture->backend.setHoldAnswers(false);
    mFixture->backend.release();
    // The same spy serves both gathers, so the second end makes the count 2.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
}

void TestMessageQueueDialog::everyEndReleasesTheLock_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("answer") << QStringLiteral("answer");
    QTest::newRow("error answer") << QStringLiteral("error answer");
    QTest::newRow("cancel") << QStringLiteral("cancel");
    QTest::newRow("dialog closed") << QStringLiteral("dialog closed");
    QTest::newRow("dialog deleted") << QStringLiteral("dialog deleted");
    QTest::newRow("session ended") << QStringLiteral("session ended");
}

// Shows the window, waits for the lock, ends the gather in the way the row names, and expects the
// lock to be free and the wait window hidden afterwards.
void TestMessageQueueDialog::everyEndReleasesTheLock()
{
    QFETCH(QString, end);
    start(4);
    // Set before the show, because showing starts the gather that is to receive the error.
    if (end == QLatin1String("error answer"))
        mFixture->backend.setExceptionAnswer(QStringLiteral("get messages"), 1,
                                             QStringLiteral("no queues"));
    mFixture->backend.setHoldAnswers(true);
    mDialog->show();
    // Waited for, as the gather starts after show() and the lock may not be taken yet when it
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(Morphable::isProcessControlLockedOut(), 5000);
    if (end == QLatin1String("answer") || end == QLatin1String("error answer")) {
        mFixture->backend.setHoldAnswers(false);
        mFixture->backend.release();
    } else if (end == QLatin1String("cancel")) {
        mDialog->waitWindow()->cancelClicked();
    } else if (end == QLatin1String("dialog closed")) {
        mDialog->close();
    } else if (end == QLatin1String("dialog deleted")) {
        mDialog.reset();
    } else {
        mFixture->session.reset();
    }
    // In the last four ways the answers are still held here, so the lock must come free without
    // the backend's help.
    QTRY_VERIFY_WITH_TIMEOUT(!Morphable::isProcessControlLockedOut(), 5000);
    // Null when the test deleted the dialog itself; there is no wait window to ask then.
    if (mDialog)
        QVERIFY(!mDialog->waitWindow()->isVisible());
}

void TestMessageQueueDialog::queueBoxesRefillTheTable()
{
    start(4);
    gather();
    // Remembered so that the last line can show that the boxes work on the entries already stored:
    // the number of commands sent must not grow.
    const int sent = mFixture->backend.sentNamed(QStringLiteral("get messages")).size();
    // These are check boxes, whatever their object names say. findChild() matches the type as well
    // as the name, and all three can be off together.
    for (const char *name : {"mSendRadioButton", "mReceiveRadioButton", "mUnexpectedRadioButton"})
        mDialog->findChild<QCheckBox *>(QLatin1String(name))->setChecked(false);
    QCOMPARE(mDialog->table()->rowCount(), 0);
    QVERIFY(!mDialog->messageTypeVisibility().value(Message::Receive));
    mDialog->findChild<QCheckBox *>(QStringLiteral("mReceiveRadioButton"))->setChecked(true);
    QCOMPARE(mDialog->table()->rowCount(), 1);
    QVERIFY(mDialog->tableContains(QStringLiteral("Receive"), 1, 0));
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("get messages")).size(), sent);
}

void TestMessageQueueDialog::communicatorChoiceSetsTheRanks()
{
    start(4);
    gather();
    auto *list = mDialog->findChild<QListWidget *>(QStringLiteral("mCommListBox"));
    auto *local = mDialog->findChild<QRadioButton *>(QStringLiteral("mLocalRanks"));
    auto *global = mDialog->findChild<QRadioButton *>(QStringLiteral("mGlobalRanks"));
    // One line for all communicators, then "world" and "pair". The first line is current after a
    // gather, and row 2 is "pair".
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentRow(), 0);
    list->setCurrentRow(2);
    QVERIFY(local->isEnabled());
    local->setChecked(true);
    QVERIFY(mDialog->graph()->localRanks());
    QCOMPARE(mDialog->table()->communicatorFilter(), QStringLiteral("pair"));
    // Local ranks have a meaning only inside one communicator. Going back to the first line
    // therefore disables that option and switches to global ranks, although local was chosen a
    // moment ago.
    list->setCurrentRow(0);
    QVERIFY(!local->isEnabled());
    QVERIFY(global->isChecked());
    // A null filter stands for all communicators.
    QVERIFY(mDialog->table()->communicatorFilter().isNull());
    // Emptied at a gather's start: no current row, all communicators.
    list->setCurrentRow(1);
    list->clear();
    QVERIFY(local->isEnabled());
    QVERIFY(mDialog->table()->communicatorFilter().isNull());
}

// Opened at its own size, the window shows every communicator's name whole,
// the longest too, with no sideways scroll bar.
void TestMessageQueueDialog::communicatorNamesShowWhole()
{
    start(4);
    const QStringList names {QStringLiteral("MPI_COMM_WORLD"),
                             QStringLiteral("MPI COMMUNICATOR 5 CREATE FROM 0 OF MPI_COMM_WORLD")};
    QSignalSpy finished(mSystem.get(), &KIVMessageQueueSystem::finishedUpdate);
    mDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(mDialog.get()));
    // The gather that showing starts is over first.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    // Given straight to the dialog, with no entries, since only the list matters. Were the first
    // gather still open, its answer could put "world" and "pair" in place of these names.
    mDialog->updateView(names, {{names.at(0), ranks("0-3")}, {names.at(1), ranks("2-3")}}, {});
    mDialog->finishedUpdate();
    auto *list = mDialog->findChild<QListWidget *>(QStringLiteral("mCommListBox"));
    QTRY_VERIFY(list->isVisible());
    // Laid out, the viewport holds the widest name and needs no sideways
    // scroll bar.
    QTRY_VERIFY2(list->viewport()->width() >= list->sizeHintForColumn(0),
                 qPrintable(QStringLiteral("%1 < %2").arg(list->viewport()->width())
                                .arg(list->sizeHintForColumn(0))));
    QVERIFY(!list->horizontalScrollBar()->isVisible());
}

void TestMessageQueueDialog::groupsModeResetsTheRankOptions()
{
    start(4);
    auto *combo = mDialog->findChild<QComboBox *>(QStringLiteral("mDisplayModeComboBox"));
    auto *only = mDialog->findChild<QCheckBox *>(
            QStringLiteral("mShowOnlyRanksWithMessagesCheckBox"));
    auto *box = mDialog->findChild<QGroupBox *>(QStringLiteral("ranksGroupBox"));
    // Both options are moved away from the state expected later, otherwise the reset by the groups
    // mode could not be seen.
    only->setChecked(true);
    mDialog->findChild<QRadioButton *>(QStringLiteral("mLocalRanks"))->setChecked(true);
    combo->setCurrentIndex(1);
    QVERIFY(!box->isEnabled());
    QVERIFY(!only->isChecked());
    QVERIFY(mDialog->findChild<QRadioButton *>(QStringLiteral("mGlobalRanks"))->isChecked());
    QCOMPARE(mDialog->graph()->getDisplayMode(), MessageQueueWidget::GroupsMode);
    combo->setCurrentIndex(0);
    QVERIFY(box->isEnabled());
    // Going back enables the box again but does not bring the old choice back.
    QVERIFY(!only->isChecked());
    // The next update gathers every rank in the groups mode.
    combo->setCurrentIndex(1);
    mDialog->updateViewClicked();
    // Waits only until the command is sent; its nodes are all that is checked, so the answer does
    // not matter.
    QTRY_VERIFY(!mFixture->backend.sentNamed(QStringLiteral("get messages")).isEmpty());
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("get messages")).last().nodes,
             ranks("0-3"));
}

void TestMessageQueueDialog::diagramKeysAndHelp()
{
    start(4);
    auto *key = mDialog->findChild<QPushButton *>(QStringLiteral("mDiagramKeyButton"));
    key->click();
    key->click();
    // Each click opens a window of its own, so two are expected. The title picks them out, because
    // the search returns any dialog below the window, and each match adds 1 to the sum.
    const QList<QDialog *> keys = mDialog->findChildren<QDialog *>();
    int shown = 0;
    for (QDialog *dialog : keys)
        shown += dialog->windowTitle() == QStringLiteral("Message Queue Diagram Key");
    QCOMPARE(shown, 2);
    QSignalSpy help(mDialog.get(), &MessageQueueDialog::launchAssistant);
    mDialog->on_buttonBox_helpRequested();
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/message_queues/index.html#message-queues"));
}

void TestMessageQueueDialog::queriesByName()
{
    start(4);
    gather();
    bool contains = false;
    // Calling by name goes through the meta object: invokeMethod() returns false when no invokable
    // method has this name and these argument types. Renaming a method or changing a parameter
    // breaks such callers at run time, not when compiling.
    QVERIFY(QMetaObject::invokeMethod(mDialog.get(), "tableContains", Q_RETURN_ARG(bool, contains),
                                      Q_ARG(QString, "Send"), Q_ARG(int, 0), Q_ARG(int, 1)));
    QVERIFY(contains);
    QVariant data;
    QVERIFY(QMetaObject::invokeMethod(mDialog.get(), "tableData", Q_RETURN_ARG(QVariant, data),
                                      Q_ARG(int, 99), Q_ARG(int, 0)));
    // Row 99 does not exist among three rows; the answer is an invalid QVariant, not an error.
    QVERIFY(!data.isValid());
    QVERIFY(QMetaObject::invokeMethod(mDialog.get(), "sortTableByColumn", Q_ARG(int, 8)));
    // Of the tags 5, 6 and 7 the smallest stands first after sorting by column 8, and it comes
    // back as a number.
    QCOMPARE(mDialog->tableData(0, 8), QVariant(qint64(5)));
    QVERIFY(mDialog->communicatorsContains(QStringLiteral("<All>")));
    // Names are matched whole, so a part of "world" is not found.
    QVERIFY(!mDialog->communicatorsContains(QStringLiteral("wor")));
}

void TestMessageQueueDialog::closedWhileFilling_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("destroy");
    QTest::newRow("hidden") << 300 << false;
    QTest::newRow("destroyed") << 300 << true;
    // Its order still being worked out off the GUI thread.
    QTest::newRow("destroyed while ordering") << 6000 << true;
}

void TestMessageQueueDialog::closedWhileFilling()
{
    QFETCH(int, count);
    QFETCH(bool, destroy);
    start(4);
    MessageList entries;
    // Entry 1 gets type 1 and the ranks 1 and 2, which is the Receive from 1 to 2 looked up at the
    // end. The tags run from 0 to count - 1.
    for (int i = 0; i < count; ++i)
        entries << ScriptedBackend::queueEntry(i % 3, "world", i % 4, (i + 1) % 4, i);
    QSignalSpy finished(mSystem.get(), &KIVMessageQueueSystem::finishedUpdate);
    mDialog->show();
    // The gather that showing starts is over first.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    // At 10 rows a turn, 300 rows take many turns of the event loop, which leaves time to close or
    // destroy the window in between.
    mDialog->table()->setRowsPerTurn(10);
    mDialog->updateView({QStringLiteral("world")}, {{QStringLiteral("world"), ranks("0-3")}},
                        entries);
    mDialog->finishedUpdate();
    // The case is worth testing only if work is left at this point.
    QVERIFY(mDialog->table()->isWorking());
    if (!destroy) {
        // Closing only hides the window; its rows are still made.
        mDialog->close();
        QVERIFY(!mDialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->table()->isWorking(), 20000);
        QCOMPARE(mDialog->table()->rowCount(), count);
        QVERIFY(mDialog->tableContains(QStringLiteral("Receive"), 1, 2));
        return;
    }
    mDialog.reset();
    // A worker's late answer and the table's pending turns go nowhere.
    QThreadPool::globalInstance()->waitForDone();
    // The pool is drained first, so that whatever the workers posted is already in the event queue
    // when it is delivered here, with the dialog gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Provides main() with an application object for the widgets. The generated file is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestMessageQueueDialog)
#include "tst_messagequeuedialog.moc"
