#include "exception.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/stringlistparam.h"

#include <QDomDocument>
#include <QMap>

Exception::Exception()
    : Response(EXCEPTION)
{
}

Exception::Exception(int code, const QString &message, const ExceptionBase *cause,
                     const char *file, int line)
    : Response(EXCEPTION)
    , ExceptionBase(code, message, cause, file, line)
{
}

Exception::Exception(const QString &trace, const QStringList &messages)
    : Response(EXCEPTION)
    , ExceptionBase(trace, messages)
{
}

Exception::Exception(const ExceptionBase &base)
    : Response(EXCEPTION)
    , ExceptionBase(base)
{
}

Exception::~Exception() = default;

bool Exception::merge(Command *, Response *other)
{
    auto *e = dynamic_cast<Exception *>(other);
    if (!e || e == this)
        return false;
    if (e->getTrace() != getTrace() || e->getSource() != getSource()
        || e->hasNodeIds() != hasNodeIds())
        return false;
    mergeImpl(e);
    return true;
}

QDomDocument *Exception::toDoc() const
{
    QDomDocument *doc = newResponseDocument(EXCEPTION);
    QDomElement root = doc->documentElement();
    stringlistparam::append(root, QStringLiteral("messages"), getMessages());
    appendParam(root, QStringLiteral("trace"), QSTRING, getTrace());
    if (!getSource().isNull())
        appendParam(root, QStringLiteral("source"), QSTRING, getSource());
    if (!getRunCommandOutput().isEmpty())
        appendParam(root, QStringLiteral("run_output"), QSTRING, getRunCommandOutput());
    if (isManualLaunch())
        appendParam(root, QStringLiteral("manualLaunch"), BOOL_, YES);
    if (!locations().isEmpty())
        stringlistparam::append(root, QStringLiteral("location list"), locations());
    return doc;
}

bool Exception::readData(const QDomElement &element)
{
    bool traceFound = false;
    bool messagesRead = false;
    const bool read = readParams(element, QString(), [&](const QString &name, const QString &type,
                                                         const QDomElement &child) {
        if (name == QLatin1String("messages") && type == QSTRINGLIST) {
            QStringList messages;
            messagesRead = stringlistparam::read(child, true, &messages);
            setMessages(messages);
        } else if (name == QLatin1String("trace") && type == QSTRING) {
            setTrace(child.text());
            traceFound = true;
        } else if (name == QLatin1String("run_output") && type == QSTRING) {
            setRunCommandOutput(child.text());
        } else if (name == QLatin1String("source") && type == QSTRING) {
            setSource(child.text());
        } else if (name == QLatin1String("manualLaunch") && type == BOOL_) {
            setManualLaunch(child.text() == YES);
        } else if (name == QLatin1String("location list") && type == QSTRINGLIST) {
            QStringList locations;
            stringlistparam::read(child, false, &locations);
            setLocations(locations);
        }
        return true;
    });
    return read && traceFound && messagesRead;
}
