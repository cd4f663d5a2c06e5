/*
 * Checks how a source editor takes part in a debugging session: margin clicks and menu entries
 * become signals, marks follow the breakpoint model, a banner reports an outdated binary, and a
 * clone keeps its state. A test opens a file through the fixture, adds breakpoints under the
 * editor's debug path, and calls updateBreakpointMarks() so the editor catches up. It then emits
 * the base editor's signals in place of real mouse input and reads the result from menus and
 * signal spies. The editor has to be opened first, because its debug path is what ties a
 * breakpoint to it.
 */
#include "kivcodeeditorfixture.h"

#include "common/editor/breakpointtextmark.h"
#include "debugger/responses/filesresponse.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/variables/identifiersubmenu.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

namespace {

// The main window as far as an editor's menus need it: its project files
// index.
class IndexHost : public EditorHost
{
public:
    ProjectFilesIndex *getFileIndex() const override { return &mIndex; }
    // Only the index is real here. The other answers are null or false and the requests have empty
    // bodies, so a test using this host can observe nothing but the index.
    EditorManager *getEditorManager() const override { return nullptr; }
    bool isEditingAllowed() const override { return false; }
    void registerEditor(CodeEditor *) override {}
    void displayFile(const QString &, const QString &, bool) override {}
    void jumpTo(const QString &, int, int, bool) override {}
    void jumpTo(const QString &) override {}
    void jumpTo(const QString &, int) override {}
    void addMissingFile(QString) override {}
    void showEditorOptions() override {}
    void updateFakeVimCommandBuffer(QString, int) override {}
    void findInFiles(QString) override {}
    void launchAssistant(QString) override {}
    void updateDocs() override {}

    // Mutable because getFileIndex() is const and yet returns a pointer through which the index
    // can be changed. The host owns it.
    mutable ProjectFilesIndex mIndex;
};

} // namespace

// QtTest calls init() before and cleanup() after every test slot, and for data-driven slots around
// every row, so each row starts with a new fixture.
class tst_KIVCodeEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marginClick_data();
    void marginClick();
    void oneBreakpointEntries_data();
    void oneBreakpointEntries();
    void twoBreakpointsGiveSubmenus();
    void addEntriesDisabledByTheirOwnType();
    void tracepointEntryNamesTheLineVariables();
    void variablesText_data();
    void variablesText();
    void entriesWithoutIntegerDataDoNothing();
    void coreSessionHasNoBreakpointEntries();
    void runToHere();
    void identifierSubmenuGetsTheIndex();
    void marksFollowTheModel();
    void marksKeepWarnings();
    void newerThanBinaryBanner_data();
    void newerThanBinaryBanner();
    void cloneKeepsWarningsAndCursor();

private:
    KIVCodeEditor *openLines(int count);
    // Holds the files, settings and breakpoint helpers of the running test. It is null between
    // cleanup() and the next init().
    std::unique_ptr<KIVEditorFixture> f;
};

void tst_KIVCodeEditor::init()
{
    f = std::make_unique<KIVEditorFixture>();
    // A failed check in init() makes QtTest skip the test slot, so no test goes on without its
    // temporary directory.
    QVERIFY(f->dir.isValid());
    // No processes: add-entries need a current group only.
    new VProcessGroup(QStringLiteral("All"), Qt::blue);
}

void tst_KIVCodeEditor::cleanup()
{
    // Destroys the fixture now, not when the next init() assigns a new one, so two fixtures never
    // overlap.
    f.reset();
}

// Writes m.c with the given number of lines into the fixture's directory and opens it. Callers
// need enough lines for the highest line they use.
KIVCodeEditor *tst_KIVCodeEditor::openLines(int count)
{
    return f->open(f->writeFile(QStringLiteral("m.c"), KIVEditorFixture::lines(count)));
}

void tst_KIVCodeEditor::marginClick_data()
{
    QTest::addColumn<int>("breakpoints");
    QTest::addColumn<bool>("shift");
    // The expected signals as text. The number after "request" is a line, while the one after
    // "delete" or "toggle" is the position at which the breakpoint was added, since real ids are
    // not known in advance.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none requests one") << 0 << false << QStringList {"request 4"};
    QTest::newRow("one deleted") << 1 << false << QStringList {"delete 0"};
    QTest::newRow("two both deleted") << 2 << false << QStringList {"delete 0", "delete 1"};
    QTest::newRow("shift toggles one") << 1 << true << QStringList {"toggle 0"};
    // Toggling needs exactly one breakpoint on the line. With two, shift leaves both alone,
    // whereas a plain click deletes both.
    QTest::newRow("shift with two does nothing") << 2 << true << QStringList();
    QTest::newRow("shift without any requests") << 0 << true << QStringList {"request 4"};
}

