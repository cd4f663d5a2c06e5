#include "common/portal/clientmessage.h"
#include "common/portal/fileoperation.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/portalcommands.h"
#include "common/portal/portalinfo.h"
#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/stringmap.h"
#include "common/portal/warninglist.h"

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/hostinfomap.h"
#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/launch/shutdownstep.h"
#include "common/launch/systeminfo.h"
#include "common/launch/versioncontrolinfo.h"
#include "common/protocol/exceptionbase.h"
#include "common/streams/boolqstringqpair.h"
#include "common/utils/attachlist.h"
#include "common/utils/boundedstreamreader.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/pmuproberesult.h"

#include <QDataStream>
#include <QDateTime>
#include <QSet>
#include <QtTest>

// Messages a hostile peer sends, each as its bytes before base64: counts
// that Qt's readers reserve room for, nesting past the bound (also by routes
// around it), types that no message carries, a value Qt cannot write again,
// and values after a read that failed.
namespace hostile {

constexpr quint32 hugeCount = 0x7fffffff;

template<typename... T>
QByteArray bytesOf(const T &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    (out << ... << values);
    return bytes;
}

// A message with the one entry "x", whose value has this stream form.
QByteArray messageBytes(const QByteArray &value)
{
    return bytesOf(quint32(1), QStringLiteral("x")) + value;
}

// The head of a variant of a user type, named as Qt names it.
QByteArray userType(const char *name)
{
    return bytesOf(quint32(QMetaType::User), qint8(0), name);
}

QByteArray hugeList(int type)
{
    return bytesOf(quint32(type), qint8(0), hugeCount);
}

// `depth` levels of a container, one inside the other, around the number 5;
// a container named as a user type when `name` is given.
QByteArray deep(int depth, int type, const char *name = nullptr)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    for (int i = 0; i < depth; ++i) {
        if (name)
            out << quint32(QMetaType::User) << qint8(0) << name;
        else
            out << quint32(type) << qint8(0);
        if (type == QMetaType::QVariant)
            continue;
        out << quint32(1);
        if (type == QMetaType::QVariantMap)
            out << QString();
    }
    out << QVariant(5);
    return bytes;
}

struct Input
{
    const char *name;
    QByteArray message;
};

QVector<Input> inputs()
{
    const QByteArray oddKey = bytesOf(quint32(3)) + QByteArray("abc");
    return {
        {"stringlist-huge-count", messageBytes(hugeList(QMetaType::QStringList))},
        {"bytearraylist-huge-count", messageBytes(hugeList(QMetaType::QByteArrayList))},
        {"variantlist-huge-count", messageBytes(hugeList(QMetaType::QVariantList))},
        {"variantmap-huge-count", messageBytes(hugeList(QMetaType::QVariantMap))},
        {"varianthash", messageBytes(bytesOf(quint32(QMetaType::QVariantHash), qint8(0),
                                             quint32(1), QStringLiteral("k"), QVariant(1)))},
        {"stringlist-named-as-user-type",
         messageBytes(userType("QStringList") + bytesOf(hugeCount))},
        {"variantmap-named-as-user-type-deep",
         messageBytes(deep(40000, QMetaType::QVariantMap, "QVariantMap"))},
        {"variantlist-named-as-user-type-deep",
         messageBytes(deep(40000, QMetaType::QVariantList, "QVariantList"))},
        {"variant-in-variant-deep", messageBytes(deep(100000, QMetaType::QVariant))},
        {"variantlist-deep", messageBytes(deep(5000, QMetaType::QVariantList))},
        {"variantmap-deep", messageBytes(deep(5000, QMetaType::QVariantMap))},
        {"message-key-odd-length",
         bytesOf(quint32(1)) + oddKey + hugeList(QMetaType::QStringList)},
        {"map-key-odd-length",
         messageBytes(bytesOf(quint32(QMetaType::QVariantMap), qint8(0), quint32(1)) + oddKey
                      + hugeList(QMetaType::QStringList))},
        {"datetime-unknown-zone",
         messageBytes(bytesOf(quint32(QMetaType::QDateTime), qint8(0), qint64(2458851),
                              quint32(1000), qint8(Qt::TimeZone),
                              QStringLiteral("No/Such_Zone")))},
        {"annotation-date-unknown-zone",
         messageBytes(userType("version_control::Info")
                      + bytesOf(quint32(1), QStringLiteral("r1"), qint64(2458851), quint32(1000),
                                qint8(Qt::TimeZone), QStringLiteral("No/Such_Zone"), quint32(0),
                                quint32(0), qint32(-1), qint32(-1), qint32(-1), QString(),
                                QString()))},
        {"warninglist-huge-count", messageBytes(userType("WarningList") + bytesOf(hugeCount))},
        {"intlist-huge-count", messageBytes(userType("QList<int>") + bytesOf(hugeCount))},
        {"boollist-huge-count", messageBytes(userType("QList<bool>") + bytesOf(hugeCount))},
        {"pmuproberesult-huge-count",
         messageBytes(userType("PmuProbeResult") + bytesOf(hugeCount))},
        {"unknown-user-type", messageBytes(userType("NoSuchType") + bytesOf(hugeCount))},
        {"user-type-by-id",
         messageBytes(bytesOf(quint32(QMetaType::User + 1), qint8(0), hugeCount))},
        {"record-with-deep-map",
         messageBytes(userType("RemoteDirectoryInfo")
                      + bytesOf(quint32(1), QStringLiteral("contents"))
                      + deep(5000, QMetaType::QVariantMap))},
        {"fileoperation-stringlist-huge-count",
         messageBytes(userType("FileOperation") + bytesOf(qint64(0), QString())
                      + hugeList(QMetaType::QStringList))},
        {"fileoperation-variant-in-variant-deep",
         messageBytes(userType("FileOperation") + bytesOf(qint64(0), QString())
                      + deep(50000, QMetaType::QVariant))},
    };
}

} // namespace hostile

