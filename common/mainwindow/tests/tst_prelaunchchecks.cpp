/*
 * Exercises what MainGUI checks before a launch (shared directory, target program and stop
 * location) and the manual launch help it prints. Logic overrides the calls that would wait for a
 * user or end the program: it records what was asked and plays back scripted answers, while Host
 * replaces the remote file system with a table. A test sets up the host and the configuration,
 * gets its Logic from build(), runs one check, then compares the result, the recorded questions
 * and the values left in the configuration. init() and cleanup() renew this state around each data
 * row.
 */
#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/shareddirectorydialog.h"
#include "common/run/kivrun.h"
#include "common/portal/portalinfo.h"
#include "common/portal/remotefileinfo.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "testing/fakeportal.h"
#include "mainguifixture.h"

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <cstdio>
#include <unistd.h>

namespace {

// A host with a home directory, an install path and a file table; every
// directory in the table is readable, and writable unless listed so.
class Host : public HomeHost
{
public:
    // An empty home makes a host without a home directory, the case noHomeRefusesSilently() needs.
    explicit Host(const QString &home)
        : HomeHost(home, QStringLiteral("/cfg"))
    {
    }
    // The lookup compares whole strings, so "/home/u/shared" is found but "/home/u/shared/" is
    // not. A path outside the table gives back a default RemoteFileInfo, which the shared
    // directory check reports as "does not exist".
    RemoteFileInfo getFileInfo(const QString &path) override
    {
        RemoteFileInfo info;
        if (!directories.contains(path))
            return info;
        info.exists = true;
        info.isDir = true;
        info.isReadable = true;
        info.isWritable = !readOnly.contains(path);
        info.canonicalFilePath = path;
        return info;
    }
    QString kivPath() override { return QStringLiteral("/opt/strix"); }
    // The text comes back unchanged, so a value such as $HOME/shared is not resolved to
    // /home/u/shared by this host.
    QString expandVariables(const QString &s) override { return s; }