void tst_KIVCodeEditor::marginClick()
{
    QFETCH(int, breakpoints);
    QFETCH(bool, shift);
    QFETCH(QStringList, expected);
    KIVCodeEditor *editor = openLines(10);
    const QString debugPath = editor->getDebugPath();
    QList<int> ids;
    // The first is a breakpoint and the next a tracepoint, so the rows with two also cover mixed
    // types on one line.
    for (int i = 0; i < breakpoints; ++i) {
        ids << f->addBreakpoint(i ? SimpleBreakpoint::TRACEPOINT
                                  : SimpleBreakpoint::BREAKPOINT,
                                debugPath, 4)
                       ->getId();
    }
    editor->updateBreakpointMarks();

    QStringList seen;
    // All three signals write to one list, which therefore also shows their order and any signal
    // that should not have come. The lambdas run directly within the emit below, so the list is
    // complete when it is compared.
    connect(editor, &KIVCodeEditor::requestBreakpoint, this,
            [&](int line, const QString &file) {
                // A failure here returns from the lambda only. The request is then not recorded,
                // and the final comparison fails as well.
                QCOMPARE(file, debugPath);
                seen << QStringLiteral("request %1").arg(line);
            });
    connect(editor, &KIVCodeEditor::deleteBreakpoint, this,
            [&](int id) { seen << QStringLiteral("delete %1").arg(ids.indexOf(id)); });
    connect(editor, &KIVCodeEditor::toggleBreakpoint, this,
            [&](int id) { seen << QStringLiteral("toggle %1").arg(ids.indexOf(id)); });
    emit editor->getBaseEditor()->markRequested(4, shift ? Qt::ShiftModifier : Qt::NoModifier,
                                                Qt::LeftButton);
    QCOMPARE(seen, expected);
}

void tst_KIVCodeEditor::oneBreakpointEntries_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("toggleText");
    // The last entry names the action that is possible, not the current state: an enabled
    // breakpoint offers "Disable".
    QTest::newRow("enabled") << true << "Disable breakpoint for rank 3";
    QTest::newRow("disabled") << false << "Enable breakpoint for rank 3";
}

void tst_KIVCodeEditor::oneBreakpointEntries()
{
    QFETCH(bool, enabled);
    QFETCH(QString, toggleText);
    KIVCodeEditor *editor = openLines(10);
    Breakpoint *breakpoint = f->addBreakpoint(SimpleBreakpoint::BREAKPOINT,
                                              editor->getDebugPath(), 3, enabled);
    editor->updateBreakpointMarks();

    QMenu menu;
    emit editor->getBaseEditor()->markContextMenuRequested(3, &menu);
    const QStringList texts = actionTexts(menu);
    QCOMPARE(texts.mid(texts.size() - 3),
             (QStringList {"Delete breakpoint for rank 3", "Edit breakpoint for rank 3",
                           toggleText}));
    QSignalSpy deletes(editor, &KIVCodeEditor::deleteBreakpoint);
    QSignalSpy edits(editor, &KIVCodeEditor::editBreakpoint);
    QSignalSpy toggles(editor, &KIVCodeEditor::toggleBreakpoint);
    actionNamed(menu, QStringLiteral("Delete breakpoint for rank 3"))->trigger();
    actionNamed(menu, QStringLiteral("Edit breakpoint for rank 3"))->trigger();
    actionNamed(menu, toggleText)->trigger();
    QCOMPARE(deletes.count(), 1);
    // Each entry passes on the id of its breakpoint, not the line that was clicked.
    QCOMPARE(deletes.at(0).at(0).toInt(), breakpoint->getId());
    QCOMPARE(edits.at(0).at(0).toInt(), breakpoint->getId());
    QCOMPARE(toggles.at(0).at(0).toInt(), breakpoint->getId());
}

