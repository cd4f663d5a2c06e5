// Records that arrive damaged from another host: absurd counts and broken
// strings end the read with the stream's status set, never with a crash or
// an attempt to allocate what the count claims.
#include "launchtestsupport.h"

#include "common/launch/remoteparams.h"
#include "common/launch/reverseconnectrequestready.h"
#include "common/portal/clientmessage.h"
#include "common/portal/warninglist.h"

#include <QtTest>

#include <functional>

namespace {

// Writes the values one after the other, in the portal's stream version.
template<typename... T>
QByteArray bytesOf(const T &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    (out << ... << values);
    return bytes;
}

// A string whose byte length is odd: not a string of 16-bit units.
QByteArray brokenString()
{
    return bytesOf(quint32(3)) + QByteArray("abc");
}

constexpr quint32 huge = 0xfffffff0u;
// The largest count that Qt's list reader reserves room for.
constexpr quint32 hugeReserve = 0x7fffffffu;

// Reads the bytes into a target holding a value of its own; true when the
// stream reports the failure and the target kept its value.
template<typename T>
std::function<bool(const QByteArray &)> keepsTarget(const T &kept)
{
    return [kept](const QByteArray &bytes) {
        T target = kept;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_5_15);
        in >> target;
        return in.status() != QDataStream::Ok && target == kept;
    };
}

// For records that need not keep the target: only the failure is reported.
template<typename T>
std::function<bool(const QByteArray &)> fails()
{
    return [](const QByteArray &bytes) {
        T target;
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_5_15);
        in >> target;
        return in.status() != QDataStream::Ok;
    };
}

// For the lists a proxy receives as query results (the portal's registered
// readers, found by type name as a result is): the read fails and leaves
// the list empty.
template<typename T>
std::function<bool(const QByteArray &)> registeredFails()
{
    return [](const QByteArray &bytes) {
        ClientMessage::registeredValueTypes();
        T target {};
        target.append(target.value(0));
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_5_15);
        QMetaType::load(in, qMetaTypeId<T>(), &target);
        return in.status() != QDataStream::Ok && target.isEmpty();
    };
}

struct CorruptRecord
{
    const char *name;
    QByteArray bytes;
    std::function<bool(const QByteArray &)> check;
};

LaunchConfig keptConfig()
{
    LaunchConfig config;
    config.application = "kept";
    return config;
}

QVector<CorruptRecord> corruptRecords()
{
    const QString s = QStringLiteral("s");
    const QByteArray configHead = bytesOf(s, s, true, s, false, s);
    MPIVersionInfo keptInfo;
    RemoteParams::Tcp keptTcp;
    keptTcp.port = 7;
    ReverseConnectRequest keptRequest;
    keptRequest.tool = "kept";
    LaunchParams keptParams;
    keptParams.numProcesses = 3;

    return {
        {"launch config: launcher arguments", configHead + bytesOf(huge),
         keepsTarget(keptConfig())},
        {"launch config: node map", configHead + bytesOf(QStringList(), s, huge),
         keepsTarget(keptConfig())},
        {"launch config: broken application", brokenString() + configHead,
         keepsTarget(keptConfig())},
        {"launch params: environment", bytesOf(qint32(1), qint32(2), qint32(3), qint32(4), s, huge),
         keepsTarget(keptParams)},
        {"MPI description: queue library", bytesOf(true, s, s, s, s, s, huge),
         keepsTarget(keptInfo)},
        {"MPI description: broken name", bytesOf(true) + brokenString(), keepsTarget(keptInfo)},
        {"system information: preload paths", bytesOf(huge), keepsTarget(SystemInfo())},
        {"system information: signals",
         bytesOf(QStringList(), true, false, false, false, false, qint64(1), huge),
         keepsTarget(SystemInfo())},
        {"connection: host names", bytesOf(huge), keepsTarget(keptTcp)},
        {"request: host names", bytesOf(qint32(0), s, huge), keepsTarget(keptRequest)},
        {"request list", bytesOf(huge, qint32(0)), fails<ReverseConnectRequestList>()},
        {"ready file: host names", bytesOf(qint32(0), s, huge),
         [](const QByteArray &bytes) {
             ReverseConnectRequestReady target;
             target.fileName = "kept";
             QDataStream in(bytes);
             in >> target;
             return in.status() != QDataStream::Ok && target.fileName == "kept";
         }},
        {"annotation: dates", bytesOf(huge, s), fails<version_control::Info>()},
        {"annotation: revisions", bytesOf(quint32(0), huge, s), fails<version_control::Info>()},
        {"annotation: line revisions", bytesOf(quint32(0), QVector<QString>(), quint32(0x30000000)),
         fails<version_control::Info>()},
        {"annotation: date in a time zone that does not exist",
         bytesOf(quint32(1), s, qint64(2458851), quint32(1000), qint8(Qt::TimeZone),
                 QStringLiteral("No/Such_Zone"), quint32(0), quint32(0), qint32(-1), qint32(-1),
                 qint32(-1), s, s),
         fails<version_control::Info>()},
        {"warning list", bytesOf(hugeReserve), registeredFails<WarningList>()},
        {"warning list: broken message", bytesOf(quint32(1), qint32(3)) + brokenString(),
         registeredFails<WarningList>()},
        {"int list", bytesOf(hugeReserve, qint32(1)), registeredFails<QList<int>>()},
        {"bool list", bytesOf(hugeReserve, true), registeredFails<QList<bool>>()},
    };
}

} // namespace

class TestCorruptRecords : public QObject
{
    Q_OBJECT

private slots:
    void corruptRecordFails_data();
    void corruptRecordFails();
};

void TestCorruptRecords::corruptRecordFails_data()
{
    QTest::addColumn<int>("index");
    const QVector<CorruptRecord> records = corruptRecords();
    for (int i = 0; i < records.size(); ++i)
        QTest::newRow(records[i].name) << i;
}

void TestCorruptRecords::corruptRecordFails()
{
    QFETCH(int, index);
    const CorruptRecord record = corruptRecords().at(index);
    QVERIFY(record.check(record.bytes));
}

QTEST_GUILESS_MAIN(TestCorruptRecords)
#include "tst_corruptrecords.moc"
