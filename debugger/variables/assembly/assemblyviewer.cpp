/*
 * Keeps a read-only page of source lines and instructions in step with the current process. An
 * update compares the process's position with the cached one and asks the model for a listing when
 * needed; the text comes in through openDisassembly, which rebuilds the two tables between
 * document lines and locations. Jumps, shading, breakpoint marks and margin clicks look up those
 * tables, so they describe the listing last parsed. Banners and breakpoint matching follow the
 * static sourcePath. Document lines count from 1, which leaves 0 free to mean no line.
 */
#include "debugger/variables/assembly/assemblyviewer.h"

#include "common/config/kivconfig.h"
#include "common/editor/breakpointresource.h"
#include "common/editor/breakpointtextmark.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/plist/parallelstackview.h"
#include "common/portal/portal.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/interleaveddisassemblyresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "platform/kiv-util/pathstring.h"

#include <QHash>

QString AssemblyViewer::sourcePath;

// The checker is kept by address, so it must outlive the viewer.
AssemblyViewer::AssemblyViewer(EditorHost *gui, BreakpointModel *model, const QString &debugPath,
                               const QString &localPath, bool isSource,
                               const QString &pairedFile, QWidget *parent,
                               bool savedSinceSessionStart,
                               version_control::Manager *versionControl,
                               QVector<QStringList> &variables, const SourceFileChecker &checker,
                               bool runStaticCheck)
    : KIVCodeEditor(gui, model, debugPath, localPath, isSource, pairedFile, parent,
                    savedSinceSessionStart, versionControl, variables, checker, runStaticCheck)
    , mBreakpointModel(model)
    , mModel(std::make_unique<AssemblyModel>(this))
    , mChecker(&checker)
{
    // The binary's name is put after the first text, hence its trailing blank: for a binary prog
    // the banner starts "Source code file is newer than disassembly of prog".
    setNewerThanBinaryWords(tr("Source code file is newer than disassembly of "),
                            tr("Disassembly"));
    getBaseEditor()->setReadOnly(true);
}

AssemblyViewer::~AssemblyViewer() = default;

bool AssemblyViewer::open(const QString &, QString)
{
    return true;
}

void AssemblyViewer::setCodeViewContainer(CodeViewContainerProxy *container)
{
    mContainer = container;
}

void AssemblyViewer::setParallelStackView(ParallelStackView *view)
{
    mParallelStackView = view;
}

CodeViewContainerProxy *AssemblyViewer::codeViewContainer() const
{
    return mContainer;
}

ParallelStackView *AssemblyViewer::parallelStackView() const
{
    return mParallelStackView;
}

QString AssemblyViewer::tabText() const
{
    if (mCachedPosition.function.isEmpty())
        return tr("Disassembly");
    return tr("Disassembly (%1)").arg(mCachedPosition.function);
}

// ---- Deciding to disassemble ----

void AssemblyViewer::updateViewer()
{
    const VProcess *process = VProcess::getCurrent();
    const Position position = process ? process->getPosition() : Position();
    // A position without a usable function leaves the cache as it is, so a stop in unknown code
    // neither asks for a listing nor renames the tab.
    if (!position.function.isEmpty() && position.function != UnknownFunction) {
        const bool noCache = mCachedPosition.function.isEmpty() && mCachedPosition.file.isEmpty();
        // Within the function shown, only a move off the known frames can
        // need another listing (the function may have been listed from a
        // different inlined copy).
        const bool ask = noCache || position.function != mCachedPosition.function
                || !PathString::fileNamesEqual(position.file, mCachedPosition.file)
                || (!mFrameAddresses.isEmpty() && !mFrameAddresses.contains(position.address));
        if (ask)
            mModel->disassemble();
        // Stored without waiting for the listing, so a second update before the reply does not ask
        // again, and tabText below already names the new function.
        mCachedPosition = position;
    }
    if (mContainer && mContainer->find(CodeEditor::DisassemblyPath))
        mContainer->updateTabText(0, tabText());
    jumpToCurrentFrame();
    updateLineHighlighting();
    updateBanner(sourcePath);
}

void AssemblyViewer::resetCache()
{
    mCachedPosition = Position();
}

// ---- Showing a listing ----

