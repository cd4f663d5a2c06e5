// Construction of the dialog: the form, its links and the texts that
// follow the kind, the nomenclature and the user's language.
#include "addbreakpointdialog.h"

#include "smallplaintextedit.h"

#include "common/config/nomenclature.h"
#include "common/mainwindow/feedback/feedback.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/language.h"
#include "common/utils/singleton.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/fittinglineedit.h"
#include "common/widgets/processspinbox.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pages of the user guide, one per kind.
const char BreakpointHelpPage[] = "kiv/breakpoints/breakpoints.html#add-breakpoint-window";
const char TracepointHelpPage[] = "kiv/breakpoints/tracepoints.html#setting-tracepoints";
const char WatchpointHelpPage[] = "kiv/breakpoints/watchpoints.html#setting-watchpoints";

// The range is set before the value because QSpinBox clamps a value to the range in force, which
// is 0 to 99 on a new box. The other way round, a start value of 500 would be cut to 99.
QSpinBox *newSpinBox(const char *name, int minimum, int maximum, int value, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// statement. The names used below are the member names without their prefix.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The order of the calls matters. buildForm() creates the widgets the others use, and
// connectForm() must precede prepareForKind() and the checking of the line radio button, since
// those two rely on the toggled links to enable their fields. The groups have to be listed before
// followFocus() can look one up.
AddBreakpointDialog::AddBreakpointDialog(SimpleBreakpoint::Type type, ProjectFilesIndex *index,
                                         QWidget *parent)
    : FixedHeightDialog(parent)
    , m_type(type)
    , m_index(index)
    , m_feedback(new Feedback(this))
{
    buildForm();
    connectForm();
    fillLanguages();
    prepareForKind();
    setStandardButtons(true);
    // Done for watchpoints as well, where the location box is hidden; checkOptions() leaves the
    // location out for that kind.
    m_lineRadio->setChecked(true);
    fillGroups();
    hideOutOfGroupMode();
    followFocus();
    // The index may be null, in which case the two fields work without completion.
    if (m_index) {
        m_fileEdit->setCompleter(m_index->createFileCompleter(m_fileEdit));
        m_functionEdit->setCompleter(m_index->createFunctionCompleter(m_functionEdit));
    }
    // Replaces the general labels that retranslate() set at the end of buildForm(). The connection
    // repeats this whenever the nomenclature changes, and ends with the dialog because the dialog
    // is its receiver.
    applyNomenclature();
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &AddBreakpointDialog::applyNomenclature);
    applyKindTexts();
    // Focus goes to the field the user most likely fills first for the kind. These fields are
    // enabled by now: the line number through its radio button, the expression through the check
    // box that prepareForKind() ticks.
    switch (m_type) {
    case SimpleBreakpoint::TRACEPOINT:
        m_nameEdit->setFocus();
        break;
    case SimpleBreakpoint::WATCHPOINT:
        m_expressionEdit->setFocus();
        break;
    default:
        m_lineSpin->setFocus();
        break;
    }
    // A last run once all fields have their starting values, so that the feedback matches the form
    // as it opens.
    checkOptions();
}

AddBreakpointDialog::~AddBreakpointDialog() = default;

