// Writing a profile as a profile file: the XML document built in memory,
// framed as one gzip member and written through the portal.

#include "common/portal/portal.h"
#include "common/utils/labelledlisting.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/profile/gzip.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/profilerdataxml.h"
#include "profiler/responses/ompruntime.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplebytewriter.h"

#include <QBuffer>
#include <QThreadPool>
#include <QXmlStreamWriter>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString processorTypeName(TargetProcessor::Enum type)
{
    switch (type) {
    case TargetProcessor::KNL:
        return QStringLiteral("KNL");
    case TargetProcessor::Power9:
        return QStringLiteral("Power9");
    case TargetProcessor::Power8:
        return QStringLiteral("Power8");
    default:
        return QStringLiteral("Unknown");
    }
}

QString hasRegionsText(ProfilerData::OmpRegionsUsedStatus status)
{
    switch (status) {
    case ProfilerData::OmpRegionsUsed:
        return QStringLiteral("yes");
    case ProfilerData::OmpRegionsNotUsed:
        return QStringLiteral("no");
    default:
        return QStringLiteral("unknown");
    }
}

// A CDATA section cannot hold "]]>": the text is split after "]]" and
// continued in a second section.
void writeCDataText(QXmlStreamWriter &writer, const QString &text)
{
    const QString end = QStringLiteral("]]>");
    int from = 0;
    for (int at = text.indexOf(end); at >= 0; at = text.indexOf(end, from)) {
        writer.writeCDATA(text.mid(from, at + 2 - from));
        from = at + 2;
    }
    writer.writeCDATA(text.mid(from));
}

// Samples are written a few at a time, each group by a writer of its own.
constexpr int samplesPerGroup = 8;

// The text of samples[first, last) exactly as the document's writer puts it
// inside "allsamples" after an element: a writer of its own, brought into
// that state, writes them to a string, encoded once at the end.
QByteArray samplesText(const QList<Sample *> &samples, int first, int last)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("profile"));
    writer.writeStartElement(PROFILERDATA_ALLSAMPLES);
    writer.writeStartElement(QStringLiteral("s"));
    writer.writeEndElement();
    const int start = text.size();
    for (int i = first; i < last; ++i)
        samples.at(i)->writeXml(writer);
    if (writer.hasError())
        return QByteArray();
    return QStringView(text).mid(start).toUtf8();
}

// The same text as samplesText, from the byte writer, which leaves to the
// stream writer only the samples it does not write itself. Empty when the
// text would not fit one array, as the document then cannot either. The
// storage of an earlier group's text is written over, so that groups need
// no fresh memory (which threads would fault in one page at a time, queued
// on the process's memory map).
QByteArray sampleBytes(const QList<Sample *> &samples, int first, int last, QByteArray storage)
{
    SampleByteWriter writer(2);
    writer.reuse(std::move(storage));
    for (int i = first; i < last; ++i) {
        if (writer.write(*samples.at(i)))
            continue;
        if (writer.overflowed())
            return QByteArray();
        const QByteArray text = samplesText(samples, i, i + 1);
        if (text.isEmpty())
            return QByteArray();
        writer.append(text);
    }
    return writer.take();
}

