/*
 * Builds the viewer's form in code, then keeps it in step with the work a listener does on its
 * behalf. The constructor runs setupForm, then buildToolBar, then sets a disabled starting state,
 * and the later steps rely on widgets made by the earlier ones. A click on Evaluate leaves as
 * evaluateClicked; the answer comes back through setBusy, setProgress and setDataComplete. Those
 * slots store mBusy or mDataComplete first and then run the update methods, which work out enabled
 * states afresh from the flags, the auto-update box and the expression. The helpers at the top
 * read the OpenGL version that visualizeClicked checks before it asks for the 3D view.
 */
#include "debugger/arrays/mdarrayviewer.h"

#include "common/config/kivconfig.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/kivtimer.h"
#include "common/widgets/statisticswidget.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/arrayexpressioneditoractor.h"
#include "debugger/arrays/preview/mdapreviewwidget.h"
#include "debugger/session/vprocess.h"
#include "debugger/variables/variabledrag.h"
#include "gui-util/mdatable.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// Key of the timer event that onEvaluateClicked starts and setDataComplete ends; both must pass
// the same text for the two to pair up.
const char *const evaluationEvent = "mda_eval";

QString toolName()
{
    // Without a current tool the name is empty, so the warnings built from it still appear, just
    // without a name in front.
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

// The version string of the shared OpenGL context, empty when it cannot be
// made current.
QString sharedContextVersion(QOpenGLContext *context)
{
    // A context can only be made current on a surface, and no window is at hand here, so an
    // offscreen one is made in the context's own format to be compatible with it.
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return QString();
    const auto *text
        = reinterpret_cast<const char *>(context->functions()->glGetString(GL_VERSION));
    // The text is copied into a QString before the context is released. A null answer from
    // glGetString also ends as an empty string.
    const QString version = text ? QString::fromLatin1(text) : QString();
    context->doneCurrent();
    return version;
}

// The leading number of a version text such as "3.1 Mesa 20.3.5"; -1 when
// it starts with none.
int majorVersion(const QString &version)
{
    // Only the first number is captured: "3.1 Mesa 20.3.5" gives "3" and so 3. Leading blanks are
    // skipped, while an empty text or one that starts with letters does not match and gives -1,
    // which visualizeClicked treats as too old. The pattern is static so that it is compiled once.
    static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)(\\.\\d+)*"));
    const QRegularExpressionMatch match = leading.match(version);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

MDArrayViewer::MDArrayViewer(QWidget *parent, const char *name)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    // Must come first: everything below uses the widgets it creates. buildToolBar in turn needs
    // dataTab and its layout.
    setupForm();

    connect(mArrayExpression, &ArrayExpressionEditor::busyChanged, this, &MDArrayViewer::setBusy);
    buildToolBar();
    progressBar->setMaximum(100);
    progressBar->hide();

    // This is the state the update methods would give for the initial mBusy = true and
    // mDataComplete = false. Cancel is the exception, since it is off although mBusy is set.
    // Typing an expression does not enable Evaluate until setBusy(false) has been called.
    mGotoAction->setEnabled(false);
    mVisualizeAction->setEnabled(false);
    mExportAction->setEnabled(false);
    evaluateButton->setEnabled(false);
    cancelButton->setEnabled(false);
    mArrayExpression->setEnabled(false);
    autoUpdateCheckBox->setEnabled(false);
    filterCheckBox->setEnabled(false);
    filterLineEdit->setEnabled(false);
    tab2->setEnabled(false);

    // A disabled table looks greyed.
    QPalette palette = dataTable->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     palette.color(QPalette::Disabled, QPalette::Button));
    dataTable->setPalette(palette);

    const KIVConfig *config = KIVConfig::getInstance();
    {
        // setupForm has already connected this box to on_alignStackFrames_toggled, which writes to
        // the configuration. Blocking signals keeps the value just read from being written
        // straight back.
        const QSignalBlocker blocker(alignStackFrames);
        alignStackFrames->setChecked(config && config->getAutoAlignStackFrames());
    }
    alignStackFrames->setToolTip(
        tr("Make sure all processes and threads are in the same stack frame when possible."));

    // The clamp comes before the cast because a negative total would wrap to a huge unsigned
    // count: -1 would become 4294967295 with 32 bits.
    mPreviewWidget->setProcessCount(unsigned(qMax(0, VProcess::getTotal())));
    // removeTab takes the page out without deleting it, so mPreviewWidget stays usable. From here
    // on indexOf(previewTab) is -1.
    tabWidget->removeTab(tabWidget->indexOf(previewTab));
    tabWidget->setCurrentWidget(dataTab);

    connect(mArrayExpression, &ArrayExpressionEditor::expressionChanged, this,
            &MDArrayViewer::updateEvaluateButtonState);
    connect(mArrayExpression, &ArrayExpressionEditor::distributedDimensionCountChanged, this,
            &MDArrayViewer::updateAutoUpdateCheckBoxState);
    connect(mArrayExpression, &ArrayExpressionEditor::dimensionExampleAvailable, this,
            &MDArrayViewer::setDimensionsExample);

    // The type bits have to be cleared before the new type is set. Qt::Dialog is 3 and Qt::Window
    // is 1, so OR-ing Window into a dialog's flags would leave 3, still a dialog.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    setModal(false);
}

