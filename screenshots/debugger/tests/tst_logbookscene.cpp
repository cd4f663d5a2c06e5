// The logbook pictures: the example logbooks saved by the scene and then
// read back, and a file that is no logbook, answered without a wait.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_LogbookScene : public QObject
{
    Q_OBJECT

private slots:
    void examplesAreSavedLogbooks();
    void aFileThatIsNoLogbookIsAnswered();
    void aMissingLogbookFails();
};

namespace {

// The top-level entries' texts of a saved logbook as a view shows them.
QStringList entries(const QString &file, QStringList *children = nullptr)
{
    LogbookView view(CompareLeft, nullptr, nullptr);
    if (!view.openHtml(file))
        return {};
    QTreeWidget *tree = view.getLogbookWidget()->findChild<QTreeWidget *>();
    QStringList texts;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        texts << item->text(3);
        for (int c = 0; children && c < item->childCount(); ++c)
            *children << item->text(3) + QStringLiteral(" / ") + item->child(c)->text(0);
    }
    return texts;
}

bool containsPart(const QStringList &texts, const QString &part)
{
    for (const QString &text : texts)
        if (text.contains(part))
            return true;
    return false;
}

} // namespace

void tst_LogbookScene::examplesAreSavedLogbooks()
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
        KIVScreenshots script(main, window.logic);
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages);
        // The comparison window ends with the scene.
        QVERIFY(!main->findChild<LogbookCompareWindow *>());
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 0);
    // The right pane had its entry to remove.
    QVERIFY(!messages.contains(
        QStringLiteral("ERROR: KIVScreenshots::logbook could not remove 'Memory error' item")));
    const QString examples = work.filePath(QStringLiteral("examples/"));
    QStringList children;
    const QStringList sessionEntries = entries(examples + "logbook-example.html", &children);
    for (const char *part : {"Tracepoints", "Output", "Process paused"})
        QVERIFY2(containsPart(sessionEntries, QLatin1String(part)), part);
    QVERIFY(containsPart(children, QStringLiteral("Process paused")));
    QVERIFY(children.last().endsWith(QLatin1String(" / Locals")));
    children.clear();
    QVERIFY(containsPart(entries(examples + "logbook-compare-example-left.html", &children),
                         QStringLiteral("Memory error")));
    QVERIFY(containsPart(children, QStringLiteral("Memory error")));
    QVERIFY(children.first().endsWith(QLatin1String(" / Locals")));
    QVERIFY(containsPart(entries(examples + "logbook-compare-example-right.html"),
                         QStringLiteral("Memory error")));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files),
             (QStringList {QStringLiteral("kiv_logbook_compare.png"),
                           QStringLiteral("kiv_logbook_example_debug_session.png")}));
    const QImage session(work.filePath(QStringLiteral("kiv_logbook_example_debug_session.png")));
    QVERIFY(!session.isNull());
    QVERIFY(session.width() <= 805);
    QVERIFY(!QImage(work.filePath(QStringLiteral("kiv_logbook_compare.png"))).isNull());
}

// A file that is no logbook gets the view's warning, which the scene
// answers at once; it then fails, naming the file, rather than picture an
// empty logbook, and leaves the file as it was.
void tst_LogbookScene::aFileThatIsNoLogbookIsAnswered()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("examples")));
    const QString page = work.filePath(QStringLiteral("examples/logbook-example.html"));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><p>plain</p></body></html>");
    }
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    QStringList messages;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1200, 900);
        KIVScreenshots script(main, window.logic);
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages);
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 1);
    QVERIFY(messages.contains(QStringLiteral(
        "KIVScreenshots::logbook: Sorry, this file is not a valid logbook file.")));
    QVERIFY2(messages.contains(QStringLiteral(
                 "Screenshot scene logbook failed: the logbook examples/logbook-example.html "
                 "cannot be read as a logbook")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList());
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<html><body><p>plain</p></body></html>"));
}

// An example the scene cannot write (its directory is taken by a file) is
// missing: the scene fails, naming it.
void tst_LogbookScene::aMissingLogbookFails()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    {
        QFile blocker(work.filePath(QStringLiteral("examples")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    QStringList messages;
    {
        DebuggerWindow window;
        KIVScreenshots script(MainWindow::getWindow(), window.logic);
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages);
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 1);
    QVERIFY2(messages.contains(QStringLiteral("Screenshot scene logbook failed: the logbook "
                                              "examples/logbook-example.html is missing")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files), QStringList());
}

QTEST_MAIN(tst_LogbookScene)
#include "tst_logbookscene.moc"
