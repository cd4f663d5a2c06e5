/*
 * Exercises loading and saving of session files through a WindowLogic that is built afresh for
 * each test, together with two Probe objects that take part as saveable objects. A test writes a
 * document into the fixture's directory, or lets the logic save one, passes the path to
 * loadSession() and reads the outcome from the probes' shared log, mInitialSessionText, the
 * breakpoint model, the configuration or the run dialog. setStarted() decides the path taken: a
 * running session takes the file at once, otherwise the text is kept for the next session and the
 * run dialog opens. Dialogs and message boxes are modal, so their answer has to be arranged before
 * the call that opens them.
 */
#include "groupsession.h"
#include "windowlogic.h"

#include "common/config/kivconfig.h"
#include "common/config/saveable.h"
#include "common/run/kivrun.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/relabelranksdialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"

#include <QDomElement>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QXmlStreamWriter>
#include <QTextDocument>
#include <QtTest>

namespace {

// An object of the session file that records what it is given.
class Probe : public Saveable
{
public:
    // The log is borrowed and has to outlive the probe. Both probes of a test append to the same
    // list, which is what makes the order of their loads visible.
    Probe(const QString &key, LoadOrder order, QStringList *log)
        : Saveable(key, order, true), mLog(log)
    {
    }
    // Key and element text make one entry, so <probeearly>e</probeearly> is recorded as
    // "probeearly:e". It always reports success, so a probe never makes a load fail.
    bool loadFromXml(const QDomElement &element, bool) override
    {
        mLog->append(getKey() + QLatin1Char(':') + element.text());
        return true;
    }
    // Writes only the text; the element around it comes from the caller. A saved file therefore
    // holds <probelate>probelate</probelate>, which withoutSessionOnlyTheConfigurationLoads()
    // looks for.
    void saveToXml(QXmlStreamWriter &writer, bool) override
    {
        writer.writeCharacters(getKey());
    }

private:
    QStringList *mLog;
};

// The late object stands before the early one, so a loader that followed the document's order
// would log "probelate:l" first. There is no breakpoints element, which for a running session
// means that its breakpoints are replaced by none.
const char *const kProbesDocument = "<?xml version=\"1.0\"?>\n<session>"
                                    "<probelate>l</probelate><probeearly>e</probeearly>"
                                    "</session>\n";

// The new point is handed to the model and is not deleted here. Only type and line differ between
// callers; the file is the same for all.
Breakpoint *addPoint(BreakpointModel *model, SimpleBreakpoint::Type type, int line)
{
    auto *point = new Breakpoint(QStringLiteral("/src/a.c"), line, QString(), QString(), type);
    model->addBreakpoint(point, false);
    return point;
}

// Sorting makes the result independent of the order in which the model lists its points. The sort
// is by text, so an expected list has to be in string order too, where "10" comes before "2". Two
// points of one type give two entries.
QStringList kindsOf(const BreakpointModel *model)
{
    QStringList kinds;
    for (const Breakpoint *point : model->getBreakpoints())
        kinds << QString::number(point->getType());
    kinds.sort();
    return kinds;
}

} // namespace

// Session files loaded and saved from the debugger window, and the
// breakpoints as XML text.
class TestKIVMainGUIFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogsOfferSessionFiles();
    void cancelledDialogsDoNothing();
    void withoutSessionOnlyTheConfigurationLoads();
    void openRunDialogShowsTheLoadedSession();
    void cancelGivesTheSettingsBack();
    void runningSessionTakesTheFileAtOnce();
    void relabelledRanksWaitForTheDialog();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void oldFormatIsAccepted_data();
    void oldFormatIsAccepted();
    void failedLoadIsReported_data();
    void failedLoadIsReported();
    void failedSaveIsReported();
    void breakpointsAsText();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Owns the logic, the configuration and the directory the tests write to.
    std::unique_ptr<WindowFixture> mWindow;
    // Borrowed from mWindow, so it is valid only between init() and cleanup().
    WindowLogic *mLogic = nullptr;
    // Both probes hold a pointer to this list. It is declared before them, so it is still there
    // when they are destroyed with the test object.
    QStringList mLog;
    std::unique_ptr<Probe> mEarly;
    std::unique_ptr<Probe> mLate;
};