// The signal reports destruction, not closing: closeEvent does not emit it. It is sent while the
// child widgets still exist, because QWidget deletes them only after this body has run.
MDArrayViewer::~MDArrayViewer()
{
    emit windowClosed();
}

// Creates the widgets, fills in their texts and only then makes the connections, so signals sent
// during set-up, such as currentChanged when the first tab is added, reach no slot of this window.
// Parents and layouts own everything made here.
void MDArrayViewer::setupForm()
{
    resize(600, 640);
    setAcceptDrops(true);
    setSizeGripEnabled(true);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);

    top = new QFrame(this);
    top->setObjectName(QStringLiteral("top"));
    auto *topVerticalLayout = new QVBoxLayout(top);
    topVerticalLayout->setObjectName(QStringLiteral("topVerticalLayout"));
    topVerticalLayout->setSpacing(6);
    topVerticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    mArrayExpression = new ArrayExpressionEditor(top);
    mArrayExpression->setObjectName(QStringLiteral("mArrayExpression"));
    hboxLayout->addWidget(mArrayExpression);
    auto *vboxLayout = new QVBoxLayout;
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    evaluateButton = new QPushButton(top);
    evaluateButton->setObjectName(QStringLiteral("evaluateButton"));
    evaluateButton->setDefault(true);
    vboxLayout->addWidget(evaluateButton);
    cancelButton = new QPushButton(top);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    vboxLayout->addWidget(cancelButton);
    alignStackFrames = new QCheckBox(top);
    alignStackFrames->setObjectName(QStringLiteral("alignStackFrames"));
    vboxLayout->addWidget(alignStackFrames);
    autoUpdateCheckBox = new QCheckBox(top);
    autoUpdateCheckBox->setObjectName(QStringLiteral("autoUpdateCheckBox"));
    vboxLayout->addWidget(autoUpdateCheckBox);
    vboxLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    hboxLayout->addLayout(vboxLayout);
    topVerticalLayout->addLayout(hboxLayout);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    filterCheckBox = new QCheckBox(top);
    filterCheckBox->setObjectName(QStringLiteral("filterCheckBox"));
    horizontalLayout->addWidget(filterCheckBox);
    filterLineEdit = new QLineEdit(top);
    filterLineEdit->setObjectName(QStringLiteral("filterLineEdit"));
    // Matches the unchecked filter box; the toggled connection below keeps the two together from
    // then on.
    filterLineEdit->setEnabled(false);
    horizontalLayout->addWidget(filterLineEdit);
    examplesLabel = new QLabel(top);
    examplesLabel->setObjectName(QStringLiteral("examplesLabel"));
    // Rich text makes the anchor in the label a link, which is what sends linkActivated.
    examplesLabel->setTextFormat(Qt::RichText);
    horizontalLayout->addWidget(examplesLabel);
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    topVerticalLayout->addLayout(horizontalLayout);
    verticalLayout->addWidget(top);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    dataTab = new QWidget;
    dataTab->setObjectName(QStringLiteral("dataTab"));
    auto *vboxLayout1 = new QVBoxLayout(dataTab);
    vboxLayout1->setObjectName(QStringLiteral("vboxLayout1"));
    vboxLayout1->setSpacing(0);
    // Only the top margin goes, so that the tool bar inserted later sits directly under the tabs;
    // the style's other margins are kept.
    QMargins margins = vboxLayout1->contentsMargins();
    margins.setTop(0);
    vboxLayout1->setContentsMargins(margins);
    dataTable = new MDATable(dataTab);
    dataTable->setObjectName(QStringLiteral("dataTable"));
    dataTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    vboxLayout1->addWidget(dataTable);
    tabWidget->addTab(dataTab, QString());
    tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab2"));
    auto *vboxLayout2 = new QVBoxLayout(tab2);
    vboxLayout2->setObjectName(QStringLiteral("vboxLayout2"));
    statisticsList = new StatisticsWidget(tab2);
    statisticsList->setObjectName(QStringLiteral("statisticsList"));
    vboxLayout2->addWidget(statisticsList);
    tabWidget->addTab(tab2, QString());
    // The preview page is made for its panel's sake and taken out again by
    // the constructor; the panel stays a child of the window.
    previewTab = new QWidget(this);
    previewTab->setObjectName(QStringLiteral("previewTab"));
    auto *verticalLayout2 = new QVBoxLayout(previewTab);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    mPreviewWidget = new MDAPreviewWidget(previewTab);
    mPreviewWidget->setObjectName(QStringLiteral("mPreviewWidget"));
    verticalLayout2->addWidget(mPreviewWidget);
    tabWidget->addTab(previewTab, QString());
    // The rows above and below have stretch 0, so spare height goes to the tabs, including the
    // room freed when toggleFullWindow hides the top frame.
    verticalLayout->addWidget(tabWidget, 100);

    auto *hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    helpPushButton = new QPushButton(this);
    helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    hboxLayout1->addWidget(helpPushButton);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    progressBar->setMinimumWidth(60);
    hboxLayout1->addWidget(progressBar, 100);
    hboxLayout1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Index 2 is the spacer, after the help button (0) and the progress bar (1). While the bar is
    // visible it takes nearly all the spare width, 100 parts to 1; while it is hidden the spacer
    // takes it and keeps Close at the right edge.
    hboxLayout1->setStretch(2, 1);
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hboxLayout1->addWidget(closeButton);
    verticalLayout->addLayout(hboxLayout1);

    // The tool bar does not exist yet, so this pass sets only the form's own texts; buildToolBar
    // calls it again for the actions.
    retranslateForm();

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(tabWidget, &QTabWidget::currentChanged, this, &MDArrayViewer::tabWidgetCurrentChanged);
    connect(cancelButton, &QPushButton::clicked, this, &MDArrayViewer::onCancelClicked);
    connect(evaluateButton, &QPushButton::clicked, this, &MDArrayViewer::onEvaluateClicked);
    connect(autoUpdateCheckBox, &QCheckBox::toggled, this, &MDArrayViewer::onAutoUpdateToggled);
    connect(filterCheckBox, &QCheckBox::toggled, filterLineEdit, &QLineEdit::setEnabled);
    connect(examplesLabel, &QLabel::linkActivated, this,
            &MDArrayViewer::on_examplesLabel_linkActivated);
    // The on_..._... slots have names that Qt could connect automatically, but they are connected
    // by hand here. Adding QMetaObject::connectSlotsByName as well would make them run twice for
    // each signal.
    connect(helpPushButton, &QPushButton::clicked, this, &MDArrayViewer::on_helpPushButton_clicked);
    connect(alignStackFrames, &QCheckBox::toggled, this,
            &MDArrayViewer::on_alignStackFrames_toggled);
    // The distributed-arrays help link lives inside the editor.
    if (auto *daHelpLabel = mArrayExpression->findChild<QLabel *>(QStringLiteral("daHelpLabel")))
        connect(daHelpLabel, &QLabel::linkActivated, this,
                &MDArrayViewer::on_daHelpLabel_linkActivated);
}

