// Reading a profile file: the bytes through the portal, gunzipped when they
// are not plain XML, and the document read section by section.

#include "common/portal/portal.h"
#include "common/protocol/response.h"
#include "common/startup/branding.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/progressobject.h"
#include "common/utils/htmlutil.h"
#include "common/utils/labelledlisting.h"
#include "common/utils/singleton.h"
#include "common/utils/threadhandoff.h"
#include "common/utils/zorvaneglobals.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/profile/gzip.h"
#include "profiler/profile/profiledocumentreader.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/profilerdataxml.h"
#include "profiler/profile/progressbuffer.h"
#include "profiler/responses/ompruntime.h"
#include "profiler/samples/sample.h"

#include <QDir>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <memory>
#include <utility>

namespace {

// Both entry points, createFromFile and createFromFileInBackground, end in loadFromFile, which
// fetches the bytes, tries the piecewise reader on large documents and otherwise runs readXml over
// the whole text. readXml takes the root attributes, then gives one child element after another to
// readTopLevelElement, which picks a section reader that fills members of the profile. A section
// reader must leave the XML reader on the end tag of its own element, or return false. Some
// sections lean on earlier ones: the GPU section compares the file version that the build info
// sets. Progress and the final outcome go out through ProfileLoadProgress, and a load that is
// cancelled or fails yields null.
const QString PROFILE = QStringLiteral("profile");
const QString YES = QStringLiteral("yes");

// Beyond this many announced samples the list grows as they are read.
const int MAX_RESERVED_SAMPLES = 1 << 20;
// The fewest bytes one sample element takes ("<sample/>"): a document cannot
// hold more samples than its size allows, whatever it announces.
const int MIN_SAMPLE_BYTES = 9;

// A null callback means that the load cannot be cancelled. The loops below poll this once per
// element, so the callback should be cheap.
bool isCancelled(bool (*cancelled)())
{
    return cancelled && cancelled();
}

// Sets the error text unless a reader nearer the cause set one already.
bool failFirst(QString *error, const QString &message)
{
    // The test is for a null string, not an empty one: a text set to "" counts as set here, and
    // only readXml replaces it later. The result is false so that callers can return the call
    // itself.
    if (error && error->isNull())
        *error = message;
    return false;
}

// Sets the error text, replacing what it held.
bool fail(QString *error, const QString &message)
{
    // For causes found on the spot, whose words are better than whatever the string held, such as
    // the "unknown error" that loadFromFile starts with.
    if (error)
        *error = message;
    return false;
}

// An absent attribute and a malformed one such as "12x" both give 0, without an error. Callers
// that must tell these from a real 0 have to check the attribute themselves, as
// readLumBuildInfoXml does.
int intAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name).toInt();
}

// Only the exact text "yes" counts: an absent attribute, "Yes" and "1" all read as no.
bool yesAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.value(name) == YES;
}

// Tries the ISO form first and Qt's text form after it. When neither fits, the time returned is
// invalid and no error is raised, so a bad timestamp does not stop the load.
QDateTime timeAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    const QString text = attributes.value(name).toString();
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::TextDate);
    return time;
}

// Empty while there is no current tool, so that the messages built from it need no null check of
// their own.
QString friendlyToolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName() : QString();
}

// Logs and skips an element the reader does not know, leaving the reader on
// its end tag.
bool skipUnexpected(QXmlStreamReader &reader, QString *error)
{
    // Copied, because the name the reader returns is a view into its own buffer, and the message
    // may need it after the reader has moved on.
    const QString name = reader.name().toString();
    qWarning("Skipping unexpected element: %s", name.toLocal8Bit().constData());
    if (!Response::readNextEndElement(reader))
        return fail(error, ProfilerData::tr("failed to read %1 end element").arg(name));
    return true;
}

// For elements whose attributes and wanted children have been read already. The caller passes the
// name, since by the time this fails the reader stands somewhere else.
bool skipToEnd(QXmlStreamReader &reader, const QString &name, QString *error)
{
    if (!Response::readNextEndElement(reader))
        return fail(error, ProfilerData::tr("failed to read %1 end element").arg(name));
    return true;
}

} // namespace

// Where a load's reports go. The progress object is touched only on its own
// thread, and only while it lives: a load on a worker queues its reports to
// a stand-in on that thread, which drops them once the progress object is
// gone, so that it may be deleted while the load still runs.
class ProfileLoadProgress
{
public:
    // Without a progress object mStandIn stays null, and both the call operator and
    // forwardMetadata return at once, so the loading code can report without asking whether
    // anybody listens.
    ProfileLoadProgress() = default;
    // Made where the progress object is known to live.
    explicit ProfileLoadProgress(ProgressObject *progress)
    {
        if (!progress)
            return;
        mProgress = progress;
        mStandIn.reset(new QObject, [](QObject *standIn) {
            if (standIn->thread() == QThread::currentThread())
                delete standIn;
            else
                standIn->deleteLater();
        });
        mStandIn->moveToThread(progress->thread());
    }

    explicit operator bool() const { return bool(mStandIn); }

