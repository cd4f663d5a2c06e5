/*
 * Runs function searches through the find dialog, with a scripted back end standing in for the
 * debugger and a small hand-filled tags index beside it. Each test sets the scripted answer,
 * starts a search, checks what was sent while the dialog still waits, and then spins the event
 * loop until the result arrives. The outcome is either a jump request, which closes the dialog, or
 * a list left open for choosing. Session and index are rebuilt for every test, and each dialog is
 * a local that borrows the index by raw pointer, so it is gone before cleanup frees the index.
 */
#include "common/projectfiles/findfileorfunction.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/tests/sessionfixture.h"
#include "indexfixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The back end answers "findfunction" with this file and line for every name.
ScriptedBackend::Answer answerWith(const QString &file, int line)
{
    // File and line are captured by value because the back end calls this after answerWith has
    // returned.
    return [file, line](const ScriptedBackend::Sent &command) {
        const QString name = command.parameters.value(QStringLiteral("function")).toString();
        return QStringList {ScriptedBackend::positionText(command.uid, command.nodes, file, line,
                                                          name)};
    };
}

// The back end places every function in "/src/<name>.c" at line 7.
QStringList answerPerName(const ScriptedBackend::Sent &command)
{
    const QString name = command.parameters.value(QStringLiteral("function")).toString();
    return {ScriptedBackend::positionText(command.uid, command.nodes,
                                          QStringLiteral("/src/%1.c").arg(name), 7, name)};
}

} // namespace

// The dialog asks the debugger of a scripted session and the index together.
class tst_FindFunction : public IndexTestCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void secondSearchCancelsTheFirst();
    void hiddenDialogStillHearsTheAnswer();

private:
    std::unique_ptr<SessionFixture> mSession;
    std::unique_ptr<RecordingIndex> mIndex;
};

// QtTest runs this before every data row as well as every test function, so no command or tag from
// one row is seen by the next.
void tst_FindFunction::init()
{
    QVERIFY(setUpEnvironment(false));
    mSession = std::make_unique<SessionFixture>(2);
    mIndex = std::make_unique<RecordingIndex>();
    TagsIndex tags;
    tags["/src/solver.c"].insert("compute", entry("compute", 12));
    tags["/src/alpha.c"].insert("alpha", entry("alpha", 3));
    mIndex->addLocalFiles({"/src/solver.c", "/src/alpha.c"}, {"/src/solver.c", "/src/alpha.c"});
    mIndex->setTagsIndex(tags);
}

// Takes things down in the reverse order of init: index, session, the process singletons, then the
// environment.
void tst_FindFunction::cleanup()
{
    mIndex.reset();
    mSession.reset();
    VProcess::destroy();
    VMaster::destroy();
    tearDownEnvironment();
}

void tst_FindFunction::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answerFile");
    QTest::addColumn<int>("answerLine");
    QTest::addColumn<int>("jumpLine"); // -1: the list stays open
    QTest::addColumn<QString>("status");

    QTest::newRow("debugger and index name one file") << "compute" << "/src/solver.c" << 14 << 14
                                                       << "2 Matches Found";
    QTest::newRow("debugger names another file") << "compute" << "/elsewhere/solver.c" << 14 << -1
                                                  << "2 Matches Found";
    QTest::newRow("unknown to the debugger (line 0)") << "compute" << "/src/zzz.c" << 0 << 12
                                                      << "1 Match Found";
    QTest::newRow("known to the debugger only") << "main" << "/src/main.c" << 5 << 5
                                                << "1 Match Found";
    QTest::newRow("unknown everywhere") << "nothing" << "/src/zzz.c" << 0 << -1
                                        << "0 Matches Found";
}

