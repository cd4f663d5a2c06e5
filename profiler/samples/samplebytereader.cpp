#include "profiler/samples/samplebytereader.h"

#include "common/protocol/exception.h"
#include "common/utils/decimaltext.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumxmlnames.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/xmlbytes.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <utility>
#include <vector>

// Each element is read as its reader reads it from QXmlStreamReader (see
// Sample::readXml, Sample::ThreadSample::readXml, LUMPSVModelItem::readXml);
// a change there needs the same change here, which the comparison tests
// catch.

namespace {

using namespace SampleXmlNames;

// More attributes on one tag than any writer writes; such a tag is left to
// QXmlStreamReader, which keeps the check for repeated names cheap here.
constexpr int maxAttributes = 256;
// Distinct attribute names kept as strings; names past these are made anew.
constexpr size_t maxCachedNames = 256;

using xmlbytes::isBlank;
using xmlbytes::isNameStart;

// xmlbytes::isNameChar by table: names are scanned a byte at a time, and
// most bytes of a tag are names.
struct NameChars
{
    bool table[256] = {};
    NameChars()
    {
        for (int c = 0; c < 256; ++c)
            table[c] = xmlbytes::isNameChar(char(c));
    }
};
const NameChars nameChars;

bool isNameChar(char c)
{
    return nameChars.table[uchar(c)];
}

// The characters taken without doubt: XML characters, less the controls
// from DEL on and the non-characters, which are left to QXmlStreamReader.
bool isPlainCharacter(uint c)
{
    if (c < 0x20)
        return c == 0x9 || c == 0xA || c == 0xD;
    if (c < 0x7F)
        return true;
    if (c <= 0x9F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    return (c & 0xFFFE) != 0xFFFE;
}

template<int N> bool equals(const char *text, int size, const char (&literal)[N])
{
    return size == N - 1 && std::memcmp(text, literal, N - 1) == 0;
}

struct RawAttribute
{
    const char *name;
    int nameSize;
    const char *value;
    int valueSize;
    // The value's bytes are its text: printable ASCII without references
    // or markup.
    bool plain;
};

// Eight bytes at a time, for the long runs of markup between texts.
quint64 loadWord(const char *at)
{
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

constexpr quint64 everyByte(uchar c)
{
    return 0x0101010101010101ull * c;
}

// The high bit of each byte of the word that is zero.
constexpr quint64 zeroBytes(quint64 word)
{
    return (word - everyByte(0x01)) & ~word & everyByte(0x80);
}

// The number of the decimal digits in the word's bytes, each its digit's
// value and the first the most significant (zero bytes before them are
// leading zeros): pairs, then fours, then the eight, each by one multiply.
quint64 decimalWord(quint64 digits)
{
    const quint64 pairs = digits * 10 + (digits >> 8);
    constexpr quint64 everyFourth = 0x000000FF000000FFull;
    return ((pairs & everyFourth) * (100 + (1000000ull << 32))
            + ((pairs >> 16) & everyFourth) * (1 + (10000ull << 32)))
        >> 32;
}

// Two words that, with the size, tell bytes of up to 16 apart exactly, and
// longer ones by their first and last eight; read within the bytes only.
void headOf(const char *bytes, int size, quint64 head[2])
{
    const auto *at = reinterpret_cast<const uchar *>(bytes);
    if (size >= 8) {
        head[0] = loadWord(bytes);
        head[1] = size > 8 ? loadWord(bytes + size - 8) : 0;
    } else if (size >= 4) {
        quint32 low;
        quint32 high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + size - 4, 4);
        head[0] = quint64(low) | quint64(high) << 32;
        head[1] = 0;
    } else {
        head[0] = size > 0 ? quint64(at[0]) | quint64(at[size / 2]) << 8
                | quint64(at[size - 1]) << 16
                           : 0;
        head[1] = 0;
    }
}

// A hash of the bytes for the reader's own table of interned texts, from
// their head (see headOf) and the words between its two: names are short,
// so one multiplication per word, and no bytes gathered one by one (which
// the processor would have to wait for before it reads them as a word).
uint bytesHash(const char *bytes, int size, const quint64 head[2])
{
    constexpr quint64 odd = 0x9E3779B97F4A7C15ull;
    quint64 hash = quint64(size) * odd;
    for (int at = 8; at < size - 8; at += 8)
        hash = (hash ^ loadWord(bytes + at)) * odd;
    hash = (hash ^ head[0]) * odd;
    hash = (hash ^ head[1]) * odd;
    hash ^= hash >> 32;
    hash *= odd;
    return uint(hash >> 32);
}

// Past the name that starts at at: eight bytes at a time while they are
// lower-case letters or underscores, as most names are.
const char *scanName(const char *at, const char *end)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    while (end - at >= 8) {
        const quint64 word = loadWord(at);
        // Bytes below 0x80 from 0x5F to 0x7A, less the backquote 0x60.
        const quint64 low = word + everyByte(0x80 - 0x5F);
        const quint64 high = word + everyByte(0x80 - 0x7B);
        const quint64 inRange = low & ~high & ~word & everyByte(0x80);
        const quint64 other = (~inRange & everyByte(0x80)) | zeroBytes(word ^ everyByte(0x60));
        if (other == 0) {
            at += 8;
            continue;
        }
        at += __builtin_ctzll(other) / 8;
        break;
    }
#endif
    while (at < end && isNameChar(*at))
        ++at;
    return at;
}

// Where the value that starts at at ends (its closing quote), or null when
// it has none; *plain tells whether its bytes are its text. One pass over
// the bytes for both, a word at a time where no byte is markup, a control,
// DEL or above.
const char *scanValue(const char *at, const char *end, char quote, bool *plain)
{
    bool isPlain = true;
#if defined(__SSE2__)
    // Sixteen bytes at a time first: the same bytes marked, those below the
    // space or from 0x80 on by one signed comparison.
    const __m128i quotes16 = _mm_set1_epi8(quote);
    const __m128i ampersands = _mm_set1_epi8('&');
    const __m128i lts = _mm_set1_epi8('<');
    const __m128i deletes = _mm_set1_epi8(0x7F);
    const __m128i spaces = _mm_set1_epi8(' ');
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i odd = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes16), _mm_cmpeq_epi8(bytes, ampersands)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lts), _mm_cmpeq_epi8(bytes, deletes)),
                         _mm_cmplt_epi8(bytes, spaces)));
        const uint mask = uint(_mm_movemask_epi8(odd));
        if (mask == 0) {
            at += 16;
            continue;
        }
        at += __builtin_ctz(mask);
        if (*at == quote) {
            *plain = isPlain;
            return at;
        }
        isPlain = false;
        ++at;
    }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const quint64 quotes = everyByte(uchar(quote));
    while (end - at >= 8) {
        const quint64 word = loadWord(at);
        const quint64 odd = (zeroBytes(word ^ quotes) | zeroBytes(word ^ everyByte('&'))
                             | zeroBytes(word ^ everyByte('<')) | zeroBytes(word ^ everyByte(0x7F))
                             | ((word - everyByte(0x20)) & ~word) | word)
            & everyByte(0x80);
        if (odd == 0) {
            at += 8;
            continue;
        }
        // The lowest byte marked is one of them for certain (a borrow only
        // runs upwards from a byte that is marked itself).
        at += __builtin_ctzll(odd) / 8;
        if (*at == quote) {
            *plain = isPlain;
            return at;
        }
        isPlain = false;
        ++at;
    }
