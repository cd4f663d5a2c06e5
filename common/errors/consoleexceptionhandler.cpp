/*
 * Turns a translated report into text lines and sends them to the portal's standard error.
 * showMessage() goes through printMessage(), which takes the lines from formatMessage() and passes
 * them to printStdErr(). Nothing is stored between calls.
 */
#include "common/errors/consoleexceptionhandler.h"

#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"

ConsoleExceptionHandler::ConsoleExceptionHandler() : ExceptionHandler(false, nullptr) {}

void ConsoleExceptionHandler::showMessage(const Exception &e, const ExceptionUiInfo &info)
{
    printMessage(e, info);
}

QStringList ConsoleExceptionHandler::formatMessage(const Exception &e, const ExceptionUiInfo &info)
{
    // Fixed labels: scripts read them.
    QString label;
    switch (info.severity) {
    case SeverityCritical:
        label = QStringLiteral("Fatal Error");
        break;
    case SeverityWarning:
        label = QStringLiteral("Warning");
        break;
    case SeverityConsideration:
        label = QStringLiteral("Consideration");
        break;
    // A severity without a label prints the message alone, with no leading separator.
    default:
        break;
    }
    // One-pass substitution, so a "%1" inside the message stays as written.
    QStringList lines;
    const CompactSet<int> ranks = e.getNodeIds();
    if (!ranks.isEmpty()) {
        const QString text = ranks.toPaddedString(0);
        lines << (label.isEmpty() ? QStringLiteral("[%1]: %2").arg(text, info.message)
                                  : QStringLiteral("[%1]: %2: %3").arg(text, label, info.message));
    } else {
        lines << (label.isEmpty() ? info.message
                                  : QStringLiteral("%1: %2").arg(label, info.message));
    }
    // Message and details can contain line breaks themselves, so an entry of the list may cover
    // several output lines.
    if (!info.details.isEmpty())
        lines << info.details;
    return lines;
}

void ConsoleExceptionHandler::printMessage(const Exception &e, const ExceptionUiInfo &info)
{
    for (const QString &line : formatMessage(e, info))
        printStdErr(line);
}

void ConsoleExceptionHandler::printStdErr(const QString &text)
{
    Portal *portal = Portal::getInstance();
    // Without a portal or its utilities the text is dropped silently; a report that arrives that
    // early or late must not crash the program.
    if (portal && portal->utils())
        portal->utils()->printToStdErr(text + QLatin1Char('\n'));
}