// Creates, names and lays out the widgets for all three kinds; prepareForKind() later hides what a
// kind has no use for. Nothing is connected here, so setting up values triggers no slot of the
// dialog.
void AddBreakpointDialog::buildForm()
{
    setSizeGripEnabled(true);
    setModal(false);

    m_locationGroup = named(new QGroupBox(this), "locationGroup");
    m_lineRadio = named(new QRadioButton(m_locationGroup), "lineRadio");
    m_fileLabel = named(new QLabel(m_locationGroup), "fileLabel");
    // The dialog opens wide enough for the file it is given, path and all.
    m_fileEdit = named(new FittingLineEdit(m_locationGroup), "fileEdit");
    m_browseButton = named(new QToolButton(m_locationGroup), "browseButton");
    m_browseButton->setIcon(QIcon(QStringLiteral(":/folder.png")));
    m_lineLabel = named(new QLabel(m_locationGroup), "lineLabel");
    // Lines count from 1, so a smaller number given to setFileAndLine() ends up as 1.
    m_lineSpin = newSpinBox("lineSpin", 1, 999999, 1, m_locationGroup);
    m_functionRadio = named(new QRadioButton(m_locationGroup), "functionRadio");
    m_functionEdit = named(new QLineEdit(m_locationGroup), "functionEdit");
    auto *location = new QGridLayout(m_locationGroup);
    location->addWidget(m_lineRadio, 0, 0, 1, 4);
    location->addWidget(m_fileLabel, 1, 1);
    location->addWidget(m_fileEdit, 1, 2);
    location->addWidget(m_browseButton, 1, 3);
    location->addWidget(m_lineLabel, 2, 1);
    location->addWidget(m_lineSpin, 2, 2, 1, 2);
    location->addWidget(m_functionRadio, 3, 0, 1, 4);
    location->addWidget(m_functionEdit, 4, 1, 1, 3);
    // The radio buttons start in column 0 and the fields in column 1, so this minimum width
    // indents the fields beneath their button.
    location->setColumnMinimumWidth(0, 16);

    m_appliesToGroup = named(new QGroupBox(this), "appliesToGroup");
    m_groupLabel = named(new QLabel(m_appliesToGroup), "groupLabel");
    m_groupCombo = named(new QComboBox(m_appliesToGroup), "groupCombo");
    m_processLabel = named(new QLabel(m_appliesToGroup), "processLabel");
    m_processSpin = named(new ProcessSpinBox(m_appliesToGroup), "processSpin");
    m_threadLabel = named(new QLabel(m_appliesToGroup), "threadLabel");
    m_threadCombo = named(new QComboBox(m_appliesToGroup), "threadCombo");
    // Kept as a member because prepareForKind() takes the thread row out of it for watchpoints.
    m_appliesToLayout = new QGridLayout(m_appliesToGroup);
    m_appliesToLayout->addWidget(m_groupLabel, 0, 0);
    m_appliesToLayout->addWidget(m_groupCombo, 0, 1);
    m_appliesToLayout->addWidget(m_processLabel, 1, 0);
    m_appliesToLayout->addWidget(m_processSpin, 1, 1);
    m_appliesToLayout->addWidget(m_threadLabel, 2, 0);
    m_appliesToLayout->addWidget(m_threadCombo, 2, 1);

    m_tracepointGroup = named(new QGroupBox(this), "tracepointGroup");
    m_nameLabel = named(new QLabel(m_tracepointGroup), "nameLabel");
    m_nameEdit = named(new QLineEdit(m_tracepointGroup), "nameEdit");
    m_variablesLabel = named(new QLabel(m_tracepointGroup), "variablesLabel");
    m_variablesEdit = named(new SmallPlainTextEdit(m_tracepointGroup), "variablesEdit");
    // A plain text edit would otherwise insert a tab character, and the keyboard could not leave
    // the field with Tab.
    m_variablesEdit->setTabChangesFocus(true);
    auto *tracepoint = new QGridLayout(m_tracepointGroup);
    tracepoint->addWidget(m_nameLabel, 0, 0);
    tracepoint->addWidget(m_nameEdit, 0, 1);
    tracepoint->addWidget(m_variablesLabel, 1, 0, Qt::AlignTop);
    tracepoint->addWidget(m_variablesEdit, 1, 1);

    m_hitLimitsGroup = named(new QGroupBox(this), "hitLimitsGroup");
    m_startAfterLabel = named(new QLabel(m_hitLimitsGroup), "startAfterLabel");
    // The three boxes start at 0, 1 and 0, the values that mean no limit. The trigger box cannot
    // go below 1, as there is no such thing as every 0th pass.
    m_startAfterSpin = newSpinBox("startAfterSpin", 0, 99999999, 0, m_hitLimitsGroup);
    m_triggerEveryLabel = named(new QLabel(m_hitLimitsGroup), "triggerEveryLabel");
    m_triggerEverySpin = newSpinBox("triggerEverySpin", 1, 99999999, 1, m_hitLimitsGroup);
    m_stopAfterLabel = named(new QLabel(m_hitLimitsGroup), "stopAfterLabel");
    m_stopAfterSpin = newSpinBox("stopAfterSpin", 0, 99999999, 0, m_hitLimitsGroup);
    auto *limits = new QGridLayout(m_hitLimitsGroup);
    limits->addWidget(m_startAfterLabel, 0, 0);
    limits->addWidget(m_startAfterSpin, 0, 1);
    limits->addWidget(m_triggerEveryLabel, 1, 0);
    limits->addWidget(m_triggerEverySpin, 1, 1);
    limits->addWidget(m_stopAfterLabel, 2, 0);
    limits->addWidget(m_stopAfterSpin, 2, 1);

    m_conditionCheck = named(new QCheckBox(this), "conditionCheck");
    m_expressionLabel = named(new QLabel(this), "expressionLabel");
    m_expressionEdit = named(new QLineEdit(this), "expressionEdit");
    m_languageLabel = named(new QLabel(this), "languageLabel");
    m_languageCombo = named(new QComboBox(this), "languageCombo");
    m_triggerLabel = named(new QLabel(this), "triggerLabel");
    m_triggerCombo = named(new QComboBox(this), "triggerCombo");
    // Placeholders: retranslate() gives them their texts.
    m_triggerCombo->addItem(QString());
    // The number and order of the entries are fixed: retranslate() and selectedWatchpointType()
    // both address them by index, 0 for read and write, 1 for read, 2 for write.
    m_triggerCombo->addItem(QString());
    m_triggerCombo->addItem(QString());
    auto *condition = new QGridLayout;
    condition->addWidget(m_conditionCheck, 0, 0);
    // Shares its cell with the check box above. prepareForKind() shows just one of the two: the
    // label for watchpoints, the check box for the other kinds.
    condition->addWidget(m_expressionLabel, 0, 0);
    condition->addWidget(m_expressionEdit, 0, 1);
    condition->addWidget(m_languageLabel, 1, 0);
    condition->addWidget(m_languageCombo, 1, 1);
    condition->addWidget(m_triggerLabel, 2, 0);
    condition->addWidget(m_triggerCombo, 2, 1);

    m_buttonBox = named(new QDialogButtonBox(this), "buttonBox");

    auto *page = new QVBoxLayout(this);
    page->addWidget(m_locationGroup);
    page->addWidget(m_appliesToGroup);
    page->addWidget(m_tracepointGroup);
    page->addWidget(m_hitLimitsGroup);
    page->addLayout(condition);
    page->addWidget(m_feedback->createSummaryWidget(this));
    page->addWidget(m_buttonBox);

    // A buddy gives the label's mnemonic a target: the key after the ampersand moves the focus to
    // that field.
    m_fileLabel->setBuddy(m_fileEdit);
    m_lineLabel->setBuddy(m_lineSpin);
    m_groupLabel->setBuddy(m_groupCombo);
    m_processLabel->setBuddy(m_processSpin);
    m_threadLabel->setBuddy(m_threadCombo);
    m_nameLabel->setBuddy(m_nameEdit);
    m_variablesLabel->setBuddy(m_variablesEdit);
    m_startAfterLabel->setBuddy(m_startAfterSpin);
    m_triggerEveryLabel->setBuddy(m_triggerEverySpin);
    m_stopAfterLabel->setBuddy(m_stopAfterSpin);
    m_expressionLabel->setBuddy(m_expressionEdit);
    m_languageLabel->setBuddy(m_languageCombo);
    m_triggerLabel->setBuddy(m_triggerCombo);

    QWidget *const order[] = {m_lineRadio,       m_fileEdit,      m_browseButton,
                              m_lineSpin,        m_functionRadio, m_functionEdit,
                              m_groupCombo,      m_processSpin,   m_threadCombo,
                              m_nameEdit,        m_startAfterSpin, m_triggerEverySpin,
                              m_stopAfterSpin,   m_conditionCheck, m_expressionEdit};
    // Starts at 1 because each step links a widget to the one before it; the 15 entries give 14
    // links.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The links of connectForm() enable these; until a radio button or the
    // check box is toggled they start as the unchecked state has them.
    QWidget *const linked[] = {m_fileLabel,    m_fileEdit,      m_browseButton,
                               m_lineLabel,    m_lineSpin,      m_functionEdit,
                               m_languageLabel, m_languageCombo, m_expressionEdit};
    for (QWidget *widget : linked)
        widget->setEnabled(false);

    // Comes last because it needs all the labels and the three trigger entries to exist.
    retranslate();
}

