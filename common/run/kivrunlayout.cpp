// The run dialog's presentation: the texts of the form, the one-line
// summaries of the sections, the shapes of the launch modes, the size, the
// running state and the buttons that open other dialogs.
#include "common/config/kivconfig.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/run/templatedialog.h"
#include "common/run/templatefillertags.h"
#include "common/run/templateparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/filename.h"
#include "common/widgets/guiutil.h"
#include "debugger/breakpoints/plugin.h"
#include "common/run/pluginselector.h"
#include "gui-util/detailswidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// May return null. Code that calls this tests the pointer and falls back to a default, so new
// callers need the same test.
KIVConfig *config()
{
    return KIVConfig::getInstance();
}

// A missing configuration counts as the mode being off, which makes the plain run dialog the
// fallback. isManual follows the same rule.
bool isBrisk()
{
    const KIVConfig *c = config();
    return c && c->briskLaunchMode;
}

bool isManual()
{
    const KIVConfig *c = config();
    return c && c->manualLaunchModeEnabled;
}

} // namespace

QString KIVRun::friendlyName() const
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QCoreApplication::applicationName();
}

// The summaries set here are starting texts, such as the fixed process count for MPI. The update
// methods further down replace them with the real state, so calling this again later would
// overwrite live summaries and the run button's text for the current mode.
void KIVRun::retranslateForm()
{
    setWindowTitle(tr("Run"));
    applicationDetailsWidget->setSummaryText(tr("<b>Application:</b>"));
    TextLabel1->setText(tr("&Application:"));
    appName->setWhatsThis(tr("The full path name of the program to debug. Click on the browse "
                             "button to select a file."));
    selectButton->setWhatsThis(tr("Browse for the program to debug."));
    selectButton->setText(QString());
    selectButton->setShortcut(QKeySequence());
    TextLabel1_2->setText(tr("Ar&guments:"));
    arguments->setWhatsThis(tr("Arguments to pass to the program."));
    inputFileCheckBox->setText(tr("std&in file:"));
    inputFile->setWhatsThis(
        tr("You can send input to your program from a file (instead of interactively) by typing "
           "its name in here. This option is disabled if KIV thinks you want to use mpirun to "
           "send standard input (see the MPIRun Arguments box). You can override this by setting "
           "the environment variable KIV_ALWAYS_USE_OWN_STDIN to 1 before starting KIV.\nSee "
           "the \"Sending Standard Input (KIV-MP) \" section in the user guide for more "
           "details."));
    inputFileBrowseButton->setWhatsThis(tr("Browse for an input file."));
    inputFileBrowseButton->setText(QString());
    inputFileBrowseButton->setShortcut(QKeySequence());
    label->setText(tr("&Working Directory: "));
    workingDirectoryBrowseButton->setWhatsThis(tr("Browse for the program to debug."));
    workingDirectoryBrowseButton->setText(QString());
    workingDirectoryBrowseButton->setShortcut(QKeySequence());
    mpiDetailsWidget->setSummaryText(tr("<b>MPI:</b> 123 processes"));
    openmpDetailsWidget->setSummaryText(tr("<b>OpenMP</b>"));
    numThreadsLbl->setText(tr("Number of &OpenMP threads:"));
    numOpenMPThreads->setWhatsThis(
        tr("Number of OpenMP threads the program will use. If your program does not use OpenMP "
           "click the down button until 'Off' appears."));
    cudaDetailsWidget->setSummaryText(tr("<b>CUDA</b>"));
    cudaTrackAllocsCheckBox->setText(
        tr("Track GPU allocations (also enables CPU memory debugging)"));
    cudaMemCheckCheckBox->setText(
        tr("Detect invalid accesses (memcheck, not supported in CUDA 12 or newer)"));
    rocmDetailsWidget->setSummaryText(tr("<b>ROCm</b>"));
    intelXeDetailsWidget->setSummaryText(tr("<b>Intel Xe</b>"));
    memoryDebuggingDetailsWidget->setSummaryText(tr("<b>Memory Debugging</b>"));
    queueSubmissionDetailsWidget->setSummaryText(tr("<b>Submit to Queue</b>"));
    environmentDetailsWidget->setSummaryText(tr("<b>Environment Variables</b>: none"));
    environmentDetailsWidget->setAdditionalSummaryText(QString());
    environmentVariables->setWhatsThis(tr("Environment variables to pass to the program."));
    pluginsDetailsWidget->setSummaryText(tr("<b>Plugins</b>: none"));
    const QString pluginHelp = tr("List of available plugins. See the \"Using a Plugin\" section "
                                  "in the user guide for more details.");
    pluginView->setWhatsThis(pluginHelp);
    noPluginsText->setWhatsThis(pluginHelp);
    noPluginsText->setPlainText(
        tr("No plugins found. To install a plugin, copy its \".xml\" file into the %1/plugins "
           "directory. The documentation contains more information about writing and installing "
           "plugins."));
    helpPushButton->setWhatsThis(tr("Help on the Manual Launch feature."));
    helpPushButton->setText(tr("&Help"));
    // On a button, setText replaces the shortcut with the one its ampersand gives, or clears it
    // when there is none. The explicit shortcut must therefore follow the text.
    helpPushButton->setShortcut(QKeySequence(tr("Alt+H")));
    optionsPushButton->setWhatsThis(tr("Open the options window."));
    optionsPushButton->setText(tr("O&ptions"));
    optionsPushButton->setShortcut(QKeySequence(tr("Alt+P")));
    runButton->setWhatsThis(tr("Run and start debugging the program."));
    runButton->setText(tr("&Run"));
    runButton->setShortcut(QKeySequence(tr("Alt+R")));
    cancelButton->setText(tr("Cancel"));
}

