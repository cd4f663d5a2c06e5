#include "findtoolimpl.h"

#include <QElapsedTimer>

#include <algorithm>

#include <string.h>

namespace {

// One read of a file, and how long one step may go on reading: a step of
// a large file ends after the read that used up its time.
constexpr qint64 ChunkSize = 256 * 1024;
constexpr qint64 StepBudgetMs = 40;

int countNewlines(const QString &text, int from, int to)
{
    const QChar *data = text.constData();
    return int(std::count(data + from, data + to, QLatin1Char('\n')));
}

// The chunk pattern relies on the newline convention of the regular
// expressions being a line feed alone: "." matches a carriage return, "$"
// and "^" see line ends only at line feeds.
bool newlineIsLineFeed()
{
    static const bool lineFeed = [] {
        using RE = QRegularExpression;
        return RE(QStringLiteral("^a.b$")).match(QStringLiteral("a\rb")).hasMatch()
            && !RE(QStringLiteral("a$")).match(QStringLiteral("a\r")).hasMatch()
            && !RE(QStringLiteral("^b"), RE::MultilineOption).match(QStringLiteral("a\rb")).hasMatch()
            && RE(QStringLiteral("^b"), RE::MultilineOption).match(QStringLiteral("a\nb")).hasMatch()
            && RE(QStringLiteral("a$"), RE::MultilineOption).match(QStringLiteral("a\nb")).hasMatch()
            && RE(QStringLiteral("^.$")).match(QString(QChar(0x85))).hasMatch()
            && RE(QStringLiteral("^.$")).match(QString(QChar(0x2028))).hasMatch();
    }();
    return lineFeed;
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

FindToolImpl::FindToolImpl(QObject *parent)
    : ObjectLooker(parent)
{
}

FindToolImpl::~FindToolImpl() = default;

void FindToolImpl::init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_)
{
    m_paths = localPaths;
    m_expression = exp;
    m_regularExpression = re_;
    m_caseSensitivity = cs_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (re_) {
        m_compiled = QRegularExpression(
            exp, cs_ ? QRegularExpression::NoPatternOption
                     : QRegularExpression::CaseInsensitiveOption);
        m_compiled.optimize();
        const QString chunk = m_compiled.isValid() ? chunkPattern(exp) : QString();
        m_chunkCompiled = QRegularExpression();
        if (!chunk.isNull()) {
            m_chunkCompiled = QRegularExpression(chunk, m_compiled.patternOptions()
                                                            | QRegularExpression::MultilineOption);
            m_chunkCompiled.optimize();
        }
    } else {
        m_compiled = QRegularExpression();
        m_chunkCompiled = QRegularExpression();
    }
    m_position = 0;
    m_file.reset();
    resetCounters();
}

void FindToolImpl::start()
{
    resetCounters();
    step();
}

void FindToolImpl::cancel()
{
    m_cancelled = true;
}

void FindToolImpl::resetCounters()
{
    m_filesSearched = 0;
    m_linesSearched = 0;
    m_hits = 0;
    m_cancelled = false;
}

void FindToolImpl::queueNext()
{
    // One chain of steps at a time, also when start() runs again while a
    // step of an earlier search is still queued.
    if (m_stepQueued)
        return;
    m_stepQueued = true;
    QMetaObject::invokeMethod(this, "next", Qt::QueuedConnection);
}

void FindToolImpl::next()
{
    m_stepQueued = false;
    step();
}

void FindToolImpl::step()
{
    if (m_cancelled || (!m_file && m_position >= m_paths.size())) {
        m_file.reset();
        emit finished(m_hits, m_linesSearched, m_filesSearched);
        return;
    }

    if (!m_file && !openNextFile()) {
        // Unreadable: searched, with no lines.
        ++m_filesSearched;
        emit progress(m_filesSearched, m_paths.size());
        queueNext();
        return;
    }

    QElapsedTimer step;
    step.start();
    bool atEnd = false;
    do {
        // The unfinished line grows in place and only the new bytes are
        // looked at for a line end (the older ones hold none): a line of
        // many reads costs no more than the same bytes in short lines.
        const int known = m_partialLine.size();
        m_partialLine.append(m_file->read(ChunkSize));
        atEnd = m_file->atEnd() || m_file->error() != QFileDevice::NoError;
        QByteArray bytes;
        if (atEnd) {
            bytes.swap(m_partialLine);
        } else {
            // Only whole lines now; the rest waits for the next read.
            const char *data = m_partialLine.constData();
            const auto *lastEnd = static_cast<const char *>(
                memrchr(data + known, '\n', size_t(m_partialLine.size() - known)));
            if (lastEnd) {
                const int cut = int(lastEnd - data) + 1;
                bytes = m_partialLine.left(cut);
                m_partialLine.remove(0, cut);
            }
        }
        searchText(QString::fromLocal8Bit(bytes));
    } while (!atEnd && step.elapsed() < StepBudgetMs);

    if (atEnd)
        finishFile();
    queueNext();
}

bool FindToolImpl::openNextFile()
{
    m_filePath = m_paths.at(m_position++);
    m_fileLines = 0;
    m_partialLine.clear();
    auto file = std::make_unique<QFile>(m_filePath);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    m_file = std::move(file);
    return true;
}

void FindToolImpl::finishFile()
{
    m_file.reset();
    ++m_filesSearched;
    emit progress(m_filesSearched, m_paths.size());
}

void FindToolImpl::searchText(const QString &text)
{
    const int len = text.size();
    if (len == 0)
        return;
    const int lines = countNewlines(text, 0, len) + (text.endsWith(QLatin1Char('\n')) ? 0 : 1);
    const int firstLine = m_fileLines;
    m_fileLines += lines;
    m_linesSearched += lines;

    auto lineText = [&text](int start, int end) {
        if (end > start && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        return text.mid(start, end - start);
    };

    if (m_regularExpression) {
        if (!m_chunkCompiled.isValid() || !isValidUtf16(text)) {
            searchLines(text, 0, firstLine);
            return;
        }
        // From candidate line to candidate line. The chunk pattern matches
        // at least where the per-line pattern would, and the library finds
        // the leftmost match, so no line between `from` and the candidate
        // can match; the candidate itself is confirmed on its own.
        int lineNo = firstLine;
        int counted = 0;
        int from = 0;
        while (from < len) {
            const QRegularExpressionMatch candidate = m_chunkCompiled.match(
                text, from, QRegularExpression::NormalMatch,
                QRegularExpression::DontCheckSubjectStringMatchOption);
            if (!candidate.isValid()) {
                // The library gave up (a limit): the rest line by line, as
                // never to lose a line to it.
                searchLines(text, from, lineNo + countNewlines(text, counted, from));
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
            emitIfLineMatches(text, start, end, lineNo);
            from = end + 1;
        }
        return;
    }

    // A line holds no line end, so such an expression matches nothing.
    if (m_expression.contains(QLatin1Char('\n')) || m_expression.contains(QLatin1Char('\r')))
        return;
    // Jump from match to match; lines in between are only counted.
    int lineNo = firstLine;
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
        ++m_hits;
        emit hit(m_filePath, lineNo, lineText(start, end));
        counted = std::min(end + 1, len);
        from = end + 1;
    }
}

void FindToolImpl::searchLines(const QString &text, int from, int lineNo)
{
    const int len = text.size();
    int start = from;
    while (start < len) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = len;
        emitIfLineMatches(text, start, end, ++lineNo);
        start = end + 1;
    }
}

void FindToolImpl::emitIfLineMatches(const QString &text, int start, int end, int lineNo)
{
    // A carriage return before the line feed is not part of the line.
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    if (m_compiled.match(text.midRef(start, end - start)).hasMatch()) {
        ++m_hits;
        emit hit(m_filePath, lineNo, text.mid(start, end - start));
    }
}

QString FindToolImpl::chunkPattern(const QString &pattern)
{
    if (!newlineIsLineFeed())
        return QString();
    // Every construct that could match a line feed becomes the same thing
    // but a line feed, "$" looks at the line end the per-line search sees
    // (before a carriage return and line feed), "^" is left to
    // MultilineOption. Whatever is not plainly understood here gives up:
    // inline options and groups other than (?:...), lookaround, verbs,
    // references, possessive quantifiers, quoting and numeric escapes.
    QString out;
    out.reserve(pattern.size() * 2);
    auto butLineFeed = [&out](const QStringRef &atom) {
        out += QLatin1String("(?:(?!\\n)");
        out += atom;
        out += QLatin1Char(')');
    };
    auto isQuantifier = [](QChar c) {
        return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?')
            || c == QLatin1Char('{');
    };
    const int n = pattern.size();
    auto at = [&pattern, n](int i) { return i < n ? pattern.at(i).unicode() : ushort(0); };
    int i = 0;
    while (i < n) {
        const ushort c = at(i);
        if (c == '\n' || c == '\r')
            return QString();
        switch (c) {
        case '\\': {
            const ushort e = at(i + 1);
            if (i + 1 >= n || e == '\n' || e == '\r')
                return QString();
            const bool alnum = e < 128 && QChar(e).isLetterOrNumber();
            if (!alnum || e == 'b' || e == 'B' || e == 't' || e == 'f' || e == 'r' || e == 'e'
                || e == 'a') {
                // A character taken literally, a word boundary, or a
                // control character other than a line feed.
                out += pattern.midRef(i, 2);
            } else if (e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' || e == 'S'
                       || e == 'h' || e == 'H' || e == 'v' || e == 'V') {
                butLineFeed(pattern.midRef(i, 2));
            } else {
                return QString();
            }
            i += 2;
            break;
        }
        case '[': {
            int j = i + 1;
            if (at(j) == '^')
                ++j;
            if (at(j) == ']')
                ++j; // a leading "]" is a member
            for (;; ++j) {
                const ushort m = at(j);
                if (j >= n || m == '\n' || m == '\r' || m == '[')
                    return QString(); // unclosed, or POSIX names
                if (m == '\\') {
                    const ushort e = at(j + 1);
                    if (j + 1 >= n || e == 'Q' || e == 'E' || e == 'c' || e == '\n' || e == '\r')
                        return QString();
                    ++j;
                    continue;
                }
                if (m == ']')
                    break;
            }
            butLineFeed(pattern.midRef(i, j + 1 - i));
            i = j + 1;
            break;
        }
        case '$':
            if (i + 1 < n && isQuantifier(pattern.at(i + 1)))
                return QString();
            out += QLatin1String("(?=\\r?\\n|\\r?\\z)");
            ++i;
            break;
        case '(':
            if (at(i + 1) == '*')
                return QString();
            if (at(i + 1) == '?') {
                if (at(i + 2) != ':')
                    return QString();
                out += QLatin1String("(?:");
                i += 3;
                break;
            }
            out += QLatin1Char('(');
            ++i;
            break;
        case '*':
        case '+':
        case '?':
        case '}':
            if (at(i + 1) == '+')
                return QString(); // possessive
            out += QChar(c);
            ++i;
            break;
        default:
            // Literals, "^", "." (never a line feed without DotAll, which
            // only an inline option could set), "|", ")", "{", counts.
            out += QChar(c);
            ++i;
            break;
        }
    }
    return out;
}
