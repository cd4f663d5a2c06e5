/*
 * Checks the parts of MainGUI that surround a session: the names and writing of automatic session
 * files, the busy label and status bar, the import of a configuration, and the paths for file
 * dialogs. Most tests call build() for a new configuration, parser and Logic, where Logic replaces
 * the questions to the user with preset answers. Tests that depend on the remote side create a
 * Host before build(), then read its recorded calls or tell it what to answer. The tests of the
 * naming rule need neither, as that function is static.
 */
#include "common/config/kivconfig.h"
#include "common/mainwindow/idlelabel.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portalinfo.h"
#include "common/startup/interactivetoolargparser.h"
#include "gui-util/remotefiledialog.h"
#include "testing/fakeportal.h"
#include "mainguifixture.h"
#include "common/widgets/tests/modalanswer.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The host that holds the sources and the session files.
class Host : public HomeHost
{
public:
    // The first path is the home directory, the second the one for settings; automatic sessions
    // are expected below the second, in /home/u/.strix/autosave.
    Host()
        : HomeHost(QStringLiteral("/home/u"), QStringLiteral("/home/u/.strix"))
    {
    }
};

// Answers in place of the user and makes some inherited members public, so that tests can set the
// targets and call the state changes directly.
class Logic : public MainGUI
{
    Q_OBJECT
public:
    using MainGUI::MainGUI;
    bool autoSessionsEnabled() const override { return autoSessions; }
    using MainGUI::mSessionTargets;
    using MainGUI::morphToFocus;
    using MainGUI::morphToProcessControlLockedOut;

    // Off by default, so a test writes a session only if it asks for that.
    bool autoSessions = false;
    // Left empty, it stands for a chooser that was closed without a choice.
    QString chosenFile;
    int answer = QMessageBox::Cancel;
    int asked = 0;

protected:
    // Counts the calls, so a test can tell an answer given here from one that MainGUI gave without
    // asking.
    int askStopProcesses(const QString &, const QString &) override
    {
        ++asked;
        return answer;
    }
    QString chooseConfigFileToImport(const QString &start, const QString &filter) override
    {
        // Only importChooserStartsInTheFolder() takes this branch. It opens a modal dialog, which
        // blocks until something closes it.
        if (realChooser)
            return MainGUI::chooseConfigFileToImport(start, filter);
        return chosenFile;
    }

public:
    // The file dialog the user sees, not the test's answer.
    bool realChooser = false;
};

// Repeats the expected naming rule for one program: the last part of the path, a dash, and the
// hash of the whole path in base 36. Programs of the same name in different directories thus get
// different keys. The explicit seed 0 keeps the result independent of the seed that Qt chooses for
// each process. For a path without a slash, lastIndexOf() gives -1 and the whole string is kept.
QString key(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('-')
            + QString::number(qHash(path, 0), 36);
}

} // namespace

class TestMainGUISession : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void sessionFileName_data();
    void sessionFileName();
    void manyTargetsNameFitsAFileSystem();
    void noTargetsNoName();
    void autoSaveOnlyWhenEnabled();
    void busyLabel_data();
    void busyLabel();
    void activeWithoutBusyProcessesKeepsTheCursor();
    void sourceDirectories();
    void focusBeforeStartupDoesNothing();
    void lockedOutReasonInStatusBar();
    void noRunningProcessNoQuestion();
    void importWithoutFileDoesNothing();
    void failedImportIsShown_data();
    void failedImportIsShown();
    void importChooserStartsInTheFolder();
    void filesToDeleteAtSessionEnd();
    void unreadableInitialSession();
    void fileDialogPathsFromTheHost();

private:
    Logic *build(const QStringList &arguments = {});
    // Declared first and so destroyed last, after the configuration whose files lie in it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<TestParser> mParser;
    std::unique_ptr<Logic> mLogic;
};

Logic *TestMainGUISession::build(const QStringList &arguments)
{
    // The command line is applied to a configuration of this test's own.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // Made after the configuration, which has to exist when the arguments are applied.
    mParser = std::make_unique<TestParser>(arguments);
    mLogic = std::make_unique<Logic>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
    return mLogic.get();
}

