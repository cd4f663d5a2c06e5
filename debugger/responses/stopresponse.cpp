/*
 * Gathers a stop from its nested position, status and signal answers and a few plain values, read
 * from a back-end record, a stream or a document, and writes it as XML. Like stops of several
 * processes merge into one: mergeable checks everything that has to agree, and only then does
 * merge overwrite the values that may differ and join the envelopes. Since merging changes the
 * nested answers in place, each stop needs its own, and the copy constructor clones them.
 */
#include "stopresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/vnoderecords.h"

#include <QDomDocument>
#include <QMap>

namespace {

const QString deletedWatchesWord = QStringLiteral("deleted_watches");
const QString intListWord = QStringLiteral("int list");
const QString languageWord = QStringLiteral("language");
const QString symbolsChangedWord = QStringLiteral("symbols changed");
const QString gpuContextEventWord = QStringLiteral("gpu context event");

// Makes a separate object, where copying the pointer would only share it and let a merge into one
// stop alter the other. An absent answer stays absent.
template<typename T> T *copyOf(const QExplicitlySharedDataPointer<T> &answer)
{
    return answer ? new T(*answer) : nullptr;
}

// Appends the nested answer's own element (without envelope) to a parameter.
void appendNested(QDomDocument &doc, QDomElement &parameter, const Response &nested)
{
    QDomDocument *nestedDoc = nested.toDoc();
    parameter.appendChild(doc.importNode(nestedDoc->documentElement(), true));
    delete nestedDoc;
}

bool isDecimalZero(const QString &text)
{
    bool ok = false;
    // A text that does not parse also yields 0, so ok tells "0" from "abc". "0x0" is not decimal
    // and gives false.
    return text.toLongLong(&ok, 10) == 0 && ok;
}

bool sameSignals(const SignalResponse *a, const SignalResponse *b)
{
    // With at least one pointer null, this is true only if both are.
    if (!a || !b)
        return a == b;
    if (a->getReason() != b->getReason())
        return false;
    const QString &x = a->getAddress();
    const QString &y = b->getAddress();
    if (x.isEmpty() != y.isEmpty())
        return false;
    // Addresses need only be of the same kind: "4096" and "8192" match, "0" and "4096" do not, nor
    // does an empty one match a filled one.
    return x.isEmpty() || isDecimalZero(x) == isDecimalZero(y);
}

// The address is not compared: the same line reached in different frames
// or processes is one place to the user.
bool samePositions(const PositionResponse *a, const PositionResponse *b)
{
    if (!a || !b)
        return a == b;
    return a->file == b->file && a->function == b->function && a->object == b->object
        && a->line == b->line && a->is_function == b->is_function;
}

} // namespace

const QString StopResponse::WhatPlaceholder = QStringLiteral("<what>");

StopResponse::StopResponse()
    : Response(STOP)
{
}

StopResponse::StopResponse(const StopResponse &other)
    : Response(other)
    , m_position(copyOf(other.m_position))
    , m_signal(copyOf(other.m_signal))
    , m_status(copyOf(other.m_status))
    , m_deletedWatches(other.m_deletedWatches)
    , m_language(other.m_language)
    , m_symbolsChanged(other.m_symbolsChanged)
    , m_gpuContextEvent(other.m_gpuContextEvent)
{
}

StopResponse::~StopResponse() = default;

// The stop takes a reference to a heap object and releases the position it held, so the caller
// must not delete it. The same goes for the signal and status setters.
void StopResponse::setPosition(PositionResponse *position)
{
    m_position = position;
}

void StopResponse::setSignal(SignalResponse *signal)
{
    m_signal = signal;
}

void StopResponse::setContent(StatusResponse *status)
{
    m_status = status;
}

void StopResponse::setContent(PositionResponse *position, StatusResponse *status)
{
    setPosition(position);
    setContent(status);
}

void StopResponse::setContent(PositionResponse *position, StatusResponse *status,
                              const QList<int> &deletedWatches)
{
    setContent(position, status);
    // Replaces the list, whereas the record and both readers append to it.
    m_deletedWatches = deletedWatches;
}

void StopResponse::setContent(PositionResponse *position, StatusResponse *status,
                              LanguageTag language)
{
    setContent(position, status);
    m_language = language;
}

void StopResponse::setStatusAndLanguage(StatusResponse *status, LanguageTag language)
{
    setContent(status);
    m_language = language;
}

