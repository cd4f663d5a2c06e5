#include "common/mainwindow/autosavewriter.h"

#include "common/launch/portalutilsimpl.h"
#include "common/utils/serialthreadpool.h"

#include <QFile>

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

struct Write
{
    QString path;
    QString text;
};

// The writes given and the one under way. One worker thread takes them in
// order; it goes on until the queue is empty.
struct Queue
{
    // Whatever is still queued at exit is written first.
    ~Queue()
    {
        pool.waitForDone();
        // Orders the destruction after the writer's last turn of the lock.
        const std::lock_guard<std::mutex> lock(mutex);
    }

    // A standard mutex, which the thread sanitizer sees, unlike QMutex: the
    // texts cross from the GUI thread to the writer under it.
    std::mutex mutex;
    std::deque<Write> queued;
    // The write under way (an empty path when none), and whether a reader
    // took its text meanwhile.
    Write writing;
    bool writingTaken = false;
    bool draining = false;
    SerialThreadPool pool;
};

Q_GLOBAL_STATIC(Queue, writeQueue)

void writeNow(const Write &write)
{
    // What a failed write leaves is only a session not restored next time.
    portal::internal::PortalUtilsImpl::writeFileOnThisHost(write.path, write.text.toLocal8Bit());
}

void drain(Queue *queue)
{
    for (;;) {
        Write next;
        {
            const std::lock_guard<std::mutex> lock(queue->mutex);
            if (queue->queued.empty()) {
                queue->draining = false;
                return;
            }
            next = std::move(queue->queued.front());
            queue->queued.pop_front();
            queue->writing = next;
            queue->writingTaken = false;
        }
        writeNow(next);
        const std::lock_guard<std::mutex> lock(queue->mutex);
        // Read (from here) and so removed: as the reader removes the file.
        if (queue->writingTaken)
            QFile::remove(next.path);
        queue->writing = Write();
        queue->writingTaken = false;
    }
}

void dropQueued(Queue *queue, const QString &path, QString *newest)
{
    auto &queued = queue->queued;
    for (auto it = queued.begin(); it != queued.end();) {
        if (it->path == path) {
            if (newest)
                *newest = it->text;
            it = queued.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void AutoSaveWriter::write(const QString &path, const QString &text)
{
    if (path.isEmpty())
        return;
    Queue *queue = writeQueue();
    if (!queue) {
        // At exit, once the queue has gone.
        writeNow({path, text});
        return;
    }
    const std::lock_guard<std::mutex> lock(queue->mutex);
    dropQueued(queue, path, nullptr);
    queue->queued.push_back({path, text});
    if (!queue->draining) {
        queue->draining = true;
        queue->pool.start([queue] { drain(queue); });
    }
}

bool AutoSaveWriter::takePending(const QString &path, QString *text)
{
    Queue *queue = writeQueue();
    if (!queue || path.isEmpty())
        return false;
    const std::lock_guard<std::mutex> lock(queue->mutex);
    bool found = false;
    QString newest;
    if (queue->writing.path == path && !queue->writingTaken) {
        newest = queue->writing.text;
        queue->writingTaken = true;
        found = true;
    }
    const size_t before = queue->queued.size();
    // A queued write was given after the one under way.
    dropQueued(queue, path, &newest);
    found = found || queue->queued.size() != before;
    if (found && text)
        *text = newest;
    return found;
}

bool AutoSaveWriter::isPending(const QString &path)
{
    Queue *queue = writeQueue();
    if (!queue || path.isEmpty())
        return false;
    const std::lock_guard<std::mutex> lock(queue->mutex);
    return queue->writing.path == path
            || std::any_of(queue->queued.begin(), queue->queued.end(),
                           [&path](const Write &write) { return write.path == path; });
}
