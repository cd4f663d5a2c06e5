/*
 * Appends one sample after another as indented XML to a single byte array that grows as needed.
 * write() notes the current size and hands over to sampleBody(), which puts out the tags, the call
 * trees through tree(), and the metrics. The element methods share a stack of open tag names and
 * four layout flags; a start tag stays open until the next element or end tag closes it, so
 * attributes must follow their startElement() at once. Trouble is signalled through m_refused
 * rather than return values: loops test it and stop early, and write() then cuts the array back to
 * the noted size.
 */
#include "profiler/samples/samplebytewriter.h"

#include "profiler/samples/linemetrics.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/scalarmetric.h"

#include <algorithm>
#include <charconv>
#include <typeinfo>
#include <utility>

namespace {

// The stream writer's auto-formatting indent.
constexpr char indentText[] = "    ";
// Must equal the length of indentText: indent() copies this many bytes per level and counts its
// room with it.
constexpr int indentSize = 4;

// The node must not be null. tree() relies on this exact type match for its static_cast to
// LUMPSVModelItem.
bool isPlainTreeNode(const PSVModelItem *node)
{
    // A derived class may write more than this writer knows of.
    return typeid(*node) == typeid(LUMPSVModelItem);
}

} // namespace

// Fixed pieces written between two checks of the room left (tags,
// numbers, a few attribute names) stay well below this.
constexpr qint64 slack = 64 * 1024;

// The outer names can be null because endElement() stops at m_depth and so does not write them.
// The slack comes off the limit here: 100000 leaves 34464 bytes, and a limit of 65536 or less
// leaves 0, so the first indent is already refused.
SampleByteWriter::SampleByteWriter(int depth, qint64 limit)
    : m_tags(size_t(std::max(depth, 0)), nullptr)
    , m_tagSizes(size_t(std::max(depth, 0)), 0)
    , m_depth(std::max(depth, 0))
    , m_limit(std::max<qint64>(0, std::min(limit, largestArray) - slack))
{
}

// Tests the limit and reserves nothing; growing is left to put() and space(). After a refusal some
// callers still write a tag or a quote before the flag is seen, and the slack leaves space for
// those.
bool SampleByteWriter::room(qint64 n)
{
    if (qint64(m_size) + n <= m_limit)
        return true;
    m_refused = m_overflowed = true;
    return false;
}

QByteArray SampleByteWriter::take()
{
    // The array is as long as its capacity while being written, so it is cut to the bytes in use
    // before it leaves. The pointer and both counts are then cleared, and the next put() allocates
    // afresh.
    m_out.resize(m_size);
    m_data = nullptr;
    m_size = m_capacity = 0;
    return std::exchange(m_out, QByteArray());
}

void SampleByteWriter::reuse(QByteArray storage)
{
    // Storage is taken only while nothing is written, since swapping arrays would lose the bytes,
    // and only if it is larger than what is already held.
    if (m_size != 0 || storage.capacity() <= m_capacity)
        return;
    m_out = std::move(storage);
    // Within the allocation: nothing is copied.
    m_out.resize(m_out.capacity());
    m_data = m_out.data();
    m_capacity = m_out.size();
}

// Doubling keeps the number of reallocations low: the capacity goes from 0 to 4096, then 8192,
// unless one piece needs more. The resize may move the bytes, so m_data is fetched again, and a
// pointer from space() is valid only until the next growth.
void SampleByteWriter::grow(int size)
{
    // The limit keeps the bytes well inside one array.
    const qint64 wanted = std::max<qint64>({qint64(m_size) + size, 2 * qint64(m_capacity), 4096});
    m_capacity = int(std::min(wanted, largestArray));
    m_out.resize(m_capacity);
    m_data = m_out.data();
}

