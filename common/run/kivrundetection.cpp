// Presetting the run dialog from the program chosen, deciding whether its
// own standard-input file may be used, and filling it from named
// properties.
#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "debugger/session/morphable.h"
#include "common/portal/portal.h"
#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "common/startup/branding.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"
#include "common/run/pluginselector.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/logbook/offlinesupport.h"
#include "gui-util/detailswidget.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// "auto" while unset, "no" for a false word, "yes" for anything else.
QString forceMpi()
{
    // The comparison is made in lower case, so OFF and off both give "no", while 1 gives "yes".
    // With "auto" the choice passes to the "mpi" property in initFromProperties.
    const QString value = suiteEnvText("FORCE_MPI");
    if (value.isNull())
        return QStringLiteral("auto");
    static const QStringList falseWords {QStringLiteral("no"), QStringLiteral("off"),
                                         QStringLiteral("disable"), QStringLiteral("disabled"),
                                         QStringLiteral("0")};
    return falseWords.contains(value.toLower()) ? QStringLiteral("no") : QStringLiteral("yes");
}

} // namespace

// Returns false when the name cannot be taken for a runnable binary, and then no section is
// touched. True covers three outcomes: nothing to detect, a probe that failed, and a probe whose
// results set the sections. A true result therefore does not prove that the program was examined.
bool KIVRun::checkParams()
{
    const QString text = appName->currentText();
    if (text.isEmpty())
        return false;
    Portal *portal = Portal::getInstance();
    if (!portal)
        return false;
    const QString path = portal->expandVariables(text);
    const RemoteFileInfo info = portal->getFileInfo(path);
    if (!info.exists || !info.isExecutable || info.isDir)
        return false;
    // What a script or numactl is linked with tells nothing about the program it goes on to start,
    // so both leave the sections as the user set them.
    if (portal->utils() && portal->utils()->isScript(path).isTrue())
        return false;
    // The pattern is tied to the end of the name alone: "numactl" matches with or without a
    // directory before it, "numactl.sh" does not.
    static const QRegularExpression numactl(QStringLiteral("numactl$"));
    if (numactl.match(info.fileName).hasMatch())
        return false;

    // The configuration may be missing. mpi then keeps its default-constructed value, and the
    // tests below still have an object to ask.
    KIVConfig *c = KIVConfig::getInstance();
    MPIVersionInfo mpi;
    if (c)
        mpi = c->getMPIVersionInfo();
    // The MPI section is left alone unless four things hold: the switch is unset, the session is
    // not single-process, the configured implementation is MPI or UPC, and manual launch is off.
    const bool detectMpi = !suiteEnvFlag("NO_MPI_AUTODETECT") && !Morphable::isSingleProcessMode()
        && (mpi.isMPI() || mpi.isUPC()) && !(c && c->manualLaunchModeEnabled);
    const bool detectCuda = autodetectCuda();
    const bool detectRocm = autodetectRocm();
    const bool detectXe = autodetectIntelXe();
    const bool detectMemory = !suiteEnvFlag("NO_MEMDEBUG_AUTODETECT");
    const bool detectOpenMP = !suiteEnvFlag("NO_OPENMP_AUTODETECT");
    // Probing is the costly step, hence the busy cursor below, so it is skipped when no section
    // could change as a result.
    if (!(detectMpi || detectCuda || detectRocm || detectXe || detectMemory || detectOpenMP))
        return true;

    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    const bool valid = mAppProperties->probeApplicationProperties(text);
    // Override cursors stack, so each set needs its restore. It stands before the test of the
    // result so that a failed probe also gives the normal cursor back.
    QApplication::restoreOverrideCursor();
    if (!valid)
        return true;

    const FrontendApplicationProperties &p = *mAppProperties;
    if (detectMpi)
        mpiDetailsWidget->setChecked(p.isMPIApplication());
    // These flags join the switch with the finding. For a program that is both CUDA and ROCm with
    // both detections on, each flag vetoes the other section and both end unticked. With ROCm
    // detection off, rocm is false, so CUDA is ticked and the ROCm section is not touched.
    const bool cuda = detectCuda && p.isCudaApplication();
    const bool rocm = detectRocm && p.isRocmApplication();
    const bool xe = detectXe && p.isIntelXeApplication();
    // A program of two detected kinds gets neither section.
    if (detectCuda)
        cudaDetailsWidget->setChecked(p.isCudaApplication() && !rocm && !xe);
    if (detectRocm)
        rocmDetailsWidget->setChecked(p.isRocmApplication() && !cuda && !xe);
    if (detectXe)
        intelXeDetailsWidget->setChecked(p.isIntelXeApplication() && !cuda && !rocm);

    if (OfflineSupport::isOffline()) {
        // Entry 0 is the kind detected and entry 1 the kind selected. For CUDA and ROCm the
        // message says that ROCm was selected but the application is CUDA, names a variable ending
        // in NO_CUDA_AUTODETECT and suggests the option --rocm.
        const QStringList mismatch = detectedAndSelectdGpuMismatch();
        if (!mismatch.isEmpty())
            OfflineBoxes::infoMsgNonBlock(
                this, tr("Warning"),
                tr("You selected %1 debugging, but the application is %2.\nIf your application "
                   "is not %2, set the %3NO_%4_AUTODETECT environment variable and please "
                   "contact %5 at %6.\nOtherwise, please specify --%7 to remove this warning.")
                    .arg(mismatch.value(1), mismatch.value(0),
                         QLatin1String(FileName::suiteEnvVarPrefix), mismatch.value(0).toUpper(),
                         QLatin1String(Branding::SupportTeamName),
                         QLatin1String(Branding::SupportFormURL), mismatch.value(1).toLower()), QString());
        const QStringList both = warnOnTwoGpusDetected();
        if (!both.isEmpty())
            OfflineBoxes::infoMsgNonBlock(this, tr("Warning"),
                                    tr("GPU debugging is disabled because the application is both "
                                       "%1 and %2.")
                                        .arg(both.value(0), both.value(1)), QString());
    }

    // A library already linked in ticks the section even when NO_MEMDEBUG_AUTODETECT is set; the
    // switch guards the unticking alone. The section is unticked when preloading cannot work: a
    // static program, an MPI that cannot preload the library, or an empty preload setting.
    // Otherwise the user's tick stays.
    if (p.hasMemoryDebuggingLinked()) {
        memoryDebuggingDetailsWidget->setChecked(true);
    } else if (detectMemory
               && (p.isStaticApplication()
                   || !mpi.canPreload(MPIVersionInfo::MemoryDebuggingLibrary)
                   || (c && c->getMemoryDebuggingPreload().isEmpty()))) {
        memoryDebuggingDetailsWidget->setChecked(false);
    }

    if (detectOpenMP)
        openmpDetailsWidget->setChecked(p.isOpenMPApplication());
    return true;
}

