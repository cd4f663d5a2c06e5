// Profiles in and out of the workflow: loading, saving under the configured
// or a generated name, and the terminal lines of runs without a user.
#include "profiler/session/lumworkflow.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/session/lumworkflow_p.h"
#include "profiler/session/profilersystem.h"

#include <QCoreApplication>
#include <QFileInfo>

bool LUMWorkflow::mUsedCmdLineOutputFile = false;
QPointer<LUMWorkflow> LUMWorkflow::sLoadingWorkflow;
std::atomic<bool> LUMWorkflow::mIsLoadingProfileFileCancelled {false};

void LUMWorkflow::testOnly_resetProcessFlags()
{
    mUsedCmdLineOutputFile = false;
    mIsLoadingProfileFileCancelled = false;
}

bool LUMWorkflow::isLoadingProfileFileCancelled()
{
    return mIsLoadingProfileFileCancelled;
}

void LUMWorkflow::cancelLoadingProfileFile()
{
    mIsLoadingProfileFileCancelled = true;
    // The reader stops at its next look at the flag, which may be a while
    // into a large file: the workflow ends its load now and drops whatever
    // the reader still brings. From the event loop, as the cancel may come
    // from a signal of the load's own progress object.
    if (LUMWorkflow *workflow = sLoadingWorkflow) {
        const quint64 generation = workflow->mLoad ? workflow->mLoad->generation : 0;
        QMetaObject::invokeMethod(
            workflow, [workflow, generation] { workflow->abandonLoad(generation); },
            Qt::QueuedConnection);
    }
}

bool LUMWorkflow::isCurrentLoad(quint64 generation) const
{
    return mLoad && mLoad->generation == generation;
}

void LUMWorkflow::abandonLoad(quint64 generation)
{
    if (!isCurrentLoad(generation))
        return;
    // The flag stays until the reader has seen it and answered.
    if (!mLoad->afterSave) {
        loadFinished(false);
        return;
    }
    if (sLoadingWorkflow == this)
        sLoadingWorkflow = nullptr;
    replaceBaselineProfile(nullptr);
    const std::unique_ptr<Load> done = std::move(mLoad);
    emit gatherComplete();
}

void LUMWorkflow::connectExceptions(ProfilerData *data)
{
    // A profile's exception lives only during its signal, which a tree
    // built on a worker emits there: the copy is made at once, on the
    // emitting thread, and the workflow's receivers own what they get.
    connect(data, &ProfilerData::reportException, this,
            [this](Exception *exception) {
                if (exception)
                    emit reportException(new Exception(*exception));
            },
            Qt::DirectConnection);
}

void LUMWorkflow::replaceCurrentProfile(ProfilerData *data)
{
    // Resetting the pointer to the profile it holds would free that profile.
    if (data == mCurrentProfile.get())
        return;
    mCurrentProfile.reset(data);
}

void LUMWorkflow::replaceBaselineProfile(ProfilerData *data)
{
    mBaselineProfile.reset(data);
}

// ---- Loading ----

bool LUMWorkflow::loadProfileFile(const QString &currentProfileFileName,
                                  const QString &baselineProfileFileName)
{
    // One read at a time: a second request would race the first for the
    // profiles.
    if (mLoad)
        return false;
    mIsLoadingProfileFileCancelled = false;
    mCurrentProfileFileName = currentProfileFileName;
    mBaselineProfileFileName = baselineProfileFileName;

    mLoad = std::make_unique<Load>();
    mLoad->currentName = currentProfileFileName;
    mLoad->baselineName = baselineProfileFileName;
    mLoad->current = std::make_unique<ProgressObject>(
        QStringLiteral("Loading LUM file %1").arg(currentProfileFileName),
        QStringLiteral("Loading file..."));
    mLoad->baseline = std::make_unique<ProgressObject>(
        QStringLiteral("Loading baseline LUM file %1").arg(baselineProfileFileName),
        QStringLiteral("Loading baseline file..."));
    Load *load = mLoad.get();
    const quint64 generation = load->generation = ++mLoadGeneration;
    sLoadingWorkflow = this;
    emit loadingFile(load->current.get(),
                     baselineProfileFileName.isEmpty() ? nullptr : load->baseline.get());
    // A receiver may have put a run's save in its place.
    if (!isCurrentLoad(generation))
        return true;
    // Connected after the receivers of loadingFile: a failure waits for them.
    for (const bool isCurrent : {true, false}) {
        connect(isCurrent ? load->current.get() : load->baseline.get(), &ProgressObject::aborted,
                this, [this, generation, isCurrent] {
                    if (!isCurrentLoad(generation))
                        return;
                    (isCurrent ? mLoad->currentAbortHeard : mLoad->baselineAbortHeard) = true;
                    if (mLoad->endWhenAbortHeard && !mLoad->abortBeingTold())
                        loadFinished(mLoad->clearCancelAtEnd);
                });
    }

    if (baselineProfileFileName.isEmpty()) {
        loadCurrent();
        return true;
    }
    ProfilerData::createFromFileInBackground(
        baselineProfileFileName, load->baseline.get(), &LUMWorkflow::isLoadingProfileFileCancelled,
        this, [this, generation](ProfilerData *data) {
            if (!isCurrentLoad(generation)) {
                dropLateAnswer(data);
                return;
            }
            replaceBaselineProfile(data);
            mLoad->baselineRead = data != nullptr;
            loadCurrent();
        });
    return true;
}

