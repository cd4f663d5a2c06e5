#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/messagequeuedialog.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// What the message-queue system keeps between gathers.
class TestKIVMessageQueueSystem : public QObject
{
    Q_OBJECT
private slots:
    void startsEmpty();
    void clearEmptiesTheViewsAndKeepsTheLibrary();
    void registeredViewsAreClearedAndLeaveWhenDeleted();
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

void TestKIVMessageQueueSystem::registeredViewsAreClearedAndLeaveWhenDeleted()
{
    KIVMessageQueueSystem system;
    auto dialog = std::make_unique<MessageQueueDialog>(nullptr);
    system.registerView(dialog.get());
    system.registerView(dialog.get());
    system.registerView(nullptr);
    QCOMPARE(system.views(), QList<MessageQueueDialog *>{dialog.get()});
    dialog.reset();
    QVERIFY(system.views().isEmpty());
    system.clear();
}

QTEST_MAIN(TestKIVMessageQueueSystem)
#include "tst_kivmessagequeuesystem.moc"