// Undoes build() in reverse order. Destroying the window also deletes the message boxes that are
// its children; failedImportIsShown() relies on this, as it expects exactly one box in every row.
void TestMainGUISession::cleanup()
{
    mLogic.reset();
    mParser.reset();
    mConfig.reset();
    MainWindow::destroyWindow();
}

void TestMainGUISession::sessionFileName_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("name");
    QTest::newRow("one target") << QStringList {"/home/u/bin/a.out"} << key("/home/u/bin/a.out");
    // The directory with the job number is left out before hashing: /spool/alps/123/app and
    // /spool/alps/456/app both count as /spool/alps/app, so a later job of the same program finds
    // the earlier session.
    QTest::newRow("job spool directory")
            << QStringList {"/spool/alps/123/app"} << key("/spool/alps/app");
    QTest::newRow("other job, same program")
            << QStringList {"/spool/alps/456/app"} << key("/spool/alps/app");
    QTest::newRow("other spool form")
            << QStringList {"/x/alps/spool/99/app"} << key("/x/alps/spool/app");
    // "12x" is not purely digits, so it is an ordinary directory and stays in the path.
    QTest::newRow("digits without a slash stay")
            << QStringList {"/spool/alps/12x/app"} << key("/spool/alps/12x/app");
    // The keys are joined in sorted order, so both orders of the two targets give one name.
    const QString ab = QStringList {key("/p/a"), key("/p/b")}.join('-');
    QTest::newRow("two targets") << QStringList {"/p/a", "/p/b"} << ab;
    QTest::newRow("order does not matter") << QStringList {"/p/b", "/p/a"} << ab;

    // A job of many programs: the name is cut to a file name's 255 bytes and
    // ends in a digest of all the keys.
    QStringList many;
    QStringList keys;
    for (int i = 0; i < 1000; ++i) {
        many << QStringLiteral("/apps/prog%1").arg(i);
        keys << key(many.last());
    }
    // The keys are sorted, not the paths, because the joined name is made of keys.
    keys.sort();
    const QString joined = keys.join('-');
    const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1).toHex());
    // The digest takes 40 hex digits and its dash one more, hence 41. The head keeps 255 - 41 =
    // 214 characters, and 214 + 1 + 40 gives exactly 255. The digest covers the uncut text, so
    // lists that differ only after the cut still get different names.
    QTest::newRow("many programs") << many << joined.left(255 - 41) + '-' + digest;
    QStringList wide;
    QStringList wideKeys;
    for (int i = 0; i < 40; ++i) {
        // The accented letter takes two bytes in UTF-8, so these names reach the limit in bytes
        // before they reach it in characters.
        wide << QStringLiteral("/apps/\u00e9t\u00e9%1").arg(i);
        wideKeys << key(wide.last());
    }
    wideKeys.sort();
    const QString wideJoined = wideKeys.join('-');
    QString wideHead = wideJoined.left(255 - 41);
    // The limit applies to encoded bytes. The head is first cut to 214 characters, then shortened
    // one character at a time until its encoded form fits in 214 bytes, so no letter is split in
    // the middle.
    while (QFile::encodeName(wideHead).size() > 255 - 41)
        wideHead.chop(1);
    QTest::newRow("many programs of wide names")
            << wide
            << wideHead + '-'
                    + QString::fromLatin1(QCryptographicHash::hash(wideJoined.toUtf8(),
                                                                   QCryptographicHash::Sha1)
                                                  .toHex());
}

void TestMainGUISession::sessionFileName()
{
    QFETCH(QStringList, targets);
    QFETCH(QString, name);
    const QString path =
            MainGUI::constructSaveSessionFileName(targets, QStringLiteral("/cfg/autosave"));
    QCOMPARE(path, QStringLiteral("/cfg/autosave/") + name);
    // Measures the encoded name without its directory, since the limit of 255 bytes holds for a
    // single path component.
    QVERIFY(QFile::encodeName(QFileInfo(path).fileName()).size() <= 255);
}

