#pragma once

#include <QString>

class QDomDocument;
class QDomElement;

// One pending operation of a message queue as the published MPI
// message-queue debugging interface lays it out for a 64-bit process. Of
// each 64-bit rank, tag and length only the low 32 bits are used.
struct mqs_pending_operation
{
    int status;
    qint64 desired_local_rank;
    qint64 desired_global_rank;
    int tag_wild;
    qint64 desired_tag;
    qint64 desired_length;
    int system_buffer;
    quint64 buffer;
    qint64 actual_local_rank;
    qint64 actual_global_rank;
    qint64 actual_tag;
    qint64 actual_length;
    char extra_text[5][64];
};

// One queued MPI operation of a process.
//
// <message>
//   <type>Send|Receive|Unexpected</type><communicator/><text/><pointer>0x10</pointer>
//   <from_local_rank/><from_global_rank/><to_local_rank/><to_global_rank/>
//   <tag/><length/><status/><actual_local_rank/><actual_global_rank/>
//   <actual_tag/><actual_length/><system_buffer/>
// </message>
class Message
{
public:
    enum MessageType { Send = 0, Receive = 1, Unexpected = 2 };

    Message() = default;
    Message(MessageType type, const QString &communicator, int globalRank, int localRank,
            const mqs_pending_operation &operation);

    // The caller owns the document.
    QDomDocument *toDoc() const;
    // False for an element that is not a "message"; bad numbers read as 0.
    bool readData(const QDomElement &element);
    // "Pending", "Matched", "Complete" or "Invalid status".
    QString getStatus() const;

    quint64 pointer = 0;
    QString communicator;
    QString text;
    int type = Unexpected;
    int fromLocalRank = -1;
    int fromGlobalRank = -1;
    int toLocalRank = -1;
    int toGlobalRank = -1;
    int tag = -1;
    int length = 0;
    int status = 0;
    int actualLocalRank = 0;
    int actualGlobalRank = 0;
    int actualTag = 0;
    int actualLength = 0;
    int systemBuffer = 0;
};
