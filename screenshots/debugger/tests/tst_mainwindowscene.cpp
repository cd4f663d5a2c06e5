// The overview picture of the debugger window, made by the real controller
// in a coroutine in a fresh working directory, and what the scene leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/groupcolours.h"
#include "common/projectfiles/projectfiles.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/threadgroupwidget.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeView>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using scenerun::collectTexts;
using scenerun::runScenes;

// The size a tab asks for, its text whole; the tab bar keeps it to itself.
struct TabSizeHint : QTabBar
{
    static QSize (QTabBar::*member())(int) const { return &TabSizeHint::tabSizeHint; }
};

// What the window shows as its picture is taken.
struct Overview
{
    QStringList editorFiles;
    QStringList elidedTabs;
    QStringList projectFiles;
    QString currentGroup;
    int threads = -1;
    // In the overview's coordinates: the process groups and the locals that
    // discs 2 and 4 mark, and the locals' values they must leave readable.
    QRect groups;
    QRect locals;
    QList<QRect> values;
    QList<int> shownLines;
    // The Evaluate pane that disc 5 marks: each expression as "name=value"
    // with its value cell whole in the pane, and where those values are.
    QStringList evaluated;
    QList<QRect> evaluatedValues;
    QSize size;

    void note(MainWindow *main, KIVMainGUI *gui)
    {
        size = main->size();
        editorFiles.clear();
        if (EditorManager *editors = gui->getEditorManager()) {
            for (CodeEditor *editor : editors->getAllEditors())
                editorFiles << editor->getDebugPath();
        }
        // The lines the editor shows whole.
        if (KIVCodeEditor *editor = gui->getActiveKIVEditor(); editor && editor->isVisible()) {
            QPlainTextEdit *text = editor->getBaseEditor();
            const QRect view = text->viewport()->rect();
            shownLines.clear();
            for (QTextBlock block = text->document()->firstBlock(); block.isValid();
                 block = block.next()) {
                const QRect line = text->cursorRect(QTextCursor(block));
                if (view.contains(line))
                    shownLines << block.blockNumber() + 1;
            }
        }
        // The dock tabs are the tab bars the window lays out itself.
        elidedTabs.clear();
        for (QTabBar *bar : main->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
            // One the window keeps unused lies outside it.
            if (!bar->isVisible() || !main->rect().contains(bar->geometry()))
                continue;
            for (int tab = 0; tab < bar->count(); ++tab) {
                if (bar->tabRect(tab).width() < (bar->*TabSizeHint::member())(tab).width())
                    elidedTabs << bar->tabText(tab);
            }
        }
        projectFiles.clear();
        if (ProjectFiles *files = gui->getProjectFiles())
            collectTexts(files->getTreeView()->model(), QModelIndex(), &projectFiles);
        if (auto *box = main->findChild<QComboBox *>(QStringLiteral("group_selector")))
            currentGroup = box->currentText();
        if (auto *strip = main->findChild<ThreadGroupWidget *>())
            threads = strip->mainRow() ? int(strip->mainRow()->getItems().storedSize()) : 0;
        const auto inOverview = [main](const QWidget *widget, const QRect &rect) {
            return QRect(Screenshots::overviewPoint(main, widget->mapTo(main, rect.topLeft())),
                         Screenshots::overviewPoint(main, widget->mapTo(main, rect.bottomRight())));
        };
        // The value's icon and its text from the cell's left edge.
        const auto valueText = [&inOverview](const QTreeView *view, const QModelIndex &value) {
            const QRect cell = view->visualRect(value);
            const int width = cell.height()
                + view->fontMetrics().horizontalAdvance(value.data().toString()) + 6;
            return inOverview(view->viewport(), QRect(cell.topLeft(), QSize(width, cell.height())));
        };
        evaluated.clear();
        evaluatedValues.clear();
        if (KIVEvaluateView *view = gui->getEvaluateView(); view && view->isVisible()) {
            const QAbstractItemModel *model = static_cast<QTreeView *>(view)->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex value = model->index(row, 1);
                if (!view->viewport()->rect().contains(view->visualRect(value)))
                    continue;
                evaluated << model->index(row, 0).data().toString() + QLatin1Char('=')
                        + value.data().toString();
                evaluatedValues << valueText(view, value);
            }
        }
        if (KIVGroupDockWindow *dock = gui->getGroupDockWindow();
            dock && dock->isVisible()
            && main->rect().contains(QRect(dock->mapTo(main, QPoint(0, 0)), dock->size())))
            groups = inOverview(dock, dock->rect());
        // Not while the window puts its docks back: the view then passes
        // through places outside it.
        KIVLocalsView *view = gui->getLocalsView();
        if (view && view->isVisible()
            && main->rect().contains(QRect(view->mapTo(main, QPoint(0, 0)), view->size()))) {
            locals = inOverview(view, view->rect());
            values.clear();
            const QAbstractItemModel *model = static_cast<QTreeView *>(view)->model();
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex value = model->index(row, 1);
                if (value.data().toString().isEmpty()
                    || !view->viewport()->rect().intersects(view->visualRect(value)))
                    continue;
                values << valueText(view, value);
            }
        }
    }
};

bool isDark(const QColor &colour)
{
    return colour.red() < 70 && colour.green() < 70 && colour.blue() < 70;
}

