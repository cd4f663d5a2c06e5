/*
 * Checks what MainGUI tells and shows the user around a session: the about text, the help viewer,
 * titles and status texts, the welcome page and its return, and a remote host named on the command
 * line. Each test gets fresh globals, a configuration, a tool and a HelpLogic, which takes a
 * session from the test and notes exit codes instead of quitting. The logic is only constructed at
 * first; tests that need its menus and welcome page call build(). The help viewer hangs on a
 * static member of MainGUI and would outlast the logic, so cleanup() stops it.
 */
#include "common/config/kivconfig.h"
#include "common/config/remotelaunchsettings.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/shutdownprogressdialog.h"
#include "common/mainwindow/viewer.h"
#include "common/mainwindow/welcomepage.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/startup/argparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/version.h"
#include "debugger/session/shutdownprogress.h"
#include "debugger/session/tests/sessionfixture.h"
#include "testing/fakeassistant.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include "mainguifixture.h"

#include <QtTest>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>

namespace {

// The friendly name is a plain field because the about text and the window title are built from it
// and one test changes it.
class Tool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    QString getFriendlyName() const override { return friendlyName; }
    // collectionPath() spells the same file name; the two must agree, or the help viewer test
    // would create a file that the logic does not look for.
    QString getHelpCollectionFile() const override { return QStringLiteral("strix-help.qhc"); }

    QString friendlyName = QStringLiteral("Tavrel KIV");
};

// A controller whose session state a test sets and whose quitting is
// recorded instead of done.
class HelpLogic : public MainGUI
{
public:
    using MainGUI::MainGUI;
    using MainGUI::updateWindowTitle;
    // Runs before the base destructor and takes away the borrowed session, which belongs to a
    // fixture and may be gone by then.
    ~HelpLogic() override { mVSystem2 = nullptr; }

    // Sets the pointer and the started flag together, as a session counts as running only with
    // both. The caller keeps ownership.
    void setSession(VSystem2 *session, bool started)
    {
        mVSystem2 = session;
        mSessionStarted = started;
    }
    void setHidesPreviousOutputButton(bool hide) { mHidePreviousOutputButton = hide; }
    // Called on a const object, hence the mutable list. Noting the code keeps the test process
    // alive and lets a test see both whether and how often quitting was asked for.
    void quitWithExitCode(int status) const override { quits << status; }

    mutable QList<int> quits;
};

// Returns the first matching line in full, label included, or a null string when there is none. A
// null string equals an empty one in QCOMPARE, so callers can test for absence that way.
QString lineStartingWith(const QString &text, const QString &start)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line;
    }
    return QString();
}

} // namespace

class tst_MainGUIHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildPlatform_data();
    void buildPlatform();
    void aboutTextOfTool_data();
    void aboutTextOfTool();
    void aboutTextBriefAndFull();
    void aboutTextBuildLines_data();
    void aboutTextBuildLines();
    void aboutTextOfSession();
    void aboutTextNamesLastBackend();
    void missingHelpViewer();
    void missingHelpCollection();
    void helpViewerStartedOnceThenDriven();
    void windowTitle_data();
    void windowTitle();
    void idleTextShowsVersionOnlyWithoutSession();
    void welcomePageWaitsForModalDialog();
    void welcomePageAfterSession_data();
    void welcomePageAfterSession();
    void oneSessionRunQuits_data();
    void oneSessionRunQuits();
    void remoteHostFromCommandLine_data();
    void remoteHostFromCommandLine();
    void jobShutdownShowsProgress();
    void viCommandLine_data();
    void viCommandLine();
    void projectFilesShortcutGoesWithLogic();

private:
    // Completes the logic made by init(). It is a separate step because many tests need no menus
    // or welcome page.
    HelpLogic *build();
    QString libexec() const { return mGlobals->globals()->libexecPath(); }
    // Where the logic expects the help collection below the installation; nothing exists there
    // until a test creates it.
    QString collectionPath() const
    {
        return QDir(mGlobals->installPath()).filePath(QStringLiteral("Resources/help/strix-help.qhc"));
    }

    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<KIVConfig> mConfig;
    Tool mTool;
    std::unique_ptr<TestParser> mParser;
    // Not owned here: the window is a singleton that cleanup() destroys, after which this pointer
    // must be cleared.
    MainWindow *mWindow = nullptr;
    std::unique_ptr<HelpLogic> mLogic;
};

