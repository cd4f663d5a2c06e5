#include "findtoolimpl.h"

#include "common/utils/threadhandoff.h"
#include "findtoolimpl_p.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace {

// How long one step may go on delivering and searching: a step ends after
// the hit or the read that used up its time.
constexpr qint64 StepBudgetMs = 20;

// The window searched ahead: files, bytes of their hits, threads.
constexpr int AheadFiles = 256;
constexpr qint64 AheadHitBytes = 32 * 1024 * 1024;
constexpr int AheadThreads = 4;
// Files the pool leaves to the owner's thread, which delivers their hits as
// it finds them: larger ones, and those with more hits than this.
constexpr qint64 AheadFileBytes = 4 * 1024 * 1024;
constexpr qint64 AheadFileHitBytes = 4 * 1024 * 1024;
// A read buffer grown larger than this for a long line is let go of once
// its file is done.
constexpr qint64 KeptBufferBytes = 1024 * 1024;
// The owner's thread reads only this much of a file it searches itself, so
// that a small file is done at once and its search costs the thread little;
// the rest of a larger file is searched on the stream pool, where a long
// line or a block full of hits takes as long as it takes.
constexpr qint64 OwnerReadSize = 32 * 1024;
// A hit text longer than this is let go of on the stream pool.
constexpr int LargeTextChars = 1024 * 1024;
// Blocks searched ahead of the owner's delivery of a streamed file, and the
// bytes of their hits.
constexpr int StreamBlocks = 16;
constexpr qint64 StreamHitBytes = 4 * 1024 * 1024;

// Threads for the streamed files, apart from the global pool, so that
// long background tasks there cannot hold up a search.
Q_GLOBAL_STATIC(QThreadPool, streamPool)

// Runs work on the stream pool, or here once the pool is gone at exit.
void onStreamPool(std::function<void()> work)
{
    if (QThreadPool *pool = streamPool())
        pool->start(ThreadHandOff::marked(std::move(work)));
    else
        work();
}

qint64 hitBytes(const findtool::Hit &hit)
{
    // The text, its header and the entry.
    return qint64(sizeof(findtool::Hit)) + 32 + 2 * qint64(hit.text.size());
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

} // namespace

namespace findtool {

// The files after the one being delivered, searched on the thread pool, so
// that the owner's thread mostly delivers: a window of files in list order,
// bounded in number and in the bytes of their hits. The owner takes the
// files in order; one the window has not reached yet, or one the pool left
// (not a regular file, too large, too many hits), the owner searches
// itself. Shared by the owner and the pool's tasks; once stopped it wakes
// nobody and its tasks end after the file in hand.
class SearchAhead : public std::enable_shared_from_this<SearchAhead>
{
public:
    // A file that cannot be opened is searched, with no lines.
    struct Outcome
    {
        std::vector<Hit> hits;
        int lines = 0;
        qint64 bytes = 0;
    };
    enum class Take { Ready, Busy, Yours };

    SearchAhead(const QStringList &paths, std::shared_ptr<const Matcher> matcher, int first,
                std::function<void()> wake)
        : m_paths(paths)
        , m_matcher(std::move(matcher))
        , m_threads(std::max(1, std::min(QThread::idealThreadCount(), AheadThreads)))
        , m_wake(std::move(wake))
        , m_nextClaim(first)
        , m_windowStart(first)
    {
    }

    // The owner takes file `index`, the one after the last it took: Ready
    // fills outcome; Busy means a task is on it and will wake the owner;
    // Yours leaves the search to the owner.
    Take take(int index, Outcome &outcome)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (index != m_windowStart || m_window.empty()) {
            // Not reached yet: the window moves on past it.
            m_window.clear();
            m_windowBytes = 0;
            m_windowStart = index + 1;
            m_nextClaim = std::max(m_nextClaim, m_windowStart);
            return Take::Yours;
        }
        Slot &front = m_window.front();
        if (front.state == State::Busy) {
            m_awaited = index;
            return Take::Busy;
        }
        const bool left = front.state == State::Left;
        outcome = std::move(front.outcome);
        m_windowBytes -= outcome.bytes;
        m_window.pop_front();
        ++m_windowStart;
        return left ? Take::Yours : Take::Ready;
    }

