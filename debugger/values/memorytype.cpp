#include "memorytype.h"

#include "common/protocol/command.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>

const QString MemoryType::KIND_PARAMETER = QStringLiteral("kind");
const QString MemoryType::DEVICE_ID_PARAMETER = QStringLiteral("device_id");
const QString MemoryType::MEMTYPE_PARAMETER = QStringLiteral("memtype");
const QString MemoryType::HOST_KIND_NAME = QStringLiteral("host");
const QString MemoryType::GPU_KIND_NAME = QStringLiteral("gpu");
const QString MemoryType::PMEM_KIND_NAME = QStringLiteral("pmem");

QString MemoryType::typeName() const
{
    switch (m_kind) {
    case GPU:
        return GPU_KIND_NAME;
    case PMEM:
        return PMEM_KIND_NAME;
    default:
        return HOST_KIND_NAME;
    }
}

MemoryType::Kind MemoryType::kindFromString(const QString &text)
{
    // Exact and case-sensitive: the back ends write these texts as they are.
    static const QHash<QString, Kind> kinds = {
        {HOST_KIND_NAME, HOST},
        {GPU_KIND_NAME, GPU},
        {PMEM_KIND_NAME, PMEM},
    };
    const auto it = kinds.constFind(text);
    if (it == kinds.constEnd())
        throw std::out_of_range("unknown memory kind");
    return it.value();
}

void MemoryType::enrichCommand(Command &command) const
{
    command.addParameter(KIND_PARAMETER, typeName());
    command.addParameter(DEVICE_ID_PARAMETER, m_deviceId);
}

MemoryType MemoryType::fromCommand(const Command &command)
{
    const Kind kind = kindFromString(command.getValue(KIND_PARAMETER).toString());
    return MemoryType(kind, command.getValue(DEVICE_ID_PARAMETER).toInt());
}

bool MemoryType::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(MEMTYPE_PARAMETER);
    writer.writeAttribute(KIND_PARAMETER, typeName());
    writer.writeAttribute(DEVICE_ID_PARAMETER, QString::number(m_deviceId));
    return true;
}

bool MemoryType::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_kind = kindFromString(attributes.value(KIND_PARAMETER).toString());
    // Missing or not a number: device 0.
    m_deviceId = attributes.value(DEVICE_ID_PARAMETER).toInt();
    return true;
}
