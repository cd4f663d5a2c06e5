/*
 * Drives a WelcomePage through its child widgets, key events and signals, with a small controller
 * behind it. init() builds a host, the main window, the controller and the page in that order, and
 * cleanup() takes them down in reverse, because the page points to the controller and the
 * controller to the window. Widgets are looked up by object name, so those names are part of what
 * the tests fix. The current tool and the remote portal are process-wide settings, which have to
 * be put back after use.
 */
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/simpleoutputview.h"
#include "common/mainwindow/viewer.h"
#include "common/mainwindow/welcomepage.h"
#include "common/portal/portal.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/pngpixmap.h"
#include "common/startup/zorvanetool.h"
#include "gui-util/flatcommandlinkbutton.h"
#include "testing/fakeportal.h"
#include "testing/scriptedlaunchhost.h"

#include <QtTest>

#include <QComboBox>
#include <QDockWidget>
#include <QImageReader>
#include <QPixmapCache>
#include <QResource>
#include <QPushButton>
#include <QToolButton>

namespace {

class Tool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
};

class Parser : public InteractiveToolArgParser
{
public:
    // The argument list holds just the program name. Parsing happens here, so the parser is ready
    // by the time the controller receives it.
    Parser() : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

// A controller with just what the page reads: the remote-launch logic and
// the output dock.
class Logic : public MainGUI
{
public:
    Logic(MainWindow &window, const ArgParser *parser) : MainGUI(window, parser)
    {
        mRemoteLaunchUiLogic = new RemoteLaunchUiLogic(this);
        // Fills the list of hosts before the page is built from this controller; the selector's
        // entries are compared with items() later.
        mRemoteLaunchUiLogic->update();
        mDock = std::make_unique<QDockWidget>();
        mOutputView = new KIVOutputView(mDock.get());
    }
    std::unique_ptr<QDockWidget> mDock;
};

// A page of a tool without the run button.
class ProfilerPage : public WelcomePage
{
public:
    using WelcomePage::WelcomePage;
    void hideRun() { runButton->hide(); }
    void hideProfile() { profileButton->hide(); }
};

// Start something on the host, so they need a usable host as well as the page's own switch.
const char *const kStartButtons[] = {"runButton", "profileButton", "attachButton", "coreButton",
                                     "manualLaunchButton"};
// Follow setButtonsEnabled() alone, whether or not the host is usable.
const char *const kOtherButtons[] = {"loadProfileFileButton", "compareProfileFilesButton",
                                     "optionsButton", "quitButton", "connectedTo"};

} // namespace

class tst_WelcomePage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void form();
    void enablingRule_data();
    void enablingRule();
    void selectorChoiceCallsLogicOnce();
    void returnKey_data();
    void returnKey();
    void previousOutputWindow();
    void disableButtonsEmptiesPreviousOutput();
    void palette();
    void ownPicturesReadAsQtReadsThem_data();
    void ownPicturesReadAsQtReadsThem();
    void mnemonicGoesToTheCommand_data();
    void mnemonicGoesToTheCommand();

private:
    // Gives null for an unknown name, and most callers use the result unchecked, so a name passed
    // here must exist in the page. Callers cast the result when they need more than QWidget
    // offers.
    QWidget *widget(const char *name) const
    {
        return mPage->findChild<QWidget *>(QLatin1String(name));
    }

    // The tool and the parser live as long as the test object; the per-test objects below are
    // handed pointers to them and do not own them.
    Tool mTool;
    Parser mParser;
    std::unique_ptr<ScriptedLaunchHost> mHost;
    // Belongs to MainWindow, which hands it out through getWindow() and ends it through
    // destroyWindow(); this is a plain pointer that must not be deleted here.
    MainWindow *mWindow = nullptr;
    std::unique_ptr<Logic> mLogic;
    std::unique_ptr<ProfilerPage> mPage;
};

// Qt Test calls this before each data row too, so no row sees buttons that an earlier one hid or
// disabled.
void tst_WelcomePage::init()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mHost = std::make_unique<ScriptedLaunchHost>();
    mWindow = MainWindow::getWindow();
    mLogic = std::make_unique<Logic>(*mWindow, &mParser);
    mPage = std::make_unique<ProfilerPage>(mLogic.get());
}

