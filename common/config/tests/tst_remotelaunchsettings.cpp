// The saved remote host setting as a value: defaults, ids, copies and its
// trip through a QVariant.
#include "common/config/remotelaunchsettings.h"

#include <QMetaType>
#include <QVariant>
#include <QtTest>

// Qt Test runs the slots in the order they are declared, and idsCountUp() relies on defaults()
// having run first in the same process.
class TestRemoteLaunchSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void idsCountUp();
    void copiesKeepTheirId();
    void travelsInVariant();
};

void TestRemoteLaunchSettings::defaults()
{
    const RemoteLaunchSettings s;
    // isNull() is stricter than isEmpty(): a default of "" would fail here.
    QVERIFY(s.name.isNull());
    QVERIFY(s.host.isNull());
    QVERIFY(s.path.isNull());
    QVERIFY(s.privateKeyPath.isNull());
    QVERIFY(s.script.isNull());
    QVERIFY(s.config.isNull());
    QCOMPARE(s.localSourceFiles, false);
    QCOMPARE(s.proxyThroughLogin, false);
    QCOMPARE(s.keepAliveInterval, -30);
}

void TestRemoteLaunchSettings::idsCountUp()
{
    // The counter is shared by the whole process, so the checks are relative to this snapshot. If
    // it is 1, a gets 2, b gets 3 and the counter ends at 3: it holds the last id given, not the
    // next one.
    const int before = RemoteLaunchSettings::ID;
    QVERIFY(before >= 1); // defaults() made one already
    const RemoteLaunchSettings a;
    const RemoteLaunchSettings b;
    QCOMPARE(a.id, before + 1);
    QCOMPARE(b.id, before + 2);
    QCOMPARE(RemoteLaunchSettings::ID, before + 2);
}

void TestRemoteLaunchSettings::copiesKeepTheirId()
{
    RemoteLaunchSettings a;
    a.host = QStringLiteral("login.example.org");
    a.keepAliveInterval = 15;
    // Taken after a is built, so that a's own id is not counted below.
    const int counter = RemoteLaunchSettings::ID;

    RemoteLaunchSettings b = a;
    QCOMPARE(b.id, a.id);
    QCOMPARE(b.host, a.host);
    QCOMPARE(b.keepAliveInterval, 15);
    RemoteLaunchSettings c;
    // Assignment replaces the id that c was built with, and the counter does not step back for it.
    c = a;
    QCOMPARE(c.id, a.id);
    // Only the default construction of c took an id.
    QCOMPARE(RemoteLaunchSettings::ID, counter + 1);
}

void TestRemoteLaunchSettings::travelsInVariant()
{
    RemoteLaunchSettings s;
    s.name = QStringLiteral("cluster");
    s.proxyThroughLogin = true;
    // These lookups by name must stay ahead of QVariant::fromValue(), which can register the type
    // itself and so hide a missing registration.
    QVERIFY(QMetaType::type("RemoteLaunchSettings") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<RemoteLaunchSettings>") != QMetaType::UnknownType);

    const QVariant v = QVariant::fromValue(s);
    QVERIFY(v.canConvert<RemoteLaunchSettings>());
    const RemoteLaunchSettings back = v.value<RemoteLaunchSettings>();
    QCOMPARE(back.id, s.id);
    QCOMPARE(back.name, s.name);
    QCOMPARE(back.proxyThroughLogin, true);

    const QVariant list = QVariant::fromValue(QList<RemoteLaunchSettings> {s, s});
    QCOMPARE(list.value<QList<RemoteLaunchSettings>>().size(), 2);
}

QTEST_GUILESS_MAIN(TestRemoteLaunchSettings)
#include "tst_remotelaunchsettings.moc"
