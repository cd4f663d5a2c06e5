/*
 * Drives the stop boxes of a debugging session through the static SignalMessageBox::signal() and
 * checks what the user sees, what is logged and what goes to the backend. A stop is logged and
 * then, depending on its reason, the settings and interactive mode, opens a box, joins an open box
 * of the same key or waits hidden in a queue. Tests read that state back through openBoxes(),
 * which they share with the code under test, so each must leave the list empty by its end. Rank
 * sets change at once, while rewritten texts and deletions follow from the event loop, hence the
 * many QTRY checks. The session, window and configuration are built anew around each test row.
 */
#include "debugger/control/signalmessagebox.h"
#include "debugger/control/stopboxicons.h"

#include "common/config/tests/configstoretest.h"
#include "common/config/tests/paradigmfixture.h"
#include "common/config/kivconfig.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/control/controlwindowlink.h"
#include "debugger/memory/suppressiondialog.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/processcontrolicons.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/tests/sessionfixture.h"
#include "testing/recordingofflinelog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row; init() and cleanup() run around each row, not just around each slot.
class TestSignalMessageBox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void iconFollowsTheReason_data();
    void iconFollowsTheReason();
    void buttonsShowTheBuiltInPictures();
    void textIsEscapedAndBroken();
    void continueResumesTheRanks();
    void pauseLeavesThemStopped();
    void offlineOnlyRecordsAndGoesOn_data();
    void offlineOnlyRecordsAndGoesOn();
    void threadDataRewritesBoxesAndLogs();
    void mergedStopNamesItsOwnThread();
    void topTextIsTheNewestOpenBox();
    void stopsOfOneKeyMerge();
    void otherStopsQueue();
    void buttonsFollowTheReason_data();
    void buttonsFollowTheReason();
    void neverShownReasonsAreOnlyLogged_data();
    void neverShownReasonsAreOnlyLogged();
    void showAgainSwitchesLaterStops();
    void pauseAllDropsTheOthers();
    void sessionEndDeletesTheBoxes();
    void memoryErrorBoxSuppresses();
    void checkBoxStaysClearOfTheButtons_data();
    void checkBoxStaysClearOfTheButtons();
    void nodeThresholdNotes_data();
    void nodeThresholdNotes();

private:
    QMessageBox *signalAndWait(const CompactSet<int> &stopped, const QString &message,
                               LogStop::StopReason reason);

    // Lives as long as the test object, unlike the members held by unique_ptr, which init()
    // replaces for each row.
    ParadigmSession mParadigm;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<QWidget> mWindow;
    // One directory for the whole run. It is declared before mConfig, so it is destroyed after the
    // configuration whose paths lie in it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    // A stop the box sees as its own, by reason.
    void stop(const QString &ranks, const QString &message, LogStop::StopReason reason);
    QPushButton *button(QMessageBox *box, const QString &text) const;
    QStringList shownTexts() const;
};

// Takes the ranks as text, such as "0-1" or "0,3". The parameter is called stopped here because
// one named ranks would hide the ranks() function that the body calls. The stop names no thread,
// and the last argument asks for the ordinary box, not the memory error form.
void TestSignalMessageBox::stop(const QString &stopped, const QString &message,
                                LogStop::StopReason reason)
{
    SignalMessageBox::signal(mWindow.get(), ranks(stopped),
                             TypesafeIndex<ThreadUniqueIdTag>::INVALID, message, reason, false);
}

// Matches the whole label including its mnemonic ampersand, so "Pause" does not find "&Pause".
// Hidden buttons are found too, which lets tests ask whether Pause All is visible. The result is
// null when no label matches.
QPushButton *TestSignalMessageBox::button(QMessageBox *box, const QString &text) const
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

QStringList TestSignalMessageBox::shownTexts() const
{
    QStringList shown;
    for (SignalMessageBox *box : SignalMessageBox::openBoxes()) {
        if (box->isVisible())
            shown << box->text();
    }
    return shown;
}

// The session comes first, so that it exists before any window or box. The configuration reads its
// system and user settings from paths below mDir.
void TestSignalMessageBox::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
    mWindow = std::make_unique<QWidget>();
    mWindow->show();
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

void TestSignalMessageBox::cleanup()
{
    // Boxes are children of the window, so this deletes any that are left, and the next line
    // checks that a deleted box also takes itself off the open list. A box left on it would be a
    // dangling pointer for the next test.
    mWindow.reset();
    QCOMPARE(SignalMessageBox::openBoxes().size(), 0);
    mConfig.reset();
    mFixture.reset();
    // The process objects go after the fixture and the configuration, so that the next init()
    // starts without the ranks of this row.
    VProcess::destroy();
    VMaster::destroy();
}

