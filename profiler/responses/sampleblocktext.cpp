#include "profiler/responses/sampleblockresponse.h"

#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/sample.h"
#include "profiler/samples/samplebytereader.h"
#include "profiler/samples/xmlbytes.h"

#include <QByteArray>

#include <cstring>
#include <memory>
#include <vector>

// A sample block answer as the sampler writes it:
//
//   [<?xml ...?>] <response name=".." rns="lum" block_size=".." ...>
//     <sample ...>...</sample>    (any number, blanks between)
//   </response>
//
// Its samples are nearly all of the text and QXmlStreamReader's tokens cost
// the most in reading them, so they are read straight from the UTF-8 by
// SampleByteReader. The rest, the envelope and the block's own attributes,
// is read by the stream route from the text with the samples cut out: that
// route reads the cut text as it reads the whole, less the samples. Any
// other shape (a comment, another child, text cut short, a sample the byte
// reader gives up on) leaves the whole text to the stream route.

namespace {

// Beyond this many characters the UTF-8 copy is left to the stream route
// (Qt sizes its conversion buffer at three bytes a character).
constexpr int maxFastText = 1 << 28;

using xmlbytes::isBlank;
using xmlbytes::isNameChar;

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// Whether the text at p opens a tag of the given start ("<sample",
// "</response") whose name ends there.
template<int N> bool opensTag(const char *p, const char *end, const char (&start)[N])
{
    const size_t size = N - 1;
    if (size_t(end - p) <= size || std::memcmp(p, start, size) != 0)
        return false;
    const char after = p[size];
    return isBlank(after) || after == '>' || after == '/';
}

// Past the '>' of the "response" start tag that opens the text, after an
// XML declaration if there is one; null for any other beginning, for an
// empty element and for anything but plain ASCII names and quoted values
// without '<'. Of such a tag QXmlStreamReader either reads the same start
// tag or refuses the text.
const char *responseStartTagEnd(const char *p, const char *end)
{
    static const char declaration[] = "<?xml";
    if (size_t(end - p) > sizeof(declaration) - 1
        && std::memcmp(p, declaration, sizeof(declaration) - 1) == 0
        && isBlank(p[sizeof(declaration) - 1])) {
        const char *q = p;
        for (;; ++q) {
            if (end - q < 2)
                return nullptr;
            if (q[0] == '?' && q[1] == '>')
                break;
        }
        p = skipBlanks(q + 2, end);
    }
    if (!opensTag(p, end, "<response"))
        return nullptr;
    const char *q = p + 9;
    for (;;) {
        const char *const before = q;
        q = skipBlanks(q, end);
        if (q >= end)
            return nullptr;
        if (*q == '>')
            return q + 1;
        // Attributes stand apart from the name and each other; a namespace
        // is left to the stream route, which processes them.
        if (q == before || !isNameChar(*q))
            return nullptr;
        const char *const name = q;
        while (q < end && isNameChar(*q))
            ++q;
        if (q - name == 5 && std::memcmp(name, "xmlns", 5) == 0)
            return nullptr;
        q = skipBlanks(q, end);
        if (q >= end || *q != '=')
            return nullptr;
        q = skipBlanks(q + 1, end);
        if (q >= end || (*q != '"' && *q != '\''))
            return nullptr;
        const char quote = *q++;
        const auto *close = static_cast<const char *>(std::memchr(q, quote, size_t(end - q)));
        if (!close || std::memchr(q, '<', size_t(close - q)))
            return nullptr;
        q = close + 1;
    }
}

// "</response" and its '>', blanks allowed before it.
bool isResponseEndTag(const char *p, const char *end)
{
    if (!opensTag(p, end, "</response"))
        return false;
    p = skipBlanks(p + 10, end);
    return p < end && *p == '>';
}

// Whether the text is UTF-16 that UTF-8 carries both ways unchanged: every
// surrogate in a pair. Qt turns a lone one into '?', which the stream route
// would not see.
bool pairsEverySurrogate(const QString &text)
{
    const auto *const data = reinterpret_cast<const ushort *>(text.constData());
    const int size = text.size();
    // First whether there is a surrogate at all, four characters a step: a
    // lane is one when, masked to its top five bits and compared with
    // 0xD800, it turns zero.
    quint64 found = 0;
    int i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        const quint64 x = (word & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL;
        found |= (x - 0x0001000100010001ULL) & ~x & 0x8000800080008000ULL;
    }
    for (; i < size; ++i)
        found |= (data[i] & 0xF800) == 0xD800;
    if (!found)
        return true;
    for (int i = 0; i < size; ++i) {
        const ushort c = data[i];
        if ((c & 0xF800) != 0xD800)
            continue;
        if (c >= 0xDC00 || i + 1 == size || (data[i + 1] & 0xFC00) != 0xDC00)
            return false;
        ++i;
    }
    return true;
}

} // namespace

bool SampleBlockResponse::fromString(const QString &text)
{
    // One interning scope for whichever route reads the text; an outer
    // one, if any, stays in charge.
    const InternStringCache interning;
    return fromStringBytes(text) || Response::fromString(text);
}

bool SampleBlockResponse::fromStringBytes(const QString &text)
{
    if (text.size() > maxFastText || !pairsEverySurrogate(text))
        return false;
    const QByteArray bytes = text.toUtf8();
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    const char *const headEnd = responseStartTagEnd(begin, end);
    if (!headEnd)
        return false;

    // An outer scope, if any, stays in charge.
    const InternStringCache interning;
    SampleByteReader reader;
    std::vector<std::unique_ptr<Sample>> read;
    const char *p = skipBlanks(headEnd, end);
    while (opensTag(p, end, "<sample")) {
        std::unique_ptr<Sample> sample = reader.read(p, end, &p);
        if (!sample)
            return false;
        read.push_back(std::move(sample));
        p = skipBlanks(p, end);
    }
    if (!isResponseEndTag(p, end))
        return false;

    // The stream route over the text less its samples. It fails, if at
    // all, on the start tag, before the envelope is read, and then has only
    // marked the answer null.
    const QString rest = QString::fromUtf8(begin, int(headEnd - begin))
        + QString::fromUtf8(p, int(end - p));
    const bool wasNull = isNull();
    if (!Response::fromString(rest)) {
        setValid(!wasNull);
        return false;
    }
    for (std::unique_ptr<Sample> &sample : read)
        mSamples.append(sample.release());
    return true;
}
