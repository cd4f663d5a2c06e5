#include "screenshots/userscreenshots.h"

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/filedialog.h"

#include <QDir>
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
    const QString program = (tool ? tool->getFriendlyName() : QString()).toHtmlEscaped();
    const QFileInfo file(fileName);
    const QDir folder = file.absoluteDir();
    // A folder typed into the dialog that is not there: no rights or room
    // would help.
    const QString text = folder.exists()
        ? tr("<p>%1 could not write the screenshot file <tt>\"%2\"</tt>.</p><p>Please ensure "
             "that the folder is writable and has room for the file.</p>")
              .arg(program, file.fileName().toHtmlEscaped())
        : tr("<p>%1 could not write the screenshot file <tt>\"%2\"</tt>: the folder "
             "<tt>\"%3\"</tt> does not exist.</p>")
              .arg(program, file.fileName().toHtmlEscaped(),
                   QDir::toNativeSeparators(folder.absolutePath()).toHtmlEscaped());
    QMessageBox::critical(window, tr("Could not save screenshot"), text, QMessageBox::Ok);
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