// Ties the form together: edits lead to checkOptions(), the radio buttons and the check box enable
// their fields, and the buttons end the dialog or open the help. Numeric fields need no check, as
// their ranges rule out bad input.
void AddBreakpointDialog::connectForm()
{
    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex(). Code
    // that changes the group must therefore call activateProcessGroup() itself, as followFocus()
    // does.
    connect(m_groupCombo, qOverload<int>(&QComboBox::activated), this,
            &AddBreakpointDialog::activateProcessGroup);
    connect(m_processSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &AddBreakpointDialog::selectProcess);
    connect(m_browseButton, &QToolButton::clicked, this, &AddBreakpointDialog::selectFile);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this,
            &AddBreakpointDialog::helpRequested);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_variablesEdit, &QPlainTextEdit::textChanged, this, &AddBreakpointDialog::checkOptions);
    connect(m_expressionEdit, &QLineEdit::textChanged, this, &AddBreakpointDialog::checkOptions);
    connect(m_fileEdit, &QLineEdit::textChanged, this, &AddBreakpointDialog::checkOptions);
    connect(m_functionEdit, &QLineEdit::textChanged, this, &AddBreakpointDialog::checkOptions);
    connect(m_conditionCheck, &QCheckBox::toggled, this, &AddBreakpointDialog::checkOptions);
    connect(m_lineRadio, &QRadioButton::toggled, this, &AddBreakpointDialog::checkOptions);
    connect(m_functionRadio, &QRadioButton::toggled, this, &AddBreakpointDialog::checkOptions);

    QWidget *const lineFields[] = {m_fileLabel, m_fileEdit, m_browseButton, m_lineLabel,
                                   m_lineSpin};
    // The two radio buttons share a parent and so exclude each other. Choosing one also toggles
    // the other off, which disables the fields of the place not chosen.
    for (QWidget *widget : lineFields)
        connect(m_lineRadio, &QRadioButton::toggled, widget, &QWidget::setEnabled);
    connect(m_functionRadio, &QRadioButton::toggled, m_functionEdit, &QWidget::setEnabled);
    QWidget *const conditionFields[] = {m_languageLabel, m_languageCombo, m_expressionEdit};
    for (QWidget *widget : conditionFields)
        connect(m_conditionCheck, &QCheckBox::toggled, widget, &QWidget::setEnabled);

    // Uses clicked and not toggled, so that setChecked() from code does not move the focus. The
    // clicked signal comes after toggled, so the field is already enabled, and a disabled widget
    // could not take the focus.
    connect(m_lineRadio, &QRadioButton::clicked, this, [this] {
        m_fileEdit->setFocus();
        m_fileEdit->selectAll();
    });
    connect(m_functionRadio, &QRadioButton::clicked, this, [this] {
        m_functionEdit->setFocus();
        m_functionEdit->selectAll();
    });
}

