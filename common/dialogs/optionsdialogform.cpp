/*
 * Builds the whole widget tree of the options dialog in one pass: a page list beside a stack of
 * four pages, with the button box below. Small helpers create widgets without a parent and give
 * them their object names; the layouts, the splitter and the page stack then adopt them, so the
 * dialog ends up owning everything. Fields are made before their labels, since a label needs its
 * buddy. The object names are part of the contract, because the last step connects the dialog's
 * slots by name. Combo boxes are left empty and most values at their defaults, for the dialog's
 * own code to fill in.
 */
#include "optionsdialogform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shared by the three notices; the bold tags take effect because notice() sets the rich text
// format.
const char NotWhileRunning[] = "<b>You can't change these options while a program is running.</b>";

// Returns the pointer it was given with its type unchanged, so a widget can be created, named and
// stored in a member in one expression. The name must match the one used in the dialog's "on_..."
// slots.
template<typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The buddy has to exist already. With one, an ampersand in the text becomes an Alt shortcut that
// moves the focus to the buddy; without one, QLabel shows the ampersand as a plain character.
QLabel *label(const char *name, const QString &text, QWidget *buddy)
{
    auto *result = named(new QLabel(text), name);
    if (buddy)
        result->setBuddy(buddy);
    return result;
}

// The button carries an icon and no text, so it has no mnemonic of its own.
QPushButton *browseButton(const char *name)
{
    auto *button = named(new QPushButton, name);
    button->setIcon(QIcon(QStringLiteral(":/folder.png")));
    button->setIconSize(QSize(16, 16));
    return button;
}

// Each notice is created visible. Showing it just while a program runs is up to the code that uses
// the form.
QLabel *notice(const char *name)
{
    auto *result = named(new QLabel(QLatin1String(NotWhileRunning)), name);
    result->setTextFormat(Qt::RichText);
    return result;
}

// The title is empty, so the box merely frames widgets that belong together.
QGroupBox *group(const char *name)
{
    return named(new QGroupBox(QString()), name);
}

// A page: its heading in 14 points over a sunken line; the caller fills the
// layout and the page ends with a stretch.
QVBoxLayout *page(QWidget *widget, const char *name, const QString &heading)
{
    widget->setObjectName(QLatin1String(name));
    // Installing the layout on the page at once means that whatever the caller adds later becomes
    // a child of the page.
    auto *layout = new QVBoxLayout(widget);
    // The four page headings share this object name, so a search for "heading" from the dialog
    // does not single out one of them.
    auto *title = named(new QLabel(heading), "heading");
    // Changing a copy of the label's font keeps the family and style and replaces the size alone.
    QFont font = title->font();
    font.setPointSize(14);
    title->setFont(font);
    layout->addWidget(title);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    return layout;
}

} // namespace