// A null record changes nothing, and one without a status keeps the present status. Position,
// signal and language are not touched here.
void StopResponse::setContent(const VNodeStop *record)
{
    if (!record)
        return;
    if (record->status) {
        auto *status = new StatusResponse;
        status->setContent(record->status);
        setContent(status);
    }
    if (record->deletedWatches) {
        for (int i = 0; i < record->deletedWatchCount; ++i)
            m_deletedWatches.append(record->deletedWatches[i]);
    }
    // Unlike the status, both flags are overwritten by any non-null record.
    m_symbolsChanged = record->symbolsChanged != 0;
    m_gpuContextEvent = record->gpuContextEvent != 0;
}

// The stream reader: nested answers come whole, by their answer names.
void StopResponse::nestedResponse(const QString &elementName, SaxHandler *child)
{
    if (elementName == POSITION) {
        // A child that has the right name but is of another class is ignored, and the answer held
        // so far stays.
        if (auto *position = dynamic_cast<PositionResponse *>(child))
            setPosition(position);
    } else if (elementName == STATUS) {
        if (auto *status = dynamic_cast<StatusResponse *>(child))
            setContent(status);
    } else if (elementName == SIGNALRESPONSE) {
        if (auto *signal = dynamic_cast<SignalResponse *>(child))
            setSignal(signal);
    }
}

void StopResponse::readParam(const QString &name, const QString &text)
{
    if (name == languageWord)
        m_language = Language::internalStringToLanguage(text);
    else if (name == symbolsChangedWord)
        m_symbolsChanged = text == YES;
    else if (name == gpuContextEventWord)
        m_gpuContextEvent = text == YES;
}

void StopResponse::readListItem(const QString &name, const QString &text)
{
    if (name == deletedWatchesWord)
        m_deletedWatches.append(text.toInt(nullptr, 10));
}

bool StopResponse::mergeable(const StopResponse &other) const
{
    const StatusResponse *a = m_status.data();
    const StatusResponse *b = other.m_status.data();
    // A stop without a status does not merge, not even with another such stop. merge relies on
    // this when it uses both statuses unchecked.
    if (!a || !b)
        return false;
    if (a->getSignal() != b->getSignal() || a->getBreakpointsVector() != b->getBreakpointsVector()
        || a->getState() != b->getState() || a->getNewTarget() != b->getNewTarget())
        return false;
    if (!sameSignals(m_signal.data(), other.m_signal.data()))
        return false;
    if (!samePositions(m_position.data(), other.m_position.data()))
        return false;
    return m_deletedWatches == other.m_deletedWatches && m_language == other.m_language
        && m_symbolsChanged == other.m_symbolsChanged
        && m_gpuContextEvent == other.m_gpuContextEvent;
}

// Stops that differ only in values the user sees per process (the thread,
// pids, watched values, addresses) merge; those values become markers.
bool StopResponse::merge(Command *, Response *other)
{
    auto *o = dynamic_cast<StopResponse *>(other);
    // Every refusal happens here, before anything is changed, so a false result leaves both stops
    // as they were.
    if (!o || o == this || !mergeable(*o))
        return false;

    StatusResponse *status = m_status.data();
    const StatusResponse *otherStatus = o->m_status.data();
    // Forks collect their pids: 101 merged with 102 lists both. In other states the list is
    // emptied, as it would name only some of the processes.
    if (status->getState() == StatusResponse::Forked)
        status->addPids(otherStatus->getPids());
    else
        status->clearPids();
    status->setStopThread(TypesafeIndex<ThreadUniqueIdTag>::INVALID);
    // The marker lasts: after 1 and 2 have merged, a third stop with 2 differs from the marker and
    // sets it again.
    if (status->getOldValue() != otherStatus->getOldValue())
        status->setOldValue(tr("<multiple values>"));
    if (status->getNewValue() != otherStatus->getNewValue())
        status->setNewValue(tr("<multiple values>"));
    // mergeable has ensured that the other stop has a signal whenever this one does. The marker is
    // neither empty nor a decimal zero, so a further stop with a non-zero address still matches in
    // sameSignals.
    if (m_signal && m_signal->getAddress() != o->m_signal->getAddress())
        m_signal->setAddress(tr("<multiple addresses>"));

    // Comes last, once nothing more is read from the other stop.
    mergeImpl(o);
    return true;
}

