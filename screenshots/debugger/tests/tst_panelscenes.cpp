// The pictures of single panels of the debugger window: locals, stack,
// the process controls in assembly mode, the file-edited banner and the raw
// command, and what each leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablemodel.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using scenerun::recordFirstRows;
using scenerun::runScenes;

namespace {

QDockWidget *dockNamed(const QString &name)
{
    return MainWindow::getWindow()->findChild<QDockWidget *>(name);
}

bool isFrame(const QImage &picture)
{
    return QColor(picture.pixel(0, 0)) == QColor(49, 76, 102)
        && QColor(picture.pixel(2, 3)) == QColor(85, 152, 215);
}

} // namespace

class tst_PanelScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stackTwice();
    void locals();
    void assemblyMode();
    void fileEditedBanner();
    void bannerWithoutExample();
    void rawCommand_data();
    void rawCommand();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_PanelScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_PanelScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_PanelScenes::stackTwice()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    StackArgsListView *list = window.logic->getStackView();
    QDockWidget *dock = dockNamed(QStringLiteral("StackDockWidget"));
    QVERIFY(list && dock);

    // A second run pictures the same ten frames, each once.
    QList<QSize> fitted;
    const auto watch = [&] {
        if (list->topLevelItemCount() != 10 || !dock->isVisible())
            return;
        for (int row = 0; row < 10; ++row) {
            QTreeWidgetItem *item = list->topLevelItem(row);
            const QRect rect = list->visualItemRect(item);
            const int textWidth = list->fontMetrics().horizontalAdvance(item->text(0)) + 4;
            if (rect.top() < 0 || rect.bottom() >= list->viewport()->height()
                || rect.left() + textWidth > list->viewport()->width())
                return;
        }
        fitted.append(dock->size());
    };
    // How much the capture scaled the picture to the guide's width.
    double scale = 0.0;
    Screenshots::setPictureWatch([&scale](const QString &, const QSize &, double saved) {
        scale = saved;
    });
    const auto unwatch = qScopeGuard([] { Screenshots::setPictureWatch({}); });
    const QString picture = mWork.filePath(QStringLiteral("kiv_stacks_tab.png"));
    for (int run = 0; run < 2; ++run) {
        QFile::remove(picture);
        // The frames as the picture shows them.
        QStringList frames;
        const auto shown = scenerun::untilWritten(picture, [&] {
            watch();
            frames.clear();
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                frames << list->topLevelItem(row)->text(0);
        });
        QCOMPARE(runScenes(script, QStringLiteral("stackTab"), nullptr, shown), 0);
        QCOMPARE(frames.size(), 10);
        QVERIFY(frames.first().startsWith(QLatin1String("#9  0x0000000000400d91 in main")));
        QVERIFY(frames.last().startsWith(QLatin1String("#0  ")));
        QVERIFY(frames.last().contains(QLatin1String("epoll_wait")));
        // The made-up frames go with the scene.
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    const QImage taken(picture);
    QVERIFY(!taken.isNull());
    QVERIFY(taken.width() <= Screenshots::pageWidth);
    // Its text no smaller than the program's own at three quarters.
    QVERIFY2(scale >= 0.75, qPrintable(QString::number(scale)));
    QVERIFY(!isFrame(taken));
    // At the dock's size in the picture, every frame's row and text lay
    // inside the list: no row or text cut.
    QVERIFY2(scenerun::takenAtOneOf(taken.size(), fitted),
             qPrintable(QStringLiteral("%1x%2").arg(taken.width()).arg(taken.height())));
}

void tst_PanelScenes::locals()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    KIVLocalsView *view = window.logic->getLocalsView();
    QDockWidget *dock = dockNamed(QStringLiteral("LocalVariableDockWidget"));
    QVERIFY(view && dock);
    QStringList shown;
    // What the view cut, and the dock's height, while it was painted for
    // its picture.
    QStringList cut;
    int panelHeight = 0;
    const std::function<void()> firstRows = recordFirstRows(view->model(), &shown);

    const QString picture = mWork.filePath(QStringLiteral("kiv_locals_tab.png"));
    QCOMPARE(runScenes(script, QStringLiteral("localsTab"), nullptr,
                       [&] {
                           firstRows();
                           // What the scene puts back afterwards is not pictured.
                           if (!view->isVisible() || view->model()->rowCount() == 0
                               || QFileInfo::exists(picture))
                               return;
                           cut = scenerun::cutTexts(view);
                           panelHeight = dock->widget()->height();
                       }),
             0);

    QVERIFY(shown.size() >= 19);
    // Every value the picture shows whole, pointers among them, in a panel
    // of at most 380 pixels.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
    QVERIFY2(panelHeight > 0 && panelHeight <= 380, qPrintable(QString::number(panelHeight)));
    QVERIFY(shown.first().startsWith(QLatin1String("argc=")));
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_locals_tab.png"))));
    QCOMPARE(dock->widget()->maximumHeight(), 380);
    QCOMPARE(view->model()->rowCount(), 0);
    // The panel shows its placeholder again.
    QVERIFY(!view->isVisible());
    QCOMPARE(VProcess::getTotal(), 0);
}

