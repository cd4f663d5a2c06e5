// The logbook pictures when the example logbooks are missing: both are
// still taken and the failed removal is only logged.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_LogbookScene : public QObject
{
    Q_OBJECT

private slots:
    void missingLogbooks();
};

void tst_LogbookScene::missingLogbooks()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    QStringList messages;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1200, 900);
        KIVScreenshots script(main, window.logic.get());
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages);
        // The comparison window ends with the scene.
        QVERIFY(!main->findChild<LogbookCompareWindow *>());
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 0);
    QVERIFY(messages.contains(
        QStringLiteral("ERROR: KIVScreenshots::logbook could not remove 'Memory error' item")));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files),
             (QStringList {QStringLiteral("kiv_logbook_compare.png"),
                           QStringLiteral("kiv_logbook_example_debug_session.png")}));
    const QImage session(work.filePath(QStringLiteral("kiv_logbook_example_debug_session.png")));
    QVERIFY(!session.isNull());
    QVERIFY(session.width() <= 805);
    QVERIFY(!QImage(work.filePath(QStringLiteral("kiv_logbook_compare.png"))).isNull());
}

QTEST_MAIN(tst_LogbookScene)
#include "tst_logbookscene.moc"