void AddBreakpointDialog::fillLanguages()
{
    // A refill keeps the language chosen, and is no choice of the user's:
    // it must not make an edit a replacement.
    const QSignalBlocker quiet(m_languageCombo);
    // Read before clear(), which would lose it. On the first fill the box is empty and the value
    // invalid, so the first entry, LanguageAuto, stays current.
    const QVariant current = m_languageCombo->currentData();
    m_languageCombo->clear();
    // Relies on the tags being consecutive integers. Each entry carries its tag as data, so the
    // choice can be read back whatever the displayed text.
    for (int tag = LanguageAuto; tag <= LanguageFortran; ++tag)
        m_languageCombo->addItem(Language::languageToDisplayText(LanguageTag(tag)), tag);
    if (current.isValid())
        selectLanguage(LanguageTag(current.toInt()));
}

// Reduces the common form to the parts its kind needs. A breakpoint loses the tracepoint output; a
// watchpoint loses the location, the limits and the thread as well, and gains the trigger choice.
void AddBreakpointDialog::prepareForKind()
{
    const bool watchpoint = m_type == SimpleBreakpoint::WATCHPOINT;
    m_conditionCheck->setVisible(!watchpoint);
    // The box is hidden for watchpoints, so the user could never tick it. Ticking it here enables
    // the expression and language fields, which buildForm() left disabled.
    if (watchpoint)
        m_conditionCheck->setChecked(true);
    m_expressionLabel->setVisible(watchpoint);
    m_triggerLabel->setVisible(watchpoint);
    m_triggerCombo->setVisible(watchpoint);
    m_threadLabel->setVisible(!watchpoint);
    m_threadCombo->setVisible(!watchpoint);
    if (watchpoint) {
        // Takes the third row out of the grid, leaving group and process. The widgets still belong
        // to the group box, which deletes them.
        m_appliesToLayout->removeWidget(m_threadLabel);
        m_appliesToLayout->removeWidget(m_threadCombo);
        m_locationGroup->hide();
        m_hitLimitsGroup->hide();
        m_tracepointGroup->hide();
    } else if (m_type == SimpleBreakpoint::BREAKPOINT) {
        m_tracepointGroup->hide();
    }
}