bool SampleByteWriter::write(const Sample &sample)
{
    const int start = m_size;
    // Cleared per sample, so one refused sample does not affect the next.
    m_refused = m_overflowed = false;
    sampleBody(sample);
    if (!m_refused)
        return true;
    // Back to where the stream writer stands after a sample.
    m_size = start;
    // After an overflow the large allocation is given back; after other refusals it is kept for
    // the next sample.
    if (m_overflowed) {
        m_out.resize(m_size);
        m_out.squeeze();
        m_data = m_out.data();
        m_capacity = m_size;
    }
    // Drops the names of elements left open where the writing stopped.
    m_tags.resize(size_t(m_depth));
    m_tagSizes.resize(size_t(m_depth));
    // All four are false after a normal end tag too, so the next startElement() begins on a new
    // indented line.
    m_inStartElement = m_inEmptyElement = m_lastWasStartElement = m_wroteSomething = false;
    return false;
}

// ---- the stream writer's layout ----

bool SampleByteWriter::finishStartElement(bool contents)
{
    // The result tells whether text came just before; if so, no line break may be added, as it
    // would become part of that text.
    const bool hadSomethingWritten = m_wroteSomething;
    m_wroteSomething = contents;
    if (!m_inStartElement)
        return hadSomethingWritten;
    // An empty element has no endElement() call of its own, so its name is popped here, when
    // whatever follows it closes the tag.
    if (m_inEmptyElement) {
        put("/>", 2);
        m_tags.pop_back();
        m_tagSizes.pop_back();
        m_lastWasStartElement = false;
    } else {
        put('>');
    }
    m_inStartElement = m_inEmptyElement = false;
    return hadSomethingWritten;
}

void SampleByteWriter::indent(int level)
{
    // Level 2 asks for 9 bytes: the line break and twice four spaces. The cost rises with depth,
    // which makes deep trees reach the limit here.
    if (!room(1 + qint64(level) * indentSize))
        return;
    put('\n');
    for (int i = 0; i < level; ++i)
        put(indentText, indentSize);
}

void SampleByteWriter::startElement(const char *name, int size)
{
    // Closing the previous tag comes first because it may pop an empty sibling, which changes the
    // level read from m_tags.
    if (!finishStartElement(false))
        indent(int(m_tags.size()));
    // The pointer is stored, not the text, so the name must live until the element ends; string
    // literals do.
    m_tags.push_back(name);
    m_tagSizes.push_back(size);
    put('<');
    put(name, size);
    m_inStartElement = m_lastWasStartElement = true;
}

void SampleByteWriter::endElement()
{
    if (m_tags.size() <= size_t(m_depth))
        return;
    // A start tag still open has had no contents, so it becomes an empty tag and needs no end tag.
    if (m_inStartElement && !m_inEmptyElement) {
        put("/>", 2);
        m_lastWasStartElement = m_inStartElement = false;
        m_tags.pop_back();
        m_tagSizes.pop_back();
        return;
    }
    // finishStartElement() must run before the flag is read: closing a pending empty child clears
    // m_lastWasStartElement, and the end tag then gets its own line.
    if (!finishStartElement(false) && !m_lastWasStartElement)
        indent(int(m_tags.size()) - 1);
    m_lastWasStartElement = false;
    put("</", 2);
    put(m_tags.back(), m_tagSizes.back());
    put('>');
    m_tags.pop_back();
    m_tagSizes.pop_back();
}

// ---- texts and numbers ----