void tst_MainGUIHelp::init()
{
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    // Both configuration directories lie in the scratch area of this test's globals, so no setting
    // carries over from one test to the next.
    mConfig = std::make_unique<KIVConfig>(mGlobals->scratchPath() + QStringLiteral("/system"),
                                          mGlobals->scratchPath() + QStringLiteral("/user"));
    // mTool lives as long as the test object and aboutTextOfTool() renames it, so the name is put
    // back before each test.
    mTool.friendlyName = QStringLiteral("Tavrel KIV");
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mParser = std::make_unique<TestParser>();
    mWindow = MainWindow::getWindow();
    mLogic = std::make_unique<HelpLogic>(*mWindow, mParser.get());
}

void tst_MainGUIHelp::cleanup()
{
    // The logic holds a reference to the window and a pointer to the parser, so it has to go
    // before both.
    mLogic.reset();
    MainWindow::destroyWindow();
    mWindow = nullptr;
    // The viewer lives for the run; each test starts without one.
    if (MainGUI::assistant) {
        // The process is killed and waited for before its object is deleted, since a QProcess
        // destroyed while running would have to end the program itself and warn about it.
        MainGUI::assistant->kill();
        MainGUI::assistant->waitForFinished(5000);
        delete MainGUI::assistant.data();
    }
    mParser.reset();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    mConfig.reset();
    mGlobals.reset();
}

HelpLogic *tst_MainGUIHelp::build()
{
    mLogic->init();
    mLogic->initMenuBar();
    return mLogic.get();
}

void tst_MainGUIHelp::buildPlatform_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("distribution");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("expected");

    // The distribution replaces the word Linux: "Linux", "Debian", "12" and "x86_64" give "Debian
    // 12 x86_64". Without a distribution, as in the next row, the system name stays, and an empty
    // release leaves no double space.
    QTest::newRow("named distribution") << "Linux" << "Debian" << "12" << "x86_64"
                                        << "Debian 12 x86_64";
    QTest::newRow("plain Linux") << "Linux" << "" << "" << "aarch64" << "Linux aarch64";
    QTest::newRow("other system") << "Darwin" << "" << "23.1" << "arm64" << "Darwin 23.1 arm64";
    // Outside Linux the distribution is put in front of the system name and does not replace it.
    QTest::newRow("distribution of another system")
        << "FreeBSD" << "TrueOS" << "18" << "amd64" << "TrueOS FreeBSD 18 amd64";
    // Without a system name the other three values are ignored, even though they are filled in
    // here.
    QTest::newRow("no system") << "" << "Debian" << "12" << "x86_64" << "<unknown>";
}

void tst_MainGUIHelp::buildPlatform()
{
    QFETCH(QString, os);
    QFETCH(QString, distribution);
    QFETCH(QString, release);
    QFETCH(QString, arch);
    QFETCH(QString, expected);
    QCOMPARE(Version::platformText(os, distribution, release, arch), expected);
}

void tst_MainGUIHelp::aboutTextOfTool_data()
{
    QTest::addColumn<QString>("friendlyName");
    QTest::addColumn<bool>("partOf");

    QTest::newRow("debugger") << "Tavrel KIV" << true;
    // A tool that bears the name of the suite itself must not be called a part of it, so the
    // second line is left out.
    QTest::newRow("named in the suite") << "Strix" << false;
}

void tst_MainGUIHelp::aboutTextOfTool()
{
    QFETCH(QString, friendlyName);
    QFETCH(bool, partOf);
    mTool.friendlyName = friendlyName;
    // The lines are read with value(), which gives an empty string past the end, so a text that is
    // too short fails a comparison and does not crash.
    const QStringList lines = MainGUI::getAboutText(true).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), friendlyName);
    QCOMPARE(lines.value(1) == QStringLiteral("Part of Tavrel Strix."), partOf);
    const int copyright = partOf ? 2 : 1;
    QVERIFY(lines.value(copyright).startsWith(QStringLiteral("Copyright")));
    QCOMPARE(lines.value(copyright + 1), QString());
    QCOMPARE(lines.value(copyright + 2), QStringLiteral("Version: 26.1"));
}