// A new window, an empty log and new probes for each test function and each data row, so nothing
// one case loads can be seen by the next.
void TestKIVMainGUIFiles::init()
{
    mWindow = std::make_unique<WindowFixture>();
    mLogic = mWindow->logic.get();
    mLog.clear();
    // The keys have to equal the element names in kProbesDocument, because the key is what ties an
    // object to its element.
    mEarly = std::make_unique<Probe>(QStringLiteral("probeearly"), Saveable::LoadEarly, &mLog);
    mLate = std::make_unique<Probe>(QStringLiteral("probelate"), Saveable::LoadLate, &mLog);
}

// The probes go while the window still exists, and the borrowed pointer is cleared before its
// owner is destroyed.
void TestKIVMainGUIFiles::cleanup()
{
    mEarly.reset();
    mLate.reset();
    mLogic = nullptr;
    mWindow.reset();
}

// Returns the full path, or an empty string when the file can't be opened or is written short;
// callers can test for that before they load. The file is closed as the function returns, so the
// bytes are complete when the path is used.
QString TestKIVMainGUIFiles::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = mWindow->dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestKIVMainGUIFiles::dialogsOfferSessionFiles()
{
    QString title;
    QStringList filters;
    // Has to be armed before askFileToLoad(), which does not return until its dialog is closed.
    // The handler runs inside that call, so capturing the locals by reference is fine, and its
    // reject() is what lets the call come back, with an empty path.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    QVERIFY(mLogic->askFileToLoad().isEmpty());
    QCOMPARE(title, QStringLiteral("Load Session"));
    QCOMPARE(filters.size(), 2);
    // Only the end of the first filter is fixed, so text in front of "Session File" is accepted.
    // The save dialog's single filter has to match exactly.
    QVERIFY2(filters.at(0).endsWith(QLatin1String("Session File (*.session)")),
             qPrintable(filters.at(0)));
    QCOMPARE(filters.at(1), QStringLiteral("Old KIV Session File (*.kiv)"));

    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    QVERIFY(mLogic->askFileToSave().isEmpty());
    QCOMPARE(title, QStringLiteral("Save Session"));
    QCOMPARE(filters, QStringList {"Session File (*.session)"});
}