// Writes samples[from, end) onto the device, which follows the document's
// writer standing after a sample: the groups are written on the workers (or
// here with one) and joined in order, a bounded number ahead of the device.
bool writeSampleGroups(QIODevice *device, const QList<Sample *> &samples, int from)
{
    const int count = samples.size() - from;
    const int groups = (count + samplesPerGroup - 1) / samplesPerGroup;
    const auto group = [&](int g, QByteArray storage) {
        const int first = from + g * samplesPerGroup;
        return sampleBytes(samples, first, std::min(samples.size(), first + samplesPerGroup),
                           std::move(storage));
    };
    const auto put = [device](const QByteArray &bytes) {
        return !bytes.isEmpty() && device->write(bytes) == bytes.size();
    };
    const int workers = std::min(QThreadPool::globalInstance()->maxThreadCount(), groups);
    if (workers <= 1) {
        QByteArray spare;
        for (int g = 0; g < groups; ++g) {
            QByteArray text = group(g, std::move(spare));
            if (!put(text))
                return false;
            spare = std::move(text);
        }
        return true;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QByteArray> texts(static_cast<size_t>(groups));
    std::vector<char> ready(static_cast<size_t>(groups), 0);
    // The texts already on the device, their storage for the next groups.
    std::vector<QByteArray> spares;
    int next = 0;
    int joined = 0;
    bool stop = false;
    const auto work = [&] {
        for (;;) {
            int g = 0;
            QByteArray storage;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] {
                    return stop || next >= groups || next < joined + 2 * workers;
                });
                if (stop || next >= groups)
                    return;
                g = next++;
                if (!spares.empty()) {
                    storage = std::move(spares.back());
                    spares.pop_back();
                }
            }
            QByteArray text;
            try {
                text = group(g, std::move(storage));
            } catch (const std::bad_alloc &) {
            }
            std::lock_guard<std::mutex> lock(mutex);
            texts[size_t(g)] = std::move(text);
            ready[size_t(g)] = 1;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    bool ok = true;
    try {
        for (int i = 0; i < workers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error &) {
        ok = false;
    }
    for (int g = 0; ok && g < groups && !threads.empty(); ++g) {
        QByteArray text;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return ready[size_t(g)] != 0; });
            text.swap(texts[size_t(g)]);
        }
        ok = put(text);
        std::lock_guard<std::mutex> lock(mutex);
        spares.push_back(std::move(text));
        joined = g + 1;
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        changed.notify_all();
    }
    for (std::thread &thread : threads)
        thread.join();
    return ok && !threads.empty();
}

} // namespace

