#include "findtoolimpl_p.h"

#include "findtoolimpl.h"

#include <QTextCodec>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include <string.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace findtool {

namespace {

const char ByteOrderMark[] = "\xef\xbb\xbf";

#if defined(__SSE2__)
__m128i load16(const char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}
#endif

qint64 countLineFeeds(const char *data, qint64 size)
{
    qint64 count = 0;
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (size - i >= 16) {
        // Each byte lane counts up to 255 line feeds before they are added up.
        const qint64 stop = i + std::min<qint64>((size - i) / 16, 255) * 16;
        __m128i lanes = zero;
        for (; i < stop; i += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(load16(data + i), lineFeed));
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

// The first byte outside ASCII in [from, end), or end.
const char *firstNonAscii(const char *from, const char *end)
{
#if defined(__SSE2__)
    for (; end - from >= 16; from += 16) {
        if (const int mask = _mm_movemask_epi8(load16(from)))
            return from + qCountTrailingZeroBits(uint(mask));
    }
#endif
    for (; from < end; ++from) {
        if (uchar(*from) & 0x80)
            return from;
    }
    return end;
}

// The start of the line holding at; from is a line start at or before it.
const char *lineStart(const char *from, const char *at)
{
    const void *lineFeed = memrchr(from, '\n', size_t(at - from));
    return lineFeed ? static_cast<const char *>(lineFeed) + 1 : from;
}

// The line feed ending the line holding at, or end.
const char *lineEnd(const char *at, const char *end)
{
    const void *lineFeed = memchr(at, '\n', size_t(end - at));
    return lineFeed ? static_cast<const char *>(lineFeed) : end;
}

// The line [start, stop) of the block starting at data and ending at end,
// decoded as it is inside the decoded block: with its line feed, so that a
// sequence cut short by the line end decodes the same, and after the line
// feed before it, so that only the block's first line loses a leading byte
// order mark, as a decoded block does.
QString lineText(const char *data, const char *start, const char *stop, const char *end)
{
    const char *from = start == data ? start : start - 1;
    const char *to = stop == end ? stop : stop + 1;
    QString text = QString::fromLocal8Bit(from, int(to - from));
    if (from != start)
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Numbers the lines of a block from the line starts asked for, in order.
class LineCounter
{
public:
    LineCounter(const char *data, int linesBefore)
        : m_counted(data)
        , m_line(linesBefore + 1)
    {
    }

    int lineAt(const char *start)
    {
        m_line += int(countLineFeeds(m_counted, start - m_counted));
        m_counted = start;
        return m_line;
    }

private:
    const char *m_counted;
    int m_line; // the number of the line starting at m_counted
};

// How common a byte is in source code and prose, higher for more common.
int commonness(uchar c)
{
    static const char byFrequency[] =
        " etaoinsrlcdhupm\n_f()=;,.\tgy\"*b/w-v:>k{}x01[]<&#'+2!q|j\\z";
    const size_t count = sizeof byFrequency - 1;
    const void *at = memchr(byFrequency, c, count);
    return at ? int(count - size_t(static_cast<const char *>(at) - byFrequency)) : 0;
}

bool isAsciiLetter(uchar c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// ASCII characters that some character outside ASCII folds to (the long s
// and the Kelvin sign): a line can match them without holding their bytes.
const std::array<bool, 128> &foldedToFromOutsideAscii()
{
    static const std::array<bool, 128> folded = [] {
        std::array<bool, 128> table{};
        for (uint c = 0x80; c <= 0x10ffff; ++c) {
            const uint f = QChar::toCaseFolded(c);
            if (f < 0x80)
                table[f] = true;
        }
        return table;
    }();
    return folded;
}

int countNewlines(const QString &text, int from, int to)
{
    const QChar *data = text.constData();
    return int(std::count(data + from, data + to, QLatin1Char('\n')));
}

// Surrogates in pairs only: the chunk is then matched without the library
// checking all of it again on every match.
bool isValidUtf16(const QString &text)
{
    const ushort *data = text.utf16();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const ushort unit = data[i];
        if (unit < 0xd800 || unit > 0xdfff)
            continue;
        if (unit >= 0xdc00 || i + 1 >= size || data[i + 1] < 0xdc00 || data[i + 1] > 0xdfff)
            return false;
        ++i;
    }
    return true;
}

} // namespace

Matcher::Matcher(const QString &expression, bool regularExpression, Qt::CaseSensitivity cs)
    : m_expression(expression)
    , m_caseSensitivity(cs)
{
    if (regularExpression) {
        m_kind = Kind::Pattern;
        m_compiled = QRegularExpression(expression,
                                        cs == Qt::CaseSensitive
                                            ? QRegularExpression::NoPatternOption
                                            : QRegularExpression::CaseInsensitiveOption);
        m_compiled.optimize();
        const QString chunk
            = m_compiled.isValid() ? FindToolImpl::chunkPattern(expression) : QString();
        if (!chunk.isNull()) {
            m_chunkCompiled = QRegularExpression(
                chunk, m_compiled.patternOptions() | QRegularExpression::MultilineOption);
            m_chunkCompiled.optimize();
        }
        return;
    }
    m_kind = Kind::Text;
    // Bytes stand for their text only in UTF-8.
    const QTextCodec *locale = QTextCodec::codecForLocale();
    if (!locale || locale->mibEnum() != 106)
        return;
    if (expression.contains(QLatin1Char('\n')) || expression.contains(QLatin1Char('\r'))) {
        m_kind = Kind::Nothing;
        return;
    }
    if (expression.isEmpty()) {
        m_kind = Kind::EveryLine;
        return;
    }
    if (cs == Qt::CaseSensitive) {
        // Bytes that do not decode to themselves (the replacement
        // character), a byte order mark that a line start loses, and lone
        // surrogates (encoded as "?") stay with the decoded text.
        if (!isValidUtf16(expression) || expression.contains(QChar(QChar::ReplacementCharacter))
            || expression.contains(QChar(QChar::ByteOrderMark)))
            return;
        m_kind = Kind::Bytes;
        m_bytes.prepare(expression.toUtf8(), false);
        return;
    }

    // Without regard to case a character matches every character of the
    // same simple case folding (QString's rule). In a line of ASCII only
    // those are ASCII, and the ASCII case folding of bytes finds them.
    m_kind = Kind::CaselessBytes;
    const std::array<bool, 128> &foldedFromOutside = foldedToFromOutsideAscii();
    QByteArray folded;
    m_asciiFoldable = true;
    int lineByteCommonness = std::numeric_limits<int>::max();
    const ushort *units = expression.utf16();
    const int size = expression.size();
    for (int i = 0; i < size; ++i) {
        uint c = units[i];
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(ushort(c), units[++i]);
        const uint f = QChar::toCaseFolded(c);
        if (f >= 0x80) {
            m_asciiFoldable = false;
            continue;
        }
        folded += char(f);
        // Only the two ASCII cases of f fold to f: every match holds one.
        if (!foldedFromOutside[f] && commonness(uchar(f)) < lineByteCommonness) {
            lineByteCommonness = commonness(uchar(f));
            m_lineByte = char(f);
        }
    }
    if (m_asciiFoldable)
        m_bytes.prepare(folded, true);
}

int Matcher::search(const char *data, qint64 size, int linesBefore, std::vector<Hit> &hits) const
{
    if (size <= 0)
        return 0;
    if (m_kind == Kind::Text || m_kind == Kind::Pattern) {
        const QString text = QString::fromLocal8Bit(data, int(size));
        const int len = text.size();
        if (len == 0)
            return 0;
        searchDecoded(text, linesBefore, hits);
        return countNewlines(text, 0, len) + (text.endsWith(QLatin1Char('\n')) ? 0 : 1);
    }
    // A block of a byte order mark alone decodes to no text, so no line.
    if (size == 3 && memcmp(data, ByteOrderMark, 3) == 0)
        return 0;
    const char *end = data + size;
    switch (m_kind) {
    case Kind::EveryLine:
        for (const char *start = data; start < end;) {
            const char *stop = lineEnd(start, end);
            hits.push_back({++linesBefore, lineText(data, start, stop, end)});
            start = stop == end ? end : stop + 1;
        }
        break;
    case Kind::Bytes:
        searchBytes(data, size, linesBefore, hits);
        break;
    case Kind::CaselessBytes:
        searchCaseless(data, size, linesBefore, hits);
        break;
    default:
        break;
    }
    return int(countLineFeeds(data, size)) + (end[-1] == '\n' ? 0 : 1);
}

void Matcher::searchBytes(const char *data, qint64 size, int linesBefore,
                          std::vector<Hit> &hits) const
{
    // From match to match; the lines in between are only counted.
    LineCounter counter(data, linesBefore);
    const char *end = data + size;
    const char *from = data;
    while (from < end) {
        const char *at = m_bytes.find(from, end);
        if (!at)
            break;
        const char *start = lineStart(from, at);
        const char *stop = lineEnd(at, end);
        hits.push_back({counter.lineAt(start), lineText(data, start, stop, end)});
        from = stop == end ? end : stop + 1;
    }
}

void Matcher::searchCaseless(const char *data, qint64 size, int linesBefore,
                             std::vector<Hit> &hits) const
{
    // Runs of ASCII lines are searched in bytes; each line with other
    // bytes is decoded and compared as text.
    LineCounter counter(data, linesBefore);
    const char *end = data + size;
    const char *from = data;
    while (from < end) {
        const char *other = firstNonAscii(from, end);
        const char *asciiEnd = other == end ? end : lineStart(from, other);
        for (const char *at = from; m_asciiFoldable && at < asciiEnd;) {
            at = m_bytes.find(at, asciiEnd);
            if (!at)
                break;
            const char *start = lineStart(from, at);
            const char *stop = lineEnd(at, end);
            hits.push_back({counter.lineAt(start), lineText(data, start, stop, end)});
            at = stop == end ? end : stop + 1;
        }
        if (other == end)
            break;
        const char *stop = lineEnd(other, end);
        if (lineMayMatch(asciiEnd, stop)) {
            QString text = lineText(data, asciiEnd, stop, end);
            if (text.indexOf(m_expression, 0, Qt::CaseInsensitive) >= 0)
                hits.push_back({counter.lineAt(asciiEnd), std::move(text)});
        }
        from = stop == end ? end : stop + 1;
    }
}

bool Matcher::lineMayMatch(const char *begin, const char *end) const
{
    if (!m_lineByte)
        return true;
    const size_t size = size_t(end - begin);
    const uchar c = uchar(m_lineByte);
    return memchr(begin, c, size) || (isAsciiLetter(c) && memchr(begin, c & ~0x20, size));
}

void Matcher::searchDecoded(const QString &text, int linesBefore, std::vector<Hit> &hits) const
{
    const int len = text.size();
    auto lineText = [&text](int start, int end) {
        if (end > start && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        return text.mid(start, end - start);
    };

    if (m_kind == Kind::Pattern) {
        if (!m_chunkCompiled.isValid() || !isValidUtf16(text)) {
            searchLines(text, 0, linesBefore, hits);
            return;
        }
        // From candidate line to candidate line. The chunk pattern matches
        // at least where the per-line pattern would, and the library finds
        // the leftmost match, so no line between `from` and the candidate
        // can match; the candidate itself is confirmed on its own.
        int lineNo = linesBefore;
        int counted = 0;
        int from = 0;
        while (from < len) {
            const QRegularExpressionMatch candidate = m_chunkCompiled.match(
                text, from, QRegularExpression::NormalMatch,
                QRegularExpression::DontCheckSubjectStringMatchOption);
            if (!candidate.isValid()) {
                // The library gave up (a limit): the rest line by line, as
                // never to lose a line to it.
                searchLines(text, from, lineNo + countNewlines(text, counted, from), hits);
                return;
            }
            if (!candidate.hasMatch())
                return;
            const int pos = candidate.capturedStart();
            if (pos >= len && text.endsWith(QLatin1Char('\n')))
                return; // after the last line end: no line there
            int start = std::min(pos, len);
            while (start > from && text.at(start - 1) != QLatin1Char('\n'))
                --start;
            int end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = len;
            lineNo += countNewlines(text, counted, start) + 1;
            counted = std::min(end + 1, len);
            addIfLineMatches(text, start, end, lineNo, hits);
            from = end + 1;
        }
        return;
    }

    // A line holds no line end, so such an expression matches nothing.
    if (m_expression.contains(QLatin1Char('\n')) || m_expression.contains(QLatin1Char('\r')))
        return;
    // Jump from match to match; lines in between are only counted.
    int lineNo = linesBefore;
    int counted = 0;
    int from = 0;
    while (from < len) {
        const int pos = text.indexOf(m_expression, from, m_caseSensitivity);
        if (pos < 0)
            break;
        const int start = pos == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1;
        int end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = len;
        lineNo += countNewlines(text, counted, start) + 1;
        hits.push_back({lineNo, lineText(start, end)});
        counted = std::min(end + 1, len);
        from = end + 1;
    }
}

void Matcher::searchLines(const QString &text, int from, int lineNo, std::vector<Hit> &hits) const
{
    const int len = text.size();
    int start = from;
    while (start < len) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = len;
        addIfLineMatches(text, start, end, ++lineNo, hits);
        start = end + 1;
    }
}

void Matcher::addIfLineMatches(const QString &text, int start, int end, int lineNo,
                               std::vector<Hit> &hits) const
{
    // A carriage return before the line feed is not part of the line.
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    if (m_compiled.match(text.midRef(start, end - start)).hasMatch())
        hits.push_back({lineNo, text.mid(start, end - start)});
}

void Matcher::BytePattern::prepare(const QByteArray &text, bool caseless)
{
    bytes = text;
    this->caseless = caseless;
    foldBits = QByteArray(text.size(), '\0');
    for (int i = 0; caseless && i < text.size(); ++i) {
        if (isAsciiLetter(uchar(text.at(i)))) {
            bytes[i] = char(text.at(i) | 0x20);
            foldBits[i] = 0x20;
        }
    }
    // The two least common bytes are compared first; ties go to the one
    // further apart, which share fewer chance matches.
    auto weight = [this](int i) {
        const uchar c = uchar(bytes.at(i));
        return commonness(c) + (foldBits.at(i) ? commonness(uchar(c & ~0x20)) : 0);
    };
    first = 0;
    for (int i = 1; i < bytes.size(); ++i) {
        if (weight(i) < weight(first))
            first = i;
    }
    second = first;
    for (int i = 0; i < bytes.size(); ++i) {
        if (i == first)
            continue;
        if (second == first || weight(i) < weight(second)
            || (weight(i) == weight(second) && std::abs(i - first) > std::abs(second - first)))
            second = i;
    }
}

bool Matcher::BytePattern::matchesAt(const char *at) const
{
    const int size = bytes.size();
    const char *want = bytes.constData();
    if (!caseless)
        return memcmp(at, want, size_t(size)) == 0;
    const char *bits = foldBits.constData();
    for (int i = 0; i < size; ++i) {
        if (char(at[i] | bits[i]) != want[i])
            return false;
    }
    return true;
}

const char *Matcher::BytePattern::find(const char *from, const char *end) const
{
    const qint64 size = bytes.size();
    if (end - from < size)
        return nullptr;
    const char *last = end - size; // the last place a match can start
    const char b1 = bytes.at(first);
    const char b2 = bytes.at(second);
    const char f1 = foldBits.at(first);
    const char f2 = foldBits.at(second);
    const char *at = from;
#if defined(__SSE2__)
    // 32 places at a time: where both chosen bytes are in place, the whole
    // text is compared.
    const __m128i v1 = _mm_set1_epi8(b1);
    const __m128i v2 = _mm_set1_epi8(b2);
    const __m128i m1 = _mm_set1_epi8(f1);
    const __m128i m2 = _mm_set1_epi8(f2);
    auto candidates = [&](const char *p) {
        const __m128i x = _mm_cmpeq_epi8(_mm_or_si128(load16(p + first), m1), v1);
        const __m128i y = _mm_cmpeq_epi8(_mm_or_si128(load16(p + second), m2), v2);
        return uint(_mm_movemask_epi8(_mm_and_si128(x, y)));
    };
    for (; last - at >= 31; at += 32) {
        uint mask = candidates(at) | (candidates(at + 16) << 16);
        while (mask) {
            const char *candidate = at + qCountTrailingZeroBits(mask);
            if (matchesAt(candidate))
                return candidate;
            mask &= mask - 1;
        }
    }
#endif
    for (; at <= last; ++at) {
        if (char(at[first] | f1) == b1 && char(at[second] | f2) == b2 && matchesAt(at))
            return at;
    }
    return nullptr;
}

FileScan::FileScan(const Matcher &matcher, ScanBuffer &buffer, qint64 readSize)
    : m_matcher(matcher)
    , m_buffer(buffer)
    , m_readSize(readSize)
{
}

bool FileScan::open(const QString &path)
{
    m_file.setFileName(path);
    m_kept = 0;
    m_lines = 0;
    m_done = false;
    // Reads go straight into the scan buffer.
    return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool FileScan::isRegularFileUpTo(qint64 limit) const
{
    struct stat status;
    const int fd = m_file.handle();
    return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && status.st_size <= limit;
}

bool FileScan::next(std::vector<Hit> &hits)
{
    if (m_done)
        return false;
    if (m_buffer.capacity - m_kept < m_readSize) {
        // A line longer than the reads so far: the buffer grows by doubling.
        const qint64 capacity = std::max(m_buffer.capacity * 2, m_kept + m_readSize);
        std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
        if (m_kept > 0)
            memcpy(grown.get(), m_buffer.data.get(), size_t(m_kept));
        m_buffer.data = std::move(grown);
        m_buffer.capacity = capacity;
    }
    char *data = m_buffer.data.get();
    const qint64 got = m_file.read(data + m_kept, m_readSize);
    const qint64 known = m_kept;
    const qint64 filled = m_kept + std::max<qint64>(got, 0);
    m_done = got < m_readSize || m_file.atEnd() || m_file.error() != QFileDevice::NoError;
    qint64 cut = filled;
    if (!m_done) {
        // Only whole lines now; the rest waits for the next read. The kept
        // bytes hold no line end.
        const void *lastEnd = memrchr(data + known, '\n', size_t(filled - known));
        cut = lastEnd ? static_cast<const char *>(lastEnd) - data + 1 : 0;
    }
    if (cut > 0)
        m_lines += m_matcher.search(data, cut, m_lines, hits);
    m_kept = filled - cut;
    if (m_kept > 0 && cut > 0)
        memmove(data, data + cut, size_t(m_kept));
    if (m_done)
        m_file.close();
    return !m_done;
}

} // namespace findtool