    // Calls call with the progress object on its thread: at once from that
    // thread, queued from any other. A call makes one report: the object
    // may be gone after any of them.
    template<typename Call> void operator()(Call call) const
    {
        if (!mStandIn)
            return;
        // Holds copies of the guard and of the call, so that a queued run needs nothing of this
        // object later. The guard is looked at when run executes, not when it is posted: if the
        // progress object is deleted in between, the report is dropped.
        auto run = [progress = mProgress, call = std::move(call)] {
            if (progress)
                call(progress.data());
        };
        if (mStandIn->thread() == QThread::currentThread())
            run();
        else
            ThreadHandOff::invokeMethod(mStandIn.get(), std::move(run), Qt::QueuedConnection);
    }

    // The run summary a profile announces, now and later, as console text.
    void forwardMetadata(ProfilerData *profile) const
    {
        if (!mStandIn)
            return;
        QObject::connect(profile, &ProfilerData::metadataLoaded, profile,
                         [post = *this](const QString &text) {
                             post([text](ProgressObject *progress) {
                                 progress->receiveConsoleText(text);
                             });
                         });
    }

private:
    QPointer<ProgressObject> mProgress;
    std::shared_ptr<QObject> mStandIn;
};

// Loads on the calling thread and returns when done. The caller owns the profile returned.
ProfilerData *ProfilerData::createFromFile(const QString &path, ProgressObject *progress,
                                           bool (*cancelled)())
{
    return loadFromFile(path, ProfileLoadProgress(progress), cancelled);
}

// Each way out sends one closing report: receiveCancelled or receiveAborted together with a null
// result, receiveFinished together with a profile. A new early return must go through cancel or
// abort, or a watcher would wait for an end that never comes.
ProfilerData *ProfilerData::loadFromFile(const QString &path, const ProfileLoadProgress &post,
                                         bool (*cancelled)())
{
    // The return type is spelled out because a bare nullptr would give the lambda the type
    // std::nullptr_t instead of a profile pointer.
    const auto cancel = [&post]() -> ProfilerData * {
        post([](ProgressObject *progress) { progress->receiveCancelled(); });
        return nullptr;
    };
    // The message is captured by value: the report may run on another thread after this function
    // has returned.
    const auto abort = [&post](const QString &message) -> ProfilerData * {
        post([message](ProgressObject *progress) { progress->receiveAborted(message, QString()); });
        return nullptr;
    };
    if (isCancelled(cancelled))
        return cancel();
    // One report a post: a watcher of one may let queued events in and the
    // load end meanwhile, taking the progress object with it.
    post([](ProgressObject *progress) { progress->receiveRunning(); });
    post([](ProgressObject *progress) {
        progress->receiveProgressUpdated(-1, tr("Reading Data"), QString());
    });
    post([path](ProgressObject *progress) {
        progress->receiveConsoleText(tr("Loading file %1\n").arg(path));
    });

    // These starting values cover a portal that does not exist or that fails without words. With
    // no portal, result stays -1 and the load ends below with "Error reading file (unknown error):
    // " and the path.
    QString error = QStringLiteral("unknown error");
    QByteArray document;
    Portal *portal = Portal::getSourceCodeReaderInstance();
    int result = -1;
    if (portal) {
        // Capturing by reference works because both ways of calling this wait for it to finish.
        // The thread check is needed as well: a blocking queued call to the thread one is already
        // on would wait for itself forever.
        const auto readFile = [&] { result = portal->readBinaryFile(path, document, &error); };
        // The portal answers on its own thread: a load on a worker waits
        // there for the bytes.
        if (portal->thread() == QThread::currentThread())
            readFile();
        else
            ThreadHandOff::invokeMethod(portal, readFile, Qt::BlockingQueuedConnection);
    }
    // The results 1 and 2 have messages of their own, 0 is success, and anything else falls to the
    // general message with the portal's error text.
    if (result == 1)
        return abort(tr("File does not exist: %1.\nDid you mean to use the -o option?").arg(path));
    if (result == 2)
        return abort(tr("File could not be opened for reading: %1").arg(path));
    if (result != 0)
        return abort(tr("Error reading file (%1): %2").arg(error, path));
    if (isCancelled(cancelled))
        return cancel();

    // The declaration must be the very first bytes. A document that opens with a blank line or a
    // byte order mark does not count as plain, and as it lacks the gzip bytes too, it is refused
    // below.
    const bool plain = document.startsWith("<?xml");
    // A profile is gzip data or an XML document: anything else is no
    // profile, and is named as such rather than as broken compressed data.
    if (document.isEmpty())
        return abort(tr("%1 is not a profile: the file is empty.").arg(path));
    // 1f 8b are the two bytes that open every gzip stream. Only these two are looked at here;
    // damage further in shows up when the data is inflated.
    if (!plain && !document.startsWith("\x1f\x8b"))
        return abort(tr("%1 is not a profile: it holds neither compressed profile data nor an "
                        "XML document.")
                             .arg(path));
    if (!plain) {
        post([](ProgressObject *progress) {
            progress->receiveProgressUpdated(-1, tr("Decompressing"), QString());
        });
    }
    const auto percentReport = [&post](int percent, const QString &text) {
        post([percent, text](ProgressObject *progress) {
            progress->receiveProgressUpdated(percent, text, QString());
        });
    };

    // A large file is inflated in pieces as it is parsed, its samples on
    // workers: the whole document is never held. Whatever that read cannot
    // take is read again below, which gives the failure in its own words.
    bool announced = false;
    // The size is that of the bytes as they were read, so a packed document is measured before
    // inflating, against a limit of its own.
    if (document.size() >= (plain ? ProfileDocumentReader::minimumPlainSize
                                  : ProfileDocumentReader::minimumPackedSize)) {
        percentReport(0, QString());
        auto profile = std::make_unique<ProfilerData>();
        profile->m_sourceLumFile = path;
        post.forwardMetadata(profile.get());
        // Has no context object, so it runs directly in whichever thread emits the signal. It
        // records whether the summary has been shown, in case the first read gives up and a second
        // one would show it again.
        connect(profile.get(), &ProfilerData::metadataLoaded, [&announced] { announced = true; });
        const int workers = QThreadPool::globalInstance()->maxThreadCount();
        const auto outcome = ProfileDocumentReader::read(document, profile.get(), cancelled,
                                                         workers, percentReport);
        // A cancel that arrives just as the read completes still wins, and the finished profile is
        // thrown away. An outcome that is neither cancelled nor read falls out of this block,
        // which deletes the profile, so the second read starts from a fresh one with nothing left
        // over.
        if (outcome == ProfileDocumentReader::Outcome::Cancelled || isCancelled(cancelled))
            return cancel();
        if (outcome == ProfileDocumentReader::Outcome::Read) {
            // The handler that sets announced refers to a local variable, and the profile outlives
            // this function, so it has to go. This call drops every connection of the signal, the
            // forwarding one included, which is why that is made again on the next line.
            QObject::disconnect(profile.get(), &ProfilerData::metadataLoaded, nullptr, nullptr);
            post.forwardMetadata(profile.get());
            post([](ProgressObject *progress) { progress->receiveFinished(); });
            return profile.release();
        }
    }

    if (!plain) {
        // The compressed bytes go as soon as the document is out.
        document = gzip::ungzip(document);
        // Inflating has no other sign of failure here than an empty result, so compressed data
        // that inflates to nothing is reported as an error too.
        if (document.isEmpty())
            return abort(tr("An error occurred uncompressing the data in: %1").arg(path));
    }
    if (isCancelled(cancelled))
        return cancel();

    // Reads straight from document through a pointer, so document must neither change nor go until
    // the buffer is closed.
    ProgressBuffer buffer(&document);
    // With nobody listening the percent signal is left unconnected. The connected function refers
    // to post, which outlives the local buffer and so the connection.
    if (post) {
        connect(&buffer, &ProgressBuffer::progressChanged, percentReport);
        percentReport(0, QString());
    }
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);

    auto profile = std::make_unique<ProfilerData>();
    profile->m_sourceLumFile = path;
    // The run summary was shown already when the first read got as far.
    if (!announced)
        post.forwardMetadata(profile.get());
    QString readError;
    const bool ok = profile->readXml(reader, &readError, cancelled);
    buffer.close();
    // Asked before ok, because a cancelled readXml also returns false, with the text "cancelled".
    // The callback must keep returning true once it has done so: if it went back to false here,
    // the load would end as aborted instead of cancelled.
    if (isCancelled(cancelled))
        return cancel();
    if (!ok)
        return abort(QStringLiteral("%1: %2").arg(path, readError));
    // Connected only now, so that the summary the first read has shown is not shown again by the
    // second, while announcements made later still get through.
    if (announced)
        post.forwardMetadata(profile.get());
    post([](ProgressObject *progress) { progress->receiveFinished(); });
    return profile.release();
}

