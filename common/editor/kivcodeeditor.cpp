// The debugger's editor: construction, cloning, the margin's breakpoint
// marks and clicks, the breakpoint and "Run to here" menus, and the
// newer-than-binary banner.

#include "common/editor/kivcodeeditor.h"

#include "common/config/kivconfig.h"
#include "common/editor/breakpointresource.h"
#include "common/editor/breakpointtextmark.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/debuggereditorhost.h"
#include "common/editor/editorresources_p.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/config/nomenclature.h"
#include "common/utils/fileutil.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "common/editor/breakpointpreviewtextmark.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/identifiersubmenu.h"
#include "platform/kiv-util/pathstring.h"

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The same key registers the config listener in the constructor, removes it in the destructor and
// is compared in configChanged(), so all three have to keep using this one constant.
const QString OutdatedSourceFileKey = QStringLiteral("outdated source file");

// Builds one menu entry. The receiver's slot is given as a SLOT() string, so a misspelt slot fails
// at run time, not when compiling. The data is what triggeringLine() later reads back, and has to
// be an int for this editor's slots: a line number or a breakpoint id. A null icon gives a
// text-only entry.
QAction *addEntry(QMenu *menu, const QIcon *icon, const QString &text, const QObject *receiver,
                  const char *member, const QVariant &data)
{
    QAction *action = icon ? menu->addAction(*icon, text) : menu->addAction(text);
    QObject::connect(action, SIGNAL(triggered()), receiver, member);
    action->setShortcut(QKeySequence());
    action->setData(data);
    return action;
}

} // namespace

// The translated text is fetched once and kept, so the text put in the delete submenu and the text
// deleteBreakpointActioned() compares it with are the same string, even if the translation changes
// while the program runs.
QString KIVCodeEditor::allOfTheAbove()
{
    static const QString text = QObject::tr("All of the above");
    return text;
}

// The variables table and the checker are taken by reference but kept as plain pointers, so both
// must outlive the editor and its clones. All members are set before the body runs because open(),
// called from there, already uses them. Virtual calls made during construction reach this class's
// versions, not those of a subclass.
KIVCodeEditor::KIVCodeEditor(EditorHost *gui, BreakpointModel *model, const QString &debugPath,
                             const QString &localPath, bool isSource, const QString &pairedFile,
                             QWidget *parent, bool savedSinceSessionStart,
                             version_control::Manager *versionControl,
                             QVector<QStringList> &variables, const SourceFileChecker &checker,
                             bool runStaticCheck)
    : CodeEditor(gui, isSource, parent,
                 QStringLiteral("KIVCodeEditor(%1)").arg(localPath).toLatin1().constData(),
                 savedSinceSessionStart, versionControl)
    , m_breakpointModel(model)
    // Set before the first open, whose banner they make up.
    , m_newerThanBinaryPrefix(QStringLiteral("This file is newer than "))
    , m_newerThanBinarySubject(QStringLiteral("Debug information"))
    , m_variables(&variables)
    , m_runStaticCheck(runStaticCheck)
    , m_checker(&checker)
{
    initEditorResources();
    setObjectName(QStringLiteral("KIVCodeEditor(%1)").arg(localPath));

    CodeEditorBaseWidget *base = getBaseEditor();
    base->setLineHighlightingEnabled(true);
    base->setMarksVisible(true);
    base->setRequestMarkEnabled(true);
    m_previewMark = std::make_unique<BreakpointPreviewTextMark>();
    base->setMarkPreview(m_previewMark.get());

    // The model works directly on the shared table and holds no names of its own. As a child of
    // the editor it is deleted with it.
    m_variablesModel = new VariablesOnLineModel(m_variables, this);

    open(localPath, debugPath);
    setPairedFile(pairedFile);

    installVariablesModel();

    updateBreakpointMarks();
    Morphable::init();

    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(OutdatedSourceFileKey, this, SLOT(configChanged(QString)));
    // Connected only after open(), so that loading the text above cannot reach
    // onModificationChanged() and start a second scan.
    connect(base->document(), &QTextDocument::modificationChanged, this,
            &KIVCodeEditor::onModificationChanged);
}