void tst_WelcomePage::cleanup()
{
    // The page goes first, as it points to the controller; the controller goes before the window
    // it refers to.
    mPage.reset();
    mLogic.reset();
    MainWindow::destroyWindow();
    mWindow = nullptr;
    mHost.reset();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void tst_WelcomePage::form()
{
    QCOMPARE(mPage->objectName(), QStringLiteral("WelcomePage"));
    QCOMPARE(mPage->windowTitle(), QStringLiteral("Welcome"));
    auto *run = mPage->findChild<FlatCommandLinkButton *>(QStringLiteral("runButton"));
    QVERIFY(run);
    QCOMPARE(run->text(), QStringLiteral("&RUN"));
    QCOMPARE(run->description(), QStringLiteral("Run and debug a program."));
    // The shortcut comes from the ampersand in the text: "&RUN" gives Alt+R. Changing the label's
    // marked letter changes the key.
    QCOMPARE(run->shortcut(), QKeySequence(QStringLiteral("Alt+R")));
    QCOMPARE(widget("sideBar")->minimumWidth(), 191);
    auto *kiv = mPage->findChild<QToolButton *>(QStringLiteral("kivButton"));
    QVERIFY(kiv && kiv->isCheckable());
    // A spy records nothing that came before it, so it has to be made ahead of the click.
    QSignalSpy switched(mPage.get(), &WelcomePage::switchToKIV);
    kiv->click();
    QCOMPARE(switched.count(), 1);
    QSignalSpy options(mPage.get(), &WelcomePage::optionsClicked);
    qobject_cast<QPushButton *>(widget("optionsButton"))->click();
    QCOMPARE(options.count(), 1);
}

// The start buttons are enabled when both conditions hold, so one row of the four has them on. The
// remaining buttons follow the second column by themselves.
void tst_WelcomePage::enablingRule_data()
{
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("buttonsEnabled");
    QTest::addColumn<bool>("startEnabled");

    QTest::newRow("usable host") << true << true << true;
    QTest::newRow("usable host, buttons off") << true << false << false;
    QTest::newRow("portal still connecting") << false << true << false;
    QTest::newRow("connecting, buttons off") << false << false << false;
}

void tst_WelcomePage::enablingRule()
{
    QFETCH(bool, objects);
    QFETCH(bool, buttonsEnabled);
    QFETCH(bool, startEnabled);

    // A remote portal that has not made its service objects yet.
    FakePortal remote;
    // Without a remote portal set, the page sees a usable host; setting one without objects gives
    // the connecting state.
    if (!objects)
        Portal::setRemote(&remote, false);
    mPage->setButtonsEnabled(buttonsEnabled);
    // The name is passed as the message, so a failure tells which button of the list was wrong.
    for (const char *name : kStartButtons)
        QVERIFY2(widget(name)->isEnabled() == startEnabled, name);
    for (const char *name : kOtherButtons)
        QVERIFY2(widget(name)->isEnabled() == buttonsEnabled, name);
    // Switching tools and reading the last output do not depend on the host or on the switch, so
    // these two stay enabled in all four rows.
    QVERIFY(widget("kivButton")->isEnabled());
    QVERIFY(widget("showPreviousOutput")->isEnabled());
    // The portal setting is global while the fake one is local to this function, so it has to be
    // taken back before the function ends.
    if (!objects)
        Portal::setRemote(nullptr, false);
}

void tst_WelcomePage::selectorChoiceCallsLogicOnce()
{
    RemoteLaunchUiLogic *logic = mLogic->getRemoteLaunchUiLogic();
    auto *selector = qobject_cast<QComboBox *>(widget("connectedTo"));
    QCOMPARE(selector->count(), logic->items().size());
    QCOMPARE(selector->currentIndex(), logic->currentItem());
    QSignalSpy configure(logic, &RemoteLaunchUiLogic::configureClicked);
    // Rebuilding (the logic reports a change) chooses nothing.
    logic->update();
    // Refilling a combo box changes its current index, which must not be mistaken for a choice by
    // the user: no configure signal may come out of it.
    mPage->setupConnectedTo();
    QVERIFY(configure.isEmpty());
    // index() turns the kind of entry into its row, so the test does not depend on how many hosts
    // are listed before it.
    selector->setCurrentIndex(logic->index(RemoteLaunchUiLogic::IndexConfigure));
    QCOMPARE(configure.count(), 1);
}

// The last column tells whether the page consumed the key, apart from whether it started anything.
void tst_WelcomePage::returnKey_data()
{
    QTest::addColumn<bool>("runHidden");
    QTest::addColumn<bool>("profileHidden");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("profiles");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("return runs") << false << false << int(Qt::Key_Return) << 0 << 1 << 0 << true;
    QTest::newRow("enter runs") << false << false << int(Qt::Key_Enter) << 0 << 1 << 0 << true;
    // Shift does not stop the keypad's Enter, whereas the next row has Return with Shift and no
    // keypad modifier, and that one is left alone.
    QTest::newRow("keypad enter with shift")
        << false << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier | Qt::ShiftModifier)
        << 1 << 0 << true;
    QTest::newRow("shift return ignored")
        << false << false << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0 << 0 << false;
    QTest::newRow("run hidden: profile")
        << true << false << int(Qt::Key_Return) << 0 << 0 << 1 << true;
    // With neither button to trigger, the key still counts as handled, although no signal is sent.
    QTest::newRow("both hidden: consumed")
        << true << true << int(Qt::Key_Return) << 0 << 0 << 0 << true;
    QTest::newRow("other key") << false << false << int(Qt::Key_A) << 0 << 0 << 0 << false;
}

