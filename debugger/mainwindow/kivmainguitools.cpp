// The debugger's separate windows: message queues, memory usage and
// statistics, the logbook window, disassembly windows, the disassembly page
// of the code view and the signal dispositions. Windows that read the
// processes pause them first and open nothing when the user refuses.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/control/pausequery.h"
#include "debugger/control/signaldispositiondialog.h"
#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/memory/memorystatistics.h"
#include "debugger/memory/memoryusagedialog.h"
#include "debugger/variables/assembly/assemblyviewer.h"
#include "debugger/variables/disassemblyactor.h"
#include "debugger/variables/disassemblywindow.h"

#include <memory>

namespace {

// The names on the disassembly page's lines. The page lives on from one
// session to the next, so its table lives with it: the per-file table of
// the editors goes with the session.
class PageVariableTable : public QObject
{
public:
    // The assembly viewer is constructed with this table, so the object holding it becomes the
    // viewer's child and is destroyed along with it.
    QVector<QStringList> table;
};

} // namespace

// The dialog is created at first use and then only hidden and shown, so its connections and its
// registration with the message queue system are made once. Hiding returns before the pause query,
// because only showing needs stopped processes. A refusal leaves the dialog created but hidden.
void KIVMainGUI::toggleMessageQueueDialog()
{
    if (!mMessageQueueDialog) {
        mMessageQueueDialog = new MessageQueueDialog(&mainWindow());
        connect(this, &MainGUI::processChanged, mMessageQueueDialog,
                &MessageQueueDialog::currentGroupChanged);
        connect(mMessageQueueDialog, &MessageQueueDialog::launchAssistant, this,
                &MainGUI::launchAssistant);
        if (mMessageQueueSystem)
            mMessageQueueSystem->registerView(mMessageQueueDialog);
    }
    if (mMessageQueueDialog->isVisible()) {
        mMessageQueueDialog->hide();
        return;
    }
    PauseQuery pause(&mainWindow());
    if (!pause.pauseAllAndContinue(false))
        return;
    // Set on each showing, not just at creation, because the dialog is kept and the state of the
    // library may have changed since it was last open.
    mMessageQueueDialog->setMessageQueueLibraryFailed(
            mMessageQueueSystem && mMessageQueueSystem->isMessageQueueLibraryFailed());
    mMessageQueueDialog->show();
}

// The visibility test matters because toggling a dialog that is already open would hide it. The
// result is not null even when the user refused the pause: the dialog then exists but is not
// visible, so a caller that needs it on screen has to test isVisible().
MessageQueueDialog *KIVMainGUI::openMessageQueueDialog()
{
    if (!mMessageQueueDialog || !mMessageQueueDialog->isVisible())
        toggleMessageQueueDialog();
    return mMessageQueueDialog;
}

// Toggling a visible dialog takes the hiding branch, which comes before the pause query, so
// closing asks the user nothing.
void KIVMainGUI::closeMessageQueueDialog()
{
    if (mMessageQueueDialog && mMessageQueueDialog->isVisible())
        toggleMessageQueueDialog();
}

// Each call makes a further dialog, so several can be open side by side. The result is null when
// the user refuses to pause the group.
MemoryUsageDialog *KIVMainGUI::openMemoryUsageDialog()
{
    PauseQuery pause(&mainWindow());
    if (!pause.pauseGroupAndContinue())
        return nullptr;
    auto *dialog = new MemoryUsageDialog(&mainWindow());
    connect(dialog, &MemoryUsageDialog::jump, this,
            qOverload<const QString &, int>(&MainGUI::jumpTo));
    connect(dialog, &MemoryUsageDialog::launchAssistant, this, &MainGUI::launchAssistant);
    connect(dialog, &MemoryUsageDialog::sendExpressionToCTC, this,
            &KIVMainGUI::sendExpressionToCTC);
    connect(dialog, &MemoryUsageDialog::sendExpressionToCPC, this,
            &KIVMainGUI::sendExpressionToCPC);
    dialog->show();
    // The dialog is listed before its data is asked for, so memoryUsageDialogs() already reports
    // it while refreshData() runs.
    mMemoryUsageDialogs.append(dialog);
    dialog->refreshData();
    return dialog;
}

