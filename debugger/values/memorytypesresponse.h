#pragma once

#include "common/protocol/response.h"
#include "debugger/values/memorytype.h"

#include <QSet>

// The memories the back ends of the job can report on, the answer
// "memory devices" to "get memory types". Merging unites the answers of all
// ranks.
//
// Inside the response element, in any order and nothing else:
//   <memtype kind="host|gpu|pmem" device_id="N"/>   (one per memory)
// Every child is read as a memory type, whatever its name; an unknown kind
// makes the answer invalid.
class MemoryTypesResponse : public Response
{
public:
    MemoryTypesResponse();

    void insertMemoryType(const MemoryType &type);
    const QSet<MemoryType> &getMemoryTypes() const { return m_types; }

    bool merge(Command *command, Response *other) override;
    bool useXmlStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeXml(QXmlStreamWriter &writer) const override;

private:
    QSet<MemoryType> m_types;
};