// Runs loadFromFile on a thread of its own and calls done on the context's thread, with the
// profile or with null after a failure or a cancel. done takes over the profile. If the context is
// destroyed before the load ends, done is not called at all. The callback cancelled is called on
// the worker, so it must stand being called from there.
void ProfilerData::createFromFileInBackground(const QString &path, ProgressObject *progress,
                                              bool (*cancelled)(), QObject *context,
                                              std::function<void(ProfilerData *)> done)
{
    // A profile nobody took (the context went first) goes with the last
    // holder, on its own thread.
    struct Result
    {
        // Null until the worker has finished, after a load that gave no profile, and again once
        // done has taken it. The destructor then has nothing to delete.
        ProfilerData *profile = nullptr;
        ~Result()
        {
            if (profile)
                profile->deleteLater();
        }
    };
    // Has to come before context->thread() below. done runs here before the function returns, no
    // thread is started and no report is sent.
    if (!context) {
        // Nobody to hand a profile to.
        done(nullptr);
        return;
    }
    // Held by both the worker's function and the handler of its end, so it lives until the later
    // of the two has gone.
    auto result = std::make_shared<Result>();
    QThread *const target = context->thread();
    // The worker reaches the progress object only through this guard, made
    // here while the object surely lives. The handler of the end holds it
    // too, so that its stand-in goes on its own thread, not on the worker.
    const ProfileLoadProgress post(progress);
    QThread *thread = QThread::create([result, path, post, cancelled, target] {
        ProfilerData *profile = loadFromFile(path, post, cancelled);
        if (profile) {
            // The cache has no parent: it follows the profile by hand.
            profile->optimisationRemarksFileCache.moveToThread(target);
            // Must be done by the worker: an object can be pushed to another thread only from the
            // one it lives on, and the profile was made here. Its child objects move with it.
            profile->moveToThread(target);
        }
        // Stored only after the moves, and before the release that pairs with the acquire in the
        // handler below. The handler can thus rely on finding a profile that already belongs to
        // the target thread.
        result->profile = profile;
        ThreadHandOff::release(result.get());
    });
    // Connected before the thread starts, so that even a very short load cannot finish unnoticed.
    // As context is the receiver, the handler runs on its thread. The exchange leaves null in
    // result, or its destructor would delete the profile that done has just been given.
    connect(thread, &QThread::finished, context, [result, post, done = std::move(done)] {
        ThreadHandOff::acquire(result.get());
        done(std::exchange(result->profile, nullptr));
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

bool ProfilerData::readXml(QXmlStreamReader &reader, QString *error, bool (*cancelled)())
{
    // Not used by name below: it is held for the length of the read, during which readFilesXml and
    // loadInstalledMetricDefinitions call InternStringCache::intern.
    InternStringCache interned;
    if (!Response::readNextStartElement(reader) || reader.name() != PROFILE)
        return fail(error, tr("failed to read profile start element"));

    const QXmlStreamAttributes attributes = reader.attributes();
    const int expectedSamples = intAttribute(attributes, QStringLiteral("numSamples"));
    m_target = attributes.value(QStringLiteral("target")).toString();
    m_targetLastModified
        = QDateTime::fromString(attributes.value(QStringLiteral("targetLastModified")).toString(),
                                Qt::ISODateWithMs);
    m_numTargetProcs = intAttribute(attributes, QStringLiteral("targetProcs"));
    m_numNodes = intAttribute(attributes, QStringLiteral("nodes"));
    m_pythonRootScriptname = attributes.value(QStringLiteral("python_script")).toString();
    m_jobStartTime = timeAttribute(attributes, QStringLiteral("timestamp"));
    m_jobEndTime = timeAttribute(attributes, QStringLiteral("finished_timestamp"));
    // In seconds, as samplerStartTime adds it to m_jobStartTime: an offset of 5 puts the start of
    // sampling 5 s after that of the job. An absent attribute gives 0, and the two then coincide.
    m_samplerStartOffset = attributes.value(QStringLiteral("sampler_start_offset")).toUInt();
    m_samplerStoppedEarly = yesAttribute(attributes, QStringLiteral("sampler_stopped_early"));
    hostname = attributes.value(QStringLiteral("launchHost")).toString();
    commandLine = attributes.value(QStringLiteral("commandLine")).toString();
    // Without the attribute all target processes count as profiled, so m_numTargetProcs has to be
    // set before this point.
    if (attributes.hasAttribute(QStringLiteral("profiledRanks")))
        setProfiledRanks(attributes.value(QStringLiteral("profiledRanks")).toString());
    else
        numberOfProfiledRanks = m_numTargetProcs;
    samplerStaticallyLinked = yesAttribute(attributes, QStringLiteral("staticSampler"));
    mpiWrapperStaticallyLinked = yesAttribute(attributes, QStringLiteral("staticWrapper"));
    m_precompiledWrapperUsed = yesAttribute(attributes, QStringLiteral("precompiledWrapper"));

    m_entryFunctionPositions.clear();
    m_ompNumThreads.clear();
    // The line number attribute alone decides whether there is an entry function here; its name
    // and file may be absent and are then empty. The file also joins m_profileFileSet, as it may
    // occur nowhere else in the document.
    if (attributes.hasAttribute(QStringLiteral("entryFunctionLinenum"))) {
        legacyEntryFunction = true;
        const Position entry(attributes.value(QStringLiteral("entryFunctionName")).toString(),
                             attributes.value(QStringLiteral("entryFunctionFile")).toString(),
                             intAttribute(attributes, QStringLiteral("entryFunctionLinenum")), -1, 0);
        m_entryFunctionPositions.append(entry);
        m_profileFileSet.insert(entry.file.toString());
    }

    // The announced count is the file's word: room is bounded by what the
    // document can hold, so that a huge count cannot abort the program.
    qint64 room = qMin<qint64>(qMax(0, expectedSamples), MAX_RESERVED_SAMPLES);
    // For example, a document of 9000 bytes that announces 2000000000 samples is first cut to
    // 1048576 and then, as 9000 / 9 is 1000, to 1000. A reader without a device has no size to ask
    // for, and only the fixed cap holds.
    if (reader.device())
        room = qMin(room, reader.device()->size() / MIN_SAMPLE_BYTES);
    if (samples.size() < room)
        samples.reserve(int(room));

    // A document need not have these sections, so their members are emptied first; an absent
    // element then leaves them empty instead of keeping earlier content.
    m_numNodesByArchitecture.clear();
    m_numNodesByCpuId.clear();
    m_launchEnvironment.clear();
    notes.clear();

    bool metricDefinitionsRead = false;
    // Relies on each section reader stopping on the end tag of its section: one that stopped short
    // would have its inner elements taken for sections. The loop ends at an end tag or at an error
    // alike, and the checks after it tell the two apart.
    while (Response::readNextStartElement(reader)) {
        // Copied for the message below, since the reader has moved past this name by the time a
        // section fails.
        const QString section = reader.name().toString();
        if (!readTopLevelElement(reader, expectedSamples, error, cancelled,
                                 &metricDefinitionsRead)) {
            // A section that failed without saying why still fails clearly.
            if (error && error->isEmpty())
                *error = reader.hasError() ? reader.errorString()
                                           : tr("failed to read %1 element").arg(section);
            return false;
        }
    }
    // A document cut short or broken anywhere fails as a whole, even when
    // every section read so far succeeded: a profile missing sections is
    // never returned.
    if (reader.hasError())
        return failFirst(error, reader.errorString());
    // Being on the end tag of the root shows that the loop ended where it should, and not on an
    // inner end tag that a section reader left behind.
    if (!reader.isEndElement() || reader.name() != PROFILE)
        return failFirst(error, tr("failed to read profile end element"));

    // Whether the document brings definitions of its own is known only after the last section. If
    // it does not, those of the installation are used, and the load fails when they cannot be
    // found.
    if (!metricDefinitionsRead && !loadInstalledMetricDefinitions(error))
        return false;
    return true;
}

bool ProfilerData::readTopLevelElement(QXmlStreamReader &reader, int expectedSamples,
                                       QString *error, bool (*cancelled)(),
                                       bool *metricDefinitionsRead)
{
    // A view into the reader's buffer, valid only until the reader moves. Each branch therefore
    // returns once it has read its element and never goes on to compare name again. A new branch
    // must do the same.
    const QStringRef name = reader.name();
    if (name == PROFILERDATA_ALLSAMPLES) {
        // Comes before the samples, so the announcement can draw only on the attributes and the
        // sections that precede them in the document.
        announceMetadata();
        return readAllSamplesXml(reader, 0, expectedSamples, error, cancelled);
    }
    if (name == LUM_OMP_NUM_THREADS)
        return readOmpNumThreadsXml(reader, error);
    if (name == LUM_OMP_METADATA)
        return readOmpMetadata(reader, error);
    if (name == LUM_BUILD_INFO)
        return readLumBuildInfoXml(reader, error);
    if (name == LUM_ARCHITECTURE_INFO) {
        if (!readLumArchitectureInfoXml(reader, error))
            return false;
        // The attribute is required but may be empty, and metricDefinitions is then left without
        // an architecture.
        if (!systemArch.isEmpty())
            metricDefinitions.setArchitectureInfo(systemArch, processorType);
        return true;
    }
    if (name == m_numNodesByArchitecture.xmlName())
        return m_numNodesByArchitecture.readXml(reader, error);
    if (name == m_numNodesByCpuId.xmlName())
        return m_numNodesByCpuId.readXml(reader, error);
    if (name == QLatin1String("gpu_profiling"))
        return readGpuProfilingXml(reader, error);
    if (name == LUM_PROLOGUE) {
        prologue.clear();
        // Kept apart from error, which may be null, so that the listing's own words can be put
        // behind the prefix below.
        QString listingError;
        if (LabelledListing::fromXml(reader, prologue, &listingError))
            return true;
        return fail(error, listingError.isEmpty()
                               ? tr("Failed to read prologue")
                               : tr("Failed to read prologue: ") + listingError);
    }
    if (name == IOSummary::summaryTag)
        return ioSummary.readXml(reader, error);
    if (name == LUM_EXTERNAL_METRIC_BUNDLE) {
        const QStringRef bundle = reader.attributes().value(QStringLiteral("bundle_name"));
        if (bundle == LUM_MPI_CALL_METRICS) {
            if (!mpiCallMetrics.readXml(reader, error))
                return failFirst(error, tr("failed to read (non-sampled) MPI call metrics element"));
            return true;
        }
        if (bundle == LUM_SPE_POSITION_METRIC_TABLES) {
            if (!spePositionMetricTables.readXml(reader, error))
                return failFirst(error,
                                 tr("failed to read (non-sampled) SPE Position Metric Tables"));
            for (const PositionMetricTable &table : spePositionMetricTables)
                addFilesToSet(table);
            return true;
        }
        // A bundle of another kind is never written: skipped whole, so that
        // the sections after it are still read.
        return skipUnexpected(reader, error);
    }
    if (name == QLatin1String("files"))
        return readFilesXml(reader, error, cancelled);
    if (name == QLatin1String("libraries"))
        return readLibrariesXml(reader, error, cancelled);
    if (name == LUM_SCALAR_METRIC) {
        // Filled on its own and added only when it was read whole, so a failed element leaves no
        // half-read metric behind.
        ScalarMetric metric;
        if (!metric.readXml(reader, error))
            return failFirst(error, tr("failed to read metric child element"));
        addMetric(metric);
        return true;
    }
    if (name == QLatin1String("metricdefinitions")) {
        *metricDefinitionsRead = true;
        if (!metricDefinitions.readXml(reader, error))
            return failFirst(error, tr("failed to read metricdefinitions child element"));
        return true;
    }
    if (name == QLatin1String(LUM_METRIC_ERROR)) {
        MetricError metricError;
        if (!metricError.readXml(reader, error))
            return failFirst(error, tr("failed to read metric error child element"));
        // Three levels: metric id, error type, error id. getFirstMetricError reads them in the
        // same order and takes the first entry of the first type. A second error with the same
        // three keys replaces the first.
        metricErrors[metricError.getMetricId()][metricError.getErrorType()].insert(
            metricError.getErrorId(), metricError);
        return true;
    }
    if (name == LUM_FOOTPRINTS_HASH_TABLE) {
        FootprintsHashTable table;
        if (!table.readXml(reader, error))
            return false;
        setFootprintTable(table);
        return true;
    }
    if (name == QLatin1String("notes")) {
        notes = reader.readElementText();
        // readElementText raises an error in the reader when it meets a child element, so notes
        // that contain markup fail the load instead of being cut short.
        return !reader.hasError() || failFirst(error, reader.errorString());
    }
    if (name == QLatin1String("launch_environment"))
        return readLaunchEnvironmentXml(reader, error);
    if (name == LUM_COMPILER_REMARKS)
        return readCompilerRemarksXml(reader, error);
    if (name == m_threadAffinityData.xmlName())
        return m_threadAffinityData.readXml(reader, error);
    if (name == LUM_MPI_COMMS_MATRIX_DATA)
        return readMpiCommsMatrixXml(reader, error);
    // "gpu-profile" belongs inside samples; at the top it is skipped whole
    // like any other unexpected element.
    return skipUnexpected(reader, error);
}

// Takes samples from two sources, those parsed ahead by workers and those still in the XML, and
// appends both through addSample, which takes over the sample. Their order in the list matters,
// since timeAt derives a sample's time from its index.
bool ProfilerData::readAllSamplesXml(QXmlStreamReader &reader, int, int expected, QString *error,
                                     bool (*cancelled)())
{
    // Samples parsed ahead on workers come first, in document order; the
    // element then holds nothing else.
    if (ProfileDocumentReader::SampleFeed *feed = ProfileDocumentReader::SampleFeed::claim(reader)) {
        for (;;) {
            if (isCancelled(cancelled))
                return fail(error, tr("cancelled"));
            Sample *sample = nullptr;
            SampleTraits traits;
            const auto step = feed->next(&sample, &traits, cancelled);
            // Leaves only this loop: the one below must still run to bring the reader to the end
            // tag of the element.
            if (step == ProfileDocumentReader::SampleFeed::End)
                break;
            // Also the outcome when the feed gives up for a reason it has already put into error,
            // hence failFirst, which keeps that text.
            if (step == ProfileDocumentReader::SampleFeed::Stop)
                return failFirst(error, tr("failed to read sample element"));
            addSample(sample, traits);
        }
    }
    for (;;) {
        if (isCancelled(cancelled))
            return fail(error, tr("cancelled"));
        // False at the end tag, but also when the document is broken. A broken one usually fails
        // the count below; if the count happens to match, readXml finds the reader's error after
        // its loop.
        if (!Response::readNextStartElement(reader))
            break;
        if (reader.name() == LUM_SAMPLE) {
            auto sample = std::make_unique<Sample>();
            if (!sample->readXml(reader, error))
                return failFirst(error, tr("failed to read sample element"));
            // Until this point the unique_ptr owns the sample, so one that fails to read is
            // deleted on the way out.
            addSample(sample.release());
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    // Compares the whole list, from both sources, with the count that the root announced. An
    // absent numSamples reads as 0, so such a document passes only if it has no samples.
    if (samples.size() == expected)
        return true;
    return fail(error, tr("file corrupt - expected %1 %2 elements but found %3")
                           .arg(expected)
                           .arg(LUM_SAMPLE)
                           .arg(samples.size()));
}

bool ProfilerData::readOmpNumThreadsXml(QXmlStreamReader &reader, QString *error)
{
    m_ompNumThreads.clear();
    // The attribute says how many value elements must follow, and fewer is an error. A count that
    // is absent or 0 leaves the set empty, which formatOmpNumThreads shows as "0". Equal values
    // collapse, as they go into a set.
    const int count = intAttribute(reader.attributes(), LUM_OMP_NUM_THREADS_DISTINCT_VALUES);
    for (int i = 0; i < count; ++i) {
        if (!reader.readNextStartElement() || reader.name() != LUM_OMP_NUM_THREADS_VALUE)
            return fail(error, tr("too few '%1' elements as children to %2 element")
                                   .arg(LUM_OMP_NUM_THREADS_VALUE, LUM_OMP_NUM_THREADS));
        m_ompNumThreads.insert(reader.readElementText());
    }
    return skipToEnd(reader, LUM_OMP_NUM_THREADS, error);
}

bool ProfilerData::readOmpMetadata(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // An absent attribute gives an empty text, which is none of the three values and so fails the
    // load. The status is set to uncertain even then.
    const QString regions = attributes.value(LUM_OMP_HAS_REGIONS).toString();
    if (regions == QLatin1String("yes")) {
        ompRegionsUsedStatus = OmpRegionsUsed;
    } else if (regions == QLatin1String("no")) {
        ompRegionsUsedStatus = OmpRegionsNotUsed;
    } else if (regions == QLatin1String("unknown")) {
        ompRegionsUsedStatus = OmpRegionsUncertain;
    } else {
        ompRegionsUsedStatus = OmpRegionsUncertain;
        return fail(error, tr("Unexpected value '%1' for '%2' in '%3' element. Expected 'yes', "
                              "'no' or 'unknown'")
                               .arg(regions, LUM_OMP_HAS_REGIONS, LUM_OMP_METADATA));
    }
    m_ompRuntimes.clear();
    if (attributes.hasAttribute(QStringLiteral("runtime")))
        m_ompRuntimes
            = ompRuntimeEnumSetFromStringList(attributes.value(QStringLiteral("runtime")).toString());
    return skipToEnd(reader, LUM_OMP_METADATA, error);
}

bool ProfilerData::readLumBuildInfoXml(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    createVersion = attributes.value(QStringLiteral("version")).toString();
    createBuildId = attributes.value(QStringLiteral("build_id")).toString();
    createBuildDate = attributes.value(QStringLiteral("build_date")).toString();
    createBinaryType = attributes.value(QStringLiteral("binary_type")).toString();

    const QString version = QStringLiteral("lum_file_version");
    if (!attributes.hasAttribute(version)) {
        // 0 stands for a file that names no version; a version that is present but is not a number
        // is an error instead. readGpuProfilingXml compares this value with 11, so the build info
        // has to precede gpu_profiling in the document.
        lumFileVersion = 0;
    } else {
        const QString text = attributes.value(version).toString();
        bool ok = false;
        lumFileVersion = text.toInt(&ok);
        if (!ok)
            return fail(error, tr("lum_file_version attribute invalid: %1").arg(text));
        if (lumFileVersion < 0)
            return fail(error, tr("The LUM file cannot be read by this version of %1. The LUM "
                                  "file is too old.")
                                   .arg(friendlyToolName()));
    }
    // Here the file says which readers can cope with it. A file that states 12 is refused while
    // CURRENT_LUM_FILE_VERSION is 11 and accepted once it is 12, even if its own lum_file_version
    // is higher still.
    const QString oldest = QStringLiteral("lum_file_version_oldest_compatible");
    if (attributes.hasAttribute(oldest)) {
        bool ok = false;
        const int oldestCompatible = attributes.value(oldest).toInt(&ok);
        if (!ok)
            return fail(error, tr("lum_file_version_oldest_compatible attribute invalid."));
        if (oldestCompatible > CURRENT_LUM_FILE_VERSION)
            return fail(error, tr("This LUM file cannot be read by this version of %1. You need "
                                  "a more recent version of LUM.")
                                   .arg(friendlyToolName()));
    }
    if (!Response::readNextEndElement(reader))
        return fail(error, tr("failed to read lum_build_info end element"));
    return true;
}

bool ProfilerData::readLumArchitectureInfoXml(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(QStringLiteral("systemArch")))
        return fail(error,
                    tr("Attribute 'systemArch' missing from '%1'").arg(LUM_ARCHITECTURE_INFO));
    systemArch = attributes.value(QStringLiteral("systemArch")).toString();
    if (!attributes.hasAttribute(QStringLiteral("processorType")))
        return fail(error,
                    tr("Attribute 'processorType' missing from '%1'").arg(LUM_ARCHITECTURE_INFO));
    // Compared exactly, with case. A type not listed here is no error but becomes Unknown, unlike
    // an absent attribute, which fails above.
    const QStringRef type = attributes.value(QStringLiteral("processorType"));
    if (type == QLatin1String("Power8"))
        processorType = TargetProcessor::Power8;
    else if (type == QLatin1String("Power9"))
        processorType = TargetProcessor::Power9;
    else if (type == QLatin1String("KNL"))
        processorType = TargetProcessor::KNL;
    else
        processorType = TargetProcessor::Unknown;
    if (!Response::readNextEndElement(reader))
        return fail(error, tr("failed to read '%1' end element").arg(LUM_ARCHITECTURE_INFO));
    return true;
}

bool ProfilerData::readGpuProfilingXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = QStringLiteral("gpu_profiling");
    const QXmlStreamAttributes attributes = reader.attributes();
    const auto missing = [&](const char *attribute) {
        return fail(error, tr("Attribute '%1' missing from '%2'")
                               .arg(QLatin1String(attribute), element));
    };
    if (!attributes.hasAttribute(QStringLiteral("enabled")))
        return missing("enabled");
    gpuProfilingStatus = yesAttribute(attributes, QStringLiteral("enabled"))
                             ? GpuProfilingEnabled
                             : GpuProfilingDisabled;
    if (!attributes.hasAttribute(QStringLiteral("pcSampling")))
        return missing("pcSampling");
    m_cudaPcSamplingEnabled = yesAttribute(attributes, QStringLiteral("pcSampling"));
    // The one optional attribute here whatever the version: absent, it reads as no.
    m_cudaMemcpyAnalysisEnabled = yesAttribute(attributes, QStringLiteral("memcpyAnalysis"));
    if (!attributes.hasAttribute(QStringLiteral("cudaUsed")))
        return missing("cudaUsed");
    m_cudaUsed = yesAttribute(attributes, QStringLiteral("cudaUsed"));
    // Files of version 11 and older were written before ROCm was known.
    if (!attributes.hasAttribute(QStringLiteral("rocmUsed")) && lumFileVersion > 11)
        return missing("rocmUsed");
    // A version 11 file without the attribute gets false here; a version 12 file without it has
    // already failed above.
    m_rocmUsed = yesAttribute(attributes, QStringLiteral("rocmUsed"));
    if (!Response::readNextEndElement(reader))
        return fail(error, tr("failed to read '%1' end element").arg(element));
    return true;
}

bool ProfilerData::readFilesXml(QXmlStreamReader &reader, QString *error, bool (*cancelled)())
{
    for (;;) {
        if (isCancelled(cancelled))
            return fail(error, tr("cancelled"));
        if (!Response::readNextStartElement(reader))
            break;
        if (reader.name() == QLatin1String("file")) {
            // Interned so that equal paths share one storage.
            m_debugFileSet.insert(InternStringCache::intern(reader.readElementText()));
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    // The loop also ends when the document is broken, so reaching this point does not yet mean
    // success.
    if (reader.hasError())
        return failFirst(error, reader.errorString());
    return true;
}

bool ProfilerData::readLibrariesXml(QXmlStreamReader &reader, QString *error,
                                    bool (*cancelled)())
{
    const QString library = QStringLiteral("library");
    for (;;) {
        if (isCancelled(cancelled))
            return fail(error, tr("cancelled"));
        if (!Response::readNextStartElement(reader))
            break;
        if (reader.name() == library) {
            const QXmlStreamAttributes attributes = reader.attributes();
            // An absent attribute gives an empty string, which is stored as it is and not refused.
            m_sharedLibraries.insert(attributes.value(QStringLiteral("basename")).toString(),
                                     attributes.value(QStringLiteral("path")).toString());
            if (!Response::readNextEndElement(reader, library, error))
                return false;
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    if (reader.hasError())
        return failFirst(error, reader.errorString());
    return true;
}

bool ProfilerData::readLaunchEnvironmentXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = QStringLiteral("launch_environment");
    if (reader.name() != element)
        return fail(error, QStringLiteral("Expected %1 element, got %2")
                               .arg(element, reader.name().toString()));
    QStringList environment;
    // Steps off the start tag. For an empty element this lands on its end tag, and the loop below
    // stops at once with an empty list.
    if (!reader.isEndElement())
        reader.readNext();
    for (;;) {
        if (reader.isEndElement()) {
            // An item's own end tag never gets here, because it is stepped over below. Any other
            // child does arrive with its end tag and fails the read, where the other sections
            // would skip it.
            if (reader.name() != element)
                return fail(error, tr("Expected end element for %1: %2")
                                       .arg(element, reader.name().toString()));
            break;
        }
        // readElementText stops on the end tag of the item, and the readNext below moves past it.
        // For one item "A=1" the loop appends the text, steps to the end tag of the list and
        // leaves on the next turn.
        if (reader.isStartElement() && reader.name() == QLatin1String("item"))
            environment.append(reader.readElementText());
        if (reader.readNext() == QXmlStreamReader::Invalid)
            return fail(error, tr("Invalid %1 element when reading '%2' block: %3")
                                   .arg(reader.tokenString(), element, reader.errorString()));
    }
    // Masked and sorted as for a run: a file written before masking shows
    // no secret either.
    setLaunchEnvironment(environment);
    return true;
}

bool ProfilerData::readCompilerRemarksXml(QXmlStreamReader &reader, QString *error)
{
    // Each item becomes an embedded model with the profile as parent.
    return OptimisationRemarksModelSet::readXml(reader, error, this, optimisationRemarksModels);
}

bool ProfilerData::readMpiCommsMatrixXml(QXmlStreamReader &reader, QString *error)
{
    m_mpiCommMatrixData.clear();
    const QXmlStreamAttributes attributes = reader.attributes();
    const int count = intAttribute(attributes, QStringLiteral("n_comms_matrices"));
    unsupportedCommunicator = intAttribute(attributes, QStringLiteral("unsupported_communicator"));
    mpiWaitsomeOrWaitallUsed
        = yesAttribute(attributes, QStringLiteral("mpi_waitsome_or_waitall_used"));
    // The announced count covers every child element, so one that is skipped uses up a turn as
    // well. An absent count is 0, and the matrices are left empty.
    for (int i = 0; i < count; ++i) {
        // Returns without a text of its own; readXml supplies one when a section fails and error
        // is still empty.
        if (!Response::readNextStartElement(reader))
            return false;
        if (reader.name() == MpiCommMatrixData::xmlName()) {
            MpiCommMatrixData matrix;
            if (!matrix.readXml(reader, error))
                return false;
            m_mpiCommMatrixData.insert(matrix.internalName(), matrix);
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    return Response::readNextEndElement(reader, LUM_MPI_COMMS_MATRIX_DATA, error);
}

bool ProfilerData::loadInstalledMetricDefinitions(QString *error)
{
    const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const QString sub = QStringLiteral("lum/metrics");
    const QString installed
        = PathString::filePath(InternStringCache::intern(globals->installPath()), sub);
    const QString resources
        = PathString::filePath(InternStringCache::intern(globals->resourcesPath()), sub);
    // The first directory that exists decides, the installed one before the resources. If loading
    // from it fails, the other is not tried.
    for (const QString &directory : {installed, resources}) {
        if (QDir(directory).exists())
            return metricDefinitions.loadMetricDefinitionsDirectory(directory, error);
    }
    // The message is HTML, so the name, the paths and the address are escaped, or a path with "&"
    // or "<" in it would be shown wrongly. Passing them in one arg call also keeps a "%2" inside a
    // path from being replaced in turn.
    const QString tool = HtmlUtil::h(friendlyToolName());
    return fail(error,
                tr("<p>%1 failed to locate the metric definition XML files needed for viewing "
                   "this .lum file. None of the expected directories exist:<br/>&nbsp;&nbsp;%2"
                   "<br/>&nbsp;&nbsp;%3<br/>You may have a corrupt installation, please try "
                   "reinstalling %1.</p><p>If this problem persists after reinstalling then "
                   "please report this issue to support via %4</p>")
                    .arg(tool, HtmlUtil::h(installed), HtmlUtil::h(resources),
                         HtmlUtil::h(QString::fromLatin1(Branding::SupportEmailAddress))));
}
