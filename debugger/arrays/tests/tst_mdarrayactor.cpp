/*
 * Checks that MDArrayActor creates its MDArrayViewer, passes the viewer's signals on, and ends its
 * life together with it. The window exists from construction and is only made visible by show().
 * Lifetimes are watched through QPointer, which tells hiding, deferred deletion and immediate
 * deletion apart.
 */
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// The array viewer's controller and the window it owns.
class TestMDArrayActor : public QObject
{
    Q_OBJECT
private slots:
    void showShowsTheExpression();
    void signalsComeFromTheWindow();
    void sessionEndClosesAndDeletes();
    void parentTakesBoth();
};

void TestMDArrayActor::showShowsTheExpression()
{
    QWidget main;
    MDArrayActor actor(&main, QStringLiteral("(*p)"));
    QVERIFY(!actor.isVisible());
    actor.show();
    MDArrayViewer *viewer = actor.viewer();
    QVERIFY(viewer->isVisible());
    QVERIFY(actor.isVisible());
    QCOMPARE(viewer->objectName(), QStringLiteral("MDArrayViewer"));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Multi-Dimensional Array Viewer"));
    QCOMPARE(viewer->parentWidget(), &main);
    // Without a process to tell the bounds, the text stays as given and the
    // window does not wait.
    QCOMPARE(viewer->expressionText(), QStringLiteral("(*p)"));
    QVERIFY(!viewer->isBusy());
}

void TestMDArrayActor::signalsComeFromTheWindow()
{
    // The viewer can be used without show() and without a parent widget, as forwarding does not
    // depend on the window being visible.
    MDArrayActor actor(nullptr, QString());
    QSignalSpy help(&actor, &MDArrayActor::launchAssistant);
    QSignalSpy compare(&actor, &MDArrayActor::compareAcrossProcesses);
    emit actor.viewer()->launchAssistant(QStringLiteral("page"));
    emit actor.viewer()->compareAcrossProcesses(QStringLiteral("a[3]"));
    QCOMPARE(help.size(), 1);
    QCOMPARE(compare.size(), 1);
    QCOMPARE(compare.at(0).at(0).toString(), QStringLiteral("a[3]"));
}

void TestMDArrayActor::sessionEndClosesAndDeletes()
{
    QWidget main;
    // Must be on the heap, because ending the session makes the actor delete itself.
    QPointer<MDArrayActor> actor = new MDArrayActor(&main, QStringLiteral("a"));
    actor->show();
    QPointer<MDArrayViewer> viewer = actor->viewer();
    actor->sessionTerminating();
    // The window is hidden at once, but the actor goes only when the event loop runs, hence the
    // waiting check after it. The viewer must be gone by then too.
    QVERIFY(!viewer->isVisible());
    QTRY_VERIFY(!actor);
    QVERIFY(!viewer);
}

void TestMDArrayActor::parentTakesBoth()
{
    // Held by a unique_ptr so that the parent can be destroyed in the middle of the test.
    auto main = std::make_unique<QWidget>();
    QPointer<MDArrayActor> actor = new MDArrayActor(main.get(), QStringLiteral("a"));
    QPointer<MDArrayViewer> viewer = actor->viewer();
    // The user's Close only hides the window; the actor keeps it.
    actor->show();
    viewer->close();
    QVERIFY(viewer);
    main.reset();
    // No waiting here: destroying a QObject deletes its children before the destructor returns.
    QVERIFY(!actor);
    QVERIFY(!viewer);
}

QTEST_MAIN(TestMDArrayActor)
#include "tst_mdarrayactor.moc"
