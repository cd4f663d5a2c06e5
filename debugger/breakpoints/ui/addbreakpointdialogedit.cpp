// What the dialog applies to, and what accepting it makes: a new
// breakpoint, an edit in place, or a replacement of the edited breakpoint.
#include "addbreakpointdialog.h"

#include "smallplaintextedit.h"

#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/language.h"
#include "common/widgets/processspinbox.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSpinBox>

// The entry's item data is the group id. A position without data, such as -1, or an id with no
// group leaves the ranks on offer as they are; the thread choice is brought up to date in either
// case.
void AddBreakpointDialog::activateProcessGroup(int position)
{
    const QVariant slot = m_groupCombo->itemData(position);
    // An invalid QVariant converts to 0, so without the isValid() test an entry with no data would
    // look up group 0.
    VProcessGroup *group = slot.isValid() ? VProcessGroup::getVProcessGroup(slot.toInt()) : nullptr;
    if (group)
        m_processSpin->setProcesses(group->getMemberRanks());
    m_threadCombo->setEnabled(!m_processSpin->isAllSelected());
}

// Rebuilds the thread list from scratch, so an earlier thread choice falls back to "All". Clearing
// and refilling also emits currentIndexChanged, which counts as a scope change once
// loadBreakpointInfo has connected it.
void AddBreakpointDialog::selectProcess(int rank)
{
    const bool one = !m_processSpin->isAllSelected();
    m_threadCombo->setEnabled(one);
    m_threadCombo->clear();
    // "All" comes first and carries no item data; appliesToText recognises it by both.
    m_threadCombo->addItem(tr("All"));
    if (!one)
        return;
    VProcess *process = VProcess::getVProcessByRank(rank);
    ThreadsResponse *threads = process ? process->peekThreads() : nullptr;
    if (!threads)
        return;
    // Display id to whether it is a GPU thread, in ascending id order.
    QMap<int, bool> shown;
    for (int i = 0; i < threads->getNumThreads(); ++i) {
        const int id = process->getThreadDisplayId(ThreadIndex(i)).value();
        // Negative ids are left out, as selectThread and loadScope read a negative id as "no
        // thread". Ids 3, -1 and 1 give the entries "All", 1 and 3.
        if (id >= 0)
            shown.insert(id, process->isGpuThread(ThreadIndex(i)));
    }
    // The label differs for a GPU thread, but the data is the plain display id for both kinds, so
    // look-ups by data need not know the kind.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        m_threadCombo->addItem(it.value() ? tr("K%1").arg(it.key()) : tr("Thread %1").arg(it.key()),
                               it.key());
}

// A negative id, or one not in the list, leaves the current choice alone.
void AddBreakpointDialog::selectThread(int displayId)
{
    if (displayId < 0)
        return;
    const int entry = m_threadCombo->findData(displayId);
    if (entry >= 0)
        m_threadCombo->setCurrentIndex(entry);
}

// Builds the scope text that createBreakpoint hands on. With all processes selected it is the
// group combo's text; rank 3 with "All" threads gives "Process 3", and rank 3 with thread 2 gives
// "Thread 3.2".
QString AddBreakpointDialog::appliesToText() const
{
    if (m_processSpin->isAllSelected())
        return m_groupCombo->currentText();
    const int rank = m_processSpin->value();
    const QVariant thread = m_threadCombo->currentData();
    // Position 0 is "All" and -1 an empty combo; both mean the whole process.
    if (m_threadCombo->currentIndex() <= 0 || !thread.isValid())
        return tr("Process %1").arg(rank);
    return tr("Thread %1.%2").arg(QString::number(rank), QString::number(thread.toInt()));
}

// Trimming applies to the whole text, not to each line: outer blank lines go, while inner ones and
// their spaces stay. "a", an empty line and "b" give three entries, the middle one empty.
QStringList AddBreakpointDialog::variablesFromField() const
{
    // Empty parts are kept: an empty field is a list of one empty text.
    return m_variablesEdit->toPlainText().trimmed().split(QLatin1Char('\n'));
}