void KIVRun::updateApplicationSummaryText()
{
    // The summaries are rich text: what the user typed shows as typed
    // ("<in.txt" is no tag).
    applicationDetailsWidget->setSummaryText(tr("<b>Application:</b> ")
                                             + appName->currentText().toHtmlEscaped()
                                             + QLatin1Char(' ')
                                             + arguments->currentText().toHtmlEscaped());
}

void KIVRun::onRuntimeSummaryTextNeedsUpdate()
{
    // An unticked section shows the short form. Where the check box is taken away, as
    // updateBriskLaunchOrManualLaunch does for manual and brisk launch, the tick has no say and
    // the full summary appears.
    const bool nameOnly = mpiDetailsWidget->useCheckBox() && !mpiDetailsWidget->isChecked();
    mpiDetailsWidget->setSummaryText(mpiDetailsWidgetContents->getSummaryText(nameOnly));
}

void KIVRun::updateOpenMPSummaryText()
{
    if (openmpDetailsWidget->isChecked())
        openmpDetailsWidget->setSummaryText(
            tr("<b>OpenMP:</b> %0")
                .arg(plural(numOpenMPThreads->value(), tr("%0 thread"), tr("%0 threads"))));
    else
        openmpDetailsWidget->setSummaryText(tr("<b>OpenMP</b>"));
}

void KIVRun::updateCUDASummaryText()
{
    // A tick on a disabled section does not count, so the two options are listed just when the
    // section is both enabled and ticked.
    if (!cudaDetailsWidget->isEnabled() || !cudaDetailsWidget->isChecked()) {
        cudaDetailsWidget->setSummaryText(tr("<b>CUDA</b>"));
        return;
    }
    const auto word = [](bool on) {
        return on ? QObject::tr("enabled") : QObject::tr("disabled");
    };
    cudaDetailsWidget->setSummaryText(
        tr("<b>CUDA:</b> Track allocations: %1, Detect invalid accesses: %2")
            .arg(word(cudaTrackAllocsCheckBox->isChecked()),
                 word(cudaMemCheckCheckBox->isChecked())));
}

void KIVRun::updateMemoryDebuggingSummaryText()
{
    // The debugger's dialog, which owns the memory debugging controls,
    // writes this summary.
}

void KIVRun::updateEnvironmentSummaryText()
{
    // Escaping comes before the line breaks are joined, so a value such as <x> shows as typed. The
    // two lines A=1 and B=2 read "A=1, B=2".
    const QString text = environmentVariables->toPlainText();
    environmentDetailsWidget->setSummaryText(
        tr("<b>Environment Variables:</b> ")
        + (text.isEmpty() ? tr("none")
                          : text.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                         QStringLiteral(", "))));
}

