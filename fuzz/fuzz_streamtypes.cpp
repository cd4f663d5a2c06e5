// The stream readers of the value types that cross a portal or come from a
// launch system on another host: every value type a portal registers, and
// the launch records that travel inside others. A value read is written
// again, and that writing reads back, all of it, to the very same value.
//
// Input: the name of the type and a zero byte, then the stream's bytes. An
// input that does not start with a type's name chooses the type by its first
// byte (in the order of the names, modulo their number) instead.

#include "fuzzsupport.h"

#include "common/launch/persistentlaunchconfig.h"
#include "common/launch/remoteparams.h"
#include "common/launch/reverseconnectrequestready.h"
#include "common/launch/targetprocessor.h"
#include "common/portal/clientmessage.h"
#include "common/utils/processlistitem.h"

#include <QDataStream>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;

// Reads one value from the stream and, when the stream is still good,
// writes it to `written`.
using ReadAndWrite = std::function<bool(QDataStream &in, QByteArray *written)>;

template<typename T> bool readAndWrite(QDataStream &in, QByteArray *written)
{
    T value {};
    in >> value;
    if (in.status() != QDataStream::Ok)
        return false;
    QDataStream out(written, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << value;
    return true;
}

bool readAndWriteMetaType(int type, QDataStream &in, QByteArray *written)
{
    void *value = QMetaType::create(type);
    bool ok = QMetaType::load(in, type, value) && in.status() == QDataStream::Ok;
    if (ok) {
        QDataStream out(written, QIODevice::WriteOnly);
        out.setVersion(streamVersion);
        ok = QMetaType::save(out, type, value);
    }
    QMetaType::destroy(type, value);
    return ok;
}

// The stream form of a set follows its hashing: two forms are compared as
// the sets they give.
bool sameStringSet(const QByteArray &a, const QByteArray &b)
{
    QSet<QString> setA, setB;
    QDataStream inA(a), inB(b);
    inA.setVersion(streamVersion);
    inB.setVersion(streamVersion);
    inA >> setA;
    inB >> setB;
    return setA == setB;
}

struct Reader
{
    QString name;
    ReadAndWrite read;
};

const std::vector<Reader> &readers()
{
    static const std::vector<Reader> table = [] {
        std::map<QString, ReadAndWrite> byName;
        for (int type : ClientMessage::registeredValueTypes()) {
            byName[QString::fromLatin1(QMetaType::typeName(type))]
                = [type](QDataStream &in, QByteArray *written) {
                      return readAndWriteMetaType(type, in, written);
                  };
        }
        // Records read from other hosts that are not registered themselves.
        byName.emplace(QStringLiteral("PersistentLaunchConfig"),
                       readAndWrite<PersistentLaunchConfig>);
        byName.emplace(QStringLiteral("RemoteParams::PreTcp"), readAndWrite<RemoteParams::PreTcp>);
        byName.emplace(QStringLiteral("RemoteParams::Tcp"), readAndWrite<RemoteParams::Tcp>);
        byName.emplace(QStringLiteral("ReverseConnectRequestReady"),
                       readAndWrite<ReverseConnectRequestReady>);
        byName.emplace(QStringLiteral("ProcessListItem"), readAndWrite<ProcessListItem>);
        byName.emplace(QStringLiteral("TargetProcessor::Enum"),
                       readAndWrite<TargetProcessor::Enum>);
        std::vector<Reader> list;
        for (const auto &entry : byName)
            list.push_back({entry.first, entry.second});
        return list;
    }();
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::vector<Reader> &table = readers();
    const char *input = reinterpret_cast<const char *>(data);
    const Reader *reader = &table.at(data[0] % table.size());
    int skip = 1;
    // Type names are short.
    if (const void *zero = memchr(input, 0, std::min<size_t>(size, 64))) {
        const QString name
            = QString::fromLatin1(input, int(static_cast<const char *>(zero) - input));
        const auto named = std::find_if(table.cbegin(), table.cend(),
                                        [&name](const Reader &r) { return r.name == name; });
        if (named != table.cend()) {
            reader = &*named;
            skip = name.size() + 1;
        }
    }
    const QByteArray bytes(input + skip, int(size) - skip);

    QDataStream in(bytes);
    in.setVersion(streamVersion);
    QByteArray written;
    if (!reader->read(in, &written))
        return 0;

    QDataStream again(written);
    again.setVersion(streamVersion);
    QByteArray rewritten;
    if (!reader->read(again, &rewritten))
        fuzz::fail(reader->name + QLatin1String(" reads back what it wrote"));
    if (!again.atEnd())
        fuzz::fail(reader->name + QLatin1String(" reads back all it wrote"));
    const bool same = reader->name == QLatin1String("QSet<QString>")
        ? sameStringSet(written, rewritten)
        : written == rewritten;
    if (!same) {
        fuzz::fail(reader->name + QLatin1String(" reads back to the same value"),
                   QString::fromLatin1(written.toHex()), QString::fromLatin1(rewritten.toHex()));
    }
    return 0;
}
