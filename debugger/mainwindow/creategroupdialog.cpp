/*
 * Lets the user pick ranks and a name for a process group and hands both back through
 * getRanksSelected and getGroupName; accepting just closes the dialog with its result. The ranks
 * widget's signal switches the accept button on and off, while GroupNameValidator compares the
 * name with those of the existing groups. setRanks, setFromText and setEditing adapt the dialog
 * after construction.
 */
#include "creategroupdialog.h"

#include "common/config/nomenclature.h"
#include "common/widgets/rankswidget.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <limits>

namespace {

const char HelpPage[]
    = "kiv/controlling_program_execution/"
      "process_control_and_process_groups.html#process-control-and-process-groups";

// The last number fix-up tries before it gives up on finding a free name.
constexpr int LastSuffix = std::numeric_limits<int>::max() - 1;

} // namespace

namespace Ui {
// Builds the widgets and keeps plain pointers to them. The Qt parent owns each one, so there is
// nothing to delete here, and the pointers hold only as long as the dialog lives.
class CreateGroupDialog
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *createLabel = nullptr;
    RanksWidget *mRanksWidget = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *mGroupNameEdit = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *mAcceptButton = nullptr;
    QPushButton *mCancelButton = nullptr;
    // The name field's validator, owned by the dialog.
    GroupNameValidator *nameValidator = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("CreateGroupDialog"));
        dialog->resize(424, 127);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        createLabel = new QLabel(dialog);
        createLabel->setObjectName(QStringLiteral("createLabel"));
        // It may name a group as the user or a session file wrote it.
        createLabel->setTextFormat(Qt::PlainText);
        verticalLayout->addWidget(createLabel);
        mRanksWidget = new RanksWidget(dialog);
        mRanksWidget->setObjectName(QStringLiteral("mRanksWidget"));
        verticalLayout->addWidget(mRanksWidget);
        // Made without a parent: addLayout below hands it over to the vertical layout.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(dialog);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        mGroupNameEdit = new QLineEdit(dialog);
        mGroupNameEdit->setObjectName(QStringLiteral("mGroupNameEdit"));
        horizontalLayout->addWidget(mGroupNameEdit);
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout->addItem(
            new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        pushButton = new QPushButton(dialog);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        horizontalLayout_2->addWidget(pushButton);
        horizontalLayout_2->addItem(
            new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        mAcceptButton = new QPushButton(dialog);
        mAcceptButton->setObjectName(QStringLiteral("mAcceptButton"));
        mAcceptButton->setDefault(true);
        horizontalLayout_2->addWidget(mAcceptButton);
        mCancelButton = new QPushButton(dialog);
        mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
        mCancelButton->setCheckable(false);
        mCancelButton->setDefault(false);
        horizontalLayout_2->addWidget(mCancelButton);
        verticalLayout->addLayout(horizontalLayout_2);
        // Comes last, since it writes to the labels and buttons made above.
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(
            QCoreApplication::translate("CreateGroupDialog", "Create a New Group"));
        createLabel->setText(QCoreApplication::translate("CreateGroupDialog",
                                                         "Create a group with these processes:"));
        label->setText(QCoreApplication::translate("CreateGroupDialog", "Group name:"));
        pushButton->setText(QCoreApplication::translate("CreateGroupDialog", "&Help"));
        mAcceptButton->setText(QCoreApplication::translate("CreateGroupDialog", "&Create Group"));
        // Has to follow setText, because a button's setText replaces its shortcut with the one
        // marked by the ampersand in the text.
        mAcceptButton->setShortcut(
            QKeySequence(QCoreApplication::translate("CreateGroupDialog", "Alt+A")));
        mCancelButton->setText(QCoreApplication::translate("CreateGroupDialog", "&Cancel"));
        mCancelButton->setShortcut(
            QKeySequence(QCoreApplication::translate("CreateGroupDialog", "Alt+C, Esc")));
    }
};
} // namespace Ui

bool GroupNameValidator::isFree(const QString &name) const
{
    // The group being edited is still in the list, so its own name has to pass here. An empty
    // edited name means that no group is exempt.
    if (!mEditedName.isEmpty() && name == mEditedName)
        return true;
    // The comparison is exact: names that differ only in case are two names. An empty name is free
    // unless a group has one.
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        if (group && group->getName() == name)
            return false;
    }
    return true;
}

QValidator::State GroupNameValidator::validate(QString &input, int &) const
{
    // A taken name is Intermediate and not Invalid, because a line edit refuses keystrokes that
    // lead to Invalid: with a group "Run 1" nobody could type "Run 12".
    return isFree(input) ? Acceptable : Intermediate;
}