#endif
    for (; at < end; ++at) {
        const uchar c = uchar(*at);
        if (c == uchar(quote)) {
            *plain = isPlain;
            return at;
        }
        if (c < 0x20 || c >= 0x7F || c == '&' || c == '<')
            isPlain = false;
    }
    return nullptr;
}

struct Tag
{
    const char *begin = nullptr; // its '<'
    const char *name = nullptr;
    int nameSize = 0;
    bool empty = false; // "<name/>"

    template<int N> bool is(const char (&literal)[N]) const
    {
        return equals(name, nameSize, literal);
    }
};

enum class Step { Child, End, Fail };

// One UTF-8 sequence from at (a lead byte of 0x80 or more) as a code point;
// false for anything but the shortest form of a scalar value.
bool decodeUtf8(const uchar *&at, const uchar *end, uint *code)
{
    const uint c = at[0];
    const auto continuation = [&](int i) { return at + i < end && (at[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) {
        if (!continuation(1))
            return false;
        *code = ((c & 0x1F) << 6) | (at[1] & 0x3F);
        at += 2;
        return true;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return false;
        if ((c == 0xE0 && at[1] < 0xA0) || (c == 0xED && at[1] >= 0xA0))
            return false;
        *code = ((c & 0x0F) << 12) | (uint(at[1] & 0x3F) << 6) | (at[2] & 0x3F);
        at += 3;
        return true;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return false;
        if ((c == 0xF0 && at[1] < 0x90) || (c == 0xF4 && at[1] >= 0x90))
            return false;
        *code = ((c & 0x07) << 18) | (uint(at[1] & 0x3F) << 12) | (uint(at[2] & 0x3F) << 6)
            | (at[3] & 0x3F);
        at += 4;
        return true;
    }
    return false;
}

// A reference from its '&' up to and past its ';'.
bool decodeReference(const uchar *&at, const uchar *end, uint *code)
{
    const uchar *name = at + 1;
    const uchar *limit = end - name > 12 ? name + 12 : end;
    const uchar *semicolon
        = static_cast<const uchar *>(std::memchr(name, ';', size_t(limit - name)));
    if (!semicolon)
        return false;
    const char *text = reinterpret_cast<const char *>(name);
    const int size = int(semicolon - name);
    if (size >= 2 && text[0] == '#') {
        const bool hex = text[1] == 'x';
        int i = hex ? 2 : 1;
        if (i >= size)
            return false;
        uint value = 0;
        for (; i < size; ++i) {
            const char c = text[i];
            uint digit;
            if (c >= '0' && c <= '9')
                digit = uint(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = uint(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = uint(c - 'A' + 10);
            else
                return false;
            value = value * (hex ? 16 : 10) + digit;
            if (value > 0x10FFFF)
                return false;
        }
        if (!isPlainCharacter(value))
            return false;
        *code = value;
    } else if (equals(text, size, "lt")) {
        *code = '<';
    } else if (equals(text, size, "gt")) {
        *code = '>';
    } else if (equals(text, size, "amp")) {
        *code = '&';
    } else if (equals(text, size, "quot")) {
        *code = '"';
    } else if (equals(text, size, "apos")) {
        *code = '\'';
    } else {
        return false;
    }
    at = semicolon + 1;
    return true;
}

void put(QChar *&out, uint code)
{
    if (code < 0x10000) {
        *out++ = QChar(ushort(code));
    } else {
        *out++ = QChar(QChar::highSurrogate(code));
        *out++ = QChar(QChar::lowSurrogate(code));
    }
}

// Character data or an attribute value as QXmlStreamReader gives it, into
// out (whose buffer is reused). Blanks other than the space are taken only
// where they stand for themselves: in an attribute value XML turns them into
// spaces, and a carriage return in text into a line feed, so those are left
// to QXmlStreamReader. References are taken where allowed.

bool decode(const char *begin, int size, bool text, bool references, QString *out)
{
    out->resize(size); // never shorter than the UTF-16 it holds
    QChar *const start = out->data();
    QChar *o = start;
    const uchar *at = reinterpret_cast<const uchar *>(begin);
    const uchar *const end = at + size;
    while (at < end) {
        const uchar c = *at;
        if (c >= 0x20 && c < 0x7F && c != '&' && c != '<') {
            *o++ = QChar(ushort(c));
            ++at;
            continue;
        }
        uint code;
        if (c == '&') {
            if (!references || !decodeReference(at, end, &code))
                return false;
        } else if (c >= 0x80) {
            if (!decodeUtf8(at, end, &code) || !isPlainCharacter(code))
                return false;
        } else if (text && (c == '\n' || c == '\t')) {
            code = c;
            ++at;
        } else {
            return false;
        }
        put(o, code);
    }
    out->resize(int(o - start));
    return true;
}

// Numbers from the bytes of a plain value, by the conversions the readers
// use on its text: decimal digits are read here, anything else as text.
QString latin1Text(const char *bytes, int size)
{
    return QString::fromLatin1(bytes, size);
}

// decimaltext::toInt.
int plainInt(const char *c, int size)
{
    int k = size > 0 && c[0] == '-' ? 1 : 0;
    if (size <= k || size - k > 9) {
        const QString text = latin1Text(c, size);
        return decimaltext::toInt(QStringRef(&text));
    }
    int result = 0;
    for (; k < size; ++k) {
        const uint digit = uint(uchar(c[k])) - '0';
        if (digit > 9) {
            const QString text = latin1Text(c, size);
            return decimaltext::toInt(QStringRef(&text));
        }
        result = result * 10 + int(digit);
    }
    return c[0] == '-' ? -result : result;
}

// decimaltext::toULongLong.
qulonglong plainULongLong(const char *c, int size)
{
    if (size == 0 || size > 19) {
        const QString text = latin1Text(c, size);
        return decimaltext::toULongLong(QStringRef(&text));
    }
    qulonglong result = 0;
    for (int k = 0; k < size; ++k) {
        const uint digit = uint(uchar(c[k])) - '0';
        if (digit > 9) {
            const QString text = latin1Text(c, size);
            return decimaltext::toULongLong(QStringRef(&text));
        }
        result = result * 10 + digit;
    }
    return result;
}

// SampleValue::fromString, to the same number of the same type.
SampleValue plainSampleValue(const char *c, int size)
{
    const bool negative = size > 0 && c[0] == '-';
    const int first = negative ? 1 : 0;
    // Up to 18 digits fit either type.
    if (size <= first || size - first > 18)
        return SampleValue::fromString(latin1Text(c, size));
    qulonglong result = 0;
    for (int k = first; k < size; ++k) {
        const uint digit = uint(uchar(c[k])) - '0';
        if (digit > 9)
            return SampleValue::fromString(latin1Text(c, size));
        result = result * 10 + digit;
    }
    if (negative)
        return SampleValue(-qlonglong(result));
    return SampleValue(result);
}

} // namespace

struct SampleByteReader::Impl
{
    const char *p = nullptr;
    const char *end = nullptr;

    // The last start tag's attributes: as they stand in the bytes, their
    // values decoded into strings reused from tag to tag, and (built only
    // where a reader of QXmlStreamAttributes needs them) as those.
    QVarLengthArray<RawAttribute, 32> raw;
    std::vector<QString> values;
    // Per value: whether its bytes are its text (plain ASCII), and whether
    // that text is in values yet. Such a value is made into a string only
    // when read as one: interned texts are found by their bytes, and
    // numbers are read from them.
    enum ValueState : quint8 { Decoded, PlainPending, PlainMade };
    std::vector<ValueState> states;
    int statesCount = 0; // the values the states stand for
    QXmlStreamAttributes attributes;
    bool attributesBuilt = false;
    const QString emptyString = QStringLiteral("");
    std::vector<std::pair<QByteArray, QString>> names;

    // Interned texts by their bytes: a name met again costs a lookup of its
    // bytes instead of a string made to be interned.
    struct Interned
    {
        uint hash = 0;
        // Most names are short: up to 16 bytes are told by their size and
        // head alone (see headOf), without a visit to the array's block.
        int size = 0;
        quint64 head[2] = {0, 0};
        QByteArray bytes;
        QString text;
    };
    // In the order first met; found through the probe table, each slot the
    // hash and the entry's index + 1 (0 when free) in one word. It is read
    // for every name of every node: a table of the entries themselves was
    // too large to stay in cache, and its probes waited on memory a third
    // of the read.
    std::vector<Interned> interned;
    std::vector<quint64> probes = std::vector<quint64>(1 << 10);
    void addProbe(size_t index)
    {
        const size_t mask = probes.size() - 1;
        size_t at = interned[index].hash & mask;
        while (probes[at] != 0)
            at = (at + 1) & mask;
        probes[at] = quint64(interned[index].hash) << 32 | quint64(index + 1);
    }

    // For the elements read by their own readers.
    QXmlStreamReader sub;
    QString scratch;

    std::vector<LUMPSVModelItem *> open;

    std::unique_ptr<Sample> readSample();
    bool readThread(Sample::ThreadSample *thread, const Tag &tag);
    bool readNode(LUMPSVModelItem *node, const Tag &tag);
    bool readLiveThreads(QString *text);
    template<typename Read> bool readWhole(const Tag &tag, const QString &name, Read read);

    void skipBlanks()
    {
        // The writers indent: most blanks are long runs of spaces, passed
        // sixteen or eight at a time.
#if defined(__SSE2__)
        const __m128i spaces = _mm_set1_epi8(' ');
        while (end - p >= 16) {
            const uint other = ~uint(_mm_movemask_epi8(_mm_cmpeq_epi8(
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), spaces)))
                & 0xFFFFu;
            if (other == 0) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(other);
            if (!isBlank(*p))
                return;
            ++p;
        }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        while (end - p >= 8) {
            const quint64 other = loadWord(p) ^ everyByte(' ');
            if (other == 0) {
                p += 8;
                continue;
            }
            p += __builtin_ctzll(other) / 8;
            if (!isBlank(*p))
                return;
            ++p;
        }
#endif
        while (p < end && isBlank(*p))
            ++p;
    }
    Step nextChild(const char *name, int nameSize, Tag *tag);
    template<int N> Step nextChild(const char (&name)[N], Tag *tag)
    {
        return nextChild(name, N - 1, tag);
    }
    template<int N> bool closeEmpty(const char (&name)[N])
    {
        Tag tag;
        return nextChild(name, N - 1, &tag) == Step::End;
    }
    bool startTag(Tag *tag, bool decodeValues);
    bool decodeValues();
    const QXmlStreamAttributes &streamAttributes();
    const QString &text(int i)
    {
        QString &value = values[size_t(i)];
        if (states[size_t(i)] == PlainPending) {
            const RawAttribute &attribute = raw.at(i);
            value.resize(attribute.valueSize);
            QChar *out = value.data();
            for (int k = 0; k < attribute.valueSize; ++k)
                out[k] = QChar(ushort(uchar(attribute.value[k])));
            states[size_t(i)] = PlainMade;
        }
        return value;
    }
    QStringRef value(int i) { return i < 0 ? QStringRef() : QStringRef(&text(i)); }
    // The index of the attribute of that name in the last start tag, or -1
    // (the tag holds no name twice).
    template<int N> int indexOf(const char (&name)[N]) const
    {
        for (int i = 0; i < raw.size(); ++i) {
            if (equals(raw[i].name, raw[i].nameSize, name))
                return i;
        }
        return -1;
    }
    bool isPlain(int i) const { return states[size_t(i)] != Decoded; }
    int intValue(int i);
    qulonglong uLongLongValue(int i);
    // QStringRef::toInt and QStringRef::toULongLong of the value, from its
    // bytes where they are plain decimal digits.
    int qtIntValue(int i);
    qulonglong qtULongLongValue(int i);
    // The interned text of the bytes; text() makes it, only when the bytes
    // are met for the first time.
    template<typename Text> const QString &intern(const char *bytes, int size, Text text);
    const QString &internValue(int i)
    {
        return intern(raw[i].value, raw[i].valueSize, [this, i] { return text(i); });
    }
    // The last value of one attribute and its interned text: the frames of
    // a stack mostly come from one file and one library, so the value is
    // often the one before.
    struct Recent
    {
        QByteArray bytes;
        QString text;
        // The bytes are plain and hold no double quote: a value in double
        // quotes that begins with them and a quote is them.
        bool quoteFree = false;
    };
    Recent recentFile;
    Recent recentLibrary;
    // Line metric names: most nodes carry the same one or two.
    Recent recentMetric;
    // The recent text when the bytes are recent's, else find()'s, which
    // becomes the recent one.
    template<typename Find>
    const QString &throughRecent(const char *bytes, int size, Recent *recent, bool plain,
                                 Find find)
    {
        if (!recent->text.isNull() && recent->bytes.size() == size
            && std::memcmp(recent->bytes.constData(), bytes, size_t(size)) == 0)
            return recent->text;
        const QString &made = find();
        recent->bytes.resize(size);
        std::memcpy(recent->bytes.data(), bytes, size_t(size));
        recent->text = made;
        recent->quoteFree = plain && !std::memchr(bytes, '"', size_t(size));
        return made;
    }
    template<typename Text>
    const QString &internRecent(const char *bytes, int size, Recent *recent, Text text,
                                bool plain)
    {
        return throughRecent(bytes, size, recent, plain,
                             [&]() -> const QString & { return intern(bytes, size, text); });
    }
    const QString &internValue(int i, Recent *recent)
    {
        return internRecent(raw[i].value, raw[i].valueSize, recent, [this, i] { return text(i); },
                            raw[i].plain);
    }
    // Plain ASCII bytes, interned; recent as above when given.
    const QString &internPlain(const char *bytes, int size, Recent *recent = nullptr)
    {
        const auto latin1 = [bytes, size] { return QString::fromLatin1(bytes, size); };
        return recent ? internRecent(bytes, size, recent, latin1, true)
                      : intern(bytes, size, latin1);
    }
    // A line metric's name (plain ASCII bytes), as a string of this
    // reader's own rather than the shared interned one: every node holds
    // one, and a string that the other reading threads hold too has its
    // count raised by all of them at once, which doubled the processor time
    // of a profile's load on eight threads. Metric names are compared by
    // their text, so nothing needs them shared. Past a few dozen distinct
    // names they are interned as other texts are.
    std::vector<std::pair<QByteArray, QString>> metricNames;
    const QString &metricName(const char *bytes, int size, Recent *recent = nullptr)
    {
        const auto own = [&]() -> const QString & {
            for (const auto &known : metricNames) {
                if (known.first.size() == size
                    && std::memcmp(known.first.constData(), bytes, size_t(size)) == 0)
                    return known.second;
            }
            constexpr size_t ownNames = 64;
            if (metricNames.size() >= ownNames)
                return internPlain(bytes, size);
            metricNames.emplace_back(QByteArray(bytes, size), QString::fromLatin1(bytes, size));
            return metricNames.back().second;
        };
        return recent ? throughRecent(bytes, size, recent, true, own) : own();
    }
    // A node's start tag as the writer spells it, read straight into the
    // node; false, with nothing read or changed, for any other spelling.
    bool writerNodeTag(LUMPSVModelItem *node, bool *empty);
    // Of a node just made, before it is given its parent.
    void readNodeAttributes(LUMPSVModelItem *node);
    SampleValue sampleValue(int i);
    bool readMetric(const Tag &tag, ScalarMetric *metric);
    // The "name" of the last tag with its blanks made underscores, as the
    // metric readers take it.
    QString metricName();
    const QString &nameString(const char *name, int size);
    bool skipContent();
};

// Past blanks to the next child's start tag, parsed into tag with its
// attributes built, or past the end tag of the element named name.
Step SampleByteReader::Impl::nextChild(const char *name, int nameSize, Tag *tag)
{
    skipBlanks();
    if (end - p < 2 || *p != '<')
        return Step::Fail;
    if (p[1] != '/')
        return startTag(tag, true) ? Step::Child : Step::Fail;
    const char *q = p + 2;
    if (end - q < nameSize || std::memcmp(q, name, size_t(nameSize)) != 0)
        return Step::Fail;
    q += nameSize;
    while (q < end && isBlank(*q))
        ++q;
    if (q >= end || *q != '>')
        return Step::Fail;
    p = q + 1;
    return Step::End;
}

// The start tag at p, up to and past its '>'; with decode, the attribute
// values are decoded (and so checked) as well.
bool SampleByteReader::Impl::startTag(Tag *tag, bool decode)
{
    tag->begin = p;
    const char *q = p + 1;
    if (q >= end || !isNameStart(*q))
        return false;
    tag->name = q;
    q = scanName(q, end);
    tag->nameSize = int(q - tag->name);
    // The values of the last tag read as strings stay as they were when
    // the next tag's are not decoded.
    if (!decode) {
        for (int i = 0; i < statesCount; ++i)
            text(i);
    }
    statesCount = 0;
    raw.clear();
    quint64 names = 0; // the names so far, by size and ends (see below)
    for (;;) {
        const char *const before = q;
        while (q < end && isBlank(*q))
            ++q;
        if (q >= end)
            return false;
        if (*q == '>') {
            tag->empty = false;
            p = q + 1;
            break;
        }
        if (*q == '/') {
            if (q + 1 >= end || q[1] != '>')
                return false;
            tag->empty = true;
            p = q + 2;
            break;
        }
        // Attributes stand apart from the name and from each other.
        if (q == before || !isNameStart(*q))
            return false;
        RawAttribute attribute;
        attribute.name = q;
        q = scanName(q, end);
        attribute.nameSize = int(q - attribute.name);
        while (q < end && isBlank(*q))
            ++q;
        if (q >= end || *q != '=')
            return false;
        ++q;
        while (q < end && isBlank(*q))
            ++q;
        if (q >= end || (*q != '"' && *q != '\''))
            return false;
        const char quote = *q++;
        const char *const close = scanValue(q, end, quote, &attribute.plain);
        if (!close)
            return false;
        attribute.value = q;
        attribute.valueSize = int(close - q);
        q = close + 1;
        if (raw.size() >= maxAttributes)
            return false;
        // A namespace declaration is not an attribute to the stream reader;
        // a repeated name is an error to it. Names are told apart by size
        // and ends first, so that only a likely repeat is compared.
        if (equals(attribute.name, attribute.nameSize, "xmlns"))
            return false;
        const quint64 seen = quint64(1)
            << ((uint(attribute.nameSize) * 7 + uchar(attribute.name[0])
                 + uchar(attribute.name[attribute.nameSize - 1]) * 3)
                & 63);
        if (names & seen) {
            for (const RawAttribute &other : raw) {
                if (other.nameSize == attribute.nameSize
                    && std::memcmp(other.name, attribute.name, size_t(attribute.nameSize)) == 0)
                    return false;
            }
        }
        names |= seen;
        raw.append(attribute);
    }
    return !decode || decodeValues();
}

bool SampleByteReader::Impl::decodeValues()
{
    // Cleared first, so that the value strings are no longer shared and
    // their buffers can be written again.
    attributes.clear();
    attributesBuilt = false;
    if (values.size() < size_t(raw.size())) {
        values.resize(size_t(raw.size()), emptyString);
        states.resize(size_t(raw.size()), Decoded);
    }
    for (int i = 0; i < raw.size(); ++i) {
        const RawAttribute &attribute = raw.at(i);
        QString &value = values[size_t(i)];
        states[size_t(i)] = Decoded;
        if (attribute.valueSize == 0) {
            value = emptyString; // empty, never null, as the stream reader has it
        } else if (attribute.plain) {
            states[size_t(i)] = PlainPending;
        } else if (!::decode(attribute.value, attribute.valueSize, false, true, &value)) {
            return false;
        }
    }
    statesCount = raw.size();
    return true;
}

// decimaltext::toInt of the value, from its bytes where they are its text.
int SampleByteReader::Impl::intValue(int i)
{
    // An absent attribute reads as a null text does: 0.
    if (i < 0)
        return 0;
    if (!isPlain(i))
        return decimaltext::toInt(value(i));
    return plainInt(raw[i].value, raw[i].valueSize);
}

// decimaltext::toULongLong of the value, likewise.
qulonglong SampleByteReader::Impl::uLongLongValue(int i)
{
    if (i < 0)
        return 0;
    if (!isPlain(i))
        return decimaltext::toULongLong(value(i));
    return plainULongLong(raw[i].value, raw[i].valueSize);
}

int SampleByteReader::Impl::qtIntValue(int i)
{
    if (i >= 0 && isPlain(i)) {
        const char *c = raw[i].value;
        const int size = raw[i].valueSize;
        const int first = size > 0 && c[0] == '-' ? 1 : 0;
        if (size > first && size - first <= 9) {
            int result = 0;
            int k = first;
            for (; k < size && uint(uchar(c[k])) - '0' <= 9; ++k)
                result = result * 10 + (c[k] - '0');
            if (k == size)
                return first ? -result : result;
        }
    }
    return value(i).toInt();
}

qulonglong SampleByteReader::Impl::qtULongLongValue(int i)
{
    if (i >= 0 && isPlain(i)) {
        const char *c = raw[i].value;
        const int size = raw[i].valueSize;
        if (size > 0 && size <= 19) {
            qulonglong result = 0;
            int k = 0;
            for (; k < size && uint(uchar(c[k])) - '0' <= 9; ++k)
                result = result * 10 + uint(c[k] - '0');
            if (k == size)
                return result;
        }
    }
    return value(i).toULongLong();
}

const QXmlStreamAttributes &SampleByteReader::Impl::streamAttributes()
{
    if (!attributesBuilt) {
        for (int i = 0; i < raw.size(); ++i) {
            const RawAttribute &attribute = raw.at(i);
            attributes.append(nameString(attribute.name, attribute.nameSize), text(i));
        }
        attributesBuilt = true;
    }
    return attributes;
}

template<typename Text>
const QString &SampleByteReader::Impl::intern(const char *bytes, int size, Text text)
{
    quint64 head[2];
    headOf(bytes, size, head);
    const uint hash = bytesHash(bytes, size, head);
    const size_t mask = probes.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const quint64 slot = probes[at];
        if (slot == 0)
            break;
        if (uint(slot >> 32) != hash)
            continue;
        const Interned &entry = interned[size_t(uint(slot)) - 1];
        if (entry.size != size || entry.head[0] != head[0] || entry.head[1] != head[1])
            continue;
        if (size <= 16 || std::memcmp(entry.bytes.constData(), bytes, size_t(size)) == 0)
            return entry.text;
    }
    if ((interned.size() + 1) * 2 > probes.size()) {
        // Twice the room, up to a bound; past it the table starts afresh.
        if (probes.size() < (1 << 16)) {
            probes.assign(probes.size() * 2, 0);
            for (size_t i = 0; i < interned.size(); ++i)
                addProbe(i);
        } else {
            interned.clear();
            probes.assign(1 << 10, 0);
        }
    }
    interned.emplace_back();
    Interned &entry = interned.back();
    entry.hash = hash;
    entry.bytes = QByteArray(bytes, size);
    entry.size = size;
    entry.head[0] = head[0];
    entry.head[1] = head[1];
    // A copy of its own, so that the reader's value strings stay unshared.
    const QString &made = text();
    entry.text = InternStringCache::intern(QString(made.constData(), made.size()));
    addProbe(interned.size() - 1);
    return entry.text;
}

// LUMPSVModelItem::readXmlStreamAttributes of a node just made, from the
// bytes: the same fields from the same attributes, read by the same
// conversions. The rare old form ("processes") goes the general way.
void SampleByteReader::Impl::readNodeAttributes(LUMPSVModelItem *node)
{
    int function = -1, file = -1, line = -1, address = -1, ignoreAddress = -1;
    int special = -1, library = -1;
    int counts[4] = {-1, -1, -1, -1};
    bool anyCount = false;
    bool lineMetrics = false;
    for (int i = 0; i < raw.size(); ++i) {
        const char *const name = raw[i].name;
        const int size = raw[i].nameSize;
        // By size first: one comparison of bytes for most names.
        switch (size) {
        case 4:
            if (equals(name, size, "file"))
                file = i;
            else if (equals(name, size, "line"))
                line = i;
            else
                break;
            continue;
        case 7:
            if (equals(name, size, "address"))
                address = i;
            else if (equals(name, size, "special"))
                special = i;
            else if (equals(name, size, "library"))
                library = i;
            else
                break;
            continue;
        case 8:
            if (!equals(name, size, "function"))
                break;
            function = i;
            continue;
        case 9:
            if (!equals(name, size, "processes"))
                break;
            node->readXmlStreamAttributes(streamAttributes());
            return;
        case 12:
            if (!equals(name, size, "active_cores"))
                break;
            counts[0] = i;
            anyCount = true;
            continue;
        case 14:
            if (!equals(name, size, "sleeping_cores"))
                break;
            counts[1] = i;
            anyCount = true;
            continue;
        case 19:
            if (!equals(name, size, "active_main_threads"))
                break;
            counts[2] = i;
            anyCount = true;
            continue;
        case 21:
            if (equals(name, size, "merge_ignores_address")) {
                ignoreAddress = i;
                continue;
            }
            if (!equals(name, size, "sleeping_main_threads"))
                break;
            counts[3] = i;
            anyCount = true;
            continue;
        default:
            break;
        }
        if (size >= 3 && name[2] == '_'
            && ((name[0] == 'a' && name[1] == 'c') || (name[0] == 'm' && name[1] == 't'))) {
            if (size == 3) {
                node->readXmlStreamAttributes(streamAttributes());
                return;
            }
            lineMetrics = true;
        }
    }
    // The node is new and has no parent yet, so its position is set in
    // place: no parent's index of children to follow it. A value is empty
    // exactly when its bytes are.
    Position &position = node->m_position;
    if (function >= 0 && raw[function].valueSize > 0)
        position.function = internValue(function);
    if (file >= 0 && raw[file].valueSize > 0)
        position.file = internValue(file, &recentFile);
    if (line >= 0 && raw[line].valueSize > 0)
        position.line = intValue(line);
    if (address >= 0)
        position.address = uLongLongValue(address);
    if (ignoreAddress >= 0)
        node->setMergeIgnoresAddress(value(ignoreAddress) == QLatin1String("yes"));
    node->m_special = special >= 0 ? BaseLUMPSVModelItem::specialFromString(value(special))
                                   : BaseLUMPSVModelItem::None;
    if (library >= 0 && raw[library].valueSize > 0)
        node->m_library = internValue(library, &recentLibrary);
    if (anyCount) {
        node->setCounts(LUMPSVModelItem::Counts(uLongLongValue(counts[0]), uLongLongValue(counts[1]),
                                                uLongLongValue(counts[2]),
                                                uLongLongValue(counts[3])));
    }
    if (!lineMetrics)
        return;
    // Fresh line metrics, so nothing to clear; each prefix in tag order.
    for (int i = 0; i < raw.size(); ++i) {
        const char *const name = raw[i].name;
        const int size = raw[i].nameSize;
        if (size <= 3 || name[2] != '_')
            continue;
        LineMetrics *metrics = nullptr;
        if (name[0] == 'a' && name[1] == 'c')
            metrics = &node->ownLineMetrics().activeCore;
        else if (name[0] == 'm' && name[1] == 't')
            metrics = &node->ownLineMetrics().mainThread;
        else
            continue;
        // A name is ASCII, so its text is its bytes.
        metrics->setMetric(metricName(name + 3, size - 3), sampleValue(i));
    }
}

// The start tag of a "node" at p as SampleByteWriter::nodeAttributes writes
// it: each attribute after one space, named in the writer's order, its
// value plain in double quotes, the line metrics last. Such a tag is read in
// one pass, straight into the fresh node, with what readNodeAttributes would
// set. Any other spelling (blanks elsewhere, other quotes, references,
// names out of order, repeated, unknown or of the old form) reads nothing
// and leaves p where it was: the general path reads the tag, and gives up
// where it must.
bool SampleByteReader::Impl::writerNodeTag(LUMPSVModelItem *node, bool *empty)
{
    // The attributes before the line metrics, in the writer's order.
    enum Field {
        Function,
        File,
        Line,
        Address,
        IgnoreAddress,
        Special,
        Library,
        ActiveCores,
        SleepingCores,
        ActiveMainThreads,
        SleepingMainThreads,
        FieldCount
    };
    // Only the size of an absent value is set (the arrays are made for
    // every node, most of their entries never used).
    struct Span
    {
        const char *at;
        int size; // -1: absent
        // Whether the bytes are decimal digits alone (at most 19), read as
        // the number while the value was scanned.
        bool digits;
        quint64 number;
        // Whether they are the bytes of the Recent their text is kept in,
        // as they were told to be when scanned.
        bool recent;
    };
    struct Metric
    {
        const char *name; // past the prefix
        int nameSize;
        bool activeCore;
        bool recentName; // the bytes of recentMetric
        Span value;
    };
    constexpr int maxMetrics = 8;
    if (end - p < 6 || std::memcmp(p, "<node", 5) != 0)
        return false;
    const char *q = p + 5;
    Span fields[FieldCount];
    for (Span &field : fields)
        field.size = -1;
    int nextField = 0;
    Metric metrics[maxMetrics];
    int metricCount = 0;
    for (;;) {
        if (q >= end)
            return false;
        if (*q == '>') {
            *empty = false;
            ++q;
            break;
        }
        if (*q != ' ') {
            if (*q != '/' || end - q < 2 || q[1] != '>')
                return false;
            *empty = true;
            q += 2;
            break;
        }
        const char *const name = q + 1;
        if (name >= end)
            return false;
        // A known name and its '="', told apart by its first letter; else
        // a line metric's.
        int field = -1;
        int size = 0;
        bool recentName = false;
        const auto known = [&](const auto &literal, Field which) {
            constexpr int length = int(sizeof literal) - 1;
            if (end - name < length || std::memcmp(name, literal, size_t(length)) != 0)
                return false;
            field = which;
            size = length - 2;
            return true;
        };
        switch (*name) {
        case 'f':
            known("function=\"", Function) || known("file=\"", File);
            break;
        case 'l':
            known("line=\"", Line) || known("library=\"", Library);
            break;
        case 'a':
            known("address=\"", Address) || known("active_cores=\"", ActiveCores)
                || known("active_main_threads=\"", ActiveMainThreads);
            break;
        case 'm':
            known("merge_ignores_address=\"", IgnoreAddress);
            break;
        case 's':
            known("special=\"", Special) || known("sleeping_cores=\"", SleepingCores)
                || known("sleeping_main_threads=\"", SleepingMainThreads);
            break;
        default:
            break;
        }
        if (field >= 0) {
            q = name + size + 2;
            // The frames of a stack mostly share their file and library:
            // the value before, met again, needs no scan.
            const Recent *recent
                = field == File ? &recentFile : field == Library ? &recentLibrary : nullptr;
            if (recent && recent->quoteFree) {
                const int recentSize = recent->bytes.size();
                if (end - q > recentSize && q[recentSize] == '"'
                    && std::memcmp(q, recent->bytes.constData(), size_t(recentSize)) == 0) {
                    if (field < nextField || metricCount > 0)
                        return false;
                    fields[field] = Span {q, recentSize, false, 0, true};
                    nextField = field + 1;
                    q += recentSize + 1;
                    continue;
                }
            }
        } else {
            if (end - name < 4 || name[2] != '_')
                return false;
            // Most nodes carry the line metric the one before carried.
            const char *const metricName = name + 3;
            const QByteArray &recent = recentMetric.bytes;
            const int recentSize = recent.size();
            if (!recentMetric.text.isNull() && end - metricName >= recentSize + 2
                && std::memcmp(metricName, recent.constData(), size_t(recentSize)) == 0
                && metricName[recentSize] == '=') {
                q = metricName + recentSize;
                recentName = true;
            } else {
                q = scanName(metricName, end);
            }
            size = int(q - name);
            if (end - q < 2 || q[0] != '=' || q[1] != '"')
                return false;
            q += 2;
        }
        // Most values but the texts are short numbers: one pass reads them,
        // a word at once when it holds them all.
        Span value;
        const char *digit = q;
        quint64 number = 0;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        if (end - q >= 8) {
            // A digit's byte is below 10 once '0' is taken away; the
            // lowest byte marked is the first other for certain.
            const quint64 word = loadWord(q) ^ everyByte('0');
            const quint64 other = ((word + everyByte(0x76)) | word) & everyByte(0x80);
            const int count = other ? __builtin_ctzll(other) / 8 : 8;
            if (count > 0 && count < 8) {
                number = decimalWord(word << (64 - 8 * count));
                digit = q + count;
            }
        }
#endif
        // Else byte by byte, up to 19 of them.
        if (digit == q) {
            while (digit < end && digit - q < 19 && uint(uchar(*digit)) - '0' <= 9) {
                number = number * 10 + (uint(uchar(*digit)) - '0');
                ++digit;
            }
        }
        if (digit > q && digit < end && *digit == '"') {
            value = Span {q, int(digit - q), true, number, false};
            q = digit + 1;
        } else {
            bool plain = false;
            const char *const close = scanValue(q, end, '"', &plain);
            if (!close || !plain)
                return false;
            value = Span {q, int(close - q), false, 0, false};
            q = close + 1;
        }
        if (field >= 0) {
            // In order, and so never twice; never after a line metric.
            if (field < nextField || metricCount > 0)
                return false;
            fields[field] = value;
            nextField = field + 1;
            continue;
        }
        if (size <= 3 || name[2] != '_' || metricCount == maxMetrics)
            return false;
        const bool activeCore = name[0] == 'a' && name[1] == 'c';
        if (!activeCore && !(name[0] == 'm' && name[1] == 't'))
            return false;
        Metric &metric = metrics[metricCount];
        metric = Metric {name + 3, size - 3, activeCore, recentName, value};
        for (int k = 0; k < metricCount; ++k) {
            if (metrics[k].activeCore == activeCore && metrics[k].nameSize == metric.nameSize
                && std::memcmp(metrics[k].name, metric.name, size_t(metric.nameSize)) == 0)
                return false;
        }
        ++metricCount;
    }
    p = q;
    // As readNodeAttributes sets them; a value is empty exactly when its
    // bytes are.
    Position &position = node->m_position;
    if (fields[Function].size > 0)
        position.function = internPlain(fields[Function].at, fields[Function].size);
    if (fields[File].size > 0) {
        position.file = fields[File].recent
            ? recentFile.text
            : internPlain(fields[File].at, fields[File].size, &recentFile);
    }
    if (fields[Line].size > 0)
        position.line = fields[Line].digits && fields[Line].size <= 9
            ? int(fields[Line].number)
            : plainInt(fields[Line].at, fields[Line].size);
    if (fields[Address].size >= 0)
        position.address = fields[Address].digits
            ? fields[Address].number
            : plainULongLong(fields[Address].at, fields[Address].size);
    if (fields[IgnoreAddress].size >= 0)
        node->setMergeIgnoresAddress(
            equals(fields[IgnoreAddress].at, fields[IgnoreAddress].size, "yes"));
    node->m_special = fields[Special].size >= 0
        ? BaseLUMPSVModelItem::specialFromString(
            latin1Text(fields[Special].at, fields[Special].size))
        : BaseLUMPSVModelItem::None;
    if (fields[Library].size > 0) {
        node->m_library = fields[Library].recent
            ? recentLibrary.text
            : internPlain(fields[Library].at, fields[Library].size, &recentLibrary);
    }
    const auto count = [&](int field) {
        const Span &value = fields[field];
        if (value.size < 0)
            return qulonglong(0);
        return value.digits ? qulonglong(value.number) : plainULongLong(value.at, value.size);
    };
    if (fields[ActiveCores].size >= 0 || fields[SleepingCores].size >= 0
        || fields[ActiveMainThreads].size >= 0 || fields[SleepingMainThreads].size >= 0) {
        node->setCounts(LUMPSVModelItem::Counts(count(ActiveCores), count(SleepingCores),
                                                count(ActiveMainThreads),
                                                count(SleepingMainThreads)));
    }
    if (metricCount == 0)
        return true;
    LUMPSVModelItem::LineMetricsPair &lineMetrics = node->ownLineMetrics();
    // A name seen to be recentMetric's is still, until one that was not
    // takes its place.
    bool recentKept = true;
    for (int k = 0; k < metricCount; ++k) {
        const Metric &metric = metrics[k];
        recentKept = recentKept && metric.recentName;
        (metric.activeCore ? lineMetrics.activeCore : lineMetrics.mainThread)
            .setMetric(recentKept ? recentMetric.text
                                  : metricName(metric.name, metric.nameSize, &recentMetric),
                       metric.value.digits && metric.value.size <= 18
                           ? SampleValue(qulonglong(metric.value.number))
                           : plainSampleValue(metric.value.at, metric.value.size));
    }
    return true;
}

// SampleValue::fromString of the value; decimal digits, with or without a
// minus, are read from the bytes, to the same number of the same type.
SampleValue SampleByteReader::Impl::sampleValue(int i)
{
    if (!isPlain(i))
        return SampleValue::fromString(value(i));
    return plainSampleValue(raw[i].value, raw[i].valueSize);
}

const QString &SampleByteReader::Impl::nameString(const char *name, int size)
{
    for (const auto &known : names) {
        if (known.first.size() == size
            && std::memcmp(known.first.constData(), name, size_t(size)) == 0)
            return known.second;
    }
    if (names.size() >= maxCachedNames)
        names.pop_back();
    names.emplace_back(QByteArray(name, size), QString::fromLatin1(name, size));
    return names.back().second;
}

// From past a start tag to past its end tag, over any content; only the
// tags are looked at (the element's own reader checks the rest).
bool SampleByteReader::Impl::skipContent()
{
    Tag tag;
    long depth = 1;
    while (depth > 0) {
        const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!lt || end - lt < 2)
            return false;
        p = lt;
        if (p[1] == '/') {
            const auto *gt = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
            if (!gt)
                return false;
            p = gt + 1;
            --depth;
        } else if (p[1] == '!' || p[1] == '?') {
            return false;
        } else {
            if (!startTag(&tag, false))
                return false;
            if (!tag.empty)
                ++depth;
        }
    }
    return true;
}