// The two forms may differ in a single blank line ahead of the frontend's system. No session is
// passed, so whatever describes one must be absent.
void tst_MainGUIHelp::aboutTextBriefAndFull()
{
    const QString brief = MainGUI::getAboutText(true);
    const QString full = MainGUI::getAboutText(false);

    const QString platform = Version::buildhostPlatform();
    QCOMPARE(lineStartingWith(brief, QStringLiteral("Build Platform: ")),
             QStringLiteral("Build Platform: ") + platform);
    // The build records the system's own spelling, so a named distribution
    // stands alone: "Debian 12 x86_64".
    if (!QByteArray(Version::BUILDHOST_OS_DISTRIBUTION_NAME).isEmpty())
        QVERIFY2(!platform.contains(QLatin1String("linux"), Qt::CaseInsensitive),
                 qPrintable(platform));
    // Checked before the shorter pattern, because a run of three line ends contains a run of two
    // and would satisfy that one as well.
    QVERIFY(brief.contains(QStringLiteral("\n\n\nFrontend OS: ")) == false);
    QVERIFY(brief.contains(QStringLiteral("\n\nFrontend OS: ")));
    QVERIFY(full.contains(QStringLiteral("\n\n\nFrontend OS: ")));
    // Turning the brief text into the full one by this one replacement proves that they have no
    // other difference.
    QCOMPARE(full, QString(brief).replace(QStringLiteral("\n\nFrontend OS: "),
                                          QStringLiteral("\n\n\nFrontend OS: ")));
    QVERIFY(brief.endsWith(QStringLiteral("\nLast connected strix-backend: unknown")));
    // The target, the session id and the daemon's system come from a session and must not appear
    // as empty entries without one.
    QVERIFY(!brief.contains(QStringLiteral("Target Architecture")));
    QVERIFY(!brief.contains(QStringLiteral("Local Session ID")));
    QVERIFY(!brief.contains(QStringLiteral("Daemon OS")));
    QVERIFY(!lineStartingWith(brief, QStringLiteral("Nodes' OS: ")).isEmpty());
}

void tst_MainGUIHelp::aboutTextBuildLines_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");

    // The expected values are taken from the build's own constants, so the rows hold for any
    // build, including one where some of them are empty.
    QTest::newRow("build id") << "Build ID: " << QString::fromLatin1(Version::VCS_COMMIT_ID);
    QTest::newRow("review id") << "Review ID: " << QString::fromLatin1(Version::VCS_REVIEW_ID);
    QTest::newRow("patchset id") << "Patchset ID: "
                                 << QString::fromLatin1(Version::VCS_PATCHSET_ID);
    QTest::newRow("build date") << "Build Date: "
                                << QString::fromLatin1(Version::COMPILATION_DATETIME);
}

// Each line shows what the build recorded; where it recorded nothing (a
// build outside code review has no review or patch set) the line is left
// out rather than shown with an empty value.
void tst_MainGUIHelp::aboutTextBuildLines()
{
    QFETCH(QString, label);
    QFETCH(QString, value);
    // Both forms of the text have to carry the line, or both have to leave it out.
    for (const bool brief : {true, false}) {
        const QString line = lineStartingWith(MainGUI::getAboutText(brief), label);
        QCOMPARE(line, value.isEmpty() ? QString() : label + value);
    }
}

// The session is passed as an argument and not set in the logic, as getAboutText() is static.
void tst_MainGUIHelp::aboutTextOfSession()
{
    SessionFixture fixture;
    const QString text = MainGUI::getAboutText(false, fixture.session.get());
    QVERIFY(text.contains(QStringLiteral("\n\n\nTarget Architecture: ")));
    QVERIFY(text.contains(QStringLiteral("\nFrontend OS: ")));
    // Compares the end of the text, so the session id has to be the very last thing, after a blank
    // line.
    QVERIFY2(text.endsWith(QStringLiteral("\nLast connected strix-backend: unknown\n\n"
                                          "Local Session ID: ")
                           + fixture.session->sessionName()),
             qPrintable(text));
}