Breakpoint *AddBreakpointDialog::createBreakpoint()
{
    // The main window makes the model; without it nothing could hold the
    // breakpoint.
    BreakpointModel *model = BreakpointModel::getInstance();
    if (!VProcessGroup::getCurrent() || !model)
        return nullptr;
    const bool atLine = m_lineRadio->isChecked();
    const QString file = atLine ? m_fileEdit->text() : QString();
    const int line = atLine ? m_lineSpin->value() : 0;
    const QString function = atLine ? QString() : m_functionEdit->text();
    // A watchpoint's watched expression takes this route too, so the box has to be checked for
    // that kind as well, or the expression arrives empty.
    const QString condition = m_conditionCheck->isChecked() ? m_expressionEdit->text() : QString();
    const QString appliesTo = appliesToText();
    const LanguageTag language = getSelectedLanguage();

    Breakpoint *created = nullptr;
    switch (m_type) {
    case SimpleBreakpoint::WATCHPOINT:
        created = Breakpoint::createWatchpoint(selectedWatchpointType(), condition, appliesTo,
                                               m_currentScope, language, true);
        break;
    case SimpleBreakpoint::TRACEPOINT:
        created = Breakpoint::createTracepoint(file, line, function, variablesFromField(),
                                               appliesTo, condition, language, true);
        if (created)
            created->setBreakpointName(m_nameEdit->text());
        break;
    default:
        created = Breakpoint::createBreakpoint(file, line, function, condition, appliesTo,
                                               language, false, true);
        break;
    }
    if (!created)
        return nullptr;
    // The limits, like the name above, are set before the hand-over, because afterwards the model
    // may already have deleted the object.
    if (m_type != SimpleBreakpoint::WATCHPOINT)
        created->setHitCountLimit(m_startAfterSpin->value(), m_triggerEverySpin->value(),
                                  m_stopAfterSpin->value());

    // The model deletes a breakpoint it discards (invalid, or matching one it
    // holds, which it enables instead); only a breakpoint it added is ours
    // to return.
    QPointer<Breakpoint> handed(created);
    Breakpoint *kept = model->addOrFindBreakpoint(created);
    // If the model found a match, kept is that older breakpoint and handed has become null. The
    // result is then null although the model does hold a matching breakpoint.
    return handed && kept == handed.data() ? kept : nullptr;
}

// A null result does not mean failure: it also stands for an edit made in place. It is returned as
// well when the edited breakpoint is gone or createBreakpoint gave nothing.
Breakpoint *AddBreakpointDialog::createOrModifyBreakpoint()
{
    // The edited breakpoint was deleted while the dialog was open: there is
    // nothing left to change or to replace.
    if (m_editing && !m_toReplace)
        return nullptr;
    // An addition comes this way because m_modifyInPlace starts false. An edited watchpoint does
    // too, even with nothing changed.
    if (!m_modifyInPlace || m_type == SimpleBreakpoint::WATCHPOINT) {
        Breakpoint *created = createBreakpoint();
        // The link is made only once a new breakpoint exists; if the model discarded it, the old
        // one stays unmarked. For an addition m_toReplace is null.
        if (created && m_toReplace)
            created->setBreakpointToRemoveOnSuccess(m_toReplace.data());
        return created;
    }
    // m_toModify needs no test here: it is set together with m_modifyInPlace and m_toReplace and
    // cleared together with m_modifyInPlace, and m_toReplace was found non-null above.
    m_toModify->setHitCountLimit(m_startAfterSpin->value(), m_triggerEverySpin->value(),
                                 m_stopAfterSpin->value());
    if (m_type == SimpleBreakpoint::TRACEPOINT) {
        m_toModify->setBreakpointName(m_nameEdit->text());
        m_toModify->setVariables(variablesFromField());
    }
    return nullptr;
}

// One way until the next load: typing the old value back does not restore editing in place.
// m_toReplace and m_editing stay, so that accepting can still tie the replacement to the old
// breakpoint.
void AddBreakpointDialog::forceNewBreakpoint()
{
    m_modifyInPlace = false;
    m_toModify.clear();
}

void AddBreakpointDialog::selectWatchpointType(const Breakpoint *breakpoint)
{
    // Entries are chosen by position: 0 is read and write, 1 read only, 2 write only. The order in
    // which the combo is filled must agree.
    int entry = 0;
    if (breakpoint && breakpoint->getType() == SimpleBreakpoint::WATCHPOINT) {
        if (breakpoint->getWatchpointType() == SimpleBreakpoint::READ_ONLY)
            entry = 1;
        else if (breakpoint->getWatchpointType() == SimpleBreakpoint::WRITE_ONLY)
            entry = 2;
    }
    m_triggerCombo->setCurrentIndex(entry);
}

// A language without a display text leaves the choice as it is. The text is matched without regard
// to case.
void AddBreakpointDialog::selectLanguage(LanguageTag language)
{
    const QString text = Language::languageToDisplayText(language);
    int entry = text.isEmpty() ? -1 : m_languageCombo->findText(text, Qt::MatchFixedString);
    if (entry < 0 && !text.isEmpty()) {
        // A language the combo does not offer (Python) stays the breakpoint's
        // own when it is replaced.
        m_languageCombo->addItem(text, int(language));
        entry = m_languageCombo->count() - 1;
    }
    if (entry >= 0)
        m_languageCombo->setCurrentIndex(entry);
}