void LUMWorkflow::loadCurrent()
{
    if (mIsLoadingProfileFileCancelled) {
        loadFinished();
        return;
    }
    const quint64 generation = mLoad->generation;
    ProfilerData::createFromFileInBackground(
        mLoad->currentName, mLoad->current.get(), &LUMWorkflow::isLoadingProfileFileCancelled,
        this, [this, generation](ProfilerData *data) {
            if (!isCurrentLoad(generation)) {
                dropLateAnswer(data);
                return;
            }
            replaceCurrentProfile(data);
            mLoad->currentRead = data != nullptr;
            loadFinished();
        });
}

void LUMWorkflow::dropLateAnswer(ProfilerData *data)
{
    delete data;
    // The reader of an abandoned load has stopped: the flag it was told by
    // may go, unless a newer load has begun meanwhile.
    if (!mLoad)
        mIsLoadingProfileFileCancelled = false;
}

void LUMWorkflow::loadFinished(bool clearCancel)
{
    if (mLoad && mLoad->abortBeingTold()) {
        mLoad->endWhenAbortHeard = true;
        mLoad->clearCancelAtEnd = clearCancel;
        return;
    }
    if (clearCancel)
        mIsLoadingProfileFileCancelled = false;
    if (sLoadingWorkflow == this)
        sLoadingWorkflow = nullptr;
    // The progress objects stay until the outcome has been told.
    const std::unique_ptr<Load> load = std::move(mLoad);
    // A profile left from before does not make a failed or cancelled read
    // a success.
    bool ok = load->currentRead && mCurrentProfile
        && (load->baselineName.isEmpty() || (load->baselineRead && mBaselineProfile));
    if (ok) {
        bool success = true;
        emit loadAndCheckReportDefinitions(mCurrentProfile->getMetricDefinitions(), &success);
        ok = success;
    }
    if (ok) {
        connectExceptions(mCurrentProfile.get());
        if (mBaselineProfile)
            connectExceptions(mBaselineProfile.get());
        emit profileLoaded();
        return;
    }
    setExitCodeIfOffline();
    mCurrentProfileFileName.clear();
    mBaselineProfileFileName.clear();
    emit loadFileFailed();
    // Nobody is there to open another file.
    if (!isInteractive())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
}

// ---- Saving ----