// With fileToLoad and fileToSave left unset, the calls without a path act as after a cancelled
// dialog: each asks once, then leaves the waiting text and the probes alone and opens no box.
void TestKIVMainGUIFiles::cancelledDialogsDoNothing()
{
    mLogic->mInitialSessionText = QStringLiteral("before");
    mLogic->loadSession();
    mLogic->saveSession();
    QCOMPARE(mLogic->loadAsked, 1);
    QCOMPARE(mLogic->saveAsked, 1);
    QCOMPARE(mLogic->mInitialSessionText, QStringLiteral("before"));
    QVERIFY(mLog.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

// The file is saved with memory debugging on and loaded after it was switched off, so finding it
// on again shows that the configuration is read at once. The empty probe log shows that the other
// objects are not given their elements yet.
void TestKIVMainGUIFiles::withoutSessionOnlyTheConfigurationLoads()
{
    const QString path = mWindow->dir.filePath(QStringLiteral("a.session"));
    mWindow->config->setMemoryDebuggingEnabled(true);
    QVERIFY(mLogic->saveSession(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    QVERIFY(saved.contains(QLatin1String("<session>")));
    QVERIFY(saved.contains(QLatin1String("<probelate>probelate</probelate>")));

    mWindow->config->setMemoryDebuggingEnabled(false);
    KIVRun *run = mLogic->runDialog();
    QVERIFY(!run->isVisible());
    QVERIFY(mLogic->loadSession(path));
    QVERIFY(mWindow->config->isMemoryDebuggingEnabled());
    QVERIFY(mLog.isEmpty());
    // The text is kept whole, including the configuration part that has already been applied.
    QCOMPARE(mLogic->mInitialSessionText, saved);
    QVERIFY(run->isVisible());
}

// A session loaded while the run dialog is open is what the dialog shows,
// and what its Run stores.
void TestKIVMainGUIFiles::openRunDialogShowsTheLoadedSession()
{
    KIVConfig &c = *mWindow->config;
    // Changes the live configuration and then saves it, so each file carries its own application
    // and thread count. After both calls the configuration holds program-b and 2 threads; loading
    // the first file has to change it to program-a and 5 for the first checks to pass.
    const auto save = [&](const QString &name, const QString &application, int threads) {
        c.application = application;
        c.setOpenMPEnabled(true);
        c.setNumOpenMPThreads(threads);
        const QString path = mWindow->dir.filePath(name);
        return mLogic->saveSession(path) ? path : QString();
    };
    const QString a = save(QStringLiteral("a.session"), QStringLiteral("/jobs/program-a"), 5);
    const QString b = save(QStringLiteral("b.session"), QStringLiteral("/jobs/program-b"), 2);
    QVERIFY(!a.isEmpty());
    QVERIFY(!b.isEmpty());

    QVERIFY(mLogic->loadSession(a));
    KIVRun *run = mLogic->runDialog();
    QVERIFY(run->isVisible());
    QCOMPARE(run->getAppName(), QStringLiteral("/jobs/program-a"));
    QCOMPARE(run->getNumOpenMPThreads(), 5);

    QVERIFY(mLogic->loadSession(b));
    QVERIFY(run->isVisible());
    QCOMPARE(run->getAppName(), QStringLiteral("/jobs/program-b"));
    QCOMPARE(run->getNumOpenMPThreads(), 2);
    // Stores what the dialog shows. Had the dialog kept the first file's values, this call would
    // put program-a and 5 threads back over the loaded ones.
    run->updateConfig();
    QCOMPARE(c.application, QStringLiteral("/jobs/program-b"));
    QCOMPARE(c.getNumOpenMPThreads(), 2);
}

// Cancel in the run dialog that Load Session opened leaves the stored run
// settings, and the text waiting for the next session, as they were before.
void TestKIVMainGUIFiles::cancelGivesTheSettingsBack()
{
    KIVConfig &c = *mWindow->config;
    c.application = QStringLiteral("/jobs/loaded");
    c.setOpenMPEnabled(true);
    c.setNumOpenMPThreads(7);
    const QString path = mWindow->dir.filePath(QStringLiteral("loaded.session"));
    QVERIFY(mLogic->saveSession(path));
    // Set after the save, so the settings to be given back (mine, 3) can't be mistaken for the
    // file's (loaded, 7).
    c.application = QStringLiteral("/jobs/mine");
    c.setNumOpenMPThreads(3);
    mLogic->mInitialSessionText = QStringLiteral("before");

    QVERIFY(mLogic->loadSession(path));
    KIVRun *run = mLogic->runDialog();
    QVERIFY(run->isVisible());
    QCOMPARE(run->getAppName(), QStringLiteral("/jobs/loaded"));
    auto *cancel = run->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    cancel->click();
    // Polled, so the dialog need not be closed by the time click() returns.
    QTRY_VERIFY(!run->isVisible());
    QCOMPARE(c.application, QStringLiteral("/jobs/mine"));
    QCOMPARE(c.getNumOpenMPThreads(), 3);
    QCOMPARE(mLogic->mInitialSessionText, QStringLiteral("before"));

    // Loaded again and taken: the file's settings stay.
    QVERIFY(mLogic->loadSession(path));
    QCOMPARE(c.application, QStringLiteral("/jobs/loaded"));
    // A session that starts accepts the dialog.
    run->accept();
    QCOMPARE(c.application, QStringLiteral("/jobs/loaded"));
    QCOMPARE(c.getNumOpenMPThreads(), 7);
}

void TestKIVMainGUIFiles::runningSessionTakesTheFileAtOnce()
{
    BreakpointModel *model = mLogic->getBreakpointModel();
    addPoint(model, SimpleBreakpoint::BREAKPOINT, 3);
    addPoint(model, SimpleBreakpoint::WATCHPOINT, 4);
    addPoint(model, SimpleBreakpoint::TRACEPOINT, 5);
    mLogic->setStarted(true);
    const QString path = writeFile(QStringLiteral("b.session"), kProbesDocument);

    QObject guard;
    QString text;
    clickNextMessageBox(&guard, QMessageBox::Ok, &text);
    QVERIFY(mLogic->loadSession(path));
    QCOMPARE(text, QStringLiteral("Some changes won't take effect until the session is restarted."));
    // Early objects first, whatever the document's order.
    QCOMPARE(mLog, (QStringList {"probeearly:e", "probelate:l"}));
    // The breakpoints of the file replace the breakpoints; the watchpoints
    // and tracepoints stay.
    QCOMPARE(kindsOf(model), (QStringList {QString::number(SimpleBreakpoint::WATCHPOINT),
                                           QString::number(SimpleBreakpoint::TRACEPOINT)}));
    // Nothing is left waiting, since the running session has already taken the file.
    QVERIFY(mLogic->mInitialSessionText.isEmpty());
}

// Ranks marked as changed take precedence over the immediate load. The call still succeeds, but
// the text is only stored, the mark is cleared and the relabel dialog is opened, without the box
// about a restart.
void TestKIVMainGUIFiles::relabelledRanksWaitForTheDialog()
{
    mLogic->setStarted(true);
    KIVProcessGroupWidget *groups = mLogic->getGroupDockWindow()->getViewer();
    groups->setRanksChanged(true, QStringLiteral("r+1"));
    const QString path = writeFile(QStringLiteral("c.session"), kProbesDocument);

    // No message box is expected, so the armed click is not used up. Its context object is local
    // and ends with this function, whereas the test object would live on into the tests that
    // follow.
    QObject guard;
    QString text;
    clickNextMessageBox(&guard, QMessageBox::Ok, &text);
    QVERIFY(mLogic->loadSession(path));
    QVERIFY(text.isEmpty());
    QVERIFY(!groups->isRanksChanged());
    QCOMPARE(mLogic->mInitialSessionText, QString::fromLatin1(kProbesDocument));
    QList<RelabelRanksDialog *> dialogs = MainWindow::getWindow()->findChildren<RelabelRanksDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
}

void TestKIVMainGUIFiles::badFilesChangeNothing_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");

    // "missing" and "empty" carry the same empty bytes and are told apart by exists alone. The
    // last entry is well-formed XML and can be refused only for its root element.
    const struct {
        const char *name;
        QByteArray bytes;
        bool exists;
    } files[] = {
        {"missing", QByteArray(), false},
        {"empty", QByteArray(), true},
        {"truncated", "<session><probeearly>e</probeearly><probel", true},
        {"not XML", "configuration = yes\n", true},
        {"another kind", "<groups><group name=\"All\"/></groups>", true},
    };
    // Five files with and without a running session make ten rows.
    for (bool running : {false, true}) {
        for (const auto &file : files)
            QTest::addRow("%s, %s", file.name, running ? "session running" : "no session")
                << running << file.bytes << file.exists;
    }
}

// A file that cannot be read or is no session document is refused before
// anything changes: the breakpoints of a running session and the text
// waiting for the next one stay.
void TestKIVMainGUIFiles::badFilesChangeNothing()
{
    QFETCH(bool, running);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);

    BreakpointModel *model = mLogic->getBreakpointModel();
    addPoint(model, SimpleBreakpoint::BREAKPOINT, 3);
    mLogic->setStarted(running);
    mLogic->mInitialSessionText = QStringLiteral("before");
    // A missing file gets a path that nothing has written. The path is non-empty in both cases, so
    // an empty one can only mean that writeFile() failed.
    const QString path = exists ? writeFile(QStringLiteral("bad.session"), bytes)
                                : mWindow->dir.filePath(QStringLiteral("none.session"));
    QVERIFY(!path.isEmpty());

    QObject guard;
    QString text;
    clickNextMessageBox(&guard, QMessageBox::Ok, &text);
    QVERIFY(!mLogic->loadSession(path));
    // Loading by path reports failure through its result alone. The box with the reason belongs to
    // the call without a path, which failedLoadIsReported() covers.
    QVERIFY(text.isEmpty());
    QCOMPARE(kindsOf(model), QStringList {QString::number(SimpleBreakpoint::BREAKPOINT)});
    QVERIFY(mLog.isEmpty());
    QCOMPARE(mLogic->mInitialSessionText, QStringLiteral("before"));
    QVERIFY(!mLogic->runDialog()->isVisible());
}

void TestKIVMainGUIFiles::oldFormatIsAccepted_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("no session") << false;
    QTest::newRow("session running") << true;
}

// A document with the old root element is accepted like a session, whether or not one is running.
void TestKIVMainGUIFiles::oldFormatIsAccepted()
{
    QFETCH(bool, running);
    mLogic->setStarted(running);
    const QString path = writeFile(QStringLiteral("old.kiv"), "<KIVSettingsFile></KIVSettingsFile>");
    QObject guard;
    QString text;
    clickNextMessageBox(&guard, QMessageBox::Ok, &text);
    QVERIFY(mLogic->loadSession(path));
    // The box about a restart belongs to a running session, so the text is empty exactly when
    // running is false.
    QCOMPARE(text.isEmpty(), !running);
}

// "name" is the file's name on disk and "escaped" is how it has to stand in the message's HTML. In
// the markup row the name already contains "&amp;"; its ampersand is escaped once more, giving
// "&amp;amp;", so that the box shows the name literally.
void TestKIVMainGUIFiles::failedLoadIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "x.session" << "x.session";
    // The path is shown as written, never read as markup.
    QTest::newRow("markup") << "<b>a&amp;b.session" << "&lt;b&gt;a&amp;amp;b.session";
    // The newline is part of the name. Rich text would show a bare newline as a space, so a break
    // element is expected in its place.
    QTest::newRow("line break") << "first\nsecond.session" << "first<br />second.session";
}

