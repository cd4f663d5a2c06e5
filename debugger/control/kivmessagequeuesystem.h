#pragma once

#include "common/utils/compactset.h"
#include "debugger/responses/message.h"
#include "debugger/session/actorbase.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class MessageQueueDialog;

using ProcessRankSet = CompactSet<int>;
using MessageList = QList<Message>;

// Gathers the MPI message queues of a set of ranks from the back-end
// debuggers, merges the answers into communicators and queue entries, and
// hands them to the message queue dialogs registered with it. One lives as
// long as the debugger's main window.
class KIVMessageQueueSystem : public Actor
{
    Q_OBJECT

public:
    KIVMessageQueueSystem();
    ~KIVMessageQueueSystem() override;

    // Not owned.
    void registerView(MessageQueueDialog *view);
    const QList<MessageQueueDialog *> &views() const { return mViews; }

    // An answer of the current gather said the library did not load.
    bool isMessageQueueLibraryFailed() const { return mLibraryFailed; }
    QString messageQueueDllName() const { return mMessageQueueDllName; }

    const QStringList &communicators() const { return mCommunicators; }
    const QMap<QString, ProcessRankSet> &commRanks() const { return mCommRanks; }
    const MessageList &allMessages() const { return mAllMessages; }

signals:
    void clearViews();

public slots:
    // Empties the gathered data and the views; the library names stay.
    void clear();
    void setMessageQueueDllName(const QString &name);

private:
    QList<MessageQueueDialog *> mViews;
    QStringList mCommunicators;
    QMap<QString, ProcessRankSet> mCommRanks;
    MessageList mAllMessages;
    QString mMessageQueueDllName;
    bool mLibraryFailed = false;
};
