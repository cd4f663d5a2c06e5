/*
 * Asks for a new value and sends it to one process or to the ready members of a group. OK runs
 * okClicked(), which picks setInGroup() or setInProcess() by the spin box; both pause the target,
 * check that it can still take a value and then send it. Unless the expression or value is empty,
 * the dialog closes even when nothing was sent, so its opener has to read valueSet and not just
 * the dialog result. Waiting for the pause runs a modal loop in which the dialog, group and
 * processes can be destroyed, hence the QPointer guards.
 */
#include "editvaluedialog.h"

#include "common/config/nomenclature.h"
#include "common/widgets/processspinbox.h"
#include "debugger/control/pausequery.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char HelpPage[] = "kiv/variables_and_data/change_data_values.html#change-data-values";

// Stands in the middle of a sentence in the warnings below.
QString processWord()
{
    return Nomenclature::process(false, false, false, true);
}

} // namespace

namespace Ui {

// The widget tree of the value dialog, with its object names, texts and
// buddy.
class EditValue
{
public:
    QVBoxLayout *vboxLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *newValueLabel = nullptr;
    QLineEdit *newValue = nullptr;
    QGroupBox *groupBox = nullptr;
    QGridLayout *groupLayout = nullptr;
    QLabel *processGroupLabel = nullptr;
    QComboBox *processGroupsComboBox = nullptr;
    QLabel *processLabel = nullptr;
    ProcessSpinBox *processSpinBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("EditValue"));
        dialog->resize(500, 192);
        dialog->setSizeGripEnabled(true);
        vboxLayout = new QVBoxLayout(dialog);
        vboxLayout->setObjectName(QStringLiteral("vboxLayout"));

        gridLayout = new QGridLayout();
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        newValueLabel = new QLabel(dialog);
        newValueLabel->setObjectName(QStringLiteral("newValueLabel"));
        newValueLabel->setTextFormat(Qt::PlainText);
        gridLayout->addWidget(newValueLabel, 0, 0);
        newValue = new QLineEdit(dialog);
        newValue->setObjectName(QStringLiteral("newValue"));
        gridLayout->addWidget(newValue, 0, 1);
        vboxLayout->addLayout(gridLayout);

        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        groupLayout = new QGridLayout(groupBox);
        groupLayout->setObjectName(QStringLiteral("groupLayout"));
        processGroupLabel = new QLabel(groupBox);
        processGroupLabel->setObjectName(QStringLiteral("processGroupLabel"));
        groupLayout->addWidget(processGroupLabel, 0, 0);
        processGroupsComboBox = new QComboBox(groupBox);
        processGroupsComboBox->setObjectName(QStringLiteral("processGroupsComboBox"));
        groupLayout->addWidget(processGroupsComboBox, 0, 1);
        groupLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum),
                             0, 2);
        processLabel = new QLabel(groupBox);
        processLabel->setObjectName(QStringLiteral("processLabel"));
        groupLayout->addWidget(processLabel, 1, 0);
        processSpinBox = new ProcessSpinBox(groupBox);
        processSpinBox->setObjectName(QStringLiteral("processSpinBox"));
        // The value -1 stands for all processes: a spin box shows its special value text, here
        // "All", while it is at its minimum.
        processSpinBox->setMinimum(-1);
        processSpinBox->setValue(-1);
        groupLayout->addWidget(processSpinBox, 1, 1);
        groupLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum),
                             1, 2);
        vboxLayout->addWidget(groupBox);

        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                      | QDialogButtonBox::Help);
        vboxLayout->addWidget(buttonBox);

        newValueLabel->setBuddy(newValue);
        processGroupLabel->setBuddy(processGroupsComboBox);
        processLabel->setBuddy(processSpinBox);
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("EditValue", "Edit Value"));
        newValueLabel->setText(QCoreApplication::translate("EditValue", "&New Value: "));
        groupBox->setTitle(QCoreApplication::translate("EditValue", "&Applies To:"));
        processSpinBox->setSpecialValueText(QCoreApplication::translate("EditValue", "All"));
    }
};

} // namespace Ui