void SampleByteWriter::escaped(const QString &text)
{
    // Asking for six bytes per unit up front covers the whole text with one check: "a<b" asks for
    // 18 and writes the 6 bytes of "a&lt;b". Other units take at most three bytes, a surrogate
    // pair four.
    const ushort *c = reinterpret_cast<const ushort *>(text.constData());
    const ushort *const end = c + text.size();
    // "&quot;" is the longest a UTF-16 unit becomes.
    if (!room(6 * qint64(text.size())))
        return;
    while (c < end) {
        // Runs of plain ASCII go in at once.
        const ushort *run = c;
        while (c < end && *c < 0x80 && *c >= 0x20 && *c != '<' && *c != '>' && *c != '&'
               && *c != '"')
            ++c;
        if (c > run) {
            char *out = space(int(c - run));
            for (const ushort *p = run; p < c; ++p)
                *out++ = char(*p);
        }
        if (c == end)
            break;
        const ushort u = *c++;
        switch (u) {
        case '<':
            put("&lt;", 4);
            continue;
        case '>':
            put("&gt;", 4);
            continue;
        case '&':
            put("&amp;", 5);
            continue;
        case '"':
            put("&quot;", 6);
            continue;
        // Tabs and line ends go out as references because an XML parser turns literal ones in
        // attribute values into spaces.
        case '\t':
            put("&#9;", 4);
            continue;
        case '\n':
            put("&#10;", 5);
            continue;
        case '\r':
            put("&#13;", 5);
            continue;
        default:
            break;
        }
        if (u < 0x20 || u >= 0xfffe) {
            // The stream writer refuses these.
            m_refused = true;
            return;
        }
        // ASCII has been dealt with above, so two bytes are right here: U+00E9 becomes C3 A9.
        if (u < 0x800) {
            put(char(0xc0 | (u >> 6)));
            put(char(0x80 | (u & 0x3f)));
        } else if (QChar::isSurrogate(u)) {
            // The end is tested before the next unit is read, so a high surrogate at the end of
            // the text is refused too.
            if (!QChar::isHighSurrogate(u) || c == end || !QChar::isLowSurrogate(*c)) {
                m_refused = true;
                return;
            }
            // Takes the low surrogate as well: D83D DE00 is U+1F600 and becomes F0 9F 98 80.
            const uint code = QChar::surrogateToUcs4(u, *c++);
            put(char(0xf0 | (code >> 18)));
            put(char(0x80 | ((code >> 12) & 0x3f)));
            put(char(0x80 | ((code >> 6) & 0x3f)));
            put(char(0x80 | (code & 0x3f)));
        } else {
            put(char(0xe0 | (u >> 12)));
            put(char(0x80 | ((u >> 6) & 0x3f)));
            put(char(0x80 | (u & 0x3f)));
        }
    }
}

void SampleByteWriter::plainName(const QString &name)
{
    // The stream writer writes names as they are; only plain ASCII is sure
    // to come out the same.
    if (!room(name.size()))
        return;
    for (const QChar c : name) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) {
            m_refused = true;
            return;
        }
        put(char(c.unicode()));
    }
}

void SampleByteWriter::number(qint64 value)
{
    // A 64-bit number needs at most 20 characters, so the conversion cannot run out of space. The
    // unused bytes are given back: 42 uses 2 of the 24 and returns 22.
    char *text = space(24);
    m_size -= int(text + 24 - std::to_chars(text, text + 24, value).ptr);
}

void SampleByteWriter::number(quint64 value)
{
    char *text = space(24);
    m_size -= int(text + 24 - std::to_chars(text, text + 24, value).ptr);
}

void SampleByteWriter::hexNumber(quint64 value)
{
    // Lower-case digits without a prefix: 255 becomes "ff".
    char *text = space(24);
    m_size -= int(text + 24 - std::to_chars(text, text + 24, value, 16).ptr);
}

void SampleByteWriter::sampleValue(const SampleValue &value)
{
    switch (value.getDataType()) {
    case SampleValue::UInt64:
        number(quint64(value.to_uint64_t()));
        return;
    case SampleValue::Int64:
        number(qint64(value.to_int64_t()));
        return;
    default:
        // Doubles and the empty value in their own words.
        escaped(value.toFullString());
        return;
    }
}

// ---- call trees ----