void TestMainGUISession::manyTargetsNameFitsAFileSystem()
{
    QStringList targets;
    for (int i = 0; i < 1000; ++i)
        targets.append(QStringLiteral("/home/u/job/bin/program%1").arg(i));
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = MainGUI::constructSaveSessionFileName(targets, directory.path());
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.size())));
    // Short names keep their form, so a long one starts as it would.
    QStringList keys;
    for (const QString &target : qAsConst(targets))
        keys.append(key(target));
    std::sort(keys.begin(), keys.end());
    // The first key is far shorter than the 214 characters that remain after the cut, so it must
    // appear whole, followed by its dash.
    QVERIFY(name.startsWith(keys.first() + QLatin1Char('-')));
    // The next session of the same programs finds the same file, in any
    // order; one program more gives another file.
    std::reverse(targets.begin(), targets.end());
    QCOMPARE(MainGUI::constructSaveSessionFileName(targets, directory.path()), path);
    // The key of "extra" sorts before those of "program...", so the head of the name changes as
    // well as the digest.
    targets.append(QStringLiteral("/home/u/job/bin/extra"));
    QVERIFY(MainGUI::constructSaveSessionFileName(targets, directory.path()) != path);
    QFile file(path);
    // Creating the file is the real proof that the file system accepts a name of this length.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

void TestMainGUISession::noTargetsNoName()
{
    Host host;
    Logic *logic = build();
    // The result must be null, both for the empty set of session targets and for an empty list
    // passed in.
    QVERIFY(logic->autoSaveSessionFileName().isNull());
    QVERIFY(logic->autoSaveSessionFileName(QStringList()).isNull());
    logic->mSessionTargets.insert(QStringLiteral("/home/u/bin/a.out"));
    // Asking for the name is what creates the directory. The count of one below also shows that
    // the two calls without targets did not create it.
    QCOMPARE(logic->autoSaveSessionFileName(),
             QStringLiteral("/home/u/.strix/autosave/") + key("/home/u/bin/a.out"));
    // The directory did not exist: it was made.
    QCOMPARE(host.callCount(QStringLiteral("makeDirectory")), 1);
}

void TestMainGUISession::autoSaveOnlyWhenEnabled()
{
    Host host;
    Logic *logic = build();
    logic->mSessionTargets.insert(QStringLiteral("/home/u/bin/a.out"));
    // A target is present, so only the disabled setting can be what prevents the write.
    logic->autoSaveSession();
    QCOMPARE(host.callCount(QStringLiteral("writeTextFile")), 0);

    logic->autoSessions = true;
    logic->autoSaveSession();
    QCOMPARE(host.callCount(QStringLiteral("writeTextFile")), 1);
    // The recorded arguments are the path and then the text. Using lastCall() also requires the
    // write to be the last thing asked of the host.
    QCOMPARE(host.lastCall().arguments.value(0).toString(),
             QStringLiteral("/home/u/.strix/autosave/") + key("/home/u/bin/a.out"));
    QVERIFY(host.lastCall().arguments.value(1).toString().contains(QStringLiteral("session")));
}

// The columns give busy before running, but the text names the playing processes first. A part
// with a count of zero is left out, a count of one uses the singular, and two zeros leave the
// label as it was.
void TestMainGUISession::busyLabel_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("running");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << 2 << 3 << "3 processes playing, 2 processes busy";
    QTest::newRow("one playing") << 0 << 1 << "1 process playing";
    QTest::newRow("one busy") << 1 << 0 << "1 process busy";
    QTest::newRow("none keeps the text") << 0 << 0 << "before";
}

void TestMainGUISession::busyLabel()
{
    QFETCH(int, busy);
    QFETCH(int, running);
    QFETCH(QString, text);
    Logic *logic = build();
    auto *label = MainWindow::getWindow()->findChild<IdleLabel *>();
    QVERIFY(label);
    // A known text lets the row with two zeros tell an untouched label from a cleared one.
    label->setText(QStringLiteral("before"));
    logic->onBusyCountUpdate(busy, running, 0);
    QCOMPARE(label->text(), text);
}