    // Starts tasks for the files the window allows, up to the thread count.
    // Tasks go on while the window has room, and start again only once a
    // good part of it is free, so that they run in bursts of many files.
    void topUp()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const int room = AheadFiles - (m_nextClaim - m_windowStart);
        int claimable = canClaim() ? std::min(m_paths.size() - m_nextClaim, room) : 0;
        if (m_tasks == 0 && room < AheadFiles / 4)
            return;
        for (; m_tasks < m_threads && claimable > 0; --claimable) {
            ++m_tasks;
            QThreadPool::globalInstance()->start(
                    ThreadHandOff::marked([self = shared_from_this()] { self->work(); }));
        }
    }

    void stop()
    {
        m_stopped = true;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wake = nullptr;
    }

private:
    enum class State { Busy, Done, Left };
    struct Slot
    {
        State state = State::Busy;
        Outcome outcome;
    };

    bool canClaim() const
    {
        return !m_stopped && m_nextClaim < m_paths.size()
            && m_nextClaim - m_windowStart < AheadFiles && m_windowBytes < AheadHitBytes;
    }

    // One task: file after file while the window allows.
    void work()
    {
        std::unique_ptr<ScanBuffer> buffer;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_buffers.empty()) {
                buffer = std::move(m_buffers.back());
                m_buffers.pop_back();
            }
        }
        if (!buffer)
            buffer = std::make_unique<ScanBuffer>();
        for (;;) {
            int index;
            QString path;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!canClaim()) {
                    endTask(std::move(buffer));
                    return;
                }
                index = m_nextClaim++;
                m_window.emplace_back();
                path = m_paths.at(index);
            }
            Slot slot = search(path, *buffer);
            const std::lock_guard<std::mutex> lock(m_mutex);
            const int place = index - m_windowStart;
            if (m_stopped || place < 0 || place >= int(m_window.size())) {
                endTask(std::move(buffer));
                return;
            }
            m_window[size_t(place)] = std::move(slot);
            m_windowBytes += m_window[size_t(place)].outcome.bytes;
            if (index == m_awaited) {
                m_awaited = -1;
                if (m_wake)
                    m_wake();
            }
        }
    }

    // With m_mutex held: the buffer is kept for the next task.
    void endTask(std::unique_ptr<ScanBuffer> buffer)
    {
        --m_tasks;
        if (!m_stopped)
            m_buffers.push_back(std::move(buffer));
    }

    Slot search(const QString &path, ScanBuffer &buffer) const
    {
        Slot slot;
        slot.state = State::Done;
        FileScan scan(*m_matcher, buffer);
        if (!scan.open(path))
            return slot;
        if (!scan.isRegularFileUpTo(AheadFileBytes)) {
            slot.state = State::Left;
            return slot;
        }
        Outcome &outcome = slot.outcome;
        size_t counted = 0;
        bool more = true;
        while (more && !m_stopped) {
            more = scan.next(outcome.hits);
            for (; counted < outcome.hits.size(); ++counted)
                outcome.bytes += hitBytes(outcome.hits[counted]);
            if (outcome.bytes > AheadFileHitBytes) {
                slot.state = State::Left;
                outcome = Outcome();
                return slot;
            }
        }
        outcome.lines = scan.lines();
        return slot;
    }

    const QStringList m_paths;
    const std::shared_ptr<const Matcher> m_matcher;
    const int m_threads;
    std::atomic<bool> m_stopped{false};

    // A standard mutex, which the thread sanitizer sees, unlike QMutex.
    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::function<void()> m_wake;
    int m_nextClaim;
    int m_windowStart; // the file of m_window.front()
    std::deque<Slot> m_window;
    qint64 m_windowBytes = 0;
    int m_tasks = 0;
    int m_awaited = -1;
    // Read buffers of tasks that ended, for those to come.
    std::vector<std::unique_ptr<ScanBuffer>> m_buffers;
};

// The rest of a file the owner began, searched block by block on the stream
// pool while the owner delivers the hits: each block with its hits and the
// lines searched through it, a bounded number ahead. Shared by the owner
// and its task; once stopped it wakes nobody and its task ends after the
// block in hand.
class FileStream : public std::enable_shared_from_this<FileStream>
{
public:
    struct Block
    {
        std::vector<Hit> hits;
        int lines = 0;
        bool last = false;
    };

    // The scan goes on from where the owner left it.
    FileStream(std::shared_ptr<const Matcher> matcher, std::unique_ptr<ScanBuffer> buffer,
               std::unique_ptr<FileScan> scan, std::function<void()> wake)
        : m_matcher(std::move(matcher))
        , m_buffer(std::move(buffer))
        , m_scan(std::move(scan))
        , m_wake(std::move(wake))
    {
    }