MemoryStatistics *KIVMainGUI::openMemoryStatistics()
{
    PauseQuery pause(&mainWindow());
    if (!pause.pauseGroupAndContinue())
        return nullptr;
    auto *window = new MemoryStatistics(&mainWindow());
    connect(window, &MemoryStatistics::launchAssistant, this, &MainGUI::launchAssistant);
    window->show();
    mMemoryStatisticsWindows.append(window);
    window->refreshData();
    return window;
}

// The lists hold guarded pointers. A window that is already gone reads as null there, and deleting
// null does nothing, so no test is needed in the loops.
void KIVMainGUI::deleteMemoryWindows()
{
    // Taken first: a window's deletion must not meet a list being walked.
    const QVector<QPointer<MemoryUsageDialog>> usage = std::exchange(mMemoryUsageDialogs, {});
    const QVector<QPointer<MemoryStatistics>> statistics =
            std::exchange(mMemoryStatisticsWindows, {});
    for (const QPointer<MemoryUsageDialog> &dialog : usage)
        delete dialog.data();
    for (const QPointer<MemoryStatistics> &window : statistics)
        delete window.data();
}

// A dialog destroyed elsewhere leaves a null entry in the list. Such entries are skipped here
// rather than removed, which lets the method stay const.
QList<MemoryUsageDialog *> KIVMainGUI::memoryUsageDialogs() const
{
    QList<MemoryUsageDialog *> open;
    for (const QPointer<MemoryUsageDialog> &dialog : mMemoryUsageDialogs) {
        if (dialog)
            open.append(dialog);
    }
    return open;
}

QList<MemoryStatistics *> KIVMainGUI::memoryStatisticsWindows() const
{
    QList<MemoryStatistics *> open;
    for (const QPointer<MemoryStatistics> &window : mMemoryStatisticsWindows) {
        if (window)
            open.append(window);
    }
    return open;
}

// Returns the one comparison window, creating it when there is none. It is not shown here: the
// caller chooses the mode first and then shows it, as openLogbookWindow() does.
LogbookCompareWindow *KIVMainGUI::getLogbookCompareWindow()
{
    if (mLogbookCompareWindow)
        return mLogbookCompareWindow;
    auto *window = new LogbookCompareWindow(&mainWindow(), "logbook files comparison window");
    mLogbookCompareWindow = window;
    window->setModal(false);
    window->setGeometry(400, 400, 1000, 400);
    window->setWindowTitle(tr("Logbook Files Comparison"));
    connect(window, &LogbookCompareWindow::jumpTo, this,
            qOverload<const QString &, int>(&MainGUI::jumpTo));
    connect(window, &LogbookCompareWindow::jumpToFunction, this, &KIVMainGUI::jumpToIdentifier);
    // Closing discards the window, so the next request builds a new one with the default geometry
    // and title set above.
    connect(window, &LogbookCompareWindow::closed, this, &KIVMainGUI::deleteLogbookCompareWindow);
    return window;
}

void KIVMainGUI::openLogbookWindow()
{
    LogbookCompareWindow *window = getLogbookCompareWindow();
    window->setSingleWindowMode();
    window->show();
}

void KIVMainGUI::deleteLogbookCompareWindow()
{
    // Called from the window's own close handling: the pointer goes at
    // once, the window once that handling is over.
    if (LogbookCompareWindow *window = mLogbookCompareWindow) {
        // Cleared before the deferred deletion, so that a request arriving in between creates a
        // new window instead of getting the one about to be deleted.
        mLogbookCompareWindow.clear();
        window->deleteLater();
    }
}

// The lifetimes form a chain: the end of the session deletes the actor, and the actor's
// destruction deletes the window. Both steps use deleteLater(), so neither object goes while one
// of its own handlers is still running.
DisassemblyWindow *KIVMainGUI::openDisassemblyWindow(const QString &symbol)
{
    auto *actor = new DisassemblyActor(this);
    auto *window = new DisassemblyWindow(actor, &mainWindow());
    connect(this, &MainGUI::sessionTerminating, actor, &QObject::deleteLater);
    connect(actor, &QObject::destroyed, window, &QObject::deleteLater);
    connect(window, &DisassemblyWindow::launchAssistant, this, &MainGUI::launchAssistant);
    connectValueWatcher(actor);
    if (symbol.isNull())
        actor->setSymbol(QString());
    else
        actor->setSymbolAndQuote(symbol);
    // Comes after the symbol is set, so the watcher is updated for the symbol just chosen.
    actor->updateValueWatcher();
    window->show();
    return window;
}

