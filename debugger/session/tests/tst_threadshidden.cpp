/*
 * Checks how the choice of hidden threads travels between Morphable's static setting, a session
 * and the back ends. A session takes over the static value when it starts. A later change, made on
 * the session or through Morphable, goes out as one "threads hidden" command, while an unchanged
 * value sends nothing.
 */
#include "sessionfixture.h"

#include "debugger/session/morphable.h"

#include <QtTest>

class TestThreadsHidden : public QObject
{
    Q_OBJECT
private slots:
    // The setting is static and survives a test, so it is put back both before and after each one.
    void init() { Morphable::setThreadsHidden(HideOpenMpControl); }
    void cleanup() { Morphable::setThreadsHidden(HideOpenMpControl); }
    void sessionTakesTheSettingOfItsStart();
    void newSettingGoesToEveryRank();
    void sameSettingSendsNothing();
    void modeBroadcastPassesItToTheSession();
};

void TestThreadsHidden::sessionTakesTheSettingOfItsStart()
{
    // Has to come before the fixture, whose session reads the setting as it starts.
    Morphable::setThreadsHidden(HideSystem);
    SessionFixture fixture(2);
    QCOMPARE(fixture.session->getThreadsHidden(), HideSystem);
}

void TestThreadsHidden::newSettingGoesToEveryRank()
{
    SessionFixture fixture(3);
    fixture.session->setThreadsHidden(HideSystem);
    const QList<ScriptedBackend::Sent> sent = fixture.backend.sentNamed(QStringLiteral("threads hidden"));
    QCOMPARE(sent.size(), 1);
    // One command addresses the whole set 0-2; there is not one per rank.
    QCOMPARE(sent.first().nodes, ranks(QStringLiteral("0-2")));
    QCOMPARE(sent.first().parameters.value(QStringLiteral("hidden")).toInt(), int(HideSystem));
    QCOMPARE(fixture.session->getThreadsHidden(), HideSystem);
}

void TestThreadsHidden::sameSettingSendsNothing()
{
    SessionFixture fixture(2);
    // The session already took this value from init(), so it is no change.
    fixture.session->setThreadsHidden(HideOpenMpControl);
    QVERIFY(fixture.backend.sentNamed(QStringLiteral("threads hidden")).isEmpty());
}

void TestThreadsHidden::modeBroadcastPassesItToTheSession()
{
    SessionFixture fixture(2);
    Morphable::setThreadsHidden(HideNone);
    const QList<ScriptedBackend::Sent> sent = fixture.backend.sentNamed(QStringLiteral("threads hidden"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().parameters.value(QStringLiteral("hidden")).toInt(), int(HideNone));
    QCOMPARE(fixture.session->getThreadsHidden(), HideNone);
    QCOMPARE(Morphable::getThreadsHidden(), HideNone);
    // Unchanged: nothing more is sent.
    Morphable::setThreadsHidden(HideNone);
    QCOMPARE(fixture.backend.sentNamed(QStringLiteral("threads hidden")).size(), 1);
}

QTEST_GUILESS_MAIN(TestThreadsHidden)
#include "tst_threadshidden.moc"
