#include "debugger/variables/assembly/assemblyviewer.h"

#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/plist/parallelstackview.h"
#include "debugger/responses/interleaveddisassemblyresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

AssemblyViewer::AssemblyViewer(EditorHost *gui, BreakpointModel *model, const QString &debugPath,
                               const QString &localPath, bool isSource,
                               const QString &pairedFile, QWidget *parent,
                               bool savedSinceSessionStart,
                               version_control::Manager *versionControl,
                               QVector<QStringList> &variables, const SourceFileChecker &checker,
                               bool runStaticCheck)
    : KIVCodeEditor(gui, model, debugPath, localPath, isSource, pairedFile, parent,
                    savedSinceSessionStart, versionControl, variables, checker, runStaticCheck)
{
    if (CodeEditorBaseWidget *editor = getBaseEditor())
        editor->setReadOnly(true);
}

AssemblyViewer::~AssemblyViewer() = default;

void AssemblyViewer::setCodeViewContainer(CodeViewContainerProxy *container)
{
    mContainer = container;
}

CodeViewContainerProxy *AssemblyViewer::codeViewContainer() const
{
    return mContainer;
}

void AssemblyViewer::setParallelStackView(ParallelStackView *view)
{
    mParallelStackView = view;
}

ParallelStackView *AssemblyViewer::parallelStackView() const
{
    return mParallelStackView;
}

void AssemblyViewer::updateViewer()
{
    VProcess *process = VProcess::getCurrent();
    // Without a session nobody would answer, nor free the request.
    if (!process || process->isRunning() || process->isFinished() || !VSystem2::getVSystem2())
        return;
    const QString key = QStringLiteral("%1:%2")
                                .arg(process->getRank())
                                .arg(process->getInstructionAddress());
    if (key == mCachedKey)
        return;
    mCachedKey = key;
    auto *action = new Action;
    connect(action, &Action::newResponse, this, &AssemblyViewer::disassemblyResponse);
    process->disassemble(QString(), action, true);
}

void AssemblyViewer::resetCache()
{
    mCachedKey.clear();
    mSourcePath.clear();
    if (CodeEditorBaseWidget *editor = getBaseEditor())
        editor->setPlainText(QString());
}

void AssemblyViewer::disassemblyResponse(Command *, Response *response)
{
    const auto *answer = dynamic_cast<const InterleavedDisassemblyResponse *>(response);
    // An answer for a position given up meanwhile (the cache was dropped)
    // is not shown.
    if (mCachedKey.isEmpty())
        return;
    CodeEditorBaseWidget *editor = getBaseEditor();
    if (!editor)
        return;
    if (!answer || !answer->isValid()) {
        mCachedKey.clear();
        editor->setPlainText(tr("No disassembly is available for the current position."));
        return;
    }
    mSourcePath = answer->getFilename();
    editor->setPlainText(answer->instructions());
}
