#include "exception.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/plaindocument.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/stringlistparam.h"

#include <QDomDocument>
#include <QMap>

namespace {

// stringlistparam::read on the plain text, from the parameter's start tag
// past its end tag; false for a text the plain reader does not take.
bool readPlainList(PlainTreeReader &reader, bool checked, bool *read, QStringList *out)
{
    // The map orders the items by index, so items 2, 0, 1 come out as 0, 1, 2. A repeated index
    // keeps the later text, and gaps in the numbering close up.
    QMap<int, QString> byIndex;
    bool failed = false;
    for (;;) {
        switch (reader.nextChild()) {
        case PlainTreeReader::Step::Child: {
            // After a failure the remaining children are still skipped one by one, so that the
            // reader ends up past the parameter's end tag and the next parameter can be read.
            if (failed || reader.tokens().qualifiedName() != ITEM) {
                if (!reader.skipElement())
                    return false;
                break;
            }
            bool ok = false;
            // The index has to be taken before readText, which moves the reader on from the item's
            // start tag.
            const int index = reader.tokens().plainAttributes().value(INDEX).toInt(&ok);
            QString text;
            if (!reader.readText(&text))
                return false;
            // A missing or malformed index fails a checked list. An unchecked list files the text
            // under 0 instead, where it replaces an earlier item 0.
            if (!ok && checked)
                failed = true;
            else
                byIndex.insert(ok ? index : 0, text);
            break;
        }
        // A bad index still returns true, because the text itself could be read; the caller learns
        // of the failure through *read.
        case PlainTreeReader::Step::End:
            *read = !failed;
            *out = failed ? QStringList() : byIndex.values();
            return true;
        case PlainTreeReader::Step::Error:
            return false;
        }
    }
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

// Wraps a copy of a plain error as an answer; the error passed in stays the caller's.
Exception::Exception(const ExceptionBase &base)
    : Response(EXCEPTION)
    , ExceptionBase(base)
{
}

Exception::~Exception() = default;

bool Exception::merge(Command *, Response *other)
{
    // The cast gives null both for a null pointer and for an answer of another type, so one test
    // covers the two.
    auto *e = dynamic_cast<Exception *>(other);
    if (!e || e == this)
        return false;
    // Messages, launch output and locations take no part in the comparison. Ranks must be known on
    // both sides or on neither.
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
    // Tests for null, not for empty: a source set to an empty but non-null text is still written.
    if (!getSource().isNull())
        appendParam(root, QStringLiteral("source"), QSTRING, getSource());
    if (!getRunCommandOutput().isEmpty())
        appendParam(root, QStringLiteral("run_output"), QSTRING, getRunCommandOutput());
    // Written only when set; a reader that starts from a fresh object keeps false when the
    // parameter is absent.
    if (isManualLaunch())
        appendParam(root, QStringLiteral("manualLaunch"), BOOL_, YES);
    if (!locations().isEmpty())
        stringlistparam::append(root, QStringLiteral("location list"), locations());
    return doc;
}

// Values are set while the parameters are being read, so a false result can leave the object
// partly filled.
bool Exception::readData(const QDomElement &element)
{
    bool traceFound = false;
    bool messagesRead = false;
    const bool read = readParams(element, QString(), [&](const QString &name, const QString &type,
                                                         const QDomElement &child) {
        if (name == QLatin1String("messages") && type == QSTRINGLIST) {
            QStringList messages;
            // Each "messages" parameter overwrites the flag, so with several of them the last one
            // decides whether the answer is accepted.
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
            // The result is ignored: locations are extra information, and a bad list of them does
            // not refuse the answer.
            stringlistparam::read(child, false, &locations);
            setLocations(locations);
        }
        return true;
    });
    return read && traceFound && messagesRead;
}

// readData on the plain text without the tree: parameters in order, a later
// one of a name replacing an earlier one, other elements left out.
bool Exception::readPlainData(PlainTreeReader &reader)
{
    bool traceFound = false;
    bool messagesRead = false;
    QStringList messages;
    QString trace;
    // The optional values start from what the object holds, so a parameter absent from the text
    // leaves its field unchanged, as in readData.
    QString runOutput = getRunCommandOutput();
    QString source = getSource();
    bool manualLaunch = isManualLaunch();
    QStringList locationList = locations();
    bool locationsRead = false;
    const bool read = reader.readParameters([&](const QStringRef &name, const QStringRef &type) {
        if (name == QLatin1String("messages") && type == QSTRINGLIST)
            return readPlainList(reader, true, &messagesRead, &messages);
        if (name == QLatin1String("trace") && type == QSTRING) {
            traceFound = true;
            return reader.readText(&trace);
        }
        if (name == QLatin1String("run_output") && type == QSTRING)
            return reader.readText(&runOutput);
        if (name == QLatin1String("source") && type == QSTRING)
            return reader.readText(&source);
        if (name == QLatin1String("manualLaunch") && type == BOOL_) {
            QString text;
            const bool ok = reader.readText(&text);
            manualLaunch = text == YES;
            return ok;
        }
        if (name == QLatin1String("location list") && type == QSTRINGLIST) {
            // An unchecked list is never marked as failed, so this flag tells nothing; only the
            // return value counts.
            bool unused = false;
            locationsRead = true;
            return readPlainList(reader, false, &unused, &locationList);
        }
        return reader.skipElement();
    });
    // What readData refuses goes the general way, with its warning.
    if (!read || !traceFound || !messagesRead)
        return false;
    // The object is changed only from here on, after the last possible refusal, so readData does
    // not start from half-set fields.
    setMessages(messages);
    setTrace(trace);
    setRunCommandOutput(runOutput);
    setSource(source);
    setManualLaunch(manualLaunch);
    if (locationsRead)
        setLocations(locationList);
    return true;
}