namespace Ui {

// Call it once on a new dialog, before any member is used: until then the members are null. Pages
// are added to the stack as System, Job Submission, Code Viewer and Appearance, which gives them
// the indexes 0 to 3.
void Options::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("Options"));
    dialog->resize(1000, 715);
    dialog->setMaximumSize(32767, 32767);
    dialog->setSizeGripEnabled(true);
    dialog->setModal(true);

    auto *top = new QVBoxLayout(dialog);
    splitter = named(new QSplitter(Qt::Horizontal, dialog), "splitter");
    PageChooser = named(new QListWidget, "PageChooser");
    // The entries are there to be selected, so a double click must not open an editor on them.
    PageChooser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageChooser->setIconSize(QSize(48, 48));
    PageChooser->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    splitter->addWidget(PageChooser);
    OptionPagesContainer = named(new QFrame, "OptionPagesContainer");
    auto *containerLayout = new QVBoxLayout(OptionPagesContainer);
    OptionPages = named(new QStackedWidget, "OptionPages");
    OptionPages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    containerLayout->addWidget(OptionPages);
    splitter->addWidget(OptionPagesContainer);
    top->addWidget(splitter);
    // No explicit connection to accept() or reject() is made for these buttons in this method.
    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                           | QDialogButtonBox::Help),
                      "buttonBox");
    top->addWidget(buttonBox);

    // System.
    SystemStackPage = new QWidget;
    // page() adds the heading and the line first; the groups below follow in the order they are
    // added.
    QVBoxLayout *system
        = page(SystemStackPage, "SystemStackPage", QStringLiteral("System Settings"));
    buttonGroup5 = group("buttonGroup5");
    {
        // Each group is built in a block of its own, so that short local names such as layout and
        // row can be used again.
        auto *layout = new QVBoxLayout(buttonGroup5);
        notWhileRunning_1 = notice("notWhileRunning_1");
        layout->addWidget(notWhileRunning_1);
        auto *row1 = new QHBoxLayout;
        // Starts empty; updateMPIImplementationList fills it with display names and a separator.
        MPIImplementation = named(new QComboBox, "MPIImplementation");
        MPILbl = label("MPILbl", QStringLiteral("&MPI/UPC Implementation:"), MPIImplementation);
        row1->addWidget(MPILbl);
        // The stretch factor of 1 gives the spare width to the combo box, while the label keeps
        // its natural size.
        row1->addWidget(MPIImplementation, 1);
        // The widgets in the row have no parent until this call: joining a layout that is
        // installed on the group box makes them its children.
        layout->addLayout(row1);
        auto *row2 = new QHBoxLayout;
        // This text lasts until an implementation is resolved;
        // on_MPIImplementation_currentIndexChanged then puts the name of its launcher in.
        overrideMpiRunCheckbox
            = named(new QCheckBox(QStringLiteral("&Override mpirun:")), "overrideMpiRunCheckbox");
        mpirun = named(new QLineEdit, "mpirun");
        // The field and its browse button start disabled to agree with the unticked box.
        // updateLauncherRowEnabled switches the two together later.
        mpirun->setEnabled(false);
        pathMpiRunBrowseBtn = browseButton("pathMpiRunBrowseBtn");
        pathMpiRunBrowseBtn->setEnabled(false);
        row2->addWidget(overrideMpiRunCheckbox);
        row2->addWidget(mpirun, 1);
        row2->addWidget(pathMpiRunBrowseBtn);
        layout->addLayout(row2);
    }
    system->addWidget(buttonGroup5);
    buttonGroup7 = group("buttonGroup7");
    {
        auto *layout = new QVBoxLayout(buttonGroup7);
        notWhileRunning_3 = notice("notWhileRunning_3");
        layout->addWidget(notWhileRunning_3);
        auto *row = new QHBoxLayout;
        debuggerName = named(new QComboBox, "debuggerName");
        debuggerLabel = label("debuggerLabel", QStringLiteral("&Debugger:"), debuggerName);
        row->addWidget(debuggerLabel);
        row->addWidget(debuggerName, 1);
        layout->addLayout(row);
    }
    system->addWidget(buttonGroup7);
    buttonGroup6 = group("buttonGroup6");
    {
        auto *layout = new QVBoxLayout(buttonGroup6);
        mRootWorkersCheckBox
            = named(new QCheckBox(QStringLiteral("Create &Root and Workers groups automatically")),
                    "mRootWorkersCheckBox");
        // Set after the text on purpose: QAbstractButton::setText() replaces the shortcut with the
        // mnemonic of the new text, so a later change of text needs this call again.
        mRootWorkersCheckBox->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
        layout->addWidget(mRootWorkersCheckBox);
        // A container of its own lets the label and the spin box be hidden with one call. Its
        // margins are zero so that the row lines up with the check boxes around it.
        maxDebuggersPerNodeWidget = named(new QWidget, "maxDebuggersPerNodeWidget");
        auto *maxRow = new QHBoxLayout(maxDebuggersPerNodeWidget);
        maxRow->setContentsMargins(0, 0, 0, 0);
        maxDebuggersPerNodeSpinBox = named(new QSpinBox, "maxDebuggersPerNodeSpinBox");
        maxDebuggersPerNodeSpinBox->setRange(0, 65536);
        maxDebuggersPerNodeSpinBox->setSingleStep(4);
        // The special text replaces the minimum of the range, so 0 reads "Auto" and steps of 4
        // continue with 4, 8 and so on. Code that reads the value has to treat 0 as automatic, not
        // as a limit of none.
        maxDebuggersPerNodeSpinBox->setSpecialValueText(QStringLiteral("Auto"));
        maxDebuggersPerNodeLabel
            = label("maxDebuggersPerNodeLabel", QStringLiteral("&Maximum debuggers per node: "),
                    maxDebuggersPerNodeSpinBox);
        maxRow->addWidget(maxDebuggersPerNodeLabel);
        maxRow->addWidget(maxDebuggersPerNodeSpinBox);
        maxRow->addStretch();
        layout->addWidget(maxDebuggersPerNodeWidget);
        useFindArchCheckBox = named(new QCheckBox(QStringLiteral("&Heterogeneous system support")),
                                    "useFindArchCheckBox");
        layout->addWidget(useFindArchCheckBox);
        cudaSoftwarePreemptionCheckBox
            = named(new QCheckBox(QStringLiteral("Enable CUDA software pre-emption")),
                    "cudaSoftwarePreemptionCheckBox");
        layout->addWidget(cudaSoftwarePreemptionCheckBox);
        copyFilesCheckBox = named(new QCheckBox(QStringLiteral("Copy files to compute nodes")),
                                  "copyFilesCheckBox");
        layout->addWidget(copyFilesCheckBox);
        // One grid for both file rows keeps their labels, fields and buttons aligned in columns.
        auto *files = new QGridLayout;
        groupsFile = named(new QLineEdit, "groupsFile");
        groupsFileLbl = label("groupsFileLbl", QStringLiteral("Default &groups file:"), groupsFile);
        reqFileList = browseButton("reqFileList");
        files->addWidget(groupsFileLbl, 0, 0);
        files->addWidget(groupsFile, 0, 1);
        files->addWidget(reqFileList, 0, 2);
        nodeListFile = named(new QLineEdit, "nodeListFile");
        nodeFileLbl = label("nodeFileLbl", QStringLiteral("&Attach hosts file:"), nodeListFile);
        reqNodeFile = browseButton("reqNodeFile");
        files->addWidget(nodeFileLbl, 1, 0);
        files->addWidget(nodeListFile, 1, 1);
        files->addWidget(reqNodeFile, 1, 2);
        layout->addLayout(files);
    }
    system->addWidget(buttonGroup6);
    // Takes up the spare height, so the groups stay together at the top of a tall window.
    system->addStretch();
    OptionPages->addWidget(SystemStackPage);

    // Job Submission.
    JobSubmissionStackPage = new QWidget;
    QVBoxLayout *queue = page(JobSubmissionStackPage, "JobSubmissionStackPage",
                              QStringLiteral("Job Submission Settings"));
    notWhileRunning_2 = notice("notWhileRunning_2");
    queue->addWidget(notWhileRunning_2);
    // Holds everything on the page except the notice. Disabling this one widget disables the
    // settings inside it and leaves the notice above readable.
    QueueContainer = named(new QWidget, "QueueContainer");
    {
        auto *layout = new QVBoxLayout(QueueContainer);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *templateRow = new QHBoxLayout;
        templateFile = named(new QLineEdit, "templateFile");
        templateLbl
            = label("templateLbl", QStringLiteral("Su&bmission template file:"), templateFile);
        reqTempList = browseButton("reqTempList");
        templateRow->addWidget(templateLbl);
        templateRow->addWidget(templateFile, 1);
        templateRow->addWidget(reqTempList);
        layout->addLayout(templateRow);
        auto *grid = new QGridLayout;
        // The label and edit parameters are references to pointers, so the lambda fills the form's
        // members directly. It creates the edit first because the label takes it as its buddy,
        // then puts the pair in columns 0 and 1 of the given row.
        const auto commandRow
            = [grid](int row, QLabel *&lbl, QLineEdit *&edit, const char *labelName,
                     const char *editName, const QString &text) {
                  edit = named(new QLineEdit, editName);
                  lbl = label(labelName, text, edit);
                  grid->addWidget(lbl, row, 0);
                  grid->addWidget(edit, row, 1);
              };
        // The ampersands on this page sit on different letters (B, U, X, A, Y and E), so that each
        // Alt key reaches one target; keep that when a text changes.
        commandRow(0, submitCmdLbl, submitCommand, "submitCmdLbl", "submitCommand",
                   QStringLiteral("S&ubmit command:"));
        commandRow(1, jobRegExpLbl, jobRegExp, "jobRegExpLbl", "jobRegExp",
                   QStringLiteral("Rege&xp for job id:"));
        commandRow(2, cancelCmdLbl, cancelCommand, "cancelCmdLbl", "cancelCommand",
                   QStringLiteral("C&ancel command:"));
        commandRow(3, displayCmdLbl, displayCommand, "displayCmdLbl", "displayCommand",
                   QStringLiteral("Displa&y command:"));
        layout->addLayout(grid);
        templateVariablesButton
            = named(new QPushButton(QStringLiteral("&Edit Queue Parameters...")),
                    "templateVariablesButton");
        templateVariablesButton->setShortcut(QKeySequence(QStringLiteral("Alt+E")));
        // Disabled from the start; the dialog has to enable it when there are parameters to edit.
        templateVariablesButton->setEnabled(false);
        auto *buttonRow = new QHBoxLayout;
        buttonRow->addWidget(templateVariablesButton);
        buttonRow->addStretch();
        layout->addLayout(buttonRow);
        auto *restartRow = new QHBoxLayout;
        mQuickRestartCheckBox
            = named(new QCheckBox(QStringLiteral("Quick Restart")), "mQuickRestartCheckBox");
        mQuickRestartCheckBox->setChecked(true);
        // The "#" target leads nowhere. QLabel does not open links itself by default, so a click
        // arrives as its linkActivated signal, which the dialog can handle.
        whatIsQuickRestartLabel = named(
            new QLabel(QStringLiteral("<a href=\"#\"><span style=\"text-decoration: underline; "
                                      "color:#0000ff;\">What is Quick Restart?</span></a>")),
            "whatIsQuickRestartLabel");
        whatIsQuickRestartLabel->setTextFormat(Qt::RichText);
        restartRow->addWidget(mQuickRestartCheckBox);
        restartRow->addWidget(whatIsQuickRestartLabel);
        restartRow->addStretch();
        layout->addLayout(restartRow);
    }
    queue->addWidget(QueueContainer);
    queue->addStretch();
    OptionPages->addWidget(JobSubmissionStackPage);

    // Code Viewer.
    CodeViewerStackPage = new QWidget;
    QVBoxLayout *code
        = page(CodeViewerStackPage, "CodeViewerStackPage", QStringLiteral("Code Viewer Settings"));
    buttonGroup4 = named(new QWidget, "buttonGroup4");
    {
        auto *grid = new QGridLayout(buttonGroup4);
        grid->setContentsMargins(0, 0, 0, 0);
        tabSize = named(new QSpinBox, "tabSize");
        // The range comes before the value because a spin box clamps what it is given; a tab size
        // of 25 would become 20.
        tabSize->setRange(0, 20);
        tabSize->setValue(4);
        TextLabel1 = label("TextLabel1", QStringLiteral("Tab si&ze:"), tabSize);
        grid->addWidget(TextLabel1, 0, 0);
        grid->addWidget(tabSize, 0, 1);
        fontName = named(new QFontComboBox, "fontName");
        // Code relies on columns lining up, so proportional fonts are left out; with editing off,
        // the user can pick nothing but a listed font.
        fontName->setFontFilters(QFontComboBox::MonospacedFonts);
        fontName->setEditable(false);
        TextLabel2 = label("TextLabel2", QStringLiteral("&Font name:"), fontName);
        antiAliasCodeViewer
            = named(new QCheckBox(QStringLiteral("&Antialias (slower)")), "antiAliasCodeViewer");
        auto *fontRow = new QHBoxLayout;
        fontRow->addWidget(fontName, 1);
        fontRow->addWidget(antiAliasCodeViewer);
        grid->addWidget(TextLabel2, 1, 0);
        grid->addLayout(fontRow, 1, 1);
        fontSize = named(new QSpinBox, "fontSize");
        // A smaller or larger stored size is clamped when it is set: 4 turns into 6 and 40 into
        // 36.
        fontSize->setRange(6, 36);
        fontSize->setValue(10);
        TextLabel3 = label("TextLabel3", QStringLiteral("Fo&nt size:"), fontSize);
        grid->addWidget(TextLabel3, 2, 0);
        grid->addWidget(fontSize, 2, 1);
        editor = named(new QLineEdit, "editor");
        // Differs from TextLabel1, the label of the tab size, in the case of its first letter
        // alone. Mixing them up still compiles, since both are QLabel pointers.
        textLabel1 = label("textLabel1", QStringLiteral("External &Editor:"), editor);
        reqEditor = browseButton("reqEditor");
        auto *editorRow = new QHBoxLayout;
        editorRow->addWidget(editor, 1);
        editorRow->addWidget(reqEditor);
        grid->addWidget(textLabel1, 3, 0);
        grid->addLayout(editorRow, 3, 1);
        autodetectColourScheme = named(new QCheckBox(QStringLiteral("&Autodetect colour scheme")),
                                       "autodetectColourScheme");
        // The last two arguments make the box span one row and both columns.
        grid->addWidget(autodetectColourScheme, 4, 0, 1, 2);
        colourScheme = named(new QComboBox, "colourScheme");
        labelColourScheme
            = label("labelColourScheme", QStringLiteral("&Colour Scheme:"), colourScheme);
        grid->addWidget(labelColourScheme, 5, 0);
        grid->addWidget(colourScheme, 5, 1);
    }
    code->addWidget(buttonGroup4);
    showWhitespaceCheckBox
        = named(new QCheckBox(QStringLiteral("&Visualize Whitespace")), "showWhitespaceCheckBox");
    code->addWidget(showWhitespaceCheckBox);
    lintCheckBox
        = named(new QCheckBox(QStringLiteral(
                    "&Warn about potential programming errors (C/C++ and Fortran 77 only)")),
                "lintCheckBox");
    lintCheckBox->setChecked(true);
    code->addWidget(lintCheckBox);
    code->addStretch();
    OptionPages->addWidget(CodeViewerStackPage);

    // Appearance.
    AppearanceStackPage = new QWidget;
    QVBoxLayout *appearance
        = page(AppearanceStackPage, "AppearanceStackPage", QStringLiteral("Appearance Settings"));
    LookAndFeelGroup = group("LookAndFeelGroup");
    {
        auto *row = new QHBoxLayout(LookAndFeelGroup);
        // No buddy: the ampersand is part of the text, not a mnemonic.
        StyleLabel = label("StyleLabel", QStringLiteral("Look & Feel:"), nullptr);
        styleComboBox = named(new QComboBox, "styleComboBox");
        row->addWidget(StyleLabel);
        row->addWidget(styleComboBox, 1);
    }
    appearance->addWidget(LookAndFeelGroup);
    OverrideSystemFontSettings
        = named(new QGroupBox(QStringLiteral("Override System Font Settings")),
                "OverrideSystemFontSettings");
    // A checkable group box enables its contents just while it is ticked, so the two font fields
    // start out greyed. The untick has to follow setCheckable(true), which ticks the box by
    // default.
    OverrideSystemFontSettings->setCheckable(true);
    OverrideSystemFontSettings->setChecked(false);
    {
        auto *grid = new QGridLayout(OverrideSystemFontSettings);
        globalFontName = named(new QFontComboBox, "globalFontName");
        globalFontName->setEditable(false);
        fontNameLabel = label("fontNameLabel", QStringLiteral("Font name:"), globalFontName);
        globalFontSize = named(new QSpinBox, "globalFontSize");
        globalFontSize->setRange(0, 99);
        fontSizeLabel = label("fontSizeLabel", QStringLiteral("Font size:"), globalFontSize);
        grid->addWidget(fontNameLabel, 0, 0);
        grid->addWidget(globalFontName, 0, 1);
        grid->addWidget(fontSizeLabel, 1, 0);
        grid->addWidget(globalFontSize, 1, 1);
    }
    appearance->addWidget(OverrideSystemFontSettings);
    appearance->addStretch();
    OptionPages->addWidget(AppearanceStackPage);

    // Has to come last: it looks through the dialog's children for object names that match its
    // slots, such as on_MPIImplementation_currentIndexChanged, so the widgets must be created,
    // named and adopted by then. Default values set above therefore do not trigger those slots.
    QMetaObject::connectSlotsByName(dialog);
}

} // namespace Ui