    QSet<QString> directories;
    QSet<QString> readOnly;
};

class Tool : public ZorvaneTool
{
public:
    // This name shows up in the expected texts of targetApp_data(), both as the box title and
    // inside the question.
    QString getFriendlyName() const override { return QStringLiteral("Debugger"); }
    QString getUsageVerb() const override { return QStringLiteral("debug"); }
};

class Logic : public MainGUI
{
    Q_OBJECT
public:
    // The base class gets a reference to the single main window, so the window has to outlive this
    // object; cleanup() destroys it last.
    Logic(const ArgParser *parser)
        : MainGUI(*MainWindow::getWindow(), parser)
    {
        // Each report becomes one string of number and first message, for example "5045 No shared
        // directory configured.", so that one comparison covers both.
        connect(this, &MainGUI::reportException, this, [this](Exception *error) {
            reports << QStringLiteral("%1 %2").arg(error->getTraceAsNum())
                                           .arg(error->getMessages().value(0));
        });
    }
    // What each dialog said and proposed; the answer sets the entry.
    QStringList shown;
    // Left unset, every shared directory dialog counts as rejected; cancelRefusesTheStart() relies
    // on that.
    std::function<int(SharedDirectoryDialog *)> answer;
    QStringList reports;
    // The question boxes' texts, their answers in turn, and the exit asked for.
    QStringList questions;
    QList<int> answers;
    // Stays -1 as long as no exit is asked for.
    int exitCode = -1;

protected:
    // The overridden function is const, so the record is written through a const_cast. That is
    // well defined because build() creates the object as non-const.
    int execQuestionBox(QMessageBox *box) const override
    {
        auto *self = const_cast<Logic *>(this);
        self->questions << box->windowTitle() + " | " + box->text();
        // When the scripted answers run out the reply is No, so an unexpected question ends in a
        // refusal and still appears in the recorded list.
        return self->answers.isEmpty() ? int(QMessageBox::No) : self->answers.takeFirst();
    }
    // Only notes the status and returns, so the check carries on after the call and its return
    // value can be tested too.
    void quitWithExitCode(int status) const override { const_cast<Logic *>(this)->exitCode = status; }
    int execSharedDirectoryDialog(SharedDirectoryDialog *dialog) override
    {
        // Recorded before the answer runs, so the part after the bar is what the dialog proposed
        // and not what the test enters. Of the label only the first line is kept.
        shown << dialog->findChild<QLabel *>(QStringLiteral("textLabel1"))->text().section('\n', 0, 0)
                        + " | " + dialog->getSharedDirectory();
        return answer ? answer(dialog) : int(QDialog::Rejected);
    }
};

// Builds an answer that enters one directory per dialog, in the given order, and rejects the
// dialog once the entries are used up, so a check that keeps asking still ends.
std::function<int(SharedDirectoryDialog *)> enter(const QStringList &entries)
{
    // Held by a shared pointer because a std::function may be copied: all copies then use up the
    // same list. It also lets the lambda change the list without being mutable.
    auto left = std::make_shared<QStringList>(entries);
    return [left](SharedDirectoryDialog *dialog) {
        if (left->isEmpty())
            return int(QDialog::Rejected);
        dialog->setSharedDirectory(left->takeFirst());
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestPreLaunchChecks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portableForm_data();
    void portableForm();
    void usableDirectoryNeedsNoQuestion();
    void noneNeededNoneConfigured();
    void requiredProposesHome();
    void notMountedProposesHome();
    void failingEntryIsAskedAgain();
    void noSharedDirectoryTurnsCookiesOff();
    void cancelRefusesTheStart();
    void offlineRunEndsWithTheHint();
    void noHomeRefusesSilently();
    void targetApp_data();
    void targetApp();
    void stopLocation_data();
    void stopLocation();
    void manualLaunchHelp();

private:
    Logic *build(bool interactive = true);
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<Host> mHost;
    std::unique_ptr<TestParser> mParser;
    std::unique_ptr<Logic> mLogic;
    Tool mTool;
};

// Gives each row the same starting point: no shared directory, session cookies on and a host with
// four directories, of which /ro cannot be written to.
void TestPreLaunchChecks::init()
{
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    mConfig->setSharedDirectory(QString());
    // Switched on explicitly so that noSharedDirectoryTurnsCookiesOff() can see the check switch
    // it off.
    mConfig->setUseSessionCookies(true);
    mHost = std::make_unique<Host>(QStringLiteral("/home/u"));
    mHost->directories = {QStringLiteral("/home/u"), QStringLiteral("/home/u/shared"),
                          QStringLiteral("/opt/strix/share"), QStringLiteral("/ro")};
    mHost->readOnly = {QStringLiteral("/ro")};
    ZorvaneTool::setCurrentTool(&mTool);
}

// Takes things down in reverse order of use: the Logic holds a plain pointer to the parser and a
// reference to the main window, so it goes before both.
void TestPreLaunchChecks::cleanup()
{
    ZorvaneTool::setCurrentTool(nullptr);
    mLogic.reset();
    mParser.reset();
    mHost.reset();
    mConfig.reset();
    MainWindow::destroyWindow();
}

// The returned object belongs to mLogic and lives until cleanup(). Passing false for interactive
// gives the offline runs, in which no question may be asked.
Logic *TestPreLaunchChecks::build(bool interactive)
{
    mParser = std::make_unique<TestParser>(QStringList(), interactive);
    mLogic = std::make_unique<Logic>(mParser.get());
    return mLogic.get();
}

void TestPreLaunchChecks::portableForm_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("stored");
    QTest::newRow("home itself") << "/home/u" << "/home/u" << "$HOME";
    QTest::newRow("below home") << "/home/u/x" << "/home/u" << "$HOME/x";
    // The slash at the end of the home must not upset the cut: the result is $HOME/x, the same as
    // for a home without it.
    QTest::newRow("home given with a slash") << "/home/u/x" << "/home/u/" << "$HOME/x";
    // "/home/user2/x" starts with the characters of "/home/u" but does not lie below it. A plain
    // prefix test would get this wrong, so the match has to end at a path separator.
    QTest::newRow("sibling of home") << "/home/user2/x" << "/home/u" << "/home/user2/x";
    // Directories below the install path get their own variable, and the next row checks the same
    // separator rule for it.
    QTest::newRow("install path") << "/opt/strix/share" << "/home/u" << "$STRIX_TOOLS_PATH/share";
    QTest::newRow("sibling of the install path") << "/opt/strix2" << "/home/u" << "/opt/strix2";
    QTest::newRow("elsewhere") << "/scratch" << "/home/u" << "/scratch";
}

void TestPreLaunchChecks::portableForm()
{
    QFETCH(QString, directory);
    QFETCH(QString, home);
    QTEST(MainGUI::portableSharedDirectory(directory, home, QStringLiteral("/opt/strix")),
          "stored");
}

// A configured directory that works is left exactly as written. It is not turned into
// $HOME/shared, as an entry made in the dialog would be.
void TestPreLaunchChecks::usableDirectoryNeedsNoQuestion()
{
    mConfig->setSharedDirectory(QStringLiteral("/home/u/shared"));
    Logic *logic = build();
    QVERIFY(logic->checkSharedDirectory(false, false));
    QVERIFY(logic->shown.isEmpty());
    QCOMPARE(mConfig->getSharedDirectory(), QStringLiteral("/home/u/shared"));
}

// With both flags false an empty setting is accepted. The same setting leads to a question in
// requiredProposesHome(), where the second flag is true.
void TestPreLaunchChecks::noneNeededNoneConfigured()
{
    Logic *logic = build();
    QVERIFY(logic->checkSharedDirectory(false, false));
    QVERIFY(logic->shown.isEmpty());
}

void TestPreLaunchChecks::requiredProposesHome()
{
    Logic *logic = build();
    // The slash at the end is dropped before storing, and the home part is replaced:
    // "/home/u/shared/" becomes "$HOME/shared".
    logic->answer = enter({QStringLiteral("/home/u/shared/")});
    QVERIFY(logic->checkSharedDirectory(false, true));
    QCOMPARE(logic->shown, QStringList {"No shared directory configured. | /home/u"});
    QCOMPARE(mConfig->getSharedDirectory(), QStringLiteral("$HOME/shared"));
    // Accepting the entry asks the host once to create the directory, although it is already in
    // the table.
    QCOMPARE(mHost->callCount(QStringLiteral("mkdirp")), 1);
    QVERIFY(logic->reports.isEmpty());
}

// The configured directory exists and is writable, so it is the first flag alone that brings up
// the question. The dialog proposes the home instead of the configured value, yet entering that
// same directory again is accepted without a second question.
void TestPreLaunchChecks::notMountedProposesHome()
{
    mConfig->setSharedDirectory(QStringLiteral("/opt/strix/share"));
    Logic *logic = build();
    logic->answer = enter({QStringLiteral("/opt/strix/share")});
    QVERIFY(logic->checkSharedDirectory(true, false));
    QCOMPARE(logic->shown, QStringList {"The shared directory is not mounted on the nodes. | /home/u"});
    QCOMPARE(mConfig->getSharedDirectory(), QStringLiteral("$STRIX_TOOLS_PATH/share"));
}

// A refused entry opens the dialog again with the reason and with the refused text as the new
// proposal. Three entries therefore give three questions: the opening one, one after /missing and
// one after /ro.
void TestPreLaunchChecks::failingEntryIsAskedAgain()
{
    Logic *logic = build();
    logic->answer = enter({QStringLiteral("/missing"), QStringLiteral("/ro"), QStringLiteral("/")});
    // The usual table has no root directory. Without this line the last entry would be refused as
    // well, and enter() would have nothing left to give.
    mHost->directories.insert(QStringLiteral("/"));
    QVERIFY(logic->checkSharedDirectory(false, true));
    QCOMPARE(logic->shown,
             (QStringList {"No shared directory configured. | /home/u",
                           "The shared directory '/missing' does not exist. | /missing",
                           "The shared directory '/ro' is not writable by you. | /ro"}));
    // The root keeps its slash.
    QCOMPARE(mConfig->getSharedDirectory(), QStringLiteral("/"));
}

void TestPreLaunchChecks::noSharedDirectoryTurnsCookiesOff()
{
    Logic *logic = build();
    logic->answer = [](SharedDirectoryDialog *dialog) {
        // Clicks the dialog's own button and passes on the result it sets, so the test covers what
        // the button does and not a value chosen here.
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton4"))->click();
        return dialog->result();
    };
    QVERIFY(logic->checkSharedDirectory(false, true));
    QVERIFY(!mConfig->getUseSessionCookies());
    // The start goes on with the home itself as the directory, stored in its portable form.
    QCOMPARE(mConfig->getSharedDirectory(), QStringLiteral("$HOME"));
}

// No answer is set, so the dialog is rejected. The reason for the question is then sent out as a
// report and the setting stays empty.
void TestPreLaunchChecks::cancelRefusesTheStart()
{
    Logic *logic = build();
    QVERIFY(!logic->checkSharedDirectory(false, true));
    QCOMPARE(logic->reports, QStringList {"5045 No shared directory configured."});
    QCOMPARE(mConfig->getSharedDirectory(), QString());
}

// Without a user to ask, the message goes straight to a report, extended by a hint on how to
// repair the entry. Only the two ends of the text are compared; what stands between them is left
// open.
void TestPreLaunchChecks::offlineRunEndsWithTheHint()
{
    Logic *logic = build(false);
    QVERIFY(!logic->checkSharedDirectory(false, true));
    QVERIFY(logic->shown.isEmpty());
    // Has to come before first(), which needs a list that is not empty; a failing comparison
    // leaves the function here.
    QCOMPARE(logic->reports.size(), 1);
    const QString report = logic->reports.first();
    QVERIFY2(report.startsWith("5045 No shared directory configured.\n\nTo fix the problem edit "
                               "the 'shared directory' entry in '"),
             qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral(" --clean-config'.")), qPrintable(report));
}

