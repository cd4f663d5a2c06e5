#pragma once

// The wire format shared by every message stream:
//
//   "<KIV_MESSAGE>" body "</KIV_MESSAGE>"
//
// The body is the message text in UTF-8 without byte-order mark; there is no
// length field and no escaping, so a frame ends at the first end tag.

#include <QByteArray>
#include <QString>

class KIVRingBuffer;

namespace XmlFrame {

constexpr char StartTag[] = "<KIV_MESSAGE>";
constexpr int StartTagSize = 13;
constexpr char EndTag[] = "</KIV_MESSAGE>";
constexpr int EndTagSize = 14;

// One frame around the message, ready to write.
QByteArray frame(const QString &message);

// Looks for the end tag in bytes that arrive in pieces at the end of a
// buffer, at the speed of memmem, and never looks again at a byte seen by an
// earlier call: an end tag cut by a read is remembered as the part of it
// seen so far, and completed from the bytes that follow.
class EndTagSearch
{
public:
    // The offset of the first end tag in data[0, size), or -1 while there
    // is none. Between calls the buffer may only grow at its end; the same
    // offset is found again until reset.
    int find(const char *data, int size);
    // For a buffer whose front has been taken away, or a new one.
    void reset()
    {
        m_seen = 0;
        m_partial = 0;
    }

private:
    // Bytes at the front of the buffer already looked at.
    int m_seen = 0;
    // How many of the last bytes seen are the beginning of an end tag.
    int m_partial = 0;
};

// Takes the message whose end tag starts at endTag out of the buffer, with
// whatever came before its start tag. Junk of 14 bytes or more before the
// start tag is logged when reportJunk is set.
//
// With `storage`, the text of an earlier message that nobody holds any more
// is written over instead of allocating fresh memory, when it is not much
// larger than the new message; `storage` then holds the new message.
QString takeMessage(KIVRingBuffer &buffer, int endTag, bool reportJunk,
                    QString *storage = nullptr);

} // namespace XmlFrame
