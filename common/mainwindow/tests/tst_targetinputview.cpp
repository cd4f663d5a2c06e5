/*
 * Feeds typed lines, files and end-of-input to a TargetInputView and checks the texts it reports
 * through inputReceived. A fresh view, task manager, process group and scripted host are built
 * before each test and taken down in a fixed order afterwards. Files are read by tasks, so their
 * echoes come later than the call; tests wait until no echo is pending before they compare.
 * Whatever is sent while a read is running queues behind it, which keeps the echoes in the order
 * the user gave the input.
 */
#include "common/config/kivconfig.h"
#include "common/mainwindow/targetinputview.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

// A minimal tool that reports its logic as initialised. Its friendly name is the one that appears
// in the messages expected further down.
class InputTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    QString getFriendlyName() const override { return QStringLiteral("Strix"); }
    bool isLogicInitialised() const override { return true; }
};

// Returns null when no child has this type and name, so a caller has to check the result where the
// widget might be missing.
template<typename T> T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

class tst_TargetInputView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widgets();
    void historyWalksUpAndDown();
    void resendFromHistoryContinuesFromThere();
    void emptyLineSendsNewline();
    void nothingWithoutCurrentGroup();
    void endOfInput();
    void emptyFileEchoesHeadingAndRules();
    void fileContentsEchoed_data();
    void fileContentsEchoed();
    void largeFileEchoedInPieces_data();
    void largeFileEchoedInPieces();
    void unreadableFileReported_data();
    void unreadableFileReported();
    void inputKeepsTheUsersOrder_data();
    void inputKeepsTheUsersOrder();
    void viewDestroyedWhileReading_data();
    void viewDestroyedWhileReading();
    void notes_data();
    void notes();
    void disablingClearsTheLine();

private:
    void type(const QString &text);
    QStringList echoes() const;
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    void waitForEchoes();

    // Members are destroyed in reverse order, so the spy and the view go before the group, the
    // task manager and the configuration even where cleanup() has not reset them.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<InputTool> mTool;
    std::unique_ptr<ScriptedLaunchHost> mHost;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<BackgroundTaskManager> mTasks;
    std::unique_ptr<VProcessGroup> mGroup;
    std::unique_ptr<TargetInputView> mView;
    std::unique_ptr<QSignalSpy> mSpy;
    // Owned by mView and valid only while that view lives; init() looks it up again for each test.
    QLineEdit *mLine = nullptr;
};

// QtTest calls this before every test function and again for every data row, so history, echoes
// and running reads never carry over.
void tst_TargetInputView::init()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    mTool = std::make_unique<InputTool>();
    // The tool is registered by plain pointer and stays owned by mTool, so cleanup() has to clear
    // the registration before it destroys the tool.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(mTool.get());
    mHost = std::make_unique<ScriptedLaunchHost>();
    mConfig = std::make_unique<KIVConfig>(mGlobals->scratchPath() + QStringLiteral("/system"),
                                          mGlobals->scratchPath() + QStringLiteral("/user"));
    mGroup = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor(Qt::black));
    // The new group must be the current one, because typed lines are dropped when there is no
    // current group. Nearly every test below rests on this.
    QCOMPARE(VProcessGroup::getCurrent(), mGroup.get());
    mTasks = std::make_unique<BackgroundTaskManager>();
    mView = std::make_unique<TargetInputView>(nullptr, nullptr);
    mView->setTaskManager(mTasks.get());
    // The spy records only what is emitted after this point, so it is attached before any input is
    // given.
    mSpy = std::make_unique<QSignalSpy>(mView.get(), &TargetInputView::inputReceived);
    mLine = child<QLineEdit>(mView.get(), "pInputL");
    QVERIFY(mLine);
}

void tst_TargetInputView::cleanup()
{
    // The order matters: the spy goes before the view it watches, and the view before the task
    // manager that runs its reads.
    mSpy.reset();
    mView.reset();
    // Reads cancelled with a view still end in their runner.
    QTRY_VERIFY_WITH_TIMEOUT(mTasks->numTasks() == 0, 5000);
    // The manager is destroyed only after its task count has reached 0, so no read is still
    // running in it.
    mTasks.reset();
    mGroup.reset();
    mConfig.reset();
    mHost.reset();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    mTool.reset();
    mGlobals.reset();
}

