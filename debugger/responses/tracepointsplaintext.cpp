// The tracepoint log's merge of a plain tracepoints answer straight from its
// text. The text is checked whole first, by the rules PlainMarkupTokens
// reads the plain form with (a hit with the markup of the one before it is
// matched against that markup), so that nothing changes for a text the
// general route must read; the hits are then merged one by one in their
// order, as merge() merges the lines the plain reader would have made of
// them.

#include "tracepointsresponse.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/protocolconstants.h"

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using plainmarkup::isBlank;
using plainmarkup::isPlainCharacter;

template<int N>
inline bool sameText(const QStringRef &a, const char (&b)[N])
{
    constexpr int size = N - 1;
    if (a.size() != size)
        return false;
    const QChar *c = a.unicode();
    for (int i = 0; i < size; ++i) {
        if (c[i].unicode() != ushort(b[i]))
            return false;
    }
    return true;
}

using plainmarkup::sameText;

// The first position from pos on that holds anything but printable ASCII
// other than '&', '<' and the quote; size when there is none.
int plainAsciiRun(const ushort *data, int pos, int size, ushort quote)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i span = _mm_set1_epi16(0x5e);
    const __m128i ampersand = _mm_set1_epi16('&');
    const __m128i less = _mm_set1_epi16('<');
    const __m128i quotes = _mm_set1_epi16(short(quote));
    const __m128i zero = _mm_setzero_si128();
    for (; pos + 8 <= size; pos += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + pos));
        // c - 0x20 above 0x5e, unsigned, is outside printable ASCII.
        const __m128i outside
            = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, space), span), zero);
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(c, ampersand), _mm_cmpeq_epi16(c, less)),
            _mm_cmpeq_epi16(c, quotes));
        // Lanes that pass: inside the span and not special.
        const int pass = _mm_movemask_epi8(_mm_andnot_si128(special, outside));
        if (pass != 0xffff)
            return pos + __builtin_ctz(~pass & 0xffff) / 2;
    }
#endif
    for (; pos < size; ++pos) {
        const ushort c = data[pos];
        if (!(c - 0x20u < 0x5fu && c != '&' && c != '<' && c != quote))
            return pos;
    }
    return size;
}

// The closing quote of an attribute value that starts at pos; -1 when the
// value holds anything the plain form leaves to the general parser.
int valueEnd(const ushort *data, int pos, int size, ushort quote)
{
    // Most values are printable ASCII, taken in runs.
    for (;;) {
        pos = plainAsciiRun(data, pos, size, quote);
        if (pos >= size || data[pos] == quote || !isPlainCharacter(data[pos]))
            break;
        ++pos;
    }
    return pos < size && data[pos] == quote ? pos : -1;
}

struct Attribute
{
    QStringRef name;
    QStringRef value;
};
using Attributes = QVarLengthArray<Attribute, 8>;

// A null reference for an attribute the tag does not have.
template<int N>
QStringRef valueOf(const Attributes &attributes, const char (&name)[N])
{
    for (const Attribute &attribute : attributes) {
        if (sameText(attribute.name, name))
            return attribute.value;
    }
    return QStringRef();
}

struct Variable
{
    QStringRef name;
    bool hasRanges = false;
    QStringRef min;
    QStringRef max;
    QStringRef data;
};

struct Hit
{
    int start = 0;
    int end = 0;
    QStringRef nodes;
    QStringRef id;
    QStringRef seq;
    QStringRef time;
    int firstVariable = 0;
    int variableCount = 0;
};

// Walks the text by the plain form's rules; each step is false for
// anything those rules, or the answer's shape, do not take.
class Scanner
{
public:
    explicit Scanner(const QString &text)
        : m_source(&text)
        , m_data(text.constData())
        , m_size(text.size())
    {
    }

    int pos() const { return m_pos; }
    void setPos(int pos) { m_pos = pos; }
    bool atEnd() const { return m_pos >= m_size; }

    void skipBlanks()
    {
        while (m_pos < m_size && isBlank(m_data[m_pos].unicode()))
            ++m_pos;
    }