// Returns one child box, or null if the stop opened none, so callers check the pointer first. With
// several boxes open the result need not be the new one, which is why the queue tests use
// openBoxes() instead.
QMessageBox *TestSignalMessageBox::signalAndWait(const CompactSet<int> &stopped,
                                                 const QString &message, LogStop::StopReason reason)
{
    SignalMessageBox::signal(mWindow.get(), stopped, TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             message, reason, false);
    // Shown at once, without a loop of its own.
    return mWindow->findChild<SignalMessageBox *>();
}

// The picture in the box and the type in the log are separate columns because they can differ: a
// memory error shows its own picture, yet is logged as Information.
void TestSignalMessageBox::iconFollowsTheReason_data()
{
    QTest::addColumn<int>("reason");
    // The style's message-box icon, or -1 for the memory picture.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("logType");
    QTest::newRow("plugin breakpoint") << int(LogStop::PluginBreakpoint)
                                       << int(QMessageBox::Warning) << int(LogMessage::Warning);
    QTest::newRow("signal") << int(LogStop::Signal) << int(QMessageBox::Warning)
                            << int(LogMessage::Warning);
    QTest::newRow("fatal signal") << int(LogStop::FatalSignal) << int(QMessageBox::Critical)
                                  << int(LogMessage::Critical);
    QTest::newRow("fork") << int(LogStop::Fork) << int(QMessageBox::Information)
                          << int(LogMessage::Information);
    // No breakpoint or tracepoint marker in a box.
    QTest::newRow("user breakpoint") << int(LogStop::UserDefinedBreakpoint)
                                     << int(QMessageBox::Information) << int(LogMessage::Information);
    QTest::newRow("tracepoint") << int(LogStop::Tracepoint) << int(QMessageBox::Information)
                                << int(LogMessage::Information);
    QTest::newRow("memory error") << int(LogStop::MemoryError) << -1
                                  << int(LogMessage::Information);
}

void TestSignalMessageBox::iconFollowsTheReason()
{
    QFETCH(int, reason);
    QFETCH(int, icon);
    QFETCH(int, logType);
    // The spy must exist before the stop is signalled: the message is logged inside signal(), and
    // the count is checked below without running the event loop.
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    QMessageBox *box = signalAndWait(ranks("1"), QStringLiteral("stopped"),
                                     LogStop::StopReason(reason));
    QVERIFY(box && box->isVisible());
    // The pictures are compared as images because QImage compares pixels, while QPixmap offers no
    // such comparison.
    const QPixmap expected = icon == -1 ? QPixmap(memory_xpm)
                                        : QMessageBox::standardIcon(QMessageBox::Icon(icon));
    QVERIFY(!box->iconPixmap().isNull());
    QCOMPARE(box->iconPixmap().toImage(), expected.toImage());
    QCOMPARE(box->windowTitle(), QStringLiteral("Program Stopped"));
    QCOMPARE(logged.size(), 1);
    const LogMessage message = logged.at(0).at(0).value<LogMessage>();
    QCOMPARE(int(message.type()), logType);
    // The log gets the bare message with the ranks beside it. The "Processes" heading belongs to
    // the box's text alone.
    QCOMPARE(message.text(), QStringLiteral("stopped"));
    QCOMPARE(message.ranks(), ranks("1"));
    box->close();
}

// The buttons' pictures are the program's own, whatever the style has.
void TestSignalMessageBox::buttonsShowTheBuiltInPictures()
{
    QMessageBox *box = signalAndWait(ranks("1"), QStringLiteral("stopped"), LogStop::Signal);
    QVERIFY(box);
    // Decoded from the same built-in PNG data that the buttons are expected to use, so a themed
    // icon from the style would fail the comparison.
    QPixmap play;
    QVERIFY(play.loadFromData(continue_data, uint(continue_data_size), "PNG"));
    QPixmap pause;
    QVERIFY(pause.loadFromData(pause_data, uint(pause_data_size), "PNG"));
    // The icons are requested at this same size further down. At any other size QIcon might scale
    // them, and the pixel comparison would no longer be exact.
    QCOMPARE(play.size(), QSize(14, 14));
    QCOMPARE(pause.size(), QSize(14, 14));
    // A missing button gives a null image, which differs from a 14 by 14 picture, so the
    // comparison fails instead of following a null pointer.
    const auto shown = [box, this](const QString &text) {
        QPushButton *found = button(box, text);
        return found ? found->icon().pixmap(QSize(14, 14)).toImage() : QImage();
    };
    QCOMPARE(shown(QStringLiteral("&Continue")), play.toImage());
    QCOMPARE(shown(QStringLiteral("&Pause")), pause.toImage());
    // With a single box this button is hidden, but it already exists and has its icon.
    QCOMPARE(shown(QStringLiteral("Pause &All")), pause.toImage());
    box->close();
}

