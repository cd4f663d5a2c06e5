/*
 * Builds, copies, queries and serialises one time slice of profiling data. Statistics sit in a map
 * keyed by metric name, call trees hang on shared pointers, and a thread sample carries its own
 * tree pointer and metric map. The setters stamp the rank in m_defaults on a metric only when they
 * create its entry, so the rank has to be in place before values arrive. writeXml and readXml
 * mirror each other down through trees, metrics and threads; a failing child ends the whole read
 * with false and leaves what was read so far in the object. Exceptions are thrown as pointers.
 */
#include "profiler/samples/sample.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "common/utils/decimaltext.h"
#include "common/utils/suiteenv.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/samples/lumxmlnames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

using namespace SampleXmlNames;

// Skips an element the reader does not know, with the warning and the error
// text every reader here gives.
bool skipUnexpected(QXmlStreamReader &reader, QString *error)
{
    // Copied out because reader.name() refers to the reader's own buffer, which changes as soon as
    // the reader moves on, while the error text still needs the name.
    const QString name = reader.name().toString();
    qWarning("Skipping unexpected element: %s", qPrintable(name));
    if (Response::readNextEndElement(reader))
        return true;
    if (error)
        *error = Sample::tr("failed to read %1 end element").arg(name);
    return false;
}

void writeMetrics(QXmlStreamWriter &writer, const QMap<QString, ScalarMetric> &metrics)
{
    for (const ScalarMetric &metric : metrics)
        metric.writeXml(writer);
}

} // namespace

// ---- thread samples ----

Sample::ThreadSample::ThreadSample()
    : m_psvModel(new LUMPSVModelItem)
{
}

Sample::ThreadSample::ThreadSample(const QSharedPointer<LUMPSVModelItem> &psvModel, int tid,
                                   const ThreadContext &context,
                                   const InstructionQuery &instruction, ThreadType threadType,
                                   quint64 cpuTime, bool sleeping)
    : m_psvModel(psvModel)
    , m_tid(tid)
    , m_threadType(threadType)
    , m_context(context)
    , m_instruction(instruction)
    , m_cpuTime(cpuTime)
    , m_sleeping(sleeping)
{
}

// The rank counts only for a name seen for the first time; an existing entry gets the new value
// and keeps the rank it was created with.
void Sample::ThreadSample::setThreadMetric(int rank, const QString &name, qint64 value)
{
    const SampleValue v {static_cast<long long>(value)};
    auto it = m_metrics.find(name);
    if (it != m_metrics.end()) {
        it->set(v);
    } else {
        // Interning waits until the name turns out to be new, so the frequent case of updating a
        // known metric costs one map lookup.
        const QString shared = InternStringCache::intern(name);
        m_metrics[shared].init(rank, shared, v);
    }
}

void Sample::ThreadSample::setThreadMetric(int rank, const QString &name, quint64 value)
{
    // The largest value let through is 9223372036854775807; one more would turn negative in the
    // cast below. The check comes before any change to the metrics.
    if (value > quint64(std::numeric_limits<qint64>::max())) {
        throw new Exception(
            21006,
            QStringLiteral("Sample thread metric '%1' value '%2' does not fit within qint64")
                .arg(name)
                .arg(value));
    }
    // The cast picks the signed overload; passing the quint64 on as it is would call this method
    // again without end.
    setThreadMetric(rank, name, qint64(value));
}

// The element's own attributes have to be written before the tree and the metrics, because
// QXmlStreamWriter accepts attributes only while the start tag is still open.
void Sample::ThreadSample::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(xmlThread);
    writer.writeAttribute(xmlType, threadTypeToString(m_threadType));
    writer.writeAttribute(xmlTid, QString::number(m_tid));
    writer.writeAttribute(xmlHost, m_context.host);
    writer.writeAttribute(xmlPid, QString::number(m_context.pid));
    writer.writeAttribute(xmlRank, QString::number(m_context.rank));
    writer.writeAttribute(xmlLcores, QString::number(m_context.lcores));
    writer.writeAttribute(xmlRcores, QString::number(m_context.rcores));
    writer.writeAttribute(xmlCputime, QString::number(m_cpuTime));
    writer.writeAttribute(xmlSleep, m_sleeping ? QStringLiteral("yes") : QStringLiteral("no"));
    writer.writeAttribute(xmlFootprint, QString::number(m_footprintHash));
    // Comes right after the attributes since the tree root adds its own to this same start tag;
    // readXml hands the element's attributes to the tree for that reason.
    if (m_psvModel)
        m_psvModel->writeXml(writer);
    writeMetrics(writer, m_metrics);
    writer.writeEndElement();
}