    bool at(char c) const { return m_pos < m_size && m_data[m_pos].unicode() == ushort(c); }
    bool atEndTag() const { return at('<') && m_pos + 1 < m_size && m_data[m_pos + 1] == QLatin1Char('/'); }

    // A start tag of that name, its attributes, and whether it closed
    // itself.
    template<int N>
    bool startTag(const char (&name)[N], Attributes *attributes, bool *selfClosed)
    {
        if (!at('<'))
            return false;
        ++m_pos;
        QStringRef tag;
        if (!readName(&tag) || !sameText(tag, name))
            return false;
        attributes->clear();
        *selfClosed = false;
        for (;;) {
            if (m_pos >= m_size)
                return false;
            const ushort c = m_data[m_pos].unicode();
            if (c == '>') {
                ++m_pos;
                return true;
            }
            if (c == '/') {
                if (m_pos + 1 >= m_size || m_data[m_pos + 1] != QLatin1Char('>'))
                    return false;
                m_pos += 2;
                *selfClosed = true;
                return true;
            }
            if (!isBlank(c))
                return false;
            skipBlanks();
            if (at('>') || at('/'))
                continue;
            if (!readAttribute(attributes))
                return false;
        }
    }

    template<int N>
    bool endTag(const char (&name)[N])
    {
        if (!atEndTag())
            return false;
        m_pos += 2;
        QStringRef tag;
        if (!readName(&tag) || !sameText(tag, name))
            return false;
        skipBlanks();
        if (!at('>'))
            return false;
        ++m_pos;
        return true;
    }

private:
    bool readName(QStringRef *name)
    {
        const int start = m_pos;
        const int end = plainmarkup::nameEnd(m_data, start, m_size);
        if (end == start)
            return false;
        m_pos = end;
        *name = QStringRef(m_source, start, end - start);
        // Names beginning with "xml" in any letter case are the standard's.
        if (name->size() >= 3) {
            const QChar *c = name->unicode();
            if ((c[0].unicode() | 0x20) == 'x' && (c[1].unicode() | 0x20) == 'm'
                && (c[2].unicode() | 0x20) == 'l')
                return false;
        }
        return true;
    }

    bool readAttribute(Attributes *attributes)
    {
        QStringRef name;
        if (!readName(&name))
            return false;
        skipBlanks();
        if (!at('='))
            return false;
        ++m_pos;
        skipBlanks();
        if (m_pos >= m_size)
            return false;
        const ushort quote = m_data[m_pos].unicode();
        if (quote != '"' && quote != '\'')
            return false;
        const int start = ++m_pos;
        const int pos = valueEnd(reinterpret_cast<const ushort *>(m_data), start, m_size, quote);
        if (pos < 0)
            return false;
        m_pos = pos + 1;
        for (const Attribute &attribute : qAsConst(*attributes)) {
            if (sameText(attribute.name, name))
                return false;
        }
        attributes->append(Attribute {name, QStringRef(m_source, start, pos - start)});
        return true;
    }

    const QString *m_source;
    const QChar *m_data;
    int m_size;
    int m_pos = 0;
};

// The hits of a large job's answer mostly differ in their attribute values
// alone. A hit read by the rules is kept as its markup with the values cut
// out; the next hits are first matched against that markup. A hit whose
// markup is the same, and whose values the rules take, reads as the rules
// read it: they see the same markup and step over the same values. Any other
// hit is read by the rules and becomes the pattern.
class HitPattern
{
public:
    // What a value fills.
    enum Field : qint8 { Other, Nodes, Id, Seq, Time, Name, Min, Max, Data };

    explicit HitPattern(const QString &text)
        : m_source(&text)
        , m_data(reinterpret_cast<const ushort *>(text.constData()))
        , m_size(text.size())
    {
    }

    // From a hit just read by the rules: its attribute values in text order.
    void learn(const Hit &hit, const Variable *variables, const QVector<QStringRef> &values)
    {
        m_slots.clear();
        m_hasRanges.clear();
        for (int v = 0; v < hit.variableCount; ++v)
            m_hasRanges.append(variables[v].hasRanges);
        int at = hit.start;
        for (const QStringRef &value : values) {
            Slot slot;
            slot.literalStart = at;
            slot.literalSize = value.position() - at;
            fieldOf(value, hit, variables, &slot);
            m_slots.append(slot);
            at = value.position() + value.size();
        }
        m_tailStart = at;
        m_tailSize = hit.end - at;
        m_valid = true;
    }

