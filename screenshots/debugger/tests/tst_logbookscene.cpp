// The logbook pictures: the made-up example logbooks saved by the scene
// into a temporary directory of its own and read back, the guide's own
// examples in the working directory, and a file that is no logbook,
// answered without a wait.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/ui/logbookcomparewindow.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/showntexts.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QToolButton>
#include <QTreeWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

class tst_LogbookScene : public QObject
{
    Q_OBJECT

private slots:
    void madeUpExamplesLeaveThePicturesAlone_data();
    void madeUpExamplesLeaveThePicturesAlone();
    void aFileThatIsNoLogbookIsAnswered();
    void examplesThatCannotBeMadeFail();
    void anEntryThatCannotBeRemovedFails();
};

namespace {

// What a logbook tree shows: each top-level entry's text, and below an
// open one its children's as "entry / child".
QStringList shown(const LogbookWidget *widget)
{
    QStringList texts;
    QTreeWidget *tree = widget ? widget->tree() : nullptr;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        texts << item->text(3);
        for (int c = 0; item->isExpanded() && c < item->childCount(); ++c)
            texts << item->text(3) + QStringLiteral(" / ") + item->child(c)->text(0);
    }
    return texts;
}

// The logbooks as the scene's pictures show them, noted at each paint.
struct ShownLogbooks
{
    QStringList session;
    // The title the session's picture frames it with.
    QString sessionTitle;
    QStringList left;
    QStringList right;
    // The files the panes name.
    QStringList files;
    // What the comparison window does not show whole.
    QStringList cut;
    // The comparison window's size as it is painted.
    QSize compareSize;

    std::function<void()> watch()
    {
        return [this] {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *compare = qobject_cast<LogbookCompareWindow *>(widget)) {
                    if (compare->leftView() && compare->rightView()) {
                        left = shown(compare->leftView()->getLogbookWidget());
                        right = shown(compare->rightView()->getLogbookWidget());
                        cut = showntexts::shownTexts(compare).cut;
                        compareSize = compare->size();
                        // Its tool buttons show their icons only.
                        for (const QToolButton *button : compare->findChildren<QToolButton *>())
                            if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                                cut.removeAll(button->text());
                        files = QStringList {
                            compare->leftView()->getLogbookWidget()->filename(),
                            compare->rightView()->getLogbookWidget()->filename()};
                    }
                } else if (auto *tree = qobject_cast<LogbookWidget *>(widget)) {
                    // The scene's own view's, a window of its own: not the
                    // main window's logbook.
                    if (tree->isWindow()) {
                        session = shown(tree);
                        sessionTitle = tree->windowTitle();
                    }
                }
            }
        };
    }
};

bool containsPart(const QStringList &texts, const QString &part)
{
    for (const QString &text : texts)
        if (text.contains(part))
            return true;
    return false;
}

// Saves a logbook of the messages, as the logbook's own export does.
bool saveLogbook(const QString &file, const QStringList &messages)
{
    CompactSet<int> ranks;
    ranks.fromString(QStringLiteral("0-3"));
    LogbookView writer(CompareLeft, nullptr, nullptr);
    for (const QString &text : messages) {
        const LogMessage message(text, ranks);
        writer.log(&message);
    }
    return writer.exportHtml(file, false);
}