// The last backend and its system are read from the configuration, so they can be named while no
// session exists.
void tst_MainGUIHelp::aboutTextNamesLastBackend()
{
    mConfig->setKIVDebuggerVersion(QStringLiteral("26.0.3"));
    mConfig->setNodeOs(QStringLiteral("Linux 6.1"));
    const QString text = MainGUI::getAboutText(true);
    QVERIFY(text.endsWith(QStringLiteral("\nNodes' OS: Linux 6.1\n"
                                         "Last connected strix-backend: 26.0.3")));
}

void tst_MainGUIHelp::missingHelpViewer()
{
    // Fresh globals contain no viewer program, so the launch stops at its first check. The call
    // returns with the box still open, which lets the test find it among the window's children.
    mLogic->launchAssistant(QStringLiteral("index.html"));
    auto *box = mWindow->findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Could not find help executable - user help will be "
                                         "disabled.\nContact Tavrel support for assistance."));
    QVERIFY(!MainGUI::assistant);
    box->close();
}

void tst_MainGUIHelp::missingHelpCollection()
{
    // With a viewer program in place the first check passes and the missing collection is what
    // stops the launch.
    QVERIFY(FakeAssistant::install(libexec()));
    mLogic->launchAssistant(QStringLiteral("index.html"));
    auto *box = mWindow->findChild<QMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Could not find help collection - user help will be "
                                         "disabled.\nContact Tavrel support for assistance."));
    // A failed launch must leave no process object behind; otherwise the next request would be
    // sent to a viewer that does not run.
    QVERIFY(!MainGUI::assistant);
    box->close();
}

// The first request starts the program with the page among its arguments. Later ones must reach
// the same process as commands on its standard input.
void tst_MainGUIHelp::helpViewerStartedOnceThenDriven()
{
    QVERIFY(FakeAssistant::install(libexec()));
    QVERIFY(QDir().mkpath(QFileInfo(collectionPath()).path()));
    QFile collection(collectionPath());
    QVERIFY(collection.open(QIODevice::WriteOnly));
    // An empty file is enough here, because the launch goes by the existence of the collection.
    collection.close();

    mLogic->launchAssistant(QStringLiteral("start/index.html"));
    // Kept to compare with later on: the same pointer after three more requests means that no
    // second process was made.
    QPointer<QProcess> viewer = MainGUI::assistant;
    QVERIFY(viewer);
    const QStringList expected {QStringLiteral("-collectionFile"), collectionPath(),
                                QStringLiteral("-enableRemoteControl"), QStringLiteral("-showUrl"),
                                QStringLiteral("qthelp://example.tavrel.strix/doc/start/index.html")};
    // The program starts on its own time, so its record of arguments is polled for up to five
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(FakeAssistant::arguments(libexec()), expected, 5000);

    // The page goes as it was spelt, as on the first start: on Linux a
    // composed and a decomposed "café.html" are two different pages.
    mLogic->launchAssistant(QStringLiteral("caf\u00e9.html"));
    mLogic->launchAssistant(QStringLiteral("cafe\u0301.html"));
    // An empty page has nothing to show and must send no command. The input expected below
    // therefore has commands for two pages and not three.
    mLogic->launchAssistant(QString());
    QCOMPARE(MainGUI::assistant.data(), viewer.data());
    QByteArray commands;
    // Written as UTF-8 bytes: c3 a9 is the composed letter, while cc 81 is the accent that follows
    // a plain e. If either spelling were normalised on the way, the bytes would differ.
    for (const char *page : {"caf\xc3\xa9.html", "cafe\xcc\x81.html"}) {
        commands.append("setSource qthelp://example.tavrel.strix/doc/");
        commands.append(page);
        // Each command ends with a zero byte. It is appended as a single character, because a
        // string literal would be cut off at that byte and add nothing.
        commands.append('\0');
        commands.append("syncContents");
        commands.append('\0');
    }
    // The whole input is compared, so an extra command, such as one for the empty page, would fail
    // as well.
    QTRY_COMPARE_WITH_TIMEOUT(FakeAssistant::input(libexec()), commands, 5000);
    // Still the one viewer, started once.
    QCOMPARE(FakeAssistant::arguments(libexec()), expected);
    QVERIFY(mWindow->findChildren<QMessageBox *>().isEmpty());
}

