// What happens between pressing Run and run(): the stop location, the
// ranks, the program file, GPU kinds, OpenMP, the memory-debugging library,
// MPI and the queue template, each a stop or a question.
#include "common/config/kivconfig.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "common/launch/portalutils.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/run/templatedialog.h"
#include "common/run/templatefillertags.h"
#include "common/run/templateparser.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/filename.h"
#include "common/utils/htmlutil.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/offlinesupport.h"
#include "gui-util/detailswidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextEdit>

namespace {

// The messages put this in front of flag names that the code itself passes to suiteEnvFlag without
// a prefix, so the user reads the full variable name to set.
QString prefix()
{
    return QLatin1String(FileName::suiteEnvVarPrefix);
}

// The launchers that belong on PATH, not in a box of the dialog.
const QRegularExpression &launcherPattern()
{
    // Built once, on the first call. The word boundaries let a path match, so "/opt/mpi/bin/mpirun
    // -v" yields "mpirun", while "mpirun_rsh" does not match because the underscore counts as a
    // word character. Capture 0 is the bare launcher name that the messages quote.
    static const QRegularExpression pattern(
        QStringLiteral("\\b(mpirun|scrun|mprun|aprun|prun|srun|poe)\\b"));
    return pattern;
}

// A plain character search: a quoted or escaped angle bracket counts as well.
bool hasRedirection(const QString &text)
{
    return text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>'));
}

} // namespace

// Qt keeps override cursors on a stack, so each push needs exactly one pop. The mBusy guard makes
// repeated calls harmless: setBusy(true) twice pushes one cursor, and one setBusy(false) removes
// it. The checks can therefore call this on any path without counting.
void KIVRun::setBusy(bool busy)
{
    if (busy == mBusy)
        return;
    mBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QApplication::restoreOverrideCursor();
}

int KIVRun::askMessage(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, friendlyName(), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    // Escape and closing the box both return No, so a question that is dismissed never starts a
    // run.
    box.setEscapeButton(QMessageBox::No);
    return box.exec();
}

// The normal cursor comes back while the question is open, and the busy one returns only after
// Yes. On any other answer stopRun has already been called, so a caller just returns.
bool KIVRun::ask(const QString &text)
{
    setBusy(false);
    if (askMessage(text) != QMessageBox::Yes) {
        stopRun();
        return false;
    }
    setBusy(true);
    return true;
}

// Undoes what the start has set up so far: the cursor and the about-to-run flag. The flag is
// cleared before updateButtons so that the buttons are refreshed for the new state. Calling it
// when the cursor is already normal does no harm.
void KIVRun::stopRun()
{
    setBusy(false);
    mAboutToRun = false;
    updateButtons();
}

void KIVRun::setAboutToRun(bool aboutToRun)
{
    mAboutToRun = aboutToRun;
    updateButtons();
}

void KIVRun::runClicked0()
{
    mAboutToRun = true;
    updateButtons();
    // Queued, so the click handler returns first and the checks, with their nested dialogs and
    // file queries, start from the event loop.
    QMetaObject::invokeMethod(this, &KIVRun::runClicked, Qt::QueuedConnection);
}

// The file name goes into the markup as given, so callers pass text already made fit for HTML, as
// runClicked does with HtmlUtil::h. Both values go into a single arg() call, which keeps a "%2"
// inside a file name from being replaced. With no current tool the application name stands in.
QString KIVRun::maybeScriptQuestion(const QString &file)
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tr("<p>The file \"<tt>%1</tt>\" looks like a script rather than a binary "
              "executable.</p><p>%2 may be unable to start this application.</p><p>Do you want "
              "to start anyway?")
        .arg(file, tool ? tool->getFriendlyName() : QCoreApplication::applicationName());
}

// The result is the reverse of ask(): true means the start was stopped and the caller must return,
// false means go on. The kind also builds the variable name, so its upper-case form has to match
// the flag tested by the autodetect methods: "ROCm" gives NO_ROCM_AUTODETECT and "Xe" gives
// NO_XE_AUTODETECT.
bool KIVRun::gpuWarningMessage(const QString &file, const QString &kind)
{
    setBusy(false);
    const QString text =
        tr("<p>The file \"<tt>%1</tt>\" does not appear to be a %2 program.</p><p>Try "
           "unchecking the %2 check box.</p><p>Do you want to start anyway?</p><p><small>Set the "
           "<tt>%3NO_%4_AUTODETECT</tt> environment variable to suppress this "
           "warning.</small></p>")
            .arg(file, kind, prefix(), kind.toUpper());
    if (askMessage(text) == QMessageBox::Yes) {
        setBusy(true);
        return false;
    }
    stopRun();
    return true;
}

