// The debugger's window as a new user meets it: the program starts the way
// main starts it, in a process of its own with a fresh home folder, on a
// screen of a desktop's size; from the welcome page the user runs a program
// (over the scripted launch system and back end of testing/, in place of a
// host's), and once the session shows its docks the user drags a separator
// and closes a dock, then chooses Window > Default Layout. Nothing here sizes
// the window or a dock but that drag: the program's own start path does it.
//
// The test program runs twice over: started by CTest it starts itself once
// per screen size, on an X server of that size; started so, it is the
// program, and the tests run inside it.

#include "programonscreen.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/portal/portal.h"
#include "common/startup/app/startup.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vsystem2.h"
#include "testing/scriptedlaunch.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <vector>

namespace {

// Set in the environment of the program's run: the size the window is to
// open at on the run's screen.
const char *const WindowSizeVariable = "TST_DEBUGGERWINDOWPATH_WINDOW";

bool isProgramRun()
{
    return qEnvironmentVariableIsSet(WindowSizeVariable);
}

int testStatus = 1;
QStringList testArguments;

// The scripted launch system of this host, with its utilities and
// debuggers table and its files, as a session's start asks them.
class Launch : public ScriptedLaunch
{
public:
    Launch()
        : ScriptedLaunch(1)
    {
        initObjectsExcludingSessionLaunch();
        setLocalFileInfo(true);
    }
    bool fileExists(const QString &filename) override { return QFileInfo::exists(filename); }
};

} // namespace

class tst_DebuggerWindowPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultLayoutAfterASessionShowsItsDocks();
    void cleanupTestCase();

private:
    MainGUI *logic() const;
    QMainWindow *window() const;
    QMenu *menu(const QString &title) const;
    QHash<QString, int> dockHeights() const;
    QStringList openDocks() const;
    QDockWidget *dockIn(Qt::DockWidgetArea area, QDockWidget *other) const;
    void settle();

    ScriptedLaunch *mLaunch = nullptr;
};

MainGUI *tst_DebuggerWindowPath::logic() const
{
    ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    return tool ? tool->logic() : nullptr;
}

QMainWindow *tst_DebuggerWindowPath::window() const
{
    return MainWindow::getWindow();
}

QMenu *tst_DebuggerWindowPath::menu(const QString &title) const
{
    return programonscreen::menuOf(window(), title);
}

QHash<QString, int> tst_DebuggerWindowPath::dockHeights() const
{
    return programonscreen::shownDockHeights(window(), programonscreen::DockKey::ObjectName);
}

QStringList tst_DebuggerWindowPath::openDocks() const
{
    return programonscreen::openDocks(window());
}

// A dock the window shows in the area, closable by the user, other than
// the one given.
QDockWidget *tst_DebuggerWindowPath::dockIn(Qt::DockWidgetArea area, QDockWidget *other) const
{
    for (QDockWidget *dock : window()->findChildren<QDockWidget *>()) {
        if (dock != other && !dock->isFloating() && dock->isVisible()
            && window()->dockWidgetArea(dock) == area && window()->rect().contains(dock->geometry())
            && dock->features().testFlag(QDockWidget::DockWidgetClosable))
            return dock;
    }
    return nullptr;
}

// What the session's answers start reaches the window through queued
// calls, each of which may queue one more: rounds of them run until five in
// a row change nothing the test reads, the docks open and their heights.
void tst_DebuggerWindowPath::settle()
{
    const auto docks = [this] {
        window()->layout()->activate();
        return qMakePair(openDocks(), dockHeights());
    };
    auto before = docks();
    for (int round = 0, still = 0; round < 500 && still < 5; ++round) {
        bool ran = false;
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(ran);
        const auto now = docks();
        still = now == before ? still + 1 : 0;
        before = now;
    }
}