void KIVRun::updatePluginsSummaryText()
{
    // Without a selector the summary keeps its last text.
    if (!mPluginSelector)
        return;
    QStringList names;
    for (const Plugin *plugin : mPluginSelector->getSelectedPlugins())
        names.append(plugin->getName().toHtmlEscaped());
    pluginsDetailsWidget->setSummaryText(tr("<b>Plugins:</b> ")
                                         + (names.isEmpty() ? tr("none") : names.join(tr(", "))));
}

// Builds the queue summary from two sources: the tags the template file defines, then the names it
// requires without defining them. The file is parsed again on each call, so edits to it show up at
// the next refresh.
void KIVRun::updateTemplateVariablesSummary()
{
    KIVConfig *c = config();
    const QString file = c ? c->queueTemplateFile : QString();
    // The tooltip is cleared along with the summary; otherwise it would go on listing values of a
    // template that no longer applies.
    if (!queueSubmissionDetailsWidget->isChecked() || file.isEmpty()) {
        queueSubmissionDetailsWidget->setSummaryText(tr("<b>Submit to Queue</b>"));
        queueSubmissionDetailsWidget->setSummaryToolTip(QString());
        return;
    }
    Portal *portal = Portal::getInstance();
    const QString path = portal ? portal->expandVariables(file) : file;
    TemplateParser parser;
    QString text;
    QString toolTip;
    if (path.isEmpty() || !parser.load(path)) {
        text = tr("Template file not found");
    } else {
        // This list shrinks in two steps. Tags that the program fills in itself go first, then
        // each tag defined in the template as the loop below handles it. What remains are names
        // that are required but have no definition.
        QStringList required = parser.getRequiredTags();
        for (const QString &tag : TemplateFillerTags::getSupportedTags())
            required.removeAll(tag);
        QStringList items;
        QStringList tips;
        // One value goes into two lists: the label "Wall time" with the value 01:00 gives "Wall
        // time=01:00" for the one-line summary and "Wall time: 01:00" as a line of the tooltip.
        const auto add = [&](const QString &name, const QString &value) {
            items.append(name + QLatin1Char('=') + value);
            tips.append(name + QStringLiteral(": ") + value);
        };
        for (const TemplateParser::Definition &definition : parser.getTags()) {
            const QString name = definition.value(QStringLiteral("tag"));
            const QString labelText = definition.value(QStringLiteral("label"));
            required.removeAll(name);
            QString value;
            // A value entered by the user beats the template's default, and a tag with neither is
            // marked as undefined. Testing for the key rather than for text lets a value the user
            // left empty stand instead of falling back to the default.
            if (mTemplateVariables.contains(name))
                value = mTemplateVariables.value(name);
            else if (definition.contains(QStringLiteral("default")))
                value = definition.value(QStringLiteral("default"));
            else
                value = tr("(undefined)");
            add(labelText.isEmpty() ? name : labelText, value);
        }
        for (const QString &name : required) {
            QString value;
            if (mTemplateVariables.contains(name)) {
                value = mTemplateVariables.value(name);
            } else {
                // Names without a definition have no default, so the environment as the portal
                // sees it is the second choice. Testing for null keeps a variable that is set but
                // empty apart from one that is not set.
                const QString variable =
                    portal ? portal->getEnvironmentVariable(name) : QString();
                value = variable.isNull() ? tr("(undefined)") : variable;
            }
            add(name, value);
        }
        text = items.isEmpty() ? tr("(none)") : items.join(QStringLiteral(", "));
        toolTip = tips.join(QLatin1Char('\n'));
    }
    queueSubmissionDetailsWidget->setSummaryText(tr("<b>Submit to Queue:</b> ")
                                                 + text.toHtmlEscaped());
    queueSubmissionDetailsWidget->setSummaryToolTip(toolTip);
}