// The line edit calls this when Return is pressed or the focus leaves while the name is taken.
// With groups "Solver" and "Solver 2", a typed "Solver" tries "Solver 2", which is taken, and
// becomes "Solver 3".
void GroupNameValidator::fixup(QString &input) const
{
    if (isFree(input))
        return;
    // Each group takes at most one candidate, so this ends after a few
    // tries; the bound only keeps the count from overflowing.
    const QString typed = input;
    for (int n = 2;; ++n) {
        input = QStringLiteral("%1 %2").arg(typed).arg(n);
        if (n >= LastSuffix || isFree(input))
            return;
    }
}

CreateGroupDialog::CreateGroupDialog(QWidget *parent, const QString &proposedName)
    : FixedHeightDialog(parent)
    , ui(std::make_unique<Ui::CreateGroupDialog>())
{
    ui->setupUi(this);
    ui->mRanksWidget->setValidRanks(VProcess::getAllRanks());
    ui->mRanksWidget->setRanks(VProcess::getAllRanks());
    connect(ui->mRanksWidget, &RanksWidget::ranksChanged, this,
            &CreateGroupDialog::checkRanksValid);
    // setupUi does not connect slots by name, so these connections are the ones that make the
    // buttons work. Adding QMetaObject::connectSlotsByName would run each of the three slots twice
    // per click.
    connect(ui->mAcceptButton, &QPushButton::clicked, this,
            &CreateGroupDialog::on_mAcceptButton_clicked);
    connect(ui->mCancelButton, &QPushButton::clicked, this,
            &CreateGroupDialog::on_mCancelButton_clicked);
    connect(ui->pushButton, &QPushButton::clicked, this, &CreateGroupDialog::on_pushButton_clicked);
    // Replaces the fixed text from setupUi, so that the word for processes comes from
    // Nomenclature.
    ui->createLabel->setText(
        tr("Create a group with these %1:").arg(Nomenclature::process(false, true, false, true)));
    // setEditing and getGroupName use this pointer without a check, so it has to be set here.
    ui->nameValidator = new GroupNameValidator(this);
    ui->mGroupNameEdit->setValidator(ui->nameValidator);
    // A proposed name that is already taken stays in the field, as the validator does not reject
    // it outright.
    ui->mGroupNameEdit->setText(proposedName);
    // The ranks were written before the button listened: judge them once.
    checkRanksValid();
}

// Defined here because std::unique_ptr needs the complete Ui type to delete it.
CreateGroupDialog::~CreateGroupDialog() = default;

// The permitted ranks go in before the selected ones, as in the constructor, so that the selection
// meets its new limits and not the earlier ones.
void CreateGroupDialog::setRanks(const CompactSet<int> &ranks, const CompactSet<int> &validRanks)
{
    ui->mRanksWidget->setValidRanks(validRanks);
    ui->mRanksWidget->setRanks(ranks);
}

void CreateGroupDialog::setFromText(const QString &groupName)
{
    // One arg call fills both places in a single pass, so a group name that contains "%2" is shown
    // as it is.
    ui->createLabel->setText(tr("Create a subgroup of %1 using these %2:")
                                 .arg(groupName, Nomenclature::process(false, true, false, true)));
}

void CreateGroupDialog::setEditing(const QString &oldName)
{
    ui->nameValidator->setEditedName(oldName);
    // The new text also replaces the button's Alt+A shortcut with its own mnemonic.
    ui->mAcceptButton->setText(tr("&Edit Group"));
}

CompactSet<int> CreateGroupDialog::getRanksSelected() const
{
    bool ok = false;
    const CompactSet<int> ranks = ui->mRanksWidget->ranks(&ok);
    // Ranks that the widget does not report as ok give an empty set, so a caller has to treat an
    // empty set as no usable selection.
    return ok ? ranks : CompactSet<int>();
}

// Checks the name again, against the groups that exist at the time of the call. A null string
// means a taken name, but an empty field can give an empty result too. The text is copied because
// validate takes it by non-const reference.
QString CreateGroupDialog::getGroupName() const
{
    QString text = ui->mGroupNameEdit->text();
    int pos = 0;
    return ui->nameValidator->validate(text, pos) == QValidator::Acceptable ? text : QString();
}

void CreateGroupDialog::checkRanksValid()
{
    // Only the ranks decide: a taken name leaves the button enabled and shows up in getGroupName.
    ui->mAcceptButton->setEnabled(ui->mRanksWidget->isValid());
}

void CreateGroupDialog::on_mAcceptButton_clicked()
{
    accept();
}

void CreateGroupDialog::on_mCancelButton_clicked()
{
    reject();
}

void CreateGroupDialog::on_pushButton_clicked()
{
    // The dialog only names the help page and stays open; showing it is left to whoever is
    // connected to the signal.
    emit launchAssistant(QLatin1String(HelpPage));
}
