/*
 * Offers a menu of actions on one identifier, built anew at each opening, while questions about
 * the identifier go to the current process. The type, value, source and breakpoint lines start
 * hidden and appear only when an answer fills them. The type answer decides whether the value is
 * asked for at all; the position answer ends in defineIdentifier, which also switches off the
 * variable entries for a function. Answers may come late or never, so each handler first checks
 * that the menu and its entry still exist. Chosen entries only emit signals, which carry the
 * identifier or the position found.
 */
#include "identifiersubmenu.h"

#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/fileutil.h"
#include "common/utils/stringutils.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/whatisresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/variablesresponse.h"

#include <QAction>
#include <QPointer>
#include <QRegularExpression>

namespace {

constexpr int MaxTitleLength = 80;

// A question about the menu's identifier to one process. It has no parent:
// once sent, the session owns it and deletes it when answered. The menu and
// the process may go first, so both are held weakly. A menu that goes away
// cancels what it still waits for; the session would keep such a cancelled
// action until a late answer or its own end, so the action goes at once.
class MenuAction : public Action
{
public:
    MenuAction(const QString &identifier, IdentifierSubmenu *menu, VProcess *process)
        : mIdentifier(identifier)
        , mMenu(menu)
        , mProcess(process)
    {
        // The menu must not be null here. With the action as context the connection ends with it,
        // so an action already answered and deleted is not called when the menu goes.
        connect(menu, &QObject::destroyed, this, [this] {
            cancel();
            deleteLater();
        });
    }

protected:
    QString mIdentifier;
    QPointer<IdentifierSubmenu> mMenu;
    QPointer<VProcess> mProcess;
};

// The value line.
class EvaluateAction : public MenuAction
{
public:
    using MenuAction::MenuAction;

    void execute(Command *command, Response *response) override
    {
        MenuAction::execute(command, response);
        const auto *variables = dynamic_cast<const VariablesResponse *>(response);
        if (!variables || !mMenu)
            return;
        const QString value = variables->getSingleElement();
        // An empty value leaves the line hidden.
        if (!value.isEmpty())
            mMenu->setValueText(IdentifierSubmenu::tr("Value is: %0").arg(value));
    }
};

// The type line; a plain variable is then evaluated for the value line.
class PopulateAction : public MenuAction
{
public:
    using MenuAction::MenuAction;

    void execute(Command *command, Response *response) override
    {
        MenuAction::execute(command, response);
        const auto *whatis = dynamic_cast<const WhatisResponse *>(response);
        if (!whatis || !mMenu)
            return;
        const QString type = whatis->getType();
        // Returning here also skips the evaluation, so an identifier without a type gets neither a
        // type line nor a value line.
        if (type.isEmpty())
            return;
        // In menu text a lone ampersand marks a shortcut letter and is not drawn, so a reference
        // type would lose it if it were not doubled.
        mMenu->setTypeText(
            IdentifierSubmenu::tr("Type is: %0").arg(StringUtils::doubleUpAmpersands(type)));
        // Functions and arrays have no value worth a line; anything but a
        // plain reference might change the program when evaluated.
        if (type.endsWith(QLatin1Char(')')) || type.endsWith(QLatin1Char(']')))
            return;
        // For "i++" the type line appears but the text is no plain reference, so it is not
        // evaluated and the program's i keeps its value. The process may also have gone since the
        // question was sent.
        if (!IdentifierSubmenu::isPlainReference(mIdentifier) || !mProcess)
            return;
        mProcess->evalExpression(mIdentifier,
                                 new EvaluateAction(mIdentifier, mMenu.data(), mProcess.data()));
    }
};

// Whether the identifier names a function, and where it is.
class IsFunctionAction : public MenuAction
{
public:
    using MenuAction::MenuAction;

    void execute(Command *command, Response *response) override
    {
        MenuAction::execute(command, response);
        const auto *answer = dynamic_cast<const PositionResponse *>(response);
        if (!answer || !mMenu)
            return;
        Position position(answer->function, answer->file, answer->line, -1,
                          answer->address == PositionResponse::UnknownAddress ? 0
                                                                              : answer->address);
        // The debugger's position is taken as it is when the source reader finds the file and the
        // line is at least 1. Otherwise the index is tried in two steps, first for the path and
        // then for the function's name.
        if (!(exists(answer->file) && position.line >= 1)) {
            ProjectFilesIndex *index = mMenu->fileIndex();
            if (index && position.line >= 1) {
                // Known to the debugger but not here: the path as this side
                // sees it.
                const QString local
                    = index->getLocalPath(answer->file, ProjectFilesIndex::DoNotAddToIndex,
                                          ProjectFilesIndex::SearchFilesystem);
                // A null result means that no local counterpart was found; the debugger's path
                // then stays.
                if (!local.isNull())
                    position.file = local;
            }
            if (index) {
                // Tried even if the path was just mapped, and a hit replaces the whole position.
                // It can thus supply a definition when the debugger gave no usable line. Case is
                // ignored, so "Solve" also finds "solve".
                const Position indexed
                    = index->findFirstExactFunction(mIdentifier, Qt::CaseInsensitive);
                if (indexed.line > 0)
                    position = indexed;
            }
        }
        // Called even when nothing was found: a position without line and function shows no entry,
        // but still settles the state of the watchpoint entry.
        mMenu->defineIdentifier(position);
    }

private:
    static bool exists(const QString &file)
    {
        if (file.isEmpty())
            return false;
        Portal *reader = Portal::getSourceCodeReaderInstance();
        // Without a reader the file counts as missing, which sends the caller to the index.
        return reader && reader->fileExists(file);
    }
};

} // namespace

