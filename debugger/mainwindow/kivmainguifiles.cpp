// Session files of the debugger window, loaded and saved through the
// source-code portal (so they may live on the job's host), and the
// breakpoints alone as XML text.
#include "kivmaingui.h"

#include "common/config/saveable.h"
#include "common/config/sessionsettingsfile.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/run/kivrun.h"
#include "common/startup/branding.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guiutil.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"

#include <QMessageBox>

namespace {

const char *const kSessionExtension = "session";

} // namespace

QString KIVMainGUI::chooseSessionFileToLoad()
{
    return FileDialog::getRemoteOpenFileName(
        &mainWindow(), tr("Load Session"), QString(),
        tr("Session File (*.%1);;Old KIV Session File (*.kiv)")
            .arg(QLatin1String(kSessionExtension)));
}

QString KIVMainGUI::chooseSessionFileToSave()
{
    return FileDialog::getRemoteSaveFileName(
        &mainWindow(), tr("Save Session"), QString(),
        tr("Session File (*.%1)").arg(QLatin1String(kSessionExtension)));
}

QString KIVMainGUI::unloadableSessionText(const QString &path, const QString &reason)
{
    QString why = reason.trimmed();
    if (!why.isEmpty() && !why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    const QString because = why.isEmpty() ? QString()
                                          : QStringLiteral("<p>%1</p>").arg(HtmlUtil::h(why));
    return tr("<p>%1 could not load the session file <tt>\"%2\"</tt>.</p>")
               .arg(QLatin1String(Branding::SuiteName), HtmlUtil::h(path))
        + because
        + tr("<p>Please ensure that the file is readable and is a valid session file.</p>");
}

void KIVMainGUI::loadSession()
{
    const QString path = chooseSessionFileToLoad();
    QString reason;
    if (path.isEmpty() || loadSession(path, &reason))
        return;
    QMessageBox::critical(&mainWindow(), tr("Could not load session file"),
                          unloadableSessionText(path, reason), QMessageBox::Ok);
}

bool KIVMainGUI::loadSession(const QString &path)
{
    return loadSession(path, nullptr);
}

// A file is checked before anything is applied: neither the running
// session's breakpoints nor the pending text of the next session are given
// up for a file that cannot be read or is no session document.
bool KIVMainGUI::loadSession(const QString &path, QString *reason)
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    QString text;
    QString error;
    if (!portal || !SessionSettingsFile::read(*portal, path, &text, &error)) {
        if (reason)
            *reason = unreadableSessionReason(path, error);
        return false;
    }
    if (!Saveable::isSessionDocument(text, reason))
        return false;

    if (!mSessionStarted) {
        // Cancel in the run dialog gives back what was there before the
        // first of the files loaded since it opened.
        if (mSettingsBeforeLoad.isEmpty()) {
            mSettingsBeforeLoad = Saveable::saveSettings(false);
            mSessionTextBeforeLoad = mInitialSessionText;
        }
        mInitialSessionText = text;
        Saveable::loadSettings(text, Saveable::LoadEarly, QStringLiteral("configuration"), false);
        // An open run dialog still shows what it read when it opened; it
        // shows the loaded session instead (a hidden one reads it as it
        // opens).
        if (mRunDialog && mRunDialog->isVisible())
            mRunDialog->readConfig();
        if (!GuiUtil::isWindowBlocked())
            MainGUI::showRunDialog();
        return true;
    }

    // The file's breakpoints replace those of the breakpoint kind; the
    // watchpoints and tracepoints stay.
    if (mBreakpointModel)
        mBreakpointModel->clear(true, true, SimpleBreakpoint::BREAKPOINT);
    Saveable::loadSettings(text, Saveable::LoadEarly, QString(), false);
    if (!Saveable::loadSettings(text, Saveable::LoadLate, QString(), false))
        return false;
    if (mGroupDockWindow)
        mGroupDockWindow->addedAll();

    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (groups && groups->isRanksChanged()) {
        // The ranks were relabelled: the rest is applied once the user has
        // mapped the ranks again.
        groups->setRanksChanged(false, QString());
        mInitialSessionText = text;
        QMetaObject::invokeMethod(this, "showRelabelRanksDialog", Qt::DirectConnection);
    } else {
        QMessageBox::warning(&mainWindow(), tr("Load Session"),
                             tr("Some changes won't take effect until the session is restarted."),
                             QMessageBox::Ok);
    }
    return true;
}

void KIVMainGUI::restoreSettingsBeforeLoad()
{
    if (mSettingsBeforeLoad.isEmpty())
        return;
    const QString settings = mSettingsBeforeLoad;
    mSettingsBeforeLoad.clear();
    Saveable::loadSettings(settings, Saveable::LoadEarly, QStringLiteral("configuration"), false);
    mInitialSessionText = mSessionTextBeforeLoad;
    mSessionTextBeforeLoad.clear();
}

void KIVMainGUI::saveSession()
{
    const QString path = chooseSessionFileToSave();
    if (path.isEmpty() || saveSession(path))
        return;
    QMessageBox::critical(&mainWindow(), tr("Save Session"),
                          tr("The file could not be opened:\n%1").arg(path), QMessageBox::Ok);
}

bool KIVMainGUI::saveSession(const QString &path)
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    return portal && SessionSettingsFile::save(*portal, path, false);
}

// The model's session form: the document it writes into session files, on
// its own.
QString KIVMainGUI::saveBreakpoints()
{
    return mBreakpointModel ? mBreakpointModel->Saveable::save() : QString();
}

bool KIVMainGUI::loadBreakpoints(QString xml)
{
    return mBreakpointModel && mBreakpointModel->Saveable::load(xml);
}