void TestKIVMainGUIFiles::failedLoadIsReported()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    // Well-formed but with another root, so the message can name the element it found.
    mLogic->fileToLoad = writeFile(name, "<notes/>");
    QVERIFY(!mLogic->fileToLoad.isEmpty());
    QString text;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    clickNextMessageBox(this, QMessageBox::Ok, &text, &button);
    mLogic->loadSession();
    // The escaped name is joined to the directory as plain text, so only the name is expected in
    // escaped form; the directory's own path has to be free of characters that need it.
    QCOMPARE(text, QStringLiteral("<p>Tavrel Strix could not load the session file <tt>\"%1\"</tt>."
                                  "</p><p>Its root element is \"notes\", not \"session\".</p>"
                                  "<p>Please ensure that the file is readable and is a valid "
                                  "session file.</p>")
                       .arg(mWindow->dir.filePath(escaped)));
    // What the box shows holds the path as it is.
    QTextDocument shown;
    shown.setHtml(text);
    // QTextDocument holds a break inside a paragraph as U+2028. Turning any that remains into a
    // newline lets the two-line name be found as it was given.
    QVERIFY2(shown.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'))
                     .contains(QLatin1Char('"') + mLogic->fileToLoad + QLatin1Char('"')),
             qPrintable(shown.toPlainText()));
}

