#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/attachfailederror.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/branding.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "debugger/logbook/offlinesupport.h"

#include <QCoreApplication>
#include <QStatusBar>

namespace {

struct ToolInstances
{
    ZorvaneTool *debugger = nullptr;
    ZorvaneTool *profiler = nullptr;
};

ToolInstances &toolInstances()
{
    static ToolInstances instances;
    return instances;
}

} // namespace

MainGUI::MainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_parser(parser)
{
}

MainGUI::~MainGUI() = default;

void MainGUI::init() { }

void MainGUI::initMenuBar() { }

void MainGUI::initWindowLayout() { }

void MainGUI::registerDefaultStartupAction() { }

void MainGUI::connectToRemoteSystemFromCmdLine() { }

void MainGUI::showWelcomePage() { }

void MainGUI::setFileIndex(ProjectFilesIndex *index)
{
    if (m_fileIndex && m_editorManager)
        disconnect(m_fileIndex, nullptr, m_editorManager, nullptr);
    m_fileIndex = index;
    if (m_fileIndex && m_editorManager)
        connect(m_fileIndex, &ProjectFilesIndex::filesChanged, m_editorManager,
                &EditorManager::reloadEditorsDisplayingMissingFiles);
}

void MainGUI::initCodeView(QStackedWidget *stack)
{
    if (m_editorManager)
        return;
    m_editorManager = new EditorManager(this);
    m_editorManager->initEditor(stack);
    connect(m_editorManager, &EditorManager::docsChanged, this, &MainGUI::docsChanged);
    connect(m_editorManager, &EditorManager::fileSaved, this, &MainGUI::onFileSaved);
    setFileIndex(m_fileIndex);
}

void MainGUI::registerEditor(CodeEditor *editor)
{
    if (m_editorManager)
        m_editorManager->registerEditor(editor);
}

CodeEditor *MainGUI::createCodeEditor(const QString &, const QString &, bool)
{
    return nullptr;
}

void MainGUI::displayFile(const QString &debugPath, const QString &localPath, bool isSource)
{
    if (!m_editorManager || !m_editorManager->activeViewer())
        return;
    CodeEditor *editor = m_editorManager->getEditorInActiveView(debugPath);
    if (editor) {
        m_editorManager->activeViewer()->showPage(editor);
        editor->grabFocus();
    } else {
        editor = createCodeEditor(debugPath, localPath, isSource);
        if (!editor)
            return;
        m_editorManager->addEditor(editor);
    }
    emit fileDisplayed(debugPath);
}

void MainGUI::jumpTo(const QString &debugPath, int line, int character, bool force)
{
    Q_UNUSED(force)
    if (!m_editorManager)
        return;
    const Position from = m_editorManager->activeEditorDebugLocation();
    if (!suiteEnvFlag("DISABLE_AUTO_FILE_LOADING")) {
        QString localPath;
        if (m_fileIndex)
            localPath = m_fileIndex->getLocalPath(debugPath, ProjectFilesIndex::AddFoundToIndex,
                                                  ProjectFilesIndex::UseTheFilesystem);
        displayFile(debugPath, localPath.isEmpty() ? debugPath : localPath, true);
    }
    if (line > 0 && character >= 0) {
        if (CodeEditor *editor = m_editorManager->getEditorInActiveView(debugPath))
            editor->jumpTo(line, character);
    }
    m_editorManager->addToNavigation(debugPath, line, character, from);
}

void MainGUI::jumpTo(const QString &debugPath)
{
    jumpTo(debugPath, 0, 0, false);
}

void MainGUI::jumpTo(const QString &debugPath, int line)
{
    jumpTo(debugPath, line, 0, false);
}

void MainGUI::addMissingFile(QString debugPath)
{
    if (!m_missingFiles.contains(debugPath))
        m_missingFiles.append(debugPath);
}

void MainGUI::updateFakeVimCommandBuffer(QString contents, int)
{
    m_window.statusBar()->showMessage(contents);
}

void MainGUI::showEditorOptions() { }

void MainGUI::findInFiles(QString) { }

void MainGUI::launchAssistant(QString) { }

void MainGUI::updateDocs() { }

void MainGUI::onFileSaved(const QString &) { }

void MainGUI::finishStartup()
{
    mSessionStarted = true;
}

void MainGUI::assistantUserGuide()
{
    launchAssistant(QString());
}

void MainGUI::reportAttachFailed(const QString &host)
{
    AttachFailedError::showError(host);
}

void MainGUI::killSession()
{
    mSessionStarted = false;
    QCoreApplication::exit(0);
}

void MainGUI::setDebuggerToolInstance(ZorvaneTool *tool)
{
    toolInstances().debugger = tool;
}

void MainGUI::setProfilerToolInstance(ZorvaneTool *tool)
{
    toolInstances().profiler = tool;
}

ZorvaneTool *MainGUI::debuggerToolInstance()
{
    return toolInstances().debugger;
}

ZorvaneTool *MainGUI::profilerToolInstance()
{
    return toolInstances().profiler;
}

QString MainGUI::getAboutText(bool plainText, const QObject *)
{
    const QString lineBreak = plainText ? QStringLiteral("\n") : QStringLiteral("<br>");
    QStringList lines;
    lines << QStringLiteral("%1 %2").arg(QLatin1String(Branding::SuiteName), sc_version());
    lines << QCoreApplication::translate("MainGUI", "Build %1 (%2), %3")
                 .arg(QLatin1String(Version::VCS_COMMIT_ID).left(12),
                      Version::buildhostArchOsVersion(), QLatin1String(Version::COMPILATION_DATE));
    lines << QStringLiteral("Qt %1").arg(QLatin1String(qVersion()));
    return lines.join(lineBreak);
}

QString MainGUI::createStopLocationWarning(KIVConfig &config)
{
    QString text = tr("<p>%1 launch does not support <tt>--start-at-main</tt>.</p>")
                       .arg(config.getMPIVersionInfo().getDisplayName());
    if (!OfflineSupport::isOffline())
        text += tr("<p>Would you like to continue without it?</p>");
    return text;
}