// Expects the reader on the thread's start element. Nodes and metrics are added to what the object
// already holds, so it is meant for a freshly constructed ThreadSample.
bool Sample::ThreadSample::readXml(QXmlStreamReader &reader, QString *error)
{
    // The instruction is not part of the XML, so one left from earlier use would not belong to the
    // thread being read.
    m_instruction = InstructionQuery();
    const QXmlStreamAttributes attributes = reader.attributes();
    m_threadType = threadTypeFromString(attributes.value(xmlType));
    m_tid = decimaltext::toInt(attributes.value(xmlTid));
    m_context.host
        = attributes.hasAttribute(xmlHost) ? attributes.value(xmlHost).toString() : QString();
    m_context.pid = decimaltext::toInt(attributes.value(xmlPid));
    m_context.rank = decimaltext::toInt(attributes.value(xmlRank));
    // A missing or malformed core count becomes 0, as toUInt() returns 0 on failure.
    m_context.lcores = attributes.value(xmlLcores).toUInt();
    m_context.rcores = attributes.value(xmlRcores).toUInt();
    m_cpuTime = decimaltext::toULongLong(attributes.value(xmlCputime));
    m_sleeping = attributes.value(xmlSleep) == QLatin1String("yes");
    m_footprintHash = decimaltext::toULongLong(attributes.value(xmlFootprint));
    // The tree pointer can be null when the thread was constructed with a null model; the root
    // must exist before it can take attributes and children.
    if (!m_psvModel)
        m_psvModel.reset(new LUMPSVModelItem);
    m_psvModel->readXmlStreamAttributes(attributes);
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == PSVModelItem::XML_NODE) {
            auto node = std::make_unique<LUMPSVModelItem>();
            // The unique_ptr frees a half-read node on failure; release() below passes a complete
            // one to the tree. The general message is set only while the error is still null, so a
            // more precise text from the nested reader survives, and callers should pass in a null
            // string.
            if (!node->readXml(reader, error)) {
                if (error && error->isNull())
                    *error = tr("failed to read child node element");
                return false;
            }
            m_psvModel->addChild(node.release());
        } else if (reader.name() == LUM_SCALAR_METRIC) {
            const QString key =
                InternStringCache::intern(reader.attributes().value(xmlName).toString());
            // operator[] creates the entry before it is read, so a metric that fails to parse
            // stays in the map, partly filled.
            if (!m_metrics[key].readXml(reader, error)) {
                if (error && error->isNull())
                    *error = tr("failed to read metric element");
                return false;
            }
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    return true;
}

// ---- construction ----

Sample::Sample()
    : m_psvModel(new LUMPSVModelItem)
    , m_gpuPsvModel(new GpuProfilePSVModelItem)
    , m_gpuMemPsvModel(new ScalarMetricsPSVModelItem)
{
    // Samples travel in variants and queued signals; registered once.
    static const int metaTypeId = qRegisterMetaType<Sample>("Sample");
    Q_UNUSED(metaTypeId)
}

// Delegating first gives the sample its three empty trees; init() then touches only the rank and
// the metrics.
Sample::Sample(const MetricDefinitions &definitions, int rank)
    : Sample()
{
    init(definitions, rank);
}

// A tree that is null in the source stays null here. The clones are cast back to their concrete
// class, which relies on clone() returning an object of the same class as the original.
Sample::Sample(const Sample &other)
    : m_defaults(other.m_defaults)
    , m_ignore(other.m_ignore)
{
    if (other.m_psvModel)
        m_psvModel.reset(static_cast<LUMPSVModelItem *>(other.m_psvModel->clone()));
    if (other.m_gpuPsvModel)
        m_gpuPsvModel.reset(static_cast<GpuProfilePSVModelItem *>(other.m_gpuPsvModel->clone()));
    if (other.m_gpuMemPsvModel) {
        m_gpuMemPsvModel.reset(
            static_cast<ScalarMetricsPSVModelItem *>(other.m_gpuMemPsvModel->clone()));
    }
    // Threads are filed again under thread.tid(), not under their old map key, so the two must
    // agree; otherwise a thread would change its place or replace another. A thread without a tree
    // gets an empty one.
    for (const ThreadSample &thread : other.m_threadSamples) {
        LUMPSVModelItem *tree = thread.psvModel()
            ? static_cast<LUMPSVModelItem *>(thread.psvModel()->clone())
            : new LUMPSVModelItem;
        backendOnly_addThread(tree, thread.tid(), thread.context(), thread.instruction(),
                              thread.threadType(), thread.cpuTime(), thread.isSleeping());
    }
}

