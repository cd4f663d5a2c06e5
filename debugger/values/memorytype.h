#pragma once

#include <QHash>
#include <QString>

class Command;
class QXmlStreamReader;
class QXmlStreamWriter;

// One memory that the memory debugger watches: a kind and, for GPU memory,
// the device. Every memory-debugging command for one memory carries it as
// the parameters "kind" (text) and "device_id" (int); on the wire it is
//   <memtype kind="host|gpu|pmem" device_id="N"/>
class MemoryType
{
public:
    // Stored in commands and answers by text, never by number.
    // A fixed 32-bit underlying type: a value outside the three is still a
    // value (written as host), not undefined behaviour.
    enum Kind : qint32 { HOST = 0, GPU = 1, PMEM = 2 };

    static const QString KIND_PARAMETER;
    static const QString DEVICE_ID_PARAMETER;
    static const QString MEMTYPE_PARAMETER;
    static const QString HOST_KIND_NAME;
    static const QString GPU_KIND_NAME;
    static const QString PMEM_KIND_NAME;

    MemoryType(Kind kind, int deviceId)
        : m_kind(kind)
        , m_deviceId(deviceId)
    {
    }

    Kind kind() const { return m_kind; }
    int deviceID() const { return m_deviceId; }
    // "gpu", "pmem", and "host" for every other value.
    QString typeName() const;

    // Throws std::out_of_range for any text but the three kind names.
    static Kind kindFromString(const QString &text);

    void enrichCommand(Command &command) const;
    // Throws std::out_of_range when the command names no known kind.
    static MemoryType fromCommand(const Command &command);

    bool writeXml(QXmlStreamWriter &writer) const;
    // Takes the attributes of the element the reader stands on, whatever
    // its name, without moving the reader. Throws std::out_of_range for an
    // unknown or missing kind.
    bool readXml(QXmlStreamReader &reader);

    bool operator==(const MemoryType &other) const
    {
        return m_kind == other.m_kind && m_deviceId == other.m_deviceId;
    }
    bool operator!=(const MemoryType &other) const { return !(*this == other); }

private:
    Kind m_kind;
    int m_deviceId;
};

inline uint qHash(const MemoryType &type, uint seed = 0)
{
    return uint(type.kind()) ^ uint(type.deviceID()) ^ seed;
}