void TestSignalMessageBox::textIsEscapedAndBroken()
{
    QMessageBox *box = signalAndWait(ranks("0-1"), QStringLiteral("a<b>\nc"),
                                     LogStop::PluginBreakpoint);
    QVERIFY(box);
    // The message's own markup has to appear literally although the box shows rich text: "<b>"
    // becomes "&lt;b&gt;" and the newline becomes "<br>". The &#8203; entities are zero-width
    // spaces, which let a long message wrap before "<" and after ">" without showing a gap.
    QCOMPARE(box->text(), QStringLiteral("<p>Processes 0-1: <br><br>a&#8203;&lt;b&gt;&#8203;<br>c"));
    QCOMPARE(box->textFormat(), Qt::RichText);
    box->close();
}

void TestSignalMessageBox::continueResumesTheRanks()
{
    QString text;
    // Set up before the stop is signalled, so that it is ready when the box appears. The text is
    // copied out because the box is deleted after the click; it is captured by reference and so
    // has to outlive the handler.
    answerNextModal<QMessageBox>(this, [&text](QMessageBox *box) {
        text = box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("&Continue"))
                button->click();
        }
    });
    SignalMessageBox::signal(mWindow.get(), ranks("2-3"), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             QStringLiteral("hit"), LogStop::PluginBreakpoint, false);
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty(), 5000);
    QVERIFY(text.contains(QStringLiteral("hit")));
    // The command goes to the ranks of the stop and no others, here 2 and 3 of the session.
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("play")).first().nodes, ranks("2-3"));
    QTRY_VERIFY_WITH_TIMEOUT(!mWindow->findChild<SignalMessageBox *>(), 5000);
}

void TestSignalMessageBox::pauseLeavesThemStopped()
{
    QMessageBox *box = signalAndWait(ranks("2"), QStringLiteral("hit"), LogStop::PluginBreakpoint);
    QVERIFY(box);
    // Pause is both the default and the escape button, so neither Enter nor Escape can set a
    // stopped program running by accident.
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Pause"));
    QCOMPARE(box->escapeButton(), static_cast<QAbstractButton *>(box->defaultButton()));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!mWindow->findChild<SignalMessageBox *>(), 5000);
    // Checked after the box has gone, when an answer that resumed the ranks would already have
    // been sent.
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty());
}

void TestSignalMessageBox::topTextIsTheNewestOpenBox()
{
    QCOMPARE(SignalMessageBox::topText(), QString());
    // Rank and reason are the same and just the text differs, yet two boxes result: the message is
    // part of what decides whether stops merge.
    for (const char *text : {"first stop", "second stop"})
        SignalMessageBox::signal(mWindow.get(), ranks("1"), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                                 QLatin1String(text), LogStop::PluginBreakpoint, false);
    QList<SignalMessageBox *> boxes = mWindow->findChildren<SignalMessageBox *>();
    QCOMPARE(boxes.size(), 2);
    // The newest box counts even while it waits hidden behind the first, as a second box does in
    // otherStopsQueue().
    QTRY_VERIFY(SignalMessageBox::topText().contains(QLatin1String("second stop")));
    for (SignalMessageBox *box : boxes) {
        if (box->text().contains(QLatin1String("second stop")))
            box->close();
    }
    QTRY_VERIFY(SignalMessageBox::topText().contains(QLatin1String("first stop")));
    // The children are looked up again because the box closed above may be deleted by now, while
    // the earlier list would still hold its pointer.
    for (SignalMessageBox *box : mWindow->findChildren<SignalMessageBox *>())
        box->close();
    QTRY_COMPARE(SignalMessageBox::topText(), QString());
}

// The interactive row is the counter-check: the same stop must then open a box and must not start
// the timer.
void TestSignalMessageBox::offlineOnlyRecordsAndGoesOn_data()
{
    QTest::addColumn<bool>("offline");
    QTest::newRow("interactive") << false;
    QTest::newRow("offline") << true;
}