// Replaces whatever the line holds and presses Return, so the text takes the same path as a user's
// input, history included.
void tst_TargetInputView::type(const QString &text)
{
    mLine->setText(text);
    QTest::keyClick(mLine, Qt::Key_Return);
}

// Gives the first argument of each signal so far, in order of emission. It is a snapshot; echoes
// that arrive later need another call.
QStringList tst_TargetInputView::echoes() const
{
    QStringList texts;
    for (const QList<QVariant> &arguments : *mSpy)
        texts.append(arguments.at(0).toString());
    return texts;
}

// Returns a null string if the file cannot be opened, so callers check isEmpty(). The file is
// closed on return, which means the bytes are written out before a test sends the file.
QString tst_TargetInputView::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = mGlobals->scratchPath() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Runs the event loop while it waits, which lets finished reads deliver their text. After 5
// seconds it fails the test, but the macro returns only from this helper.
void tst_TargetInputView::waitForEchoes()
{
    QTRY_VERIFY_WITH_TIMEOUT(!mView->isEchoPending(), 5000);
}

void tst_TargetInputView::widgets()
{
    QCOMPARE(mView->objectName(), QStringLiteral("TargetInputView"));
    QCOMPARE(mView->windowTitle(), QStringLiteral("Target Input"));
    auto *button = child<QPushButton>(mView.get(), "ContextMenuButton");
    QVERIFY(button && button->menu());
    QCOMPARE(button->text(), QStringLiteral("&More"));
    QStringList entries;
    // Separators become "-" so that their place in the menu is compared along with the entries.
    for (QAction *action : button->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(entries,
             QStringList({QStringLiteral("Send input from &file..."), QStringLiteral("-"),
                          QStringLiteral("Send &EOF")}));
    // The buddy link lets the label's shortcut key move the focus to the input line.
    QCOMPARE(child<QLabel>(mView.get(), "textLabel1")->buddy(), mLine);
}

void tst_TargetInputView::historyWalksUpAndDown()
{
    type(QStringLiteral("A"));
    type(QStringLiteral("B"));
    QCOMPARE(echoes(), QStringList({QStringLiteral("A\n"), QStringLiteral("B\n")}));
    QVERIFY(mLine->text().isEmpty());

    // Sending leaves the position past the last entry, so the first Up gives B and the second A. A
    // third stays on A, as there is nothing older. Down returns to B and then stays there; it does
    // not go on to an empty line.
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("A"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("A"));
    QTest::keyClick(mLine, Qt::Key_Down);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
    QTest::keyClick(mLine, Qt::Key_Down);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
}

void tst_TargetInputView::resendFromHistoryContinuesFromThere()
{
    type(QStringLiteral("A"));
    type(QStringLiteral("B"));
    type(QStringLiteral("C"));
    // The history is A, B, C at indexes 0 to 2. Two steps up lead to C and then to B at index 1,
    // and that B is sent again.
    QTest::keyClick(mLine, Qt::Key_Up);
    QTest::keyClick(mLine, Qt::Key_Up);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
    QTest::keyClick(mLine, Qt::Key_Return);
    QCOMPARE(mView->history(),
             QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                          QStringLiteral("B")}));
    // The position moved one on from the entry it stood at, not to the end.
    QCOMPARE(mView->historyPosition(), 2);
    // Down moves from index 2 to index 3, the B that was just appended, and so passes over C at
    // index 2.
    QTest::keyClick(mLine, Qt::Key_Down);
    QCOMPARE(mLine->text(), QStringLiteral("B"));
}

void tst_TargetInputView::emptyLineSendsNewline()
{
    // An empty line is input as well: it echoes a bare newline and adds one empty entry, so the
    // history is a list of one empty string and not an empty list.
    type(QString());
    QCOMPARE(echoes(), QStringList(QStringLiteral("\n")));
    QCOMPARE(mView->history(), QStringList(QString()));
}

