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

// Takes the message whose end tag starts at endTag out of the buffer, with
// whatever came before its start tag. Junk of 14 bytes or more before the
// start tag is logged when reportJunk is set.
QString takeMessage(KIVRingBuffer &buffer, int endTag, bool reportJunk);

// Where to resume looking for an end tag that may arrive in pieces.
inline int resumeSearchAt(int bufferSize)
{
    return bufferSize > EndTagSize - 1 ? bufferSize - (EndTagSize - 1) : 0;
}

} // namespace XmlFrame