// Without a user nothing waits for an answer: the stop is logged and the
// run goes on by itself once the session comes to rest.
void TestSignalMessageBox::offlineOnlyRecordsAndGoesOn()
{
    QFETCH(bool, offline);
    configstoretest::CommandLine commandLine;
    commandLine.parser.setInteractive(!offline);
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    IdleWatcher watcher;
    // The watcher is a local object registered in static state, so it has to be unregistered
    // before this function returns.
    OfflineSupport::setIdleWatcher(&watcher);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    SignalMessageBox::signal(mWindow.get(), ranks("0"), TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             QStringLiteral("hit"), LogStop::PluginBreakpoint, false);
    // The stop is logged in both modes; they differ in the box and in the timer.
    QCOMPARE(logged.size(), 1);
    // Gives a box that might be opened from the event loop the chance to appear before its absence
    // is checked.
    QCoreApplication::processEvents();
    QCOMPARE(mWindow->findChild<SignalMessageBox *>() != nullptr, !offline);
    // The stop by itself must not start the timer. It starts when the watcher reports rest, and
    // then just in offline mode.
    QVERIFY(!support->progressTimer().isActive());
    emit watcher.notRunningIdle();
    QCOMPARE(support->progressTimer().isActive(), offline);
    // A recount before the time-out waits for the next rest.
    emit watcher.busyCountChanged(1, 0, 0);
    QVERIFY(!support->progressTimer().isActive());
    OfflineSupport::setIdleWatcher(nullptr);
    qDeleteAll(SignalMessageBox::openBoxes());
}

void TestSignalMessageBox::threadDataRewritesBoxesAndLogs()
{
    RecordingOfflineLog log(OfflineLog::Immediate);
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    // The log lives on the stack and the support object does not take it over, so it is removed
    // again before the function returns.
    support->addLogNoReparent(&log);
    stop("3", "<what> received SIGUSR1", LogStop::Signal);
    stop("1", "<what> hit", LogStop::UserDefinedBreakpoint);
    // "<what>" stands for whatever stopped. No thread is named here, so it becomes "Process".
    QCOMPARE(log.calls, (QStringList{"stop 3 Process received SIGUSR1", "stop 1 Process hit"}));
    const QList<SignalMessageBox *> boxes = SignalMessageBox::openBoxes();
    QCOMPARE(boxes.size(), 2);
    // A marker text shows which box is written anew: it survives in a box that threadsUpdated()
    // leaves alone. Boxes are listed in the order of their stops, so index 0 is rank 3 and index 1
    // is rank 1.
    for (SignalMessageBox *box : boxes)
        box->setText(QStringLiteral("stale"));
    VProcess *process = VProcess::getVProcessByRank(3);
    QVERIFY(process);
    SignalMessageBox::threadsUpdated(process);
    // Only the box of rank 3 is made again.
    QVERIFY(boxes.at(0)->text().contains(QStringLiteral("Process received SIGUSR1")));
    QCOMPARE(boxes.at(1)->text(), QStringLiteral("stale"));
    // The log's held stop of rank 3 is logged again.
    QCOMPARE(log.calls.size(), 3);
    QCOMPARE(log.calls.last(), QStringLiteral("stop 3 Process received SIGUSR1"));
    // A null process is accepted and logs nothing more: the count stays at 3, made up of the two
    // stops and the one repeat for rank 3.
    SignalMessageBox::threadsUpdated(nullptr);
    QCOMPARE(log.calls.size(), 3);
    QVERIFY(support->removeNoReparentedLog(&log));
    qDeleteAll(SignalMessageBox::openBoxes());
}

// A later stop of the same rank and key in another thread names that
// thread, not the first one's.
void TestSignalMessageBox::mergedStopNamesItsOwnThread()
{
    // Both stops share rank, reason and message template, and differ in thread id and name. The
    // template is what has to match for a merge; the names put into it, "Thread 2" and "Thread 5",
    // do not keep the stops apart.
    const auto threadStop = [](int id, const QString &name) {
        LogStop stop(QStringLiteral("<what> received SIGUSR1"), ranks("3"));
        stop.setStopReason(LogStop::Signal);
        stop.setThreadUniqueId(id);
        stop.setThreadName(name);
        stop.updateTargetText();
        return stop;
    };
    SignalMessageBox::signal(mWindow.get(), threadStop(7, QStringLiteral("Thread 2")),
                             TypesafeIndex<ThreadUniqueIdTag>::INVALID, false);
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    QVERIFY(box->text().contains(QStringLiteral("Thread 2 received SIGUSR1")));
    SignalMessageBox::signal(mWindow.get(), threadStop(9, QStringLiteral("Thread 5")),
                             TypesafeIndex<ThreadUniqueIdTag>::INVALID, false);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    // The pointer from the first stop is still good because merging keeps the box and replaces its
    // contents. The new text comes from the event loop, hence the wait.
    QTRY_VERIFY(box->text().contains(QStringLiteral("Thread 5 received SIGUSR1")));
    QCOMPARE(box->stop().threadUniqueId(), 9);
    // A stop naming no thread keeps the box's.
    SignalMessageBox::addRankSet(ranks("3"), LogStop::Signal);
    // Rewrites the text directly, so the check below tests the result of addRankSet() and not a
    // text left from before it.
    box->updateText();
    QVERIFY(box->text().contains(QStringLiteral("Thread 5 received SIGUSR1")));
    delete box;
}

