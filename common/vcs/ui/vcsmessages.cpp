/*
 * Routes warnings and critical messages through one helper, which chooses between a non-blocking
 * box and standard error, so callers hold either an open box or null.
 */
#include "common/vcs/ui/vcsmessages.h"

#include "common/startup/zorvanetool.h"
#include "debugger/logbook/offlinesupport.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace version_control {

namespace {

QMessageBox *showBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                     const QString &text)
{
    if (OfflineSupport::isOffline()) {
        fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return nullptr;
    }
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    // The box frees itself on closing, so the returned pointer may be used only while the box is
    // still open.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    return box;
}

} // namespace

QString toolTitle()
{
    // Without a current tool, the application name serves as the title.
    if (const ZorvaneTool *tool = ZorvaneTool::currentTool())
        return tool->getFriendlyName();
    return QCoreApplication::applicationName();
}

QMessageBox *showWarning(QWidget *parent, const QString &title, const QString &text)
{
    return showBox(QMessageBox::Warning, parent, title, text);
}

QMessageBox *showCritical(QWidget *parent, const QString &title, const QString &text)
{
    return showBox(QMessageBox::Critical, parent, title, text);
}

} // namespace version_control