// The listener is removed with the same key, receiver and slot it was added with. The text widget
// must forget the preview mark here, because m_previewMark is destroyed right after this body,
// while the base class part of the editor still exists.
KIVCodeEditor::~KIVCodeEditor()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->removeConfigListener(OutdatedSourceFileKey, this, SLOT(configChanged(QString)));
    getBaseEditor()->setMarkPreview(nullptr);
}

void KIVCodeEditor::installVariablesModel()
{
    CodeEditorBaseWidget *base = getBaseEditor();
    base->setLineAnnotationModel(2, m_variablesModel);
    // Names are looked up, not drawn: no delegate for the column.
    base->setLineAnnotationDelegate(2, nullptr);
}

// Also runs for later opens, so everything tied to the old text is rebuilt: the control-flow
// table, the banner and, if the file opened and is source, the scan.
bool KIVCodeEditor::open(const QString &path, QString debugPath)
{
    const bool opened = CodeEditor::open(path, debugPath);
    m_controlFlow.clear();
    if (QTextDocument *document = getBaseEditor()->document()) {
        // One entry more than there are lines lets a line number counted from 1 be used directly
        // as the index. A text of 120 blocks gets 121 entries, 0 to 120, with entry 0 unused. The
        // clear() before it drops entries of the previous text, which resize() alone would keep.
        m_controlFlow.resize(document->blockCount() + 1);
        updateNewerThanBinary();
    }
    if (opened && isSource())
        scanCode(getLocalPath(), m_runStaticCheck);
    return opened;
}

// The copy shares the breakpoint model, the variables table and the checker with this editor. It
// is built with the static check turned off, since the warnings already found here are copied over
// instead of being worked out again.
CodeEditor *KIVCodeEditor::clone(QWidget *parent)
{
    auto *copy = new KIVCodeEditor(
            mainGUI(), m_breakpointModel, getDebugPath(), getLocalPath(), isSource(),
            getPairedFile(), parent, differsFromSessionStart(),
            versionControlManager(), *m_variables,
            *m_checker, false);
    // Copied oldest first per line, as they were added.
    const QMultiMap<int, QString> all = warnings();
    for (const int line : all.uniqueKeys()) {
        // QMultiMap::values() lists the newest entry first, hence the backward walk. If A and then
        // B were added to a line, texts is B, A and the copy is given A, then B.
        const QList<QString> texts = all.values(line);
        for (auto it = texts.crbegin(); it != texts.crend(); ++it)
            copy->addWarning(line, *it);
    }
    copyViewTo(copy);
    return copy;
}

// ---- Menus ----