void tst_KIVCodeEditor::twoBreakpointsGiveSubmenus()
{
    KIVCodeEditor *editor = openLines(10);
    const QString path = editor->getDebugPath();
    Breakpoint *enabled = f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, path, 6);
    // The false makes this one disabled. It is still listed in the submenu, but "All of the above"
    // must pass over it.
    f->addBreakpoint(SimpleBreakpoint::TRACEPOINT, path, 6, false);
    Breakpoint *conditional = f->addBreakpoint(SimpleBreakpoint::TRACEPOINT, path, 6);
    conditional->setCondition(QStringLiteral("i > 2"));
    editor->updateBreakpointMarks();

    QMenu menu;
    emit editor->getBaseEditor()->markContextMenuRequested(6, &menu);
    const QStringList texts = actionTexts(menu);
    // With more than one breakpoint on the line, the three direct entries turn into submenus with
    // neutral names, and the choice of breakpoint moves one level down.
    QCOMPARE(texts.mid(texts.size() - 3),
             (QStringList {"Delete break/trace-point", "Edit break/trace-point",
                           "Toggle break/trace-point"}));
    QMenu *deleteMenu = actionNamed(menu, QStringLiteral("Delete break/trace-point"))->menu();
    QVERIFY(deleteMenu);
    // One entry for each breakpoint in the order they were added, then the collective one. Neither
    // the disabled state nor the condition shows in the text, so the two tracepoints read the
    // same.
    QCOMPARE(actionTexts(*deleteMenu),
             (QStringList {"breakpoint for rank 3", "tracepoint for rank 3",
                           "tracepoint for rank 3", "All of the above"}));
    QSignalSpy deletes(editor, &KIVCodeEditor::deleteBreakpoint);
    actionNamed(*deleteMenu, QStringLiteral("All of the above"))->trigger();
    // The disabled tracepoint stays.
    QCOMPARE(deletes.count(), 2);
    // The signals keep the order of the entries: first the plain breakpoint, then the conditional
    // tracepoint.
    QCOMPARE(deletes.at(0).at(0).toInt(), enabled->getId());
    QCOMPARE(deletes.at(1).at(0).toInt(), conditional->getId());
}

void tst_KIVCodeEditor::addEntriesDisabledByTheirOwnType()
{
    KIVCodeEditor *editor = openLines(10);
    f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, editor->getDebugPath(), 2);
    f->addBreakpoint(SimpleBreakpoint::TRACEPOINT, editor->getDebugPath(), 5);
    editor->updateBreakpointMarks();
    for (const int line : {2, 5, 7}) {
        // A new menu for each line, because the editor adds its entries to the menu it is given
        // and old ones would be found again.
        QMenu menu;
        emit editor->getBaseEditor()->markContextMenuRequested(line, &menu);
        // The trailing space belongs to the text: the list of variables would follow it, and here
        // that list is empty.
        QAction *addBreakpoint = actionNamed(menu, QStringLiteral("Add breakpoint "));
        QAction *addTracepoint = actionNamed(menu, QStringLiteral("Add tracepoint "));
        QVERIFY(addBreakpoint && addTracepoint);
        QCOMPARE(addBreakpoint->isEnabled(), line != 2);
        QCOMPARE(addTracepoint->isEnabled(), line != 5);
    }
}

void tst_KIVCodeEditor::tracepointEntryNamesTheLineVariables()
{
    // The list is indexed by line number, so ten lines need eleven entries, with index 0 left
    // over.
    f->variables.resize(11);
    // The empty name must be dropped. Both the menu text and the names sent with the request
    // contain only alpha and beta.
    f->variables[4] = QStringList {"alpha", "beta", ""};
    KIVCodeEditor *editor = openLines(10);
    QMenu menu;
    emit editor->getBaseEditor()->markContextMenuRequested(4, &menu);
    // Without enclosing statements the two name lists are the same: one entry.
    QCOMPARE(actionTexts(menu),
             (QStringList {"Add breakpoint ", "Add tracepoint (alpha, beta)"}));
    QSignalSpy tracepoints(editor, &KIVCodeEditor::requestTracepoint);
    actionNamed(menu, QStringLiteral("Add tracepoint (alpha, beta)"))->trigger();
    QCOMPARE(tracepoints.count(), 1);
    QCOMPARE(tracepoints.at(0).at(0).toInt(), 4);
    QCOMPARE(tracepoints.at(0).at(1).toString(), editor->getDebugPath());
    // The names travel as a list, not as the text shown in the menu, which may be shortened.
    QCOMPARE(tracepoints.at(0).at(2).toStringList(), (QStringList {"alpha", "beta"}));
    QSignalSpy breakpoints(editor, &KIVCodeEditor::requestBreakpoint);
    actionNamed(menu, QStringLiteral("Add breakpoint "))->trigger();
    QCOMPARE(breakpoints.at(0).at(0).toInt(), 4);
}

