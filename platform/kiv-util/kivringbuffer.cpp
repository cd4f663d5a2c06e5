/*
 * Bytes wait in one QByteArray whose first m_head bytes are already consumed: append() writes at
 * its end, and taking bytes from the front just moves m_head on. When the last byte goes,
 * emptied() decides whether the storage stays for the next append() or is given up, judged by the
 * peak that append() recorded.
 */
#include "kivringbuffer.h"

#include <cstring>

KIVRingBuffer::KIVRingBuffer(int sizeHint)
    : m_sizeHint(qMax(sizeHint, 0))
{
}

void KIVRingBuffer::append(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    if (size() == 0) {
        m_head = 0;
        if (m_data.isDetached() && m_data.capacity() >= data.size()) {
            // Kept storage: shrinking the size within the capacity does not
            // reallocate.
            m_data.resize(data.size());
            memcpy(m_data.data(), data.constData(), size_t(data.size()));
        } else {
            // Sharing the caller's bytes avoids a copy when a whole chunk is
            // consumed before the next one arrives.
            m_data = data;
        }
        m_peak = qMax(m_peak, size());
        return;
    }
    // Moving the rest down costs no more than what was consumed before it: with 10000 bytes
    // stored, it waits until 5000 are consumed.
    if (m_head > 0 && m_head >= m_data.size() / 2)
        compact();
    if (m_data.capacity() < m_sizeHint)
        m_data.reserve(m_sizeHint);
    m_data.append(data);
    m_peak = qMax(m_peak, size());
}

void KIVRingBuffer::emptied()
{
    // Storage shared with a caller cannot be written again, and storage far
    // larger than the last fill needed is given back.
    const bool keep = m_data.isDetached() && m_data.capacity() > 0
        && qint64(m_data.capacity()) <= 2 * qint64(qMax(m_peak, m_sizeHint));
    // Putting m_head at the end makes size() 0 while the allocation stays; the next append()
    // starts again at 0.
    if (keep)
        m_head = m_data.size();
    else {
        m_data = QByteArray();
        m_head = 0;
    }
    m_peak = 0;
}

void KIVRingBuffer::compact()
{
    m_data.remove(0, m_head);
    m_head = 0;
}

int KIVRingBuffer::indexOf(const QByteArray &needle, int from) const
{
    const int held = size();
    if (from < 0)
        from = 0;
    // Testing from first keeps held - from from going negative.
    if (from > held || needle.size() > held - from)
        return -1;
    if (needle.isEmpty())
        return from;
    const char *start = m_data.constData() + m_head;
    const void *hit = memmem(start + from, size_t(held - from), needle.constData(),
                             size_t(needle.size()));
    return hit ? int(static_cast<const char *>(hit) - start) : -1;
}

QByteArray KIVRingBuffer::read(int n)
{
    if (n <= 0)
        return QByteArray();
    if (n >= size()) {
        // With m_head at 0 the result shares the storage, so emptied() finds it not detached and
        // leaves it to the caller without a copy.
        QByteArray all = m_head == 0 ? m_data : m_data.mid(m_head);
        emptied();
        return all;
    }
    QByteArray front = m_data.mid(m_head, n);
    m_head += n;
    return front;
}

int KIVRingBuffer::read(char *data, int maxSize)
{
    const int n = qMin(maxSize, size());
    if (n <= 0)
        return 0;
    // The copy comes before skip(), which may give the storage back.
    memcpy(data, m_data.constData() + m_head, size_t(n));
    skip(n);
    return n;
}

void KIVRingBuffer::skip(int n)
{
    if (n <= 0)
        return;
    if (n >= size()) {
        emptied();
        return;
    }
    m_head += n;
}

QByteArray KIVRingBuffer::mid(int pos, int n) const
{
    const int held = size();
    if (pos < 0 || pos >= held)
        return QByteArray();
    // Comparing with held - pos avoids the overflow that pos + n could run into.
    if (n < 0 || n > held - pos)
        n = held - pos;
    return m_data.mid(m_head + pos, n);
}