    // The hit at pos when it has the pattern's markup; false leaves hit and
    // variables as they were.
    bool match(int pos, Hit *hit, QVector<Variable> *variables) const
    {
        if (!m_valid)
            return false;
        Hit read;
        read.start = pos;
        read.firstVariable = variables->size();
        read.variableCount = m_hasRanges.size();
        Variable found[MaxVariables];
        for (const Slot &slot : m_slots) {
            if (!sameAt(pos, slot.literalStart, slot.literalSize))
                return false;
            pos += slot.literalSize;
            // The markup before a value ends with its opening quote.
            const int end = valueEnd(m_data, pos, m_size, m_data[pos - 1]);
            if (end < 0)
                return false;
            const QStringRef value(m_source, pos, end - pos);
            switch (slot.field) {
            case Other: break;
            case Nodes: read.nodes = value; break;
            case Id: read.id = value; break;
            case Seq: read.seq = value; break;
            case Time: read.time = value; break;
            case Name: found[slot.variable].name = value; break;
            case Min: found[slot.variable].min = value; break;
            case Max: found[slot.variable].max = value; break;
            case Data: found[slot.variable].data = value; break;
            }
            pos = end;
        }
        if (!sameAt(pos, m_tailStart, m_tailSize))
            return false;
        read.end = pos + m_tailSize;
        for (int v = 0; v < read.variableCount; ++v) {
            found[v].hasRanges = m_hasRanges.at(v);
            variables->append(found[v]);
        }
        *hit = read;
        return true;
    }

    // Hits of more variables are read by the rules every time.
    static constexpr int MaxVariables = 8;

private:
    struct Slot
    {
        int literalStart = 0;
        int literalSize = 0;
        Field field = Other;
        qint8 variable = 0;
    };

    static void fieldOf(const QStringRef &value, const Hit &hit, const Variable *variables,
                        Slot *slot)
    {
        const auto is = [&value](const QStringRef &field) {
            return field.string() && field.position() == value.position();
        };
        if (is(hit.nodes))
            slot->field = Nodes;
        else if (is(hit.id))
            slot->field = Id;
        else if (is(hit.seq))
            slot->field = Seq;
        else if (is(hit.time))
            slot->field = Time;
        for (int v = 0; v < hit.variableCount && slot->field == Other; ++v) {
            const Variable &variable = variables[v];
            slot->variable = qint8(v);
            if (is(variable.name))
                slot->field = Name;
            else if (is(variable.min))
                slot->field = Min;
            else if (is(variable.max))
                slot->field = Max;
            else if (is(variable.data))
                slot->field = Data;
        }
    }

    bool sameAt(int pos, int literalStart, int literalSize) const
    {
        return pos + literalSize <= m_size
            && std::memcmp(m_data + pos, m_data + literalStart, size_t(literalSize) * 2) == 0;
    }

    const QString *m_source;
    const ushort *m_data;
    int m_size;
    bool m_valid = false;
    QVarLengthArray<Slot, 16> m_slots;
    QVarLengthArray<bool, MaxVariables> m_hasRanges;
    int m_tailStart = 0;
    int m_tailSize = 0;
};

