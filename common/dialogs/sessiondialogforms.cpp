/*
 * Builds the widgets of three dialogs: the hosts list, the choice of core files, and the two ways
 * to attach to processes, from scratch or by changing the attached set. Each setupUi follows the
 * same path: it creates named child widgets, arranges them in layouts, calls retranslateUi for the
 * texts and finally connects the dialog's slots by object name. The texts are kept apart so that
 * they can be set again without rebuilding the widgets. The forms hold no data and fill in no
 * lists; that is left to the dialogs that use them.
 */
#include "common/dialogs/sessiondialogforms.h"

#include "common/run/jobdisplay.h"
#include "common/widgets/rankswidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Creates the widget as well as naming it, so T needs a constructor that takes just a parent. The
// parent may be null for a page that a tab widget will adopt later.
template<typename T> T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSizePolicy policy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    return QSizePolicy(horizontal, vertical);
}
} // namespace

namespace Ui {

// Has to run before retranslateUi, which uses the widgets created here. The list comes first, then
// its buttons, the permission warning and the button box.
void HostsDialog::setupUi(QDialog *dialog)
{
    // A name given by the caller is kept, so that style sheets or lookups relying on it go on
    // working.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("HostsDialog"));
    dialog->resize(405, 562);
    auto *layout = new QVBoxLayout(dialog);

    hostList = named<QTreeWidget>(dialog, "hostList");
    hostList->setColumnCount(1);
    // Hosts can be edited in place by double click, by a click on a selected row or with the edit
    // key. These triggers have an effect just on items that carry the Qt::ItemIsEditable flag.
    hostList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                              | QAbstractItemView::EditKeyPressed);
    // Several hosts can be selected with Shift and Ctrl, so a handler for removal has to expect
    // more than one row.
    hostList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list is flat, so the space for expand arrows is dropped.
    hostList->setRootIsDecorated(false);
    layout->addWidget(hostList);

    auto *buttons = new QHBoxLayout;
    addButton = named<QPushButton>(dialog, "addButton");
    deleteButton = named<QPushButton>(dialog, "deleteButton");
    // Nothing is selected at first, so there is nothing to remove. The dialog has to enable the
    // button as the selection changes.
    deleteButton->setEnabled(false);
    importButton = named<QPushButton>(dialog, "importButton");
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(importButton);
    layout->addLayout(buttons);

    auto *warning = new QHBoxLayout;
    // The warning is created visible; the dialog has to hide both the icon and the text when it
    // does not apply.
    warningIcon = named<QLabel>(dialog, "warningIcon");
    warningIcon->setPixmap(QPixmap(QStringLiteral(":/codedoc/warning.xpm")));
    // A fixed width keeps the icon at its own size and leaves the rest of the row to the text.
    warningIcon->setSizePolicy(policy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    warningText = named<QLabel>(dialog, "warningText");
    warning->addWidget(warningIcon);
    warning->addWidget(warningText);
    layout->addLayout(warning);

    buttonBox = named<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                  | QDialogButtonBox::Help);
    layout->addWidget(buttonBox);

    retranslateUi(dialog);
    // OK and Cancel close the dialog through these two connections. Help has none here, so the
    // dialog has to handle it.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Each call puts the second widget right after the first, so the chain has to be built from
    // front to back.
    QWidget::setTabOrder(hostList, addButton);
    QWidget::setTabOrder(addButton, deleteButton);
    QWidget::setTabOrder(deleteButton, importButton);
    QWidget::setTabOrder(importButton, buttonBox);
    QMetaObject::connectSlotsByName(dialog);
}

// Sets texts and nothing else, so it can run again after a change of language. The ampersands
// define the Alt shortcuts, and each setText() on a button resets its shortcut to match.
void HostsDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QDialog::tr("Hosts"));
    addButton->setText(QDialog::tr("&Add"));
    deleteButton->setText(QDialog::tr("&Remove"));
    importButton->setText(QDialog::tr("&Import..."));
    warningText->setText(QDialog::tr("You do not have permission to edit the nodes file."));
}

