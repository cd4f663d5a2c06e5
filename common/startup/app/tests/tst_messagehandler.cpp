/*
 * Installs the program's message handler, raises a critical message from the GUI thread or from a
 * worker, and checks the message box that results. In both cases the box must belong to the GUI
 * thread and have the main window from StartupState as its parent. The handler and the shared
 * state are put back before the box is examined.
 */
#include "common/startup/app/messagehandler.h"
#include "common/startup/app/startupstate.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Hidden widgets are listed too, so a closed box counts until it is destroyed. The second pass
// adds boxes that are not top-level, without counting one twice.
QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            boxes.append(box);
    }
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && !boxes.contains(box))
            boxes.append(box);
    }
    return boxes;
}

} // namespace

class TestMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void criticalShownFromGuiThread_data();
    void criticalShownFromGuiThread();
};

void TestMessageHandler::criticalShownFromGuiThread_data()
{
    QTest::addColumn<bool>("fromWorker");

    QTest::newRow("gui thread") << false;
    QTest::newRow("worker thread") << true;
}

void TestMessageHandler::criticalShownFromGuiThread()
{
    QFETCH(bool, fromWorker);

    QWidget window;
    StartupState &state = StartupState::instance();
    state.messagesToConsole = false;
    state.mainWindow = &window;
    const QtMessageHandler previous = qInstallMessageHandler(messageHandler);

    QThread *builtOn = nullptr;
    if (fromWorker) {
        std::unique_ptr<QThread> worker(QThread::create([] { qCritical("worker failed"); }));
        worker->start();
        QVERIFY(worker->wait());
        // Nothing was built on the worker; the box waits for the GUI thread.
        QVERIFY(openBoxes().isEmpty());
        // wait() ran no event loop; QTRY_COMPARE does, which lets the box appear.
        QTRY_COMPARE(openBoxes().size(), 1);
    } else {
        // On the GUI thread the box must exist as soon as qCritical returns, hence no retry.
        qCritical("worker failed");
        QCOMPARE(openBoxes().size(), 1);
    }
    qInstallMessageHandler(previous);
    state.mainWindow.clear();
    state.messagesToConsole = true;

    QMessageBox *box = openBoxes().value(0);
    QVERIFY(box);
    builtOn = box->thread();
    QCOMPARE(builtOn, QThread::currentThread());
    QCOMPARE(box->text(), QStringLiteral("worker failed"));
    QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
    QCOMPARE(box->parentWidget(), &window);
    box->close();
    QTRY_VERIFY(openBoxes().isEmpty());
}

QTEST_MAIN(TestMessageHandler)
#include "tst_messagehandler.moc"