void tst_KIVCodeEditor::variablesText_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("expected");
    // This sample and the next are 60 characters long, 30 + 1 + 29 and 55 + 1 + 4, so both exceed
    // the limit of 50 and differ only in where the comma stands.
    const QString commaAt30 = QString(30, QLatin1Char('a')) + QLatin1Char(',')
                            + QString(29, QLatin1Char('b'));
    const QString commaAt55 = QString(55, QLatin1Char('a')) + QLatin1Char(',')
                            + QString(4, QLatin1Char('b'));
    const QString noComma = QString(60, QLatin1Char('c'));
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << "a, b" << "(a, b)";
    // The limit is inclusive: 50 characters are shown whole, without dots.
    QTest::newRow("exactly 50") << QString(50, QLatin1Char('d'))
                                << "(" + QString(50, QLatin1Char('d')) + ")";
    // A long text is cut just after a comma within the first 50 characters, so no name is split.
    // With the comma at index 30, 31 characters remain.
    QTest::newRow("comma at 30") << commaAt30 << "(" + commaAt30.left(31) + "...)";
    // The comma at index 55 lies beyond the limit and is no help, so the text is cut hard at 50,
    // just as when there is no comma at all.
    QTest::newRow("comma at 55") << commaAt55 << "(" + commaAt55.left(50) + "...)";
    QTest::newRow("no comma") << noComma << "(" + noComma.left(50) + "...)";
}

void tst_KIVCodeEditor::variablesText()
{
    QFETCH(QString, variables);
    QFETCH(QString, expected);
    QCOMPARE(KIVCodeEditor::variablesText(variables), expected);
}

void tst_KIVCodeEditor::entriesWithoutIntegerDataDoNothing()
{
    KIVCodeEditor *editor = openLines(10);
    QMenu menu;
    emit editor->getBaseEditor()->markContextMenuRequested(3, &menu);
    QAction *add = actionNamed(menu, QStringLiteral("Add breakpoint "));
    QVERIFY(add);
    // Not "3": QAction keeps its data when the new value compares equal.
    add->setData(QStringLiteral("three"));
    QSignalSpy requests(editor, &KIVCodeEditor::requestBreakpoint);
    add->trigger();
    QCOMPARE(requests.count(), 0);
}

void tst_KIVCodeEditor::coreSessionHasNoBreakpointEntries()
{
    KIVCodeEditor *editor = openLines(10);
    // Set before the menus are requested, since their entries are put together on each request.
    Morphable::setCoreMode(true);
    QMenu margin;
    emit editor->getBaseEditor()->markContextMenuRequested(3, &margin);
    QVERIFY(margin.isEmpty());
    QMenu text;
    emit editor->getBaseEditor()->contextMenuRequested(3, 0, &text);
    const QStringList texts = actionTexts(text);
    // The text menu keeps its other entries, so the two checks below cannot pass just because the
    // menu is empty.
    QVERIFY(!texts.isEmpty());
    QVERIFY(!texts.contains(QStringLiteral("Run to here")));
    QVERIFY(!texts.contains(QStringLiteral("Add breakpoint ")));
}