// The answer's lines and their variables, where they stand in the text.
bool scanAnswer(const QString &text, Attributes *envelope, QVector<Hit> *hits,
                QVector<Variable> *variables)
{
    Scanner scanner(text);
    // A hit takes some 150 characters.
    hits->reserve(text.size() / 128 + 1);
    variables->reserve(text.size() / 128 + 1);
    bool selfClosed = false;
    if (!scanner.startTag("response", envelope, &selfClosed) || selfClosed)
        return false;
    Attributes attributes;
    HitPattern pattern(text);
    // The attribute values of a hit read by the rules, in text order.
    QVector<QStringRef> values;
    const auto keepValues = [&values, &attributes] {
        for (const Attribute &attribute : qAsConst(attributes))
            values.append(attribute.value);
    };
    for (;;) {
        scanner.skipBlanks();
        if (scanner.atEndTag())
            break;
        Hit hit;
        if (pattern.match(scanner.pos(), &hit, variables)) {
            scanner.setPos(hit.end);
            hits->append(hit);
            continue;
        }
        hit.start = scanner.pos();
        values.clear();
        if (!scanner.startTag("tracepoint", &attributes, &selfClosed))
            return false;
        keepValues();
        hit.nodes = valueOf(attributes, "nodes");
        hit.id = valueOf(attributes, "id");
        hit.seq = valueOf(attributes, "seq");
        hit.time = valueOf(attributes, "time_last_updated");
        hit.firstVariable = variables->size();
        if (!selfClosed) {
            for (;;) {
                scanner.skipBlanks();
                if (scanner.atEndTag())
                    break;
                Variable variable;
                bool emptyVariable = false;
                if (!scanner.startTag("variable", &attributes, &emptyVariable))
                    return false;
                keepValues();
                variable.name = valueOf(attributes, "name");
                if (!emptyVariable) {
                    scanner.skipBlanks();
                    if (!scanner.atEndTag()) {
                        bool emptyRanges = false;
                        if (!scanner.startTag("ranges", &attributes, &emptyRanges))
                            return false;
                        keepValues();
                        variable.hasRanges = true;
                        variable.min = valueOf(attributes, "min");
                        variable.max = valueOf(attributes, "max");
                        variable.data = valueOf(attributes, "data");
                        if (!emptyRanges) {
                            scanner.skipBlanks();
                            if (!scanner.endTag("ranges"))
                                return false;
                        }
                        scanner.skipBlanks();
                    }
                    if (!scanner.endTag("variable"))
                        return false;
                }
                variables->append(variable);
            }
            if (!scanner.endTag("tracepoint"))
                return false;
        }
        hit.variableCount = variables->size() - hit.firstVariable;
        hit.end = scanner.pos();
        hits->append(hit);
        if (hit.variableCount <= HitPattern::MaxVariables)
            pattern.learn(hit, variables->constData() + hit.firstVariable, values);
    }
    if (!scanner.endTag("response"))
        return false;
    scanner.skipBlanks();
    return scanner.atEnd();
}

// A number of up to nine digits as QStringRef::toInt reads it; anything
// else through toInt itself.
int toInt(const QStringRef &text)
{
    const int size = text.size();
    if (size > 0 && size <= 9) {
        const QChar *c = text.unicode();
        int value = 0;
        int i = 0;
        for (; i < size && c[i].unicode() >= '0' && c[i].unicode() <= '9'; ++i)
            value = value * 10 + (c[i].unicode() - '0');
        if (i == size)
            return value;
    }
    return text.toInt();
}

// The "nodes" attribute as readAttributes reads it: one plain number the
// way its parser takes it, anything else through the parser itself.
CompactSet<int> ranksOf(const QStringRef &text)
{
    CompactSet<int> ranks;
    const int size = text.size();
    if (size == 0)
        return ranks;
    if (size <= 9) {
        const QChar *c = text.unicode();
        int i = 0;
        while (i < size && c[i].unicode() >= '0' && c[i].unicode() <= '9')
            ++i;
        if (i == size) {
            bool ok = false;
            const Range<int> range = CompactSet<int>::parseRange(text, ok);
            if (ok) {
                ranks.insertRange(range, false);
                return ranks;
            }
        }
    }
    ranks.fromString(text.toString());
    return ranks;
}

// The value of each Base64 digit, -1 for any other character.
struct Base64Digits
{
    qint8 value[128];
    Base64Digits()
    {
        std::fill(std::begin(value), std::end(value), qint8(-1));
        const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            value[int(digits[i])] = qint8(i);
    }
};