void tst_DebuggerWindowPath::initTestCase()
{
    QTRY_VERIFY_WITH_TIMEOUT(logic() && window() && window()->isVisible(), 30000);
    // The size the program chose for the screen, not one the test set.
    const QStringList size
        = QString::fromLatin1(qgetenv(WindowSizeVariable)).split(QLatin1Char('x'));
    QCOMPARE(size.size(), 2);
    QCOMPARE(window()->size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
    QTRY_VERIFY_WITH_TIMEOUT(logic()->isWelcomePageShowing(), 30000);
}

void tst_DebuggerWindowPath::defaultLayoutAfterASessionShowsItsDocks()
{
    MainGUI *gui = logic();
    KIVConfig *config = KIVConfig::getInstance();
    QVERIFY(gui && config);
    // One process, without MPI, started by the scripted launch system of a
    // host and answered by its scripted back end.
    mLaunch = new Launch;
    Portal::setRemote(mLaunch, false);
    config->application = QStringLiteral("/bin/true");
    config->setMPIEnabled(false);
    // Without MPI no back-end tarball goes to a shared directory.
    config->setSharedDirectory(QString());

    int complete = 0;
    connect(gui, &MainGUI::sessionStartupComplete, this, [&complete] { ++complete; });
    // Any box the start shows is a failure: it is named and answered.
    QStringList boxes;
    QTimer boxWatch;
    connect(&boxWatch, &QTimer::timeout, this, [&boxes] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            boxes << box->text();
            box->accept();
        }
    });
    boxWatch.start(50);
    // Where the run dialog's Run ends once its checks of the program file
    // (a question for the host, which the scripted one leaves unanswered)
    // have passed.
    gui->doStartSession();
    const bool started = QTest::qWaitFor([&] { return complete == 1 || !boxes.isEmpty(); }, 30000);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral(" | "))));
    if (!started) {
        QStringList calls;
        for (const FakePortal::Call &call : mLaunch->calls())
            calls << call.method;
        QFAIL(qPrintable(QStringLiteral("the session did not start; the host was asked: %1")
                             .arg(calls.join(QStringLiteral(", ")))));
    }
    QTRY_VERIFY(!gui->isWelcomePageShowing());
    settle();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral(" | "))));

    // The layout the session opened with. The GPU Devices dock, left open
    // behind the Locals tab by the window's first layout, belongs to a GPU
    // session only: the default layout shows it exactly then.
    const QHash<QString, int> opening = dockHeights();
    QStringList open = openDocks();
    QVERIFY(!Morphable::isGpuEnabledInSession());
    QVERIFY2(!opening.contains(QStringLiteral("mGpuDeviceDock")),
             "the GPU Devices tab is in front");
    const QStringList openAtStart = open;
    open.removeAll(QStringLiteral("mGpuDeviceDock"));
    QVERIFY2(opening.size() >= 3, qPrintable(QStringList(opening.keys()).join(", ")));

    // The user drags the separator above the bottom docks and closes a dock
    // beside the source view.
    QDockWidget *bottom = dockIn(Qt::BottomDockWidgetArea, nullptr);
    QVERIFY2(bottom, "no dock below the source view");
    const int bottomBefore = bottom->height();
    window()->resizeDocks({bottom}, {bottomBefore + 120}, Qt::Vertical);
    settle();
    QVERIFY2(qAbs(bottom->height() - bottomBefore) >= 20,
             qPrintable(QStringLiteral("the %1 dock is %2 px high, %3 before")
                            .arg(bottom->objectName())
                            .arg(bottom->height())
                            .arg(bottomBefore)));
    QDockWidget *closed = dockIn(Qt::LeftDockWidgetArea, bottom);
    if (!closed)
        closed = dockIn(Qt::RightDockWidgetArea, bottom);
    if (!closed)
        closed = dockIn(Qt::BottomDockWidgetArea, bottom);
    QVERIFY2(closed, "no dock to close");
    // As the dock's close button does.
    QVERIFY(closed->close());
    settle();
    QVERIFY(closed->isHidden());
    QVERIFY(openDocks() != openAtStart);

    QMenu *windowMenu = menu(QStringLiteral("&Window"));
    QVERIFY(windowMenu);
    QAction *defaultLayout = nullptr;
    for (QAction *action : windowMenu->actions()) {
        if (action->text() == QLatin1String("Default Layout"))
            defaultLayout = action;
    }
    QVERIFY2(defaultLayout, "no Default Layout in the Window menu");
    emit windowMenu->aboutToShow();
    QVERIFY(defaultLayout->isEnabled());
    defaultLayout->trigger();
    settle();

    const QStringList openNow = openDocks();
    QVERIFY2(openNow == open,
             qPrintable(QStringLiteral("after Default Layout (with %1 dragged and %2 closed) the "
                                       "docks open are %3, the session opened with %4")
                            .arg(bottom->objectName(), closed->objectName(),
                                 openNow.join(QStringLiteral(", ")),
                                 openAtStart.join(QStringLiteral(", ")))));
    const QHash<QString, int> now = dockHeights();
    QStringList shown = now.keys();
    QStringList shownBefore = opening.keys();
    shown.sort();
    shownBefore.sort();
    QVERIFY2(shown == shownBefore,
             qPrintable(QStringLiteral("after Default Layout the window shows %1, the session "
                                       "opened with %2")
                            .arg(shown.join(QStringLiteral(", ")),
                                 shownBefore.join(QStringLiteral(", ")))));
    for (auto it = opening.cbegin(); it != opening.cend(); ++it) {
        QVERIFY2(qAbs(now.value(it.key()) - it.value()) <= 1,
                 qPrintable(QStringLiteral("after Default Layout the %1 dock is %2 px high, "
                                           "the session opened with %3 px")
                                .arg(it.key())
                                .arg(now.value(it.key()))
                                .arg(it.value())));
    }
}