void AddBreakpointDialog::setStandardButtons(bool adding)
{
    // QDialogButtonBox deletes its old standard buttons and makes new ones here. The Ok button
    // must therefore be fetched afterwards, and its text and its link to the feedback set anew on
    // each call.
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                    | QDialogButtonBox::Help);
    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    if (adding)
        ok->setText(tr("&Add"));
    m_feedback->connectEnabled(ok);
}

// Lists the existing groups, each entry carrying its slot number. With slots 0 and 2 in use and
// slot 1 empty, the entries at positions 0 and 1 carry 0 and 2.
void AddBreakpointDialog::fillGroups()
{
    m_groupCombo->clear();
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        if (VProcessGroup *group = VProcessGroup::getVProcessGroup(i))
            m_groupCombo->addItem(group->getName(), i);
    }
    m_processSpin->setAllAllowed(true);
    // A new breakpoint applies to the whole group until a process is chosen.
    m_processSpin->setValue(m_processSpin->minimum());
}

// Outside group mode there is no group or process to choose. For a watchpoint the thread row is
// already gone, so the whole box would be empty and is hidden; the other kinds keep the thread
// row.
void AddBreakpointDialog::hideOutOfGroupMode()
{
    if (Morphable::isGroupMode())
        return;
    if (m_type == SimpleBreakpoint::WATCHPOINT) {
        m_appliesToGroup->hide();
        return;
    }
    m_groupLabel->hide();
    m_groupCombo->hide();
    m_processLabel->hide();
    m_processSpin->hide();
}

// Preselects what the user is focused on, from the outside in: the current group, then the process
// for process or thread focus, then the thread. It stops at the first level that is unknown or out
// of focus, keeping the broader choice.
void AddBreakpointDialog::followFocus()
{
    VProcessGroup *current = VProcessGroup::getCurrent();
    if (!current)
        return;
    // By the group's place in the list, which the entries carry: an entry's
    // position differs from it once a slot is empty.
    const int position = m_groupCombo->findData(current->getId());
    if (position < 0)
        return;
    // Changing the index from code emits no activated signal, hence the direct call that follows.
    m_groupCombo->setCurrentIndex(position);
    activateProcessGroup(position);
    const FocusMode focus = Morphable::getFocusMode();
    if (focus != FocusProcess && focus != FocusThread)
        return;
    const int rank = current->getCurrentProcessRank();
    if (rank < 0)
        return;
    // QSpinBox emits valueChanged only when the value differs. If the rank is already shown,
    // selectProcess() has to be called by hand; otherwise setValue() reaches it through the
    // connection, and calling both would run it twice.
    if (m_processSpin->value() == rank)
        selectProcess(rank);
    else
        m_processSpin->setValue(rank);
    if (focus != FocusThread || m_type == SimpleBreakpoint::WATCHPOINT)
        return;
    // By display id: the entries are in display-id order, which need not be
    // the order of the process's thread list.
    if (VProcess *process = current->getCurrentVProcess())
        selectThread(process->getCurrentThreadDisplayId().value());
}