bool ProfilerData::writeXml(QIODevice *device, WriteMode mode) const
{
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE profile SYSTEM \"profile.dtd\">"));

    writer.writeStartElement(QStringLiteral("profile"));
    writer.writeAttribute(QStringLiteral("numSamples"), QString::number(samples.size()));
    writer.writeAttribute(QStringLiteral("target"), m_target);
    writer.writeAttribute(QStringLiteral("targetLastModified"),
                          m_targetLastModified.toString(Qt::ISODateWithMs));
    if (!m_pythonRootScriptname.isEmpty())
        writer.writeAttribute(QStringLiteral("python_script"), m_pythonRootScriptname);
    writer.writeAttribute(QStringLiteral("targetProcs"), QString::number(m_numTargetProcs));
    writer.writeAttribute(QStringLiteral("nodes"), QString::number(m_numNodes));
    writer.writeAttribute(QStringLiteral("timestamp"), m_jobStartTime.toString(Qt::ISODate));
    writer.writeAttribute(QStringLiteral("finished_timestamp"),
                          m_jobEndTime.toString(Qt::ISODate));
    writer.writeAttribute(QStringLiteral("sampler_start_offset"),
                          QString::number(m_samplerStartOffset));
    writer.writeAttribute(QStringLiteral("sampler_stopped_early"), yesNo(m_samplerStoppedEarly));
    writer.writeAttribute(QStringLiteral("staticSampler"), yesNo(samplerStaticallyLinked));
    writer.writeAttribute(QStringLiteral("staticWrapper"), yesNo(mpiWrapperStaticallyLinked));
    writer.writeAttribute(QStringLiteral("precompiledWrapper"), yesNo(m_precompiledWrapperUsed));
    writer.writeAttribute(QStringLiteral("launchHost"), hostname);
    writer.writeAttribute(QStringLiteral("commandLine"), commandLine);
    writer.writeAttribute(QStringLiteral("profiledRanks"), profiledRanks);
    // Only a profile whose own file named its entry function names it again:
    // gathered profiles find theirs in the samples.
    if (legacyEntryFunction && !m_entryFunctionPositions.isEmpty()) {
        const Position &entry = m_entryFunctionPositions.first();
        writer.writeAttribute(QStringLiteral("entryFunctionLinenum"), QString::number(entry.line));
        writer.writeAttribute(QStringLiteral("entryFunctionName"), entry.function);
        writer.writeAttribute(QStringLiteral("entryFunctionFile"), entry.file.toString());
    }

    writer.writeStartElement(QStringLiteral("notes"));
    writeCDataText(writer, getNotes());
    writer.writeEndElement();

    writer.writeStartElement(LUM_OMP_NUM_THREADS);
    writer.writeAttribute(LUM_OMP_NUM_THREADS_DISTINCT_VALUES,
                          QString::number(m_ompNumThreads.size()));
    for (const QString &value : m_ompNumThreads)
        writer.writeTextElement(LUM_OMP_NUM_THREADS_VALUE, value);
    writer.writeEndElement();

    writer.writeEmptyElement(LUM_OMP_METADATA);
    writer.writeAttribute(LUM_OMP_HAS_REGIONS, hasRegionsText(ompRegionsUsedStatus));
    writer.writeAttribute(QStringLiteral("runtime"), ompRuntimeEnumSetToStringList(m_ompRuntimes));

    // The program that writes, not the one that created the profile.
    writer.writeEmptyElement(LUM_BUILD_INFO);
    writer.writeAttribute(QStringLiteral("version"), sc_version());
    writer.writeAttribute(QStringLiteral("build_id"), QString::fromUtf8(Version::VCS_COMMIT_ID));
    writer.writeAttribute(QStringLiteral("review_id"), QString::fromUtf8(Version::VCS_REVIEW_ID));
    writer.writeAttribute(QStringLiteral("patchset_id"),
                          QString::fromUtf8(Version::VCS_PATCHSET_ID));
    writer.writeAttribute(QStringLiteral("build_date"),
                          QString::fromUtf8(Version::COMPILATION_DATETIME));
    writer.writeAttribute(QStringLiteral("binary_type"), Version::buildhostArchOsVersion());
    writer.writeAttribute(QStringLiteral("lum_file_version"),
                          QString::number(CURRENT_LUM_FILE_VERSION));
    writer.writeAttribute(QStringLiteral("lum_file_version_oldest_compatible"),
                          QString::number(OLDEST_COMPATIBLE_LUM_FILE_VERSION));

    writer.writeEmptyElement(LUM_ARCHITECTURE_INFO);
    writer.writeAttribute(QStringLiteral("systemArch"), systemArch);
    writer.writeAttribute(QStringLiteral("processorType"), processorTypeName(processorType));

    m_numNodesByArchitecture.writeXml(writer);
    m_numNodesByCpuId.writeXml(writer);

    writer.writeEmptyElement(QStringLiteral("gpu_profiling"));
    writer.writeAttribute(QStringLiteral("enabled"),
                          yesNo(gpuProfilingStatus == GpuProfilingEnabled));
    writer.writeAttribute(QStringLiteral("pcSampling"), yesNo(m_cudaPcSamplingEnabled));
    writer.writeAttribute(QStringLiteral("memcpyAnalysis"), yesNo(m_cudaMemcpyAnalysisEnabled));
    writer.writeAttribute(QStringLiteral("cudaUsed"), yesNo(m_cudaUsed));
    writer.writeAttribute(QStringLiteral("rocmUsed"), yesNo(m_rocmUsed));

    writer.writeStartElement(LUM_PROLOGUE);
    LabelledListing::toXml(writer, prologue);
    writer.writeEndElement();

    writer.writeStartElement(IOSummary::summaryTag);
    ioSummary.writeXml(writer);
    writer.writeEndElement();

    for (const ScalarMetric &metric : metrics)
        metric.writeXml(writer);

    writer.writeStartElement(PROFILERDATA_ALLSAMPLES);
    if (!samples.isEmpty()) {
        // The first through the document's writer, which then stands after
        // a sample as it stands after each: the rest goes in as text.
        samples.first()->writeXml(writer);
        // A document past what one array holds fails here rather than after
        // every sample.
        if (writer.hasError() || !writeSampleGroups(device, samples, 1))
            return false;
    }
    writer.writeEndElement();

    QStringList files = m_debugFileSet.values();
    std::sort(files.begin(), files.end());
    writer.writeStartElement(QStringLiteral("files"));
    for (const QString &file : qAsConst(files))
        writer.writeTextElement(QStringLiteral("file"), file);
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("libraries"));
    for (auto library = m_sharedLibraries.cbegin(); library != m_sharedLibraries.cend();
         ++library) {
        writer.writeEmptyElement(QStringLiteral("library"));
        writer.writeAttribute(QStringLiteral("basename"), library.key());
        writer.writeAttribute(QStringLiteral("path"), library.value());
    }
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("launch_environment"));
    for (const QString &entry : m_launchEnvironment)
        writer.writeTextElement(QStringLiteral("item"), entry);
    writer.writeEndElement();

    footprintsHashTable.writeXml(writer);
    metricDefinitions.writeXML(writer);
    mpiCallMetrics.writeXml(writer);
    spePositionMetricTables.writeXml(writer);
    m_threadAffinityData.writeXml(writer);

    writer.writeStartElement(LUM_MPI_COMMS_MATRIX_DATA);
    writer.writeAttribute(QStringLiteral("n_comms_matrices"),
                          QString::number(m_mpiCommMatrixData.size()));
    writer.writeAttribute(QStringLiteral("unsupported_communicator"),
                          QString::number(unsupportedCommunicator));
    writer.writeAttribute(QStringLiteral("mpi_waitsome_or_waitall_used"),
                          yesNo(mpiWaitsomeOrWaitallUsed));
    for (const MpiCommMatrixData &matrix : m_mpiCommMatrixData)
        matrix.writeXml(writer);
    writer.writeEndElement();

    OptimisationRemarksModelSet::writeXml(writer, optimisationRemarksModels, mode);

    for (const auto &types : metricErrors) {
        for (const auto &errors : types) {
            for (const MetricError &error : errors)
                error.writeXml(writer);
        }
    }

    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError();
}