void tst_MainGUIHelp::windowTitle_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("title");

    QTest::newRow("no suffix") << QString() << "Tavrel KIV - Tavrel Strix 26.1";
    // The suffix goes in front, joined with " - "; without one no stray separator may remain.
    QTest::newRow("file") << "prog.lum" << "prog.lum - Tavrel KIV - Tavrel Strix 26.1";
}

void tst_MainGUIHelp::windowTitle()
{
    QFETCH(QString, suffix);
    QFETCH(QString, title);
    mLogic->updateWindowTitle(suffix);
    QCOMPARE(mWindow->windowTitle(), title);
}

void tst_MainGUIHelp::idleTextShowsVersionOnlyWithoutSession()
{
    HelpLogic *logic = build();
    auto *idle = mWindow->findChild<QLabel *>(QStringLiteral("IdleDisplay"));
    QVERIFY(idle);
    QCOMPARE(idle->text(), QStringLiteral("Tavrel Strix 26.1"));
    // A marker: if the title update rewrote the label during a session, this text would be
    // replaced by the version.
    idle->setText(QStringLiteral("Busy"));
    SessionFixture fixture;
    logic->setSession(fixture.session.get(), true);
    logic->updateWindowTitle(QStringLiteral("prog"));
    QCOMPARE(idle->text(), QStringLiteral("Busy"));
    // Takes the session back before the fixture goes out of scope, since the logic lives on until
    // cleanup().
    logic->setSession(nullptr, false);
}

// A modal dialog would block the welcome page, so showing it is put off. The logic retries every
// second until the dialog has gone.
void tst_MainGUIHelp::welcomePageWaitsForModalDialog()
{
    HelpLogic *logic = build();
    mWindow->show();
    // Starts from a hidden page, so that its later appearance can be put down to
    // showWelcomePage().
    logic->hideWelcomePage();
    QVERIFY(!logic->isWelcomePageShowing());
    auto *blocker = new QDialog(mWindow);
    blocker->setModal(true);
    blocker->show();
    logic->showWelcomePage();
    auto *restart = logic->findChild<QTimer *>(QStringLiteral("RestartTimer"));
    QVERIFY(restart);
    QVERIFY(restart->isActive());
    QCOMPARE(restart->interval(), 1000);
    QVERIFY(!logic->isWelcomePageShowing());
    // Still blocked when the timer comes round: it tries again.
    QSignalSpy rounds(restart, &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!rounds.isEmpty(), 5000);
    // The timer has gone off and is running again, which shows that a blocked attempt arms the
    // next one.
    QVERIFY(restart->isActive());
    QVERIFY(!logic->isWelcomePageShowing());
    // Deleting the dialog ends the block; the page has to follow by itself at one of the next
    // rounds, without another call.
    delete blocker;
    QTRY_VERIFY_WITH_TIMEOUT(logic->isWelcomePageShowing(), 5000);
    QVERIFY(!restart->isActive());
    QVERIFY(logic->isWelcomePageShown());
    // An ordinary run returns to the page; quitting in its place is left to oneSessionRunQuits().
    QVERIFY(logic->quits.isEmpty());
}

void tst_MainGUIHelp::welcomePageAfterSession_data()
{
    QTest::addColumn<bool>("hides");
    QTest::addColumn<QString>("output");
    // Whether "Show Previous Session Output" is offered.
    QTest::addColumn<bool>("offered");
    QTest::newRow("a session with output") << false << "hello\n" << true;
    // Output counts even when its last line is unfinished, so "hel" is offered just like "hello"
    // with a line end.
    QTest::newRow("output without a line end") << false << "hel" << true;
    QTest::newRow("a start that never began") << false << "" << false;
    // The flag that hides the button wins over output that is there to be shown.
    QTest::newRow("an interactive run") << true << "hello\n" << false;
}

