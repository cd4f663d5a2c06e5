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
    } else {
        m_compiled = QRegularExpression();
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
        int lineNo = firstLine;
        int start = 0;
        while (start < len) {
            int end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = len;
            ++lineNo;
            int stop = end;
            if (stop > start && text.at(stop - 1) == QLatin1Char('\r'))
                --stop;
            if (m_compiled.match(text.midRef(start, stop - start)).hasMatch()) {
                ++m_hits;
                emit hit(m_filePath, lineNo, text.mid(start, stop - start));
            }
            start = end + 1;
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