// Sets the general texts for all kinds and paradigms. Some are then refined elsewhere, so
// applyKindTexts() and applyNomenclature() must run after it; a tracepoint would otherwise show
// "St&op after n hits:" in place of "L&og at most n times:".
void AddBreakpointDialog::retranslate()
{
    m_locationGroup->setTitle(tr("Location:"));
    m_lineRadio->setText(tr("L&ine"));
    // Must follow setText(), which derives a shortcut from the ampersand and overwrites the old
    // one: "L&ine" gives Alt+I, and this line turns it into Alt+L.
    m_lineRadio->setShortcut(QKeySequence(tr("Alt+L")));
    m_fileLabel->setText(tr("&File:"));
    m_lineLabel->setText(tr("Line &Number:"));
    m_functionRadio->setText(tr("F&unction"));
    m_functionRadio->setShortcut(QKeySequence(tr("Alt+F")));
    m_appliesToGroup->setTitle(tr("Applies To:"));
    m_groupLabel->setText(tr("Process &Group:"));
    m_processLabel->setText(tr("&Process:"));
    m_threadLabel->setText(tr("&Thread:"));
    m_tracepointGroup->setTitle(tr("Tracepoint Output:"));
    m_nameLabel->setText(tr("Tracepoint &Name:"));
    m_variablesLabel->setText(tr("Variables Logged:"));
    m_hitLimitsGroup->setTitle(tr("Hit Limits:"));
    m_startAfterLabel->setText(tr("&Start on the n-th pass:"));
    m_triggerEveryLabel->setText(tr("Trigger &every n-th pass:"));
    m_stopAfterLabel->setText(tr("St&op after n hits:"));
    // A spin box shows its special text at its minimum, so a 0 reads as "Forever".
    m_stopAfterSpin->setSpecialValueText(tr("Forever"));
    m_conditionCheck->setText(tr("&Condition:"));
    m_conditionCheck->setShortcut(QKeySequence(tr("Alt+C")));
    m_expressionLabel->setText(tr("&Expression:"));
    m_languageLabel->setText(tr("&Language:"));
    m_triggerLabel->setText(tr("T&rigger On:"));
    m_triggerCombo->setItemText(0, tr("Read and write"));
    m_triggerCombo->setItemText(1, tr("Read only"));
    m_triggerCombo->setItemText(2, tr("Write only"));
}

// Sets the title and the texts that depend on the kind or on whether an existing entry is edited.
// It can be repeated at will, and has to be after anything that resets the stop label or the Ok
// button.
void AddBreakpointDialog::applyKindTexts()
{
    switch (m_type) {
    case SimpleBreakpoint::TRACEPOINT:
        setWindowTitle(m_editing ? tr("Edit Tracepoint") : tr("Add Tracepoint"));
        m_stopAfterLabel->setText(tr("L&og at most n times:"));
        break;
    case SimpleBreakpoint::WATCHPOINT:
        setWindowTitle(m_editing ? tr("Edit Watchpoint") : tr("Add Watchpoint"));
        break;
    default:
        setWindowTitle(m_editing ? tr("Edit Breakpoint") : tr("Add Breakpoint"));
        break;
    }
    if (!m_editing) {
        if (QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok))
            ok->setText(tr("&Add"));
    }
}

void AddBreakpointDialog::applyNomenclature()
{
    // Without a word for the paradigm the form's own text stays, so the
    // label is never blank.
    const QString group = Nomenclature::processGroup(true, false, false);
    // The group text is taken as it comes, while the process and thread words below are wrapped:
    // "Process" becomes "&Process:", with the mnemonic on its first letter.
    m_groupLabel->setText(group.isEmpty() ? tr("Process &Group:") : group);
    m_processLabel->setText(
            tr("&%1:").arg(Nomenclature::process(true, false, false, true)));
    m_threadLabel->setText(tr("&%1:").arg(Nomenclature::thread(true, false, false, true)));
}

// Rebuilds the texts in the order the constructor used, general ones first. The languages are
// refilled because the entries hold finished display texts, which would otherwise stay in the old
// language.
void AddBreakpointDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        fillLanguages();
        applyKindTexts();
        applyNomenclature();
    }
    FixedHeightDialog::changeEvent(event);
}

