/*
 * Drives a view's save, load and delete-all calls through real modal dialogs and checks the files,
 * the model and the box texts that result. The dialogs block the call that opens them, so each
 * test queues its answers first and then calls the view. Every test starts with a new fixture and
 * temporary directory, so no breakpoints or files carry over. The text of an answered message box
 * is kept in members, to be compared once the view call has returned.
 */
#include "breakpointviewfixture.h"

#include "common/widgets/tests/modalanswer.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

using View = KIVBreakpointView;

// Saving and loading breakpoint files from a view, answered through the
// file dialog and message boxes as a user would.
class tst_KIVBreakpointViewFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveThenLoadKeepsOneBreakpointPerElement();
    void saveReplacesTheFileWhole();
    void unwritableSaveSays();
    void badFileSaysSo_data();
    void badFileSaysSo();
    void loadWaitsForThePause();
    void deleteAllTakesEveryKind();

private:
    void chooseFile(const QString &path);
    void answerNextBox();

    std::unique_ptr<BreakpointViewFixture> f;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_boxTitle;
    QString m_boxText;
};

void tst_KIVBreakpointViewFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here returns before the fixture is made; cleanup() copes, as resetting a null
    // pointer does nothing.
    QVERIFY(m_dir->isValid());
    f = std::make_unique<BreakpointViewFixture>();
    m_boxTitle.clear();
    m_boxText.clear();
}

void tst_KIVBreakpointViewFiles::cleanup()
{
    f.reset();
}