void tst_KIVCodeEditor::runToHere()
{
    KIVCodeEditor *editor = openLines(10);
    QMenu menu;
    // "int x8 = 8;": the position inside x8.
    const int position =
            editor->getBaseEditor()->document()->findBlockByNumber(7).position() + 5;
    emit editor->getBaseEditor()->contextMenuRequested(8, position, &menu);
    const QStringList texts = actionTexts(menu);
    QVERIFY(texts.contains(QStringLiteral("x8")));
    QAction *runTo = actionNamed(menu, QStringLiteral("Run to here"));
    QVERIFY(runTo);
    // No current process: nothing to run.
    QVERIFY(!runTo->isEnabled());
    QVERIFY(!runTo->icon().isNull());
    // QAction::trigger() does nothing on a disabled action, so the entry is enabled by hand to
    // test its connection.
    runTo->setEnabled(true);
    QSignalSpy runs(editor, &KIVCodeEditor::runToLine);
    runTo->trigger();
    QCOMPARE(runs.count(), 1);
    QCOMPARE(runs.at(0).at(0).toInt(), 8);
    QCOMPARE(runs.at(0).at(1).toString(), editor->getDebugPath());
    // The identifier's submenu passes its requests on.
    auto *identifier =
            qobject_cast<IdentifierSubmenu *>(actionNamed(menu, QStringLiteral("x8"))->menu());
    QVERIFY(identifier);
    QCOMPARE(identifier->fileName(), editor->getFileName());
    QSignalSpy watches(editor, &KIVCodeEditor::addToWatches);
    // Emitting the submenu's own signal stands in for a choice in it. Only the passing on through
    // the editor is tested.
    emit identifier->addToWatches(QStringLiteral("x8"));
    QCOMPARE(watches.count(), 1);
    QCOMPARE(watches.at(0).at(0).toString(), QStringLiteral("x8"));
    QSignalSpy finds(editor, &CodeEditor::requestFindInFiles);
    emit identifier->findInFiles(QStringLiteral("x8"));
    QCOMPARE(finds.count(), 1);
    QCOMPARE(finds.at(0).at(0).toString(), QStringLiteral("x8"));
    // requestJumpTo is overloaded, so the spy needs qOverload to pick the form with a path and a
    // line.
    QSignalSpy jumps(editor, qOverload<const QString &, int>(&CodeEditor::requestJumpTo));
    emit identifier->jumpTo(QStringLiteral("/s/a.c"), 4);
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps.at(0).at(1).toInt(), 4);
}

void tst_KIVCodeEditor::identifierSubmenuGetsTheIndex()
{
    IndexHost host;
    KIVCodeEditor *editor =
            f->open(f->writeFile(QStringLiteral("m.c"), KIVEditorFixture::lines(10)), &host);
    QMenu menu;
    const int position =
            editor->getBaseEditor()->document()->findBlockByNumber(7).position() + 5;
    emit editor->getBaseEditor()->contextMenuRequested(8, position, &menu);
    auto *identifier =
            qobject_cast<IdentifierSubmenu *>(actionNamed(menu, QStringLiteral("x8"))->menu());
    QVERIFY(identifier);
    // Compares addresses: the submenu must work on the host's own index, not on another one.
    QCOMPARE(identifier->fileIndex(), &host.mIndex);
}

void tst_KIVCodeEditor::marksFollowTheModel()
{
    KIVCodeEditor *editor = openLines(10);
    const QString path = editor->getDebugPath();
    Breakpoint *kept = f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, path, 2);
    // Lines start at 1, so this breakpoint gets no mark, only the warning expected below.
    f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, path, 0);
    f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, QStringLiteral("/elsewhere/o.c"), 3);
    // Has to come before the update that prints the message. QtTest also fails the test if the
    // announced message never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         "virtual void KIVCodeEditor::updateBreakpointMarks() Ignoring "
                         "breakpoint at line 0  as line not >= 1");
    editor->updateBreakpointMarks();
    QVERIFY(editor->getBreakpointTextMark(2));
    QCOMPARE(editor->getBreakpointTextMark(2)->breakpoints(), QList<Breakpoint *> {kept});
    QVERIFY(!editor->getBreakpointTextMark(3));

    // A change in another file leaves the marks; one in this file rebuilds them.
    BreakpointModel::getInstance()->removeBreakpoint(kept, false, false);
    Breakpoint other(QStringLiteral("/elsewhere/o.c"), 2, QString(), QString(),
                     SimpleBreakpoint::BREAKPOINT);
    editor->breakpointChanged(&other);
    // The model no longer holds the breakpoint, so a mark that is still there proves that nothing
    // was rebuilt.
    QVERIFY(editor->getBreakpointTextMark(2));
    editor->breakpointChanged(kept);
    QVERIFY(!editor->getBreakpointTextMark(2));
    // Removing it from the model left the object alive. That was needed, as the old mark and the
    // call above still used it, and the test now has to delete it.
    delete kept;
}