void TestPreLaunchChecks::noHomeRefusesSilently()
{
    // Dropped first so that two hosts never exist at once; a plain assignment would construct the
    // new one while the old one is still alive.
    mHost.reset();
    mHost = std::make_unique<Host>(QString());
    Logic *logic = build();
    QVERIFY(!logic->checkSharedDirectory(false, true));
    QVERIFY(logic->shown.isEmpty());
    QVERIFY(logic->reports.isEmpty());
}

// In these rows "@" stands for the directory of the test files, which targetApp() fills in at run
// time. An exit code of -1 means that no exit was asked for.
void TestPreLaunchChecks::targetApp_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("application");

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QString missing = QStringLiteral("Debugger | <p>The file \"<tt>@/missing</tt>\" does not "
                                           "exist on this machine.</p><p>Debugger may be unable "
                                           "to start this application unless it exists on the "
                                           "nodes.</p><p>Do you want to start anyway?</p>");
    // The script question is the run dialog's, filled in by the test.
    const QString script = QStringLiteral("script");
    QTest::newRow("program") << "@/prog" << true << QList<int>() << true << QStringList()
                             << -1 << "@/prog";
    // An empty target passes without a question.
    QTest::newRow("no target") << "" << true << QList<int>() << true << QStringList() << -1 << "";
    QTest::newRow("missing, no") << "@/missing" << true << QList<int> {no} << false
                                 << QStringList {missing} << -1 << "@/missing";
    QTest::newRow("missing, yes") << "@/missing" << true << QList<int> {yes} << true
                                  << QStringList {missing} << -1 << "@/missing";
    QTest::newRow("script, yes") << "@/run.sh" << true << QList<int> {yes} << true
                                 << QStringList {script} << -1 << "@/run.sh";
    QTest::newRow("script, no") << "@/run.sh" << true << QList<int> {no} << false
                                << QStringList {script} << -1 << "@/run.sh";
    // A bare name is looked up along PATH and replaced by the full path: "tool" ends up as
    // "@/bin/tool".
    QTest::newRow("name found on the host's path")
        << "tool" << true << QList<int>() << true << QStringList() << -1 << "@/bin/tool";
    // Offline, a target that would raise a question is refused at once: nothing is asked, the
    // result is false and exit code 1 is requested.
    QTest::newRow("offline, missing") << "@/missing" << false << QList<int>() << false
                                      << QStringList() << 1 << "@/missing";
    QTest::newRow("offline, script") << "@/run.sh" << false << QList<int>() << false
                                     << QStringList() << 1 << "@/run.sh";
}