void tst_MainGUIHelp::welcomePageAfterSession()
{
    QFETCH(bool, hides);
    QFETCH(QString, output);
    QFETCH(bool, offered);
    // Reverse connections are listened for on a host that launches, in an
    // interactive run.
    ScriptedLaunchHost host;
    // A global pointer to this test's parser. It is cleared again at the end, because the parser
    // is destroyed in cleanup().
    ArgParser::commandLine = mParser.get();
    HelpLogic *logic = build();
    mWindow->show();
    logic->hideWelcomePage();
    // The buttons and the reverse connections are switched off beforehand, so the checks below
    // prove that showing the page switches them on.
    logic->welcomePage()->disableButtons();
    logic->getRemoteLaunchUiLogic()->setReverseConnectEnabled(false);
    logic->setHidesPreviousOutputButton(hides);
    if (!output.isEmpty())
        logic->getDockOutputView()->getViewer()->appendData(output);
    logic->showWelcomePage();
    QVERIFY(logic->isWelcomePageShowing());
    QVERIFY(logic->isWelcomePageShown());
    QVERIFY(logic->welcomePage()->findChild<QWidget *>(QStringLiteral("optionsButton"))->isEnabled());
    // isHidden() reports whether the button itself was hidden, whatever the state of the widgets
    // around it.
    QCOMPARE(!logic->welcomePage()->findChild<QWidget *>(QStringLiteral("showPreviousOutput"))
                  ->isHidden(),
             offered);
    QVERIFY(logic->getRemoteLaunchUiLogic()->isReverseConnectEnabled());
    QVERIFY(logic->quits.isEmpty());
    // Stops the listening that showing the page has started, while the host of this test still
    // exists.
    logic->getRemoteLaunchUiLogic()->setReverseConnectEnabled(false);
    ArgParser::commandLine = nullptr;
}

void tst_MainGUIHelp::oneSessionRunQuits_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<bool>("once");
    QTest::addColumn<bool>("sessionSinceShown");
    QTest::addColumn<bool>("quits");

    QTest::newRow("brisk launch") << true << false << true << true;
    QTest::newRow("once") << false << true << true << true;
    // Here the page was not hidden in between, which means no session has run since it was last
    // shown, so even a brisk launch must stay.
    QTest::newRow("brisk, page shown already") << true << false << false << false;
    QTest::newRow("ordinary") << false << false << true << false;
}

void tst_MainGUIHelp::oneSessionRunQuits()
{
    QFETCH(bool, brisk);
    QFETCH(bool, once);
    QFETCH(bool, sessionSinceShown);
    QFETCH(bool, quits);
    HelpLogic *logic = build();
    mConfig->briskLaunchMode = brisk;
    mConfig->setRunOnce(once);
    // Hiding the page is how the logic learns that something was started; without it the next call
    // finds the page already shown.
    if (sessionSinceShown)
        logic->hideWelcomePage();
    logic->showWelcomePage();
    // The list must hold exactly one exit code of 0, or be empty. Two entries would mean that
    // quitting was requested twice.
    QCOMPARE(logic->quits, quits ? QList<int> {0} : QList<int>());
    QCOMPARE(logic->isWelcomePageShowing(), !quits);
}

void tst_MainGUIHelp::remoteHostFromCommandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("script");

    // The installation path is not known yet, as QtTest runs the data function before init(). The
    // marker is replaced in the test itself.
    QTest::newRow("localhost") << "localhost" << "localhost" << "<install>" << "";
    QTest::newRow("localhost with directory")
        << "localhost:/opt/strix" << "localhost" << "/opt/strix" << "";
    // A bare host other than localhost leaves the path empty; the local installation is filled in
    // for localhost alone.
    QTest::newRow("other host") << "cluster" << "cluster" << "" << "";
    // Colons separate host, directory and script, in that order, and the last two may be left out.
    QTest::newRow("with script") << "cluster:/opt/strix:/home/me/env.sh" << "cluster"
                                 << "/opt/strix" << "/home/me/env.sh";
}