IdentifierSubmenu::IdentifierSubmenu(QWidget *parent, const QString &identifier,
                                     const QString &fileName)
    : QMenu(parent)
    , m_identifier(identifier)
    , m_fileName(fileName)
{
    // Only the title is cut; the entries and signals keep the whole identifier. A text of 80
    // characters is shown in full, one of 81 as its first 80 and three dots.
    setTitle(identifier.size() > MaxTitleLength
                 ? identifier.left(MaxTitleLength) + QLatin1String("...")
                 : identifier);
    // Nothing is asked of the process until the menu is about to open, so creating one costs no
    // request.
    connect(this, &QMenu::aboutToShow, this, &IdentifierSubmenu::populate);
}

IdentifierSubmenu::~IdentifierSubmenu() = default;

void IdentifierSubmenu::setFileIndex(ProjectFilesIndex *index)
{
    m_fileIndex = index;
}

ProjectFilesIndex *IdentifierSubmenu::fileIndex() const
{
    // May be null; IsFunctionAction then keeps the position the debugger gave.
    return m_fileIndex.data();
}

// The whole text has to match, because a match is what permits evaluation. "a[i].b", "p->next",
// "ns::v" and "mod%x" pass; "f(x)", "a+b", "a[i+1]", "*p" and an empty text do not.
bool IdentifierSubmenu::isPlainReference(const QString &text)
{
    // A name (any letters, digits or "_", not led by a digit), subscripts
    // of a name or a number, and the member and scope separators of the
    // debugged languages between them.
    static const QRegularExpression plain(
        QStringLiteral("^\\s*"
                       "[^\\W\\d]\\w*(?:\\s*\\[\\s*(?:[^\\W\\d]\\w*|0[xX][0-9a-fA-F]+|\\d+)"
                       "\\s*\\])*"
                       "(?:\\s*(?:\\.|->|::|%)\\s*"
                       "[^\\W\\d]\\w*(?:\\s*\\[\\s*(?:[^\\W\\d]\\w*|0[xX][0-9a-fA-F]+|\\d+)"
                       "\\s*\\])*)*"
                       "\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return plain.match(text).hasMatch();
}

QAction *IdentifierSubmenu::addEntry(const QString &text, void (IdentifierSubmenu::*slot)())
{
    QAction *entry = addAction(text);
    entry->setShortcut(QKeySequence());
    // The type and value lines pass no slot: they only inform, and choosing them does nothing.
    if (slot)
        connect(entry, &QAction::triggered, this, slot);
    return entry;
}

void IdentifierSubmenu::forgetEntries()
{
    // clear() deletes the entries; answers of an earlier opening that come
    // later must not find them.
    m_breakpointEntry = nullptr;
    m_jumpEntry = nullptr;
    m_typeEntry = nullptr;
    m_valueEntry = nullptr;
    m_watchEntry = nullptr;
    m_viewArrayEntry = nullptr;
    m_variableEntries.clear();
}

void IdentifierSubmenu::populate()
{
    // Has to come before clear(), so that no member points to a deleted entry at any time.
    forgetEntries();
    clear();
    VProcessGroup *group = VProcessGroup::getCurrent();
    // Without a group the menu stays empty.
    if (!group)
        return;
    VProcess *process = group->getCurrentVProcess();
    if (!process) {
        addAction(tr("No Process Selected"))->setEnabled(false);
        return;
    }
    // Both answers must arrive after this method has ended: the entries they fill are made further
    // down, and the setters skip entries that are still null.
    process->getType(m_identifier, new PopulateAction(m_identifier, this, process));
    process->findFunction(m_identifier, new IsFunctionAction(m_identifier, this, process));

    // Entries collected in this list make sense for variables only; defineIdentifier disables them
    // once the identifier proves to be a function.
    m_variableEntries.append(
        addEntry(tr("Add to &Evaluations"), &IdentifierSubmenu::addVarToEvaluate));
    if (Morphable::isEnableWatches()) {
        m_watchEntry = addEntry(tr("Add &Watchpoint"), &IdentifierSubmenu::addVarToWatches);
        m_variableEntries.append(m_watchEntry);
    }
    m_viewArrayEntry = addEntry(tr("View &Array"), &IdentifierSubmenu::viewVarInMDA);
    m_variableEntries.append(m_viewArrayEntry);
    if (!Morphable::isSingleProcessMode()) {
        QAction *processes
            = addEntry(tr("Compare Across &Processes"), &IdentifierSubmenu::sendVarToCPC);
        processes->setEnabled(Morphable::isGroupMode());
        m_variableEntries.append(processes);
    }
    m_variableEntries.append(
        addEntry(tr("Compare Across &Threads"), &IdentifierSubmenu::sendVarToCTC));
    // The name stands for both this slot and a signal with an argument; qOverload<> picks the one
    // without. The entry stays out of the variable list, as a function can be searched for too.
    addEntry(tr("&Find In Files..."), qOverload<>(&IdentifierSubmenu::findInFiles));
    addSeparator();
    m_typeEntry = addEntry(tr("Waiting for type info"), nullptr);
    m_valueEntry = addEntry(tr("Waiting for value info"), nullptr);
    addSeparator();
    const QString shown = StringUtils::doubleUpAmpersands(m_identifier);
    m_jumpEntry = addEntry(tr("View source for \"%1\"").arg(shown),
                           qOverload<>(&IdentifierSubmenu::jumpTo));
    m_breakpointEntry
        = addEntry(tr("Add breakpoint in \"%1\"").arg(shown), &IdentifierSubmenu::addBreakpointIn);
    // Hidden as well as disabled, so a question that is never answered leaves no trace in the
    // menu, and the waiting texts are not seen.
    for (QAction *line : {m_typeEntry, m_valueEntry, m_jumpEntry, m_breakpointEntry}) {
        line->setEnabled(false);
        line->setVisible(false);
    }
}

void IdentifierSubmenu::setTypeText(const QString &text)
{
    // The entry is null before the first opening and when the last one found no process.
    if (text.isEmpty() || !m_typeEntry)
        return;
    m_typeEntry->setText(text);
    m_typeEntry->setEnabled(true);
    m_typeEntry->setVisible(true);
}

void IdentifierSubmenu::setValueText(const QString &text)
{
    if (text.isEmpty() || !m_valueEntry)
        return;
    m_valueEntry->setText(text);
    m_valueEntry->setEnabled(true);
    m_valueEntry->setVisible(true);
}

void IdentifierSubmenu::defineIdentifier(const Position &position)
{
    // Stored even when it holds no line, for jumpTo and addBreakpointIn to read later.
    m_definition = position;
    if (position.line > 0 && m_jumpEntry) {
        m_jumpEntry->setEnabled(true);
        m_jumpEntry->setVisible(true);
    }
    const bool function = !position.function.isEmpty();
    if (function) {
        // The name found may differ from the identifier, for instance in case, so both labels are
        // written again with it.
        const QString shown = StringUtils::doubleUpAmpersands(position.function);
        if (m_jumpEntry)
            m_jumpEntry->setText(tr("View source for \"%1\"").arg(shown));
        if (m_breakpointEntry) {
            m_breakpointEntry->setText(tr("Add breakpoint in \"%1\"").arg(shown));
            m_breakpointEntry->setEnabled(true);
            m_breakpointEntry->setVisible(true);
        }
        // They stay disabled for the rest of this opening; the next populate makes new ones.
        for (QAction *entry : qAsConst(m_variableEntries))
            entry->setEnabled(false);
    }
    // No watchpoint on Python source, nor on a function.
    if (m_watchEntry)
        m_watchEntry->setEnabled(!function && !FileUtil::isPythonSourceCode(m_fileName));
}

void IdentifierSubmenu::addVarToEvaluate()
{
    emit addToEvaluate(m_identifier);
}

void IdentifierSubmenu::addVarToWatches()
{
    emit addToWatches(m_identifier);
}

void IdentifierSubmenu::sendVarToCPC()
{
    emit sendToCPC(m_identifier);
}

void IdentifierSubmenu::sendVarToCTC()
{
    emit sendToCTC(m_identifier);
}

void IdentifierSubmenu::viewVarInMDA()
{
    emit viewInMDA(m_identifier);
}

void IdentifierSubmenu::findInFiles()
{
    emit findInFiles(m_identifier);
}

void IdentifierSubmenu::jumpTo()
{
    // The entry can be chosen only after defineIdentifier has stored a position with a line above
    // 0.
    emit jumpTo(m_definition.file.toString(), m_definition.line);
}

void IdentifierSubmenu::addBreakpointIn()
{
    // The entry depends on the function name alone, so the line sent may be below 1 and the
    // receiver should not count on it.
    emit breakAtFunction(m_definition.function, m_definition.line, m_definition.file.toString());
}