// With no process counted as busy, becoming active disables the label but must not set a busy
// cursor. A single onIdle() enables the label again after two calls of onActive(), so these calls
// are not counted against each other.
void TestMainGUISession::activeWithoutBusyProcessesKeepsTheCursor()
{
    Logic *logic = build();
    auto *label = MainWindow::getWindow()->findChild<IdleLabel *>();
    logic->onActive();
    logic->onActive();
    QVERIFY(!logic->isBusyCursorShown());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!label->isEnabled());
    logic->onIdle();
    QVERIFY(label->isEnabled());
}

void TestMainGUISession::sourceDirectories()
{
    // Registered before build(), so the warning is caught whichever later call prints it. Qt Test
    // also fails the test if the message does not appear.
    QTest::ignoreMessage(QtWarningMsg, "Warning: 'src' is not an absolute path");
    Logic *logic = build({"--source-dirs", "/src::src::/src::/lib"});
    // Of the entries /src, src, /src and /lib, the relative one is dropped with the warning and
    // the repeated one silently. The rest keep their order.
    QCOMPARE(logic->processSourceDirs(), (QStringList {"/src", "/lib"}));
}

void TestMainGUISession::focusBeforeStartupDoesNothing()
{
    Logic *logic = build();
    QSignalSpy refresh(logic, &MainGUI::refreshDocs);
    QSignalSpy focus(logic, &MainGUI::focusChanged);
    // The session has not started, so the change of focus must send neither signal.
    logic->morphToFocus(FocusThread);
    QVERIFY(refresh.isEmpty());
    QVERIFY(focus.isEmpty());
}

void TestMainGUISession::lockedOutReasonInStatusBar()
{
    Logic *logic = build();
    QStatusBar *bar = MainWindow::getWindow()->statusBar();
    logic->morphToProcessControlLockedOut(true, QStringLiteral("synchronising"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("synchronising"));
    // Unlocking clears the message even though a reason is passed again; the text counts only
    // while the lock is on.
    logic->morphToProcessControlLockedOut(false, QStringLiteral("synchronising"));
    QCOMPARE(bar->currentMessage(), QString());
    logic->setMessage(QStringLiteral("saved"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("saved"));
}

void TestMainGUISession::noRunningProcessNoQuestion()
{
    Logic *logic = build();
    // Yes is returned although the preset answer is Cancel, so it cannot come from the question.
    // The count below confirms that none was asked.
    QCOMPARE(logic->stopProcessesRequired(QStringLiteral("Delete"), QStringLiteral("Pause?")),
             int(QMessageBox::Yes));
    QCOMPARE(logic->asked, 0);
}

void TestMainGUISession::importWithoutFileDoesNothing()
{
    Logic *logic = build();
    // chosenFile is still empty, as after a cancelled chooser. That is no error, so no box may
    // appear.
    logic->onImportConfigClicked();
    QVERIFY(MainWindow::getWindow()->findChildren<QMessageBox *>().isEmpty());
}

void TestMainGUISession::failedImportIsShown_data()
{
    QTest::addColumn<QString>("name");
    // The file's text; none for a file that is not there.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // The directory is missing too, and the null byte array tells the test not to create the file.
    QTest::newRow("missing") << "nosuch/site.config" << QByteArray()
                             << "It could not be read: No such file or directory.";
    QTest::newRow("not a configuration")
        << "notes.config" << QByteArray("[mpi]\ntype = x\n")
        << "It is not a configuration file: its first line is not \"Config File\".";
    // The name looks like HTML. It must be shown literally, which is why the test also requires
    // the box to use plain text.
    QTest::newRow("markup in the name")
        << "<b>site.config" << QByteArray("hello\n")
        << "It is not a configuration file: its first line is not \"Config File\".";
}

void TestMainGUISession::failedImportIsShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    // Tests for null and not for empty, so a row could still ask for an existing file with no
    // content.
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Logic *logic = build();
    logic->chosenFile = path;
    logic->onImportConfigClicked();
    // The handler has returned while the box still exists as a child of the window, so it can be
    // examined here without answering a modal dialog.
    const QList<QMessageBox *> boxes = MainWindow::getWindow()->findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Import Configuration Failed"));
    QCOMPARE(boxes.first()->text(),
             QStringLiteral("The configuration file \"%1\" could not be imported.\n%2")
                 .arg(path, reason));
    QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
    QCOMPARE(boxes.first()->icon(), QMessageBox::Critical);
}

// The chooser says what it is for, and starts in the folder of the user's own
// configuration with no file chosen: that file is never the one to import.
void TestMainGUISession::importChooserStartsInTheFolder()
{
    Logic *logic = build();
    logic->realChooser = true;
    const QString own = KIVConfig::getInstance()->systemConfigFileName();
    const QString folder = QFileInfo(own).absolutePath();
    // The dialog can only start in a directory that exists, and the configuration file is created
    // so that there is something it might wrongly preselect.
    QVERIFY(QDir().mkpath(folder));
    {
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Config File\n");
    }
    QString title;
    QString directory;
    // If the dialog's name field is not found, this text remains and the comparison with an empty
    // name fails instead of passing by accident.
    QString name = QStringLiteral("unset");
    // Must be arranged before the click, because the click does not return until the dialog is
    // closed.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name = edit->text();
        // Rejecting ends the modal dialog without a file, so the import stops and no error box may
        // follow.
        dialog->reject();
    });
    logic->onImportConfigClicked();
    QCOMPARE(title, QStringLiteral("Import Configuration File"));
    // The temporary directory may be reached through a symbolic link, so the expected folder is
    // resolved to its real path before comparing.
    QCOMPARE(directory, QFileInfo(folder).canonicalFilePath());
    QCOMPARE(name, QString());
    QVERIFY(MainWindow::getWindow()->findChildren<QMessageBox *>().isEmpty());
}