// A grid with two rows, the executable above and the core files below, with the labels in column
// 0. No tab order is set, so focus follows the order in which the widgets are created.
void MultipleCoreDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MultipleCoreDialog"));
    dialog->resize(640, 391);
    auto *layout = new QVBoxLayout(dialog);
    auto *grid = new QGridLayout;

    ExecutableLabel = named<QLabel>(dialog, "ExecutableLabel");
    grid->addWidget(ExecutableLabel, 0, 0);
    // The field and its button share one grid cell through this row, so column 1 can hold a single
    // field above and a list with buttons below.
    auto *appRow = new QHBoxLayout;
    appName = named<QLineEdit>(dialog, "appName");
    fileSelectApplication = named<QPushButton>(dialog, "fileSelectApplication");
    fileSelectApplication->setIcon(QIcon(QStringLiteral(":/folder.png")));
    appRow->addWidget(appName);
    appRow->addWidget(fileSelectApplication);
    grid->addLayout(appRow, 0, 1);

    auto *labelColumn = new QVBoxLayout;
    CoreFilesLabel = named<QLabel>(dialog, "CoreFilesLabel");
    labelColumn->addWidget(CoreFilesLabel);
    // The expanding spacer takes the spare height below the label and so keeps it level with the
    // top of the list.
    labelColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(labelColumn, 1, 0);

    auto *coreRow = new QHBoxLayout;
    cores = named<QListWidget>(dialog, "cores");
    cores->setSizePolicy(policy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    // Allows several core files to be marked and removed in one go.
    cores->setSelectionMode(QAbstractItemView::ExtendedSelection);
    coreRow->addWidget(cores);
    auto *coreButtons = new QVBoxLayout;
    fileSelectCores = named<QPushButton>(dialog, "fileSelectCores");
    fileSelectCores->setIcon(QIcon(QStringLiteral(":/folder.png")));
    deleteButton = named<QPushButton>(dialog, "deleteButton");
    deleteButton->setIcon(QIcon(QStringLiteral(":/kiv/cross.xpm")));
    coreButtons->addWidget(fileSelectCores);
    coreButtons->addWidget(deleteButton);
    // Pushes the two buttons to the top of their column, beside the first entries of the list.
    coreButtons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    coreRow->addLayout(coreButtons);
    grid->addLayout(coreRow, 1, 1);
    layout->addLayout(grid);

    buttonBox = named<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                  | QDialogButtonBox::Help);
    layout->addWidget(buttonBox);

    // The mnemonics in the label texts depend on these buddies: Alt+E goes to the executable field
    // and Alt+C to the list of core files.
    ExecutableLabel->setBuddy(appName);
    CoreFilesLabel->setBuddy(cores);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

// The button for the executable gets no text and shows its icon alone; the two buttons beside the
// list show both.
void MultipleCoreDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QDialog::tr("Open Core Files"));
    ExecutableLabel->setText(QDialog::tr("&Executable:"));
    CoreFilesLabel->setText(QDialog::tr("&Core files:"));
    fileSelectCores->setText(QDialog::tr("&Add..."));
    deleteButton->setText(QDialog::tr("&Remove"));
}

