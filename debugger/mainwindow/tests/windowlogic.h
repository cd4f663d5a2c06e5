/*
 * Sets up a real main window with a KIVMainGUI derivative behind it, so that tests can drive the
 * window's protected handlers directly. WindowFixture registers its tool, then creates
 * configuration, parser and logic in that order, and its destructor takes them down again.
 * WindowLogic widens access to the base class's members and replaces the file choosers with preset
 * answers. The tool instance, the main window and the Morphable modes are reached through static
 * calls, so they are shared beyond one fixture and have to be put back when it ends.
 */
#pragma once

// The debugger window as the debugger tool builds it (init, menus, layout),
// over a configuration of the test's own in a temporary directory, with the
// debugger as the current tool. The controller's session counts as started
// while `started` is set through setStarted.

#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/morphable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

class DebuggerTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    bool isDebugger() const override { return true; }
};

class WindowParser : public InteractiveToolArgParser
{
public:
    explicit WindowParser(bool interactive)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
        , interactive(interactive)
    {
        // Runs in the constructor body, after the member initialisers, so a call to
        // isInteractive() made while parsing already finds `interactive` set and reaches the
        // override below.
        parseAll();
    }
    bool isInteractive() const override { return interactive; }

    bool interactive;
};

class WindowLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    using KIVMainGUI::onMainWindowAboutToClose;
    using KIVMainGUI::resetWindowLayout;
    using KIVMainGUI::morphToCore;
    using KIVMainGUI::morphToEnableWatches;
    using KIVMainGUI::morphToGpuEnabledInSession;
    using KIVMainGUI::toolsMenuAboutToShow;
    using KIVMainGUI::windowMenuAboutToShow;
    using MainGUI::mInitialSessionText;
    using MainGUI::mKillingSession;
    using MainGUI::mRunDialogAfterShutdown;

    // Only the flag changes: no session is launched or ended by it.
    void setStarted(bool started) { mSessionStarted = started; }
    // The file dialogs the user sees.
    QString askFileToLoad() { return KIVMainGUI::chooseSessionFileToLoad(); }
    // The qualified call turns off virtual dispatch, so the base class's chooser runs instead of
    // the override below, with its counter and preset answer. askFileToLoad works the same way.
    QString askFileToSave() { return KIVMainGUI::chooseSessionFileToSave(); }

    // Answers for the file dialogs; counted.
    QString fileToLoad;
    // Left unset, both answers are null strings.
    QString fileToSave;
    int loadAsked = 0;
    int saveAsked = 0;

protected:
    QString chooseSessionFileToLoad() override
    {
        ++loadAsked;
        return fileToLoad;
    }
    QString chooseSessionFileToSave() override
    {
        ++saveAsked;
        return fileToSave;
    }
};

struct WindowFixture
{
    explicit WindowFixture(bool interactive = true, bool layout = true)
    {
        // The tool is registered by address. It is a member of the fixture, so the pointer stays
        // valid until the destructor replaces it with null.
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
        MainGUI::setDebuggerToolInstance(&tool);
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        parser = std::make_unique<WindowParser>(interactive);
        logic = std::make_unique<WindowLogic>(*MainWindow::getWindow(), parser.get());
        logic->init();
        // The window starts on its welcome page.
        logic->welcomeStack()->setCurrentWidget(logic->welcomePageArea());
        logic->initMenuBar();
        if (layout)
            logic->initWindowLayout();
    }
    ~WindowFixture()
    {
        // The logic was given the parser's raw pointer and a reference to the main window, so it
        // goes before both. Member destruction alone would come too late, as it starts only after
        // this body has destroyed the window.
        logic.reset();
        parser.reset();
        MainWindow::destroyWindow();
        config.reset();
        MainGUI::setDebuggerToolInstance(nullptr);
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
        // These modes are static and would carry over into the next fixture, so each is set back
        // to a fixed value.
        Morphable::setCoreMode(false);
        Morphable::setSingleProcessMode(false);
        Morphable::setGroupMode(true);
        Morphable::setFocusMode(FocusGroup);
        Morphable::setCudaEnabledinSession(false);
        Morphable::setRocmEnabledinSession(false);
        Morphable::setIntelXeEnabledinSession(false);
    }

    // The menu of the menu bar with that title.
    static QMenu *menu(const QString &title)
    {
        // Titles are compared whole, so a mnemonic ampersand in the title has to be part of the
        // argument.
        for (QAction *action : MainWindow::getWindow()->menuBar()->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }
    // The entry of the menu with that text (submenus included).
    static QAction *entry(QMenu *menu, const QString &text)
    {
        if (!menu)
            return nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
            // A plain entry has no submenu, so the recursive call gets null and returns at once.
            // The search goes depth first: the contents of a submenu are tried before the entries
            // that follow it.
            if (QAction *inner = entry(action->menu(), text))
                return inner;
        }
        return nullptr;
    }

    DebuggerTool tool;
    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;
    std::unique_ptr<WindowParser> parser;
    std::unique_ptr<WindowLogic> logic;
};
