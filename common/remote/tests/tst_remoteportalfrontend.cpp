#include "common/launch/testobject.h"
#include "common/portal/portal.h"
#include "common/remote/frontendlocalportal.h"

#include <QSignalSpy>
#include <QtTest>

class TestFrontendLocalPortal : public QObject
{
    Q_OBJECT

private slots:
    void installedOnce()
    {
        QVERIFY(FrontendLocalPortal::createFrontendLocalPortal());
        Portal *first = Portal::getInstance();
        QVERIFY(qobject_cast<FrontendLocalPortal *>(first));
        QVERIFY(!FrontendLocalPortal::createFrontendLocalPortal());
        QCOMPARE(Portal::getInstance(), first);
    }

    void proxyHearsItsObject()
    {
        FrontendLocalPortal portal;
        TestObject proxy(&portal, nullptr);
        const int id = proxy.objectId();
        QVERIFY(id >= 0);
        QCOMPARE(portal.portalObject(id), &proxy);

        QSignalSpy heard(&proxy, &TestObject::haveMyString);
        QVERIFY(proxy.canIHaveStringPlease());
        QTRY_COMPARE(heard.count(), 1);

        portal.destroyObject(id);
        QVERIFY(!portal.portalObject(id));
    }

    void unknownClassRegistersNothing()
    {
        FrontendLocalPortal portal;
        QCOMPARE(portal.createObject(QStringLiteral("NoSuchImpl"), nullptr),
                 int(Portal::RCClassNotRegistered));
        QVERIFY(!portal.portalObject(Portal::RCClassNotRegistered));
    }
};

QTEST_GUILESS_MAIN(TestFrontendLocalPortal)
#include "tst_remoteportalfrontend.moc"