// Nodes changed through one of the two samples show up in the other, thread trees included.
// Metrics, counts and the thread map behave as separate copies, since Qt's containers detach on
// the first write.
Sample::Sample(const Sample &source, bool repeat)
    : m_psvModel(source.m_psvModel)
    , m_gpuPsvModel(source.m_gpuPsvModel)
    , m_gpuMemPsvModel(source.m_gpuMemPsvModel)
    , m_threadSamples(source.m_threadSamples)
    , m_defaults(source.m_defaults)
    , m_ignore(source.m_ignore)
{
    m_defaults.newCount = repeat ? 0 : 1;
}

Sample::~Sample() = default;

// Metrics outside the time domain that are already present keep their old rank, because only the
// catalogue's names are initialised here.
void Sample::init(const MetricDefinitions &definitions, int rank)
{
    m_defaults.rank = rank;
    const QMap<QString, Metric> timeDomain = definitions.getMetricsOnTimeDomain();
    for (auto it = timeDomain.constBegin(); it != timeDomain.constEnd(); ++it)
        m_defaults.metrics[it.key()].init(rank, it.key());
}

// ---- trees ----

LUMPSVModelItem *Sample::psv() const
{
    // The returned pointer stays owned by the sample and must not be deleted. All three tree
    // getters throw the same code, so the message is what tells them apart.
    if (!m_psvModel)
        throw new Exception(21007, QStringLiteral("Sample has a null LUMPSVModel"));
    return m_psvModel.data();
}

GpuProfilePSVModelItem *Sample::gpuPsv() const
{
    if (!m_gpuPsvModel)
        throw new Exception(21007, QStringLiteral("Sample has a null GpuProfilePSVModel"));
    return m_gpuPsvModel.data();
}

ScalarMetricsPSVModelItem *Sample::gpuMemPsv() const
{
    if (!m_gpuMemPsvModel) {
        throw new Exception(
            21007,
            QStringLiteral("Sample has a null GPU memory transfer ScalarMetricsPSVModelItem"));
    }
    return m_gpuMemPsvModel.data();
}

void Sample::setGpuPsvModel(GpuProfilePSVModelItem *node)
{
    // Takes ownership of the node. Shallow copies made earlier hold their own reference and keep
    // the old tree. With null, gpuPsv() throws and writeXml leaves the element out.
    m_gpuPsvModel.reset(node);
}

void Sample::setGpuMemPsvModel(ScalarMetricsPSVModelItem *node)
{
    m_gpuMemPsvModel.reset(node);
}

// ---- metrics ----

bool Sample::metricDefined(const QString &name) const
{
    // Presence alone is not enough: metric() and init() create entries without giving them a
    // value.
    const auto it = m_defaults.metrics.constFind(name);
    return it != m_defaults.metrics.constEnd() && it->isDefined();
}

// Statistic names are kept interned, as the readers keep them: the merges
// of a slice's samples pair their statistics by the shared text, without
// comparing characters.
const ScalarMetric *Sample::findMetric(const QString &name) const
{
    // The pointer leads into the map, so it must not be kept across changes to the sample's
    // metrics.
    const auto it = m_defaults.metrics.constFind(name);
    return it == m_defaults.metrics.constEnd() ? nullptr : &*it;
}

// Inserts on a miss, so a mere lookup can add a metric that is later written out; findMetric() is
// the one for looking without changing.
ScalarMetric &Sample::metric(const QString &name)
{
    auto it = m_defaults.metrics.find(name);
    if (it == m_defaults.metrics.end()) {
        const QString shared = InternStringCache::intern(name);
        it = m_defaults.metrics.insert(shared, ScalarMetric());
        it->init(m_defaults.rank, shared);
    }
    return *it;
}

void Sample::setMetric(const QString &name, const SampleValue &value)
{
    auto it = m_defaults.metrics.find(name);
    if (it != m_defaults.metrics.end()) {
        it->set(value);
    } else {
        const QString shared = InternStringCache::intern(name);
        m_defaults.metrics[shared].init(m_defaults.rank, shared, value);
    }
}