void tst_KIVBreakpointViewFiles::chooseFile(const QString &path)
{
    // The path is captured by value because the handler runs later, once the view has opened its
    // dialog.
    answerNextModal<QFileDialog>(this, [path](QFileDialog *dialog) {
        chooseFileInDialog(dialog, path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own checks still run.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void tst_KIVBreakpointViewFiles::answerNextBox()
{
    answerNextModal<QMessageBox>(this, [this](QMessageBox *box) {
        // Both strings are copied before the click, which ends the box.
        m_boxTitle = box->windowTitle();
        m_boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

void tst_KIVBreakpointViewFiles::saveThenLoadKeepsOneBreakpointPerElement()
{
    f->addBreakpoint(QStringLiteral("/src/solver.c"), 42, QStringLiteral("All"),
                     QStringLiteral("i<3"));
    f->addBreakpoint(QStringLiteral("/src/io.c"), 7);
    f->addWatchpoint(QStringLiteral("total"));
    View *view = f->view(SimpleBreakpoint::BREAKPOINT);
    const QString path = m_dir->filePath(QStringLiteral("two.kbf"));
    chooseFile(path);
    view->saveBreakpoints();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY(saved.contains("<breakpoints"));
    // The space after the name keeps the root element "<breakpoints" out of the count.
    QCOMPARE(saved.count("<breakpoint "), 2);
    QVERIFY(!saved.contains("watchpoint"));

    chooseFile(path);
    view->loadBreakpoints();
    f->settle();
    QVERIFY(m_boxTitle.isEmpty());
    // Two loaded breakpoints plus the untouched watchpoint make 3; a load that added to the old
    // ones would give 5.
    QCOMPARE(f->model->getBreakpoints().size(), 3);
    QStringList conditions = f->visibleTexts(view, View::ConditionColumn);
    // Sorting makes the check independent of row order; the empty condition of io.c comes first.
    conditions.sort();
    QCOMPARE(conditions, (QStringList{QString(), QStringLiteral("i<3")}));
    // A single entry also shows that saving asked for no pause.
    QCOMPARE(f->pauseQuestions,
             QStringList{QStringLiteral("Load Breakpoints|To load breakpoints, Strix <Debugger> "
                                        "must pause all the processes currently playing. Do you "
                                        "wish to proceed?")});
}

void tst_KIVBreakpointViewFiles::saveReplacesTheFileWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("old.kbf"));
    {
        // The inner scope closes the file, so its bytes are on disk before the save.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Filler far longer than the saved XML: writing over it without truncating would leave a
        // tail of x's.
        old.write(QByteArray(4096, 'x'));
    }
    f->addTracepoint(QStringLiteral("/src/io.c"), 7);
    chooseFile(path);
    // The dialog asks before it lets the file be replaced.
    clickNextMessageBox(this, QMessageBox::Yes);
    f->view(SimpleBreakpoint::TRACEPOINT)->saveBreakpoints();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // Looks for a run of eleven x's, so a lone x, as in "xml", does not count.
    QVERIFY(!saved.contains('x' + QByteArray(10, 'x')));
    QCOMPARE(saved.count("<tracepoint "), 1);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("old.kbf")});
}

void tst_KIVBreakpointViewFiles::unwritableSaveSays()
{
    f->addBreakpoint(QStringLiteral("/src/io.c"), 7);
    // Nobody, not even the superuser, makes files in /proc.
    const QString path = QStringLiteral("/proc/a<b.kbf");
    chooseFile(path);
    answerNextBox();
    f->view(SimpleBreakpoint::BREAKPOINT)->saveBreakpoints();
    QCOMPARE(m_boxTitle, QStringLiteral("Could not save breakpoints file"));
    // The '<' in the file name must arrive as &lt;, or a rich-text box could take it for markup.
    QVERIFY2(m_boxText.contains(QStringLiteral("a&lt;b.kbf")), qPrintable(m_boxText));
    QVERIFY(!QFile::exists(path));
}

void tst_KIVBreakpointViewFiles::badFileSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("not XML") << "i<3.kbf" << QByteArray("this is no breakpoint file")
                             << "i&lt;3.kbf";
    // Starts as valid XML and breaks off inside a tag, so the error comes only after the root has
    // been read.
    QTest::newRow("truncated") << "cut.kbf"
                               << QByteArray("<?xml version=\"1.0\"?>\n<breakpoints>\n<breakp")
                               << "cut.kbf";
    // Empty content selects the branch that makes a file without permissions.
    QTest::newRow("unreadable") << "missing.kbf" << QByteArray() << "missing.kbf";
}

void tst_KIVBreakpointViewFiles::badFileSaysSo()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, shownName);
    // The pointer is compared at the end, so the model must still hold this same object, not an
    // equal one made anew.
    Breakpoint *kept = f->addBreakpoint(QStringLiteral("/src/io.c"), 7);
    const QString path = m_dir->filePath(name);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else {
        // A file the dialog lists but that cannot be read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::setPermissions(path, QFileDevice::Permissions());
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("the test runs with rights that ignore file permissions");
    }
    chooseFile(path);
    answerNextBox();
    f->view(SimpleBreakpoint::BREAKPOINT)->loadBreakpoints();
    // Restored ahead of the checks, since a failing QCOMPARE returns at once.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(m_boxTitle, QStringLiteral("Could not load breakpoints file"));
    QCOMPARE(m_boxText,
             QStringLiteral("<p>Strix &lt;Debugger&gt; could not load the breakpoints file "
                            "<tt>\"%1\"</tt>.</p><p>Please ensure that the file is readable and "
                            "is a valid breakpoints file.</p>")
                     .arg(shownName));
    // A refused file takes nothing away.
    QCOMPARE(f->model->getBreakpoints(), QList<Breakpoint *>{kept});
}

void tst_KIVBreakpointViewFiles::loadWaitsForThePause()
{
    f->pauseAnswer = QMessageBox::No;
    // No file answer is queued, because a refused pause must end the load before the dialog opens.
    f->view(SimpleBreakpoint::WATCHPOINT)->loadBreakpoints();
    QCOMPARE(f->pauseQuestions.size(), 1);
    QVERIFY(f->pauseQuestions.first().startsWith(QStringLiteral("Load Watchpoints|")));
    // No dialog came up: nothing was left for the test to answer.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_KIVBreakpointViewFiles::deleteAllTakesEveryKind()
{
    f->addBreakpoint(QStringLiteral("/src/io.c"), 7);
    f->addWatchpoint(QStringLiteral("total"));
    f->addTracepoint(QStringLiteral("/src/io.c"), 9);
    // Called on the watchpoint view alone, yet the breakpoint and tracepoint must go too.
    f->view(SimpleBreakpoint::WATCHPOINT)->deleteAll();
    QVERIFY(f->model->getBreakpoints().isEmpty());
    for (View *view : f->views)
        QCOMPARE(view->rowCount(), 0);
    QVERIFY(f->pauseQuestions.isEmpty());
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_KIVBreakpointViewFiles)
#include "tst_kivbreakpointviewfiles.moc"