void KIVCodeEditor::contextMenuRequested(int line, int pos, QMenu *contextMenu)
{
    // For files that are not source, and in core mode, the menu gets only the standard actions at
    // the end, as there is nothing to break on or run.
    if (isSource() && !Morphable::isCoreMode()) {
        if (!contextMenu->isEmpty())
            contextMenu->addSeparator();
        const QString identifier = selectionOrIdentifierAt(pos);
        if (!identifier.isEmpty()) {
            auto *submenu = new IdentifierSubmenu(contextMenu, identifier, getFileName());
            // The submenu asks the debugger where a function is, and the
            // index when the debugger's place is not usable here.
            if (EditorHost *gui = mainGUI())
                submenu->setFileIndex(gui->getFileIndex());
            connect(submenu, &IdentifierSubmenu::sendToCPC, this, &KIVCodeEditor::sendToCPC);
            connect(submenu, &IdentifierSubmenu::sendToCTC, this, &KIVCodeEditor::sendToCTC);
            connect(submenu, &IdentifierSubmenu::addToEvaluate, this,
                    &KIVCodeEditor::addToEvaluate);
            connect(submenu, &IdentifierSubmenu::addToWatches, this,
                    &KIVCodeEditor::addToWatches);
            connect(submenu, &IdentifierSubmenu::viewInMDA, this, &KIVCodeEditor::viewInMDA);
            // jumpTo and requestJumpTo are picked by signature with qOverload because a bare
            // member pointer to an overloaded name would not compile.
            connect(submenu, qOverload<const QString &, int>(&IdentifierSubmenu::jumpTo), this,
                    qOverload<const QString &, int>(&CodeEditor::requestJumpTo));
            connect(submenu, &IdentifierSubmenu::breakAtFunction, this,
                    &KIVCodeEditor::breakAtFunction);
            connect(submenu, qOverload<const QString &>(&IdentifierSubmenu::findInFiles), this,
                    &CodeEditor::requestFindInFiles);
            contextMenu->addMenu(submenu);
            contextMenu->addSeparator();
        }
        insertContextMenuBreakpointItems(line, contextMenu);
        if (!contextMenu->isEmpty())
            contextMenu->addSeparator();
        QAction *runTo = addEntry(contextMenu, nullptr, tr("Run to here"), this,
                                  SLOT(runToHereActioned()), line);
        runTo->setIcon(QIcon(QStringLiteral(":/codedoc/runto.xpm")));
        // The entry is shown but stays disabled unless there is a current process, process control
        // is not locked out and the focus is ready. With thread focus it is the readiness of the
        // whole process that counts.
        bool enabled = false;
        const VProcessGroup *group = VProcessGroup::getCurrent();
        const VProcess *process = group ? group->getCurrentVProcess() : nullptr;
        // A non-null process implies a non-null group, which is why the group case below uses the
        // group without testing it again.
        if (process && !Morphable::isProcessControlLockedOut()) {
            switch (Morphable::getFocusMode()) {
            case FocusGroup:
                enabled = group->isReady();
                break;
            case FocusProcess:
            case FocusThread:
                enabled = process->isReady();
                break;
            }
        }
        runTo->setEnabled(enabled);
    }
    insertStandardContextMenuActions(contextMenu);
}

// A right click in the margin offers the breakpoint entries alone, without the identifier submenu
// or "Run to here". Outside source files and in core mode it adds nothing.
void KIVCodeEditor::markContextMenuRequested(int line, QMenu *contextMenu)
{
    if (!isSource() || Morphable::isCoreMode())
        return;
    if (!contextMenu->isEmpty())
        contextMenu->addSeparator();
    insertContextMenuBreakpointItems(line, contextMenu);
}