// Runs from setupForm, from buildToolBar and at each language change, so it may only set texts and
// must cope with a tool bar not yet made and a preview tab already removed.
void MDArrayViewer::retranslateForm()
{
    setWindowTitle(tr("Multi-Dimensional Array Viewer"));
    evaluateButton->setText(tr("&Evaluate"));
    // setText replaces a button's shortcut with the one from its ampersand, or clears it if there
    // is none, so setShortcut has to follow setText. Close has no ampersand and depends on this
    // entirely.
    evaluateButton->setShortcut(QKeySequence(tr("Alt+E")));
    cancelButton->setText(tr("Cance&l"));
    cancelButton->setShortcut(QKeySequence(tr("Alt+L")));
    alignStackFrames->setText(tr("Align Stac&k Frames"));
    autoUpdateCheckBox->setText(tr("Auto-&update"));
    autoUpdateCheckBox->setShortcut(QKeySequence(tr("Alt+U")));
    filterCheckBox->setText(tr("&Only show if: "));
    examplesLabel->setText(tr("<a href=\"#examples\">See Examples</a>"));
    tabWidget->setTabText(tabWidget->indexOf(dataTab), tr("Data Ta&ble"));
    tabWidget->setTabText(tabWidget->indexOf(tab2), tr("&Statistics"));
    // True only during construction; once the constructor has removed the page the index is -1.
    if (tabWidget->indexOf(previewTab) >= 0)
        tabWidget->setTabText(tabWidget->indexOf(previewTab), tr("Layout Preview"));
    helpPushButton->setText(tr("&Help"));
    closeButton->setText(tr("Close"));
    closeButton->setShortcut(QKeySequence(tr("Alt+C")));
    // The four actions are created together with the tool bar, so this one test covers them all.
    if (mToolBar) {
        mGotoAction->setText(tr("&Goto"));
        mGotoAction->setToolTip(tr("Goto Subscript"));
        mVisualizeAction->setText(tr("&Visualize"));
        mVisualizeAction->setToolTip(tr("Visualize in 3D"));
        mExportAction->setText(tr("&Export"));
        mExportAction->setToolTip(tr("Export to Spreadsheet/HDF5"));
        mFullWindowAction->setText(tr("&Full Window"));
        mFullWindowAction->setToolTip(tr("Use Full Window"));
    }
}