// Applies the texts for queue submission or for a direct launch. Queue submission is tested first,
// so it decides the title and the button even when manual launch is configured. A new button text
// also brings its own shortcut, taken from the letter after the ampersand.
void KIVRun::queueMode(bool on)
{
    const KIVConfig *c = config();
    if (on) {
        setWindowTitle(tr("Run (queue submission mode)"));
        runButton->setText(tr("&Submit"));
        // The button for details is shown when a template file is set, as without one there are no
        // variables to edit.
        queueSubmissionDetailsWidget->setDetailButtonVisible(c
                                                             && !c->queueTemplateFile.isEmpty());
        updateTemplateVariablesSummary();
    } else if (isManual()) {
        setWindowTitle(tr("Manual Launch"));
        runButton->setText(tr("&Listen"));
    } else {
        setWindowTitle(tr("Run"));
        runButton->setText(tr("&Run"));
    }
    mpiDetailsWidgetContents->queueModeChanged(on);
    updateTemplateVariablesSummary();
    updateButtons();
}

void KIVRun::onQueueSubmissionDetailsWidgetChecked(bool)
{
    // The state is read from the section and not from the signal's argument, so this and
    // updateQueueMode give the same result.
    queueMode(queueSubmissionDetailsWidget->isChecked());
}

void KIVRun::updateQueueMode()
{
    queueMode(queueSubmissionDetailsWidget->isChecked());
}