void TestSignalMessageBox::stopsOfOneKeyMerge()
{
    // Traced through: rank 0 opens the box, rank 3 joins it to make "0,3", and rank 5 makes
    // "0,3,5". The number of open boxes stays at one throughout.
    stop("0", "<what> received SIGUSR1", LogStop::Signal);
    stop("3", "<what> received SIGUSR1", LogStop::Signal);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    // The rank set is up to date as soon as signal() returns, although the text may still show the
    // old ranks.
    QCOMPARE(box->processes(), ranks("0,3"));
    // The text follows from the event loop, once for a burst of merges.
    QTRY_VERIFY(box->text().startsWith(QStringLiteral("<p>Processes 0,3: ")));
    stop("5", "<what> received SIGUSR1", LogStop::Signal);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    QCOMPARE(box->processes(), ranks("0,3,5"));
    QTRY_VERIFY(box->text().startsWith(QStringLiteral("<p>Processes 0,3,5: ")));
    // Ranks added to the first box of a reason.
    SignalMessageBox::addRankSet(ranks("7"), LogStop::Signal);
    // No box for a fork is open, so rank 8 is dropped: it neither joins the signal box nor opens
    // one of its own.
    SignalMessageBox::addRankSet(ranks("8"), LogStop::Fork);
    QCOMPARE(box->processes(), ranks("0,3,5,7"));
    // One box: no place in a queue, no Pause All.
    QCOMPARE(box->positionText(), QString());
    QVERIFY(!button(box, "Pause &All")->isVisible());
    // Merged stops are shown for each rank that stopped.
    QVERIFY(box->text().contains(QStringLiteral("Process received SIGUSR1")));
}

void TestSignalMessageBox::otherStopsQueue()
{
    stop("0", "<what> received SIGUSR1", LogStop::Signal);
    stop("1", "<what> hit breakpoint 1", LogStop::UserDefinedBreakpoint);
    QList<SignalMessageBox *> boxes = SignalMessageBox::openBoxes();
    QCOMPARE(boxes.size(), 2);
    // The position is the place in the queue over its length. Only the first box is shown; the
    // second exists but stays hidden until its turn.
    QCOMPARE(boxes.at(0)->positionText(), QStringLiteral("1/2"));
    QCOMPARE(boxes.at(1)->positionText(), QStringLiteral("2/2"));
    QVERIFY(boxes.at(0)->isVisible());
    QVERIFY(!boxes.at(1)->isVisible());
    QVERIFY(button(boxes.at(0), "Pause &All")->isVisible());
    stop("2", "<what> stopped in fork", LogStop::Fork);
    boxes = SignalMessageBox::openBoxes();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(2)->positionText(), QStringLiteral("3/3"));
    // A new stop also changes the boxes already queued: the first goes from "1/2" to "1/3".
    QCOMPARE(boxes.at(0)->positionText(), QStringLiteral("1/3"));
    // Closing the shown box shows the next.
    button(boxes.at(0), "&Pause")->click();
    // The answered box leaves the open list at once, although the object itself is deleted later.
    // That gap is what the next stop tests.
    QCOMPARE(SignalMessageBox::openBoxes().size(), 2);
    // A stop of the closed box's key, before that box is deleted, gets a
    // box of its own.
    stop("4", "<what> received SIGUSR1", LogStop::Signal);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 3);
    QCOMPARE(SignalMessageBox::openBoxes().last()->processes(), ranks("4"));
    // Takes the extra box away again, which leaves the breakpoint box first and the fork box
    // second.
    delete SignalMessageBox::openBoxes().last();
    QVERIFY(SignalMessageBox::openBoxes().first()->isVisible());
    QVERIFY(SignalMessageBox::openBoxes().first()->text().contains("breakpoint 1"));
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty());
    for (SignalMessageBox *box : SignalMessageBox::openBoxes())
        delete box;
}