void MDArrayViewer::buildToolBar()
{
    mToolBar = new QToolBar(dataTab);
    mToolBar->setObjectName(QStringLiteral("toolBar"));
    mToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mToolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mGotoAction = mToolBar->addAction(QIcon(QStringLiteral(":/mda/goto.png")), QString());
    mVisualizeAction = mToolBar->addAction(QIcon(QStringLiteral(":/mda/3d.xpm")), QString());
    mExportAction = mToolBar->addAction(QIcon(QStringLiteral(":/kiv/export.png")), QString());
    mFullWindowAction
        = mToolBar->addAction(QIcon(QStringLiteral(":/kiv/fullwindow.png")), QString());
    // A checkable action sends toggled with its new state, which toggleFullWindow needs to know
    // whether to hide or show the top frame.
    mFullWindowAction->setCheckable(true);
    connect(mGotoAction, &QAction::triggered, this, &MDArrayViewer::showGotoElementDialog);
    connect(mVisualizeAction, &QAction::triggered, this, &MDArrayViewer::visualizeClicked);
    connect(mExportAction, &QAction::triggered, this, &MDArrayViewer::exportClicked);
    connect(mFullWindowAction, &QAction::toggled, this, &MDArrayViewer::toggleFullWindow);
    if (auto *layout = qobject_cast<QBoxLayout *>(dataTab->layout()))
        layout->insertWidget(0, mToolBar);
    mToolBar->setFixedHeight(mToolBar->sizeHint().height());
    retranslateForm();
}

