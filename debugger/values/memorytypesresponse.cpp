/*
 * Holds a set of memory types, merges such sets, writes them as XML and reads them back from a
 * stream. Types added by insertMemoryType and types parsed by readXml land in the same set, so
 * duplicates collapse. The set has no fixed order, so neither does the written text.
 */
#include "memorytypesresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>

MemoryTypesResponse::MemoryTypesResponse()
    : Response(MEMORY_DEVICES)
{
}

void MemoryTypesResponse::insertMemoryType(const MemoryType &type)
{
    m_types.insert(type);
}

bool MemoryTypesResponse::merge(Command *, Response *other)
{
    const auto *typed = dynamic_cast<const MemoryTypesResponse *>(other);
    if (!typed) {
        qWarning("Tried to merge NULL response");
        return false;
    }
    mergeImpl(typed);
    // Uniting a set with itself would change it while it is being walked, and could add nothing.
    if (typed != this)
        m_types.unite(typed->m_types);
    return true;
}

bool MemoryTypesResponse::useXmlStreamReader() const
{
    return true;
}

bool MemoryTypesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        MemoryType type(MemoryType::HOST, 0);
        try {
            type.readXml(reader);
        } catch (const std::out_of_range &) {
            // A kind this program does not know: the answer cannot be used,
            // but the memories read so far stay.
            if (errorText) {
                *errorText
                    = QCoreApplication::translate("MemoryTypesResponse",
                                                  "Unknown memory kind \"%1\"")
                          .arg(reader.attributes().value(MemoryType::KIND_PARAMETER).toString());
            }
            return false;
        }
        insertMemoryType(type);
        // Moves past the end of this child, so that the next call looks for its sibling and not
        // for something nested inside it.
        reader.skipCurrentElement();
    }
    // The loop also stops on broken XML, so a normal end has to be told apart from a failure here.
    if (reader.hasError()) {
        if (errorText)
            *errorText = reader.errorString();
        return false;
    }
    return true;
}

void MemoryTypesResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const MemoryType &type : m_types)
        type.writeXml(writer);
}