// The rows list the buttons for a single box; the test itself adds Pause All where it belongs. A
// fatal signal offers no Continue.
void TestSignalMessageBox::buttonsFollowTheReason_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("exit") << int(LogStop::Exit) << QStringList{"OK"};
    QTest::newRow("fatal signal") << int(LogStop::FatalSignal) << QStringList{"&Pause"};
    QTest::newRow("signal") << int(LogStop::Signal) << QStringList{"&Continue", "&Pause"};
    QTest::newRow("plain stop") << int(LogStop::NoReason) << QStringList{"&Continue", "&Pause"};
}

void TestSignalMessageBox::buttonsFollowTheReason()
{
    QFETCH(int, reason);
    QFETCH(QStringList, buttons);
    stop("1", "stopped", LogStop::StopReason(reason));
    // A second box of another key brings Pause All, but never to an exit.
    stop("2", "other", LogStop::Fork);
    // The first box is the visible one. The buttons of the queued fork box would all count as
    // hidden.
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    QStringList shown;
    for (QAbstractButton *b : box->buttons()) {
        if (b->isVisible())
            shown << b->text();
    }
    // Both lists are sorted because the order of buttons in a message box depends on the platform.
    // For a signal the comparison is between "&Continue", "&Pause" and "Pause &All" on either
    // side, for an exit it is just "OK".
    shown.sort();
    if (reason != LogStop::Exit)
        buttons << "Pause &All";
    buttons.sort();
    QCOMPARE(shown, buttons);
    for (SignalMessageBox *open : SignalMessageBox::openBoxes())
        delete open;
}

void TestSignalMessageBox::neverShownReasonsAreOnlyLogged_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("other") << int(LogStop::Other);
    QTest::newRow("insert breakpoint failed") << int(LogStop::InsertBreakpointFailed);
    QTest::newRow("snapshot") << int(LogStop::Snapshot);
}

// These reasons open no box even in an interactive session with default settings, so the log entry
// is the one trace of the stop.
void TestSignalMessageBox::neverShownReasonsAreOnlyLogged()
{
    QFETCH(int, reason);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    stop("1", "stopped", LogStop::StopReason(reason));
    QCOMPARE(logged.size(), 1);
    QVERIFY(SignalMessageBox::openBoxes().isEmpty());
}

void TestSignalMessageBox::showAgainSwitchesLaterStops()
{
    stop("1", "<what> received SIGUSR1", LogStop::Signal);
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    // Found by object name, so the name is part of what the tests rely on and cannot be changed
    // alone.
    auto *again = box->findChild<QCheckBox *>(QStringLiteral("mShowAgainCheckBox"));
    QVERIFY(again);
    QCOMPARE(again->text(), QStringLiteral("&Always show this window for signals"));
    QVERIFY(again->isChecked());
    again->setChecked(false);
    // The setting changes as soon as the check mark does, without waiting for an answer, and the
    // box that is already open stays.
    QVERIFY(!mConfig->showSignalMessages());
    QVERIFY(box->isVisible());
    box->close();
    QTRY_VERIFY(SignalMessageBox::openBoxes().isEmpty());
    // Another message on another rank, so that a missing box can be put down to the setting and
    // not to a merge.
    stop("2", "<what> received SIGUSR2", LogStop::Signal);
    QVERIFY(SignalMessageBox::openBoxes().isEmpty());
    // Breakpoint boxes have their own switch.
    stop("2", "<what> hit", LogStop::UserDefinedBreakpoint);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    delete SignalMessageBox::openBoxes().first();
}

void TestSignalMessageBox::pauseAllDropsTheOthers()
{
    stop("0", "<what> received SIGUSR1", LogStop::Signal);
    stop("1", "<what> hit", LogStop::UserDefinedBreakpoint);
    stop("2", "<what> forked", LogStop::Fork);
    SignalMessageBox *first = SignalMessageBox::openBoxes().first();
    button(first, "Pause &All")->click();
    // The hidden boxes go together with the one that was answered, and none of their ranks is
    // resumed.
    QTRY_VERIFY(SignalMessageBox::openBoxes().isEmpty());
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty());
    // A later stop of a deleted box's key gets a new box rather than a
    // deleted one.
    stop("3", "<what> hit", LogStop::UserDefinedBreakpoint);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    QCOMPARE(box->processes(), ranks("3"));
    QVERIFY(box->isVisible());
    // An empty position shows that the queue starts afresh and does not count the three boxes
    // dropped before.
    QCOMPARE(box->positionText(), QString());
    delete box;
}