bool KIVRun::execTemplateDialog(TemplateDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// The dialog opens with the values entered before. Cancelling returns before the assignment, so
// mTemplateVariables and the summary change together or not at all.
void KIVRun::templateVariablesButton_clicked()
{
    TemplateDialog dialog(nullptr, nullptr, false);
    const KIVConfig *c = config();
    Portal *portal = Portal::getInstance();
    const QString file = c ? c->queueTemplateFile : QString();
    dialog.load(portal ? portal->expandVariables(file) : file);
    dialog.setValues(mTemplateVariables);
    if (!execTemplateDialog(dialog))
        return;
    mTemplateVariables = dialog.getValues();
    updateTemplateVariablesSummary();
}

void KIVRun::optionsPushButton_clicked()
{
    emit optionsRequested(0);
}

void KIVRun::configClicked()
{
    // Unlike optionsPushButton_clicked, this runs updateConfig before the request goes out, so the
    // receiver of the signal acts after the update.
    updateConfig();
    emit optionsRequested(0);
}

void KIVRun::showQueueSettings()
{
    updateConfig();
    // The argument is what sets this request apart from the one in configClicked, which sends 0.
    emit optionsRequested(1);
}

// Three things are needed for group mode: a session that is not single-process, a configuration,
// and an MPI implementation other than the "no MPI" entry. A null configuration gives false.
bool KIVRun::configuredGroupMode(KIVConfig *config)
{
    return !Morphable::isSingleProcessMode() && config
        && config->getMPIVersionInfo().getName() != MPIVersionInfo::NO_MPI_NAME;
}

// Brings the whole dialog in line with the configuration. The order matters: showGroupWidgets
// stores mGroupMode, which updateBriskLaunchOrManualLaunch reads to decide on the MPI check box,
// so that call comes last.
void KIVRun::configChanged()
{
    KIVConfig *c = config();
    mpiDetailsWidgetContents->configChanged();
    const bool group = configuredGroupMode(c);
    // While a program runs, the session keeps the mode it was started with; just the dialog's own
    // widgets follow the new setting.
    if (!mRunning)
        Morphable::setGroupMode(group);
    showGroupWidgets(group);
    // The queue is ticked when it is configured and none of attach, manual launch and noRun is on.
    queueSubmissionDetailsWidget->setChecked(c && c->queueUsed && !c->attachModeEnabled
                                             && !c->manualLaunchModeEnabled && !c->noRun);
    // Called directly because setting a tick to the value it already has need not send a signal,
    // and the texts may have to change all the same, for instance after switching to manual
    // launch.
    queueMode(queueSubmissionDetailsWidget->isChecked());
    updateBriskLaunchOrManualLaunch();
}

void KIVRun::configChanged(const QString &what)
{
    // The other overload handles general changes; this one answers to a single topic and ignores
    // the rest. The configured variables then replace those held by the dialog, including any
    // entered in the template dialog.
    if (what != QLatin1String("queue template variables"))
        return;
    if (const KIVConfig *c = config())
        mTemplateVariables = c->queueTemplateVariables;
    updateTemplateVariablesSummary();
}

// Outside group mode the input file is available at once and the stdin variables are not
// consulted. In group mode the mpirun arguments decide, through scanMPIArguments.
void KIVRun::showGroupWidgets(bool on)
{
    mGroupMode = on;
    if (!on)
        setInputEnabled(true);
    else
        scanMPIArguments(mpiDetailsWidgetContents->getMpirunArguments());
}

void KIVRun::updateBriskLaunchOrManualLaunch()
{
    const bool manual = isManual();
    const bool brisk = isBrisk();
    const bool plain = !manual && !brisk;
    // Re-arms the adjustment in event, so that the next layout request measures the dialog again
    // with the new set of sections.
    mSizeAdjusted = false;
    // The MPI section can be unticked in a plain launch with group mode on. The summary must be
    // refreshed after this line because it depends on whether the check box is in use.
    mpiDetailsWidget->setUseCheckBox(plain && mGroupMode);
    onRuntimeSummaryTextNeedsUpdate();
    if (manual)
        runButton->setWhatsThis(tr("Start listening for connections from %1.")
                                    .arg(QLatin1String(FileName::strixClient)));
    else
        runButton->setWhatsThis(tr("Run and start debugging the program."));
    // Manual and brisk launch both hide these three sections. OpenMP differs: it stays visible in
    // a brisk launch and goes away in a manual one.
    applicationDetailsWidget->setVisible(plain);
    environmentDetailsWidget->setVisible(plain);
    queueSubmissionDetailsWidget->setVisible(plain);
    openmpDetailsWidget->setVisible(!manual);
    updateButtons();
    adjustSize(false);
}

// Sizes the dialog for its usual look: the application, MPI, OpenMP and CUDA sections open and the
// others closed, whatever their real state. Each section is switched to that look, measured and
// switched back. With layoutNow the pending layout is done at once and 20 pixels are added each
// way.
void KIVRun::adjustSize(bool layoutNow)
{
    if (layoutNow) {
        if (layout())
            layout()->activate();
        // The layout has just been activated, so a request still in the queue would merely make
        // event call this method a second time.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
    // A dialog has no window handle until its native window exists, so the primary screen stands
    // in before the first show. The fixed rectangle covers having no screen at all.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    // A hidden dialog leaves the layouts inside its sections as they were
    // when it was last shown (a launch mode that shows other rows changes
    // them meanwhile).
    layOutSections();

    const QMargins margins = verticalLayout->contentsMargins();
    int height = margins.top() + margins.bottom();
    // The widest section as it shows: the scroll area does not pass its
    // contents' width on to the dialog's size hint, nor does the layout
    // count the sections whose width it ignores, and their summaries and
    // options are to read whole all the same.
    int sectionsWidth = 0;
    // A section whose summary wraps is as tall as its lines at the width it
    // will have.
    const QMargins outer = layout() ? layout()->contentsMargins() : QMargins();
    // The width left for a section inside the outer margins, the scroll area's frame and the inner
    // margins. A dialog 800 wide with outer margins of 9, a frame of 1 and inner margins of 0
    // leaves 800 - 18 - 2 = 780.
    const int sectionWidth = qMax(this->width(), sizeHint().width()) - outer.left()
        - outer.right() - 2 * scrollArea->frameWidth() - margins.left() - margins.right();
    const auto sectionHeight = [sectionWidth](const DetailsWidget *section) {
        return section->hasHeightForWidth() ? section->heightForWidth(sectionWidth)
                                            : section->sizeHint().height();
    };
    const QList<DetailsWidget *> sections = scrollArea->findChildren<DetailsWidget *>();
    for (DetailsWidget *section : sections) {
        // isHidden asks whether the section itself was hidden. isVisible would be false for all of
        // them while the dialog is not yet shown, and nothing would be measured.
        if (section->isHidden())
            continue;
        // At construction the derived dialogs have yet to hide and fill
        // their sections.
        if (!layoutNow)
            sectionsWidth = qMax(sectionsWidth, section->sizeHint().width());
        const DetailsWidget::State state = section->state();
        const bool checked = section->isChecked();
        // Blocks the section's signals until the end of this pass, so neither the trial state nor
        // its undoing reaches slots such as growForSections, which would resize the dialog in the
        // middle of the measuring.
        const QSignalBlocker blocker(section);
        const bool opened = section == applicationDetailsWidget || section == mpiDetailsWidget
            || section == openmpDetailsWidget || section == cudaDetailsWidget;
        if (section->useCheckBox())
            section->setChecked(opened);
        section->setState(opened ? DetailsWidget::Expanded : DetailsWidget::Collapsed);
        height += verticalLayout->spacing() + sectionHeight(section);
        if (section->useCheckBox())
            section->setChecked(checked);
        section->setState(state);
    }
    const int extra = layoutNow ? 20 : 0;
    // Sections open beyond those four, and summaries that wrap, need more.
    int h = qMax(height + extra + buttonHorizontalLayout->sizeHint().height(),
                 heightForSections(qMax(this->width(), sizeHint().width())));
    const int highest = available.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // A dialog that the screen cuts scrolls, and its scroll bar takes room
    // from the sections' width.
    const int scrollBar = h > highest
        ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea)
        : 0;
    const int contentsWidth = outer.left() + outer.right() + 2 * scrollArea->frameWidth() + margins.left()
        + margins.right() + sectionsWidth + scrollBar;
    // The limits apply in order: the current width is a floor, the screen caps it, and the minimum
    // size hint has the last word. A wish for 1500 on a screen 1366 wide gives 1366, but a minimum
    // of 1400 would give 1400. The height is limited the same way below.
    int width = qMax(this->width(), qMax(sizeHint().width(), contentsWidth) + extra);
    width = qMin(width, available.width());
    width = qMax(width, minimumSizeHint().width());
    h = qMin(h, highest);
    h = qMax(h, minimumSizeHint().height());
    resize(width, h);
}

void KIVRun::layOutSections()
{
    // Innermost first, so that each section is measured with its rows as
    // they show now rather than as its layout last saw them.
    const QList<QWidget *> inner = scrollAreaWidgetContents->findChildren<QWidget *>();
    // findChildren lists a parent before its children, so walking the list backwards reaches the
    // children first.
    for (auto it = inner.crbegin(); it != inner.crend(); ++it) {
        if (QLayout *innerLayout = (*it)->layout())
            innerLayout->activate();
    }
}

// Height the dialog needs, at the given width, to show the sections without scrolling. It counts
// the sections in their present state, unlike the sum in adjustSize. Margins of 9 and 9, frames of
// 2, contents of 500, a spacing of 6 and buttons of 30 give 556.
int KIVRun::heightForSections(int width) const
{
    const QMargins outer = layout() ? layout()->contentsMargins() : QMargins();
    const int frames = 2 * scrollArea->frameWidth();
    // A width smaller than the margins and frames would turn negative, so it stops at 0.
    const int contentsWidth = qMax(0, width - outer.left() - outer.right() - frames);
    const QWidget *contents = scrollArea->widget();
    if (!contents)
        return 0;
    const int contentsHeight = contents->hasHeightForWidth()
        ? contents->heightForWidth(contentsWidth)
        : contents->sizeHint().height();
    // A layout may report a negative spacing when it has no single value; that must not shorten
    // the result.
    const int spacing = layout() ? qMax(0, layout()->spacing()) : 0;
    return outer.top() + outer.bottom() + frames + contentsHeight + spacing
        + buttonHorizontalLayout->sizeHint().height();
}

// Enlarges a visible dialog after a section was opened or ticked. The height is not reduced when a
// section closes, so the window does not jump back and forth while the user explores the options.
void KIVRun::growForSections()
{
    if (!isVisible())
        return;
    // A section just ticked or opened shows rows that its layout has yet
    // to place (Submit to Queue adds rows to the MPI section too).
    layOutSections();
    QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QWidget *contents = scrollArea->widget();
    if (!screen || !contents)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // Title bar and borders. resize takes the size without them while the frame's position
    // includes them, so they are subtracted from the screen's height here and added again when the
    // bottom edge is checked.
    const int decoration = frame.height() - height();
    const int widest = available.width() - (frame.width() - width());
    const QMargins outer = layout() ? layout()->contentsMargins() : QMargins();
    // Rows wider than the dialog would scroll sideways, and the scroll
    // bar would take the height measured for them: the dialog widens first.
    const int least = contents->minimumSizeHint().width() + 2 * scrollArea->frameWidth()
        + outer.left() + outer.right();
    int newWidth = qMin(qMax(width(), least), widest);
    const int needed = heightForSections(newWidth);
    const int wanted = qMax(height(), qMin(needed, available.height() - decoration));
    if (wanted == height() && newWidth == width())
        return;
    // Downward first; upward only as far as the screen's bottom asks.
    int top = frame.top();
    // QRect::bottom is the last row inside, hence the + 1. On a screen of 1080 rows, a frame top
    // of 400 with a decoration of 30 and a height of 800 ends at 1230, so the top moves to 1080 -
    // 30 - 800 = 250.
    if (top + decoration + wanted > available.bottom() + 1)
        top = qMax(available.top(), available.bottom() + 1 - decoration - wanted);
    // What still does not fit scrolls: the vertical scroll bar's room comes
    // from the screen rather than from the sections' width, when it can.
    if (needed > wanted) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea);
        newWidth = qMin(qMax(newWidth, least + bar), widest);
    }
    resize(newWidth, wanted);
    if (top != frame.top())
        move(frame.left(), top);
}