void tst_PanelScenes::assemblyMode()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    KIVGroupDockWindow *controls = window.logic->getGroupDockWindow();
    QVERIFY(controls);

    QCOMPARE(runScenes(script, QStringLiteral("assemblyModeButton")), 0);

    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_assembly_debug_mode_button.png"))));
    // Out of assembly mode again, the Locals pane shown: the scenes after
    // it picture the tool bar and the pane as a session starts them.
    QVERIFY(!controls->inAssemblyMode());
    QAction *action = controls->findChild<QAction *>(QStringLiteral("assemblymode"));
    QVERIFY(action && !action->isChecked());
    QVERIFY(!window.logic->getLocalsView()->isHidden());
    QCOMPARE(VProcess::getTotal(), 0);
}

void tst_PanelScenes::fileEditedBanner()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);

    QCOMPARE(runScenes(script, QStringLiteral("fileEditedBanner")), 0);

    const QImage picture(mWork.filePath(QStringLiteral("kiv_lum_file_edited_warning.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(!isFrame(picture));
    // The bar alone: far lower than an editor.
    QVERIFY(picture.height() < 100);
    // At its own width, not at the editor's.
    QVERIFY(picture.width() < main->width() / 2);
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
}

void tst_PanelScenes::bannerWithoutExample()
{
    QTemporaryDir empty;
    DebuggerWindow window(empty.path());
    MainWindow *main = window.show();
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    QCOMPARE(runScenes(script, QStringLiteral("fileEditedBanner, rawCommand"), &messages), 1);
    bool named = false;
    for (const QString &message : messages)
        named = named
            || message.startsWith(QLatin1String("Screenshot scene fileEditedBanner failed: "));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    // The other scene is still taken.
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_raw_command.png")});
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
}

namespace {

// Whether the output shows "hello.c:84" within one line of its wrapped text.
bool locationOnOneLine(KIVRawCommand *dock)
{
    auto *edit = dock->findChild<QPlainTextEdit *>();
    if (!edit)
        return false;
    const QString location = QStringLiteral("hello.c:84");
    const QTextBlock block = edit->document()->find(location).block();
    const int at = block.text().indexOf(location);
    if (!block.isValid() || at < 0)
        return false;
    // Lays the block out at the edit's width, as the picture shows it.
    edit->document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QTextLine first = layout->lineForTextPosition(at);
    const QTextLine last = layout->lineForTextPosition(at + location.size() - 1);
    return first.isValid() && last.isValid() && first.lineNumber() == last.lineNumber();
}

} // namespace

void tst_PanelScenes::rawCommand_data()
{
    QTest::addColumn<QString>("scenes");
    QTest::newRow("alone") << "rawCommand";
    // A dialog scene whose window closes leaves no window active.
    QTest::newRow("after a dialog") << "editType, rawCommand";
}

void tst_PanelScenes::rawCommand()
{
    QFETCH(QString, scenes);
    DebuggerWindow window;
    MainWindow *main = window.show();
    KIVScreenshots script(main, window.logic);
    QString output;
    bool locationWhole = false;
    bool commandFocused = false;
    bool cursorDrawn = false;
    const QString picture = mWork.filePath(QStringLiteral("kiv_raw_command.png"));
    const int flashTime = QApplication::cursorFlashTime();
    QElapsedTimer timer;
    timer.start();

    QCOMPARE(runScenes(script, scenes, nullptr,
                       [&] {
                           for (KIVRawCommand *dock : main->findChildren<KIVRawCommand *>()) {
                               if (dock->getOutput().isEmpty())
                                   continue;
                               output = dock->getOutput();
                               locationWhole = locationOnOneLine(dock);
                               auto *box = dock->findChild<QComboBox *>();
                               commandFocused = box && box->hasFocus();
                               // A picture about typing draws the box's
                               // text cursor: as the window was painted for
                               // it.
                               if (!QFileInfo::exists(picture))
                                   cursorDrawn = commandFocused
                                       && !Screenshots::FocusUnshown::active()
                                       && box->style()->pixelMetric(
                                              QStyle::PM_TextCursorWidth, nullptr, box)
                                           > 0;
                           }
                       }),
             0);

    QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(output.contains(QLatin1String("bt\n#0  0x0000000000400d9c in main (argc=1")),
             qPrintable(output));
    // The answer's source location reads whole, not broken across lines.
    QVERIFY(locationWhole);
    // The command box waits for the next command, as after a user's.
    QVERIFY(commandFocused);
    QVERIFY(cursorDrawn);
    // Its cursor, steady in the picture, blinks again.
    QCOMPARE(QApplication::cursorFlashTime(), flashTime);
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_raw_command.png"))));
    QVERIFY(main->findChildren<KIVRawCommand *>().size() <= 1);
    QCOMPARE(VProcess::getTotal(), 0);
}

SCENE_TEST_MAIN(tst_PanelScenes)
#include "tst_panelscenes.moc"