    // The next block, or false while the task is still on it (it wakes the
    // owner when it is done).
    bool take(Block &block)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_blocks.empty()) {
            m_awaited = true;
            startTask();
            return false;
        }
        Queued &front = m_blocks.front();
        m_hitBytes -= front.bytes;
        block = std::move(static_cast<Block &>(front));
        m_blocks.pop_front();
        startTask();
        return true;
    }

    void start()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        startTask();
    }

    void stop()
    {
        m_stopped = true;
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wake = nullptr;
    }

private:
    struct Queued : Block
    {
        qint64 bytes = 0;
    };

    // With m_mutex held.
    void startTask()
    {
        QThreadPool *pool = streamPool(); // none once it is gone at exit
        if (!pool || m_running || m_ended || m_stopped || int(m_blocks.size()) >= StreamBlocks
            || m_hitBytes >= StreamHitBytes)
            return;
        m_running = true;
        pool->start(ThreadHandOff::marked([self = shared_from_this()] { self->work(); }));
    }

    void work()
    {
        while (!m_stopped) {
            Queued block;
            block.last = !m_scan->next(block.hits);
            block.lines = m_scan->lines();
            for (const Hit &hit : block.hits)
                block.bytes += hitBytes(hit);
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped) {
                m_running = false;
                return;
            }
            m_hitBytes += block.bytes;
            m_ended = block.last;
            m_blocks.push_back(std::move(block));
            if (m_awaited) {
                m_awaited = false;
                if (m_wake)
                    m_wake();
            }
            if (m_ended || int(m_blocks.size()) >= StreamBlocks || m_hitBytes >= StreamHitBytes) {
                m_running = false;
                return;
            }
        }
    }

    const std::shared_ptr<const Matcher> m_matcher;
    // Used by the one task that runs at a time.
    const std::unique_ptr<ScanBuffer> m_buffer;
    const std::unique_ptr<FileScan> m_scan;
    std::atomic<bool> m_stopped{false};

    // A standard mutex, which the thread sanitizer sees, unlike QMutex.
    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::function<void()> m_wake;
    std::deque<Queued> m_blocks;
    qint64 m_hitBytes = 0;
    bool m_running = false;
    bool m_ended = false;
    bool m_awaited = false;
};

} // namespace findtool

using findtool::FileScan;
using findtool::FileStream;
using findtool::Hit;
using findtool::Matcher;
using findtool::ScanBuffer;
using findtool::SearchAhead;

FindToolImpl::FindToolImpl(QObject *parent)
    : ObjectLooker(parent)
    , m_buffer(std::make_unique<ScanBuffer>())
{
}

FindToolImpl::~FindToolImpl()
{
    stopSearchAhead();
    stopStream();
}

void FindToolImpl::init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_)
{
    stopSearchAhead();
    ++m_generation;
    m_scan.reset();
    stopStream();
    m_paths = localPaths;
    m_matcher = std::make_shared<const Matcher>(exp, re_, cs_ ? Qt::CaseSensitive
                                                              : Qt::CaseInsensitive);
    m_position = 0;
    m_inFile = false;
    m_found.clear();
    m_delivered = 0;
    m_fileLines = 0;
    resetCounters();
    // A search under way goes on with the new files; it may have been
    // waiting for the pool, which no longer wakes it.
    if (m_running)
        queueNext();
}

void FindToolImpl::start()
{
    resetCounters();
    // Files searched ahead for an earlier start are searched again.
    stopSearchAhead();
    ++m_generation;
    m_running = true;
    step();
}

void FindToolImpl::cancel()
{
    m_cancelled = true;
    stopSearchAhead();
    // While the pool searches the file in turn no step is queued.
    if (m_running)
        queueNext();
}

void FindToolImpl::resetCounters()
{
    m_filesSearched = 0;
    m_linesSearched = 0;
    m_hits = 0;
    m_cancelled = false;
}

void FindToolImpl::stopSearchAhead()
{
    if (m_ahead) {
        m_ahead->stop();
        m_ahead.reset();
    }
}

void FindToolImpl::stopStream()
{
    if (m_stream) {
        m_stream->stop();
        // Its buffer may have grown with a long line: it goes on the pool.
        onStreamPool([stream = std::move(m_stream)] {});
        m_stream.reset();
    }
}

std::function<void()> FindToolImpl::waker()
{
    // Called on a pool thread when the work waited for is done.
    return [this] {
        ThreadHandOff::invokeMethod(
            this, [this] { if (m_running) queueNext(); }, Qt::QueuedConnection);
    };
}

