#pragma once

// A debugging session on the scripted back end, with the processes of a
// job made the way a real start-up makes them: "connection established"
// and "init succeeded" answers through the launch system, then the process
// table.

#include "common/launch/launchconfig.h"
#include "debugger/session/action.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "testing/scriptedbackend.h"
#include "recordinglistener.h"

#include "debugger/logbook/iosummary.h"

#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/protocol/responsefactory.h"
#include "debugger/responses/registerresponses.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <memory>

// A rank set from its text form ("0-3,5").
inline CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// An answer read back from its text as the session would read it.
inline QExplicitlySharedDataPointer<Response> parse(const QString &text)
{
    registerDebuggerResponses();
    return QExplicitlySharedDataPointer<Response>(
            ResponseFactory::getFactory()->createResponse(text));
}

struct SessionFixture
{
    // With a launch configuration, the session's launch context reports it
    // (the session reads it once, while it starts).
    explicit SessionFixture(int ranks = 0, int hidden = 0,
                            std::shared_ptr<StringExceptionHandlerInterface> errors = nullptr,
                            const LaunchConfig *launchConfig = nullptr)
    {
        if (launchConfig)
            backend.answer(QStringLiteral("getConfig"), QVariant::fromValue(*launchConfig));
        LaunchParams params;
        params.numProcesses = ranks;
        session = std::make_unique<VSystem2>(nullptr, params, QStringLiteral("gdb"), false, false,
                                             false, false, false, 0, 0, std::move(errors),
                                             &backend, &summary);
        QObject::connect(session.get(), &VSystem2::reportException, session.get(),
                         [this](Exception *error) {
                             reported << error->getTrace();
                             reportedMessages << error->getMessages().join(QLatin1Char('|'));
                             reportedOutput << error->getRunCommandOutput();
                         });
        if (ranks > 0 || hidden > 0)
            connect(ranks, hidden);
        backend.clearSent();
    }
    ~SessionFixture()
    {
        session.reset();
    }

    static QString path(int i) { return QStringLiteral("0.%1").arg(i); }

    // Ranks 0..ranks-1, then hidden processes with negative ranks. The
    // hidden back ends report first, in an answer of their own; the table is
    // made when the last expected process is in, and the queries that follow
    // it are answered before the test begins.
    void connect(int ranks, int hidden)
    {
        ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
        InitSucceededResponse visible;
        InitSucceededResponse hiddenInit;
        hiddenInit.setHidden(true);
        visible.setDebugInfoAvailable(true);
        hiddenInit.setDebugInfoAvailable(true);
        for (int i = 0; i < ranks + hidden; ++i) {
            const int rank = i < ranks ? i : -1;
            connected.addConnection(path(i), {QStringLiteral("node%1").arg(i)}, 1, QString());
            InitSucceededResponse &init = i < ranks ? visible : hiddenInit;
            init.addProcessInfo(path(i), {QStringLiteral("node%1").arg(i)}, 1000 + i, rank,
                                QString(), QStringLiteral("a.out"));
        }
        backend.injectNow(connected.toString());
        if (hidden > 0)
            backend.injectNow(hiddenInit.toString());
        if (ranks > 0)
            backend.injectNow(visible.toString());
        // The answers of a large job are read on a worker; its hand-back
        // wakes the loop.
        while (session->messagesWaiting() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int i = 0; i < 20 && (session->hasBusy() || i < 3); ++i)
            QCoreApplication::processEvents();
        // The source-file list of the new table is the session's business,
        // not the test's.
        if (auto *listener = dynamic_cast<RecordingListener *>(VProcess::getVProcessListener()))
            listener->events.removeAll(QStringLiteral("files"));
    }

    // The text of a command with its uid blanked and its lines joined, so
    // that a table of expected texts stays short.
    static QString canonical(QString text)
    {
        static const QRegularExpression uid(QStringLiteral(" uid=\"\\d+\""));
        static const QRegularExpression indent(QStringLiteral("\\n\\s*"));
        text.replace(uid, QStringLiteral(" uid=\"#\""));
        text.replace(indent, QString());
        return text;
    }

    ScriptedBackend backend;
    // The program's output as the main window would keep it for the session.
    IOSummary summary;
    std::unique_ptr<VSystem2> session;
    // The traces of the errors the session reported, in order, with their
    // messages and the program output they carry.
    QStringList reported;
    QStringList reportedMessages;
    QStringList reportedOutput;
};

// An action that records what it hears.
class RecordingAction : public Action
{
public:
    using Action::Action;
    void execute(Command *command, Response *response) override
    {
        executed.append(response ? response->getNodeIds().toString() : QString());
        commands.append(command);
    }
    QStringList executed;
    QList<Command *> commands;
};
