#pragma once

#include <QSocketNotifier>
#include <QString>

class QDeadlineTimer;

// What the pipe reader and writer share: a descriptor taken over in
// non-blocking mode, the notifier that watches it, and giving it back.
class PipeDescriptor
{
public:
    PipeDescriptor() = default;
    PipeDescriptor(const PipeDescriptor &) = delete;
    PipeDescriptor &operator=(const PipeDescriptor &) = delete;

    // Checks that fd is open for reading (type Read) or writing (type Write),
    // switches it to non-blocking mode and watches it with a notifier owned by
    // owner. On failure returns false and fills *error.
    bool open(int fd, QSocketNotifier::Type type, QObject *owner, QString *error);
    // Stops watching; the descriptor stays taken.
    void stopWatching();
    // Stops watching, puts the old status flags back and closes the
    // descriptor. The standard descriptors 0, 1 and 2 are pointed at
    // /dev/null instead, so that their numbers are not handed out again to
    // the next file the process opens.
    void close();

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd != -1; }
    // Null before open() and once watching has stopped.
    QSocketNotifier *notifier() const { return m_notifier; }

    // Waits until the descriptor has events or deadline has passed: above 0
    // when ready, 0 on time-out, -1 (with *error filled) on failure.
    int wait(short events, const QDeadlineTimer &deadline, QString *error) const;

    // Text of an errno value.
    static QString errorText(int error);

private:
    QSocketNotifier *m_notifier = nullptr;
    int m_fd = -1;
    int m_oldFlags = 0;
};