QString MDArrayViewer::expressionText() const
{
    return mArrayExpression->getExpression();
}

// Starting and finishing work both pass through here. Cancel is the one control enabled only while
// busy.
void MDArrayViewer::setBusy(bool busy)
{
    // Stored before the update calls below, since each of them reads mBusy.
    mBusy = busy;
    if (busy) {
        progressBar->setValue(0);
        progressBar->show();
    } else {
        progressBar->hide();
    }
    updateVisualiseButtonState();
    updateEvaluateButtonState();
    updateExpressionState();
    updateOptionsState();
    updateAutoUpdateCheckBoxState();
    cancelButton->setEnabled(busy);
}

// Refreshes only the controls that depend on this flag. The Evaluate button, the expression and
// the filter do not, so they are left alone.
void MDArrayViewer::setDataComplete(bool complete)
{
    mDataComplete = complete;
    updateAutoUpdateCheckBoxState();
    updateVisualiseButtonState();
    KIVTimer::masterTimer.eventEnd(evaluationEvent, true);
}

// Takes a fraction from 0 to 1 and cuts it to a whole percentage: 0.999 shows 99, and 100 is
// reached only at 1.0. QProgressBar ignores values outside its range of 0 to 100.
void MDArrayViewer::setProgress(double fraction)
{
    progressBar->setValue(int(fraction * 100));
}

// Shows or hides the same bar as setBusy but leaves mBusy alone, so no control changes its enabled
// state.
void MDArrayViewer::setStatusVisible(bool visible)
{
    if (visible) {
        progressBar->setValue(0);
        progressBar->show();
    } else {
        progressBar->hide();
    }
}

// Kept for the prompt in showGotoElementDialog; both texts are empty until the editor first sends
// them.
void MDArrayViewer::setDimensionsExample(const QString &format, const QString &example)
{
    mExampleFormat = format;
    mExample = example;
}

void MDArrayViewer::setNumProcs(int, int) { }

// Auto-update switches the button off as well. The ready signal goes out on every call, even when
// the value has not changed, so listeners must accept repeats.
void MDArrayViewer::updateEvaluateButtonState()
{
    const bool enabled = !mBusy && !autoUpdateCheckBox->isChecked()
        && !mArrayExpression->getExpression().isEmpty();
    evaluateButton->setEnabled(enabled);
    emit ready(enabled);
}

// Going to an element and the statistics page need only complete data and stay usable during a new
// run; exporting and visualizing also wait until the window is idle.
void MDArrayViewer::updateVisualiseButtonState()
{
    mExportAction->setEnabled(!mBusy && mDataComplete);
    mGotoAction->setEnabled(mDataComplete);
    tab2->setEnabled(mDataComplete);
    mVisualizeAction->setEnabled(!mBusy && mDataComplete);
}

void MDArrayViewer::updateExpressionState()
{
    mArrayExpression->setEnabled(!mBusy && !autoUpdateCheckBox->isChecked());
}

void MDArrayViewer::updateOptionsState()
{
    const bool enabled = !mBusy && !autoUpdateCheckBox->isChecked();
    filterCheckBox->setEnabled(enabled);
    // The text field needs its box checked as well, so leaving the busy state does not open a
    // field whose filter is switched off.
    filterLineEdit->setEnabled(enabled && filterCheckBox->isChecked());
}

// Auto-update can be turned on only once there is complete data. The box does not depend on its
// own state, so it can be unchecked again while idle.
void MDArrayViewer::updateAutoUpdateCheckBoxState()
{
    autoUpdateCheckBox->setEnabled(!mBusy && mDataComplete);
}