void tst_KIVCodeEditor::marksKeepWarnings()
{
    KIVCodeEditor *editor = openLines(10);
    Breakpoint *breakpoint =
            f->addBreakpoint(SimpleBreakpoint::BREAKPOINT, editor->getDebugPath(), 4);
    editor->updateBreakpointMarks();
    editor->addWarning(4, QStringLiteral("(style) unused"));
    BreakpointModel::getInstance()->removeBreakpoint(breakpoint, false, true);
    editor->updateBreakpointMarks();
    BreakpointTextMark *mark = editor->getBreakpointTextMark(4);
    // The mark serves breakpoints and warnings together, so it goes only when both are gone. Here
    // the rebuild takes the breakpoint out and keeps the warning.
    QVERIFY(mark);
    QVERIFY(!mark->hasBreakpoint());
    QCOMPARE(mark->warnings(), QStringList {"(style) unused"});
}

void tst_KIVCodeEditor::newerThanBinaryBanner_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("setting");
    // The state after the setting has been applied. Before that, the banner depends on the file
    // name alone, so "setting off" also starts with a banner.
    QTest::addColumn<bool>("shown");
    QTest::newRow("c source") << "newer.c" << true << true;
    QTest::newRow("setting off") << "newer.c" << false << false;
    QTest::newRow("python") << "newer.py" << true << false;
}

void tst_KIVCodeEditor::newerThanBinaryBanner()
{
    QFETCH(QString, name);
    QFETCH(bool, setting);
    QFETCH(bool, shown);
    const QString source = f->writeFile(name, "int main() { return 0; }\n");
    // The literal is split because a hex escape takes in every hex digit that follows, and the E
    // would be read as part of it. The four bytes are the signature at the start of an ELF file.
    const QString binary = f->writeFile(QStringLiteral("prog"), "\x7f" "ELF");
    {
        // The time can only be set on an open file. The block closes it again before the checker
        // is given its path.
        QFile file(binary);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // One hour back makes the new source clearly newer, without waiting and whatever the
        // resolution of the file system's times.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    const FilesResponse files({{binary, {source}}});
    // The checker learns which sources belong to the binary before the editor opens, because the
    // banner is expected as soon as the file is open.
    f->checker.updateSourceFiles(&files);

    KIVCodeEditor *editor = f->open(source);
    const QString expected = QStringLiteral("This file is newer than prog. Please recompile then "
                                            "restart your debugging session.");
    // The Python file is listed as a source of the binary as well and is just as new, yet it gets
    // no banner.
    QVERIFY(editor->hasBanner(KIVCodeEditor::FILE_NEWER_THAN_BINARY_KEY) == (name.endsWith(".c")));
    if (name.endsWith(QLatin1String(".c"))) {
        const CodeEditor::Banner banner = editor->banners().constLast();
        QCOMPARE(banner.text, expected);
        QVERIFY(banner.closable);
        QVERIFY(banner.toolTip.startsWith(
                QStringLiteral("<p>The source code has been modified since prog was compiled. "
                               "Debug information may not match your source code. ")));
    }
    // The setting is heard: turned off, the banner goes; on again, it comes back.
    f->config->setShowOutdatedSourceFileMessages(setting);
    // Retries while events are processed, so the banner may follow the setting with a delay.
    QTRY_COMPARE(editor->hasBanner(KIVCodeEditor::FILE_NEWER_THAN_BINARY_KEY), shown);
    f->config->setShowOutdatedSourceFileMessages(true);
}

void tst_KIVCodeEditor::cloneKeepsWarningsAndCursor()
{
    KIVCodeEditor *editor = openLines(30);
    editor->addWarning(3, QStringLiteral("first"));
    // A second warning on the same line must be added to the first, not replace it, and the clone
    // has to carry both.
    editor->addWarning(3, QStringLiteral("second"));
    editor->addWarning(9, QStringLiteral("third"));
    editor->jumpTo(12, 2);
    // The clone has no parent, so the test owns it and must delete it.
    std::unique_ptr<CodeEditor> copy(editor->clone(nullptr));
    // clone() returns the base type. The cast proves that the copy is again the debugging editor
    // and not a plain one.
    auto *clone = qobject_cast<KIVCodeEditor *>(copy.get());
    QVERIFY(clone);
    QCOMPARE(clone->warnings(), editor->warnings());
    QCOMPARE(clone->getLine(), 12);
    QCOMPARE(clone->getDebugPath(), editor->getDebugPath());
}

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_KIVCodeEditor)
#include "tst_kivcodeeditor.moc"