// The HTML files below the directory.
QStringList htmlBelow(const QString &directory)
{
    QStringList files;
    QDirIterator it(directory, {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The temporary directory of the test's own for the time it lives.
class OwnTemporaryDirectory
{
public:
    explicit OwnTemporaryDirectory(const QString &path)
        : mPrevious(qgetenv("TMPDIR"))
        , mHadOne(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~OwnTemporaryDirectory()
    {
        if (mHadOne)
            qputenv("TMPDIR", mPrevious);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray mPrevious;
    bool mHadOne;
};

} // namespace

void tst_LogbookScene::madeUpExamplesLeaveThePicturesAlone_data()
{
    QTest::addColumn<bool>("examplesTaken");
    QTest::newRow("no examples") << false;
    // Not even a directory could be made there.
    QTest::newRow("examples a file") << true;
}

// Without the guide's examples the scene makes up its own in a temporary
// directory, which goes with it: the working directory gets the two
// pictures and nothing else.
void tst_LogbookScene::madeUpExamplesLeaveThePicturesAlone()
{
    QFETCH(bool, examplesTaken);
    QTemporaryDir work;
    QTemporaryDir temporary;
    const QString previous = QDir::currentPath();
    if (examplesTaken) {
        QFile blocker(work.filePath(QStringLiteral("examples")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("kept");
    }
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    QStringList messages;
    ShownLogbooks logbooks;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1200, 900);
        KIVScreenshots script(main, window.logic);
        const OwnTemporaryDirectory own(temporary.path());
        const savedpictures::Watch saved;
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages,
                                     logbooks.watch());
        // Both read at the guide's width.
        QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
        QCOMPARE(saved.saved.keys().size(), 2);
        // The comparison window ends with the scene.
        QVERIFY(!main->findChild<LogbookCompareWindow *>());
    }
    QDir::setCurrent(previous);
    QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    // The right pane had its entry to remove.
    QVERIFY(!messages.contains(
        QStringLiteral("ERROR: KIVScreenshots::logbook could not remove 'Memory error' item")));
    QStringList inWork {QStringLiteral("kiv_logbook_compare.png"),
                        QStringLiteral("kiv_logbook_example_debug_session.png")};
    if (examplesTaken)
        inWork.prepend(QStringLiteral("examples"));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             inWork);
    if (examplesTaken) {
        QFile blocker(work.filePath(QStringLiteral("examples")));
        QVERIFY(blocker.open(QIODevice::ReadOnly));
        QCOMPARE(blocker.readAll(), QByteArray("kept"));
    }
    // The made-up examples went with the scene.
    QCOMPARE(htmlBelow(temporary.path()), QStringList());

    // The pictures showed the made-up logbooks, opened as the scene opens them.
    for (const char *part : {"Tracepoints", "Output", "Process paused"})
        QVERIFY2(containsPart(logbooks.session, QLatin1String(part)), part);
    QVERIFY2(containsPart(logbooks.session, QStringLiteral("Process paused")),
             qPrintable(logbooks.session.join(QLatin1Char('\n'))));
    // Framed as the logbook window frames one logbook.
    QCOMPARE(logbooks.sessionTitle, QStringLiteral("Logbook View"));
    QVERIFY2(logbooks.session.last().startsWith(QLatin1String("Process paused"))
                 && logbooks.session.last().endsWith(QLatin1String(" / Locals")),
             qPrintable(logbooks.session.join(QLatin1Char('\n'))));
    QVERIFY2(containsPart(logbooks.left, QStringLiteral("Memory error"))
                 && containsPart(logbooks.left, QStringLiteral(" / Locals")),
             qPrintable(logbooks.left.join(QLatin1Char('\n'))));
    QVERIFY(!logbooks.right.isEmpty());
    // Named as the guide's own, wherever the made-up ones were saved: the
    // picture is the same from one run to the next.
    QCOMPARE(logbooks.files,
             (QStringList {QStringLiteral("examples/logbook-compare-example-left.html"),
                           QStringLiteral("examples/logbook-compare-example-right.html")}));
    QVERIFY2(!containsPart(logbooks.right, QStringLiteral("Memory error")),
             qPrintable(logbooks.right.join(QLatin1Char('\n'))));
    // Every message and file name of the comparison whole, in the window
    // of 1000 x 400 the comparison is set in, widened for the files' names
    // alone.
    QVERIFY2(logbooks.cut.isEmpty(), qPrintable(logbooks.cut.join(QLatin1Char('\n'))));
    QCOMPARE(logbooks.compareSize.height(), 400);
    QVERIFY2(logbooks.compareSize.width() >= 1000 && logbooks.compareSize.width() <= 1050,
             qPrintable(QString::number(logbooks.compareSize.width())));

    const QImage session(work.filePath(QStringLiteral("kiv_logbook_example_debug_session.png")));
    QVERIFY(!session.isNull());
    QVERIFY(session.width() <= Screenshots::pageWidth);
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
    // The box names the file and the reason after its first line.
    QVERIFY2(std::any_of(messages.cbegin(), messages.cend(),
                         [](const QString &message) {
                             return message.startsWith(QStringLiteral(
                                 "KIVScreenshots::logbook: Sorry, this file is not a valid "
                                 "logbook file.\n\""));
                         }),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY2(messages.contains(QStringLiteral(
                 "Screenshot scene logbook failed: the logbook examples/logbook-example.html "
                 "cannot be read as a logbook")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList());
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<html><body><p>plain</p></body></html>"));
}

// Without the guide's examples and without a temporary directory for
// made-up ones, the scene has nothing to picture: it fails, naming the
// example and why, and writes nothing.
void tst_LogbookScene::examplesThatCannotBeMadeFail()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    QStringList messages;
    {
        DebuggerWindow window;
        KIVScreenshots script(MainWindow::getWindow(), window.logic);
        // A directory that takes no directory below it, not even from root.
        const OwnTemporaryDirectory own(QStringLiteral("/proc"));
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages);
    }
    QDir::setCurrent(previous);
    QVERIFY2(status == 1, qPrintable(messages.join(QLatin1Char('\n'))));
    const QStringList failed = messages.filter(QStringLiteral("Screenshot scene logbook failed: "));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().startsWith(QStringLiteral(
                 "Screenshot scene logbook failed: the logbook examples/logbook-example.html is "
                 "missing and no temporary directory for a made-up one can be made: ")),
             qPrintable(failed.first()));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The guide's own right-hand example is read from the working directory as
// it is; one without the entry that the picture shows removed fails the
// scene, naming the file, and the comparison is not pictured.
void tst_LogbookScene::anEntryThatCannotBeRemovedFails()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("examples")));
    const QString right = work.filePath(QStringLiteral("examples/logbook-compare-example-right.html"));
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    QStringList messages;
    {
        DebuggerWindow window;
        QVERIFY(saveLogbook(right, {QStringLiteral("Session started with 4 processes"),
                                    QStringLiteral("Process paused at wave.c:102")}));
        MainWindow *main = MainWindow::getWindow();
        main->resize(1200, 900);
        KIVScreenshots script(main, window.logic);
        status = scenerun::runScenes(script, QStringLiteral("logbook"), &messages);
        QVERIFY(!main->findChild<LogbookCompareWindow *>());
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 1);
    QVERIFY2(messages.contains(QStringLiteral(
                 "Screenshot scene logbook failed: the logbook "
                 "examples/logbook-compare-example-right.html has no 'Memory error' entry to "
                 "remove")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files),
             QStringList {QStringLiteral("kiv_logbook_example_debug_session.png")});
    QCOMPARE(htmlBelow(work.path()), QStringList {right});
}

SCENE_TEST_MAIN(tst_LogbookScene)
#include "tst_logbookscene.moc"
