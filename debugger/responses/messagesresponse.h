#pragma once

#include "common/protocol/response.h"
#include "common/utils/compactset.h"
#include "debugger/responses/message.h"

#include <QMap>
#include <QStringList>
#include <QVector>

// The MPI message queues of one process: whether the queue library loaded,
// the communicators and one Message per queued operation. Answers with data
// reach the requester one by one; only answers without the library merge.
//
// <response name="messages" dll="yes|no" ...envelope...>
//   <communicators><communicator name="MPI_COMM_WORLD" size="4" ranks="0-3"/>...</communicators>
//   <messages><message>...</message>...</messages>
// </response>
class MessagesResponse : public Response
{
public:
    MessagesResponse();

    void setDllLoaded(bool loaded) { m_dllLoaded = loaded; }
    bool dllLoaded() const { return m_dllLoaded; }
    void addMessage(const Message &message) { m_messages.append(message); }
    void addCommunicator(const QString &name, int size, const CompactSet<int> &ranks);
    const QStringList &commNames() const { return m_commNames; }
    const QMap<QString, int> &commSizes() const { return m_commSizes; }
    const QMap<QString, CompactSet<int>> &commRanks() const { return m_commRanks; }
    const QVector<Message> &messages() const { return m_messages; }

    bool merge(Command *command, Response *other) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QVector<Message> m_messages;
    QStringList m_commNames;
    QMap<QString, int> m_commSizes;
    QMap<QString, CompactSet<int>> m_commRanks;
    bool m_dllLoaded = false;
};