void Sample::addLibunwindErrorCode(int code)
{
    // Code 0 means there is nothing to record. Assigning 1 instead of counting up keeps repeats
    // flat: code 3 reported twice still gives {3: 1}.
    if (code != 0)
        m_defaults.unwindErrors[code] = 1;
}

void Sample::setHistograms(const SampleHistogram &histograms)
{
    // Walks the sample's metrics, not the histograms, so a histogram whose name has no metric here
    // is ignored.
    for (auto it = m_defaults.metrics.begin(); it != m_defaults.metrics.end(); ++it)
        it->setHistogram(histograms.histogram(it.key()));
}

SampleHistogram Sample::histogram() const
{
    SampleHistogram result;
    // The ignore flag travels with the histograms, so that whoever receives them can tell that
    // this sample was marked.
    result.setIgnore(m_ignore);
    for (auto it = m_defaults.metrics.constBegin(); it != m_defaults.metrics.constEnd(); ++it)
        result[it.key()] = it->histogram();
    return result;
}

int Sample::requestedNumberOfHistogramBins()
{
    constexpr int defaultBins = 20;
    const QString text = suiteEnvText("SAMPLER_NUM_HISTOGRAM_BINS");
    if (text.isNull())
        return defaultBins;
    bool ok = false;
    // Base 10 is strict: "32" gives 32, while "0x10", "12x", "0", "-5" and a number too large for
    // int fall back to 20.
    const int bins = text.toInt(&ok, 10);
    return ok && bins > 0 ? bins : defaultBins;
}

QString Sample::threadTypeToString(ThreadType type)
{
    switch (type) {
    case MainThread:
        return QStringLiteral("main");
    case PThread:
        return QStringLiteral("pthread");
    case OpenMpThread:
        return QStringLiteral("openmp");
    }
    // Reached only by a value outside the enum, for instance one cast from an integer.
    return QStringLiteral("other");
}

Sample::ThreadType Sample::threadTypeFromString(const QStringRef &text)
{
    if (text == QLatin1String("main"))
        return MainThread;
    if (text == QLatin1String("openmp"))
        return OpenMpThread;
    // "pthread", "other", an empty text and unknown words end up here, so a type written as
    // "other" comes back as PThread.
    return PThread;
}

Sample::ThreadType Sample::threadTypeFromString(const QString &text)
{
    // The QStringRef points at the caller's string without copying it, which is fine as it does
    // not outlive the call.
    return threadTypeFromString(QStringRef(&text));
}

// ---- XML ----

void Sample::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_SAMPLE);
    writer.writeAttribute(xmlNew, QString::number(m_defaults.newCount));
    writer.writeAttribute(xmlNumHosts, QString::number(m_defaults.numHosts));
    writer.writeAttribute(xmlIgnoreSample,
                          m_ignore ? QStringLiteral("true") : QStringLiteral("false"));
    // Must stay ahead of every child element, because the tree root puts its attributes on the
    // still open sample tag.
    if (m_psvModel)
        m_psvModel->writeXml(writer);
    if (m_gpuPsvModel && m_gpuPsvModel->childCount() > 0) {
        writer.writeStartElement(LUM_GPU_PROFILE);
        m_gpuPsvModel->writeXml(writer);
        writer.writeEndElement();
    }
    if (m_gpuMemPsvModel && m_gpuMemPsvModel->childCount() > 0) {
        writer.writeStartElement(LUM_GPU_MEM_PSV);
        m_gpuMemPsvModel->writeXml(writer);
        writer.writeEndElement();
    }
    // An empty set writes no element: splitting an empty text in readXml would yield one empty
    // part, which converts to thread id 0.
    if (!m_defaults.liveThreads.isEmpty()) {
        QString text;
        // QSet has no fixed order, so threads 4, 7 and 9 may be written as "9,4,7"; the reader
        // fills a set again and does not depend on it.
        for (int tid : m_defaults.liveThreads) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            text += QString::number(tid);
        }
        writer.writeStartElement(LUM_LIVE_THREADS);
        writer.writeCDATA(text);
        writer.writeEndElement();
    }
    for (auto it = m_defaults.unwindErrors.constBegin(); it != m_defaults.unwindErrors.constEnd();
         ++it) {
        // With {3: 1, 5: 0} only code 3 is written.
        if (it.value() == 0)
            continue;
        writer.writeEmptyElement(LUM_UNWIND_ERROR);
        writer.writeAttribute(LUM_UNWIND_ERROR_CODE, QString::number(it.key()));
        writer.writeAttribute(LUM_UNWIND_ERROR_COUNT, QString::number(it.value()));
    }
    writeMetrics(writer, m_defaults.metrics);
    for (const ThreadSample &thread : m_threadSamples)
        thread.writeXml(writer);
    writer.writeEndElement();
}