void FindToolImpl::queueNext()
{
    // One chain of steps at a time, also when start() runs again while a
    // step of an earlier search is still queued.
    if (m_stepQueued)
        return;
    m_stepQueued = true;
    QMetaObject::invokeMethod(this, &FindToolImpl::next, Qt::QueuedConnection);
}

void FindToolImpl::next()
{
    m_stepQueued = false;
    step();
}

void FindToolImpl::step()
{
    if (!m_running)
        return;
    if (m_cancelled || !m_matcher || (!m_inFile && m_position >= m_paths.size())) {
        finish();
        return;
    }
    if (!m_ahead)
        m_ahead = std::make_shared<SearchAhead>(m_paths, m_matcher, m_position, waker());
    if (!m_inFile && !beginFile())
        return;
    m_ahead->topUp();
    const quint64 generation = m_generation;
    // While the stream searches the block in turn no step is queued: it
    // wakes this object.
    const bool waiting = deliver();
    // A receiver of a hit may have started another search meanwhile.
    if (generation == m_generation && m_inFile && m_fileDone && m_delivered == m_found.size())
        finishFile();
    if (!waiting)
        queueNext();
}

bool FindToolImpl::beginFile()
{
    SearchAhead::Outcome outcome;
    switch (m_ahead->take(m_position, outcome)) {
    case SearchAhead::Take::Busy:
        return false;
    case SearchAhead::Take::Ready:
        m_scan.reset();
        stopStream();
        m_found = std::move(outcome.hits);
        m_foundLines = outcome.lines;
        m_fileDone = true;
        break;
    case SearchAhead::Take::Yours:
        stopStream();
        m_scan = std::make_unique<FileScan>(*m_matcher, *m_buffer, OwnerReadSize);
        m_found.clear();
        m_foundLines = 0;
        m_fileDone = !m_scan->open(m_paths.at(m_position));
        if (m_fileDone)
            m_scan.reset(); // unreadable: searched, with no lines
        break;
    }
    m_filePath = m_paths.at(m_position++);
    m_inFile = true;
    m_delivered = 0;
    m_fileLines = 0;
    return true;
}

bool FindToolImpl::deliver()
{
    QElapsedTimer timer;
    timer.start();
    const quint64 generation = m_generation;
    for (;;) {
        while (m_delivered < m_found.size()) {
            Hit found = std::move(m_found[m_delivered++]);
            const QString path = m_filePath;
            ++m_hits;
            m_fileLines = found.line;
            emit hit(path, found.line, found.text);
            // Giving back the memory of a long line takes time in proportion.
            if (found.text.size() > LargeTextChars)
                onStreamPool([text = std::move(found.text)] {});
            if (generation != m_generation || timer.elapsed() >= StepBudgetMs)
                return false;
        }
        m_found.clear();
        m_delivered = 0;
        m_fileLines = m_foundLines;
        if (m_fileDone || timer.elapsed() >= StepBudgetMs)
            return false;
        if (m_stream) {
            FileStream::Block block;
            if (!m_stream->take(block))
                return true;
            m_found = std::move(block.hits);
            m_foundLines = block.lines;
            m_fileDone = block.last;
            continue;
        }
        // The first block here, the rest on the stream pool.
        m_fileDone = !m_scan->next(m_found);
        m_foundLines = m_scan->lines();
        if (!m_fileDone) {
            m_stream = std::make_shared<FileStream>(m_matcher, std::move(m_buffer),
                                                    std::move(m_scan), waker());
            m_buffer = std::make_unique<ScanBuffer>();
            m_stream->start();
        }
    }
}

void FindToolImpl::finishFile()
{
    m_linesSearched += m_foundLines;
    m_fileLines = 0;
    m_inFile = false;
    m_scan.reset();
    stopStream();
    if (m_buffer->capacity > KeptBufferBytes)
        m_buffer = std::make_unique<ScanBuffer>();
    m_found.clear();
    m_delivered = 0;
    ++m_filesSearched;
    emit progress(m_filesSearched, m_paths.size());
}

void FindToolImpl::finish()
{
    const int lines = m_linesSearched + (m_inFile ? m_fileLines : 0);
    m_running = false;
    stopSearchAhead();
    m_scan.reset();
    stopStream();
    if (m_buffer->capacity > KeptBufferBytes)
        m_buffer = std::make_unique<ScanBuffer>();
    m_inFile = false;
    m_found.clear();
    m_delivered = 0;
    m_fileLines = 0;
    emit finished(m_hits, lines, m_filesSearched);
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