// Shows the job on top, then the current ranks and the wanted ranks, each with its label. It uses
// plain push buttons instead of a button box and connects none of them directly, so the dialog has
// to react to Attach, Cancel and Help itself.
void ChangeAttachedProcesses::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ChangeAttachedProcesses"));
    dialog->resize(600, 312);
    auto *layout = new QGridLayout(dialog);

    mJobDisplay = named<JobDisplay>(dialog, "mJobDisplay");
    mJobDisplay->setSizePolicy(policy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    // The job display starts at row 0 and column 0 and spans both columns; the rows of ranks below
    // use one column for the label and one for the value.
    layout->addWidget(mJobDisplay, 0, 0, 1, 2);
    label_3 = named<QLabel>(dialog, "label_3");
    mCurrentlyAttached = named<QLabel>(dialog, "mCurrentlyAttached");
    mCurrentlyAttached->setSizePolicy(policy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    layout->addWidget(label_3, 1, 0);
    layout->addWidget(mCurrentlyAttached, 1, 1);
    label_2 = named<QLabel>(dialog, "label_2");
    mRanksWidget = named<RanksWidget>(dialog, "mRanksWidget");
    mRanksWidget->setSizePolicy(policy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    layout->addWidget(label_2, 2, 0);
    layout->addWidget(mRanksWidget, 2, 1);

    auto *buttons = new QHBoxLayout;
    helpPushButton = named<QPushButton>(dialog, "helpPushButton");
    mAttachButton = named<QPushButton>(dialog, "mAttachButton");
    // Pressing Enter in the dialog activates Attach unless another button that takes Enter has the
    // focus.
    mAttachButton->setDefault(true);
    mCancelButton = named<QPushButton>(dialog, "mCancelButton");
    mCancelButton->setCheckable(false);
    buttons->addWidget(helpPushButton);
    // The stretching spacer keeps Help at the left edge and the other two buttons at the right.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(mAttachButton);
    buttons->addWidget(mCancelButton);
    layout->addLayout(buttons, 3, 0, 1, 2);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

// Besides the fixed labels, this also resets the list of attached ranks and the Attach button's
// text. The dialog has to write its own values to those two after this call, or they are
// overwritten.
void ChangeAttachedProcesses::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QDialog::tr("Change Attached Processes"));
    label_3->setText(QDialog::tr("Currently attached to:"));
    mCurrentlyAttached->setText(QDialog::tr("TextLabel"));
    label_2->setText(QDialog::tr("Change to:"));
    helpPushButton->setText(QDialog::tr("&Help"));
    mAttachButton->setText(QDialog::tr("&Attach to BLAH processes"));
    // Follows setText() because that call replaces the shortcut. If the dialog later sets a text
    // without an ampersand, Alt+A is lost until it is set again.
    mAttachButton->setShortcut(QKeySequence(QDialog::tr("Alt+A")));
    mCancelButton->setText(QDialog::tr("&Cancel"));
    mCancelButton->setShortcut(QKeySequence(QDialog::tr("Alt+C, Esc")));
}

// Lays out, from top to bottom, the MPI and hosts summary beside the GPU choice, the two tabs, a
// status line and the buttons. The dialog's object name is left as the caller set it.
void AttachDialog::setupUi(QDialog *dialog)
{
    dialog->resize(654, 505);
    dialog->setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(dialog);

    // Configuration summary and the GPU choice.
    auto *top = new QHBoxLayout;
    auto *summary = new QGridLayout;
    label_3 = named<QLabel>(dialog, "label_3");
    mCurrentMPI = named<QLabel>(dialog, "mCurrentMPI");
    mChangeConfig = named<QPushButton>(dialog, "mChangeConfig");
    mHostsLabel = named<QLabel>(dialog, "mHostsLabel");
    mHostsListLabel = named<QLabel>(dialog, "mHostsListLabel");
    mEditHostsButton = named<QPushButton>(dialog, "mEditHostsButton");
    summary->addWidget(label_3, 0, 0);
    summary->addWidget(mCurrentMPI, 0, 1);
    summary->addWidget(mChangeConfig, 0, 2);
    summary->addWidget(mHostsLabel, 1, 0);
    summary->addWidget(mHostsListLabel, 1, 1);
    summary->addWidget(mEditHostsButton, 1, 2);
    top->addLayout(summary);
    mGpuAttachGroup = named<QGroupBox>(dialog, "mGpuAttachGroup");
    auto *gpuRow = new QHBoxLayout(mGpuAttachGroup);
    mDisableGpuAttach = named<QRadioButton>(mGpuAttachGroup, "mDisableGpuAttach");
    // Debugging on a GPU has to be chosen by the user; Off is the initial state.
    mDisableGpuAttach->setChecked(true);
    mCudaAttach = named<QRadioButton>(mGpuAttachGroup, "mCudaAttach");
    mRocmAttach = named<QRadioButton>(mGpuAttachGroup, "mRocmAttach");
    mIntelXeAttach = named<QRadioButton>(mGpuAttachGroup, "mIntelXeAttach");
    // Radio buttons exclude each other among those with the same parent, which is why the four are
    // children of the group box. A further GPU choice has to be created with that parent too.
    for (QRadioButton *button : {mDisableGpuAttach, mCudaAttach, mRocmAttach, mIntelXeAttach}) {
        button->setAutoExclusive(true);
        gpuRow->addWidget(button);
    }
    top->addWidget(mGpuAttachGroup);
    layout->addLayout(top);

    mTabWidget = named<QTabWidget>(dialog, "mTabWidget");

    // Jobs page.
    jobsPage = named<QWidget>(nullptr, "jobsPage");
    // The page has no parent yet, and its layout and widgets are built regardless; addTab() below
    // hands it to the tab widget.
    auto *jobsLayout = new QVBoxLayout(jobsPage);
    // Starts without any pages; the dialog adds them as jobs are found.
    mJobToolBox = named<QToolBox>(jobsPage, "mJobToolBox");
    jobsLayout->addWidget(mJobToolBox);
    auto *ranksRow = new QHBoxLayout;
    label = named<QLabel>(jobsPage, "label");
    mRanksWidget = named<RanksWidget>(jobsPage, "mRanksWidget");
    ranksRow->addWidget(label);
    ranksRow->addWidget(mRanksWidget);
    jobsLayout->addLayout(ranksRow);

    // Processes page.
    processesPage = named<QWidget>(nullptr, "processesPage");
    auto *processesLayout = new QVBoxLayout(processesPage);
    // Wraps the application row in a widget of its own, so that the row can be hidden or disabled
    // as a whole.
    applicationWidget = named<QWidget>(processesPage, "applicationWidget");
    auto *appRow = new QHBoxLayout(applicationWidget);
    appRow->setContentsMargins(0, 0, 0, 0);
    mAppLabelProcesses = named<QLabel>(applicationWidget, "mAppLabelProcesses");
    mAppLabelProcesses->setWordWrap(false);
    mAppNameProcesses = named<QLineEdit>(applicationWidget, "mAppNameProcesses");
    // A second field in the place of the application name, for the case where the selected
    // processes belong to several programs. It is disabled because its text is a message rather
    // than input, and hidden until the dialog swaps the two fields.
    mMultipleExes = named<QLineEdit>(applicationWidget, "mMultipleExes");
    mMultipleExes->setEnabled(false);
    mMultipleExes->hide();
    mAppButtonProcesses = named<QPushButton>(applicationWidget, "mAppButtonProcesses");
    mAppButtonProcesses->setIcon(QIcon(QStringLiteral(":/folder.png")));
    appRow->addWidget(mAppLabelProcesses);
    appRow->addWidget(mAppNameProcesses);
    appRow->addWidget(mMultipleExes);
    appRow->addWidget(mAppButtonProcesses);
    processesLayout->addWidget(applicationWidget);
    auto *filterRow = new QHBoxLayout;
    mFilterLabel = named<QLabel>(processesPage, "mFilterLabel");
    mFilterEdit = named<QLineEdit>(processesPage, "mFilterEdit");
    filterRow->addWidget(mFilterLabel);
    filterRow->addWidget(mFilterEdit);
    processesLayout->addLayout(filterRow);
    mHideForkedChildren = named<QCheckBox>(processesPage, "mHideForkedChildren");
    // Ticked by default, so the list starts with forked children left out once the dialog applies
    // this filter.
    mHideForkedChildren->setChecked(true);
    processesLayout->addWidget(mHideForkedChildren);
    mTreeWidget = named<QTreeWidget>(processesPage, "mTreeWidget");
    mTreeWidget->setAllColumnsShowFocus(true);
    mTreeWidget->setIndentation(20);
    processesLayout->addWidget(mTreeWidget);
    auto *selectionRow = new QHBoxLayout;
    // These three act on the selection in the process tree and live on this page, so they
    // disappear with it when the jobs tab is shown.
    mInvertButton = named<QPushButton>(processesPage, "mInvertButton");
    mClearButton = named<QPushButton>(processesPage, "mClearButton");
    mRemoveButton = named<QPushButton>(processesPage, "mRemoveButton");
    selectionRow->addWidget(mInvertButton);
    selectionRow->addWidget(mClearButton);
    selectionRow->addWidget(mRemoveButton);
    selectionRow->addStretch();
    processesLayout->addLayout(selectionRow);

    // The order fixes the tab indexes: 0 for jobs and 1 for processes. retranslateUi and the
    // setCurrentIndex call below rely on them. The titles are empty until retranslateUi sets them.
    mTabWidget->addTab(jobsPage, QString());
    mTabWidget->addTab(processesPage, QString());
    layout->addWidget(mTabWidget);

    // Lies outside the tabs and stays visible whichever page is shown. Its text is not set in this
    // form.
    mStatusLabel = named<QLabel>(dialog, "mStatusLabel");
    mStatusLabel->setWordWrap(false);
    mStatusLabel->setBuddy(mTreeWidget);
    layout->addWidget(mStatusLabel);

    auto *buttons = new QHBoxLayout;
    helpPushButton = named<QPushButton>(dialog, "helpPushButton");
    mRescanButton = named<QPushButton>(dialog, "mRescanButton");
    mAttachButton = named<QPushButton>(dialog, "mAttachButton");
    mAttachButton->setDefault(true);
    mCancelButton = named<QPushButton>(dialog, "mCancelButton");
    buttons->addWidget(helpPushButton);
    buttons->addStretch();
    buttons->addWidget(mRescanButton);
    buttons->addWidget(mAttachButton);
    buttons->addWidget(mCancelButton);
    layout->addLayout(buttons);

    mAppLabelProcesses->setBuddy(mAppNameProcesses);
    mFilterLabel->setBuddy(mFilterEdit);
    // Has to come after both addTab() calls, because setTabText() does nothing for an index that
    // does not exist.
    retranslateUi(dialog);

    // The intended focus order, written as a list so that a widget can be moved or added in one
    // place. setTabOrder() needs both widgets in the same window, so this must follow the addTab()
    // calls that bring the pages into the dialog.
    QWidget *order[] = {mChangeConfig,      mCudaAttach,   mRocmAttach,    mEditHostsButton,
                        mTabWidget,         mAppNameProcesses, mMultipleExes, mAppButtonProcesses,
                        mFilterEdit,        mHideForkedChildren, mTreeWidget, mInvertButton,
                        mClearButton,       mRemoveButton, helpPushButton, mRescanButton,
                        mAttachButton,      mCancelButton};
    // Links each widget to the one before it, so the index starts at 1: the first step puts
    // mCudaAttach after mChangeConfig, and 18 entries take 17 calls.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Left on the processes page: the dialog turns to the jobs page itself,
    // so that its tab-change handler runs once for it.
    mTabWidget->setCurrentIndex(1);
    // Runs after the tab change above, so that change does not reach a slot that is connected by
    // name.
    QMetaObject::connectSlotsByName(dialog);
}

void AttachDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QDialog::tr("Attach to local and remote processes"));
    label_3->setText(QDialog::tr("MPI:"));
    mChangeConfig->setText(QDialog::tr("&Change MPI..."));
    mHostsLabel->setText(QDialog::tr("Hosts: "));
    // The label also holds the dialog's own host list, so the default is filled in just while it
    // is empty. A text such as "node1, node2" survives a repeated call.
    if (mHostsListLabel->text().isEmpty())
        mHostsListLabel->setText(QStringLiteral("localhost"));
    mEditHostsButton->setText(QDialog::tr("Choose &Hosts..."));
    mGpuAttachGroup->setTitle(QDialog::tr("Debug GPU:"));
    mDisableGpuAttach->setText(QDialog::tr("Off"));
    mCudaAttach->setText(QDialog::tr("CUDA"));
    mRocmAttach->setText(QDialog::tr("ROCm"));
    mIntelXeAttach->setText(QDialog::tr("Intel Xe"));
    // The indexes follow the order of the addTab() calls in setupUi; swapping the pages there
    // means swapping these as well.
    mTabWidget->setTabText(0, QDialog::tr("Automatically-detected jobs"));
    mTabWidget->setTabText(1, QDialog::tr("List of all processes"));
    label->setText(QDialog::tr("Attach to processes:"));
    mAppLabelProcesses->setText(QDialog::tr("A&pplication:"));
    mMultipleExes->setText(QDialog::tr("Multiple applications selected"));
    // Alt+F reaches the filter field, which setupUi made this label's buddy.
    mFilterLabel->setText(QDialog::tr("&Filter for process names containing:"));
    mHideForkedChildren->setText(
        QDialog::tr("Hide forked children (these may not be part of &your job)"));
    // Repeats the mnemonic of the text. As with the buttons below, it has to follow setText(),
    // which would otherwise overwrite it.
    mHideForkedChildren->setShortcut(QKeySequence(QDialog::tr("Alt+Y")));
    mInvertButton->setText(QDialog::tr("&Invert selection"));
    mInvertButton->setShortcut(QKeySequence(QDialog::tr("Alt+I")));
    mClearButton->setText(QDialog::tr("C&lear selection"));
    mClearButton->setShortcut(QKeySequence(QDialog::tr("Alt+L")));
    mRemoveButton->setText(QDialog::tr("&Remove selected"));
    mRemoveButton->setShortcut(QKeySequence(QDialog::tr("Alt+R")));
    helpPushButton->setText(QDialog::tr("&Help"));
    mRescanButton->setText(QDialog::tr("Rescan &nodes"));
    mRescanButton->setShortcut(QKeySequence(QDialog::tr("Alt+N")));
    // No text is set for Attach here, so the dialog has to supply one. Doing so replaces this
    // shortcut with the new text's mnemonic, so the text needs an ampersand before the A, or the
    // shortcut has to be set again.
    mAttachButton->setShortcut(QKeySequence(QDialog::tr("Alt+A")));
    mCancelButton->setText(QDialog::tr("Cancel"));
    // The text has no ampersand, so setText() clears the shortcut and this line then assigns Esc.
    mCancelButton->setShortcut(QKeySequence(QDialog::tr("Esc")));
}

} // namespace Ui