void StopResponse::cancel(const CompactSet<int> &nodeIds)
{
    cancelImpl(nodeIds);
}

QDomDocument *StopResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(STOP);
    QDomElement root = doc->documentElement();
    if (m_position) {
        // The nested answer sits inside a parameter that has the answer's name as both name and
        // type; readData looks for exactly this pair and takes the first child element.
        QDomElement p = appendParam(root, POSITION, POSITION, QString());
        appendNested(*doc, p, *m_position);
    }
    if (m_status) {
        QDomElement p = appendParam(root, STATUS, STATUS, QString());
        appendNested(*doc, p, *m_status);
    }
    if (m_signal) {
        QDomElement p = appendParam(root, SIGNALRESPONSE, SIGNALRESPONSE, QString());
        appendNested(*doc, p, *m_signal);
    }
    // Written even when empty, because readData refuses a stop without this parameter.
    QDomElement watches = appendParam(root, deletedWatchesWord, intListWord, QString());
    for (int i = 0; i < m_deletedWatches.size(); ++i) {
        QDomElement item = doc->createElement(ITEM);
        item.setAttribute(INDEX, QString::number(i));
        item.setAttribute(TYPE, QSTRING);
        item.appendChild(doc->createTextNode(QString::number(m_deletedWatches.at(i))));
        watches.appendChild(item);
    }
    // The automatic language is left out, so a missing parameter stands for it.
    if (m_language != LanguageAuto)
        appendParam(root, languageWord, QSTRING, Language::languageToInternalString(m_language));
    appendParam(root, symbolsChangedWord, BOOL_, flagText(m_symbolsChanged));
    appendParam(root, gpuContextEventWord, BOOL_, flagText(m_gpuContextEvent));
    return doc;
}

// <item index="i">id</item> children, stored by index and appended in
// index order; one item that does not read fails the whole list.
bool StopResponse::readIntList(const QDomElement &parameter)
{
    // The map sorts by index: items arriving as 2, 0, 1 come out as 0, 1, 2. Gaps do not matter,
    // and of two items with the same index the later one wins.
    QMap<int, int> byIndex;
    for (QDomElement item = parameter.firstChildElement(ITEM); !item.isNull();
         item = item.nextSiblingElement(ITEM)) {
        bool indexOk = false;
        bool valueOk = false;
        const int index = item.attribute(INDEX).toInt(&indexOk, 10);
        const int value = item.text().toInt(&valueOk, 10);
        if (!indexOk || !valueOk)
            return false;
        byIndex.insert(index, value);
    }
    // Appending waits until every item has been read, so a failed list adds nothing.
    for (const int id : qAsConst(byIndex))
        m_deletedWatches.append(id);
    return true;
}

bool StopResponse::readData(const QDomElement &element)
{
    bool haveStatus = false;
    bool haveWatches = false;
    const bool read = readParams(
        element, STOP, [&](const QString &name, const QString &type, const QDomElement &p) {
            if (name == POSITION && type == POSITION) {
                auto *position = new PositionResponse;
                // Stored before its content is read, so the position stays set however the reading
                // ends, and its outcome is not checked. The signal is treated alike.
                setPosition(position);
                position->setXMLContent(p.firstChildElement());
            } else if (name == STATUS && type == STATUS) {
                auto *status = new StatusResponse;
                setContent(status);
                status->setXMLContent(p.firstChildElement());
                haveStatus = true;
                // Unlike position and signal, a status that is null after reading counts as a
                // failure.
                return !status->isNull();
            } else if (name == SIGNALRESPONSE && type == SIGNALRESPONSE) {
                auto *signal = new SignalResponse;
                setSignal(signal);
                signal->setXMLContent(p.firstChildElement());
            } else if (name == deletedWatchesWord && type == intListWord) {
                haveWatches = true;
                return readIntList(p);
            } else if (name == languageWord && type == QSTRING) {
                m_language = Language::internalStringToLanguage(p.text());
            } else if (name == symbolsChangedWord && type == BOOL_) {
                m_symbolsChanged = p.text() == YES;
            } else if (name == gpuContextEventWord && type == BOOL_) {
                m_gpuContextEvent = p.text() == YES;
            }
            return true;
        });
    // Position, signal, language and flags are optional, but status and watch list must be
    // present. A stop written without a status therefore does not read back.
    return read && haveStatus && haveWatches;
}