void TestSignalMessageBox::sessionEndDeletesTheBoxes()
{
    ControlWindowLink *link = ControlWindowLink::instance();
    // A plain QObject is enough to stand for the main window. It is destroyed right after the
    // signal, before the event loop runs, so deleting the boxes must not depend on it still being
    // there.
    auto window = std::make_unique<QObject>();
    link->setMainWindow(window.get());
    stop("0", "<what> received SIGUSR1", LogStop::Signal);
    stop("1", "<what> hit", LogStop::UserDefinedBreakpoint);
    emit link->sessionTerminating();
    window.reset();
    QTRY_VERIFY(SignalMessageBox::openBoxes().isEmpty());
    // Nothing merges into the deleted boxes.
    stop("2", "<what> received SIGUSR1", LogStop::Signal);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    QCOMPARE(SignalMessageBox::openBoxes().first()->processes(), ranks("2"));
    delete SignalMessageBox::openBoxes().first();
}

void TestSignalMessageBox::memoryErrorBoxSuppresses()
{
    // The group is local but is made the current one, so that has to be undone before the function
    // returns.
    VProcessGroup group(QStringLiteral("All"), Qt::red);
    group.addProcesses(ranks("0-3"));
    group.setCurrentProcessByIndex(1);
    VProcessGroup::setCurrent(&group);
    mFixture->backend.setHoldAnswers(true);
    LogStop error(QStringLiteral("<what> read past the end"), ranks("2-3"));
    error.setStopReason(LogStop::MemoryError);
    // The last argument selects the memory error form, which the cast below confirms.
    SignalMessageBox::signal(mWindow.get(), error, TypesafeIndex<ThreadUniqueIdTag>::INVALID, true);
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    auto *box = qobject_cast<MemoryErrorMessageBox *>(SignalMessageBox::openBoxes().first());
    QVERIFY(box);
    // The current rank (1) is not in the box: its lowest rank.
    QCOMPARE(box->suppressionRank(), 2);
    auto *suppress = box->findChild<QCheckBox *>(QStringLiteral("mSuppressCheckBox"));
    QVERIFY(suppress);
    QCOMPARE(suppress->text(), QStringLiteral("&Suppress memory errors from this line in future"));
    suppress->setChecked(true);
    int asked = 0;
    // Prepared before the click because the dialog is modal: click() returns once the dialog has
    // been answered, so the count can be checked straight after it.
    answerNextModal<SuppressionDialog>(this, [&asked](SuppressionDialog *dialog) {
        ++asked;
        dialog->reject();
    });
    button(box, "&Pause")->click();
    QCOMPARE(asked, 1);
    // Cancelled: the box stays.
    QVERIFY(box->isVisible());
    QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
    // Without the check mark the same button closes the box, so the user can still get out after
    // cancelling the dialog.
    suppress->setChecked(false);
    button(box, "&Pause")->click();
    QTRY_VERIFY(SignalMessageBox::openBoxes().isEmpty());
    VProcessGroup::setCurrent(nullptr);
}

// The rows cover what can move the check box: a third button in the row, and a new layout after a
// merge. The last column is the object name of the check box to look for, which differs between
// the two forms of the box.
void TestSignalMessageBox::checkBoxStaysClearOfTheButtons_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("memoryErrorForm");
    // A second box queued: Pause All joins the row.
    QTest::addColumn<bool>("queued");
    // A later stop of the same kind merged in: the box's picture and text
    // are made again, and the box lays itself out anew.
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("checkBox");
    QTest::newRow("show again")
            << int(LogStop::Signal) << false << false << false << "mShowAgainCheckBox";
    QTest::newRow("show again, queued") << int(LogStop::UserDefinedBreakpoint) << false << true
                                        << false << "mShowAgainCheckBox";
    QTest::newRow("show again, merged")
            << int(LogStop::Signal) << false << false << true << "mShowAgainCheckBox";
    QTest::newRow("suppress")
            << int(LogStop::MemoryError) << true << false << false << "mSuppressCheckBox";
    QTest::newRow("suppress, merged")
            << int(LogStop::MemoryError) << true << false << true << "mSuppressCheckBox";
}

