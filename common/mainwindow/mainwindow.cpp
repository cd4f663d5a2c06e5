#include "common/mainwindow/mainwindow.h"

#include "common/startup/branding.h"

#include <QPointer>

namespace {

// Guarded, so that a window closed and deleted by Qt is not deleted again.
QPointer<MainWindow> &theWindow()
{
    static QPointer<MainWindow> window;
    return window;
}

} // namespace

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QLatin1String(Branding::SuiteName));
}

MainWindow *MainWindow::getWindow()
{
    QPointer<MainWindow> &window = theWindow();
    if (!window)
        window = new MainWindow;
    return window;
}

void MainWindow::destroyWindow()
{
    delete theWindow().data();
}