void tst_DebuggerWindowPath::cleanupTestCase()
{
    MainGUI *gui = logic();
    if (gui && gui->hasSession())
        gui->killSession(true);
    if (gui)
        QTRY_VERIFY_WITH_TIMEOUT(!gui->hasSession(), 30000);
    // A question left over (about ending the session) is answered.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            box->accept();
    }
    Portal::setRemote(nullptr, false);
    delete mLaunch;
    mLaunch = nullptr;
}

// Started by CTest: the program runs on a screen of each size, each run
// with a home of its own, in a working folder that it leaves as it found
// it.
class tst_DebuggerWindowPathScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screen_data();
    void screen();
};

void tst_DebuggerWindowPathScreens::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed (package xvfb)");
}

void tst_DebuggerWindowPathScreens::screen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("window");
    QTest::newRow("1920x1080") << "1920x1080"
                               << "1440x810";
    QTest::newRow("1280x1024") << "1280x1024"
                               << "960x768";
}

void tst_DebuggerWindowPathScreens::screen()
{
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QTemporaryDir home;
    programonscreen::runOnScreen(screen, window, WindowSizeVariable, home);
}

static void runTestsInTheProgram()
{
    if (isProgramRun())
        programonscreen::runOnceStarted<tst_DebuggerWindowPath>(&testStatus, &testArguments);
}
Q_COREAPP_STARTUP_FUNCTION(runTestsInTheProgram)

int main(int argc, char **argv)
{
    if (!isProgramRun()) {
        QCoreApplication application(argc, argv);
        tst_DebuggerWindowPathScreens test;
        return QTest::qExec(&test, argc, argv);
    }
    // The program as main starts it, the debugger its tool; the run's own
    // arguments go to the tests.
    for (int i = 0; i < argc; ++i)
        testArguments << QString::fromLocal8Bit(argv[i]);
    std::vector<QByteArray> arguments {argv[0], "--tool", "debugger"};
    programonscreen::startProgram(std::move(arguments));
    return testStatus;
}

#include "tst_debuggerwindowpath.moc"