class TestClientMessage : public QObject
{
    Q_OBJECT

private:
    // The stream form of a QVariant that nests `depth` containers of the
    // given type (a list, map or hash of variants, or a variant), one inside
    // the other, around the number 5.
    static QByteArray nestedVariant(int depth, int type)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        for (int i = 0; i < depth; ++i) {
            out << quint32(type) << qint8(0);
            if (type == QMetaType::QVariant)
                continue;
            out << quint32(1);
            if (type != QMetaType::QVariantList)
                out << QStringLiteral("k");
        }
        out << QVariant(5);
        return bytes;
    }

    // A whole message whose one entry "x" holds `value` (a QVariant's
    // stream form), in base64.
    static QString messageWith(const QByteArray &value)
    {
        return QString::fromLatin1(hostile::messageBytes(value).toBase64());
    }

    static QByteArray invokeArgs()
    {
        const QString text = QStringLiteral("ls");
        const bool flag = true;
        return ClientMessage::packArguments(Q_ARG(QString, text), Q_ARG(bool, flag));
    }

private slots:
    void quitEncodesByteForByte()
    {
        const ClientMessage quit(QStringLiteral("quit"));
        const QString text = quit.encode();
        QCOMPARE(text, QStringLiteral(
                           "AAAAAQAAABgAYwBvAG0AbQBhAG4AZAAgAG4AYQBtAGUAAAAKAAAAAAgAcQB1AGkAdA=="));
        QCOMPARE(QByteArray::fromBase64(text.toLatin1()).size(), 49);
        const ClientMessage back = ClientMessage::decode(text);
        QCOMPARE(QVariantMap(back), QVariantMap(quit));
        QCOMPARE(back.name(), QStringLiteral("quit"));
    }

    void entriesTravelInAscendingKeyOrder()
    {
        ClientMessage message(QStringLiteral("invoke"));
        message.insert(QStringLiteral("id"), 3);
        message.insert(QStringLiteral("async"), false);
        const QByteArray bytes = QByteArray::fromBase64(message.encode().toLatin1());
        QDataStream stream(bytes);
        quint32 count = 0;
        QString first;
        stream >> count >> first;
        QCOMPARE(count, 3u);
        QCOMPARE(first, QStringLiteral("async"));
        QCOMPARE(QVariantMap(ClientMessage::decode(message.encode())), QVariantMap(message));
    }

    void base64AgreesWithQt_data()
    {
        QTest::addColumn<int>("size");
        // Large arrays are encoded from the value itself: sizes around that
        // bound, and around the groups of three bytes.
        for (int size : {0, 1, 2, 3, 4, 5, 6, 7, 8, 1000, 4095, 4096, 4097, 4098, 65537, 1 << 20})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void base64AgreesWithQt()
    {
        QFETCH(int, size);
        QByteArray payload(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            payload[i] = char((i * 131 + 7) & 0xff);
        ClientMessage message(QStringLiteral("x"));
        message.insert(QStringLiteral("b"), payload);
        // More entries after it, so that large values start at every offset
        // within a group of three.
        message.insert(QStringLiteral("c"), payload.left(size / 2 + 1));
        message.insert(QStringLiteral("dd"), payload.mid(1));
        message.insert(QStringLiteral("e"), QByteArray());
        message.insert(QStringLiteral("f"), QStringLiteral("after"));
        const QString text = message.encode();
        QCOMPARE(text.size() % 4, 0);

        // Byte for byte Qt's stream form in ascending key order, in Qt's
        // base64.
        QByteArray reference;
        QDataStream out(&reference, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << quint32(message.size());
        for (auto it = message.cbegin(); it != message.cend(); ++it)
            out << it.key() << it.value();
        QCOMPARE(text, QString::fromLatin1(reference.toBase64()));

        // Qt's own decoder reads the same message.
        QDataStream stream(QByteArray::fromBase64(text.toLatin1()));
        stream.setVersion(QDataStream::Qt_5_15);
        QVariantMap map;
        stream >> map;
        QCOMPARE(map, QVariantMap(message));
        QCOMPARE(QVariantMap(ClientMessage::decode(text)), QVariantMap(message));

        // Line breaks and other characters outside the alphabet are skipped.
        QString broken;
        for (int i = 0; i < text.size(); i += 10)
            broken += text.mid(i, 10) + QStringLiteral("\n \u00e9");
        QCOMPARE(QVariantMap(ClientMessage::decode(broken)), QVariantMap(message));
    }

    void damagedTextDecodesEmpty_data()
    {
        QTest::addColumn<QString>("text");
        const QString whole = ClientMessage::command(QStringLiteral("echo"), QStringLiteral("hi"))
                                  .encode();
        QTest::newRow("truncated") << whole.left(whole.size() / 2);
        ClientMessage large(QStringLiteral("x"));
        large.insert(QStringLiteral("r"), QByteArray(100000, 'z'));
        const QString largeText = large.encode();
        QTest::newRow("truncated in a large value") << largeText.left(largeText.size() - 1000);
        QTest::newRow("not base64") << QStringLiteral("!!!!");
        QTest::newRow("empty") << QString();
    }

    void damagedTextDecodesEmpty()
    {
        QFETCH(QString, text);
        const ClientMessage message = ClientMessage::decode(text);
        QVERIFY(message.isEmpty());
        QVERIFY(message.name().isEmpty());
    }

    // Qt's reader follows nesting until the stack ends; a peer's message of
    // under two megabytes must not end the program.
    void deepNestingIsRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("lists") << int(QMetaType::QVariantList);
        QTest::newRow("maps") << int(QMetaType::QVariantMap);
        QTest::newRow("hashes") << int(QMetaType::QVariantHash);
    }

    void deepNestingIsRefused()
    {
        QFETCH(int, type);
        const QByteArray deep = nestedVariant(200000, type);
        QVERIFY(ClientMessage::decode(messageWith(deep)).isEmpty());

        QDataStream in(deep);
        in.setVersion(QDataStream::Qt_5_15);
        QVariant value = 1;
        QVERIFY(!bounded::readVariant(in, value));
        QVERIFY(!value.isValid());

        // The same nesting in a return pack and in the data of a file
        // operation.
        QByteArray pack;
        {
            QDataStream out(&pack, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_15);
            out << QStringLiteral("QVariantList");
        }
        pack += nestedVariant(200000, QMetaType::QVariantList).mid(5);
        QVariantList list = {QStringLiteral("keep")};
        QVERIFY(!ClientMessage::unpackReturn(pack, Q_RETURN_ARG(QVariantList, list)));
        QCOMPARE(list, QVariantList {QStringLiteral("keep")});
        QVERIFY(ClientMessage::formatRet(pack).isEmpty());

        QByteArray opBytes;
        {
            QDataStream out(&opBytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_15);
            out << FileSystemError(0);
        }
        opBytes += deep;
        QDataStream opIn(opBytes);
        opIn.setVersion(QDataStream::Qt_5_15);
        FileOperation op;
        opIn >> op;
        QVERIFY(!op.data().isValid());
    }

    // A record that reads its own map counts towards the same bound.
    void deepNestingInsideARecordIsRefused()
    {
        qRegisterMetaTypeStreamOperators<RemoteDirectoryInfo>("RemoteDirectoryInfo");
        QByteArray value;
        {
            QDataStream out(&value, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_5_15);
            out << quint32(QMetaType::User) << qint8(0) << "RemoteDirectoryInfo";
            out << quint32(1) << QStringLiteral("contents");
        }
        value += nestedVariant(200000, QMetaType::QVariantMap);
        QVERIFY(ClientMessage::decode(messageWith(value)).isEmpty());
    }

    // Within the bound, a message reads as Qt reads it.
    void modestNestingReadsAsQtReadsIt_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("depth");
        QTest::newRow("lists") << int(QMetaType::QVariantList) << 60;
        QTest::newRow("maps") << int(QMetaType::QVariantMap) << 60;
        QTest::newRow("variants in variants") << int(QMetaType::QVariant) << 60;
    }

    void modestNestingReadsAsQtReadsIt()
    {
        QFETCH(int, type);
        QFETCH(int, depth);
        const QString text = messageWith(nestedVariant(depth, type));
        QDataStream stream(QByteArray::fromBase64(text.toLatin1()));
        stream.setVersion(QDataStream::Qt_5_15);
        QVariantMap expected;
        stream >> expected;
        QCOMPARE(stream.status(), QDataStream::Ok);
        const ClientMessage message = ClientMessage::decode(text);
        QCOMPARE(message.size(), 1);
        QCOMPARE(QVariantMap(message), expected);
    }

    // What a hostile peer sends decodes as an empty message, without an
    // abort, a stack overflow or an allocation by its counts.
    void hostileMessagesDecodeEmpty_data()
    {
        QTest::addColumn<QByteArray>("message");
        for (const hostile::Input &input : hostile::inputs())
            QTest::newRow(input.name) << input.message;
    }

    void hostileMessagesDecodeEmpty()
    {
        QFETCH(QByteArray, message);
        const ClientMessage decoded = ClientMessage::decode(QString::fromLatin1(message.toBase64()));
        QVERIFY(decoded.isEmpty());
        // A whole entry before it does not make the message whole.
        QByteArray twoEntries = hostile::bytesOf(quint32(2), QStringLiteral("a"), QVariant(1));
        twoEntries += message.mid(4);
        QVERIFY(ClientMessage::decode(QString::fromLatin1(twoEntries.toBase64())).isEmpty());
    }

    // The same values in argument and return packs, which name their types.
    void hostilePacks_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QByteArray>("value");
        const QByteArray huge = hostile::bytesOf(hostile::hugeCount);
        QTest::newRow("string list, count 0x7fffffff") << QStringLiteral("QStringList") << huge;
        QTest::newRow("byte-array list, count 0x7fffffff")
            << QStringLiteral("QByteArrayList") << huge;
        QTest::newRow("hash of variants") << QStringLiteral("QVariantHash")
                                          << hostile::bytesOf(QVariantHash {{QStringLiteral("k"), 1}});
        QTest::newRow("warning list, count 0x7fffffff") << QStringLiteral("WarningList") << huge;
        QTest::newRow("int list, count 0x7fffffff") << QStringLiteral("QList<int>") << huge;
        QTest::newRow("bool list, count 0x7fffffff") << QStringLiteral("QList<bool>") << huge;
        QTest::newRow("map, 200000 deep")
            << QStringLiteral("QVariantMap")
            << hostile::bytesOf(quint32(1), QString())
                + hostile::deep(200000, QMetaType::QVariantMap);
        QTest::newRow("variant in variant, 200000 deep")
            << QStringLiteral("QVariant") << hostile::deep(200000, QMetaType::QVariant);
        QTest::newRow("date-time in a time zone that does not exist")
            << QStringLiteral("QDateTime")
            << hostile::bytesOf(qint64(2458851), quint32(1000), qint8(Qt::TimeZone),
                                QStringLiteral("No/Such_Zone"));
    }

    void hostilePacks()
    {
        QFETCH(QString, typeName);
        QFETCH(QByteArray, value);
        ClientMessage::registeredValueTypes();
        QByteArray pack = ClientMessage::packArguments(Q_ARG(QString, QStringLiteral("ls")));
        // The second slot, in place of its empty name.
        pack.chop(9 * 4);
        pack += hostile::bytesOf(typeName) + value;
        for (int i = 2; i < ClientMessage::maxArguments; ++i)
            pack += hostile::bytesOf(QString());
        QStringList names;
        QCOMPARE(ClientMessage::unpackArguments(pack, &names), QVariantList {QStringLiteral("ls")});
        QCOMPARE(names, QStringList {QStringLiteral("QString")});
        QCOMPARE(ClientMessage::formatArgs(pack), QStringLiteral("(\"ls\")"));

        const QByteArray ret = hostile::bytesOf(typeName) + value;
        QVERIFY(ClientMessage::formatRet(ret).isEmpty());
        const int type = QMetaType::type(typeName.toLatin1().constData());
        if (type == QMetaType::UnknownType)
            return;
        // The caller's variable keeps its value.
        QVariant kept(type, nullptr);
        const QByteArray before = kept.toString().toUtf8();
        QVERIFY(!ClientMessage::unpackReturn(
            ret, QGenericReturnArgument(QMetaType::typeName(type), kept.data())));
        QCOMPARE(kept.toString().toUtf8(), before);
    }

    // Valid values of every type a message carries decode to what encodes
    // to the same text again: peers speak this form.
    void validValuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        const QDate day(2024, 2, 29);
        const QTime time(13, 14, 15, 16);
        const QVariant inner = QStringLiteral("inner");
        QVariantMap pmuMembers {{QStringLiteral("EventName"), QStringLiteral("cycles")},
                                {QStringLiteral("Counter"), 2.0},
                                {QStringLiteral("Deprecated"), QVariant::fromValue(nullptr)}};
        const PmuProbeResult probes({PerfProbe(QStringLiteral("/p.json"), QStringLiteral("h"),
                                               QStringLiteral("cpu"), {PmuEvent(pmuMembers)})},
                                    QString());
        ReverseConnectRequest request;
        request.tool = QStringLiteral("kiv");
        request.commandLine = QStringLiteral("mpirun -n 2 ./a");
        version_control::Info annotation;
        annotation.revisions = {QStringLiteral("r1")};
        annotation.lineRevisions = {0, 0};
        annotation.revisionDates.insert(QStringLiteral("r1"), QDateTime(day, time, Qt::UTC));
        RemoteFileInfo file;
        file.fileName = QStringLiteral("a.c");
        file.lastModified = QDateTime(day, time);
        RemoteDirectoryInfo directory;
        directory.fileName = QStringLiteral("src");
        directory.contents = {file};

        struct Row
        {
            const char *name;
            QVariant value;
        };
        QVector<Row> rows {
            {"invalid", QVariant()},
            {"bool", true},
            {"null bool", QVariant(QVariant::Bool)},
            {"int", -3},
            {"uint", 7u},
            {"qlonglong", qlonglong(1) << 40},
            {"double", 0.1},
            {"char", QVariant::fromValue('z')},
            {"string", QStringLiteral("a\nb \u00e9")},
            {"null string", QString()},
            {"string list", QStringList {QStringLiteral("a"), QString()}},
            {"bytes", QByteArray("\0\1", 2)},
            {"large bytes", QByteArray(5000, 'b')},
            {"null bytes", QByteArray()},
            {"local date-time", QDateTime(day, time)},
            {"UTC date-time", QDateTime(day, time, Qt::UTC)},
            {"date-time with an offset", QDateTime(day, time, Qt::OffsetFromUTC, 7200)},
            {"null date-time", QDateTime()},
            {"JSON null", QVariant::fromValue(nullptr)},
            {"list", QVariantList {1, QStringLiteral("two"), QVariantList {3.5}}},
            {"map", QVariantMap {{QStringLiteral("b"), 1}, {QStringLiteral("a"), QVariantMap()}}},
            {"variant in a variant", QVariant(QMetaType::QVariant, &inner)},
            {"AttachList",
             QVariant::fromValue(AttachList {ProcessListItem(100, 1, QStringLiteral("./a"),
                                                             QStringLiteral("/bin/a"),
                                                             QStringLiteral("node1"),
                                                             QString(), 0)})},
            {"BoolQStringQPair", QVariant::fromValue(BoolQStringQPair(true, QStringLiteral("ok")))},
            {"ExceptionBase",
             QVariant::fromValue(ExceptionBase(QStringLiteral("1, 2"),
                                               {QStringLiteral("a"), QStringLiteral("b")}))},
            {"BriskLaunchDetectionResult",
             QVariant::fromValue(BriskLaunchDetectionResult(BriskLaunchDetectionResult::Failure,
                                                            QStringLiteral("no")))},
            {"FileOperation",
             QVariant::fromValue(FileOperation(FileSystemError(0), QVariant(QByteArray("data"))))},
            {"FileSystemError", QVariant::fromValue(FileSystemError(2, QStringLiteral("gone")))},
            {"HostInfoMap", QVariant::fromValue(HostInfoMap {{QStringLiteral("node1"), true}})},
            {"LaunchConfig", QVariant::fromValue(LaunchConfig())},
            {"LaunchParams", QVariant::fromValue(LaunchParams())},
            {"MPIVersionInfo", QVariant::fromValue(MPIVersionInfo())},
            {"PortalInfo", QVariant::fromValue(PortalInfo())},
            {"PmuProbeResult", QVariant::fromValue(probes)},
            {"RemoteDirectoryInfo", QVariant::fromValue(directory)},
            {"ReverseConnectRequest", QVariant::fromValue(request)},
            {"ReverseConnectRequestList",
             QVariant::fromValue(ReverseConnectRequestList {request, request})},
            {"ShutdownStep::Enum", QVariant::fromValue(ShutdownStep::Enum(3))},
            {"StringMap", QVariant::fromValue(StringMap {{QStringLiteral("A"), QStringLiteral("b")}})},
            {"SystemInfo", QVariant::fromValue(SystemInfo())},
            {"SystemInfo::TargetArchitecture", QVariant::fromValue(SystemInfo::X86_64)},
            {"version_control::Info", QVariant::fromValue(annotation)},
            {"MetricDefinitions",
             QVariant::fromValue(MetricDefinitions::fromQVariantMap(
                 {{QStringLiteral("metrics"), QVariantList {pmuMembers}}}))},
            {"QSet<QString>", QVariant::fromValue(QSet<QString> {QStringLiteral("a")})},
            {"WarningList", QVariant::fromValue(WarningList {{3, QStringLiteral("w")}})},
            {"QList<int>", QVariant::fromValue(QList<int> {1, -2})},
            {"QList<bool>", QVariant::fromValue(QList<bool> {true, false})},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.value;
    }

    void validValuesRoundTrip()
    {
        QFETCH(QVariant, value);
        ClientMessage::registeredValueTypes();
        ClientMessage message(QStringLiteral("x"));
        message.insert(QStringLiteral("value"), value);
        message.insert(QStringLiteral("list"), QVariantList {value, value});
        message.insert(QStringLiteral("map"), QVariantMap {{QStringLiteral("v"), value}});
        const QString text = message.encode();
        const ClientMessage decoded = ClientMessage::decode(text);
        QCOMPARE(decoded.size(), message.size());
        QCOMPARE(decoded.value(QStringLiteral("value")).userType(), value.userType());
        QCOMPARE(decoded.encode(), text);
    }

    // The lists registered with checked readers keep Qt's stream form.
    void registeredListsKeepQtsForm()
    {
        ClientMessage::registeredValueTypes();
        const WarningList warnings {{3, QStringLiteral("w")}, {9, QString()}};
        const QList<int> numbers {1, -2};
        const QList<bool> flags {true, false, true};
        QByteArray viaQt;
        {
            QDataStream out(&viaQt, QIODevice::WriteOnly);
            out << warnings << numbers << flags;
        }
        QByteArray registered;
        {
            QDataStream out(&registered, QIODevice::WriteOnly);
            QVERIFY(QMetaType::save(out, qMetaTypeId<WarningList>(), &warnings));
            QVERIFY(QMetaType::save(out, qMetaTypeId<QList<int>>(), &numbers));
            QVERIFY(QMetaType::save(out, qMetaTypeId<QList<bool>>(), &flags));
        }
        QCOMPARE(registered, viaQt);
        QDataStream in(registered);
        WarningList warningsBack;
        QList<int> numbersBack;
        QList<bool> flagsBack;
        QVERIFY(QMetaType::load(in, qMetaTypeId<WarningList>(), &warningsBack));
        QVERIFY(QMetaType::load(in, qMetaTypeId<QList<int>>(), &numbersBack));
        QVERIFY(QMetaType::load(in, qMetaTypeId<QList<bool>>(), &flagsBack));
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(warningsBack, warnings);
        QCOMPARE(numbersBack, numbers);
        QCOMPARE(flagsBack, flags);
    }

    void accessors()
    {
        const ClientMessage answer = ClientMessage::response(7);
        QVERIFY(answer.name().isEmpty());
        QCOMPARE(answer.param(), QVariant(7));
        QVERIFY(!ClientMessage(QStringLiteral("ping")).param().isValid());
        QVERIFY(!answer.isException());
        ClientMessage notAnError;
        notAnError.insert(QLatin1String(RCMD_ATTR_EXCEPTION), false);
        QVERIFY(!notAnError.isException());

        const ClientMessage error =
            ClientMessage::exception(QStringLiteral("1, 2"), {QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(error.isException());
        QCOMPARE(error.value(QStringLiteral("trace")).toString(), QStringLiteral("1, 2"));
        QCOMPARE(error.value(QStringLiteral("msgs")).toStringList().size(), 2);
        QVERIFY(error.name().isEmpty());
    }

    void debugRenderingOfInvoke()
    {
        ClientMessage message {QString::fromLatin1(RCMD_INVOKE)};
        message.insert(QStringLiteral("MessagePipe command id"), 7);
        message.insert(QStringLiteral("MessagePipe receiver id"), 1);
        message.insert(QStringLiteral("id"), 3);
        message.insert(QStringLiteral("impl class"), QStringLiteral("RepeatCommandImpl"));
        message.insert(QStringLiteral("slot"), QStringLiteral("init"));
        message.insert(QStringLiteral("args"), invokeArgs());
        message.insert(QStringLiteral("async"), false);
        QCOMPARE(message.toDebugString(),
                 QStringLiteral("#7 <1> invoke id=3 slot=\"init\" args=(\"ls\", true) async=false "
                                "impl class=\"RepeatCommandImpl\""));
    }

    void passwordNeverShows()
    {
        ClientMessage message {QString::fromLatin1(RCMD_ASKPASS_RESPONSE)};
        message.insert(QStringLiteral("password"), QStringLiteral("s3cret"));
        message.insert(QStringLiteral("MessagePipe emits"),
                       QVariantMap {{QStringLiteral("password"), QStringLiteral("s3cret")}});
        message.insert(QStringLiteral("MessagePipe command id"), 2);
        const QString debug = message.toDebugString();
        QVERIFY(!debug.contains(QLatin1String("s3cret")));
        QVERIFY(debug.contains(QLatin1String("password=\"***\"")));
        const QString timing = message.toCsvTimingString(5);
        QVERIFY(!timing.contains(QLatin1String("s3cret")));
        QVERIFY(timing.contains(QLatin1String("password=\"***\"")));
    }

    void valueRendering_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invalid") << QVariant() << QStringLiteral("NULL");
        QTest::newRow("two lines") << QVariant(QStringLiteral("a\nb")) << QStringLiteral("\"a\\nb\"");
        QTest::newRow("empty bytes") << QVariant(QByteArray()) << QStringLiteral("<0 bytes>");
        QTest::newRow("int") << QVariant(42) << QStringLiteral("42");
        QTest::newRow("bool") << QVariant(true) << QStringLiteral("true");
        QTest::newRow("string list")
            << QVariant(QStringList {QStringLiteral("a"), QStringLiteral("b")})
            << QStringLiteral("{\"a\", \"b\"}");
        QTest::newRow("map") << QVariant(QVariantMap {{QStringLiteral("k"), 1}})
                             << QStringLiteral("[k=1]");
        QTest::newRow("no text") << QVariant::fromValue(FileSystemError(2))
                                 << QStringLiteral("FileSystemError");
    }

    void valueRendering()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(ClientMessage::format(value), expected);
    }

    void timingRecords()
    {
        ClientMessage info = ClientMessage::command(QLatin1String(RCMD_GET_FILEINFO), QStringLiteral("/tmp"));
        info.insert(QStringLiteral("MessagePipe command id"), 4);
        info.insert(QStringLiteral("MessagePipe receiver id"), 1);
        QCOMPARE(info.toCsvTimingString(12), QStringLiteral("4,1,12,portal/get file info,param=\"/tmp\""));

        const ClientMessage quit {QString::fromLatin1(RCMD_QUIT)};
        QCOMPARE(quit.toCsvTimingString(3), QStringLiteral("0,,3,portal/quit,"));

        ClientMessage invoke {QString::fromLatin1(RCMD_INVOKE)};
        invoke.insert(QStringLiteral("impl class"), QStringLiteral("TestObjectImpl"));
        invoke.insert(QStringLiteral("slot"), QStringLiteral("join"));
        invoke.insert(QStringLiteral("ret"), QStringLiteral("QString"));
        invoke.insert(QStringLiteral("param"), QString(100, QLatin1Char('x')) + QLatin1String(",y"));
        const QString record = invoke.toCsvTimingString(1);
        QVERIFY(record.startsWith(QLatin1String("0,,1,TestObjectImpl::join,param=\"xxx")));
        QVERIFY(record.endsWith(QLatin1String("...")));
        QCOMPARE(record.section(QLatin1Char(','), 4), QStringLiteral("param=\"") + QString(65, QLatin1Char('x')) + QLatin1String("..."));
    }

    void argumentPacks()
    {
        const QByteArray pack = invokeArgs();
        QStringList names;
        const QVariantList values = ClientMessage::unpackArguments(pack, &names);
        QCOMPARE(names, (QStringList {QStringLiteral("QString"), QStringLiteral("bool")}));
        QCOMPARE(values, (QVariantList {QStringLiteral("ls"), true}));
        QCOMPARE(ClientMessage::formatArgs(pack), QStringLiteral("(\"ls\", true)"));
        QCOMPARE(ClientMessage::formatArgs(ClientMessage::packArguments()), QStringLiteral("()"));

        // A type the reader does not know is a name without a value.
        const int number = 5;
        int dummy = 0;
        const QByteArray unknown = ClientMessage::packArguments(
            QGenericArgument("NoSuchType", &dummy), Q_ARG(int, number));
        QCOMPARE(ClientMessage::unpackArguments(unknown), QVariantList {5});

        // A pack cut short gives what was whole before the cut.
        const QByteArray cut = pack.left(pack.size() - 38);
        QCOMPARE(ClientMessage::unpackArguments(cut), QVariantList {QStringLiteral("ls")});
        QCOMPARE(ClientMessage::formatArgs(cut), QStringLiteral("(\"ls\")"));
        QVERIFY(ClientMessage::unpackArguments(QByteArray("\xff\xff\xff\x7f", 4)).isEmpty());
    }

    void returnPacks()
    {
        QStringList lines = {QStringLiteral("a"), QStringLiteral("b")};
        QByteArray pack;
        QVERIFY(ClientMessage::packReturn(Q_RETURN_ARG(QStringList, lines), &pack));
        QStringList back;
        QVERIFY(ClientMessage::unpackReturn(pack, Q_RETURN_ARG(QStringList, back)));
        QCOMPARE(back, lines);
        QCOMPARE(ClientMessage::formatRet(pack), QStringLiteral("{\"a\", \"b\"}"));

        QStringList untouched = {QStringLiteral("keep")};
        QVERIFY(!ClientMessage::unpackReturn(pack.left(pack.size() - 3),
                                             Q_RETURN_ARG(QStringList, untouched)));
        QCOMPARE(untouched, QStringList {QStringLiteral("keep")});
    }

    void fileSystemErrorStream()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << FileSystemError(-1, QStringLiteral("m"));
        }
        QDataStream raw(bytes);
        qint64 code = 0;
        raw >> code;
        QCOMPARE(code, qint64(-1));
        QDataStream in(bytes);
        FileSystemError back;
        in >> back;
        QCOMPARE(back, FileSystemError(-1, QStringLiteral("m")));

        QByteArray opBytes;
        const FileOperation op(FileSystemError(0), QVariant(QByteArray("data")));
        {
            QDataStream out(&opBytes, QIODevice::WriteOnly);
            out << op;
        }
        QDataStream opIn(opBytes);
        FileOperation opBack;
        opIn >> opBack;
        QCOMPARE(opBack, op);
    }
};

QTEST_GUILESS_MAIN(TestClientMessage)
#include "tst_clientmessage.moc"