void AssemblyViewer::openDisassembly(const QString &instructions)
{
    // Must come first: it refills both tables and the source line bounds, which the jump, the
    // shading and the marks below read.
    const QString document = AssemblyModel::parseInstructions(
            instructions, mLocationToLine, mLineToLocation, mFirstSourceLine, mLastSourceLine);
    updateBanner(sourcePath);
    CodeEditorBaseWidget *base = getBaseEditor();
    base->setReadOnly(false);
    base->open(QStringList {document}, QString());
    base->setReadOnly(true);
    if (const int line = lineOfCurrentFrame())
        jumpTo(line, 0);
    updateLineHighlighting();
    // Last, because the marks are placed on lines of the new text.
    updateBreakpointMarks();
}

QString AssemblyViewer::getAddressAtLine(int line) const
{
    const auto found = mLineToLocation.constFind(line);
    if (found == mLineToLocation.constEnd() || !found->isInstruction())
        return QString();
    return AssemblyModel::convertToHexAddress(found->address);
}

// ---- Banners ----

void AssemblyViewer::updateBanner(const QString &path)
{
    if (path.isEmpty())
        return;
    // Without a portal nothing can be said about the file, and this banner keeps its state.
    if (Portal *portal = Portal::getSourceCodeReaderInstance()) {
        if (portal->fileExists(path)) {
            if (hasBanner(FileNotFoundKey))
                removeBanner(FileNotFoundKey);
        } else if (!hasBanner(FileNotFoundKey)) {
            pushBanner(FileNotFoundKey,
                       tr("The source code file could not be found, %1 may not match your "
                          "source code.")
                               .arg(tr("Disassembly")),
                       tr("<p>The source code file could not be found, it may have been renamed "
                          "or deleted."),
                       QString(), QIcon(BreakpointResource::instance(16)->m_breakpoint_pixmap),
                       true);
        }
    }
    const KIVConfig *config = KIVConfig::getInstance();
    QString binary;
    // Without a configuration the check runs as if the setting were on. With the setting off the
    // comparison is skipped and the else branch removes a banner shown earlier.
    if ((!config || config->showOutdatedSourceFileMessages())
        && mChecker->isSourceFileNewerThanBinary(path, binary))
        checkAndPushBanner(binary);
    else
        removeBanner(FILE_NEWER_THAN_BINARY_KEY);
}

void AssemblyViewer::updateNewerThanBinary()
{
    updateBanner(sourcePath);
}

// ---- Current frame and shading ----

int AssemblyViewer::lineOfCurrentFrame() const
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !mainGUI())
        return 0;
    const VProcess *process = group->getCurrentVProcess();
    if (!process)
        return 0;
    return mLocationToLine.value({process->getInstructionAddress(), 0}, 0);
}

void AssemblyViewer::jumpToCurrentFrame()
{
    if (const int line = lineOfCurrentFrame())
        jumpTo(line, 0);
}

void AssemblyViewer::refresh()
{
    jumpToCurrentFrame();
    KIVCodeEditor::refresh();
}

QColor AssemblyViewer::getCurrentFrameColour() const
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    return group ? group->getColor() : QColor();
}

// Weighs the fixed colour twice against the group's, per channel and with integer division: red
// 200 against 240 gives (200 + 480) / 3 = 226, and 0 against 240 gives 160.
QColor AssemblyViewer::getNonCurrentProcessColour() const
{
    const QColor g = getCurrentFrameColour();
    const QColor c = nonCurrentGroupColour;
    return QColor((g.red() + 2 * c.red()) / 3, (g.green() + 2 * c.green()) / 3,
                  (g.blue() + 2 * c.blue()) / 3);
}

// Appends without clearing, so the caller empties mFrameAddresses first. Children are visited
// before their parent, also below nodes of other files, which add nothing themselves.
void AssemblyViewer::populateAddresses(const KIVPSVModelItem *node)
{
    if (!node)
        return;
    for (const KIVPSVModelItem *child : node->kivChildren())
        populateAddresses(child);
    const Position &position = node->position();
    if (PathString::fileNamesEqual(position.file, sourcePath))
        mFrameAddresses.append(position.address);
}

