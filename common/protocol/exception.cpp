#include "exception.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>
#include <QMap>

namespace {

// <parameter name type="QStringList"><item index="0" type="QString">..</item>...
void appendItemList(QDomElement &root, const QString &name, const QStringList &items)
{
    QDomDocument doc = root.ownerDocument();
    QDomElement parameter = Response::appendParam(root, name, QSTRINGLIST, QString());
    for (int i = 0; i < items.size(); ++i) {
        QDomElement item = doc.createElement(ITEM);
        item.setAttribute(INDEX, QString::number(i));
        item.setAttribute(TYPE, QSTRING);
        item.appendChild(doc.createTextNode(items.at(i)));
        parameter.appendChild(item);
    }
}

// The "item" children ordered by their "index" attribute. With checking, an
// index that is not a number fails the whole list; without, it counts as 0.
bool readItemsByIndex(const QDomElement &parameter, bool checked, QStringList *out)
{
    QMap<int, QString> byIndex;
    for (QDomElement item = parameter.firstChildElement(ITEM); !item.isNull();
         item = item.nextSiblingElement(ITEM)) {
        bool ok = false;
        const int index = item.attribute(INDEX).toInt(&ok);
        if (!ok && checked) {
            out->clear();
            return false;
        }
        byIndex.insert(ok ? index : 0, item.text());
    }
    *out = byIndex.values();
    return true;
}

} // namespace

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
    appendItemList(root, QStringLiteral("messages"), getMessages());
    appendParam(root, QStringLiteral("trace"), QSTRING, getTrace());
    if (!getSource().isNull())
        appendParam(root, QStringLiteral("source"), QSTRING, getSource());
    if (!getRunCommandOutput().isEmpty())
        appendParam(root, QStringLiteral("run_output"), QSTRING, getRunCommandOutput());
    if (isManualLaunch())
        appendParam(root, QStringLiteral("manualLaunch"), BOOL_, YES);
    if (!locations().isEmpty())
        appendItemList(root, QStringLiteral("location list"), locations());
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
            messagesRead = readItemsByIndex(child, true, &messages);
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
            readItemsByIndex(child, false, &locations);
            setLocations(locations);
        }
        return true;
    });
    return read && traceFound && messagesRead;
}