void tst_WelcomePage::returnKey()
{
    QFETCH(bool, runHidden);
    QFETCH(bool, profileHidden);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, runs);
    QFETCH(int, profiles);
    QFETCH(bool, accepted);

    // A child counts as visible in Qt only while its window is shown, so the page has to be up
    // before hidden and visible buttons can be told apart.
    mPage->show();
    if (runHidden)
        mPage->hideRun();
    if (profileHidden)
        mPage->hideProfile();
    QSignalSpy run(mPage.get(), &WelcomePage::runClicked);
    QSignalSpy profile(mPage.get(), &WelcomePage::profileClicked);
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // A new key event starts out as accepted. Clearing that first makes isAccepted() below report
    // what the page did with the key.
    event.ignore();
    // sendEvent() delivers at once, so the counts can be read without running the event loop.
    QApplication::sendEvent(mPage.get(), &event);
    QCOMPARE(run.count(), runs);
    QCOMPARE(profile.count(), profiles);
    QCOMPARE(event.isAccepted(), accepted);
}

void tst_WelcomePage::previousOutputWindow()
{
    // The text goes into the dock's viewer, which is where the window opened below gets its
    // contents.
    mLogic->getDockOutputView()->getViewer()->appendData(QStringLiteral("last run\n"));
    auto *button = qobject_cast<QPushButton *>(widget("showPreviousOutput"));
    button->click();
    SimpleOutputView *window = mPage->previousOutputWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->width() >= 600);
    QVERIFY(window->height() >= 300);
    QCOMPARE(window->viewer()->toPlainText(), QStringLiteral("last run\n"));
    // A second press refreshes the open window.
    mLogic->getDockOutputView()->getViewer()->appendData(QStringLiteral("more\n"));
    button->click();
    // The same window is used again; a second press must not open another one.
    QCOMPARE(mPage->previousOutputWindow(), window);
    QCOMPARE(window->viewer()->toPlainText(), QStringLiteral("last run\nmore\n"));
}

void tst_WelcomePage::disableButtonsEmptiesPreviousOutput()
{
    Viewer *dock = mLogic->getDockOutputView()->getViewer();
    dock->appendData(QStringLiteral("kept\n"));
    qobject_cast<QPushButton *>(widget("showPreviousOutput"))->click();
    mPage->disableButtons();
    // The window is hidden and emptied but still exists, so previousOutputWindow() stays usable
    // after the call.
    QVERIFY(mPage->previousOutputWindow()->isHidden());
    QVERIFY(mPage->previousOutputWindow()->viewer()->toPlainText().isEmpty());
    // The dock keeps its own text and its block list.
    QCOMPARE(dock->toPlainText(), QStringLiteral("kept\n"));
    QCOMPARE(dock->lines(), 1);
}

void tst_WelcomePage::palette()
{
    const QPalette palette = WelcomePage::welcomePagePalette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Window), QColor(Qt::white));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Text), QColor(0x31, 0x36, 0x3b));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(0xa0, 0xa0, 0xa4));
    // The button's background is the same whether enabled or disabled; in the colours checked here
    // the grey of the button text is what tells them apart.
    QCOMPARE(palette.color(QPalette::Active, QPalette::Button), QColor(0xef, 0xf0, 0xf1));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Button), QColor(0xef, 0xf0, 0xf1));
    // Checks that the page really uses the palette, not just that the static function returns it.
    QCOMPARE(mPage->palette().color(QPalette::Window), QColor(Qt::white));
}