bool KIVRun::autodetectCuda() const
{
    return !suiteEnvFlag("NO_CUDA_AUTODETECT");
}

bool KIVRun::autodetectRocm() const
{
    return !suiteEnvFlag("NO_ROCM_AUTODETECT");
}

bool KIVRun::autodetectIntelXe() const
{
    return !suiteEnvFlag("NO_XE_AUTODETECT");
}

// A kind counts as selected when its section is ticked now or the stored configuration enables it;
// the two can differ until updateConfig runs. Any word other than "CUDA" and "ROCm" is taken as
// Intel Xe, so a new kind needs its own branch above the last line.
bool KIVRun::isSelected(const QString &kind) const
{
    const KIVConfig *c = KIVConfig::getInstance();
    if (kind == QLatin1String("CUDA"))
        return cudaDetailsWidget->isChecked() || (c && c->isCudaEnabled());
    if (kind == QLatin1String("ROCm"))
        return rocmDetailsWidget->isChecked() || (c && c->isRocmEnabled());
    return intelXeDetailsWidget->isChecked() || (c && c->isIntelXeEnabled());
}

// Returns the detected kind first and the selected one second, or an empty list. For a CUDA
// program with ROCm ticked the result is {CUDA, ROCm}. A selected kind that the program also
// contains is no mismatch. The first detected kind whose autodetection is on decides the branch,
// in the order CUDA, ROCm, Xe, and the later branches are then not looked at.
QStringList KIVRun::detectedAndSelectdGpuMismatch() const
{
    const FrontendApplicationProperties &p = *mAppProperties;
    const QString cuda = QStringLiteral("CUDA");
    const QString rocm = QStringLiteral("ROCm");
    const QString xe = QStringLiteral("Xe");
    if (p.isCudaApplication() && autodetectCuda()) {
        if (!p.isRocmApplication() && isSelected(rocm))
            return {cuda, rocm};
        if (!p.isIntelXeApplication() && isSelected(xe))
            return {cuda, xe};
    } else if (p.isRocmApplication() && autodetectRocm()) {
        if (!p.isCudaApplication() && isSelected(cuda))
            return {rocm, cuda};
        if (!p.isIntelXeApplication() && isSelected(xe))
            return {rocm, xe};
    } else if (p.isIntelXeApplication() && autodetectIntelXe()) {
        if (!p.isCudaApplication() && isSelected(cuda))
            return {xe, cuda};
        if (!p.isRocmApplication() && isSelected(rocm))
            return {xe, rocm};
    }
    return {};
}

QStringList KIVRun::warnOnTwoGpusDetected() const
{
    const FrontendApplicationProperties &p = *mAppProperties;
    struct Kind
    {
        bool is;
        bool autodetect;
        // The word is what the user reads, while selectWord is the key given to isSelected; they
        // differ for Intel Xe.
        QString word;
        QString selectWord;
    };
    const Kind cuda {p.isCudaApplication(), autodetectCuda(), QStringLiteral("CUDA"),
                     QStringLiteral("CUDA")};
    const Kind rocm {p.isRocmApplication(), autodetectRocm(), QStringLiteral("ROCm"),
                     QStringLiteral("ROCm")};
    const Kind xe {p.isIntelXeApplication(), autodetectIntelXe(), QStringLiteral("Intel Xe"),
                   QStringLiteral("Xe")};
    // Both kinds must be detected with autodetection on, and neither may be selected: once one of
    // the two is chosen, there is nothing left to ask about that pair.
    const auto qualifies = [this](const Kind &a, const Kind &b) {
        return a.is && b.is && a.autodetect && b.autodetect && !isSelected(a.selectWord)
            && !isSelected(b.selectWord);
    };
    // The first pair that qualifies wins, so a program of all three kinds with none selected is
    // reported as CUDA and ROCm.
    for (const auto &pair : {std::make_pair(&cuda, &rocm), std::make_pair(&rocm, &xe),
                             std::make_pair(&cuda, &xe)}) {
        if (qualifies(*pair.first, *pair.second))
            return {pair.first->word, pair.second->word};
    }
    return {};
}

