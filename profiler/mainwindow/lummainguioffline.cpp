/*
 * Carries out the exports and reports asked for on the command line, using the same window models
 * as the interactive display. performOfflineProcessing runs the requested steps in turn, and a
 * failed step sets the exit code without stopping the ones after it. A step uses the profiles the
 * window already holds, or takes them itself and lets them go again. Reports go through
 * writeReportsOffline, which settles the definition and file names, and then
 * writeOfflineYardsticks, which produces and writes the contents.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/argparser.h"
#include "common/utils/syscalls.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumparallelstackview.h"
#include "report/model/defaultmetrics.h"
#include "report/model/reportconversion.h"
#include "report/model/yardstickdefinitionloader.h"
#include "report/render/yardstick.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cstdio>
#include <memory>

namespace {

// The target's file name without its last suffix; the path may name a file
// on another host.
QString completeBaseName(const QString &path)
{
    // Only a dot after the first character starts a suffix: "wave.tar.gz" gives "wave.tar", while
    // ".wave" has its dot at 0 and stays whole.
    const QString name = PathString(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

DataScope::Enum scopeOfViewMode(LUMViewMode::Enum mode)
{
    switch (mode) {
    case LUMViewMode::Threads:
        return DataScope::Threads;
    case LUMViewMode::OpenMP:
        return DataScope::OpenMP;
    // Every other mode falls back to the main thread, so a new view mode needs its own case here.
    default:
        return DataScope::MainThreadOnly;
    }
}

} // namespace

void LUMMainGUI::failOfflineStep() const
{
    // An interactive run keeps its exit code, whatever a step reports.
    if (!isCommandLineInteractive())
        QShutdownGroup::globalInstance()->setExitCode(1);
}

bool LUMMainGUI::shouldOutputProgressToStdout()
{
    const auto *parser = qobject_cast<const LUMArgParser *>(ArgParser::commandLine);
    // Descriptor 1 is standard output. Progress is wanted only when it is a terminal, so
    // redirected output does not fill up with it.
    return parser && parser->isExport() && sc_isatty(1);
}

void LUMMainGUI::performOfflineProcessing(ProfilerData *current, ProfilerData *baseline)
{
    const auto *parser = qobject_cast<const LUMArgParser *>(ArgParser::commandLine);
    if (!current || !parser)
        return;

    const QPair<QString, LUMArgParser::FunctionsExportFormat> functions
            = parser->getFunctionsExport();
    const QString json = parser->getExportFilename();
    const QSet<YardstickType> types = parser->getYardstickTypes();
    // The steps read the same whole-run selection, and its report is the
    // one the reports would compute: with more than one of them the window
    // takes the profile once and lets it go after the last.
    const bool hold = int(!functions.first.isNull()) + int(!json.isEmpty())
                    + int(!types.isEmpty())
            > 1;
    // The steps share one reading of the report definition, and tell its
    // error once.
    mOfflineStepsProfile = current;
    mOfflineDefinitionRead = false;
    // Clears the raw profile pointer on every way out, so that a later profile at the same address
    // is not taken for this one.
    const auto endSteps = qScopeGuard([this] {
        mOfflineStepsProfile = nullptr;
        mOfflineDefinitionRead = false;
    });
    // Functions and JSON together make 2, so the profile is held across both; JSON alone makes 1
    // and its step takes and releases the profile. The matrix export is not counted, as it is
    // handed the profile directly. If taking the profile fails here, each step finds it is not
    // held and copes by itself.
    if (hold)
        setProfilerData(current, baseline);
    if (!functions.first.isNull())
        offlineModeExportFunctions(current, baseline, functions.first,
                                   ParallelStackView::ExportFormat(functions.second));
    if (!json.isEmpty())
        offlineModeExportJson(current, baseline, json);

    const QString matrix = parser->mpiCommMatrixDataExportFilename();
    if (!matrix.isEmpty())
        offlineModeExportMpiCommMatrixData(current, parser->mpiCommMatrixDataExportType(),
                                           matrix);

    if (!types.isEmpty())
        writeReportsOffline(*current, baseline, types);
    if (hold)
        resetProfilerData();
}

void LUMMainGUI::writeReportsOffline(const ProfilerData &current, const ProfilerData *baseline,
                                     const QSet<YardstickType> &types)
{
    const QString templateName = QLatin1String(gauge::DEFAULT_TEMPLATE_NAME);
    std::unique_ptr<gauge::YardstickDefinitionLoader> loader;
    // Points to what a loader hands out, so a loader made below stays in scope until the reports
    // are written.
    const gauge::ReportDefinition *definition = nullptr;
    if (mOfflineStepsProfile == &current && mOfflineDefinitionRead && mYardstickDefinitionLoader) {
        // An earlier step read it for the window and told its error.
        definition = mYardstickDefinitionLoader->definition();
    } else {
        loader = std::make_unique<gauge::YardstickDefinitionLoader>();
        QString error;
        loader->load(current.getMetricDefinitions(), templateName, false, false, error);
        // The reports are still tried with whatever the loader holds.
        if (!error.isEmpty()) {
            Exception exception(22007, error + QStringLiteral("[OFFLINE MODE]"));
            reportException(&exception);
        }
        definition = loader->definition();
    }
    // The stem brings its own final dot: an output of "run.lum" gives "run.", and so "run.txt",
    // "run.csv" and "run.html.json".
    const QString stem = getBaseFilenameForReports(current);
    QMap<QString, YardstickType> files;
    for (const YardstickType type : types) {
        switch (type) {
        case YardstickText:
            files.insert(stem + QStringLiteral("txt"), type);
            break;
        case YardstickHtml:
            files.insert(stem + QStringLiteral("html"), type);
            break;
        case YardstickCsv:
            files.insert(stem + QStringLiteral("csv"), type);
            break;
        case YardstickJson:
            files.insert(stem + QStringLiteral("html.json"), type);
            break;
        // An empty name marks the report that goes to the console instead of a file.
        case YardstickCommandLineSummary:
            files.insert(QString(), type);
            break;
        }
    }
    writeOfflineYardsticks(current, baseline, definition, templateName, files);
}

void LUMMainGUI::offlineModeExportFunctions(ProfilerData *current, ProfilerData *baseline,
                                            const QString &fileName,
                                            ParallelStackView::ExportFormat format)
{
    // Whoever takes the profile releases it: if the window held it before this step, later steps
    // still need it and it stays.
    const bool held = holdsProfiles(current, baseline);
    if (!held && !setProfilerData(current, baseline)) {
        failOfflineStep();
        return;
    }
    setViewMode(LUMViewMode::MainThreadOnly, current);
    const QString path = QFileInfo(fileName).absoluteFilePath();
    bool written = false;
    // The Functions dock's table, over the selection's functions in its
    // mode.
    if (LUMParallelStackView *view = mFunctionsView) {
        // The scope is read back from the selection, so the table matches the mode the selection
        // is really in.
        view->setDataScope(scopeOfViewMode(mProfilerDataSelection->viewMode()));
        view->setPsvData(mProfilerDataSelection->functionsModel());
        // Replaces the file only once it is whole.
        QSaveFile file(fileName);
        // If the file cannot be opened or there is no Functions view, written stays false and the
        // step counts as failed.
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            view->exportToFileNow(&file, format, true);
            // Committing a QSaveFile closes it, so a file still open here was never committed, and
            // its destructor throws the contents away and leaves an older file untouched.
            written = file.error() == QFileDevice::NoError && !file.isOpen();
        }
    }
    if (mWorkflow)
        mWorkflow->printSummary(written, path);
    if (!written)
        failOfflineStep();
    if (!held)
        resetProfilerData();
}

void LUMMainGUI::offlineModeExportJson(ProfilerData *current, ProfilerData *baseline,
                                       const QString &fileName)
{
    // Has to be read before the explore display is brought up: afterwards the window holds the
    // profiles in either case, and the step could not tell whether to release them.
    const bool held = holdsProfiles(current, baseline);
    // The explore display gives the selection every model the export reads.
    const bool shown = showExploreWidgets(current, baseline) && holdsProfiles(current, baseline);
    // Nothing is exported unless the window now holds exactly these two profiles, so a failed
    // display cannot lead to another profile's data being written.
    const bool written = shown && exportJson(fileName);
    if (mWorkflow)
        mWorkflow->printSummary(written, fileName);
    if (!written)
        failOfflineStep();
    if (!held)
        resetProfilerData();
}

// Compares addresses, not contents. The baseline has to match too, null included: a selection with
// a baseline does not serve a request without one.
bool LUMMainGUI::holdsProfiles(const ProfilerData *current, const ProfilerData *baseline) const
{
    return current && mProfilerDataSelection
            && mProfilerDataSelection->currentProfilerData() == current
            && mProfilerDataSelection->baselineProfilerData() == baseline;
}

// Stops at the first failure and returns false; files written before it stay in place.
bool LUMMainGUI::writeOfflineYardsticks(const ProfilerData &current, const ProfilerData *baseline,
                                        const gauge::ReportDefinition *definition,
                                        const QString &templateName,
                                        const QMap<QString, YardstickType> &files)
{
    if (!definition) {
        failOfflineStep();
        return false;
    }
    // A selection that holds the profiles has the report already, over the
    // whole run (unless a worker is still converting it); else the
    // conversion builds the merged tree itself.
    std::unique_ptr<yardstick> converted;
    yardstick *report = holdsProfiles(&current, baseline)
                    && !mProfilerDataSelection->isYardstickPending()
            ? mProfilerDataSelection->yardstick()
            : nullptr;
    // The report is either borrowed from the selection or owned by converted, which frees it on
    // return. Only the borrowed one must outlive this call.
    if (!report) {
        converted.reset(gauge::convertToReport(current, baseline, nullptr, *definition,
                                               templateName, nullptr));
        report = converted.get();
    }
    if (!report) {
        failOfflineStep();
        return false;
    }
    // A message on the report is printed, but the files are still attempted; only a failed
    // generation below gives up.
    if (report->hasErrorMessage())
        gauge::printError(*report);
    else if (report->hasWarningMessage())
        gauge::printWarning(*report);

    // The console's report comes after every file.
    QStringList names = files.keys();
    // The map's keys come out sorted, with the empty one first. The names "", "run.html" and
    // "run.txt" are therefore reordered to "run.html", "run.txt", "".
    if (names.removeAll(QString()) > 0)
        names.append(QString());
    for (const QString &name : names) {
        QByteArray bytes;
        if (report->generateAndWrite(bytes, files.value(name)) != 0) {
            gauge::printError(*report);
            failOfflineStep();
            return false;
        }
        if (bytes.isEmpty()) {
            qWarning().noquote() << QStringLiteral("Failed to write report: no data");
            if (!name.isEmpty() && mWorkflow)
                mWorkflow->printSummary(false, name);
            failOfflineStep();
            return false;
        }
        if (name.isEmpty()) {
            // The bytes are written as they are, with no format string involved, after a line
            // break that parts them from earlier messages.
            std::fputc('\n', stderr);
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            std::fflush(stderr);
            continue;
        }
        // Written beside the file and renamed over it.
        const bool written = ProfilerData::writeViaPortal(name, bytes);
        if (mWorkflow)
            mWorkflow->printSummary(written, name);
        if (!written) {
            failOfflineStep();
            return false;
        }
    }
    return true;
}

QString LUMMainGUI::getBaseFilenameForReports(const ProfilerData &data) const
{
    // The window's own parser comes before the process-wide one, and with neither the output
    // counts as not given.
    const ArgParser *parser = argParser() ? argParser() : ArgParser::commandLine;
    const QString output = parser ? parser->getOutputFile() : QString();
    const QString target = data.target();
    if (output.isEmpty())
        return LUMWorkflow::generateDefaultFilename(completeBaseName(target), data, QString());
    // Tested before the suffix, so a directory named "out.lum" is still used as a directory. The
    // default name is then built from the target's full file name inside it.
    if (QFileInfo(output).isDir())
        return LUMWorkflow::generateDefaultFilename(
                PathString::joinPath({output, PathString(target).fileName()}), data, QString());
    // Takes off three characters and keeps the dot: "run.lum" becomes "run.". A plain "run" gets
    // its dot below, and "run." is returned unchanged.
    if (output.endsWith(QStringLiteral(".lum")))
        return output.left(output.size() - 3);
    if (!output.endsWith(QLatin1Char('.')))
        return output + QLatin1Char('.');
    return output;
}
