#pragma once

#include "common/portal/clientmessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class QElapsedTimer;
class QFile;
class QIODeviceXmlStream;
class QTextStream;

// Selects messages by a pattern: a message matches when it holds every key
// of the pattern with a value of the same text. A pattern holding only
// "command name" matches every message of that name.
class ClientMessagePredicate
{
public:
    ClientMessagePredicate() = default;
    explicit ClientMessagePredicate(const ClientMessage &pattern);
    virtual ~ClientMessagePredicate();

    virtual bool test(const ClientMessage &message) const;

    ClientMessage pattern() const { return m_pattern; }

private:
    ClientMessage m_pattern;
};

// Carries portal messages over one message stream (one stream message per
// portal message) with the request and answer discipline of the portal RPC.
//
// Requesting role: sendAndReceive() numbers a command ("MessagePipe command
// id", from 0), sends it and reads the stream until the answer with that
// number ("MessagePipe response id") has come. While it waits:
//   - commands from the other side (they carry a command id) are delivered
//     at once through ready(), and their handlers may make calls of their
//     own, which nest;
//   - messages without ids are held back and delivered from the event loop
//     after the outermost call has returned, in order;
//   - "disconnected" for the caller's hop (or one before it) ends the wait,
//     for a hop behind it it does not; either way it is delivered later.
// The emissions the other side attached to an answer ("MessagePipe emits")
// are delivered before the call returns. An answer is taken only by the
// call whose number it carries; one that comes after its call gave up is
// dropped, never handed to a later call.
//
// Answering role: sendResponse(), queueEmit() and the rest, the counterpart
// used by the side that serves the objects.
//
// The debug log (setDebugLogFile) gets one line per message, indented by the
// nesting of calls and deliveries; a "password" never shows in it.
class MessagePipe : public QObject
{
    Q_OBJECT

public:
    static const QString COMMAND_ID;
    static const QString RESPONSE_ID;
    static const QString RECEIVER_ID;
    static const QString EMITS;

    explicit MessagePipe(QObject *parent = nullptr);
    ~MessagePipe() override;

    // Detaches the stream without closing it.
    void resetStream();
    void closeStream();
    QString closeReason() const;
    // An empty name, or a file that cannot be written: no log.
    void setDebugLogFile(const QString &fileName);

    // The answer, or an empty message when none came (time-out, closed
    // stream, lost connection). msecs -1: no limit. An "async" command is
    // not numbered and answers {"return": true} at once.
    ClientMessage sendAndReceive(const ClientMessage &message, int msecs);
    // Sends a numbered command without waiting and returns its number; -1
    // without a stream. Its answer (the emissions attached to it first) is
    // delivered through answered() from the event loop, never inside
    // another call's wait. A request left unanswered stays open until
    // dropRequest(); an answer after that is dropped.
    int sendRequest(const ClientMessage &message);
    void dropRequest(int commandId);
    // The first held-back or arriving message that `deliver` selects and
    // `end` accepts, each selected one delivered through ready() on the way;
    // an empty message when the stream ends or the time is up.
    ClientMessage waitForX(const ClientMessagePredicate &end, int msecs,
                           const ClientMessagePredicate &deliver);

    void sendResponse(const ClientMessage &command, const ClientMessage &response);
    void queueEmit(const ClientMessage &message);
    void sendDisconnectedCmd(int receiverId, const QString &reason);
    void sendAsynchronousQuitCommand();
    void addToQueue(const ClientMessage &message);

    // Sends the message as it is, without ids.
    void rawSend(const ClientMessage &message);

    static QString toBase64(const ClientMessage &message);
    static ClientMessage fromBase64(const QString &text);

signals:
    void ready(const ClientMessage &data);
    void queuedEventsNotLongerEmpty();
    void disconnected();
    void answered(int commandId, const ClientMessage &answer);

public slots:
    void init(QIODeviceXmlStream *xmlStream);

private slots:
    void received(const QString &msg);
    void processTheQueue();

private:
    // The index in the answers of what the call with this id takes: its
    // answer or a "disconnected"; -1 for none.
    int answerFor(int commandId) const;
    void debug(const char *label, const ClientMessage &message);
    // The emissions the other side attached to an answer, through ready().
    void deliverEmits(const ClientMessage &answer);
    void deliverAnswer(int commandId, const ClientMessage &answer);
    // Until msecs after `since`, serving the stream meanwhile.
    void waitOnTheStream(const QElapsedTimer &since, int msecs);

    QPointer<QIODeviceXmlStream> m_stream;
    std::unique_ptr<QFile> m_logFile;
    std::unique_ptr<QTextStream> m_log;
    int m_callDepth = 0;
    int m_deliveryDepth = 0;
    int m_nextCommandId = 0;
    QList<ClientMessage> m_answers;
    QList<ClientMessage> m_events;
    QList<ClientMessage> m_pendingEmits;
    // Ids of the calls now waiting; answers to any other id are stale.
    QSet<int> m_waitingIds;
    // Ids of the requests sent by sendRequest and not yet answered.
    QSet<int> m_requestIds;
};
