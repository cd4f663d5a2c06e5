#include "common/portal/localportal.h"
#include "common/portal/portalobject.h"
#include "common/portal/portaltags.h"
#include "common/portal/signalmarshaller.h"

#include "common/protocol/exception.h"
#include "common/utils/objectlooker.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The front end's way of using an in-process portal: proxies are entered
// in the proxy table and relayed emissions handed to them.
class DispatchingPortal : public LocalPortal
{
public:
    int createObject(const QString &className, PortalObject *proxy) override
    {
        const int id = LocalPortal::createObject(className, proxy);
        if (id >= 0)
            addPortalObject(proxy, id);
        return id;
    }
    void destroyObject(int id) override
    {
        removePortalObject(id);
        LocalPortal::destroyObject(id);
    }
    void objectEmit(QByteArray ba) override
    {
        dispatchEmit(ba);
        LocalPortal::objectEmit(ba);
    }
};

// A proxy of the portal's test object.
class TestProxy : public PortalObject
{
    Q_OBJECT

public:
    explicit TestProxy(Portal *portal, const QString &implClass = QStringLiteral("TestObjectImpl"))
        : PortalObject(portal, nullptr)
    {
        bindToImpl(implClass);
    }

    void relaySignal(const QString &signature, const QVariantList &arguments) override
    {
        relayToSignal(signature, arguments);
    }

    QString join(int base)
    {
        QString result;
        if (objectId() == -1 || !portal())
            return QString();
        int n[10];
        for (int i = 0; i < 10; ++i)
            n[i] = base + i;
        invoke(QLatin1String("join"), Q_RETURN_ARG(QString, result), Q_ARG(int, n[0]),
               Q_ARG(int, n[1]), Q_ARG(int, n[2]), Q_ARG(int, n[3]), Q_ARG(int, n[4]),
               Q_ARG(int, n[5]), Q_ARG(int, n[6]), Q_ARG(int, n[7]), Q_ARG(int, n[8]),
               Q_ARG(int, n[9]));
        return result;
    }

signals:
    void testSignal1();
    void testSignal2(QString);
    void testSignal3(QString, int, int, int, char);
    void haveMyString(QString);
    void anyValue(int, QVariant);
};

// A value type without stream operators.
struct Unstreamable
{
    int value = 0;
};

class ImplBase : public ObjectLooker
{
    Q_OBJECT
signals:
    void inherited();
};

// Three signals of its own, one kept in the process, and one inherited.
class RelayedImpl : public ImplBase
{
    Q_OBJECT
signals:
    void first(int);
    NO_RPC void local();
    void second(QString, FileSystemError);
    void odd(Unstreamable, int);

public slots:
    void fireAll()
    {
        emit inherited();
        emit first(7);
        emit local();
        emit second(QStringLiteral("s"), FileSystemError(4, QStringLiteral("m")));
    }
    void fireOdd() { emit odd(Unstreamable {3}, 5); }
    void fail() { throw new ExceptionBase(12, QStringLiteral("failed"), nullptr, nullptr, 0); }
    int twice(int n) { return 2 * n; }
};

struct Emission
{
    qint32 id = -1;
    QString signature;
    QVariantList arguments;
};

// The emissions an in-process portal hands on.
QList<QByteArray> *collect(LocalPortal &portal)
{
    auto *emissions = new QList<QByteArray>;
    QObject::connect(&portal, &LocalPortal::objectEmitReady, &portal,
                     [emissions](QByteArray &bytes) { emissions->append(bytes); });
    QObject::connect(&portal, &QObject::destroyed, [emissions] { delete emissions; });
    return emissions;
}

Emission read(QByteArray bytes)
{
    Emission e;
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream >> e.id >> e.signature >> e.arguments;
    return e;
}

} // namespace

Q_DECLARE_METATYPE(Unstreamable)

