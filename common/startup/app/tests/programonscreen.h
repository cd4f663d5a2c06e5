#pragma once

// A test program that runs twice over: started by CTest it starts itself,
// once per screen size, on an X server of that size, with a home of its
// own; started so, it is the program as main starts it, and its tests run
// inside the program's own event loop.

#include "childprocess.h"

#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/app/startup.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <vector>

namespace programonscreen {

// An X server with one screen of the size ("1920x1080") for as long as it
// lives; its display number once it has started, empty when it did not.
class Screen
{
public:
    explicit Screen(const QString &size)
    {
        mServer.setStandardErrorFile(QProcess::nullDevice());
        mServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-screen"), QStringLiteral("0"),
                       size + QStringLiteral("x24")});
    }
    ~Screen()
    {
        mServer.terminate();
        if (!mServer.waitForFinished(10000))
            mServer.kill();
        mServer.waitForFinished();
    }
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    QByteArray display()
    {
        if (!mServer.waitForStarted(10000))
            return QByteArray();
        QElapsedTimer waited;
        waited.start();
        while (!mServer.canReadLine() && mServer.state() != QProcess::NotRunning
               && waited.elapsed() < 20000)
            mServer.waitForReadyRead(100);
        return mServer.readLine().trimmed();
    }

private:
    QProcess mServer;
};

// This program (or the same program by another name, `program`) run on a
// screen of the size with its window of the size `window` (told in the
// variable), a home of its own and the extra environment, in a working
// folder it must leave as it found it. Fails the current test where it does
// not end in good order.
inline void runOnScreen(const QString &screenSize, const QString &window, const char *variable,
                        const QTemporaryDir &home, const ChildEnvironment &extra = {},
                        const QString &program = QString())
{
    // A server on a machine loaded far past its cores now and then refuses
    // the program's connection before the program has done anything: that
    // start is made again on a new server, twice at most.
    for (int attempt = 1;; ++attempt) {
        Screen screen(screenSize);
        const QByteArray display = screen.display();
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        QTemporaryDir work;
        QVERIFY(home.isValid() && work.isValid());
        // The window draws without OpenGL; the X server's GL driver would
        // keep memory to the end that the sanitizer build's leak check
        // reports.
        ChildEnvironment environment {{"QT_QPA_PLATFORM", "xcb"},
                                      {"QT_XCB_GL_INTEGRATION", "none"},
                                      {"DISPLAY", ":" + display},
                                      {variable, window.toLatin1()}};
        ChildProcess child(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                           {}, isolatedEnvironment(home, environment + extra), work.path());
        const bool ended = child.waitForEnd(ChildRunBound);
        const bool refused = ended && child.exited() && child.exitCode() == 1
                && child.standardError().contains("Unable to connect to display.");
        if (refused && attempt < 3) {
            qInfo("The X server :%s refused the program's connection; started again on a new "
                  "one",
                  display.constData());
            continue;
        }
        if (!ended || !child.exited() || child.exitCode() != 0)
            qInfo().noquote() << child.standardOutput() << child.standardError();
        QVERIFY2(ended, "the program did not end");
        QVERIFY2(child.exited() && child.exitCode() == 0,
                 qPrintable(QStringLiteral("status %1, signal %2")
                                    .arg(child.exitCode())
                                    .arg(child.signal())));
        QCOMPARE(
            QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        return;
    }
}

// Runs the tests of Test inside the program's own event loop once it has
// started and its tool has its window logic (from events handled before,
// start-up would wait for them), then ends the program; their status goes
// to `status`.
template<typename Test>
void runOnceStarted(int *status, const QStringList *arguments)
{
    auto *start = new QTimer(qApp);
    start->setInterval(10);
    QObject::connect(start, &QTimer::timeout, qApp, [start, status, arguments] {
        const ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
        if (QThread::currentThread()->loopLevel() != 1 || !tool || !tool->logic())
            return;
        start->stop();
        start->deleteLater();
        Test test;
        *status = QTest::qExec(&test, *arguments);
        QCoreApplication::quit();
    });
    start->start();
}

// The program as main starts it, with these arguments (the program's name
// first).
inline void startProgram(std::vector<QByteArray> arguments)
{
    std::vector<char *> pointers;
    for (QByteArray &argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    strixMain(int(arguments.size()), pointers.data());
}

// The menu of the window's menu bar with that title, or null.
inline QMenu *menuOf(const QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title && action->menu())
            return action->menu();
    }
    return nullptr;
}

// The entry of that menu with the text, or null.
inline QAction *menuEntry(const QMainWindow *window, const QString &title, const QString &text)
{
    if (const QMenu *menu = menuOf(window, title)) {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

enum class DockKey { ObjectName, Title };

// The height of each dock the window shows (in front of its tabs), by its
// object name or title.
inline QHash<QString, int> shownDockHeights(const QMainWindow *window, DockKey key)
{
    QHash<QString, int> heights;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        if (!dock->isFloating() && dock->isVisible()
            && window->rect().intersects(dock->geometry()))
            heights.insert(key == DockKey::Title ? dock->windowTitle() : dock->objectName(),
                           dock->height());
    }
    return heights;
}

// The docks the user has open, also those behind another tab, by object
// name, sorted.
inline QStringList openDocks(const QMainWindow *window)
{
    QStringList open;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        if (!dock->isHidden())
            open << dock->objectName();
    }
    open.sort();
    return open;
}

} // namespace programonscreen
