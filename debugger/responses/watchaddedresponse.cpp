#include "watchaddedresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>

namespace {

const QString Id = QStringLiteral("id");
const QString Success = QStringLiteral("success");
const QString Hardware = QStringLiteral("hardware");
const QString ErrorName = QStringLiteral("error");
const QString PinAddress = QStringLiteral("pin address");
const QString PinType = QStringLiteral("pin type");

} // namespace

WatchAddedResponse::WatchAddedResponse()
    : Response(WATCHADDED)
{
}

void WatchAddedResponse::setContent(int frontendId, bool success, bool hardware,
                                    const QString &error)
{
    m_frontendId = frontendId;
    m_success = success;
    m_hardware = hardware;
    m_error = error;
}

bool WatchAddedResponse::merge(Command *, Response *other)
{
    auto *watch = dynamic_cast<WatchAddedResponse *>(other);
    // An answer of another kind, this object itself or a different outcome is refused before
    // anything changes. Error texts are not compared: this answer keeps its own.
    if (!watch || watch == this || watch->m_success != m_success
        || watch->m_frontendId != m_frontendId || watch->m_hardware != m_hardware)
        return false;
    // The placeholder is lasting: a third rank's address differs from it and just sets it again.
    if (watch->m_pinAddress != m_pinAddress)
        m_pinAddress = QObject::tr("<multiple addresses>");
    if (watch->m_pinType != m_pinType)
        m_pinType = QObject::tr("<multiple types>");
    mergeImpl(watch);
    return true;
}

QDomDocument *WatchAddedResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(WATCHADDED);
    QDomElement root = doc->documentElement();
    appendParam(root, Id, INT_, QString::number(m_frontendId));
    appendParam(root, Success, BOOL_, flagText(m_success));
    appendParam(root, Hardware, BOOL_, flagText(m_hardware));
    if (!m_error.isEmpty())
        appendParam(root, ErrorName, QSTRING, m_error);
    if (!m_pinAddress.isEmpty()) {
        appendParam(root, PinAddress, QSTRING, m_pinAddress);
        if (!m_pinType.isEmpty())
            appendParam(root, PinType, QSTRING, m_pinType);
    }
    return doc;
}

bool WatchAddedResponse::readData(const QDomElement &element)
{
    bool haveId = false;
    bool haveSuccess = false;
    const bool read = readParams(element, WATCHADDED, [&](const QString &name,
                                                          const QString &type,
                                                          const QDomElement &p) {
        if (name == Id && type == INT_) {
            haveId = true;
            return readIntParam(p, &m_frontendId);
        }
        if (name == Success && type == BOOL_) {
            haveSuccess = true;
            // Any text other than YES reads as false, not as an error.
            m_success = p.text() == YES;
        } else if (name == Hardware && type == BOOL_) {
            m_hardware = p.text() == YES;
        } else if (type == QSTRING) {
            if (name == PinAddress)
                m_pinAddress = p.text();
            else if (name == PinType)
                m_pinType = p.text();
            else if (name == ErrorName)
                m_error = p.text();
        }
        return true;
    });
    // Only the id and success are required. Another absent parameter leaves its field as it was,
    // so hardware stays false on a fresh object.
    return read && haveId && haveSuccess;
}