QByteArray ProfilerData::toXml(WriteMode mode) const
{
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    const bool complete = writeXml(&buffer, mode);
    buffer.close();
    // A writer that could not finish (past the largest array) leaves a cut
    // document, which must never be saved as a profile.
    if (!complete)
        return QByteArray();
    return document;
}

bool ProfilerData::writeToFile(const QString &path, WriteMode mode) const
{
    const QByteArray document = toXml(mode);
    if (document.isEmpty()) {
        warning(tr("An error occurred compressing the data."));
        return false;
    }
    const QByteArray compressed = gzip::gzip(document);
    if (compressed.isEmpty()) {
        warning(tr("An error occurred compressing the data."));
        return false;
    }
    if (!writeViaPortal(path, compressed))
        return false;
    m_sourceLumFile = path;
    return true;
}

bool ProfilerData::writeViaPortal(const QString &path, const QByteArray &data)
{
    QString error = QStringLiteral("unknown error");
    Portal *portal = Portal::getSourceCodeReaderInstance();
    const int result = portal ? portal->writeBinaryFile(path, data, &error) : -1;
    if (result == 0)
        return true;
    // Named once: the file, and the folder when it is the folder that is
    // not there.
    const QString folder = PathString(path).path();
    if (portal && !folder.isEmpty() && !portal->getFileInfo(folder).isDir)
        warning(tr("Error writing file %1: the folder %2 does not exist.").arg(path, folder));
    else if (result == 2)
        warning(tr("File could not be opened for writing: %1").arg(path));
    else if (error.contains(path))
        warning(tr("Error writing file: %1").arg(error));
    else
        warning(tr("Error writing file %1: %2").arg(path, error));
    return false;
}