bool KIVRun::event(QEvent *e)
{
    // The texts are set once; a language change at run time keeps them.
    if (e->type() == QEvent::LanguageChange) {
        e->ignore();
        return true;
    }
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::LayoutRequest && !mSizeAdjusted) {
        // Set before the call because adjustSize resizes the dialog, which can post another layout
        // request; with the flag still false that could repeat without end.
        mSizeAdjusted = true;
        adjustSize(false);
        if (appName->lineEdit())
            appName->lineEdit()->deselect();
    }
    return result;
}

// Hiding, or showing a dialog that is already visible, goes straight to the base class. A real
// opening reads the configuration first and shows the dialog when the portal is connected;
// otherwise it stays hidden, though the button and the focus are still prepared.
void KIVRun::setVisible(bool visible)
{
    if (isVisible() || !visible) {
        QDialog::setVisible(visible);
        return;
    }
    readConfig();
    Portal *portal = Portal::getInstance();
    if (portal && portal->isConnected())
        QDialog::setVisible(true);
    runButton->setDefault(true);
    if (QLineEdit *edit = appName->lineEdit()) {
        edit->setFocus();
        // Puts the cursor behind the last character without selecting, so typing extends the
        // program name instead of replacing it.
        edit->end(false);
    }
}

void KIVRun::showEvent(QShowEvent *e)
{
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the size the user chose.
    if (!e->spontaneous()) {
        // The derived dialogs' sections too.
        for (DetailsWidget *section : scrollArea->findChildren<DetailsWidget *>()) {
            // This runs on each opening, and the unique connection type stops growForSections from
            // being connected again each time.
            connect(section, &DetailsWidget::expanded, this, &KIVRun::growForSections,
                    Qt::UniqueConnection);
            connect(section, &DetailsWidget::checked, this, &KIVRun::growForSections,
                    Qt::UniqueConnection);
        }
        emit showing();
        if (isManual())
            mpiDetailsWidget->setState(DetailsWidget::Expanded);
        // Measuring comes after the signal and the expanding of the MPI section, so changes made
        // by directly connected receivers are included in the size.
        adjustSize(false);
    }
    QDialog::showEvent(e);
}