// The element of tag read by its own reader over its bytes alone. The
// reader must stop on the element's end tag, as it does inside a sample.
template<typename Read>
bool SampleByteReader::Impl::readWhole(const Tag &tag, const QString &name, Read read)
{
    const char *const from = tag.begin;
    if (!tag.empty && !skipContent())
        return false;
    sub.clear();
    sub.addData(QByteArray(from, int(p - from)));
    for (;;) {
        const QXmlStreamReader::TokenType token = sub.readNext();
        if (token == QXmlStreamReader::StartElement)
            break;
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return false;
    }
    scratch = QString();
    if (!read(sub) || sub.hasError() || !sub.isEndElement() || sub.name() != name)
        return false;
    // Nothing of the element may be left: the next token is the end of the
    // bytes (which a reader fed piecemeal cannot tell from a cut).
    const QXmlStreamReader::TokenType after = sub.readNext();
    return after == QXmlStreamReader::EndDocument
        || (after == QXmlStreamReader::Invalid
            && sub.error() == QXmlStreamReader::PrematureEndOfDocumentError);
}

// ScalarMetric::readXml. The usual element, empty and without a histogram,
// is read here from its attributes; any other goes to ScalarMetric::readXml.
// The attributes are read from the tag's own list, by the conversions the
// stream reader's attributes would get: a sample holds dozens of metrics,
// and building those attributes cost as much as reading its nodes.
bool SampleByteReader::Impl::readMetric(const Tag &tag, ScalarMetric *metric)
{
    if (!tag.empty || indexOf("histogram") >= 0) {
        return readWhole(tag, LUM_SCALAR_METRIC,
                         [&](QXmlStreamReader &r) { return metric->readXml(r, &scratch); });
    }
    const QString readName = metricName();
    if (metric->mName.isNull())
        metric->mName = InternStringCache::intern(readName);
    else if (metric->mName != readName)
        return false;
    metric->mNum = qtULongLongValue(indexOf("num"));
    if (metric->mNum == 0) {
        metric->mMin = metric->mMax = metric->mSum = metric->mMean = metric->mVar = metric->mM2
            = SampleValue(qlonglong(0));
        metric->mMinRank = metric->mMaxRank = -1;
        metric->mExact = true;
    } else {
        const auto number = [this](int i) {
            return i < 0 ? SampleValue::fromString(QStringRef()) : sampleValue(i);
        };
        metric->mMin = number(indexOf("min"));
        metric->mMax = number(indexOf("max"));
        metric->mSum = number(indexOf("sum"));
        metric->mMean = number(indexOf("mean"));
        metric->mVar = number(indexOf("var"));
        metric->mM2 = number(indexOf("M2"));
        metric->mMinRank = qtIntValue(indexOf("minRank"));
        metric->mMaxRank = qtIntValue(indexOf("maxRank"));
        metric->mExact = value(indexOf("exact")) == QLatin1String("yes");
    }
    return true;
}

