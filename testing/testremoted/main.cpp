// The test stand-in for the remote daemon: serves the portal protocol on its
// standard input and output, as the daemon does through ssh, or connects
// back to the front end over TCP with the session cookie:
//
//   strix-test-remoted [--version V] [--full-version V] [--no-version]
//       [--kiv-path DIR] [--reverse-connect-arg A]... [--askpass PROMPT]...
//       [--ping] [--record FILE] [--forward-port N]
//       [--silent | --exit N | --crash | --cut | --garbage] [--on WORD]
//       [--connect HOST:PORT --cookie-file FILE]
//
// A misbehaviour happens at start unless --on names the command word on
// whose arrival it happens. The cookie comes from a file, never from the
// command line, where other users could read it.

#include "testing/testremotedaemon.h"

#include "common/streams/cramtcpclientxmlstream.h"
#include "common/streams/stdioxmlstream.h"
#include "common/streams/tcpauth.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestRemoteDaemon::Options options;
    QString error;
    QString connectTo;
    QString cookieFile;
    if (!TestRemoteDaemon::parseArguments(app.arguments().mid(1), &options, &error, &connectTo,
                                          &cookieFile)) {
        fprintf(stderr, "strix-test-remoted: %s\n", qUtf8Printable(error));
        return 2;
    }

    TestRemoteDaemon daemon(options);
    QObject::connect(&daemon, &TestRemoteDaemon::finished, &app,
                     [](int code) { QCoreApplication::exit(code); }, Qt::QueuedConnection);

    if (connectTo.isEmpty()) {
        auto stream = std::make_unique<StdioXmlStream>(QStringLiteral("test-remoted"));
        if (!stream->open() || !daemon.start(stream.get())) {
            fputs("strix-test-remoted: cannot open standard input and output\n", stderr);
            return 2;
        }
        const int code = app.exec();
        stream->flush();
        return code;
    }

    const int colon = connectTo.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? connectTo.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port <= 0 || port > 65535) {
        fputs("strix-test-remoted: --connect needs HOST:PORT\n", stderr);
        return 2;
    }
    QFile file(cookieFile);
    if (cookieFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        fputs("strix-test-remoted: --connect needs a readable --cookie-file\n", stderr);
        return 2;
    }
    TcpAuth auth = TcpAuth::fromEnv(true);
    auth.setCookie(QString::fromLatin1(file.readAll().trimmed()));
    auto stream = std::make_unique<CramTcpClientXmlStream>(QStringLiteral("test-remoted"));
    stream->setAuth(auth);
    bool started = false;
    QObject::connect(stream.get(), &XmlStream::connected, &daemon, [&] {
        started = daemon.start(stream.get());
        if (!started)
            QCoreApplication::exit(2);
    });
    QObject::connect(stream.get(), &XmlStream::disconnectedEarly, &app, [&] {
        if (!started)
            QCoreApplication::exit(3);
    });
    if (!stream->connectToHost(connectTo.left(colon), quint16(port))) {
        fprintf(stderr, "strix-test-remoted: cannot connect: %s\n",
                qUtf8Printable(stream->closeReason()));
        return 3;
    }
    return app.exec();
}