void tst_MainGUIHelp::remoteHostFromCommandLine()
{
    QFETCH(QString, argument);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, script);
    if (path == QLatin1String("<install>"))
        path = mGlobals->installPath();

    // Read before the call, because connecting takes a new number and the configuration must then
    // hold the one after this.
    const int id = RemoteLaunchSettings::ID;
    // The command line is given to the logic when it is made, so this test needs a parser and a
    // logic of its own. The parser is declared first and so outlives the logic.
    TestParser parser({QStringLiteral("--remote"), argument});
    HelpLogic logic(*mWindow, &parser);
    logic.connectToRemoteSystemFromCmdLine();
    QVERIFY(mConfig->remoteLaunchEnabled());
    QCOMPARE(mConfig->getRemoteLaunchHostname(), host);
    QCOMPARE(mConfig->getRemoteLaunchPath(), path);
    QCOMPARE(mConfig->getRemoteLaunchUserScript(), script);
    QCOMPARE(mConfig->keepAlivePacketInterval(), -30);
    QCOMPARE(mConfig->getRemoteLaunchId(), id + 1);
    // The queued reconnection finds remote launch off and stays local.
    mConfig->setRemoteLaunchEnabled(false);
    // Lets the queued call run now, while the local logic exists and remote launch is off, so
    // nothing is left over for a later test.
    QCoreApplication::processEvents();
}

void tst_MainGUIHelp::jobShutdownShowsProgress()
{
    SessionFixture fixture;
    mLogic->setSession(fixture.session.get(), true);
    // Connects to the session that is set at this moment, so it has to come after setSession().
    mLogic->connectVSystem2();
    mWindow->show();
    ShutdownProgress progress(nullptr, QStringLiteral("mpiexec"), nullptr);
    // The signal is sent by hand, so the dialog can be tested without a job that really shuts
    // down.
    emit fixture.session->jobShuttingDown(&progress);
    auto *dialog = mWindow->findChild<ShutdownProgressDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    mLogic->setSession(nullptr, false);
}

void tst_MainGUIHelp::viCommandLine_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("shown");

    // The cursor is a bar character put in front of the position: 2 lies behind both characters of
    // ":w", 1 lies between them, and -1 shows no bar.
    QTest::newRow("cursor after") << 2 << QStringLiteral("  :w\u2759");
    QTest::newRow("cursor inside") << 1 << QStringLiteral("  :\u2759w");
    QTest::newRow("no cursor") << -1 << QStringLiteral("  :w");
}

void tst_MainGUIHelp::viCommandLine()
{
    QFETCH(int, cursor);
    QFETCH(QString, shown);
    // A temporary message covers the ordinary widgets of a QStatusBar. The command line would be
    // hidden behind it, so the update has to clear the message.
    mWindow->statusBar()->showMessage(QStringLiteral("temporary"));
    mLogic->updateFakeVimCommandBuffer(QStringLiteral(":w"), cursor);
    QLabel *label = nullptr;
    // The label is recognised by its exact text, leading spaces included, so finding it is already
    // the check of what is shown.
    for (QLabel *candidate : mWindow->statusBar()->findChildren<QLabel *>()) {
        if (candidate->text() == shown)
            label = candidate;
    }
    QVERIFY(label);
    QVERIFY(mWindow->statusBar()->currentMessage().isEmpty());
}

void tst_MainGUIHelp::projectFilesShortcutGoesWithLogic()
{
    mLogic->initProjectFiles();
    // The shortcut is found below the window, which outlives the logic. If it stayed there, it
    // would still react to its keys with no logic behind it.
    QPointer<QShortcut> shortcut = mWindow->findChild<QShortcut *>();
    QVERIFY(shortcut);
    // Destroys the logic early, while the window still exists, so the shortcut can only have gone
    // with the logic. The reset in cleanup() then finds nothing to do.
    mLogic.reset();
    QVERIFY(!shortcut);
}

QTEST_MAIN(tst_MainGUIHelp)
#include "tst_mainguihelp.moc"
