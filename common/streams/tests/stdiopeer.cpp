// A child for the process-stream tests: speaks framed messages on its
// standard input and output.
//
//   stdiopeer echo <quantum>   says <hello/>, then answers commands:
//       <echo>...</echo>            sent back unchanged
//       <burst n="N" size="S"/>     N numbered quota-limited messages
//       <pair/>                     <first/>, and <second/> 100 ms later
//       <quit code="C" reason="R"/> closes with reason R (if given), exits C
//       <die/>                      <before/>, half a frame, then SIGKILL
//       <stopreading/>              closes standard input and waits
//       <stall/>                    stops reading (input left open) for 2 min
//   stdiopeer early            prints a line and exits with code 3

#include "common/streams/stdioxmlstream.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTimer>
#include <QXmlStreamReader>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QXmlStreamAttributes attributesOf(const QString &message)
{
    QXmlStreamReader xml(message);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes();
    }
    return {};
}

void handle(StdioXmlStream &stream, const QString &message)
{
    const QXmlStreamAttributes attributes = attributesOf(message);
    if (message.startsWith("<echo>")) {
        stream.sendMessage(message);
    } else if (message.startsWith("<burst ")) {
        const int n = attributes.value("n").toInt();
        const int size = attributes.value("size").toInt();
        for (int i = 0; i < n; ++i)
            stream.sendQuotaLimitedMessage(QStringLiteral("<m i=\"%1\">%2</m>").arg(i).arg(QString(size, 'x')), true);
    } else if (message == "<pair/>") {
        stream.sendMessage("<first/>");
        QTimer::singleShot(100, &stream, [&stream] { stream.sendMessage("<second/>"); });
    } else if (message.startsWith("<quit ")) {
        if (attributes.hasAttribute("reason"))
            stream.setCloseReason(attributes.value("reason").toString());
        stream.close();
        QCoreApplication::exit(attributes.value("code").toInt());
    } else if (message == "<die/>") {
        stream.sendMessage("<before/>");
        stream.outputStream()->write("<KIV_MESSAGE><partial attr=\"");
        stream.flush();
        ::raise(SIGKILL);
    } else if (message == "<stall/>") {
        ::sleep(120);
    } else if (message == "<stopreading/>") {
        ::close(0);
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "early") {
        std::fputs("starting up\n", stdout);
        return 3;
    }

    StdioXmlStream stream("stdiopeer");
    stream.setQuantum(args.value(2).toInt());
    if (!stream.open())
        return 2;
    QObject::connect(&stream, &XmlStream::receiveMessage, &stream,
                     [&stream](const QString &message) { handle(stream, message); });
    QObject::connect(&stream, &XmlStream::quotaNeedsReplenishing, &stream,
                     [&stream] { stream.replenishQuota(); });
    QObject::connect(&stream, &XmlStream::disconnected, &app, &QCoreApplication::quit);
    QObject::connect(&stream, &XmlStream::disconnectedEarly, &app, &QCoreApplication::quit);
    stream.sendMessage("<hello/>");
    return app.exec();
}