void MDArrayViewer::onEvaluateClicked()
{
    KIVTimer::masterTimer.eventStart(evaluationEvent);
    // The slot is public and can be called while the button is disabled, so it tests the
    // expression and the busy flag itself.
    if (mArrayExpression->getExpression().isEmpty() || mBusy)
        return;
    if (tabWidget->currentWidget() != dataTab)
        tabWidget->setCurrentWidget(dataTab);
    // Stored before the signal so that a directly connected slot already gets this expression from
    // lastEvaluatedArrayExpression.
    mLastEvaluated = mArrayExpression->getArrayExpression();
    emit evaluateClicked();
}

// Only passes the request on; mBusy and the progress bar change when setBusy(false) is called.
void MDArrayViewer::onCancelClicked()
{
    emit cancelClicked();
}

void MDArrayViewer::onAutoUpdateToggled(bool on)
{
    updateVisualiseButtonState();
    updateEvaluateButtonState();
    updateExpressionState();
    updateOptionsState();
    emit autoUpdateToggled(on);
    // With auto-update on the window becomes a dialog, otherwise a plain window. As in the
    // constructor, the old type bits are masked out first.
    const Qt::WindowFlags kind = on ? Qt::Dialog : Qt::Window;
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | kind);
    // Changing the flags hides the window.
    show();
}

void MDArrayViewer::exportClicked()
{
    emit exportData();
}

void MDArrayViewer::visualizeClicked()
{
    // Qt creates this context only when the application asked for shared contexts before it was
    // constructed; otherwise the pointer is null, which is handled like an invalid context.
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) {
        QMessageBox::warning(
            this, tr("OpenGL not detected"),
            tr("%1's 3D display uses OpenGL, which doesn't seem to be available on this "
               "system.\nCheck the libGL.so libraries are in your %2 and run glxinfo at the\n"
               "command prompt for more diagnostic information.")
                .arg(toolName(), QStringLiteral("LD_LIBRARY_PATH")));
        return;
    }
    const QString version = sharedContextVersion(shared);
    // The major number is enough because the minimum is 2.0: "3.1" gives 3 and passes, "1.4" gives
    // 1 and is refused. If the version could not be read, majorVersion gives -1 and the warning
    // shows an empty version.
    if (majorVersion(version) >= 2) {
        emit visualiseData();
        return;
    }
    QMessageBox::warning(this, tr("OpenGL version mismatch"),
                         tr("%1's 3D display requires OpenGL 2.0+, whereas version %2 was "
                            "detected.\nPlease update your graphics card drivers.")
                             .arg(toolName(), version));
}

void MDArrayViewer::showGotoElementDialog()
{
    bool accepted = false;
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // in the format text is not taken for another placeholder.
    const QString text = QInputDialog::getText(
        this, tr("Go To Subscript"),
        tr("Enter the subscript of the element you want to go to in %1 format:\ne.g.: %2")
            .arg(mExampleFormat, mExample),
        QLineEdit::Normal, QString(), &accepted);
    // Cancelling sends nothing. An accepted text is passed on unchecked, even when empty, so the
    // receiver has to validate it.
    if (accepted)
        emit gotoElement(text);
}

void MDArrayViewer::toggleFullWindow(bool checked)
{
    top->setVisible(!checked);
    // Hiding the top frame gives the tabs more room without changing the window's size, so
    // resizeEvent cannot be relied on to tell listeners about it.
    emit windowResized(width(), height());
}

void MDArrayViewer::tabWidgetCurrentChanged(int index)
{
    // The index is looked up rather than fixed, so the test survives a change in the order of the
    // tabs. While busy, selecting the page asks for no statistics.
    if (index == tabWidget->indexOf(tab2) && !mBusy)
        emit statisticsSelected();
}