void tst_WelcomePage::ownPicturesReadAsQtReadsThem_data()
{
    QTest::addColumn<QString>("path");
    // The welcome page's pictures (its page made them available) and the
    // splash screen's.
    QTest::newRow("strix") << ":/logos/logo-strix.png";
    QTest::newRow("kiv") << ":/logos/logo-kiv.png";
    QTest::newRow("lum") << ":/logos/logo-lum.png";
    QTest::newRow("splash") << ":/kiv/splash.png";
}

void tst_WelcomePage::ownPicturesReadAsQtReadsThem()
{
    QFETCH(QString, path);
    // Registers the resource set called kiv, so the splash screen's path exists even though no
    // splash screen was made in this test.
    Q_INIT_RESOURCE(kiv);
    const QResource resource(path);
    QVERIFY2(resource.isValid(), qPrintable(path));
    // Read at once, of the plainest kind, they are what Qt's reader reads.
    const QImage plain = plainPngImage(resource.uncompressedData());
    QVERIFY(!plain.isNull());
    QImageReader reader(path, "png");
    const QImage qt = reader.read();
    QVERIFY(!qt.isNull());
    QCOMPARE(plain, qt);
    // Empties the cache so that pngPixmap() has to read the picture now and cannot return one
    // stored earlier.
    QPixmapCache::clear();
    // Making a pixmap may change the pixel format. Sending the expected image through QPixmap as
    // well puts both sides through the same conversion.
    QCOMPARE(pngPixmap(path).toImage(), QPixmap::fromImage(qt).toImage());
}

// The moc output needs the class declaration and not the bodies, so the two members defined after
// it are still found by the linker.
QTEST_MAIN(tst_WelcomePage)
#include "tst_welcomepage.moc"

void tst_WelcomePage::mnemonicGoesToTheCommand_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("command");
    // Each row hides the buttons that the page in question does not show, which leaves one command
    // with the letter L beside the tile.
    QTest::newRow("debugger's page")
        << QStringList {"profileButton", "loadProfileFileButton", "compareProfileFilesButton"}
        << "manualLaunchButton";
    QTest::newRow("profiler's page")
        << QStringList {"runButton", "attachButton", "coreButton", "manualLaunchButton"}
        << "loadProfileFileButton";
}

// Alt+L is the command's of the page ("MANUAL &LAUNCH", "&LOAD PROFILE DATA
// FILE"), not the profiler's tile ("&LUM"): its first press runs it.
void tst_WelcomePage::mnemonicGoesToTheCommand()
{
    QFETCH(QStringList, hidden);
    QFETCH(QString, command);
    // Qt does not fire the shortcut of a hidden button, so the other command with the same letter
    // is out of play.
    for (const QString &name : hidden)
        widget(qPrintable(name))->hide();
    auto *button = mPage->findChild<QAbstractButton *>(command);
    auto *tile = mPage->findChild<QAbstractButton *>(QStringLiteral("lumButton"));
    QVERIFY(button && tile);
    QSignalSpy commandClicked(button, &QAbstractButton::clicked);
    QSignalSpy tileClicked(tile, &QAbstractButton::clicked);
    mPage->show();
    // Shortcuts work in the active window alone, so the test activates the page and waits until
    // that has happened before it sends the key.
    QApplication::setActiveWindow(mPage.get());
    QVERIFY(QTest::qWaitForWindowActive(mPage.get()));
    QTest::keyClick(mPage.get(), Qt::Key_L, Qt::AltModifier);
    // A button pressed through its shortcut is animated and clicks a moment later, so the count is
    // polled. If two visible buttons shared Alt+L, Qt would treat the key as ambiguous and move
    // the focus without clicking, which is why the tile's focus is checked next.
    QTRY_COMPARE(commandClicked.count(), 1);
    QVERIFY(!tile->hasFocus());
    QCOMPARE(tileClicked.count(), 0);
    // The other tile keeps its own letter.
    auto *kiv = mPage->findChild<QAbstractButton *>(QStringLiteral("kivButton"));
    QCOMPARE(kiv->shortcut(), QKeySequence(QStringLiteral("Alt+K")));
}
