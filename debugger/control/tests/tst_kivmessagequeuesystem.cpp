#include "debugger/control/kivmessagequeuesystem.h"

#include <QSignalSpy>
#include <QtTest>

// What the message-queue system keeps between gathers.
class TestKIVMessageQueueSystem : public QObject
{
    Q_OBJECT
private slots:
    void startsEmpty();
    void clearEmptiesTheViewsAndKeepsTheLibrary();
};

void TestKIVMessageQueueSystem::startsEmpty()
{
    KIVMessageQueueSystem system;
    QVERIFY(!system.parent());
    QVERIFY(!system.isMessageQueueLibraryFailed());
    QVERIFY(system.messageQueueDllName().isNull());
    QVERIFY(system.communicators().isEmpty());
    QVERIFY(system.views().isEmpty());
    QVERIFY(!system.isBusy());
}

void TestKIVMessageQueueSystem::clearEmptiesTheViewsAndKeepsTheLibrary()
{
    KIVMessageQueueSystem system;
    system.setMessageQueueDllName(QStringLiteral("libmpich_dbg.so"));
    QSignalSpy cleared(&system, &KIVMessageQueueSystem::clearViews);
    system.clear();
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(system.messageQueueDllName(), QStringLiteral("libmpich_dbg.so"));
    system.setMessageQueueDllName(QString());
    QVERIFY(system.messageQueueDllName().isNull());
}

QTEST_MAIN(TestKIVMessageQueueSystem)
#include "tst_kivmessagequeuesystem.moc"