// Adds the entries that create break- and tracepoints, then those for what the line already has.
// The data of the add entries is the line, and that of the edit, toggle and single delete entries
// is a breakpoint id.
void KIVCodeEditor::insertContextMenuBreakpointItems(int line, QMenu *menu)
{
    const QStringList onLine = getVariablesOnLines(false, line, -1);
    const QStringList withFlow = getVariablesOnLines(true, line, -1);
    const QString lineText = onLine.join(QLatin1String(", "));
    QString flowText = withFlow.join(QLatin1String(", "));
    // With equal lists the second tracepoint entry would repeat the first. If the line has "i, x"
    // and its control statements add n, two tracepoint entries appear; if they add nothing, just
    // one does.
    if (flowText == lineText)
        flowText.clear();

    insertContextMenuAddBreakpoint(line, menu, SimpleBreakpoint::BREAKPOINT, this,
                                   SLOT(addBreakpointActioned()), QString());
    insertContextMenuAddBreakpoint(line, menu, SimpleBreakpoint::TRACEPOINT, this,
                                   SLOT(addTracepointActioned()), lineText);
    if (!flowText.isEmpty())
        insertContextMenuAddBreakpoint(line, menu, SimpleBreakpoint::TRACEPOINT, this,
                                       SLOT(addTracepointWithControlFlowActioned()), flowText);
    menu->addSeparator();

    const BreakpointTextMark *mark = getBreakpointTextMark(line);
    if (!mark || !mark->hasBreakpoint())
        return;
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    // Several breakpoints on a line get one submenu per operation, each listing them all, so that
    // the user can choose which one is meant. A single breakpoint gets its three entries directly
    // in the menu.
    if (breakpoints.size() > 1) {
        auto *deleteMenu = new QMenu(tr("Delete break/trace-point"), menu);
        auto *editMenu = new QMenu(tr("Edit break/trace-point"), menu);
        auto *toggleMenu = new QMenu(tr("Toggle break/trace-point"), menu);
        for (Breakpoint *breakpoint : breakpoints) {
            QString text;
            const QIcon *icon = nullptr;
            getBreakpointTextAndIcon(breakpoint->getType(), breakpoint->isConditional(), text,
                                     &icon);
            text = text.arg(breakpoint->getAppliesToText(true));
            addEntry(deleteMenu, icon, text, this, SLOT(deleteBreakpointActioned()),
                     breakpoint->getId());
            addEntry(editMenu, icon, text, this, SLOT(editBreakpointActioned()),
                     breakpoint->getId());
            addEntry(toggleMenu, icon, text, this, SLOT(toggleBreakpointActioned()),
                     breakpoint->getId());
        }
        // Unlike its neighbours, this entry carries the line and not a breakpoint id.
        // deleteBreakpointActioned() tells the two apart by the entry's text alone, so the text
        // must be exactly allOfTheAbove().
        addEntry(deleteMenu, nullptr, allOfTheAbove(), this, SLOT(deleteBreakpointActioned()),
                 line);
        menu->addMenu(deleteMenu);
        menu->addMenu(editMenu);
        menu->addMenu(toggleMenu);
        return;
    }
    Breakpoint *breakpoint = breakpoints.first();
    QString text;
    const QIcon *icon = nullptr;
    getBreakpointTextAndIcon(breakpoint->getType(), breakpoint->isConditional(), text, &icon);
    text = text.arg(breakpoint->getAppliesToText(true));
    addEntry(menu, icon, tr("Delete ") + text, this, SLOT(deleteBreakpointActioned()),
             breakpoint->getId());
    addEntry(menu, icon, tr("Edit ") + text, this, SLOT(editBreakpointActioned()),
             breakpoint->getId());
    addEntry(menu, icon, (breakpoint->isEnabled() ? tr("Disable ") : tr("Enable ")) + text, this,
             SLOT(toggleBreakpointActioned()), breakpoint->getId());
}

// The text is returned with its place marker still open, for the caller to fill with what the
// breakpoint applies to. Types other than TRACEPOINT are worded as breakpoints. Pass a null icon
// pointer if only the text is wanted.
void KIVCodeEditor::getBreakpointTextAndIcon(SimpleBreakpoint::Type type, bool conditional,
                                             QString &text, const QIcon **icon)
{
    if (type == SimpleBreakpoint::TRACEPOINT) {
        text = tr("tracepoint for %0");
        if (icon)
            *icon = BreakpointResource::tracepointIcon(conditional);
    } else {
        text = tr("breakpoint for %0");
        if (icon)
            *icon = BreakpointResource::breakpointIcon(conditional);
    }
}

QString KIVCodeEditor::variablesText(const QString &variables)
{
    if (variables.isEmpty())
        return QString();
    QString text = variables;
    if (text.size() > 50) {
        const int comma = text.lastIndexOf(QLatin1Char(','));
        text = (comma < 0 || comma > 49) ? text.left(50) : text.left(comma + 1);
        text += QLatin1String("...");
    }
    return QLatin1Char('(') + text + QLatin1Char(')');
}