void KIVRun::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // Minimising the window also sends a hide event, but a spontaneous one, so hiding is not
    // reported for it.
    if (!e->spontaneous())
        emit hiding();
}

void KIVRun::setRunning(bool isRunning)
{
    mRunning = isRunning;
    const bool r = !isRunning;
    // The list type is spelled out because the widgets are of different classes, and a plain
    // braced list could not find a common one.
    for (QWidget *widget : std::initializer_list<QWidget *> {
             appName, selectButton, arguments, environmentVariables, workingDirectory,
             workingDirectoryBrowseButton, numOpenMPThreads, cudaTrackAllocsCheckBox,
             cudaMemCheckCheckBox, applicationDetailsWidget, mpiDetailsWidget,
             openmpDetailsWidget, cudaDetailsWidget, rocmDetailsWidget, intelXeDetailsWidget,
             memoryDebuggingDetailsWidget, queueSubmissionDetailsWidget,
             environmentDetailsWidget, pluginsDetailsWidget})
        widget->setEnabled(r);
    // The input controls are left out of the list above because they depend on more than the
    // running state: mInputEnabled must allow them, and the file name and its browse button also
    // need the box ticked.
    inputFileCheckBox->setEnabled(r && mInputEnabled);
    const bool fileUsable = r && mInputEnabled && inputFileCheckBox->isChecked();
    inputFile->setEnabled(fileUsable);
    inputFileBrowseButton->setEnabled(fileUsable);
    updateButtons();
    pluginView->setEnabled(r);
    noPluginsText->setEnabled(r);
    emit runningStateChanged(isRunning);
    // mAboutToRun keeps the run button off, so the buttons have to be updated again after it is
    // cleared.
    mAboutToRun = false;
    updateButtons();
}

