// The asynchronous Impl objects as the front end reaches them: created by
// class name in the in-process portal, called by method name, heard only
// through the relayed emissions.
#include "common/portal/getremotedirectoryinfoworkerimpl.h"
#include "common/portal/localportal.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Emission
{
    int id = -1;
    QString signature;
    QVariantList arguments;
};

Emission decode(const QByteArray &bytes)
{
    Emission e;
    QDataStream stream(bytes);
    qint32 id = -1;
    stream >> id >> e.signature >> e.arguments;
    e.id = id;
    return e;
}

// Every relayed emission of one portal, decoded.
class Relay : public QObject
{
public:
    explicit Relay(LocalPortal *portal)
    {
        connect(portal, &LocalPortal::objectEmitReady, this,
                [this](QByteArray &bytes) { emissions.append(decode(bytes)); });
    }
    QList<Emission> of(const QString &signature) const
    {
        QList<Emission> result;
        for (const Emission &e : emissions) {
            if (e.signature == signature)
                result.append(e);
        }
        return result;
    }
    QList<Emission> emissions;
};

} // namespace

class TestAsyncImplsByName : public QObject
{
    Q_OBJECT

private slots:
    void findTool()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a\nneedle\n");
        f.close();

        LocalPortal portal;
        Relay relay(&portal);
        const int id = portal.createObject(QStringLiteral("FindToolImpl"), nullptr);
        QVERIFY(id >= 0);
        QVERIFY(portal.invoke(id, QLatin1String("init"), false, Q_ARG(QStringList, {path}),
                              Q_ARG(QString, QStringLiteral("needle")), Q_ARG(bool, false),
                              Q_ARG(bool, true)));
        QVERIFY(portal.invoke(id, QLatin1String("start"), false));
        QTRY_COMPARE_WITH_TIMEOUT(relay.of(QStringLiteral("finished(int,int,int)")).size(), 1,
                                  10000);
        const QList<Emission> hits = relay.of(QStringLiteral("hit(QString,int,QString)"));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().id, id);
        QCOMPARE(hits.first().arguments, (QVariantList{path, 2, QStringLiteral("needle")}));
        QCOMPARE(relay.of(QStringLiteral("progress(int,int)")).first().arguments,
                 (QVariantList{1, 1}));
        portal.destroyObject(id);
    }

    void buildCommand()
    {
        LocalPortal portal;
        Relay relay(&portal);
        const int id = portal.createObject(QStringLiteral("BuildCommandImpl"), nullptr);
        QVERIFY(id >= 0);
        QVERIFY(portal.invoke(id, QLatin1String("executeBuild"), false,
                              Q_ARG(QString, QString()), Q_ARG(QString, QStringLiteral("exit 3"))));
        QTRY_COMPARE_WITH_TIMEOUT(relay.of(QStringLiteral("failed(QString)")).size(), 1, 10000);
        QCOMPARE(relay.of(QStringLiteral("failed(QString)")).first().arguments,
                 QVariantList{QStringLiteral("Build failed with exit code: 3")});
        QCOMPARE(relay.of(QStringLiteral("started()")).size(), 1);
        QVERIFY(portal.invoke(id, QLatin1String("abortBuild"), false));
        QCOMPARE(relay.of(QStringLiteral("aborted()")).size(), 1);
        portal.destroyObject(id);
    }

    void repeatCommand()
    {
        LocalPortal portal;
        Relay relay(&portal);
        const int id = portal.createObject(QStringLiteral("RepeatCommandImpl"), nullptr);
        QVERIFY(id >= 0);
        QVERIFY(portal.invoke(id, QLatin1String("init"), false,
                              Q_ARG(QString, QStringLiteral("echo hi")), Q_ARG(bool, false)));
        QCOMPARE(relay.of(QStringLiteral("requestProcessStart()")).size(), 1);
        QVERIFY(portal.invoke(id, QLatin1String("startProcess"), false));
        QTRY_COMPARE_WITH_TIMEOUT(relay.of(QStringLiteral("output(QString)")).size(), 1, 10000);
        QCOMPARE(relay.of(QStringLiteral("output(QString)")).first().arguments,
                 QVariantList{QStringLiteral("hi\n")});
        portal.destroyObject(id);
    }

    void watcherAndLister()
    {
        QTemporaryDir dir;
        LocalPortal portal;
        Relay relay(&portal);
        const int watcher = portal.createObject(QStringLiteral("RemoteFileSystemWatcherImpl"),
                                                nullptr);
        const int lister = portal.createObject(QStringLiteral("GetRemoteDirectoryInfoWorkerImpl"),
                                               nullptr);
        QVERIFY(watcher >= 0 && lister >= 0);
        QVERIFY(portal.invoke(watcher, QLatin1String("addPath"), false,
                              Q_ARG(QString, dir.path())));
        QFile f(dir.filePath(QStringLiteral("new")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QTRY_VERIFY_WITH_TIMEOUT(!relay.of(QStringLiteral("directoryChanged(QString)")).isEmpty(),
                                 10000);
        QCOMPARE(relay.of(QStringLiteral("directoryChanged(QString)")).first().arguments,
                 QVariantList{dir.path()});

        QVERIFY(portal.invoke(lister, QLatin1String("getRemoteDirectoryInfo"), false,
                              Q_ARG(QString, dir.path())));
        QTRY_COMPARE_WITH_TIMEOUT(
            relay.of(QStringLiteral("remoteDirectoryInfo(RemoteDirectoryInfo)")).size(), 1, 10000);
        const Emission listing =
            relay.of(QStringLiteral("remoteDirectoryInfo(RemoteDirectoryInfo)")).first();
        QCOMPARE(listing.id, lister);
        const RemoteDirectoryInfo info = listing.arguments.value(0).value<RemoteDirectoryInfo>();
        QVERIFY(info.exists);
        QVERIFY(!info.find(QStringLiteral("new")).isNull());
        portal.destroyObject(watcher);
        portal.destroyObject(lister);
    }
};

QTEST_GUILESS_MAIN(TestAsyncImplsByName)
#include "tst_asyncimplsbyname.moc"