// Returns false after showing a message, with no option to go on. It leaves the cursor and the
// about-to-run flag alone, so the caller has to call stopRun. The two cases are a linked library
// with memory debugging off, and memory debugging on with neither a linked library nor a preload
// set.
bool KIVRun::checkApplicationProperties(const ApplicationProperties &properties,
                                        const QString &application)
{
    if (suiteEnvFlag("NO_MEMDEBUG_AUTODETECT"))
        return true;
    const QString name = HtmlUtil::tt(QFileInfo(application).fileName());
    KIVConfig *c = KIVConfig::getInstance();
    if (!memoryDebuggingDetailsWidget->isChecked() && properties.memoryDebuggingLinked) {
        showMessage(tr("<p>The application \"%1\" appears to be linked to a KIV memory debugging "
                       "library.</p><p>Memory Debugging should be enabled in order for it to "
                       "function correctly.</p><p><small>Set the "
                       "<tt>%2NO_MEMDEBUG_AUTODETECT</tt> environment variable to suppress this "
                       "warning.</small></p>")
                        .arg(name, prefix()),
                    QString());
        return false;
    }
    // A non-empty preload setting is enough to pass, since the library then need not be linked.
    // Without a configuration this case is skipped.
    if (memoryDebuggingDetailsWidget->isChecked() && !properties.memoryDebuggingLinked && c
        && c->getMemoryDebuggingPreload().isEmpty()) {
        // Changes just the advice in the text; the start stops either way.
        const bool canPreload =
            c->getMPIVersionInfo().canPreload(MPIVersionInfo::MemoryDebuggingLibrary);
        QString text = tr("<p>You are attempting to run \"%1\" with memory debugging enabled but "
                          "it does not appear to be linked with the KIV memory debugging "
                          "library.<p>")
                           .arg(name);
        text += canPreload ? tr("<p>Please enable preloading in the memory debugging options, or "
                                "link your program with the KIV memory debugging library to "
                                "continue.")
                           : tr("<p>Please link your program with the KIV memory debugging "
                                "library to continue.");
        text += tr("<p><small>Set the <tt>%1NO_MEMDEBUG_AUTODETECT</tt> environment variable to "
                   "suppress this warning.</small></p>")
                    .arg(prefix());
        showMessage(text, QStringLiteral("kiv/memory_debugging_kiv/"
                                         "memory_debugging_options.html#memory-debugging-options"));
        return false;
    }
    return true;
}

// Collects values for the tags the queue template requires and opens the parameters dialog if one
// is still missing. A false result leaves the busy cursor off and the about-to-run flag set, and
// runClicked then calls stopRun. With submission unticked or no template file set there is nothing
// to check.
bool KIVRun::checkTemplateVariables(KIVConfig &config)
{
    if (!queueSubmissionDetailsWidget->isChecked())
        return true;
    Portal *portal = Portal::getInstance();
    const QString file = portal ? portal->expandVariables(config.queueTemplateFile)
                                : config.queueTemplateFile;
    if (file.isEmpty())
        return true;
    TemplateParser parser;
    if (!parser.load(file)) {
        setBusy(false);
        const bool yes = askMessage(tr("The submission template file \"%1\" could not be "
                                       "found.\nDo you want to try starting anyway?")
                                        .arg(file))
            == QMessageBox::Yes;
        // Yes goes on without any tag check, as there is no template to read tags from.
        if (yes)
            setBusy(true);
        return yes;
    }
    QStringList required = parser.getRequiredTags();
    const QMap<QString, QString> defaults = parser.getDefaults();
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // A value already in the map wins over the template's default, so earlier entries survive.
        // The test is for the key, not the text: a tag stored with an empty value keeps it and is
        // treated as missing below.
        if (!mTemplateVariables.contains(it.key()))
            mTemplateVariables.insert(it.key(), it.value());
    }
    const QStringList filled = TemplateFillerTags::getSupportedTags();
    QString missing;
    for (const QString &name : required) {
        // A tag is settled by a non-empty value in the map or by being one of the supported tags
        // that TemplateFillerTags lists.
        if (!mTemplateVariables.value(name).isEmpty() || filled.contains(name))
            continue;
        // The last source is the environment as the portal sees it. Just a null result counts as
        // unset, so an empty but non-null value passes. Without a portal the tag is missing.
        if (!portal || portal->getEnvironmentVariable(name).isNull()) {
            missing = name;
            // One missing name is enough, because it serves to open the dialog and to place the
            // focus; the user can fill in the others there.
            break;
        }
    }
    if (missing.isEmpty())
        return true;
    TemplateDialog dialog(nullptr, nullptr, false);
    dialog.load(file);
    dialog.setValues(mTemplateVariables);
    dialog.setFocus(missing);
    setBusy(false);
    if (!execTemplateDialog(dialog))
        return false;
    setBusy(true);
    // The dialog's values replace the whole map, and happens only on acceptance. After a cancel
    // the map still holds the defaults merged above.
    mTemplateVariables = dialog.getValues();
    updateTemplateVariablesSummary();
    return true;
}