void TestPreLaunchChecks::targetApp()
{
    QFETCH(QString, target);
    QFETCH(bool, interactive);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QString, application);

    const QString root = mDir.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(root + "/bin"));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ELF is one. The four bytes are enough for the file to pass as a program.
    QVERIFY(write(root + "/prog", QByteArray("\x7f" "ELF", 4)));
    QVERIFY(write(root + "/run.sh", "#!/bin/sh\nexit 0\n"));
    QVERIFY(write(root + "/bin/tool", QByteArray("\x7f" "ELF", 4)));
    QVERIFY(QFile::setPermissions(root + "/bin/tool", QFile::ReadOwner | QFile::ExeOwner));
    // The target checks run only on this machine: the in-process portal,
    // whose program search follows PATH.
    mHost.reset();
    Portal::setLocal(true);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(root + "/bin"));
    // Runs on every way out, including the early return of a failing QVERIFY, so later tests get
    // their old PATH back.
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    mConfig->application = QString(target).replace('@', root);

    Logic *logic = build(interactive);
    logic->answers = answers;
    QTEST(logic->checkTargetApp(), "result");
    questions.replaceInStrings("@", root);
    // The script question is taken from KIVRun and not repeated here, which keeps the test
    // independent of its wording. It can only be built now because it needs the real path.
    for (QString &question : questions) {
        if (question == QLatin1String("script"))
            question = "Debugger | " + KIVRun::maybeScriptQuestion(root + "/run.sh");
    }
    QCOMPARE(logic->questions, questions);
    QTEST(logic->exitCode, "exitCode");
    QCOMPARE(mConfig->application, application.replace('@', root));
}

