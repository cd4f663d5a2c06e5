/*
 * Gives each session dialog a bundle of pointers to its widgets, filled in by setupUi and then
 * read by the dialog's code. Every pointer starts as nullptr, so a form is of no use until setupUi
 * has run. The classes have no destructor that deletes widgets, so destroying a form leaves the
 * widgets alone. The widget types are just declared here, so a source file that calls methods on a
 * member must include that widget's header itself.
 */
#pragma once

class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBox;
class QTreeWidget;
class QWidget;
class JobDisplay;
class RanksWidget;

// The widget trees of the session dialogs, built by setupUi with their
// object names, texts, shortcuts and buddies; slots of the dialog named
// "on_<object>_<signal>" are connected by name. retranslateUi sets the texts
// again after a language change.
namespace Ui {

class HostsDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QTreeWidget *hostList = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *importButton = nullptr;
    QLabel *warningIcon = nullptr;
    QLabel *warningText = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

class MultipleCoreDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *ExecutableLabel = nullptr;
    QLineEdit *appName = nullptr;
    QPushButton *fileSelectApplication = nullptr;
    QLabel *CoreFilesLabel = nullptr;
    QListWidget *cores = nullptr;
    QPushButton *fileSelectCores = nullptr;
    QPushButton *deleteButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

class ChangeAttachedProcesses
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    JobDisplay *mJobDisplay = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *mCurrentlyAttached = nullptr;
    QLabel *label_2 = nullptr;
    RanksWidget *mRanksWidget = nullptr;
    QPushButton *helpPushButton = nullptr;
    QPushButton *mAttachButton = nullptr;
    QPushButton *mCancelButton = nullptr;
};

// The tests read these members directly through the dialog's form(), so a renamed member breaks
// them as well as the dialog.
class AttachDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *label_3 = nullptr;
    QLabel *mCurrentMPI = nullptr;
    QPushButton *mChangeConfig = nullptr;
    QLabel *mHostsLabel = nullptr;
    QLabel *mHostsListLabel = nullptr;
    QPushButton *mEditHostsButton = nullptr;
    QGroupBox *mGpuAttachGroup = nullptr;
    QRadioButton *mDisableGpuAttach = nullptr;
    QRadioButton *mCudaAttach = nullptr;
    QRadioButton *mRocmAttach = nullptr;
    QRadioButton *mIntelXeAttach = nullptr;
    // Index 0 is the jobs page and index 1 the processes page; callers switch by these numbers, so
    // the order of the tabs matters.
    QTabWidget *mTabWidget = nullptr;
    QWidget *jobsPage = nullptr;
    QToolBox *mJobToolBox = nullptr;
    QLabel *label = nullptr;
    RanksWidget *mRanksWidget = nullptr;
    QWidget *processesPage = nullptr;
    QWidget *applicationWidget = nullptr;
    QLabel *mAppLabelProcesses = nullptr;
    QLineEdit *mAppNameProcesses = nullptr;
    // Takes the place of mAppNameProcesses while the selected processes have different
    // executables.
    QLineEdit *mMultipleExes = nullptr;
    QPushButton *mAppButtonProcesses = nullptr;
    QLabel *mFilterLabel = nullptr;
    QLineEdit *mFilterEdit = nullptr;
    QCheckBox *mHideForkedChildren = nullptr;
    // Column 0 holds the process name, 2 the pid and 4 the mark of a forked child.
    QTreeWidget *mTreeWidget = nullptr;
    QPushButton *mInvertButton = nullptr;
    QPushButton *mClearButton = nullptr;
    QPushButton *mRemoveButton = nullptr;
    QLabel *mStatusLabel = nullptr;
    QPushButton *helpPushButton = nullptr;
    QPushButton *mRescanButton = nullptr;
    QPushButton *mAttachButton = nullptr;
    QPushButton *mCancelButton = nullptr;
};

} // namespace Ui
