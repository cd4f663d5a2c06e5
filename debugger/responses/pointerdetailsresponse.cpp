/*
 * Keeps the answer about one pointer and converts it to and from a row of typed "parameter"
 * elements. Writing uses a stream, while reading walks a DOM element, so the names and types used
 * by writeXml() and readData() must stay in step. The two stacks are responses of their own,
 * nested inside a parameter and owned by this object.
 */
#include "pointerdetailsresponse.h"

#include "common/protocol/protocolconstants.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/values/numbertext.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

const QString SIZE_PARAMETER = QStringLiteral("size");
const QString POINTER_PARAMETER = QStringLiteral("pointer");
const QString LOCATION_PARAMETER = QStringLiteral("location");
const QString ADDRESS_PARAMETER = QStringLiteral("address");
const QString ALLOCATED_STACK_PARAMETER = QStringLiteral("allocated-stack");
const QString DEALLOCATED_STACK_PARAMETER = QStringLiteral("deallocated-stack");
const QString MEMKIND_PARAMETER = QStringLiteral("memkind");

// A null stack leaves out the whole parameter, and the reader then leaves its pointer null. The
// stack writes its content inside the response element opened here, so the two end calls close the
// response first and the parameter second.
void writeStack(QXmlStreamWriter &writer, const QString &name, const StackResponse *stack)
{
    if (!stack)
        return;
    writer.writeStartElement(PARAMETER);
    writer.writeAttribute(NAME, name);
    writer.writeAttribute(TYPE, STACK);
    writer.writeStartElement(RESPONSE);
    writer.writeAttribute(NAME, stack->getResponseName());
    stack->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

// The nested response is the parameter's first child element. The result is never null, so a
// non-null stack tells only that the parameter was present.
std::unique_ptr<StackResponse> readStack(const QDomElement &parameter)
{
    std::unique_ptr<StackResponse> stack(new StackResponse);
    // Kept whether or not it reads: the stack marks itself invalid.
    stack->setXMLContent(parameter.firstChildElement());
    return stack;
}

} // namespace

PointerDetailsResponse::PointerDetailsResponse()
    : Response(POINTERDETAILS)
{
}

PointerDetailsResponse::~PointerDetailsResponse() = default;

// Takes over both stacks and frees those held before. Either may be null, which means that there
// is no such stack.
void PointerDetailsResponse::setContent(const QString &pointer, PointerLocation::Enum location,
                                        quint64 size, std::unique_ptr<StackResponse> allocatedStack,
                                        std::unique_ptr<StackResponse> deallocatedStack,
                                        quint64 address, const QString &memkind)
{
    m_pointer = pointer;
    m_location = location;
    m_size = size;
    m_allocatedStack = std::move(allocatedStack);
    m_deallocatedStack = std::move(deallocatedStack);
    m_address = address;
    m_memkind = memkind;
}

void PointerDetailsResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Sizes and addresses are written in decimal, unlike the hexadecimal text of a position: an
    // address of 0x10 becomes "16".
    writeParam(writer, SIZE_PARAMETER, QString::number(m_size), UNSIGNED_INT_);
    writeParam(writer, POINTER_PARAMETER, m_pointer, QSTRING);
    writeParam(writer, LOCATION_PARAMETER, PointerLocation::toString(m_location), QSTRING);
    writeParam(writer, ADDRESS_PARAMETER, QString::number(m_address), UNSIGNED_INT_);
    writeStack(writer, ALLOCATED_STACK_PARAMETER, m_allocatedStack.get());
    writeStack(writer, DEALLOCATED_STACK_PARAMETER, m_deallocatedStack.get());
    writeParam(writer, MEMKIND_PARAMETER, m_memkind, QSTRING);
}

bool PointerDetailsResponse::readData(const QDomElement &element)
{
    // Dropped before the element is checked: missing stacks do not make the read fail, so old ones
    // would pass for part of the new answer. The other members change only as their parameters are
    // met.
    m_allocatedStack.reset();
    m_deallocatedStack.reset();
    if (element.tagName() != RESPONSE || element.attribute(NAME) != POINTERDETAILS)
        return false;

    // Only required parameters get a flag; an answer without an address or a stack still reads.
    bool haveSize = false;
    bool havePointer = false;
    bool haveLocation = false;
    bool haveMemkind = false;
    // The parameters stand side by side; anything that is no element ends
    // them.
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement();
         node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() != PARAMETER)
            continue;
        const QString name = child.attribute(NAME);
        const QString type = child.attribute(TYPE);
        // Name and type must both match. A "size" of type "QString" is passed over, haveSize stays
        // false and the read fails at the end.
        if (name == SIZE_PARAMETER && type == UNSIGNED_INT_) {
            // A number that does not parse ends the read at once; members set by earlier
            // parameters keep their new values.
            if (!numbertext::toUInt64(child.text(), &m_size))
                return false;
            haveSize = true;
        } else if (name == POINTER_PARAMETER && type == QSTRING) {
            m_pointer = child.text();
            havePointer = true;
        } else if (type == STACK) {
            // A repeated parameter replaces the stack read before it and frees it.
            if (name == ALLOCATED_STACK_PARAMETER)
                m_allocatedStack = readStack(child);
            else if (name == DEALLOCATED_STACK_PARAMETER)
                m_deallocatedStack = readStack(child);
        } else if (name == LOCATION_PARAMETER && type == QSTRING) {
            m_location = PointerLocation::fromString(child.text());
            haveLocation = true;
        } else if (name == ADDRESS_PARAMETER && type == UNSIGNED_INT_) {
            if (!numbertext::toUInt64(child.text(), &m_address))
                return false;
        } else if (name == MEMKIND_PARAMETER && type == QSTRING) {
            m_memkind = child.text();
            haveMemkind = true;
        }
    }
    // The flags record presence, not content: an empty "memkind" element counts, a missing one
    // fails.
    return haveSize && havePointer && haveLocation && haveMemkind;
}