EditValueDialog::EditValueDialog(QWidget *parent)
    : FixedHeightDialog(parent)
    , ui(std::make_unique<Ui::EditValue>())
{
    ui->setupUi(this);
    ui->processGroupsComboBox->clear();
    // An entry's index is its group's index, which is also the group's id.
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        // A missing group still gets a blank entry; skipping it would shift the index of the
        // groups after it.
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        ui->processGroupsComboBox->addItem(group ? group->getName() : QString());
    }
    ui->processSpinBox->setAllAllowed(true);
    // Hiding takes the choice out of sight, but okClicked() still reads both boxes, so the
    // preselection below decides where the value goes.
    if (!Morphable::isGroupMode())
        ui->groupBox->hide();
    if (const VProcessGroup *current = VProcessGroup::getCurrent()) {
        // Setting the index from code does not emit activated, which is for user choices, so the
        // members are handed to the spin box here as well.
        ui->processGroupsComboBox->setCurrentIndex(current->getId());
        ui->processSpinBox->setProcesses(current->getMemberRanks());
        // With the focus on a process or thread the current rank is preselected; with another
        // focus the value goes to the whole group.
        const FocusMode focus = Morphable::getFocusMode();
        const int rank = current->getCurrentProcessRank();
        // Without a current process the box stays at "All".
        if ((focus == FocusProcess || focus == FocusThread) && rank >= 0)
            ui->processSpinBox->setValue(rank);
    }
    applyNomenclature();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &EditValueDialog::okClicked);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->buttonBox, &QDialogButtonBox::helpRequested, this,
            &EditValueDialog::on_buttonBox_helpRequested);
    connect(ui->processGroupsComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &EditValueDialog::on_processGroupsComboBox_activated);
    ui->newValue->setFocus();
}

// Defined after Ui::EditValue, since deleting the form needs its complete type.
EditValueDialog::~EditValueDialog() = default;

void EditValueDialog::applyNomenclature()
{
    // The ampersand ends up before the word's first letter: "Process" gives "&Process:", so that
    // Alt+P leads to the label's buddy.
    ui->processGroupLabel->setText(
        tr("&%0:").replace(QLatin1String("%0"), Nomenclature::processGroup(true, false, true)));
    ui->processLabel->setText(
        tr("&%0:").replace(QLatin1String("%0"), Nomenclature::process(true, false, false, true)));
}

void EditValueDialog::setExpression(const QString &expression)
{
    mExpression = expression;
}

void EditValueDialog::setValue(const QString &value, bool sanitise)
{
    QString shown = value;
    // Cuts off what follows the plain value: "65 'A'" becomes "65", and "0x401136 <main>" becomes
    // "0x401136".
    if (sanitise) {
        // The preferred cut wins even when another one comes earlier.
        int cut = shown.indexOf(QLatin1String(" '"));
        if (cut < 0)
            cut = shown.indexOf(QLatin1String(" \""));
        if (cut < 0)
            cut = shown.indexOf(QLatin1String(" <"));
        if (cut >= 0)
            shown.truncate(cut);
        // A text that starts with an angle bracket, such as "<optimized out>", is a message and no
        // value, so the field starts empty.
        if (shown.startsWith(QLatin1Char('<')))
            shown.clear();
    }
    ui->newValue->setText(shown);
    ui->newValue->selectAll();
}

QString EditValueDialog::editedValue() const
{
    return ui->newValue->text();
}

void EditValueDialog::on_processGroupsComboBox_activated(int index)
{
    // Without a group the spin box gets an empty set, so it does not keep the ranks of the group
    // chosen before.
    const VProcessGroup *group = VProcessGroup::getVProcessGroup(index);
    ui->processSpinBox->setProcesses(group ? group->getMemberRanks() : ProcessSet());
}

void EditValueDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QLatin1String(HelpPage));
}

