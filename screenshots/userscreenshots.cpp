#include "screenshots/userscreenshots.h"

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"

#include <QFileDialog>
#include <QPixmap>

UserScreenshots::UserScreenshots(MainWindow *window, MainGUI *logic, QObject *parent)
    : Screenshots(window, logic, parent)
{
    mVerbose = false;
}

UserScreenshots::~UserScreenshots() = default;

void UserScreenshots::take()
{
    QWidget *window = mMainWindow;
    if (!window)
        return;
    auto *dialog = new QFileDialog(window, tr("Save Screenshot"), QString(),
                                   tr("Image files (*.png)"));
    dialog->setObjectName(QStringLiteral("SaveScreenshotDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The picture is of the window, not of the dialog over it: the dialog
    // is hidden by the time fileSelected arrives.
    const QPointer<QWidget> target(window);
    connect(dialog, &QFileDialog::fileSelected, window, [target](const QString &fileName) {
        if (!fileName.isEmpty())
            saveWindow(target, fileName);
    });
    dialog->open();
}

bool UserScreenshots::saveWindow(QWidget *window, const QString &fileName)
{
    if (!window || fileName.isEmpty())
        return false;
    return capture(window, false, false, QRect(), false).save(fileName);
}

void UserScreenshots::installInWindowMenu()
{
    MainGUI::setUserScreenshotTaker([](MainWindow *window, MainGUI *logic) {
        UserScreenshots screenshots(window, logic, nullptr);
        screenshots.take();
    });
}