void tst_FindFunction::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, answerFile);
    QFETCH(int, answerLine);
    QFETCH(int, jumpLine);
    QFETCH(QString, status);
    ScriptedBackend &backend = mSession->backend;
    backend.setAnswer(CMD_FIND_FUNCTION, answerWith(answerFile, answerLine));

    FindFileOrFunction dialog(mIndex.get(), nullptr);
    // The spy records only what is emitted after it is connected, so it has to exist before the
    // search.
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText(text);
    dialog.show();
    dialog.search();

    // The question goes to the first ready process's debugger.
    const QList<ScriptedBackend::Sent> asked = backend.sentNamed(CMD_FIND_FUNCTION);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().target, XML_TARGET_DEBUGGER);
    QCOMPARE(asked.first().nodes.toString(), QStringLiteral("0"));
    QVERIFY(asked.first().responseExpected);
    QCOMPARE(asked.first().parameters.value(QStringLiteral("function")).toString(), text);
    // No event loop has run since search(), so the dialog must still be waiting, with an empty
    // list.
    QVERIFY(dialog.isWaiting());
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Please Wait..."));
    QCOMPARE(dialog.treeWidget()->topLevelItemCount(), 0);
    QVERIFY(QApplication::overrideCursor());

    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWaiting(), 5000);
    // The override cursor is application-wide; one left behind would also show up in the following
    // tests.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::overrideCursor() == nullptr, 5000);
    QCOMPARE(dialog.statusLabel()->text(), status);
    QCOMPARE(jump.size(), jumpLine < 0 ? 0 : 1);
    QCOMPARE(dialog.isVisible(), jumpLine < 0);
    // first() needs a non-empty list; the size check above guarantees one entry whenever a jump is
    // expected.
    if (jumpLine >= 0)
        QCOMPARE(jump.first().at(1).toInt(), jumpLine);
    const bool any = status != QLatin1String("0 Matches Found");
    QCOMPARE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled(), any);
}

void tst_FindFunction::secondSearchCancelsTheFirst()
{
    ScriptedBackend &backend = mSession->backend;
    backend.setAnswer(CMD_FIND_FUNCTION, &answerPerName);
    // Answers are held back so that the first search is still open when the second one starts.
    backend.setHoldAnswers(true);
    FindFileOrFunction dialog(mIndex.get(), nullptr);
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.show();
    dialog.setSearchText("alpha");
    dialog.search();
    dialog.setSearchText("compute");
    dialog.search();

    const QList<ScriptedBackend::Sent> asked = backend.sentNamed(CMD_FIND_FUNCTION);
    QCOMPARE(asked.size(), 2);
    const QList<ScriptedBackend::Sent> cancels = backend.sentNamed(CMD_CANCEL);
    QCOMPARE(cancels.size(), 1);
    // The cancel names its victim by uid, which must be that of the "alpha" command and not the
    // newer one.
    QCOMPARE(cancels.first().parameters.value(QStringLiteral("uid")).toInt(), asked.first().uid);

    backend.release();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWaiting(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::overrideCursor() == nullptr, 5000);
    // Only the second answer fills the list: "compute" in the index and at
    // /src/compute.c from the debugger, two different paths.
    QCOMPARE(jump.size(), 0);
    QTreeWidget *tree = dialog.treeWidget();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names << tree->topLevelItem(row)->text(0);
    // The comparison is exact, so row order matters too, and a row left from "alpha" would fail
    // it.
    QCOMPARE(names, (QStringList {"*compute", "compute"}));
}

void tst_FindFunction::hiddenDialogStillHearsTheAnswer()
{
    ScriptedBackend &backend = mSession->backend;
    backend.setAnswer(CMD_FIND_FUNCTION, answerWith("/src/solver.c", 14));
    backend.setHoldAnswers(true);
    FindFileOrFunction dialog(mIndex.get(), nullptr);
    QSignalSpy jump(&dialog, &FindFileOrFunction::requestJumpTo);
    dialog.setSearchText("compute");
    dialog.show();
    dialog.search();
    // Rejecting hides the dialog but neither ends the wait nor sends a cancel, as the next two
    // checks show.
    dialog.reject();
    QVERIFY(dialog.isWaiting());
    QVERIFY(backend.sentNamed(CMD_CANCEL).isEmpty());
    backend.release();
    QTRY_VERIFY_WITH_TIMEOUT(!jump.isEmpty(), 5000);
    // The signal carries the file as its first argument and the line as its second.
    QCOMPARE(jump.first().at(0).toString(), QStringLiteral("/src/solver.c"));
    QCOMPARE(jump.first().at(1).toInt(), 14);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::overrideCursor() == nullptr, 5000);
}

QTEST_MAIN(tst_FindFunction)
#include "tst_findfunction.moc"