// Shares the whole path of a started program, including mRunning and the runningStateChanged
// signal, rather than just greying out the controls.
void KIVRun::disable()
{
    setRunning(true);
}

void KIVRun::setRunningFalse()
{
    if (mAutoRestart) {
        // Cleared first, so one request gives one restart. The queued call starts run from the
        // event loop after the current handler has returned, and the dialog is neither re-enabled
        // nor hidden in between.
        mAutoRestart = false;
        QMetaObject::invokeMethod(this, "run", Qt::QueuedConnection);
        return;
    }
    setRunning(false);
    hide();
}

void KIVRun::updateButtons()
{
    const KIVConfig *c = config();
    // An unticked queue section needs no submit command. A ticked one blocks the run button until
    // a command is configured, and the section's extra text tells the user why.
    const bool queueReady =
        !queueSubmissionDetailsWidget->isChecked() || (c && !c->queueSubmitCommand.isEmpty());
    queueSubmissionDetailsWidget->setAdditionalSummaryText(
        queueReady ? QString() : tr("You must configure your queue before submitting a job."));
    // In a brisk launch the mpirun command line can name the program itself, so it may stand in
    // for an empty application field.
    const bool commandGiven =
        isBrisk() && !mpiDetailsWidgetContents->getMpirunCommand().trimmed().isEmpty();
    // Blanks name no program.
    const bool programGiven = !appName->currentText().trimmed().isEmpty();
    // One of three sources must give something to start: manual launch, a program name or a brisk
    // command. A program already running, a start under way or an unready queue each overrule
    // that.
    runButton->setEnabled((isManual() || programGiven || commandGiven) && !mRunning && queueReady
                          && !mAboutToRun);
}

void KIVRun::showMessage(const QString &message, const QString &helpLink)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The Help button appears just when there is a page to open, so launchAssistant is not sent
    // with an empty link from here.
    if (!helpLink.isEmpty())
        buttons |= QMessageBox::Help;
    if (QMessageBox::warning(this, friendlyName(), message, buttons) == QMessageBox::Help)
        emit launchAssistant(helpLink);
}

void KIVRun::helpPushButton_clicked()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    if (!isManual()) {
        emit launchAssistant(tool ? tool->getRunHelpPage() : QString());
        return;
    }
    const QString client = QLatin1String(FileName::strixClient);
    Portal *portal = Portal::getInstance();
    const QString clientPath =
        QDir(portal ? portal->kivPath() : QString()).filePath(QStringLiteral("bin/") + client);
    // The placeholders are filled in the first piece alone, and the client's path is joined on
    // afterwards. A percent sign in the installation path is therefore not mistaken for a
    // placeholder.
    const QString text =
        tr("The Manual Launch feature allows you to debug multi-process and multi-executable "
           "programs.<br><br>The programs need not be MPI programs: they may use another "
           "parallel framework, or be the client and the server of one client/server "
           "application, debugged in the same %2 session. Start each program by hand with the "
           "<tt>%1</tt> command, as you would with a scalar debugger such as gdb; several "
           "processes can be debugged at once in the same %2 session, and each program shows "
           "up as a new process in the %2 window.<br><br>Start your program(s) using the "
           "command line below:<br><br><tt>")
            .arg(client, friendlyName())
        + clientPath
        + tr(" PROGRAM</tt><br><br>Replace <tt>PROGRAM</tt> with the path to your "
             "program.<br><br>You can start several different executables, for example a client "
             "and a server program.<br><br>You may continue to launch extra programs after your "
             "initial program(s) have started and they will be added to your debugging "
             "session.");
    QMessageBox::information(this, tr("Manual Launch Help"), text, QMessageBox::Ok);
}