// NEVER_USE_OWN_STDIN is tested first and so wins when both variables are set. With neither, the
// arguments decide: "-np 4 -stdin all" contains " -stdin", so mpirun is taken to handle standard
// input and the dialog's own input file is switched off.
void KIVRun::scanMPIArguments(const QString &text)
{
    if (suiteEnvFlag("NEVER_USE_OWN_STDIN"))
        setInputEnabled(false);
    else if (suiteEnvFlag("ALWAYS_USE_OWN_STDIN"))
        setInputEnabled(true);
    else
        setInputEnabled(!text.contains(QLatin1String(" -stdin")));
}

// A key that is absent leaves its control untouched, so a caller can pass just the values it wants
// to change.
void KIVRun::initFromProperties(const QMap<QString, QVariant> &properties)
{
    if (properties.contains(QStringLiteral("applicationName")))
        appName->setEditText(properties.value(QStringLiteral("applicationName")).toString());
    if (properties.contains(QStringLiteral("arguments")))
        arguments->setEditText(properties.value(QStringLiteral("arguments")).toString());
    if (properties.contains(QStringLiteral("env")))
        environmentVariables->setPlainText(properties.value(QStringLiteral("env")).toString());
    if (properties.contains(QStringLiteral("cwd")))
        workingDirectory->setEditText(properties.value(QStringLiteral("cwd")).toString());

    // FORCE_MPI outranks the "mpi" property: with "no" or "yes" the property is not read here at
    // all.
    const QString force = forceMpi();
    if (force == QLatin1String("auto")) {
        if (properties.contains(QStringLiteral("mpi")))
            mpiDetailsWidget->setChecked(properties.value(QStringLiteral("mpi")).toBool());
    } else {
        mpiDetailsWidget->setChecked(force == QLatin1String("yes"));
    }

    mpiDetailsWidgetContents->initFromProperties(properties);

    KIVConfig *c = KIVConfig::getInstance();
    if (properties.contains(QStringLiteral("openmp"))
        && !(c && c->getMPIVersionInfo().usesNumMpcTasks())) {
        // A negative count changes neither the tick nor the number: -1 is ignored, while 4 ticks
        // the section and sets four threads.
        const int threads = properties.value(QStringLiteral("openmp")).toInt();
        if (threads >= 0) {
            openmpDetailsWidget->setChecked(true);
            numOpenMPThreads->setValue(threads);
        }
    }

    if (properties.contains(QStringLiteral("plugins")) && mPluginSelector) {
        // Empty parts are kept, so "a,,b" reaches the selector as three names, the middle one
        // empty.
        mPluginSelector->setSelectedPlugins(
            properties.value(QStringLiteral("plugins")).toString().split(QLatin1Char(','),
                                                                         Qt::KeepEmptyParts));
        updatePluginsSummaryText();
    }
}