// Adds nothing when there is no current group, or in group mode when the group has no current
// process. Outside group mode the text names no target, so the focus is not looked at.
void KIVCodeEditor::insertContextMenuAddBreakpoint(int line, QMenu *menu,
                                                   SimpleBreakpoint::Type type,
                                                   const QObject *receiver, const char *member,
                                                   const QString &variables)
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    const bool tracepoint = type == SimpleBreakpoint::TRACEPOINT;
    const bool groupMode = Morphable::isGroupMode();
    QString pattern;
    if (tracepoint)
        pattern = groupMode ? tr("Add tracepoint for %1 %2") : tr("Add tracepoint %1");
    else
        pattern = groupMode ? tr("Add breakpoint for %1 %2") : tr("Add breakpoint %1");
    const QIcon *icon = tracepoint ? BreakpointResource::addTracepointIcon()
                                   : BreakpointResource::addBreakpointIcon();

    QString target;
    if (groupMode) {
        const VProcess *process = group->getCurrentVProcess();
        if (!process)
            return;
        switch (Morphable::getFocusMode()) {
        case FocusGroup:
            target = group->getName();
            break;
        case FocusProcess:
            target = QStringLiteral("%1 %2")
                             .arg(Nomenclature::process(false, false, false, true))
                             .arg(process->getRank());
            break;
        case FocusThread:
            // The thread is named by process rank and displayed thread id, so thread 5 of rank 3
            // ends in "3.5".
            target = QStringLiteral("%1 %2.%3")
                             .arg(Nomenclature::thread(false, false, false, true))
                             .arg(process->getRank())
                             .arg(process->getCurrentThreadDisplayId().value());
            break;
        }
    }
    // Filled in one pass: a group name holding "%2" stays as written.
    const QString text = groupMode ? pattern.arg(target, variablesText(variables))
                                   : pattern.arg(variablesText(variables));
    QAction *action = addEntry(menu, icon, text, receiver, member, line);
    // The entry is disabled if the model already has a breakpoint of the same type on this line of
    // the file. As the type is part of the question, a tracepoint there does not stop a breakpoint
    // from being added. Without a model the entry is always enabled.
    action->setEnabled(!m_breakpointModel
                       || m_breakpointModel->getAllBreakpointsIn(getDebugPath(), line, type)
                                  .isEmpty());
}

// Reads the int stored in the menu entry that triggered the calling slot, which is a line or a
// breakpoint id depending on the entry. It relies on sender(), so it works only while a slot is
// running because of a signal; a slot called directly gets false and does nothing. On false the
// value is left untouched.
bool KIVCodeEditor::triggeringLine(int &value) const
{
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action)
        return false;
    // Entries carry an int; anything else was not put there by this editor.
    if (action->data().type() != QVariant::Int)
        return false;
    value = action->data().toInt();
    return true;
}

void KIVCodeEditor::addBreakpointActioned()
{
    int line = 0;
    if (triggeringLine(line))
        emit requestBreakpoint(line, getDebugPath());
}

// The names are collected again from the line instead of being taken from the entry's text, since
// variablesText() may have shortened them there.
void KIVCodeEditor::addTracepointActioned()
{
    int line = 0;
    if (triggeringLine(line))
        emit requestTracepoint(line, getDebugPath(), getVariablesOnLines(false, line, -1));
}

void KIVCodeEditor::addTracepointWithControlFlowActioned()
{
    int line = 0;
    if (triggeringLine(line))
        emit requestTracepoint(line, getDebugPath(), getVariablesOnLines(true, line, -1));
}

// The stored int has two meanings: a breakpoint id for an ordinary entry, and a line for the "All
// of the above" entry, whose breakpoints are then looked up through the line's mark.
void KIVCodeEditor::deleteBreakpointActioned()
{
    int value = 0;
    if (!triggeringLine(value))
        return;
    const auto *action = qobject_cast<const QAction *>(sender());
    if (action->text() != allOfTheAbove()) {
        emit deleteBreakpoint(value);
        return;
    }
    const BreakpointTextMark *mark = getBreakpointTextMark(value);
    if (!mark)
        return;
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    for (const Breakpoint *breakpoint : breakpoints) {
        if (breakpoint->isEnabled())
            emit deleteBreakpoint(breakpoint->getId());
    }
}