DisassemblyWindow *KIVMainGUI::openDisassemblyWindow()
{
    return openDisassemblyWindow(QString());
}

AssemblyViewer *KIVMainGUI::getAssemblyViewer() const
{
    return mAssemblyViewer;
}

// Builds the disassembly page once and leaves it hidden. Without an editor manager nothing is
// created and mAssemblyViewer stays null, so a later call tries again.
void KIVMainGUI::initializeAssemblyViewer()
{
    if (mAssemblyViewer)
        return;
    EditorManager *editors = getEditorManager();
    if (!editors)
        return;
    const QString path = CodeEditor::DisassemblyPath;
    ProjectFilesIndex *index = getFileIndex();
    const QString paired = index ? index->findPairedFile(path) : QString();
    auto *versionControl = qobject_cast<KIVVersionControlManager *>(getVersionControlManager());
    auto variables = std::make_unique<PageVariableTable>();
    auto *viewer = new AssemblyViewer(this, mBreakpointModel, path, path, false, paired,
                                      editors->codeViewer1(),
                                      editors->savedSinceSessionStart(path), versionControl,
                                      variables->table, mSourceFileChecker, true);
    // Until the viewer exists the unique pointer owns the table. From here on the viewer does, as
    // its parent, so release() must not come before the construction above.
    variables.release()->setParent(viewer);
    mAssemblyViewer = viewer;
    if (mGroupDockWindow) {
        // The braced list deduces a single element type, so a signal can be added here only if its
        // signature is the same as that of the others.
        for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged,
                            &MainGUI::gpuThreadChanged, &MainGUI::stackChanged})
            connect(this, signal, mGroupDockWindow, &KIVGroupDockWindow::checkAndUpdateAssembly);
    }
    // The page outlives the session: at its end the cache is emptied and the page taken out of the
    // code view, while the viewer is kept for the next session.
    connect(this, &MainGUI::sessionTerminating, this, &KIVMainGUI::resetAssemblyViewer);
    registerEditor(viewer);
    viewer->setCodeViewContainer(editors->codeViewer1());
    viewer->setParallelStackView(getParallelStackView());
    viewer->hide();
}

// Returns null when the viewer could not be created for want of an editor manager. A page already
// in the container is only brought forward; otherwise it is added as a new editor.
AssemblyViewer *KIVMainGUI::openAssemblyViewer()
{
    initializeAssemblyViewer();
    AssemblyViewer *viewer = mAssemblyViewer;
    if (!viewer)
        return nullptr;
    showRegisters();
    CodeViewContainerProxy *container = viewer->codeViewContainer();
    if (container && container->find(CodeEditor::DisassemblyPath))
        container->showPage(viewer);
    else if (EditorManager *editors = getEditorManager())
        editors->addEditor(viewer);
    viewer->updateViewer();
    return viewer;
}

// The page is removed from the container but not deleted, so openAssemblyViewer() can add it
// again. Assembly mode is left even when no page was open, and the test before the toggle is
// needed because toggling would otherwise switch the mode on.
void KIVMainGUI::closeAssemblyViewer()
{
    AssemblyViewer *viewer = mAssemblyViewer;
    CodeViewContainerProxy *container = viewer ? viewer->codeViewContainer() : nullptr;
    if (container && container->find(CodeEditor::DisassemblyPath)) {
        container->removePage(viewer);
        if (mRegistersDock)
            mainWindow().setDockWidgetVisible(mRegistersDock, false);
    }
    if (mGroupDockWindow && mGroupDockWindow->inAssemblyMode())
        mGroupDockWindow->toggleAssemblyMode();
}

void KIVMainGUI::resetAssemblyViewer()
{
    if (mAssemblyViewer)
        mAssemblyViewer->resetCache();
    closeAssemblyViewer();
}

void KIVMainGUI::showSignalDispositionDialog()
{
    SignalDispositionDialog dialog(&mainWindow());
    connect(&dialog, &SignalDispositionDialog::launchAssistant, this, &MainGUI::launchAssistant);
    KIVConfig *config = KIVConfig::getInstance();
    // Without a configuration the dialog starts from an empty map, and accepting it stores
    // nothing.
    dialog.setDispositions(config ? config->getSignalDispositions() : QMap<QString, QString>());
    if (dialog.exec() == QDialog::Accepted && config)
        config->setSignalDispositions(dialog.dispositions());
}