// Group, process and thread are loaded in that order, since each step sets what the next can
// choose from.
void AddBreakpointDialog::loadScope(const Breakpoint &breakpoint)
{
    // The choice holds the breakpoint's own scope, so that a replacement
    // made from it applies to exactly what the edited breakpoint applied to.
    if (VProcessGroup *group = breakpoint.getGroup()) {
        // The id is tried first and the name second. If neither is on offer, the group choice and
        // the ranks stay as they are.
        int entry = m_groupCombo->findData(group->getId());
        if (entry < 0)
            entry = m_groupCombo->findText(group->getName(), Qt::MatchFixedString);
        if (entry >= 0) {
            m_groupCombo->setCurrentIndex(entry);
            m_processSpin->setProcesses(group->getMemberRanks());
        }
    }
    VProcess *process = breakpoint.getProcess();
    const int rank = process ? process->getRank() : -1;
    if (rank < 0) {
        m_processSpin->setValue(m_processSpin->minimum());
        return;
    }
    // A rank outside the ranks on offer would be clamped to another one.
    CompactSet<int> offered = m_processSpin->processes();
    // With ranks 0 to 3 on offer and a breakpoint on rank 6, the box then offers 0 to 3 and 6.
    offered.unite(CompactSet<int>(rank));
    m_processSpin->setProcesses(offered);
    // QSpinBox emits no valueChanged when the value stays the same, so the thread list is then
    // rebuilt by a direct call. The look-up below needs the list of this rank.
    if (m_processSpin->value() == rank)
        selectProcess(rank);
    else
        m_processSpin->setValue(rank);

    const int thread = breakpoint.getThreadDisplayId();
    if (thread < 0)
        return;
    // Searching by data also finds a GPU thread, whose label starts with "K" and would not match
    // the text tried next.
    int entry = m_threadCombo->findData(thread);
    if (entry < 0)
        entry = m_threadCombo->findText(tr("Thread %1").arg(thread), Qt::MatchFixedString);
    if (entry < 0) {
        // No thread list yet: the thread stays on offer as the breakpoint has it.
        m_threadCombo->addItem(tr("Thread %1").arg(thread), thread);
        entry = m_threadCombo->count() - 1;
    }
    m_threadCombo->setCurrentIndex(entry);
}

void AddBreakpointDialog::loadBreakpointInfo(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    m_toModify = breakpoint;
    m_toReplace = breakpoint;
    m_editing = true;
    m_modifyInPlace = true;
    applyKindTexts();
    setStandardButtons(false);

    const QString file = breakpoint->getFile();
    // Without the index the path stays as the breakpoint has it, as the
    // index gives a path it has no record of.
    if (file.isEmpty())
        m_fileEdit->clear();
    else if (m_index)
        m_fileEdit->setText(m_index->getDisplayPath(file, ProjectFilesIndex::SearchFilesystem));
    else
        m_fileEdit->setText(file);
    m_lineSpin->setValue(breakpoint->getLine());
    m_functionEdit->setText(breakpoint->getFunction());
    // Without a function the radio buttons stay as they stand.
    if (!breakpoint->getFunction().isEmpty())
        m_functionRadio->setChecked(true);

    loadScope(*breakpoint);

    // A pinned breakpoint shows a dereference built from its type and address: type "int" and
    // address "0x10" give "*(int)0x10".
    const QString expression = breakpoint->isPinned()
            ? QStringLiteral("*(") + breakpoint->getPinType() + QLatin1Char(')')
                    + breakpoint->getPinAddress()
            : breakpoint->getCondition();
    m_expressionEdit->setText(expression);
    if (m_type != SimpleBreakpoint::WATCHPOINT)
        m_conditionCheck->setChecked(!expression.isEmpty());

    m_startAfterSpin->setValue(breakpoint->startAfter());
    m_triggerEverySpin->setValue(breakpoint->triggerEvery());
    m_stopAfterSpin->setValue(breakpoint->stopAfter());
    selectLanguage(breakpoint->getLanguage());
    m_nameEdit->setText(breakpoint->getBreakpointName());
    setVariables(breakpoint->getVariables());
    selectWatchpointType(breakpoint);

    // Connected after the fields are filled, because filling them emits these same signals and a
    // first load would otherwise force a replacement by itself. The name, variables and hit limits
    // are left out since they can change in place, and the trigger combo since a watchpoint is
    // replaced anyway.
    const auto unique = Qt::UniqueConnection;
    // Switching between the two radio buttons toggles both, so the slot runs twice; the second run
    // changes nothing.
    connect(m_lineRadio, &QRadioButton::toggled, this, &AddBreakpointDialog::forceNewBreakpoint,
            unique);
    connect(m_functionRadio, &QRadioButton::toggled, this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_fileEdit, &QLineEdit::textChanged, this, &AddBreakpointDialog::forceNewBreakpoint,
            unique);
    connect(m_lineSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_functionEdit, &QLineEdit::textChanged, this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_processSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_expressionEdit, &QLineEdit::textChanged, this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_groupCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_threadCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    connect(m_languageCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddBreakpointDialog::forceNewBreakpoint, unique);
    // clicked, unlike toggled, is not emitted by setChecked, so checking the box from code does
    // not count as a change here.
    connect(m_conditionCheck, &QCheckBox::clicked, this, &AddBreakpointDialog::forceNewBreakpoint,
            unique);
}
