#include "kivmaingui.h"

#include "common/editor/vlinebuffer.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/monitors/breakpointwatcher.h"
#include "debugger/breakpoints/monitors/pluginmanager.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/kivrundialog.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/apply/kivargumentapplier.h"
#include "common/startup/kivargparser.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "debugger/memory/memorydebuggeroptions.h"

KIVMainGUI::KIVMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : MainGUI(window, parser, parent)
{
    sInstance = this;
    initBreakpointModel();
    initBreakpointWatchers();
}

KIVMainGUI::~KIVMainGUI()
{
    if (m_breakpointModel)
        m_breakpointModel->setPauseQuestion(nullptr);
    if (sInstance == this)
        sInstance = nullptr;
}

version_control::Manager *KIVMainGUI::createVersionControlManager()
{
    return new KIVVersionControlManager(Portal::getSourceCodeReaderInstance(), this,
                                        &mainWindow(), m_variableNames, getFileIndex());
}

ArgumentApplier *KIVMainGUI::createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                                  bool nonInteractive, bool resetUnspecified,
                                                  FrontendApplicationProperties *properties) const
{
    // That applier reads the debugger parser's own options; another parser
    // gets the shared applier.
    if (!dynamic_cast<const KIVArgParser *>(&parser))
        return MainGUI::createArgumentApplier(parser, config, nonInteractive, resetUnspecified,
                                              properties);
    return new KIVArgumentApplier(parser, config, nonInteractive, resetUnspecified, properties);
}

KIVRun *KIVMainGUI::createRunDialog(QWidget *parent)
{
    auto *dialog = new KIVRunDialog(this, parent);
    m_runDialog = dialog;
    return dialog;
}

bool KIVMainGUI::showMemoryDebuggerOptions()
{
    const KIVRun *run = m_runDialog;
    const bool mpi = run && run->isMPIEnabled();
    bool preload = true;
    if (mpi) {
        KIVConfig *config = KIVConfig::getInstance();
        preload = config
            && config->getMPIVersionInfo().canPreload(MPIVersionInfo::MemoryDebuggingLibrary);
    }
    CompactSet<int> ranks;
    const int processes = run ? run->getNumProcesses() : 0;
    if (processes > 0)
        ranks.insertRange(Range<int>(0, processes));
    const bool gpu = run && run->isCudaEnabled();

    MemoryDebuggerOptions dialog(ranks, &mainWindow(), gpu, preload);
    connect(&dialog, &MemoryDebuggerOptions::launchAssistant, this, &MainGUI::launchAssistant);
    return execMemoryDebuggerOptions(dialog);
}

bool KIVMainGUI::execMemoryDebuggerOptions(MemoryDebuggerOptions &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// Out of line: readers of this header need not see the run dialog's class.
KIVRun *KIVMainGUI::getRunDialog() const
{
    return m_runDialog;
}