// Stores the entries of a start that passed its checks. The application and arguments arrive with
// their variables expanded, so the lists hold the expanded text while the boxes keep what they
// showed.
void KIVRun::addRecentlyUsed(const QString &application, const QString &argumentText)
{
    KIVConfig *c = KIVConfig::getInstance();
    if (!c)
        return;
    const auto add = [](QComboBox *box, RecentlyUsedItemsModel *model, const QString &item) {
        if (!model)
            return;
        // Adding to the model can change what the box displays, so its text is saved first and put
        // back afterwards.
        const QString text = box->currentText();
        model->addItem(item);
        box->setEditText(text);
    };
    {
        // Keeps the brief text changes from reaching whatever listens to the application box.
        const QSignalBlocker blocker(appName);
        add(appName, c->getRecentlyUsedExecutables(), application);
    }
    // Read before the model changes, for the same reason as the box text above; the MPI widget
    // takes it back through its own setter.
    const QString mpiArguments = mpiDetailsWidgetContents->getMpirunArguments();
    add(arguments, c->getRecentlyUsedArguments(), argumentText);
    if (RecentlyUsedItemsModel *model = c->getRecentlyUsedMpiArguments()) {
        model->addItem(mpiArguments);
        mpiDetailsWidgetContents->setMpiArguments(mpiArguments);
    }
    add(inputFile, c->getRecentlyUsedInputFiles(), inputFile->currentText());
    add(workingDirectory, c->getRecentlyUsedWorkingDirectories(), workingDirectory->currentText());
}

// Builds the text and nothing more: the caller asks it and changes the stop location. The local tr
// hides the class's own, which would look the strings up under a different context.
QString KIVRun::createStopLocationWarning(KIVConfig &config)
{
    // Translated under the main window's logic, which asks it too.
    const auto tr = [](const char *text) { return QCoreApplication::translate("MainGUI", text); };
    QString text = tr("<p>%1 launch does not support <tt>--start-at-main</tt>.</p>")
                       .arg(config.getMPIVersionInfo().getDisplayName());
    text += OfflineSupport::isOffline()
        ? tr("<p>Try running again without <tt>--start-at-main</tt>.</p>")
        : tr("<p>Would you like to continue without it?</p>");
    return text;
}