void tst_TargetInputView::nothingWithoutCurrentGroup()
{
    // Destroying the current group leaves none current. Return then sends nothing, records nothing
    // and keeps the typed text in the line, so it is not lost.
    mGroup.reset();
    QVERIFY(!VProcessGroup::getCurrent());
    type(QStringLiteral("A"));
    QTest::keyClick(mLine, Qt::Key_Up);
    QVERIFY(mSpy->isEmpty());
    QVERIFY(mView->history().isEmpty());
    QCOMPARE(mLine->text(), QStringLiteral("A"));
    // The end-of-input echo is still given.
    QMetaObject::invokeMethod(mView.get(), "sendEOF");
    QCOMPARE(echoes(), QStringList(QStringLiteral("<EOF>")));
}

void tst_TargetInputView::endOfInput()
{
    auto *button = child<QPushButton>(mView.get(), "ContextMenuButton");
    const QList<QAction *> actions = button->menu()->actions();
    // The last menu entry is Send EOF, as the widgets test establishes; a new entry added after it
    // would change what is triggered here.
    actions.last()->trigger();
    QCOMPARE(echoes(), QStringList(QStringLiteral("<EOF>")));
}

void tst_TargetInputView::emptyFileEchoesHeadingAndRules()
{
    const QString path = mGlobals->scratchPath() + QStringLiteral("/empty.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    mView->sendFile(path);
    waitForEchoes();
    const QString rule(44, QLatin1Char('-'));
    // An empty file still gives four echoes: the heading, a rule, one empty text for the contents
    // and the closing rule.
    QCOMPARE(echoes(),
             QStringList(
                 {QStringLiteral("Sending contents of \"%1\":").arg(path), rule, QString(), rule}));
}

void tst_TargetInputView::fileContentsEchoed_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("relative");

    QTest::newRow("on this host") << false << false;
    QTest::newRow("on the remote host") << true << false;
    QTest::newRow("relative name") << false << true;
}

void tst_TargetInputView::fileContentsEchoed()
{
    QFETCH(bool, remote);
    QFETCH(bool, relative);
    // The read runs where the portal is: the in-process runner, or the
    // runner behind the remote portal.
    mHost->setActsAsRemote(remote);
    // These two calls act out a connection change. The task manager was built in init(), before
    // the host was switched between local and remote, and has to take up the new setting.
    mTasks->onPortalConnectionAboutToChange();
    mTasks->onPortalConnectionChanged();
    const QString path = writeFile(QStringLiteral("input.txt"), "1 2 3\n4 5 6\n");
    QVERIFY(!path.isEmpty());
    // The relative name leads to the same file from the current directory, so only the heading
    // differs between the rows.
    const QString given = relative ? QDir::current().relativeFilePath(path) : path;
    // Forgets calls made during setup, so the counts below belong to this one sendFile.
    mHost->clearCalls();
    mView->sendFile(given);
    // sendFile returns while the read is still under way. It is counted until its contents have
    // been echoed.
    QCOMPARE(mView->readsInFlight(), 1);
    waitForEchoes();
    // Read by a task on the portal's host, never by a read that waits.
    QCOMPARE(mHost->callCount(QStringLiteral("doThreadTask")), remote ? 1 : 0);
    QCOMPARE(mHost->callCount(QStringLiteral("readFile")), 0);
    const QString rule(44, QLatin1Char('-'));
    // The heading names the file as it was given.
    QCOMPARE(echoes(),
             QStringList({QStringLiteral("Sending contents of \"%1\":").arg(given), rule,
                          QStringLiteral("1 2 3\n4 5 6\n"), rule}));
    QCOMPARE(mView->readsInFlight(), 0);
}

void tst_TargetInputView::largeFileEchoedInPieces_data()
{
    QTest::addColumn<QString>("contents");

    QString lines;
    // Each line is 21 characters long and starts with its own number, so a piece that is lost,
    // repeated or out of place changes the joined text. The total is at least three times the
    // piece limit.
    for (int n = 0; lines.size() < 3 * TargetInputView::EchoPieceSize; ++n)
        lines += QStringLiteral("%1 1.5 2.5 3.5\n").arg(n, 8, 10, QLatin1Char('0'));
    QTest::newRow("short lines") << lines;
    // Here the last piece cannot end in a newline, which is why the check on line ends leaves the
    // last piece out.
    QTest::newRow("no final line end") << lines + QStringLiteral("last");
    // One line of characters outside the basic plane: cut between pairs.
    QString wide;
    // Each round adds three UTF-16 units, an x and a surrogate pair, but no line end. A cut made
    // purely by size could therefore fall inside a pair. The extra 7 units push the text beyond
    // two full pieces.
    while (wide.size() < 2 * TargetInputView::EchoPieceSize + 7)
        wide += QString::fromUtf8("x\xF0\x9F\x98\x80");
    QTest::newRow("one long line of surrogate pairs") << wide;
}