void TestPreLaunchChecks::stopLocation_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("storedLocation");

    // The default implementation cannot start a job at main.
    QTest::newRow("valid") << int(StopAtMpiInit) << int(QMessageBox::No) << true << 0
                           << int(StopAtMpiInit);
    QTest::newRow("dropped") << int(StopAtMain) << int(QMessageBox::Yes) << true << 1
                             << int(StopAtMpiInit);
    // Refusing leaves the stop location as it was and makes the check fail, while Yes replaces
    // StopAtMain with StopAtMpiInit.
    QTest::newRow("kept") << int(StopAtMain) << int(QMessageBox::No) << false << 1
                          << int(StopAtMain);
}

void TestPreLaunchChecks::stopLocation()
{
    QFETCH(int, location);
    QFETCH(int, answer);
    mConfig->setStopLocation(StopLocation(location));
    Logic *logic = build();
    // The "valid" row queues an answer as well, but with nothing asked it is not used.
    logic->answers = {answer};
    QTEST(logic->checkStopLocation(), "result");
    QTEST(int(logic->questions.size()), "asked");
    if (!logic->questions.isEmpty())
        QVERIFY2(logic->questions.first().contains(
                     "does not support <tt>--start-at-main</tt>.</p><p>Would you like to continue "
                     "without it?</p>"),
                 qPrintable(logic->questions.first()));
    QTEST(int(mConfig->getStopLocation()), "storedLocation");
    // Refusing here only stops this start; the program is not asked to exit.
    QCOMPARE(logic->exitCode, -1);
}

void TestPreLaunchChecks::manualLaunchHelp()
{
    // Standard output goes to a file for the length of the call.
    const QString path = mDir.filePath(QStringLiteral("stdout"));
    Logic *logic = build();
    // Empties the buffer first, since text still waiting in it would end up in the file and break
    // the startsWith() check below.
    std::fflush(stdout);
    const int saved = ::dup(1);
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "w");
    QVERIFY(file);
    ::dup2(::fileno(file), 1);
    logic->printManualLaunchHelp();
    // Has to happen before descriptor 1 is switched back, or buffered help text would go to the
    // real output and be missing from the file.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(file);
    QFile out(path);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(out.readAll());
    QVERIFY2(text.startsWith("The Manual Launch feature allows you to start multi-process programs "
                             "that don't use a traditional MPI launching command such as mpirun.\n"),
             qPrintable(text));
    // The path of the client comes from Host::kivPath(), "/opt/strix", with /bin/strix-client
    // added.
    QVERIFY2(text.contains("want to debug manually using the strix-client command.\nExample:\n\n"
                           "job-launcher /opt/strix/bin/strix-client myprogram\n"),
             qPrintable(text));
}

QTEST_MAIN(TestPreLaunchChecks)
#include "tst_prelaunchchecks.moc"