class TestLocalPortal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LocalPortal::registerImplClass<RelayedImpl>("RelayedImpl");
        qRegisterMetaType<Unstreamable>("Unstreamable");
    }

    void idsCountUpAndAreNeverReused()
    {
        LocalPortal portal;
        QCOMPARE(portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), 0);
        QCOMPARE(portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), 1);
        portal.destroyObject(1);
        QCOMPARE(portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), 2);
        QVERIFY(portal.getObjectLookup()->getObject(0));
        QVERIFY(!portal.getObjectLookup()->getObject(1));
    }

    void unknownClassIsNotCreated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << QStringLiteral("NoSuchImpl");
        QTest::newRow("a value type") << QStringLiteral("QString");
        QTest::newRow("empty") << QString();
    }

    void unknownClassIsNotCreated()
    {
        QFETCH(QString, name);
        LocalPortal portal;
        QCOMPARE(portal.createObject(name, nullptr), int(Portal::RCClassNotRegistered));
        QCOMPARE(portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), 0);
    }

    void ownSignalsAreRelayedButNotNoRpc()
    {
        LocalPortal portal;
        const QList<QByteArray> &ready = *collect(portal);
        const int id = portal.createObject(QStringLiteral("RelayedImpl"), nullptr);
        QVERIFY(QMetaObject::invokeMethod(portal.getObjectLookup()->getObject(id), "fireAll"));
        QCOMPARE(ready.count(), 2);
        const Emission first = read(ready.at(0));
        QCOMPARE(first.id, id);
        QCOMPARE(first.signature, QStringLiteral("first(int)"));
        QCOMPARE(first.arguments, QVariantList {7});
        const Emission second = read(ready.at(1));
        QCOMPARE(second.signature, QStringLiteral("second(QString,FileSystemError)"));
        QCOMPARE(second.arguments.size(), 2);
        QCOMPARE(second.arguments.at(1).value<FileSystemError>(),
                 FileSystemError(4, QStringLiteral("m")));
    }

    // A value that cannot be streamed goes as an invalid variant; the
    // values after it still read correctly.
    void unstreamableArgument()
    {
        LocalPortal portal;
        const QList<QByteArray> &ready = *collect(portal);
        const int id = portal.createObject(QStringLiteral("RelayedImpl"), nullptr);
        QVERIFY(QMetaObject::invokeMethod(portal.getObjectLookup()->getObject(id), "fireOdd"));
        QCOMPARE(ready.count(), 1);
        const Emission e = read(ready.at(0));
        QCOMPARE(e.signature, QStringLiteral("odd(Unstreamable,int)"));
        QCOMPARE(e.arguments.size(), 2);
        QVERIFY(!e.arguments.at(0).isValid());
        QCOMPARE(e.arguments.at(1), QVariant(5));
    }

    // The portal's helper_exec is bounded: a program that does not finish
    // in time is stopped (by default after 60 s).
    void helperRunnerStopsAnOverrunningProgram()
    {
        LocalPortal portal;
        portal.setHelperTimeout(500);
        QElapsedTimer timer;
        timer.start();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("'sleep 60' did not finish within"));
        QVERIFY(portal.helper_exec(QStringLiteral("sleep 60")).isEmpty());
        QVERIFY(timer.elapsed() < 30000);
        // Within the bound the output comes as before.
        QCOMPARE(portal.helper_exec(QStringLiteral("echo done")),
                 QStringList {QStringLiteral("done")});
    }

    void signalWithoutParameters()
    {
        const int index = QObject::staticMetaObject.indexOfSignal("destroyed()");
        QByteArray bytes;
        {
            auto *sender = new QObject;
            SignalMarshaller marshaller(sender, 9, sender->metaObject()->method(index));
            connect(&marshaller, &SignalMarshaller::signalMarshalled,
                    [&bytes](const QByteArray &b) { bytes = b; });
            delete sender;
        }
        const Emission e = read(bytes);
        QCOMPARE(e.id, 9);
        QCOMPARE(e.signature, QStringLiteral("destroyed()"));
        QVERIFY(e.arguments.isEmpty());
        QCOMPARE(bytes.size(), 4 + 4 + int(sizeof(char16_t)) * 11 + 4);
    }

    void invokeCallsAtOnce()
    {
        LocalPortal portal;
        const int id = portal.createObject(QStringLiteral("RelayedImpl"), nullptr);
        int result = 0;
        const int n = 21;
        QVERIFY(portal.invoke(id, QLatin1String("twice"), Q_RETURN_ARG(int, result), Q_ARG(int, n)));
        QCOMPARE(result, 42);
        const QList<QByteArray> &ready = *collect(portal);
        QVERIFY(portal.invoke(id, QLatin1String("fireAll"), true));
        QCOMPARE(ready.count(), 2);
        QTest::ignoreMessage(QtWarningMsg, "QMetaObject::invokeMethod: No such method RelayedImpl::noSuchSlot()");
        QVERIFY(!portal.invoke(id, QLatin1String("noSuchSlot"), false));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such method RelayedImpl::twice\\(QString\\)"));
        QVERIFY(!portal.invoke(id, QLatin1String("twice"), false, Q_ARG(QString, QString())));
        portal.destroyObject(id);
        QVERIFY(!portal.invoke(id, QLatin1String("twice"), Q_RETURN_ARG(int, result), Q_ARG(int, n)));
        portal.destroyObject(id); // twice is harmless
        portal.destroyObject(1234);
    }

    void echoThrowsForExceptionPrefix_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("throws");
        QTest::newRow("prefix") << QStringLiteral("exceptional") << true;
        QTest::newRow("exact") << QStringLiteral("exception") << true;
        QTest::newRow("capital") << QStringLiteral("Exception") << false;
        QTest::newRow("plain") << QStringLiteral("hello") << false;
    }

    void echoThrowsForExceptionPrefix()
    {
        QFETCH(QString, message);
        QFETCH(bool, throws);
        LocalPortal portal;
        try {
            QCOMPARE(portal.echo(message), message);
            QVERIFY(!throws);
        } catch (ExceptionBase *e) {
            QVERIFY(throws);
            QCOMPARE(e->getTraceAsNum(), 1);
            QCOMPARE(e->getMessages(), QStringList {message});
            delete e;
        }
    }

    void hostFacts()
    {
        LocalPortal portal;
        QCOMPARE(portal.hostInfo(), QStringLiteral("localhost"));
        QVERIFY(portal.isConnected());
        QVERIFY(!portal.isConnectionLost());
        QVERIFY(!portal.tunnel());
        QVERIFY(portal.rebuildIndex(QString(), QString(), {}, {}));
        QVERIFY(portal.fileExists(QStringLiteral("/")));
        QVERIFY(!portal.fileExists(QStringLiteral("/no/such/file")));
        QVERIFY(portal.getFileInfo(QStringLiteral("/tmp")).isDir);
        QVERIFY(portal.getPathChecker(QStringLiteral("sh")).succeeded());
        QCOMPARE(portal.helper_exec(QStringLiteral("echo one two")),
                 QStringList {QStringLiteral("one two")});
        QVERIFY(portal.helper_exec(QStringLiteral("/no/such/program"), false, true).isEmpty());
        QVERIFY(!portal.info().version().isEmpty());
    }

    void environmentSnapshotAndLiveValue()
    {
        qputenv("PORTAL_TEST_SNAPSHOT", "before");
        LocalPortal first;
        qputenv("PORTAL_TEST_SNAPSHOT", "after");
        LocalPortal second;
        // The snapshot is older than both portals (taken with the first
        // in-process portal of this test program).
        QCOMPARE(first.hostEnvironment(), second.hostEnvironment());
        QCOMPARE(second.getEnvironmentVariable(QStringLiteral("PORTAL_TEST_SNAPSHOT")),
                 QStringLiteral("after"));
        QVERIFY(second.getEnvironmentVariable(QStringLiteral("PORTAL_TEST_UNSET_XYZ")).isNull());
        qputenv("PORTAL_TEST_EMPTY", "");
        QVERIFY(!second.getEnvironmentVariable(QStringLiteral("PORTAL_TEST_EMPTY")).isNull());
        QCOMPARE(second.expandVariables(QStringLiteral("$PORTAL_TEST_SNAPSHOT/x")),
                 QStringLiteral("after/x"));
    }

    void testRemoteLaunchReport()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        LocalPortal portal;
        QString report = portal.testRemoteLaunch();
        QVERIFY(report.startsWith(QLatin1String("hostname: |")));
        QVERIFY(report.endsWith(QLatin1String("shared: |false|\n")));

        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".zorvane/session")));
        QFile test(home.filePath(QStringLiteral(".zorvane/session/test")));
        QVERIFY(test.open(QIODevice::WriteOnly));
        test.close();
        QVERIFY(portal.testRemoteLaunch().endsWith(QLatin1String("shared: |true|\n")));
        QVERIFY(test.open(QIODevice::ReadWrite));
        test.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
        test.close();
        QVERIFY(portal.testRemoteLaunch().endsWith(QLatin1String("shared: |false|\n")));
        qputenv("HOME", oldHome);
    }

    void proxyCallsAndHearsItsObject()
    {
        DispatchingPortal portal;
        TestProxy proxy(&portal);
        QCOMPARE(proxy.objectId(), 0);
        QCOMPARE(proxy.implClassName(), QStringLiteral("TestObjectImpl"));
        QCOMPARE(proxy.join(1), QStringLiteral("1 2 3 4 5 6 7 8 9 10"));

        QSignalSpy strings(&proxy, &TestProxy::haveMyString);
        QVERIFY(proxy.invoke(QLatin1String("canIHaveStringPlease"), false));
        QCOMPARE(strings.count(), 1);
        QCOMPARE(strings.at(0).at(0).toString(), QStringLiteral("TestObjectImpl's string."));

        // The relay of a five-argument signal, through the Impl itself.
        QSignalSpy threes(&proxy, &TestProxy::testSignal3);
        QObject *impl = portal.getObjectLookup()->getObject(proxy.objectId());
        QVERIFY(QMetaObject::invokeMethod(impl, "testSignal3", Q_ARG(QString, QStringLiteral("a")),
                                          Q_ARG(int, 1), Q_ARG(int, 2), Q_ARG(int, 3),
                                          Q_ARG(char, 'z')));
        QCOMPARE(threes.count(), 1);
        QCOMPARE(threes.at(0).at(4).value<char>(), 'z');
    }

    void implErrorsReachTheCallerAsException()
    {
        DispatchingPortal portal;
        TestProxy proxy(&portal, QStringLiteral("RelayedImpl"));
        try {
            proxy.invoke(QLatin1String("fail"), false);
            QFAIL("no error");
        } catch (Exception *e) {
            QCOMPARE(e->getTraceAsNum(), 12);
            QCOMPARE(e->getMessages(), QStringList {QStringLiteral("failed")});
            delete e;
        }
    }

    void relayChecksCountAndTypes()
    {
        DispatchingPortal portal;
        TestProxy proxy(&portal);
        QSignalSpy threes(&proxy, &TestProxy::testSignal3);
        QSignalSpy twos(&proxy, &TestProxy::testSignal2);
        QVariantList tooFew {QStringLiteral("a"), 1};
        proxy.dispatchSignal(QStringLiteral("testSignal3(QString,int,int,int,char)"), tooFew);
        QCOMPARE(threes.count(), 0);
        QVariantList unconvertible {QVariant::fromValue(FileSystemError(1))};
        proxy.dispatchSignal(QStringLiteral("testSignal2(QString)"), unconvertible);
        QCOMPARE(twos.count(), 1);
        QCOMPARE(twos.at(0).at(0).toString(), QString());
        QVariantList numbers {QStringLiteral("x"), QStringLiteral("5"), 6, 7, QVariant::fromValue('c'), 99};
        proxy.dispatchSignal(QStringLiteral("testSignal3(QString,int,int,int,char)"), numbers);
        QCOMPARE(threes.count(), 1);
        QCOMPARE(threes.at(0).at(1).toInt(), 5);
        QSignalSpy values(&proxy, &TestProxy::anyValue);
        const QVariantMap map {{QStringLiteral("k"), 3}};
        QVariantList carried {1, map};
        proxy.dispatchSignal(QStringLiteral("anyValue(int,QVariant)"), carried);
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.at(0).at(1).value<QVariant>(), QVariant(map));
        QVariantList none;
        proxy.dispatchSignal(QStringLiteral("testSignal3(QString, int,int,int,char)"), none);
        proxy.dispatchSignal(QStringLiteral("TestSignal1()"), none);
        QCOMPARE(threes.count(), 1);
        QByteArray removed;
        {
            QDataStream out(&removed, QIODevice::WriteOnly);
            out << qint32(proxy.objectId()) << QStringLiteral("testSignal1()") << QVariantList();
        }
        portal.removePortalObject(proxy.objectId());
        QSignalSpy ones(&proxy, &TestProxy::testSignal1);
        portal.dispatchEmit(removed);
        QCOMPARE(ones.count(), 0);
        QByteArray garbage("\x01\x02");
        portal.dispatchEmit(garbage);
    }

    void proxyOutlivesItsPortal()
    {
        auto *portal = new DispatchingPortal;
        TestProxy proxy(portal);
        QVERIFY(proxy.objectId() >= 0);
        delete portal;
        QVERIFY(!proxy.portal());
        QVERIFY(proxy.join(1).isNull());
    }

    void unboundProxyLogsNothingForConnectionLost()
    {
        TestProxy unbound(nullptr);
        QCOMPARE(unbound.objectId(), -1);
        QVERIFY(unbound.join(1).isNull());

        LocalPortal portal;
        QTest::ignoreMessage(QtWarningMsg, "NoSuchImpl given object ID -2");
        TestProxy missing(&portal, QStringLiteral("NoSuchImpl"));
        QCOMPARE(missing.objectId(), -2);
        QVERIFY(missing.join(1).isEmpty());
    }

    void proxyDeletedFromItsOwnSignal()
    {
        DispatchingPortal portal;
        auto *proxy = new TestProxy(&portal);
        const int id = proxy->objectId();
        QPointer<QObject> impl = portal.getObjectLookup()->getObject(id);
        connect(proxy, &TestProxy::haveMyString, proxy, [proxy] { delete proxy; });
        QVERIFY(QMetaObject::invokeMethod(impl, "canIHaveStringPlease"));
        QVERIFY(!portal.getObjectLookup()->getObject(id));
        QTRY_VERIFY_WITH_TIMEOUT(impl.isNull(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestLocalPortal)
#include "tst_localportal.moc"
