#include "screenshots/userscreenshots.h"

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/filedialog.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>

UserScreenshots::UserScreenshots(MainWindow *window, MainGUI *logic, QObject *parent)
    : Screenshots(window, logic, parent)
{
    mVerbose = false;
}

UserScreenshots::~UserScreenshots() = default;

void UserScreenshots::take()
{
    // The window may go while the dialog or the box is up.
    const QPointer<QWidget> window(mMainWindow);
    if (!window)
        return;
    // The program's save dialog: a typed name gets the filter's ".png", and
    // an existing file is replaced only once the user has said so.
    const QString fileName = FileDialog::getLocalSaveFileName(window, tr("Save Screenshot"),
                                                              QString(), tr("Image files (*.png)"));
    if (fileName.isEmpty() || !window)
        return;
    if (saveWindow(window, fileName))
        return;
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    QMessageBox::critical(
        window, tr("Could not save screenshot"),
        tr("<p>%1 could not write the screenshot file <tt>\"%2\"</tt>.</p><p>Please ensure that "
           "the folder is writable and has room for the file.</p>")
            .arg((tool ? tool->getFriendlyName() : QString()).toHtmlEscaped(),
                 QFileInfo(fileName).fileName().toHtmlEscaped()),
        QMessageBox::Ok);
}

bool UserScreenshots::saveWindow(QWidget *window, const QString &fileName)
{
    if (!window || fileName.isEmpty())
        return false;
    const QPixmap picture = capture(window, false, false, QRect(), false);
    return !picture.isNull() && picture.save(fileName);
}

void UserScreenshots::installInWindowMenu()
{
    MainGUI::setUserScreenshotTaker([](MainWindow *window, MainGUI *logic) {
        UserScreenshots screenshots(window, logic, nullptr);
        screenshots.take();
    });
}