void MDArrayViewer::on_examplesLabel_linkActivated(const QString &)
{
    // The text is shown as HTML, hence the &gt; entities for the greater-than signs.
    const QString text
        = tr("<code>$value == 1234</code><br/>"
             "<code>$value &gt; 0</code><br/>"
             "<code>$value .LT. 42</code><br/>"
             "<code>$value .GT. 15 .AND. $value .LT. 67</code><br/>"
             "<code>strcmp(mystring, \"aardvark\") &gt; 0</code><br/>"
             "<h3>Special variables:</h3>"
             "<table><tr><td><code>$value</code></td><td>Value of expression</td></tr></table>"
             "<p>In general any expression in the current language is valid here</p>");
    QWhatsThis::showText(QCursor::pos(), text, examplesLabel);
}

void MDArrayViewer::on_daHelpLabel_linkActivated(const QString &)
{
    emit launchAssistant(QStringLiteral(
        "kiv/variables_and_data/multi_dimensional_array_viewer.html#distributed-arrays"));
}

void MDArrayViewer::on_helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral("kiv/variables_and_data/"
                                        "multi_dimensional_array_viewer.html#multi-dimensional-"
                                        "array-viewer-mda"));
}

// Writes the choice to the configuration at once; without a configuration object it is dropped.
void MDArrayViewer::on_alignStackFrames_toggled(bool align)
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setAutoAlignStackFrames(align);
}

// Changing the page goes through tabWidgetCurrentChanged, so statisticsSelected is sent as for a
// user's click. If the page is already current the result is true but no signal follows.
bool MDArrayViewer::switchToStatisticsForTest()
{
    if (!tab2->isEnabled())
        return false;
    tabWidget->setCurrentWidget(tab2);
    return true;
}

bool MDArrayViewer::isFiltered() const
{
    return filterCheckBox->isChecked() && !filterLineEdit->text().isEmpty();
}

// Returns the text even when the box is unchecked, so callers need isFiltered to know whether it
// applies.
QString MDArrayViewer::getFilter() const
{
    return filterLineEdit->text();
}

// The box follows the text: "$value > 0" checks it and makes isFiltered true, while an empty
// string unchecks it and clears the field.
void MDArrayViewer::setFilter(const QString &filter)
{
    filterCheckBox->setChecked(!filter.isEmpty());
    filterLineEdit->setText(filter);
}

void MDArrayViewer::setCurrentCell(int row, int column)
{
    dataTable->setCurrentCell(row, column);
}

bool MDArrayViewer::isCellWithinBounds(int row, int column) const
{
    return dataTable->isSectionValid(row, column);
}

// The base class goes first. Listeners get the size of the whole window, not that of the table.
void MDArrayViewer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    emit windowResized(width(), height());
}

// Work still running is cancelled before the window goes away. As mBusy starts out true, closing
// before the first setBusy(false) sends cancelClicked too.
void MDArrayViewer::closeEvent(QCloseEvent *event)
{
    if (mBusy)
        emit cancelClicked();
    QDialog::closeEvent(event);
}

void MDArrayViewer::showEvent(QShowEvent *event)
{
    // Moving the window to where it already is marks its position as explicitly set, which stops
    // QDialog::showEvent from placing it over its parent. It therefore has to come before the base
    // call, and it keeps the window in place when onAutoUpdateToggled shows it again.
    move(pos());
    QDialog::showEvent(event);
}

// Qt sends LanguageChange when a translator is installed or removed. The event still goes to the
// base class, as do all other types.
void MDArrayViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateForm();
    QDialog::changeEvent(event);
}

// Without this acceptance Qt would not deliver the drop, so what cannot be decoded as a variable
// never reaches dropEvent.
void MDArrayViewer::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event->mimeData()))
        event->acceptProposedAction();
}

// The dropped expression is handed to the editor's actor; evaluateClicked is not sent from here. A
// failed decode or an empty expression leaves the editor as it was.
void MDArrayViewer::dropEvent(QDropEvent *event)
{
    QString expression;
    if (VariableDrag::decode(event, expression) && !expression.isEmpty())
        mArrayExpression->getActor()->setExpression(expression);
}
