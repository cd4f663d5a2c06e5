/*
 * Warns that no process could be attached to on a given host, either in a modal box or as a
 * logbook entry. Control enters through showError, which builds the box in both cases and then
 * decides where its text goes. The buttons of an opened box come back through buttonClicked, and
 * Help continues to viewDocumentation, which hands the request to the current tool's logic.
 */
#include "common/mainwindow/attachfailederror.h"

#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/argparser.h"
#include "common/utils/htmlutil.h"
#include "debugger/logbook/boxes/messageboxlog.h"
#include "debugger/logbook/logmessage.h"

#include <QAbstractButton>

#include <memory>

AttachFailedError::AttachFailedError(QWidget *parent, const QString &host)
    : QMessageBox(parent)
{
    setModal(true);
    setIcon(QMessageBox::Warning);
    setWindowTitle(tr("Cannot connect to remote process"));
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString toolName = tool ? tool->getFriendlyName() : QString();
    // Both filled in one pass: a "%2" in the tool name stays as it is.
    setText(tr("<p>%1 could not attach to processes on <tt>%2</tt>.</p><p>To debug your program, "
               "%1 needs to attach to a process on this node.</p><p>Please check the "
               "documentation for more information on connecting to remote hosts.</p>")
                    .arg(toolName, HtmlUtil::h(host)));
    setTextFormat(Qt::RichText);
    setStandardButtons(QMessageBox::Ok | QMessageBox::Help);
    connect(this, &QMessageBox::buttonClicked, this, &AttachFailedError::buttonClicked);
}

void AttachFailedError::showError(const QString &host)
{
    auto box = std::make_unique<AttachFailedError>(MainWindow::getWindow(), host);
    // A missing command line counts as a run without a user, so the message is then logged.
    if (ArgParser::commandLine && ArgParser::commandLine->isInteractive()) {
        // Shown without a nested event loop; the box goes when it closes.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box.release()->open();
        return;
    }
    // The unshown box serves only as the source of the message; box still owns it and deletes it
    // on return.
    MessageBoxLog::convert(box.get()).log();
}

void AttachFailedError::buttonClicked(QAbstractButton *button)
{
    // Ok carries AcceptRole and Help carries HelpRole, so the two standard buttons cover both
    // cases.
    switch (buttonRole(button)) {
    case QMessageBox::AcceptRole:
        close();
        break;
    case QMessageBox::HelpRole:
        viewDocumentation();
        break;
    default:
        qWarning("AttachFailedError: Unrecognised button role");
        break;
    }
}

void AttachFailedError::viewDocumentation()
{
    ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    if (!tool || !tool->logic())
        return;
    // Queued, so the guide opens from the event loop after the click has been handled.
    QMetaObject::invokeMethod(tool->logic(), &MainGUI::assistantUserGuide, Qt::QueuedConnection);
}