void TestKIVMainGUIFiles::failedSaveIsReported()
{
    // The directories in this path are never created, so opening the file for writing fails.
    mLogic->fileToSave = mWindow->dir.filePath(QStringLiteral("no/such/dir/s.session"));
    QString text;
    clickNextMessageBox(this, QMessageBox::Ok, &text);
    mLogic->saveSession();
    QCOMPARE(text, QStringLiteral("The file could not be opened:\n") + mLogic->fileToSave);

    // The same logic object then saves to a usable path, which shows that a failed save does not
    // spoil the next one.
    mLogic->fileToSave = mWindow->dir.filePath(QStringLiteral("s.session"));
    mLogic->saveSession();
    QVERIFY(QFile::exists(mLogic->fileToSave));
}

void TestKIVMainGUIFiles::breakpointsAsText()
{
    // Breakpoints are read back for the session's groups.
    GroupSession session;
    BreakpointModel *model = mLogic->getBreakpointModel();
    model->addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("/src/a.c"), 7, QString(),
                                                      QString(), QStringLiteral("All"), LanguageC,
                                                      true, false),
                         false);
    const QString xml = mLogic->saveBreakpoints();
    QVERIFY2(xml.contains(QLatin1String("<breakpoints")), qPrintable(xml));

    // Emptied first, so a breakpoint found later can only come from the text.
    model->clear(true, true, SimpleBreakpoint::ALL);
    // Another root element is refused and adds nothing, although it is well-formed XML.
    QVERIFY(!mLogic->loadBreakpoints(QStringLiteral("<groups/>")));
    QVERIFY(model->getBreakpoints().isEmpty());
    QVERIFY(mLogic->loadBreakpoints(xml));
    QCOMPARE(model->getBreakpoints().size(), 1);
    QCOMPARE(model->getBreakpoints().first()->getLine(), 7);
}

QTEST_MAIN(TestKIVMainGUIFiles)
#include "tst_kivmainguifiles.moc"