void tst_TargetInputView::largeFileEchoedInPieces()
{
    QFETCH(QString, contents);
    const QString path = mGlobals->scratchPath() + QStringLiteral("/large.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents.toUtf8());
    file.close();
    const QString rule(44, QLatin1Char('-'));

    mView->sendFile(path);
    QVERIFY(mView->isEchoPending());
    // A line typed meanwhile is echoed after the file, not inside it.
    type(QStringLiteral("after"));
    QTRY_VERIFY_WITH_TIMEOUT(!mView->isEchoPending(), 5000);

    const QStringList texts = echoes();
    // Heading, two rules and the typed line make four echoes, so more than 5 means the contents
    // came in at least two pieces.
    QVERIFY(texts.size() > 5);
    QCOMPARE(texts.first(), QStringLiteral("Sending contents of \"%1\":").arg(path));
    QCOMPARE(texts.at(1), rule);
    QCOMPARE(texts.at(texts.size() - 2), rule);
    QCOMPARE(texts.last(), QStringLiteral("after\n"));
    // Drops the heading and first rule at the front and the closing rule and typed line at the
    // end. With 7 echoes this leaves the 3 at indexes 2 to 4.
    const QStringList pieces = texts.mid(2, texts.size() - 4);
    QCOMPARE(pieces.join(QString()), contents);
    for (const QString &piece : pieces) {
        QVERIFY(!piece.isEmpty());
        QVERIFY(piece.size() <= TargetInputView::EchoPieceSize);
        // A piece ending in a high surrogate would have its other half at the start of the next
        // piece, and neither could be shown properly.
        QVERIFY(!piece.at(piece.size() - 1).isHighSurrogate());
    }
    // Only the rows made of many short lines pass this test. There each cut must fall after a
    // newline, while the single long line has none to cut at.
    if (contents.count(QLatin1Char('\n')) > 100) {
        for (int i = 0; i + 1 < pieces.size(); ++i)
            QVERIFY(pieces.at(i).endsWith(QLatin1Char('\n')));
    }
}

void tst_TargetInputView::unreadableFileReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("runnerGone");

    // A missing file is known before any read; a directory only when read;
    // a read that cannot start (the remote runner is gone while the
    // connection changes) fails like an unreadable file.
    QTest::newRow("missing") << QStringLiteral("missing.txt") << false << false;
    QTest::newRow("missing, remote") << QStringLiteral("missing.txt") << true << false;
    QTest::newRow("a directory") << QStringLiteral("folder") << false << false;
    QTest::newRow("a directory, remote") << QStringLiteral("folder") << true << false;
    QTest::newRow("no remote runner") << QStringLiteral("input.txt") << true << true;
}

void tst_TargetInputView::unreadableFileReported()
{
    QFETCH(QString, name);
    QFETCH(bool, remote);
    QFETCH(bool, runnerGone);
    mHost->setActsAsRemote(remote);
    mTasks->onPortalConnectionAboutToChange();
    // Without the second call the manager stays in the middle of a connection change and has no
    // remote runner to start the read with.
    if (!runnerGone)
        mTasks->onPortalConnectionChanged();
    // The folder and the file are made for every row; the row's name picks which of them, or
    // neither, is sent.
    QVERIFY(QDir(mGlobals->scratchPath()).mkpath(QStringLiteral("folder")));
    QVERIFY(!writeFile(QStringLiteral("input.txt"), "1 2 3\n").isEmpty());
    const QString path = mGlobals->scratchPath() + QLatin1Char('/') + name;
    mView->sendFile(path);
    // The box is a child of the view and opens without blocking, so it can be found from here once
    // the failure has been reported.
    QTRY_VERIFY_WITH_TIMEOUT(mView->findChild<QMessageBox *>(), 5000);
    QVERIFY(!mView->isEchoPending());
    // Not even the heading is echoed for a file that cannot be read, so the heading has to wait
    // until the read has succeeded.
    QVERIFY(mSpy->isEmpty());
    auto *box = mView->findChild<QMessageBox *>();
    QCOMPARE(box->windowTitle(), QStringLiteral("Cannot open file"));
    QCOMPARE(box->text(),
             QStringLiteral("Strix can't open \"%1\"\nCheck you have permission to access "
                            "this file.")
                 .arg(path));
    box->close();
}

