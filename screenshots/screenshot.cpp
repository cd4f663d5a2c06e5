#include "screenshots/screenshot.h"

#include "common/mainwindow/maingui.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/idlewatcher.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

QPointer<QWidget> Screenshot::sWindow;
int Screenshot::sScreenshotId = 0;
bool Screenshot::sSwitchedOff = false;

void Screenshot::setMainWindow(QWidget *window)
{
    sWindow = window;
}

void Screenshot::takeScreenshotIfEnabled()
{
    if (sSwitchedOff || !suiteEnvFlag("SCREENSHOT_ON_IDLE"))
        return;
    QWidget *window = sWindow;
    if (!window)
        return;
    // The prefix is a file name: decoded as the file system names it.
    const QString fileName = suiteEnvPath("SCREENSHOT_ON_IDLE") + QLatin1Char('-')
        + QString::number(sScreenshotId) + QStringLiteral(".png");
    // As the screen shows it; where the platform has no screen contents
    // (offscreen) the window paints itself.
    QPixmap picture;
    if (window->isVisible()) {
        if (QScreen *screen = window->screen())
            picture = screen->grabWindow(window->winId(), 0, 0, -1, -1);
    }
    if (picture.isNull())
        picture = window->grab();
    if (!picture.save(fileName)) {
        // Idle points come often: one warning, and no more tries.
        qWarning("Couldn't save %s", qPrintable(fileName));
        sSwitchedOff = true;
        return;
    }
    ++sScreenshotId;
}

void Screenshot::takeAtIdle(IdleWatcher *watcher)
{
    if (watcher)
        QObject::connect(watcher, &IdleWatcher::idle, watcher, &Screenshot::takeScreenshotIfEnabled);
}

void Screenshot::takeAtIdlePoints(MainGUI *gui)
{
    if (!gui)
        return;
    // Each session makes its own watcher before it is announced.
    QObject::connect(gui, &MainGUI::sessionInitiated, gui,
                     [gui] { takeAtIdle(gui->getIdleWatcher()); });
}