// Whether a square of dark pixels as large as a disc's middle lies within
// the rectangle: text strokes are never so thick.
bool holdsDisc(const QImage &picture, const QRect &area, int side)
{
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y + side <= inside.bottom() + 1; ++y) {
        for (int x = inside.left(); x + side <= inside.right() + 1; ++x) {
            bool dark = true;
            for (int dy = 0; dark && dy < side; dy += 2) {
                for (int dx = 0; dark && dx < side; dx += 2)
                    dark = isDark(picture.pixelColor(x + dx, y + dy));
            }
            if (dark)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_MainWindowScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void overview();
    void markedLines();
    void missingExampleFailsTheScene();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_MainWindowScene::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_MainWindowScene::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_MainWindowScene::overview()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    Overview shown;

    // Noted until the picture is written: its grab paints the window as the
    // picture shows it, before the scene gives its state back.
    QCOMPARE(runScenes(script, QStringLiteral("mainWindow"), nullptr,
                       scenerun::untilWritten(QStringLiteral("kiv_main_window.png"),
                                              [&] { shown.note(main, window.logic); })),
             0);
    // At the scene's size, at least the one it asks for.
    QVERIFY2(shown.size.width() >= 1280 && shown.size.height() >= 960,
             qPrintable(QStringLiteral("%1x%2").arg(shown.size.width()).arg(shown.size.height())));

    // One tab of the example, under the path its session reports.
    QCOMPARE(shown.editorFiles, QStringList {QStringLiteral("/home/user/kiv/examples/hello.c")});
    QVERIFY2(shown.elidedTabs.isEmpty(), qPrintable(shown.elidedTabs.join(QLatin1String(", "))));
    // Project Files lists the example.
    QVERIFY2(shown.projectFiles.contains(QStringLiteral("hello.c")),
             qPrintable(shown.projectFiles.join(QLatin1String(", "))));
    // In the examples folder of the installation, at the path the tests'
    // shared one has in every run, not below a folder of this test's or of
    // the checkout's.
    const QString examples = DebuggerWindow::sharedTree() + QStringLiteral("/examples");
    QVERIFY2(shown.projectFiles.contains(examples),
             qPrintable(shown.projectFiles.join(QLatin1String(", "))));
    QCOMPARE(shown.currentGroup, QStringLiteral("All"));
    QCOMPARE(shown.threads, 1);

    // Both highlighted lines in view.
    for (int line : KIVScreenshots::overviewLineHighlights().keys())
        QVERIFY2(shown.shownLines.contains(line), qPrintable(QString::number(line)));

    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_main_window.png")});
    const QImage picture(mWork.filePath(QStringLiteral("kiv_main_window.png")));
    QCOMPARE(picture.width(), 800);
    const int r = 2 * QFontMetrics(QFont(QStringLiteral("Sans"), 14, 75)).height() / 3;
    // Discs 2 and 4 stand in the process groups and the locals, off the
    // locals' values.
    QVERIFY(shown.groups.isValid() && shown.locals.isValid());
    QVERIFY(holdsDisc(picture, shown.groups, r / 2));
    QVERIFY2(holdsDisc(picture, shown.locals, r / 2),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(shown.locals.x())
                            .arg(shown.locals.y())
                            .arg(shown.locals.width())
                            .arg(shown.locals.height())));
    QVERIFY(!shown.values.isEmpty());
    // The expressions evaluated in process 1, the scene's, as the Locals
    // show its variables; disc 5 off their values.
    QCOMPARE(shown.evaluated,
             QStringList({QStringLiteral("bigArray[3]=80003"), QStringLiteral("my_rank=1"),
                          QStringLiteral("x + y=10012")}));
    for (const QRect &text : shown.values + shown.evaluatedValues)
        QVERIFY2(!holdsDisc(picture, text, r / 2),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(text.x())
                                .arg(text.y())
                                .arg(text.width())
                                .arg(text.height())));
    const QPoint points[] = {{360, 38}, {570, 200}, {700, 510}, {90, 510}, {90, 370}, {90, 160}};
    for (const QPoint &point : points) {
        QVERIFY2(isDark(picture.pixelColor(point.x() - r + 3, point.y())),
                 qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        QVERIFY(isDark(picture.pixelColor(point.x() + r - 3, point.y())));
    }

    // Back as it was, but for the title (a size above the window's smallest).
    QCOMPARE(main->size(), window.startSize);
    QCOMPARE(main->windowTitle(), QStringLiteral("%1 - %2 %3")
                                      .arg(DebuggerTool::instance()->getFriendlyName(),
                                           QLatin1String(Branding::SuiteName), sc_version()));
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QVERIFY(!window.logic->canKillSession());
    // The group box and the threads strip empty again.
    auto *box = main->findChild<QComboBox *>(QStringLiteral("group_selector"));
    QVERIFY(box);
    QCOMPARE(box->count(), 0);
    auto *strip = main->findChild<ThreadGroupWidget *>();
    QVERIFY(strip && strip->mainRow());
    QVERIFY(strip->mainRow()->getItems().isEmpty());
}

void tst_MainWindowScene::markedLines()
{
    const QHash<int, QColor> lines = KIVScreenshots::overviewLineHighlights();
    QCOMPARE(lines.size(), 2);
    const QColor group = getKIVColor(1);
    QCOMPARE(lines.value(141), group);
    QCOMPARE(lines.value(148), QColor((group.red() + 384) / 3, (group.green() + 384) / 3,
                                      (group.blue() + 384) / 3));
}

void tst_MainWindowScene::missingExampleFailsTheScene()
{
    QTemporaryDir empty;
    DebuggerWindow window(empty.path());
    MainWindow *main = MainWindow::getWindow();
    main->resize(1300, 1000);
    main->show();
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    QCOMPARE(runScenes(script, QStringLiteral("mainWindow"), &messages), 1);
    bool named = false;
    for (const QString &message : messages)
        named = named || message.startsWith(QLatin1String("Screenshot scene mainWindow failed: "));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList());
    // The guards that were made put everything back.
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(main->size(), QSize(1300, 1000));
}

QTEST_MAIN(tst_MainWindowScene)
#include "tst_mainwindowscene.moc"