// Thread samples and live threads start afresh, but existing metrics, unwind counts and CPU tree
// children stay and are added to or overwritten. Reading exactly what the XML says therefore needs
// a newly constructed sample.
bool Sample::readXml(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_defaults.newCount = decimaltext::toInt(attributes.value(xmlNew));
    m_defaults.numHosts = decimaltext::toInt(attributes.value(xmlNumHosts));
    m_ignore = attributes.value(xmlIgnoreSample) == QLatin1String("true");
    m_threadSamples.clear();
    m_defaults.liveThreads.clear();
    if (!m_psvModel)
        m_psvModel.reset(new LUMPSVModelItem);
    m_psvModel->readXmlStreamAttributes(attributes);
    while (Response::readNextStartElement(reader)) {
        // Valid only until a branch moves the reader on, so it serves just to choose the branch.
        const QStringRef name = reader.name();
        if (name == PSVModelItem::XML_NODE) {
            auto node = std::make_unique<LUMPSVModelItem>();
            if (!node->readXml(reader, error)) {
                if (error && error->isNull())
                    *error = tr("failed to read child (PSV) node element");
                return false;
            }
            m_psvModel->addChild(node.release());
        } else if (name == LUM_GPU_PROFILE) {
            auto node = std::make_unique<GpuProfilePSVModelItem>();
            if (!node->readXml(reader, error)) {
                if (error && error->isNull())
                    *error = tr("failed to read child (GPU PSV) node element");
                return false;
            }
            // The previous GPU tree is replaced only once the new one has been read completely; a
            // failed read leaves it in place.
            m_gpuPsvModel.reset(node.release());
        } else if (name == LUM_GPU_MEM_PSV) {
            auto node = std::make_unique<ScalarMetricsPSVModelItem>();
            if (!node->readXml(reader, error)) {
                if (error && error->isNull()) {
                    *error = tr("failed to read child (GPU memory transfer ScalarMetrics PSV) "
                                "node element");
                }
                return false;
            }
            m_gpuMemPsvModel.reset(node.release());
        } else if (name == LUM_LIVE_THREADS) {
            const QString text = reader.readElementText();
            for (const QStringRef &part : text.splitRef(QLatin1Char(',')))
                m_defaults.liveThreads.insert(part.toInt());
        } else if (name == LUM_SCALAR_METRIC) {
            QString key = reader.attributes().value(xmlName).toString();
            // Names with spaces are brought to the underscore form before the lookup, so "cpu
            // time" and "cpu_time" share one entry.
            key.replace(QLatin1Char(' '), QLatin1Char('_'));
            auto it = m_defaults.metrics.find(key);
            if (it == m_defaults.metrics.end()) {
                key = InternStringCache::intern(key);
                it = m_defaults.metrics.insert(key, ScalarMetric());
                // The sample's rank is not in the XML, hence -1 until readXml() below fills the
                // entry.
                it->init(-1, key);
            }
            if (!it->readXml(reader, error)) {
                if (error && error->isNull())
                    *error = tr("failed to read metric element");
                return false;
            }
        } else if (name == LUM_UNWIND_ERROR) {
            const QXmlStreamAttributes unwind = reader.attributes();
            m_defaults.unwindErrors[decimaltext::toInt(unwind.value(LUM_UNWIND_ERROR_CODE))]
                = decimaltext::toInt(unwind.value(LUM_UNWIND_ERROR_COUNT));
            if (!Response::readNextEndElement(reader)) {
                if (error)
                    *error = tr("failed to read unwind error end element");
                return false;
            }
        } else if (name == xmlThread) {
            ThreadSample thread;
            const bool ok = thread.readXml(reader, error);
            // The id is known only after reading. The thread is filed even when its read failed,
            // and a second thread with the same id replaces the first. The inserted copy shares
            // the tree instead of cloning it.
            m_threadSamples.insert(thread.tid(), thread);
            if (!ok)
                return false;
        } else if (!skipUnexpected(reader, error)) {
            return false;
        }
    }
    return true;
}

QString Sample::toString() const
{
    QString text;
    // No document start is written, so the text is the bare sample element without an XML
    // declaration.
    QXmlStreamWriter writer(&text);
    writeXml(writer);
    return text;
}