void LUMWorkflow::saveGatheredData(ProfilerData *data)
{
    // The profile held already was saved when it came.
    if (!data || data == mCurrentProfile.get())
        return;
    if (mCommandLineBaselineFile)
        mBaselineProfileFileName = *mCommandLineBaselineFile;

    replaceCurrentProfile(data);
    connectExceptions(data);
    data->setDebugFileSet(mDebugFileSet);
    emit requestConfigSummaryBeAddedTo(*data);

    // A profile load still under way gives way to the run's own profile.
    mLoad = std::make_unique<Load>();
    mLoad->generation = ++mLoadGeneration;
    mLoad->afterSave = true;
    mLoad->baselineName = mBaselineProfileFileName;
    mLoad->baseline = std::make_unique<ProgressObject>(
        QStringLiteral("Loading baseline LUM file %1").arg(mBaselineProfileFileName),
        QStringLiteral("Loading baseline file..."));
    ProgressObject *baselineProgress
        = mBaselineProfileFileName.isEmpty() ? nullptr : mLoad->baseline.get();

    if (mProfileFileEnabled) {
        const KIVConfig *config = KIVConfig::getInstance();
        const LUMConfig *profiler = config ? config->getLUMConfig() : nullptr;
        const QString configured = profiler ? profiler->getOutputFile() : QString();
        QString outputName;
        if (!configured.isEmpty() && !mUsedCmdLineOutputFile) {
            outputName = configured;
            if (!outputName.endsWith(QLatin1String(".lum")))
                outputName += QLatin1String(".lum");
            mUsedCmdLineOutputFile = true;
        } else {
            const QString target = mProfilerSystem ? mProfilerSystem->target() : data->target();
            outputName = generateDefaultFilename(QFileInfo(target).completeBaseName(), *data,
                                                 kProfileExtension);
        }

        ProgressObject save(QStringLiteral("Saving LUM file %1").arg(outputName),
                            QStringLiteral("Saving file..."));
        emit savingFile(&save, baselineProgress);
        save.receiveRunning();
        save.receiveConsoleText(QStringLiteral("Saving file %1\n").arg(outputName));
        save.receiveConsoleText(data->metadataSummary());
        const bool written = data->writeToFile(outputName, ProfilerData::WriteGatheredRun);
        save.receiveFinished();

        mCurrentProfileFileName = outputName;
        printSummary(written, outputName);
        if (!written)
            setExitCodeIfOffline();
    }

    if (mBaselineProfileFileName.isEmpty()) {
        mLoad.reset();
        emit gatherComplete();
        return;
    }
    if (!mProfileFileEnabled)
        emit loadingFile(nullptr, baselineProgress);
    loadBaselineAfterSave(mBaselineProfileFileName);
}

// The run goes on once the baseline is in (or could not be read), without
// holding the event loop while it is read.
void LUMWorkflow::loadBaselineAfterSave(const QString &fileName)
{
    const quint64 generation = mLoad->generation;
    sLoadingWorkflow = this;
    ProfilerData::createFromFileInBackground(
        fileName, mLoad->baseline.get(), &LUMWorkflow::isLoadingProfileFileCancelled, this,
        [this, generation](ProfilerData *data) {
            if (!isCurrentLoad(generation)) {
                dropLateAnswer(data);
                return;
            }
            if (sLoadingWorkflow == this)
                sLoadingWorkflow = nullptr;
            replaceBaselineProfile(data);
            if (data)
                connectExceptions(data);
            const std::unique_ptr<Load> done = std::move(mLoad);
            emit gatherComplete();
        });
}

// ---- Names ----

QString LUMWorkflow::pythonScriptFilenameFragment(const ProfilerData &data)
{
    QString script = data.pythonRootScriptname();
    if (script.isEmpty())
        return QString();
    // A script in a directory must not name a file in a directory.
    script.replace(QLatin1Char('.'), QLatin1Char('_'));
    script.replace(QLatin1Char('/'), QLatin1Char('_'));
    return script + QLatin1Char('_');
}

QString LUMWorkflow::generateDefaultFilename(const QString &programName, const ProfilerData &data,
                                             const QString &extension)
{
    QString base = programName + QLatin1Char('_') + pythonScriptFilenameFragment(data)
        + QString::number(data.numTargetProcs()) + QLatin1String("p_")
        + QString::number(data.numNodes()) + QLatin1String("n_");
    const QString threads = data.formatOmpNumThreads();
    if (threads != QLatin1String("0"))
        base += threads + QLatin1String("t_");
    if (data.cudaPcSamplingEnabled() || data.cudaMemcpyAnalysisEnabled())
        base += QLatin1String("cuda_");
    base += data.jobStartTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm"));

    const QString suffix = QLatin1Char('.') + extension;
    QString candidate = base + suffix;
    for (qint64 n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

// ---- Terminal ----

void LUMWorkflow::printSummary(bool success, const QString &fileName) const
{
    if (!isPrintingToOutput())
        return;
    QString path = fileName;
    if (PathString::isRelative(fileName)) {
        if (Portal *portal = Portal::getInstance(); portal && portal->utils()) {
            const Maybe<QString> directory = portal->utils()->workingDirectory();
            if (directory.isValid() && !directory.value().isEmpty())
                path = PathString::joinPath({directory.value(), fileName});
        }
    }
    if (success) {
        print(QStringLiteral("%1 generated %2\n").arg(shortName(), path));
    } else {
        QShutdownGroup::globalInstance()->setExitCode(1);
        print(QStringLiteral("%1 failed to write to %2\n").arg(shortName(), path));
    }
    if (mCurrentProfile && mCurrentProfile->samplerStoppedEarly())
        print(QStringLiteral("%1 stopped your application (--stop-after time limit reached or "
                             "'Stop and Analyse' clicked)\n")
                  .arg(shortName()));
}