void tst_TargetInputView::inputKeepsTheUsersOrder_data()
{
    // Steps: "file:<name>" sends a file of the scratch directory (below),
    // "line:<text>" types a line, "eof" sends the end of input. All are
    // given at once, before any read has ended.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    const QString rule(44, QLatin1Char('-'));
    // Builds the four echoes of one successfully sent file, so that the rows can join them with
    // typed lines in the expected order.
    const auto sent = [&](const QString &name, const QString &contents) {
        return QStringList {QStringLiteral("Sending contents of \"%1\":").arg(name), rule, contents,
                            rule};
    };
    QTest::newRow("file, line") << QStringList {"file:a.txt", "line:typed"}
                                << sent("a.txt", "alpha\n") + QStringList("typed\n");
    QTest::newRow("file, file") << QStringList {"file:a.txt", "file:b.txt"}
                                << sent("a.txt", "alpha\n") + sent("b.txt", "beta\n");
    QTest::newRow("file, end of input")
        << QStringList {"file:a.txt", "eof"} << sent("a.txt", "alpha\n") + QStringList("<EOF>");
    QTest::newRow("line, file, line")
        << QStringList {"line:first", "file:b.txt", "line:last"}
        << QStringList("first\n") + sent("b.txt", "beta\n") + QStringList("last\n");
    // The missing file adds no echoes and must not hold up the file sent after it; it only leads
    // to a message box.
    QTest::newRow("missing file between reads")
        << QStringList {"file:a.txt", "file:none.txt", "file:b.txt"}
        << sent("a.txt", "alpha\n") + sent("b.txt", "beta\n");
    QTest::newRow("empty file, line") << QStringList {"file:empty.txt", "line:x"}
                                      << sent("empty.txt", QString()) + QStringList("x\n");
}

void tst_TargetInputView::inputKeepsTheUsersOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QVERIFY(!writeFile(QStringLiteral("a.txt"), "alpha\n").isEmpty());
    QVERIFY(!writeFile(QStringLiteral("b.txt"), "beta\n").isEmpty());
    QVERIFY(!writeFile(QStringLiteral("empty.txt"), QByteArray()).isEmpty());
    // Names relative to the scratch directory, so that the headings are short.
    struct CurrentDirectory
    {
        // The directory is restored in a destructor because a failing QVERIFY or QCOMPARE leaves
        // the test early. The current directory belongs to the process and would otherwise stay
        // changed for later tests.
        const QString previous = QDir::currentPath();
        ~CurrentDirectory() { QDir::setCurrent(previous); }
    } restore;
    QVERIFY(QDir::setCurrent(mGlobals->scratchPath()));
    for (const QString &step : qAsConst(steps)) {
        // Both prefixes are five characters long, so mid(5) gives the name or text after either:
        // "file:a.txt" becomes "a.txt".
        if (step.startsWith(QLatin1String("file:")))
            mView->sendFile(step.mid(5));
        else if (step.startsWith(QLatin1String("line:")))
            type(step.mid(5));
        else
            QMetaObject::invokeMethod(mView.get(), "sendEOF");
    }
    waitForEchoes();
    QCOMPARE(echoes(), expected);
    const bool missing = steps.contains(QStringLiteral("file:none.txt"));
    // The box must appear in the row with the missing file and in no other.
    QCOMPARE(mView->findChild<QMessageBox *>() != nullptr, missing);
}

void tst_TargetInputView::viewDestroyedWhileReading_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("typedAfter");

    QTest::newRow("one read") << false << false;
    QTest::newRow("read and a line waiting") << false << true;
    QTest::newRow("remote read and a line waiting") << true << true;
}