// Runs the checks in order, from cheap ones on the dialog to those that query the host. Every way
// out before run() must go through stopRun, directly or by way of ask() or gpuWarningMessage(), or
// the busy cursor and the about-to-run state would stay. A successful way out calls updateConfig,
// restores the cursor and then emits run(), leaving mAboutToRun set.
void KIVRun::runClicked()
{
    Portal *portal = Portal::getInstance();
    KIVConfig *c = KIVConfig::getInstance();
    // Nothing can start without a host; the button is offered again.
    if (!portal || !portal->isConnected() || !c) {
        stopRun();
        return;
    }
    mAboutToRun = true;
    updateButtons();
    // Silences the questions and the checks grouped with them. Wrong ranks and an unfinished queue
    // template still stop the start.
    const bool quiet = suiteEnvFlag("NO_RUN_WARNINGS");

    if (!quiet && !c->manualLaunchModeEnabled && !c->isStopLocationValid()) {
        if (!ask(createStopLocationWarning(*c)))
            return;
        // After Yes the stop moves to MPI initialisation, so the checks further down already see
        // the new location.
        c->setStopLocation(StopAtMpiInit);
    }

    // Leaves before the ranks and the program file are looked at. The cursor is reset because a
    // Yes to the question above has turned it on.
    if (c->briskLaunchMode) {
        updateConfig();
        setBusy(false);
        emit run();
        return;
    }

    // A stop, not a question, and it comes before the manual launch branch, so that mode is held
    // to valid ranks too.
    if (mpiDetailsWidgetContents->invalidRanksSelected()) {
        showMessage(tr("<p>The selected ranks to profile are wrong.</p><p>When the set of ranks "
                       "is correct, the background of the widget is green.</p>"),
                    QString());
        stopRun();
        return;
    }

    setBusy(true);
    // Manual launch skips the program, GPU, MPI and template checks, and adds nothing to the
    // recently used lists.
    if (c->manualLaunchModeEnabled) {
        updateConfig();
        setBusy(false);
        emit run();
        return;
    }

    // The program file on the host that runs the job.
    QString application = portal->expandVariables(appName->currentText());
    const QString argumentText = portal->expandVariables(arguments->currentText());
    RemoteFileInfo info = portal->getFileInfo(application);
    // A name that is missing or is a directory gets a second chance through the path checker. If
    // that fails, the first result stays and picks the question below.
    if (!info.exists || info.isDir) {
        const RemotePathChecker found = portal->getPathChecker(application);
        if (found.succeeded())
            info = portal->getFileInfo(found.getPath());
    }
    // Made from the name before it is turned into an absolute path, so the questions show what the
    // user entered, with variables expanded.
    const QString file = HtmlUtil::h(application, true);
    const QString tool = friendlyName();
    // Set just for an executable that is not taken for a script. Missing files, directories and
    // scripts can still be started after a Yes, but they are not probed, and checks that need a
    // fresh probe are skipped for them.
    bool probe = false;
    if (!info.exists) {
        if (!quiet
            && !ask(tr("<p>The file \"<tt>%1</tt>\" does not exist on this machine. If the "
                       "executable is in your PATH rather than relative to the current working "
                       "directory, you will need to specify the full path</p><p>%2 may be unable "
                       "to start this application unless it exists on the nodes.</p><p>Do you "
                       "want to start anyway?</p>")
                        .arg(file, tool)))
            return;
    } else if (info.isDir) {
        if (!quiet
            && !ask(tr("<p>The file \"<tt>%1</tt>\" is a directory on this machine.<p>%2 may be "
                       "unable to start this application unless it exists as a file on the "
                       "nodes.<p>Do you want to start anyway?")
                        .arg(file, tool)))
            return;
    } else if (info.isExecutable) {
        // Only a definite yes makes it a script. If the portal offers no utils, the file is
        // handled as a binary and probed.
        const bool script = portal->utils() && portal->utils()->isScript(application).isTrue();
        if (script) {
            if (!quiet && !ask(maybeScriptQuestion(file)))
                return;
        } else {
            // The box is rewritten only if expansion changed nothing. Typing "./prog" turns into
            // the absolute path, while "$HOME/prog" stays as typed, so the variable is not lost.
            if (appName->currentText() == application) {
                const QSignalBlocker blocker(appName);
                appName->setEditText(info.absoluteFilePath);
            }
            // From here on the absolute path is used for the probe, the later checks and the
            // recently used list.
            application = info.absoluteFilePath;
            probe = true;
        }
    } else if (!quiet
               && !ask(tr("<p>The file \"<tt>%1</tt>\" is not executable on this machine.</p>"
                          "<p>%2 may be unable to start this application unless it exists as a "
                          "file on the nodes.</p><p>Do you want to start anyway?</p>")
                           .arg(file, tool))) {
        return;
    }

    setCursor(Qt::BusyCursor);
    const bool probed = probe && mAppProperties->probeApplicationProperties(application);
    const MPIVersionInfo mpi = c->getMPIVersionInfo();
    unsetCursor();

    if (!quiet) {
        const QStringList mismatch = detectedAndSelectdGpuMismatch();
        // The list holds the detected kind first, so the arguments are swapped: {CUDA, ROCm} reads
        // "You selected ROCm debugging, but the application is CUDA".
        if (!mismatch.isEmpty()
            && !ask(tr("<p>You selected %1 debugging, but the application is %2.</p><p>Do you "
                       "want to start anyway?</p>")
                        .arg(mismatch.value(1), mismatch.value(0))))
            return;
    }

    if (!quiet) {
        const QStringList both = warnOnTwoGpusDetected();
        if (!both.isEmpty()
            && !ask(tr("<p>GPU debugging is disabled because the application is both %1 and "
                       "%2</p><p>Select %1 or %2 in the Run dialog to activate GPU "
                       "debugging.</p><p>Do you want to continue without GPU debugging?</p>")
                        .arg(both.value(0), both.value(1))))
            return;
        if (probed) {
            const FrontendApplicationProperties &p = *mAppProperties;
            if (isCudaEnabled()) {
                // The order matters: gpuWarningMessage opens a dialog, so it comes last and is
                // reached only when the mismatch is established.
                if (autodetectCuda() && !p.isCudaApplication()
                    && gpuWarningMessage(file, QStringLiteral("CUDA")))
                    return;
                // The C++ library is recognised by a preload name ending in "cxx"; an empty name
                // fails the test and leads to the question. It is not asked when this MPI cannot
                // preload the library, since the advice would be of no use.
                if (memoryDebuggingDetailsWidget->isChecked()
                    && !c->getMemoryDebuggingPreload().endsWith(QLatin1String("cxx"))
                    && mpi.canPreload(MPIVersionInfo::MemoryDebuggingLibrary)
                    && !ask(tr("<p>To perform memory debugging on a CUDA program a C++ memory "
                               "debugging library must be preloaded.</p><p>Try setting the "
                               "preload in the memory debugging options.</p><p>Do you want to "
                               "start anyway?</p>")))
                    return;
            }
            if (isRocmEnabled() && autodetectRocm() && !p.isRocmApplication()
                && gpuWarningMessage(file, QStringLiteral("ROCm")))
                return;
            if (isIntelXeEnabled() && autodetectIntelXe() && !p.isIntelXeApplication()
                && gpuWarningMessage(file, QStringLiteral("Xe")))
                return;
            // No question when the section is hidden or unticked, or when OMP_NUM_THREADS is
            // present in this process's environment, even with an empty value. The text is plain,
            // with line breaks and no markup, so it takes the raw path and not the HTML form.
            if (!openmpDetailsWidget->isHidden() && openmpDetailsWidget->isChecked()
                && !qEnvironmentVariableIsSet("OMP_NUM_THREADS")
                && !suiteEnvFlag("NO_OPENMP_AUTODETECT") && !p.isOpenMPApplication()
                && !ask(tr("The file \"%1\" does not appear to be an OpenMP program.\nTry "
                           "unchecking the OpenMP check box.\nDo you want to start anyway?\n\n"
                           "Set the %2NO_OPENMP_AUTODETECT environment variable to suppress "
                           "this warning.")
                            .arg(application, prefix())))
                return;
            // checkApplicationProperties shows its message without touching the cursor, so the
            // busy one is taken off around the call.
            setBusy(false);
            if (!checkApplicationProperties(*p.propertiesPointer, application)) {
                stopRun();
                return;
            }
            setBusy(true);
            if (!suiteEnvFlag("NO_MPI_AUTODETECT") && !Morphable::isSingleProcessMode()
                && p.isMPIApplication() && !mpiDetailsWidget->isChecked()
                && !ask(tr("<p>The file \"<tt>%1</tt>\" is an MPI program.</p><p>Try checking "
                           "the MPI check box</p><p>Do you want to start anyway?</p><p><small>Set "
                           "the <tt>%2NO_MPI_AUTODETECT</tt> environment variable to suppress "
                           "this warning.</small></p>")
                            .arg(file, prefix())))
                return;
        }
    }

    // These checks apply when the run really goes through MPI. The wording tests on the boxes need
    // no probe; the first question does.
    if (!Morphable::isSingleProcessMode() && mpi.isMPI() && mpiDetailsWidget->isChecked()
        && c->getStopLocation() != StopAtMain && !quiet) {
        // Programs whose file name GuiUtil::maybeHidesMpi recognises are let through, as the
        // probe's negative answer is not conclusive for them.
        if (probed && !suiteEnvFlag("NO_MPI_AUTODETECT") && !mAppProperties->isMPIApplication()
            && !GuiUtil::maybeHidesMpi(info.fileName)
            && !ask(tr("<p>The file \"<tt>%1</tt>\" does not appear to be an MPI program.</p>"
                       "<p>Try unchecking the MPI check box</p><p>Do you want to start "
                       "anyway?</p><p><small>Set the <tt>%2NO_MPI_AUTODETECT</tt> environment "
                       "variable to suppress this warning.</small></p>")
                        .arg(file, prefix())))
            return;
        const QString mpiArguments =
            portal->expandVariables(mpiDetailsWidgetContents->getMpirunArguments());
        const QString label = HtmlUtil::h(mpiDetailsWidgetContents->getMpiArgumentsLabelText(),
                                          true);
        QStringList problems;
        // An MPMD command line gives each program its own process count, so a count there is
        // expected and not reported.
        if (mpi.argumentsSpecifyNumberOfProcesses(mpiArguments)
            && !mpi.argumentsAreMPMD(mpiArguments))
            problems << tr("<p>The <i>%1</i> box should not specify the number of processes.</p>"
                           "<p>Instead specify the number of processes in the <i>Number Of "
                           "processes</i> box.</p>")
                            .arg(label);
        if (mpi.argumentsSpecifyNumberOfProcesses(application))
            problems << tr("<p>The <i>Application</i> box should not specify the number of "
                           "processes.</p><p>Instead specify the number of processes in the "
                           "<i>Number Of processes</i> box.</p>");
        const QRegularExpressionMatch inArguments = launcherPattern().match(mpiArguments);
        if (inArguments.hasMatch())
            problems << tr("<p>The <i>%1</i> box should not contain the path to <tt>%2</tt>.</p>"
                           "<p>Instead <tt>%2</tt> should be in your <tt>PATH</tt>.</p>")
                            .arg(label, inArguments.captured(0));
        // The whole absolute path is searched, so a directory called "srun" matches as well as a
        // file of that name.
        const QRegularExpressionMatch inApplication = launcherPattern().match(application);
        if (inApplication.hasMatch())
            problems << tr("<p>The <i>Application</i> box should not contain the path to "
                           "<tt>%1</tt>.</p><p>Instead <tt>%1</tt> should be in your "
                           "<tt>PATH</tt>.</p>")
                            .arg(inApplication.captured(0));
        if (hasRedirection(mpiArguments))
            problems << tr("<p>The <i>%1</i> box should not contain redirection symbols (i.e. "
                           "<tt>&lt;</tt> and <tt>&gt;</tt>).</p><p>Instead specify a name file "
                           "in the <i>stdin file</i> box.</p>")
                            .arg(label);
        if (hasRedirection(argumentText))
            problems << tr("<p>The <i>Arguments</i> box should not contain redirection symbols "
                           "(i.e. <tt>&lt;</tt> and <tt>&gt;</tt>).</p><p>Instead specify a "
                           "file name in the <i>stdin file</i> box.</p>");
        if (hasRedirection(application))
            problems << tr("<p>The <i>Application</i> box should not contain redirection symbols "
                           "(i.e. <tt>&lt;</tt> and <tt>&gt;</tt>).</p><p>Instead specify a "
                           "file name in the <i>stdin file</i> box.</p>");
        // All findings are put together into one question, so a single Yes accepts every one of
        // them.
        if (!problems.isEmpty()
            && !ask(problems.join(QLatin1Char('\n'))
                    + tr("<p>Do you want to start anyway?</p>")))
            return;
    }

    // Comes last, so the parameters dialog appears only for a start that nothing else has stopped.
    if (!checkTemplateVariables(*c)) {
        stopRun();
        return;
    }

    // Runs before updateConfig: the boxes have their own text back by the time the fields are
    // stored.
    addRecentlyUsed(application, argumentText);
    updateConfig();
    setBusy(false);
    // Emitted after the settings are stored and the cursor is restored, so receivers find both in
    // their final state.
    emit run();
}
