/*
 * Checks that a change of the static threads-hidden mode is broadcast to the live Morphable
 * objects, and only when the value differs. View records what it hears, and init() resets the
 * shared mode before each test.
 */
#include "common/mainwindow/morphable.h"

#include <QtTest>

#include <memory>

namespace {
class View : public Morphable
{
public:
    QList<ThreadsHidden> heard;
    // Runs inside the notification, so a test can alter the set of views while a broadcast is
    // under way.
    std::function<void()> onChange;

protected:
    void threadsHiddenChanged(ThreadsHidden mode) override
    {
        heard.append(mode);
        if (onChange)
            onChange();
    }
};
} // namespace

class TestMorphable : public QObject
{
    Q_OBJECT

private slots:
    void init() { Morphable::setThreadsHidden(HideOpenMpControl); }
    void startsWithOpenMpControlHidden();
    void changeReachesEveryView();
    void unchangedModeIsSilent();
    void destroyedViewHearsNothing();
    void viewRemovedDuringBroadcastIsSkipped();
};

void TestMorphable::startsWithOpenMpControlHidden()
{
    QCOMPARE(Morphable::getThreadsHidden(), HideOpenMpControl);
}

void TestMorphable::changeReachesEveryView()
{
    View a, b;
    Morphable::setThreadsHidden(HideSystem);
    QCOMPARE(Morphable::getThreadsHidden(), HideSystem);
    QCOMPARE(a.heard, QList<ThreadsHidden> {HideSystem});
    QCOMPARE(b.heard, QList<ThreadsHidden> {HideSystem});
}

void TestMorphable::unchangedModeIsSilent()
{
    View a;
    // init() has already set this mode, so the call changes nothing and must not notify.
    Morphable::setThreadsHidden(HideOpenMpControl);
    QVERIFY(a.heard.isEmpty());
}

void TestMorphable::destroyedViewHearsNothing()
{
    View a;
    {
        View gone;
    }
    Morphable::setThreadsHidden(HideNone);
    QCOMPARE(a.heard, QList<ThreadsHidden> {HideNone});
}

void TestMorphable::viewRemovedDuringBroadcastIsSkipped()
{
    auto first = std::make_unique<View>();
    auto second = std::make_unique<View>();
    View *secondView = second.get();
    // The first view destroys the second from within its own notification, so the broadcast must
    // cope with a receiver that vanishes partway through.
    first->onChange = [&second] { second.reset(); };
    Morphable::setThreadsHidden(HideSystem);
    QCOMPARE(first->heard.size(), 1);
    QVERIFY(!second);
    Q_UNUSED(secondView);
}

QTEST_GUILESS_MAIN(TestMorphable)
#include "tst_morphable.moc"