void SampleByteWriter::lineMetricAttributes(const char *prefix, const LineMetrics &metrics)
{
    // The prefix keeps a metric's two attributes apart, since one tag may not repeat an attribute
    // name: "power" becomes ac_power for active cores and mt_power for main threads.
    const auto write = [&](const CompactScalarMetric &metric) {
        if (!metric.isDefined())
            return;
        put(' ');
        put(prefix);
        plainName(metric.rawName());
        put("=\"", 2);
        sampleValue(metric.value());
        endAttribute();
    };
    if (metrics.mHasFirst)
        write(metrics.mFirst);
    for (const CompactScalarMetric &metric : metrics.mRest)
        write(metric);
}

void SampleByteWriter::nodeAttributes(const LUMPSVModelItem &node)
{
    // PSVModelItem's position, for every node but the root.
    if (node.parent()) {
        const Position &p = node.position();
        if (!p.function.isEmpty())
            textAttribute("function", p.function);
        if (!p.file.isEmpty())
            textAttribute("file", p.file.toString());
        if (p.line > 0)
            intAttribute("line", p.line);
        if (p.address != 0)
            unsignedAttribute("address", quint64(p.address));
        if (!node.mergeIgnoresAddress())
            attributeLatin1("merge_ignores_address", "no");
    }
    // BaseLUMPSVModelItem's kind and library.
    if (node.specialType() != BaseLUMPSVModelItem::None)
        textAttribute("special", BaseLUMPSVModelItem::specialToString(node.specialType()));
    if (!node.library().isEmpty())
        textAttribute("library", node.library());
    // LUMPSVModelItem's counts, line metrics and footprints.
    const auto counts = [this](const LUMPSVModelItem::Counts &c) {
        if (c.activeCores != 0)
            unsignedAttribute("active_cores", c.activeCores);
        if (c.sleepingCores != 0)
            unsignedAttribute("sleeping_cores", c.sleepingCores);
        if (c.activeMainThreads != 0)
            unsignedAttribute("active_main_threads", c.activeMainThreads);
        if (c.sleepingMainThreads != 0)
            unsignedAttribute("sleeping_main_threads", c.sleepingMainThreads);
    };
    // Everything up to the footprints must be an attribute, because the first footprint element
    // closes the node's start tag.
    counts(node.counts());
    lineMetricAttributes("ac_", node.activeCoreLineMetrics());
    lineMetricAttributes("mt_", node.mainThreadLineMetrics());
    const QMap<quint64, LUMPSVModelItem::Counts> footprints = node.footprintHashCounts();
    for (auto it = footprints.constBegin(); it != footprints.constEnd() && !m_refused; ++it) {
        startElement("footprint");
        attributeName("hash");
        hexNumber(it.key());
        endAttribute();
        counts(it.value());
        endElement();
    }
}

// Writes no element for the root: its attributes go into the start tag the caller has just opened,
// and its children become "node" elements in there.
void SampleByteWriter::tree(const LUMPSVModelItem &root)
{
    if (!isPlainTreeNode(&root)) {
        m_refused = true;
        return;
    }
    // As PSVModelItem::writeXml: each entry is a node whose start tag is
    // open, with the index of the next child to write.
    std::vector<std::pair<const PSVModelItem *, int>> open;
    nodeAttributes(root);
    open.emplace_back(&root, 0);
    while (!open.empty() && !m_refused) {
        // This reference is dead once the list is popped or extended, so the child and its index
        // are taken before either happens.
        auto &top = open.back();
        if (top.second >= top.first->childCount()) {
            open.pop_back();
            // An empty list means the root was popped, whose end tag is the caller's.
            if (!open.empty())
                endElement();
            continue;
        }
        const PSVModelItem *child = top.first->childAt(top.second++);
        if (!isPlainTreeNode(child)) {
            m_refused = true;
            return;
        }
        startElement("node");
        nodeAttributes(*static_cast<const LUMPSVModelItem *>(child));
        open.emplace_back(child, 0);
    }
}

// ---- samples ----