// What readFromBase64 makes of the payload, for the common case of
// well-formed Base64 holding whole records; false for any other payload,
// which readFromBase64 itself then reads.
bool readBuckets(const QStringRef &text, QVector<VariableRange> &ranges)
{
    constexpr int recordSize = 19;
    const int size = text.size();
    if (size % 4 != 0)
        return false;
    // Twenty-four records take 456 bytes; longer payloads go the general way.
    constexpr int maxBytes = 512;
    if (size / 4 * 3 > maxBytes)
        return false;
    uchar bytes[maxBytes];
    int count = 0;
    static const Base64Digits digits;
    const QChar *c = text.unicode();
    // Padding only at the end, at most two.
    int digitCount = size;
    while (digitCount > 0 && size - digitCount < 2 && c[digitCount - 1].unicode() == '=')
        --digitCount;
    uint buffer = 0;
    int bits = 0;
    for (int i = 0; i < digitCount; ++i) {
        const ushort u = c[i].unicode();
        const int value = u < 128 ? digits.value[u] : -1;
        if (value < 0)
            return false;
        buffer = (buffer << 6) | uint(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes[count++] = uchar(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    if (count % recordSize != 0)
        return false;
    if (ranges.size() != VariableRanges::NUM_RANGES)
        ranges = QVector<VariableRange>(VariableRanges::NUM_RANGES);
    else
        std::fill(ranges.begin(), ranges.end(), VariableRange());
    const auto takeDouble = [&bytes](int at) {
        quint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | bytes[at + i];
        double result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    };
    for (int at = 0; at < count; at += recordSize) {
        const int bucket = qint8(bytes[at]);
        if (bucket < 0 || bucket >= VariableRanges::NUM_RANGES)
            continue;
        VariableRange &r = ranges[bucket];
        r.min = takeDouble(at + 1);
        r.max = takeDouble(at + 9);
        r.minMaxSet = bytes[at + 17] != 0;
        r.errors = bytes[at + 18] != 0;
    }
    return true;
}

// The text, reusing the string's own storage where it can.
void assign(QString &to, const QStringRef &from)
{
    if (!from.string())
        to = QString();
    else if (!from.isEmpty() && !to.isNull() && to.isDetached())
        to.setUnicode(from.unicode(), from.size());
    else
        to = from.toString();
}

// The ranges the plain reader gives a variable.
void readRanges(const Variable &variable, VariableRanges &ranges)
{
    if (!variable.hasRanges) {
        ranges.ranges.clear();
        ranges.minLabel = QString();
        ranges.maxLabel = QString();
        return;
    }
    assign(ranges.minLabel, variable.min);
    assign(ranges.maxLabel, variable.max);
    if (!readBuckets(variable.data, ranges.ranges))
        ranges.readFromBase64(variable.data.toString());
}

// The "nodes" attribute when it is one plain number, as ranksOf() reads
// it: the range of that rank.
bool singleRank(const QStringRef &text, Range<int> *rank)
{
    const int size = text.size();
    if (size == 0 || size > 9)
        return false;
    const QChar *c = text.unicode();
    int value = 0;
    for (int i = 0; i < size; ++i) {
        const ushort u = c[i].unicode();
        if (u < '0' || u > '9')
            return false;
        value = value * 10 + (u - '0');
    }
    *rank = Range<int>(value, value + 1);
    return true;
}

// Whether the set holds a member of the range; asSet gives the range as a
// set. Ranks mostly come in rising order, beyond the set's last range.
template<typename AsSet>
bool sharesRank(const CompactSet<int> &set, const Range<int> &range, const AsSet &asSet)
{
    if (set.isEmpty())
        return false;
    if ((*--set.end()).end <= range.first)
        return false;
    return set.intersects(asSet());
}

// A plain rank whose ranges are yet to be added to a line and the last lines.
struct Deferred
{
    Range<int> range;
    int line;
};

// Whether two runs of sorted, disjoint ranges share a member.
bool overlaps(const Range<int> &range, const CompactSet<int> &ranks)
{
    for (const Range<int> &r : ranks) {
        if (r.first >= range.end)
            return false;
        if (r.end > range.first)
            return true;
    }
    return false;
}

} // namespace

TracepointsResponse::PlainMerge TracepointsResponse::mergePlainText(const QString &text,
                                                                    bool longlife,
                                                                    QSet<int> &changedLines,
                                                                    bool collect,
                                                                    const PlainAcceptor &accept)
{
    Attributes envelope;
    QVector<Hit> hits;
    QVector<Variable> variables;
    if (!scanAnswer(text, &envelope, &hits, &variables))
        return PlainMerge::NotPlain;
    const QStringRef name = valueOf(envelope, "name");
    // Envelope ranks, counts and paths take part in the merge: those
    // answers go the general way.
    if (!name.string() || valueOf(envelope, "nodes").string() || valueOf(envelope, "path").string()
        || valueOf(envelope, "count").string())
        return PlainMerge::NotPlain;
    const QStringRef ns = valueOf(envelope, "rns");
    if (accept && !accept(name.toString(), ns.string() ? ns.toString() : QString()))
        return PlainMerge::Refused;

    // A hit without a time takes the moment it was read: the answer's,
    // read as a whole just now.
    const QDateTime readingMoment = TracepointResponse::readingMoment();
    // The answer's ranks, gathered as its reader gathers them: the union of
    // plain sets is the union of their ranges, taken in one go; a limited
    // set's flags depend on the order, so then set by set.
    QVector<Range<int>> answerRuns;
    answerRuns.reserve(hits.size());
    bool limitedRanks = false;
    // A hit stands in for the line the reader would make of it where only
    // its ranks count.
    TracepointResponse ranksOnly;
    VariableRanges ranges;
    // The names repeat from hit to hit: each is made a string once.
    QVector<QString> names;
    const auto nameString = [&names](const QStringRef &ref) {
        for (const QString &known : qAsConst(names)) {
            if (sameText(QStringRef(&known), ref) && known.isNull() == !ref.string())
                return known;
        }
        const QString made = ref.toString();
        if (names.size() < 64)
            names.append(made);
        return made;
    };

    // Hits of one plain rank that join a line in place leave their ranks
    // to be added afterwards, to the line and to the last lines at once:
    // rank by rank, each set grows a range at a time. While these ranks
    // rise and none repeats, no later hit's search can meet them, and the
    // union of plain sets and the setting of disjoint ranks give the same
    // sets in any order. Anything else adds them first.
    QVector<Deferred> deferred;
    const auto addDeferred = [&] {
        if (deferred.isEmpty())
            return;
        // Touching ranges of one line are one range.
        QVector<Deferred> runs;
        runs.reserve(deferred.size());
        for (const Deferred &d : qAsConst(deferred)) {
            if (!runs.isEmpty() && runs.last().line == d.line
                && runs.last().range.end == d.range.first)
                runs.last().range.end = d.range.end;
            else
                runs.append(d);
        }
        deferred.clear();
        for (const Deferred &run : qAsConst(runs))
            m_lastLine.setRange(run.range, qint64(run.line));
        // Each line's ranges, in rising order, as one set.
        QHash<int, CompactSet<int>> lineRanks;
        for (const Deferred &run : qAsConst(runs))
            lineRanks[run.line].insertRange(run.range, false);
        for (auto it = lineRanks.cbegin(); it != lineRanks.cend(); ++it) {
            ranksOnly.setNodeIds(it.value());
            m_lines[it.key()]->mergeImpl(&ranksOnly);
        }
    };
    int lastCollected = -1;

    for (const Hit &hit : qAsConst(hits)) {
        Range<int> rank;
        const bool plainRank = singleRank(hit.nodes, &rank);
        if (!plainRank || (!deferred.isEmpty() && rank.first < deferred.last().range.end))
            addDeferred();
        // A plain rank's set is made only where a set is asked for.
        std::optional<CompactSet<int>> madeRanks;
        if (!plainRank)
            madeRanks = ranksOf(hit.nodes);
        const auto ranksSet = [&]() -> const CompactSet<int> & {
            if (!madeRanks)
                madeRanks = CompactSet<int>(rank.first);
            return *madeRanks;
        };
        const int id = toInt(hit.id);
        const int seq = toInt(hit.seq);
        if (plainRank)
            answerRuns.append(rank);
        else if (madeRanks->flags() != 0)
            limitedRanks = true;
        else
            for (const Range<int> &run : *madeRanks)
                answerRuns.append(run);

        // The last line of any of the ranks, as lastLineOf() finds it.
        qint64 last = -1;
        if (plainRank) {
            for (auto it = m_lastLine.findRun(rank.first);
                 it != m_lastLine.end() && it.range().first < rank.end; ++it)
                last = std::max(last, it.value());
        } else {
            for (auto it = m_lastLine.begin(); it != m_lastLine.end(); ++it) {
                if (it.value() > last && overlaps(it.range(), *madeRanks))
                    last = it.value();
            }
        }
        int taken = -1;
        for (int i = int(last + 1); i < m_lines.size(); ++i) {
            const TracepointResponse &line = *m_lines[i];
            if (line.m_id == id && line.m_seq == seq
                && !(plainRank ? sharesRank(line.getNodeIds(), rank, ranksSet)
                               : line.getNodeIds().intersects(*madeRanks))) {
                taken = i;
                break;
            }
        }

        // In place when the line has each of the hit's variables, named
        // once: the order in which they merge then does not matter.
        bool inPlace = taken >= 0 && hit.variableCount <= 16;
        if (inPlace) {
            TracepointResponse &line = *m_lines[taken];
            for (int v = 0; v < hit.variableCount && inPlace; ++v) {
                const Variable &variable = variables.at(hit.firstVariable + v);
                for (int w = 0; w < v && inPlace; ++w)
                    inPlace = !sameText(variables.at(hit.firstVariable + w).name, variable.name);
                if (inPlace)
                    inPlace = line.m_variables.contains(nameString(variable.name));
            }
        }

        if (inPlace) {
            TracepointResponse &line = *m_lines[taken];
            for (int v = 0; v < hit.variableCount; ++v) {
                const Variable &variable = variables.at(hit.firstVariable + v);
                readRanges(variable, ranges);
                line.m_variables[nameString(variable.name)].merge(ranges);
            }
            const QDateTime time = hit.time.isEmpty()
                ? readingMoment
                : QDateTime::fromMSecsSinceEpoch(hit.time.toLongLong(), Qt::UTC);
            if (time > line.m_timeLastUpdated)
                line.m_timeLastUpdated = time;
            if (plainRank && m_lastLine.flags() == 0 && line.getNodeIds().flags() == 0) {
                deferred.append(Deferred {rank, taken});
            } else {
                addDeferred();
                ranksOnly.setNodeIds(ranksSet());
                line.mergeImpl(&ranksOnly);
                m_lastLine.set(ranksSet(), qint64(taken));
            }
        } else {
            addDeferred();
            // The line the plain reader makes of the hit, merged as merge()
            // merges it.
            Line read(new TracepointResponse);
            if (longlife)
                read->enableLonglifeInterchange();
            const QString element = text.mid(hit.start, hit.end - hit.start);
            PlainMarkupTokens tokens(element);
            tokens.next();
            read->readPlain(tokens);
            if (taken < 0) {
                addContent(*read);
                continue;
            }
            m_lines[taken]->merge(nullptr, static_cast<const Response *>(read.data()));
            m_lastLine.set(ranksSet(), qint64(taken));
        }
        if (collect && taken != lastCollected) {
            changedLines.insert(taken);
            lastCollected = taken;
        }
    }
    addDeferred();

    CompactSet<int> answerRanks;
    if (limitedRanks) {
        for (const Hit &hit : qAsConst(hits))
            answerRanks.unite(ranksOf(hit.nodes));
    } else {
        std::sort(answerRuns.begin(), answerRuns.end(),
                  [](const Range<int> &a, const Range<int> &b) { return a.first < b.first; });
        for (int i = 0; i < answerRuns.size();) {
            Range<int> run = answerRuns.at(i);
            for (++i; i < answerRuns.size() && answerRuns.at(i).first <= run.end; ++i)
                run.end = std::max(run.end, answerRuns.at(i).end);
            answerRanks.insertRange(run, false);
        }
    }
    // The answer's envelope: its ranks alone, as checked above.
    if (hasNodeIds()) {
        ranksOnly.setNodeIds(answerRanks);
        mergeImpl(&ranksOnly);
    } else {
        setSourcePath(QLatin1String(""));
    }
    return PlainMerge::Merged;
}
