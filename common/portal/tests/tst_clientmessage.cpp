#include "common/portal/clientmessage.h"
#include "common/portal/fileoperation.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/portalcommands.h"
#include "common/portal/remotedirectoryinfo.h"

#include <QDataStream>
#include <QtTest>

class TestClientMessage : public QObject
{
    Q_OBJECT

private:
    // The stream form of a QVariant that nests `depth` containers of the
    // given type (a list, map or hash of variants), one inside the other,
    // around the number 5.
    static QByteArray nestedVariant(int depth, int type)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        for (int i = 0; i < depth; ++i) {
            out << quint32(type) << qint8(0) << quint32(1);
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
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_15);
        out << quint32(1) << QStringLiteral("x");
        bytes += value;
        return QString::fromLatin1(bytes.toBase64());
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
        QVERIFY(!ClientMessage::readVariant(in, value));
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
        QTest::newRow("hashes") << int(QMetaType::QVariantHash) << 3;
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

    // Records read their maps through the same reader from any stream: in
    // either byte order, and from a device that cannot seek back.
    void boundedReaderReadsAnyStream_data()
    {
        QTest::addColumn<int>("byteOrder");
        QTest::newRow("big-endian") << int(QDataStream::BigEndian);
        QTest::newRow("little-endian") << int(QDataStream::LittleEndian);
    }

    void boundedReaderReadsAnyStream()
    {
        QFETCH(int, byteOrder);
        // A pipe-like device: bytes once read are gone.
        struct SequentialBuffer : QIODevice
        {
            QByteArray bytes;
            bool isSequential() const override { return true; }
            qint64 bytesAvailable() const override
            {
                return bytes.size() + QIODevice::bytesAvailable();
            }
            qint64 readData(char *data, qint64 max) override
            {
                const int n = int(qMin<qint64>(max, bytes.size()));
                memcpy(data, bytes.constData(), size_t(n));
                bytes.remove(0, n);
                return n;
            }
            qint64 writeData(const char *, qint64) override { return -1; }
        };
        const QVariantMap map {
            {QStringLiteral("list"), QVariantList {1, QStringLiteral("two"), QVariantMap {{"k", 3.5}}}},
            {QStringLiteral("hash"), QVariantHash {{QStringLiteral("h"), QByteArray("b")}}},
            {QStringLiteral("null"), QVariant()},
            {QStringLiteral("strings"), QStringList {QStringLiteral("a")}}};
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setByteOrder(QDataStream::ByteOrder(byteOrder));
            out << map << QVariant(map);
        }
        SequentialBuffer device;
        device.bytes = bytes;
        QVERIFY(device.open(QIODevice::ReadOnly));
        QDataStream in(&device);
        in.setByteOrder(QDataStream::ByteOrder(byteOrder));
        QVariantMap back;
        QVERIFY(ClientMessage::readVariantMap(in, back));
        QCOMPARE(back, map);
        QVariant value;
        QVERIFY(ClientMessage::readVariant(in, value));
        QCOMPARE(value.toMap(), map);
        QVERIFY(in.atEnd());
        QVERIFY(!ClientMessage::readVariant(in, value));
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
