/*
 * Gives the options dialog one object through which it reaches its widgets by member name. The
 * dialog calls setupUi first, which creates the widgets and sets the pointers; after that its page
 * code reads and changes them directly. The class holds no settings and has no destructor: Qt's
 * parent and child tree owns the widgets.
 */
#pragma once

// Forward declarations are enough because the class holds pointers alone. A source file that calls
// into a widget has to include that widget's Qt header itself.
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFontComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QWidget;

namespace Ui {

// The widgets of the options dialog, built by setupUi with their object
// names, texts, buddies and ranges; slots named "on_<object>_<signal>" of the
// dialog are connected by name.
class Options
{
public:
    void setupUi(QDialog *dialog);

    // Like the other members, null before setupUi runs and dangling once the dialog has been
    // destroyed.
    QSplitter *splitter = nullptr;
    QListWidget *PageChooser = nullptr;
    QFrame *OptionPagesContainer = nullptr;
    // Holds the four pages in the order in which they are declared below.
    QStackedWidget *OptionPages = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // System.
    QWidget *SystemStackPage = nullptr;
    QGroupBox *buttonGroup5 = nullptr;
    QLabel *notWhileRunning_1 = nullptr;
    QLabel *MPILbl = nullptr;
    // Lists display names, not config names, and one of its items is a separator, so an index here
    // is not an index into the list of implementations.
    QComboBox *MPIImplementation = nullptr;
    QCheckBox *overrideMpiRunCheckbox = nullptr;
    QLineEdit *mpirun = nullptr;
    QPushButton *pathMpiRunBrowseBtn = nullptr;
    QGroupBox *buttonGroup7 = nullptr;
    QLabel *notWhileRunning_3 = nullptr;
    QLabel *debuggerLabel = nullptr;
    QComboBox *debuggerName = nullptr;
    QGroupBox *buttonGroup6 = nullptr;
    QCheckBox *mRootWorkersCheckBox = nullptr;
    // Parent of the label and spin box below; hide or show this one to affect the row as a whole.
    QWidget *maxDebuggersPerNodeWidget = nullptr;
    QLabel *maxDebuggersPerNodeLabel = nullptr;
    // A value of 0 is displayed as "Auto".
    QSpinBox *maxDebuggersPerNodeSpinBox = nullptr;
    QCheckBox *useFindArchCheckBox = nullptr;
    QCheckBox *cudaSoftwarePreemptionCheckBox = nullptr;
    QCheckBox *copyFilesCheckBox = nullptr;
    QLabel *groupsFileLbl = nullptr;
    QLineEdit *groupsFile = nullptr;
    QPushButton *reqFileList = nullptr;
    QLabel *nodeFileLbl = nullptr;
    QLineEdit *nodeListFile = nullptr;
    QPushButton *reqNodeFile = nullptr;

    // Job Submission.
    QWidget *JobSubmissionStackPage = nullptr;
    QLabel *notWhileRunning_2 = nullptr;
    QWidget *QueueContainer = nullptr;
    QLabel *templateLbl = nullptr;
    QLineEdit *templateFile = nullptr;
    QPushButton *reqTempList = nullptr;
    QLabel *submitCmdLbl = nullptr;
    QLineEdit *submitCommand = nullptr;
    QLabel *jobRegExpLbl = nullptr;
    QLineEdit *jobRegExp = nullptr;
    QLabel *cancelCmdLbl = nullptr;
    QLineEdit *cancelCommand = nullptr;
    QLabel *displayCmdLbl = nullptr;
    QLineEdit *displayCommand = nullptr;
    QPushButton *templateVariablesButton = nullptr;
    QCheckBox *mQuickRestartCheckBox = nullptr;
    QLabel *whatIsQuickRestartLabel = nullptr;

    // Code Viewer.
    QWidget *CodeViewerStackPage = nullptr;
    QWidget *buttonGroup4 = nullptr;
    QLabel *TextLabel1 = nullptr;
    QSpinBox *tabSize = nullptr;
    QLabel *TextLabel2 = nullptr;
    QFontComboBox *fontName = nullptr;
    QCheckBox *antiAliasCodeViewer = nullptr;
    QLabel *TextLabel3 = nullptr;
    QSpinBox *fontSize = nullptr;
    QLabel *textLabel1 = nullptr;
    QLineEdit *editor = nullptr;
    QPushButton *reqEditor = nullptr;
    QCheckBox *autodetectColourScheme = nullptr;
    QLabel *labelColourScheme = nullptr;
    QComboBox *colourScheme = nullptr;
    QCheckBox *showWhitespaceCheckBox = nullptr;
    QCheckBox *lintCheckBox = nullptr;

    // Appearance.
    QWidget *AppearanceStackPage = nullptr;
    QGroupBox *LookAndFeelGroup = nullptr;
    QLabel *StyleLabel = nullptr;
    QComboBox *styleComboBox = nullptr;
    // Its tick says whether the two font fields apply, and also enables or disables them.
    QGroupBox *OverrideSystemFontSettings = nullptr;
    QLabel *fontNameLabel = nullptr;
    QFontComboBox *globalFontName = nullptr;
    QLabel *fontSizeLabel = nullptr;
    QSpinBox *globalFontSize = nullptr;
};

} // namespace Ui