void KIVCodeEditor::editBreakpointActioned()
{
    int id = 0;
    if (triggeringLine(id))
        emit editBreakpoint(id);
}

void KIVCodeEditor::toggleBreakpointActioned()
{
    int id = 0;
    if (triggeringLine(id))
        emit toggleBreakpoint(id);
}

void KIVCodeEditor::runToHereActioned()
{
    int line = 0;
    if (triggeringLine(line))
        emit runToLine(line, getDebugPath());
}

// ---- Margin ----

BreakpointTextMark *KIVCodeEditor::getBreakpointTextMark(int line) const
{
    // The result is null both for a line without marks and for one whose first mark is of another
    // class, so callers have to test it.
    const QList<TextEditor::ITextMark *> marks = getBaseEditor()->marksAt(line);
    return marks.isEmpty() ? nullptr : dynamic_cast<BreakpointTextMark *>(marks.first());
}

// A click on a line without breakpoints asks for a new one, with or without Shift. Otherwise a
// plain click asks to delete every breakpoint on the line, and Shift toggles a lone breakpoint.
// With several, Shift does nothing, as the click cannot say which is meant. Only signals are sent;
// the marks change when the model's news comes back.
void KIVCodeEditor::markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton)
{
    const BreakpointTextMark *mark = getBreakpointTextMark(line);
    if (!mark || !mark->hasBreakpoint()) {
        emit requestBreakpoint(line, getDebugPath());
        return;
    }
    const QList<Breakpoint *> breakpoints = mark->breakpoints();
    if (modifiers & Qt::ShiftModifier) {
        if (breakpoints.size() == 1)
            emit toggleBreakpoint(breakpoints.first()->getId());
        return;
    }
    for (const Breakpoint *breakpoint : breakpoints)
        emit deleteBreakpoint(breakpoint->getId());
}

void KIVCodeEditor::clearBreakpointMarks()
{
    CodeEditorBaseWidget *base = getBaseEditor();
    // The loop runs over its own copy of the list, so that deleteMark() can take marks out of the
    // widget meanwhile.
    const QList<TextEditor::ITextMark *> marks = base->marks();
    for (TextEditor::ITextMark *each : marks) {
        auto *mark = dynamic_cast<BreakpointTextMark *>(each);
        if (!mark)
            continue;
        mark->clearBreakpoints();
        // A mark may still have something else to show once its breakpoints are gone, and then it
        // stays in the margin.
        if (mark->hasNothingToDisplay())
            deleteMark(mark);
    }
}

// Rebuilds the breakpoint marks from the model instead of patching them, so calling it repeatedly
// does not add a breakpoint twice. Without a model the old marks are cleared and none are made.
void KIVCodeEditor::updateBreakpointMarks()
{
    clearBreakpointMarks();
    if (!m_breakpointModel)
        return;
    const QList<Breakpoint *> breakpoints =
            m_breakpointModel->getAllBreakpointsInFile(getDebugPath());
    for (Breakpoint *breakpoint : breakpoints) {
        const int line = breakpoint->getLine();
        if (line < 1) {
            qWarning() << "virtual void KIVCodeEditor::updateBreakpointMarks()"
                       << "Ignoring breakpoint at line" << line << " as line not >= 1";
            continue;
        }
        if (BreakpointTextMark *mark = getBreakpointTextMark(line)) {
            mark->addBreakpoint(breakpoint);
            getBaseEditor()->updateMark(mark);
            continue;
        }
        auto made = std::make_unique<BreakpointTextMark>(line);
        made->addBreakpoint(breakpoint);
        // A line beyond the text gets no mark.
        adoptMark(std::move(made));
    }
}