QString EditValueDialog::expressionToSend() const
{
    static const QRegularExpression languageTag(QStringLiteral("\\[(C|C\\+\\+|Fortran)\\]\\$"));
    // An expression without a language tag goes out unchanged, with no "$" added.
    if (!mExpression.contains(languageTag))
        return mExpression;
    // The tags' own "$" goes with them, so one is put back in front: "[C++]$count" becomes
    // "$count".
    return QLatin1Char('$') + QString(mExpression).remove(languageTag);
}

void EditValueDialog::okClicked()
{
    // Stays false on the paths that send nothing, the early returns included.
    valueSet = false;
    const QString value = ui->newValue->text();
    // Returns without closing, so the user can still enter a value.
    if (mExpression.isEmpty() || value.isEmpty())
        return;
    const QString expression = expressionToSend();
    // The pause waits in a modal loop, in which the dialog may go.
    const QPointer<EditValueDialog> self(this);
    const bool set = ui->processSpinBox->isAllSelected() ? setInGroup(expression, value)
                                                         : setInProcess(expression, value);
    // Members may be touched only if the dialog still exists, which is why the result waits in a
    // local variable until here.
    if (!self)
        return;
    valueSet = set;
    accept();
}

bool EditValueDialog::setInGroup(const QString &expression, const QString &value)
{
    // The group comes from the combo box and need not be the current one.
    const QPointer<VProcessGroup> group
        = VProcessGroup::getVProcessGroup(ui->processGroupsComboBox->currentIndex());
    // Without a group the pause query explains that there is no process.
    PauseQuery pause(this);
    // The group may go while the pause is waited for.
    if (!pause.pauseGroupAndContinue(group) || !group)
        return false;
    group->syncProcs();
    // A finished member takes no value: it is not counted as set.
    const ProcessSet ready = VProcess::getReadySubSet(group->getMemberRanks());
    // With members 0 to 3 of which 2 has finished, the value goes to 0, 1 and 3 and the result is
    // true; an empty set is what counts as not set.
    if (ready.isEmpty()) {
        showNotSet(tr("No %1 of the group %2 can take a new value.")
                       .arg(Nomenclature::process(false, false, false, true), group->getName()));
        return false;
    }
    VProcess::setVariable(ready, expression, value);
    return true;
}

bool EditValueDialog::setInProcess(const QString &expression, const QString &value)
{
    const int rank = ui->processSpinBox->value();
    VProcess *chosen = VProcess::getVProcessByRank(rank);
    // Taken from the current group, whatever the combo box shows; this process serves to supply
    // the depth for the chosen one.
    const VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *current = group ? group->getCurrentVProcess() : nullptr;
    // Both checks come before the pause, so nobody waits for one that cannot lead to a new value.
    if (!chosen) {
        showNotSet(tr("There is no %1 %2.").arg(processWord()).arg(rank));
        return false;
    }
    if (!current) {
        showNotSet(tr("There is no current %1.").arg(processWord()));
        return false;
    }
    const QPointer<VProcess> chosenGuard(chosen);
    const QPointer<VProcess> currentGuard(current);
    PauseQuery pause(this);
    // The processes may go while the pause is waited for.
    if (!pause.pauseProcessAndContinue(chosen) || !chosenGuard || !currentGuard)
        return false;
    // With the current process at depth 2, the chosen one is set to depth 2 as well before it gets
    // the expression. A depth of -1 is not passed on.
    const int depth = current->getDepth();
    if (depth != -1)
        chosen->setDepth(depth, false);
    // A finished process takes no value: it is not counted as set.
    if (!chosen->isReady()) {
        showNotSet(tr("The %1 %2 cannot take a new value.").arg(processWord()).arg(rank));
        return false;
    }
    // No result is examined here: true means that the value was sent, not that the debugger
    // accepted it.
    chosen->setVariable(expression, value);
    return true;
}

void EditValueDialog::showNotSet(const QString &reason)
{
    // The box is modal, so okClicked() goes on to close the dialog only after the user has
    // dismissed it.
    QMessageBox::warning(this, tr("Edit Value"),
                         tr("The value was not set.") + QLatin1Char('\n') + reason);
}