void TestMainGUISession::filesToDeleteAtSessionEnd()
{
    Logic *logic = build();
    logic->deleteWhenSessionEnds(QStringLiteral("/tmp/a"));
    logic->deleteWhenSessionEnds(QStringLiteral("/tmp/b"));
    QCOMPARE(logic->filesToDelete(), (QStringList {"/tmp/a", "/tmp/b"}));
}

void TestMainGUISession::unreadableInitialSession()
{
    Host host;
    Logic *logic = build();
    // Refused only after build(), so the failure concerns the loading of the session and not the
    // set-up.
    host.refuse(QStringLiteral("readFile"));
    QTest::ignoreMessage(QtCriticalMsg, "Can't open session '/home/u/s.session'");
    logic->loadInitialSession(QStringLiteral("/home/u/s.session"));
    // A file that cannot be read is reported as a critical message and leaves the session text
    // empty.
    QCOMPARE(logic->initialSessionText(), QString());
}

void TestMainGUISession::fileDialogPathsFromTheHost()
{
    Host host;
    Logic *logic = build();
    // The answer must be in place before the paths are set, since the working directory is asked
    // of the host at that point.
    host.answer(QStringLiteral("workingDirectory"), QStringLiteral("/home/u/run"));
    logic->setFileDialogDefaultPaths();
    QCOMPARE(RemoteFileDialog::remotePrefix(), QStringLiteral("fake:"));
    // The host's prefix is put before its plain path: /home/u/run becomes fake:/home/u/run, which
    // marks it as remote for the dialog.
    QCOMPARE(RemoteFileDialog::defaultWorkingDirectory(), QStringLiteral("fake:/home/u/run"));
    QCOMPARE(RemoteFileDialog::remoteHomeDirectory(), QStringLiteral("fake:/home/u"));
    // The prefix is static and outlives this test's objects, so it is cleared by hand.
    RemoteFileDialog::setRemotePrefix(QString());
}

QTEST_MAIN(TestMainGUISession)
#include "tst_mainguisession.moc"