// Breakpoints are matched by debug path, the same path used to ask the model for them; the local
// path can differ. The whole file is redone, so a breakpoint that moved to another line also
// leaves its old one.
void KIVCodeEditor::breakpointChanged(Breakpoint *breakpoint)
{
    if (breakpoint && PathString::fileNamesEqual(breakpoint->getFile(), getDebugPath()))
        updateBreakpointMarks();
}

void KIVCodeEditor::refreshMarks()
{
    CodeEditor::refreshMarks();
    updateBreakpointMarks();
}

void KIVCodeEditor::reopenWithNewLocalPath(const QString &newLocalPath, bool emitLocalPathChanged)
{
    CodeEditor::reopenWithNewLocalPath(newLocalPath, emitLocalPathChanged);
    updateBreakpointMarks();
}

// ---- Banner and settings ----

void KIVCodeEditor::updateNewerThanBinary()
{
    // Without a configuration object the messages count as switched on.
    const KIVConfig *config = KIVConfig::getInstance();
    if (config && !config->showOutdatedSourceFileMessages()) {
        removeBanner(FILE_NEWER_THAN_BINARY_KEY);
        return;
    }
    QString binary;
    const bool newer = m_checker->isSourceFileNewerThanBinary(getLocalPath(), binary);
    // Python sources are left out because the banner asks the user to recompile. Both early
    // returns also take down a banner that was shown before, so this can be called again whenever
    // the files or the setting may have changed.
    if (!newer || FileUtil::isPythonSourceCode(getLocalPath())) {
        removeBanner(FILE_NEWER_THAN_BINARY_KEY);
        return;
    }
    checkAndPushBanner(binary);
}

// A banner that is already up stays as it is, even if another binary is named this time; it has to
// be removed first to show new text.
void KIVCodeEditor::checkAndPushBanner(const QString &binaryToRebuild)
{
    if (hasBanner(FILE_NEWER_THAN_BINARY_KEY))
        return;
    const QString recompile = tr("Please recompile then restart your debugging session.");
    // With the default prefix and a binary called "app" this reads: This file is newer than app.
    // Please recompile then restart your debugging session.
    const QString text =
            m_newerThanBinaryPrefix + tr("%1. ").arg(binaryToRebuild) + recompile;
    const QString toolTip =
            tr("<p>The source code has been modified since %1 was compiled. ").arg(binaryToRebuild)
            + m_newerThanBinarySubject + tr(" may not match your source code. ") + recompile;
    pushBanner(FILE_NEWER_THAN_BINARY_KEY, text, toolTip, QString(), QIcon(warningIcon()), true);
}

// The base class sees every key first. Only the outdated-file key matters here, and it shows or
// removes the banner at once without reopening the file.
void KIVCodeEditor::configChanged(const QString &key)
{
    CodeEditor::configChanged(key);
    if (key == OutdatedSourceFileKey)
        updateNewerThanBinary();
}

// The first edit clears the warnings, since their line numbers belong to the text as it was
// checked. When the text becomes unmodified again, by saving or by undoing back to the saved
// state, the file is scanned with the static check on, whatever m_runStaticCheck says, so a clone
// gets its own check too.
void KIVCodeEditor::onModificationChanged(bool modified)
{
    if (!isSource())
        return;
    if (modified)
        clearWarnings();
    else
        scanCode(getLocalPath(), true);
}

void KIVCodeEditor::jumpToIdentifier(const QString &identifier)
{
    if (!isSource() || identifier.isEmpty())
        return;
    // The request is passed on only if the host is a DebuggerEditorHost; under any other host, or
    // none, the cast gives null and nothing happens.
    if (auto *gui = qobject_cast<DebuggerEditorHost *>(mainGUI()))
        gui->jumpToIdentifier(identifier);
}