void tst_TargetInputView::viewDestroyedWhileReading()
{
    QFETCH(bool, remote);
    QFETCH(bool, typedAfter);
    mHost->setActsAsRemote(remote);
    mTasks->onPortalConnectionAboutToChange();
    mTasks->onPortalConnectionChanged();
    const QString path = writeFile(QStringLiteral("input.txt"), QByteArray(1 << 20, 'x'));
    QVERIFY(!path.isEmpty());
    // Sending the same path twice starts two separate reads. Both are in flight at once; the
    // second does not wait for the first to finish.
    mView->sendFile(path);
    mView->sendFile(path);
    if (typedAfter)
        type(QStringLiteral("after"));
    QCOMPARE(mView->readsInFlight(), 2);
    // Nothing has been echoed yet, not even the typed line, which waits behind the two files.
    QVERIFY(mSpy->isEmpty());
    // The spy goes first here as well. When cleanup() resets both pointers again they are already
    // null, and that does nothing.
    mSpy.reset();
    mView.reset();
    // The reads end in their runner and reach nobody.
    QTRY_VERIFY_WITH_TIMEOUT(mTasks->numTasks() == 0, 5000);
    // Carries out deferred deletions still in the queue, so a late use of the destroyed view shows
    // up in this test and not in a later one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_TargetInputView::notes_data()
{
    QTest::addColumn<int>("capability");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("note");

    // An empty note means that the label has to be hidden, not that it is shown without text.
    const QString hidden;
    QTest::newRow("to processes") << 0 << false << true << hidden;
    QTest::newRow("launcher only")
        << 1 << false << true
        << "Note: Strix can only send input to the mpiexec process with this MPI implementation";
    // While attached, the note about the launcher is dropped even though the capability is the
    // same as in the row before.
    QTest::newRow("launcher only, attached") << 1 << true << true << hidden;
    QTest::newRow("nowhere")
        << 2 << false << false
        << "Strix cannot send input to a program started with this MPI implementation.";
    QTest::newRow("attached")
        << 0 << true << false
        << "Strix cannot send input to a program it has attached to.\nUse the terminal that "
           "started your program to send input (and to see its output).";
}

void tst_TargetInputView::notes()
{
    QFETCH(int, capability);
    QFETCH(bool, attach);
    QFETCH(bool, enabled);
    QFETCH(QString, note);

    // The row's number is cast to the enum, so the rows depend on the enum's numeric values: 0 for
    // the processes, 1 for the launcher only, 2 for nowhere.
    ScriptedLaunchHost::Mpi mpi {QStringLiteral("mpich"), QStringLiteral("MPICH"),
                                 QStringLiteral("/usr/bin/mpiexec"),
                                 MPIVersionInfo::InputLocation(capability)};
    mHost->setImplementations({mpi});
    // This has to be the name of the implementation scripted just above, so that the configuration
    // leads to the capability under test.
    mConfig->setMPIName(QStringLiteral("mpich"));
    mConfig->setMPIEnabled(true);
    mConfig->attachModeEnabled = attach;
    QCOMPARE(TargetInputView::onlySendToMpiRun(), capability == 1 && !attach);

    // isVisible() is true only when the parents are shown too, so without this call the label
    // would never count as visible.
    mView->show();
    mView->morphToInteractiveInputEnabled(enabled);
    auto *label = child<QLabel>(mView.get(), "onlyProcessZeroLabel");
    QCOMPARE(child<QWidget>(mView.get(), "inputContainer")->isEnabled(), enabled);
    QCOMPARE(label->isVisible(), !note.isEmpty());
    // The text of a hidden label does not matter and is not compared.
    if (!note.isEmpty())
        QCOMPARE(label->text(), note);
}

void tst_TargetInputView::disablingClearsTheLine()
{
    // The line is filled without pressing Return, so the text is still unsent when input is
    // switched off; it has to be cleared, not kept for later.
    mLine->setText(QStringLiteral("half typed"));
    mView->morphToInteractiveInputEnabled(false);
    QVERIFY(mLine->text().isEmpty());
}

QTEST_MAIN(tst_TargetInputView)
#include "tst_targetinputview.moc"