QString SampleByteReader::Impl::metricName()
{
    QString name = value(indexOf("name")).toString();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

std::unique_ptr<Sample> SampleByteReader::Impl::readSample()
{
    skipBlanks();
    Tag tag;
    if (p >= end || *p != '<' || !startTag(&tag, true) || !tag.is("sample"))
        return nullptr;
    auto sample = std::make_unique<Sample>();
    Sample::DefaultCopyMembers &defaults = sample->m_defaults;
    defaults.newCount = decimaltext::toInt(streamAttributes().value(xmlNew));
    defaults.numHosts = decimaltext::toInt(streamAttributes().value(xmlNumHosts));
    sample->m_ignore = streamAttributes().value(xmlIgnoreSample) == QLatin1String("true");
    sample->m_psvModel->readXmlStreamAttributes(streamAttributes());
    if (tag.empty)
        return sample;
    for (;;) {
        switch (nextChild("sample", &tag)) {
        case Step::End:
            return sample;
        case Step::Fail:
            return nullptr;
        case Step::Child:
            break;
        }
        if (tag.is("node")) {
            auto node = std::make_unique<LUMPSVModelItem>();
            if (!readNode(node.get(), tag))
                return nullptr;
            sample->m_psvModel->addChild(node.release());
        } else if (tag.is("gpu-profile")) {
            auto node = std::make_unique<GpuProfilePSVModelItem>();
            if (!readWhole(tag, LUM_GPU_PROFILE,
                           [&](QXmlStreamReader &r) { return node->readXml(r, &scratch); }))
                return nullptr;
            sample->m_gpuPsvModel.reset(node.release());
        } else if (tag.is("gpu_mem_psv")) {
            auto node = std::make_unique<ScalarMetricsPSVModelItem>();
            if (!readWhole(tag, LUM_GPU_MEM_PSV,
                           [&](QXmlStreamReader &r) { return node->readXml(r, &scratch); }))
                return nullptr;
            sample->m_gpuMemPsvModel.reset(node.release());
        } else if (tag.is("live_threads")) {
            QString text;
            if (!tag.empty && !readLiveThreads(&text))
                return nullptr;
            for (const QStringRef &part : text.splitRef(QLatin1Char(',')))
                defaults.liveThreads.insert(part.toInt());
        } else if (tag.is("metric")) {
            const QString key = metricName();
            auto it = defaults.metrics.find(key);
            if (it == defaults.metrics.end()) {
                it = defaults.metrics.insert(key, ScalarMetric());
                it->init(-1, key);
            }
            ScalarMetric &metric = *it;
            if (!readMetric(tag, &metric))
                return nullptr;
        } else if (tag.is("unw_err")) {
            const QXmlStreamAttributes &unwind = streamAttributes();
            defaults.unwindErrors[decimaltext::toInt(unwind.value(LUM_UNWIND_ERROR_CODE))]
                = decimaltext::toInt(unwind.value(LUM_UNWIND_ERROR_COUNT));
            if (!tag.empty && !closeEmpty("unw_err"))
                return nullptr;
        } else if (tag.is("thread")) {
            Sample::ThreadSample thread;
            if (!readThread(&thread, tag))
                return nullptr;
            sample->m_threadSamples.insert(thread.tid(), thread);
        } else {
            // The stream reader skips it with a warning.
            return nullptr;
        }
    }
}

bool SampleByteReader::Impl::readThread(Sample::ThreadSample *thread, const Tag &threadTag)
{
    thread->m_instruction = InstructionQuery();
    thread->m_threadType = Sample::threadTypeFromString(streamAttributes().value(xmlType));
    thread->m_tid = decimaltext::toInt(streamAttributes().value(xmlTid));
    thread->m_context.host = streamAttributes().hasAttribute(xmlHost)
        ? streamAttributes().value(xmlHost).toString()
        : QString();
    thread->m_context.pid = decimaltext::toInt(streamAttributes().value(xmlPid));
    thread->m_context.rank = decimaltext::toInt(streamAttributes().value(xmlRank));
    thread->m_context.lcores = streamAttributes().value(xmlLcores).toUInt();
    thread->m_context.rcores = streamAttributes().value(xmlRcores).toUInt();
    thread->m_cpuTime = decimaltext::toULongLong(streamAttributes().value(xmlCputime));
    thread->m_sleeping = streamAttributes().value(xmlSleep) == QLatin1String("yes");
    thread->m_footprintHash = decimaltext::toULongLong(streamAttributes().value(xmlFootprint));
    if (!thread->m_psvModel)
        thread->m_psvModel.reset(new LUMPSVModelItem);
    thread->m_psvModel->readXmlStreamAttributes(streamAttributes());
    if (threadTag.empty)
        return true;
    Tag tag;
    for (;;) {
        switch (nextChild("thread", &tag)) {
        case Step::End:
            return true;
        case Step::Fail:
            return false;
        case Step::Child:
            break;
        }
        if (tag.is("node")) {
            auto node = std::make_unique<LUMPSVModelItem>();
            if (!readNode(node.get(), tag))
                return false;
            thread->m_psvModel->addChild(node.release());
        } else if (tag.is("metric")) {
            const QString key = value(indexOf("name")).toString();
            ScalarMetric &metric = thread->m_metrics[key];
            if (!readMetric(tag, &metric))
                return false;
        } else {
            return false;
        }
    }
}

// A "node" element and all below it, one level at a time.
bool SampleByteReader::Impl::readNode(LUMPSVModelItem *node, const Tag &nodeTag)
{
    node->clearFootprintHashCounts();
    readNodeAttributes(node);
    if (nodeTag.empty)
        return true;
    // The nodes whose elements are open, this one first.
    open.clear();
    open.push_back(node);
    Tag tag;
    while (!open.empty()) {
        LUMPSVModelItem *current = open.back();
        // Most children are nodes as the writer spells them.
        skipBlanks();
        // And half the tags are a node's end tag as the writer spells it.
        if (end - p >= 7 && std::memcmp(p, "</node>", 7) == 0) {
            p += 7;
            open.pop_back();
            continue;
        }
        if (end - p >= 6 && p[1] == 'n') {
            auto made = std::make_unique<LUMPSVModelItem>();
            bool empty = false;
            if (writerNodeTag(made.get(), &empty)) {
                LUMPSVModelItem *child = made.get();
                current->addChild(made.release());
                if (!empty)
                    open.push_back(child);
                continue;
            }
        }
        switch (nextChild("node", &tag)) {
        case Step::End:
            open.pop_back();
            continue;
        case Step::Fail:
            return false;
        case Step::Child:
            break;
        }
        if (tag.is("node")) {
            // What current->constructChild makes, attached once it is read.
            auto made = std::make_unique<LUMPSVModelItem>();
            readNodeAttributes(made.get());
            LUMPSVModelItem *child = made.get();
            current->addChild(made.release());
            if (!tag.empty)
                open.push_back(child);
        } else if (tag.is("footprint")) {
            bool ok = false;
            quint64 hash = streamAttributes()
                               .value(LUMPSVModelItem::XML_FOOTPRINT_HASH)
                               .toULongLong(&ok, 16);
            if (!ok)
                hash = 0;
            current->ownFootprintHashCounts()[hash].readFromXmlAttributes(streamAttributes());
            if (!tag.empty && !closeEmpty("footprint"))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The text of "live_threads" as QXmlStreamReader::readElementText gives it:
// character data and CDATA sections joined, up to and past the end tag.
bool SampleByteReader::Impl::readLiveThreads(QString *text)
{
    static const char cdataOpen[] = "<![CDATA[";
    QString piece;
    for (;;) {
        const auto *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
        if (!lt)
            return false;
        if (lt > p) {
            // "]]>" may not stand in character data.
            for (const char *q = p; q + 2 < lt; ++q) {
                if (q[0] == ']' && q[1] == ']' && q[2] == '>')
                    return false;
            }
            if (!decode(p, int(lt - p), true, true, &piece))
                return false;
            *text += piece;
        }
        p = lt;
        if (end - p >= 9 && std::memcmp(p, cdataOpen, 9) == 0) {
            const char *from = p + 9;
            const char *to = from;
            for (;; ++to) {
                if (end - to < 3)
                    return false;
                if (to[0] == ']' && to[1] == ']' && to[2] == '>')
                    break;
            }
            if (!decode(from, int(to - from), true, false, &piece))
                return false;
            *text += piece;
            p = to + 3;
            continue;
        }
        Tag tag;
        return nextChild("live_threads", &tag) == Step::End;
    }
}

SampleByteReader::SampleByteReader()
    : d(new Impl)
{
}

SampleByteReader::~SampleByteReader() = default;

std::unique_ptr<Sample> SampleByteReader::read(const char *begin, const char *end,
                                               const char **next)
{
    d->p = begin;
    d->end = end;
    std::unique_ptr<Sample> sample;
    try {
        sample = d->readSample();
    } catch (Exception *e) {
        // The stream reader's path throws it again, to its own catcher.
        delete e;
        sample.reset();
    }
    d->open.clear();
    if (sample && next)
        *next = d->p;
    return sample;
}