bool AddBreakpointDialog::event(QEvent *event)
{
    // The base class first calls changeEvent() and then passes the language change on to the
    // children, where the button box gives Ok its standard text again. The kind's texts are
    // therefore applied a second time, after the children are done, to bring back "&Add".
    const bool handled = FixedHeightDialog::event(event);
    if (event->type() == QEvent::LanguageChange)
        applyKindTexts();
    return handled;
}

// The spin box clamps the line to 1 to 999999. A changed file text also runs checkOptions()
// through its signal.
void AddBreakpointDialog::setFileAndLine(const QString &file, int line)
{
    m_fileEdit->setText(file);
    m_lineSpin->setValue(line);
}

// Puts one variable on each line, so "x" and "y" become two lines. The old content is replaced,
// and an empty list clears the field.
void AddBreakpointDialog::setVariables(const QStringList &variables)
{
    m_variablesEdit->setPlainText(variables.join(QLatin1Char('\n')));
}

void AddBreakpointDialog::setCurrentScope(const QString &scope)
{
    m_currentScope = scope;
}

LanguageTag AddBreakpointDialog::getSelectedLanguage() const
{
    // The data is invalid when no entry is current, and LanguageAuto then stands in.
    const QVariant tag = m_languageCombo->currentData();
    return tag.isValid() ? LanguageTag(tag.toInt()) : LanguageAuto;
}

// Maps the entry's position to the type, in the order buildForm() added them. Read and write is
// also the answer when nothing is selected and the index is -1.
SimpleBreakpoint::WatchpointType AddBreakpointDialog::selectedWatchpointType() const
{
    switch (m_triggerCombo->currentIndex()) {
    case 1:
        return SimpleBreakpoint::READ_ONLY;
    case 2:
        return SimpleBreakpoint::WRITE_ONLY;
    default:
        return SimpleBreakpoint::READ_WRITE;
    }
}

void AddBreakpointDialog::selectFile()
{
    const QString current = m_fileEdit->text();
    // The dialog opens beside the present file: "/src/app/solver.c" gives "/src/app". With no file
    // the directory is left empty.
    const QString directory = current.isEmpty() ? QString() : QFileInfo(current).path();
    const QString chosen = FileDialog::getRemoteOpenFileName(this, tr("Choose Source File"),
                                                             directory, QString(), nullptr, {});
    // A null string means that no file was chosen, and the text already entered is kept.
    if (!chosen.isNull())
        m_fileEdit->setText(chosen);
}

void AddBreakpointDialog::helpRequested()
{
    switch (m_type) {
    case SimpleBreakpoint::TRACEPOINT:
        emit launchAssistant(QString::fromLatin1(TracepointHelpPage));
        break;
    case SimpleBreakpoint::WATCHPOINT:
        emit launchAssistant(QString::fromLatin1(WatchpointHelpPage));
        break;
    default:
        emit launchAssistant(QString::fromLatin1(BreakpointHelpPage));
        break;
    }
}

// Reports each problem under its own key, and passes the outcome when there is none as well, so a
// message need not outlive its cause. With the line radio button on, an empty file and the
// condition unticked, just "bp:filename" is true.
void AddBreakpointDialog::checkOptions()
{
    const bool located = m_type != SimpleBreakpoint::WATCHPOINT;
    m_feedback->check(QStringLiteral("bp:filename"),
                      located && m_lineRadio->isChecked() && m_fileEdit->text().isEmpty(),
                      tr("Please enter file name."));
    m_feedback->check(QStringLiteral("bp:function"),
                      located && m_functionRadio->isChecked() && m_functionEdit->text().isEmpty(),
                      tr("Please enter a function name."));
    // A watchpoint cannot do without its expression, so the field is checked whatever the state of
    // the hidden check box. For the other kinds an empty condition matters only when the box is
    // ticked.
    const bool watchpoint = m_type == SimpleBreakpoint::WATCHPOINT;
    m_feedback->check(QStringLiteral("bp:condition"),
                      (watchpoint || m_conditionCheck->isChecked())
                              && m_expressionEdit->text().isEmpty(),
                      watchpoint ? tr("Please enter an expression.")
                                 : tr("Please enter a condition."));
}