void SampleByteWriter::scalarMetric(const ScalarMetric &metric)
{
    emptyElement("metric");
    textAttribute("name", metric.isNamed() ? metric.name() : QString());
    unsignedAttribute("num", quint64(metric.num()));
    // Without values there are no statistics to write; the element keeps its name and a num of 0.
    if (metric.num() == 0)
        return;
    valueAttribute("min", metric.min());
    valueAttribute("max", metric.max());
    intAttribute("minRank", metric.minRank());
    intAttribute("maxRank", metric.maxRank());
    valueAttribute("sum", metric.sum());
    attributeLatin1("exact", metric.isExact() ? "yes" : "no");
    valueAttribute("mean", metric.mean());
    valueAttribute("var", metric.variance());
    valueAttribute("M2", metric.m2());
    const MetricHistogram histogram = metric.histogram();
    if (!histogram.bins().isEmpty())
        textAttribute("histogram", histogram.toBase64());
}

void SampleByteWriter::scalarMetrics(const QMap<QString, ScalarMetric> &metrics)
{
    for (auto it = metrics.cbegin(); it != metrics.cend() && !m_refused; ++it)
        scalarMetric(*it);
}

void SampleByteWriter::sampleBody(const Sample &sample)
{
    // The GPU trees are the stream writer's.
    if ((sample.m_gpuPsvModel && sample.m_gpuPsvModel->childCount() > 0)
        || (sample.m_gpuMemPsvModel && sample.m_gpuMemPsvModel->childCount() > 0)) {
        m_refused = true;
        return;
    }
    const Sample::DefaultCopyMembers &defaults = sample.m_defaults;
    startElement("sample");
    intAttribute("new", defaults.newCount);
    intAttribute("num_hosts", defaults.numHosts);
    attributeLatin1("ignore_sample", sample.m_ignore ? "true" : "false");
    // The tree comes before any other child element, while the sample's start tag can still take
    // the root's attributes.
    if (sample.m_psvModel)
        tree(*sample.m_psvModel);
    if (m_refused)
        return;
    if (!defaults.liveThreads.isEmpty()) {
        startElement("live_threads");
        // Closes the tag and records text, so that the end tag follows directly: ids 3 and 7 give
        // <live_threads><![CDATA[3,7]]></live_threads>.
        finishStartElement(true);
        put("<![CDATA[", 9);
        bool first = true;
        for (const int tid : defaults.liveThreads) {
            if (!first)
                put(',');
            first = false;
            number(qint64(tid));
        }
        put("]]>", 3);
        endElement();
    }
    for (auto it = defaults.unwindErrors.constBegin(); it != defaults.unwindErrors.constEnd();
         ++it) {
        if (it.value() == 0)
            continue;
        emptyElement("unw_err");
        intAttribute("code", it.key());
        intAttribute("count", it.value());
    }
    scalarMetrics(defaults.metrics);
    for (const Sample::ThreadSample &thread : sample.m_threadSamples) {
        if (m_refused)
            return;
        startElement("thread");
        textAttribute("type", Sample::threadTypeToString(thread.threadType()));
        intAttribute("tid", thread.tid());
        textAttribute("host", thread.context().host);
        intAttribute("pid", thread.context().pid);
        intAttribute("rank", thread.context().rank);
        unsignedAttribute("lcores", thread.context().lcores);
        unsignedAttribute("rcores", thread.context().rcores);
        unsignedAttribute("cputime", thread.cpuTime());
        attributeLatin1("sleep", thread.isSleeping() ? "yes" : "no");
        unsignedAttribute("footprint", thread.footprintHash());
        // As with the sample, the root's attributes join the thread's open tag, so the thread's
        // metrics have to come after.
        if (const QSharedPointer<LUMPSVModelItem> psv = thread.psvModel())
            tree(*psv);
        if (m_refused)
            return;
        scalarMetrics(thread.metrics());
        endElement();
    }
    endElement();
}