void TestSignalMessageBox::checkBoxStaysClearOfTheButtons()
{
    QFETCH(int, reason);
    QFETCH(bool, memoryErrorForm);
    QFETCH(bool, queued);
    QFETCH(bool, merged);
    QFETCH(QString, checkBox);
    LogStop stopped(QStringLiteral("<what> stopped"), ranks("1"));
    stopped.setStopReason(LogStop::StopReason(reason));
    SignalMessageBox::signal(mWindow.get(), stopped, TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                             memoryErrorForm);
    if (queued)
        stop("2", "<what> forked", LogStop::Fork);
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    // Positions mean little before the window system has shown the box, so the test waits for that
    // and then for the check box to get a size.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    auto *check = box->findChild<QCheckBox *>(checkBox);
    QVERIFY(check);
    QTRY_VERIFY(check->isVisible() && !check->geometry().isEmpty());
    if (merged) {
        // Taking over the template and the reason gives the second stop the same key, so it merges
        // and the ranks 1 and 2 are shown as "1-2".
        LogStop later(stopped.messageTemplate(), ranks("2"));
        later.setStopReason(stopped.stopReason());
        SignalMessageBox::signal(mWindow.get(), later, TypesafeIndex<ThreadUniqueIdTag>::INVALID,
                                 memoryErrorForm);
        QCOMPARE(SignalMessageBox::openBoxes().size(), 1);
        QTRY_VERIFY(box->text().contains(QStringLiteral("1-2")));
    }
    // Laid out now, whatever the box asked for since.
    box->layout()->activate();
    const QImage shown = box->grab().toImage();
    QVERIFY(!shown.isNull());
    // If the variable names a directory, a picture of each row is saved there to look at. The
    // checks do not depend on it.
    const QString dir = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!dir.isEmpty())
        shown.save(dir + QStringLiteral("/signalmessagebox-%1.png").arg(QTest::currentDataTag()));
    // A widget's geometry is relative to its parent, and the check box and the buttons need not
    // share one. Mapping both into the box makes the rectangles comparable.
    const auto inBox = [box](const QWidget *widget) {
        return QRect(widget->mapTo(box, QPoint(0, 0)), widget->size());
    };
    const QRect checkArea = inBox(check);
    QVERIFY(box->rect().contains(checkArea));
    // The whole text shows: the box is wide enough for it.
    QVERIFY(check->width() >= check->sizeHint().width());
    int visibleButtons = 0;
    for (QAbstractButton *button : box->buttons()) {
        // A hidden Pause All has no meaningful place in the layout, so it is neither measured nor
        // counted.
        if (!button->isVisible())
            continue;
        ++visibleButtons;
        QVERIFY2(!checkArea.intersects(inBox(button)), qPrintable(button->text()));
        // Below the check box, so that a click on a button reaches it.
        QVERIFY(inBox(button).top() >= checkArea.bottom());
        // Aims at the top edge of the button, where an overlapping check box would take the click
        // first. At a height of 24 the centre is 11 rows below the top and 24 / 2 - 1 = 11 is
        // taken off, which gives the topmost row.
        const QPoint top = inBox(button).center() - QPoint(0, button->height() / 2 - 1);
        QCOMPARE(box->childAt(top), button);
    }
    // Continue and Pause, plus Pause All when a second box is queued.
    QCOMPARE(visibleButtons, queued ? 3 : 2);
    qDeleteAll(SignalMessageBox::openBoxes());
}

// A stop of more than one rank brings one note more than a stop of a single rank.
void TestSignalMessageBox::nodeThresholdNotes_data()
{
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<int>("notes");
    QTest::newRow("one rank of four") << "1" << 3;
    QTest::newRow("two ranks of four") << "1-2" << 4;
}

void TestSignalMessageBox::nodeThresholdNotes()
{
    QFETCH(QString, stopped);
    LogStop error(QStringLiteral("<what> over the threshold"), ranks(stopped));
    error.setStopReason(LogStop::MemoryError);
    // This reason is what brings the notes: the second stop below is a memory error too, but does
    // not set it.
    error.setMemoryErrorReason(QStringLiteral("over node memory threshold limit"));
    SignalMessageBox::signal(mWindow.get(), error, TypesafeIndex<ThreadUniqueIdTag>::INVALID, false);
    SignalMessageBox *box = SignalMessageBox::openBoxes().first();
    QVERIFY(box->text().contains(QStringLiteral("<hr>Notes:\n<ol>")));
    QTEST(int(box->text().count(QStringLiteral("<li>"))), "notes");
    // Deleted before the next stop, since first() would otherwise return this box again.
    delete box;
    // Any other memory error has no notes.
    LogStop plain(QStringLiteral("<what> freed twice"), ranks(stopped));
    plain.setStopReason(LogStop::MemoryError);
    SignalMessageBox::signal(mWindow.get(), plain, TypesafeIndex<ThreadUniqueIdTag>::INVALID, false);
    QVERIFY(!SignalMessageBox::openBoxes().first()->text().contains(QStringLiteral("Notes")));
    delete SignalMessageBox::openBoxes().first();
}

// The boxes are widgets, and this main function sets up the application object they need. The moc
// file is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(TestSignalMessageBox)
#include "tst_signalmessagebox.moc"