void AssemblyViewer::updateLineHighlighting()
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group || !mainGUI())
        return;
    const QColor groupColour = group->getColor();
    const QColor nonCurrent = getNonCurrentProcessColour();
    // Rebuilt here from the stack view, and read again by updateViewer to decide whether the
    // position left the known frames.
    mFrameAddresses.clear();
    if (mParallelStackView) {
        const PSVModelItem *root = mParallelStackView->getPsvData();
        // The cast below holds only for the derived item type, so a plain item is ruled out first.
        if (root && !root->isPlainPSVModelItem())
            populateAddresses(static_cast<const KIVPSVModelItem *>(root));
    }
    const VProcess *process = group->getCurrentVProcess();
    const int depth = process ? process->getDepth() : 0;
    CodeEditorBaseWidget *base = getBaseEditor();
    QHash<int, QColor> colours;
    for (const quint64 address : qAsConst(mFrameAddresses)) {
        const int line = mLocationToLine.value({address, 0}, 0);
        if (line == 0)
            continue;
        colours.insert(line, onionSkinColour(nonCurrent, fadeColour, depth));
        base->unfoldLine(line);
    }
    // Inserted last: where another process stands on the same instruction, the current frame's
    // colour replaces the paler one.
    if (const int line = lineOfCurrentFrame())
        colours.insert(line, onionSkinColour(groupColour, fadeColour, 0));
    base->setHighlightLines(colours);
}

// ---- Breakpoint marks ----

bool AssemblyViewer::bpInBounds(Breakpoint *breakpoint) const
{
    // Both ends count. A listing without source lines has bounds 0 to 0, which admits an address
    // breakpoint whose line is 0.
    const int line = breakpoint->getLine();
    return line >= mFirstSourceLine && line <= mLastSourceLine;
}

void AssemblyViewer::updateBreakpointMarks()
{
    clearBreakpointMarks();
    if (!mBreakpointModel)
        return;
    const QList<Breakpoint *> breakpoints = mBreakpointModel->getAllBreakpointsInFile(sourcePath);
    for (Breakpoint *breakpoint : breakpoints) {
        if (!bpInBounds(breakpoint))
            continue;
        InterleavedDisassemblyLocation location;
        if (breakpoint->isAddressBp())
            location.address = InterleavedDisassemblyResponse::parseAddress(
                    breakpoint->getFunction().remove(QLatin1Char('*')));
        else
            location.line = breakpoint->getLine();
        const auto found = mLocationToLine.constFind(location);
        if (found == mLocationToLine.constEnd())
            continue;
        const int line = found.value();
        if (BreakpointTextMark *mark = getBreakpointTextMark(line)) {
            mark->addBreakpoint(breakpoint);
            getBaseEditor()->updateMark(mark);
            continue;
        }
        auto made = std::make_unique<BreakpointTextMark>(line);
        made->addBreakpoint(breakpoint);
        // The page's text is replaced with every listing: its marks must
        // never take breakpoints out of the model.
        made->m_removeBreakpointsWhenRemoved = false;
        adoptMark(std::move(made));
    }
}

void AssemblyViewer::breakpointChanged(Breakpoint *breakpoint)
{
    if (breakpoint && PathString::fileNamesEqual(breakpoint->getFile(), sourcePath))
        updateBreakpointMarks();
}

void AssemblyViewer::refreshMarks()
{
    if (sourcePath.isEmpty())
        return;
    CodeEditor::refreshMarks();
    updateBreakpointMarks();
}

// ---- Margin clicks ----

void AssemblyViewer::markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton)
{
    const auto found = mLineToLocation.constFind(line);
    if (found == mLineToLocation.constEnd())
        return;
    const InterleavedDisassemblyLocation location = found.value();
    if (const BreakpointTextMark *mark = getBreakpointTextMark(line);
        mark && mark->hasBreakpoint()) {
        // Ids first: the main window deletes breakpoints as it hears of
        // them, and the mark with them.
        QList<int> ids;
        for (const Breakpoint *breakpoint : mark->breakpoints())
            ids.append(breakpoint->getId());
        // A plain click deletes every breakpoint on the line. With Shift a single breakpoint is
        // toggled and several are left alone; either way no new breakpoint is requested.
        if (!(modifiers & Qt::ShiftModifier)) {
            for (const int id : qAsConst(ids))
                emit deleteBreakpoint(id);
        } else if (ids.size() == 1) {
            emit toggleBreakpoint(ids.first());
        }
        return;
    }
    // The star form asks for a breakpoint at an exact address, for example "*0x0000000000401001";
    // a source line is requested by its own number, not by its line on the page.
    if (location.isInstruction())
        emit breakAtFunction(QLatin1Char('*') + AssemblyModel::convertToHexAddress(location.address),
                             0, QString());
    else
        emit requestBreakpoint(location.line, sourcePath);
}
