/*
 * Drives the single main window through Qt Test and checks how it hides, restores and forgets
 * docks and tool bars, along with its toggle actions, default size and close veto. A typical test
 * fetches the window with getWindow(), shows it, adds docks through addDock(), runs a
 * hideDockWidgets()/showDockWidgets() cycle and then reads isHidden() on the docks. The window is
 * shared static state, so cleanup() destroys it between tests and docks parented to it go with it.
 * Data-driven tests take their rows from the matching _data() slot.
 */
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/toggleaction.h"

#include <QtTest>

#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Several tests hide or close the window. Qt would otherwise treat the last closed window as a
    // request to quit the application while later tests still have to run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    // Qt Test calls this after each test function and after each data row, so no dock, recorded
    // choice or tool bar leaks into the next getWindow().
    void cleanup() { MainWindow::destroyWindow(); }

    void defaultSize_data();
    void defaultSize();
    void oneWindow();
    void untouchedDockComesBack();
    void closedDockStaysClosed();
    void requestWhileHiddenWaitsForShow();
    void tabbedDockStaysWanted();
    void toolBarsFollowTheDocks();
    void destroyedDockIsForgotten();
    void clearEmptiesTheWindow();
    void cancelCloseVetoesOneClose();
    void popupMenuFollowsDockEnabled();

    void toggleActionShowsAndHides();
    void toggleActionText_data();
    void toggleActionText();
    void multiToggleStartsOnVisibleDock_data();
    void multiToggleStartsOnVisibleDock();
    void multiToggleDisabledRestoresDefaultText();
    void multiToggleWithoutDockReachesNone();
    void noMinSizeTextEditShrinks();

private:
    // The window is the dock's parent and owns it, so callers hold a plain pointer. The title
    // doubles as object name and label text, which lets tests look a dock up by its title.
    QDockWidget *addDock(MainWindow *window, const QString &title,
                         Qt::DockWidgetArea area = Qt::LeftDockWidgetArea)
    {
        auto *dock = new QDockWidget(title, window);
        dock->setObjectName(title);
        dock->setWidget(new QLabel(title));
        window->addDockWidget(area, dock);
        // A shown window shows a new dock from the event loop.
        QCoreApplication::processEvents();
        return dock;
    }
};

void TestMainWindow::defaultSize_data()
{
    QTest::addColumn<QSize>("base");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("expected");
    // The expected size is three quarters of the screen: 1440 * 0.75 = 1080 and 900 * 0.75 = 675,
    // both above the 900x600 floor.
    QTest::newRow("large screen") << QSize(100, 100) << QSize(1440, 900) << QSize(1080, 675);
    // Three quarters of 1024x768 is 768x576, which is below the floor in both directions, so
    // 900x600 wins.
    QTest::newRow("small screen") << QSize(100, 100) << QSize(1024, 768) << QSize(900, 600);
    // Each dimension is the largest of the candidates: 1500 beats 900 and 768, and 700 beats 600
    // and 576.
    QTest::newRow("larger base") << QSize(1500, 700) << QSize(1024, 768) << QSize(1500, 700);
    // 1342 * 0.75 = 1006.5 and 1002 * 0.75 = 751.5. Both must round up to 1007 and 752, so
    // truncating integer arithmetic would fail here.
    QTest::newRow("halves round away") << QSize(0, 0) << QSize(1342, 1002) << QSize(1007, 752);
    // A default-constructed QSize is -1x-1, so an invalid screen must fall back to the floor and
    // not produce a negative size.
    QTest::newRow("no screen") << QSize(0, 0) << QSize() << QSize(900, 600);
}

void TestMainWindow::defaultSize()
{
    QFETCH(QSize, base);
    QFETCH(QSize, screen);
    QFETCH(QSize, expected);
    QCOMPARE(MainWindow::defaultSize(base, screen), expected);
}

void TestMainWindow::oneWindow()
{
    MainWindow *window = MainWindow::getWindow();
    QCOMPARE(MainWindow::getWindow(), window);
    QVERIFY(window->menuBar());
    const QSize hint = window->sizeHint();
    QVERIFY(hint.width() >= 900 && hint.height() >= 600);
}

void TestMainWindow::untouchedDockComesBack()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *dock = addDock(window, "Locals");
    window->hideDockWidgets();
    QVERIFY(dock->isHidden());
    window->showDockWidgets();
    QVERIFY(!dock->isHidden());
}

void TestMainWindow::closedDockStaysClosed()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *open = addDock(window, "Open");
    QDockWidget *closed = addDock(window, "Closed");
    // Closing goes through the dock itself, not through setDockWidgetVisible(), so the window has
    // to notice the user's choice on its own.
    closed->close();
    QVERIFY(!window->isDockWidgetWanted(closed));
    // The second round shows that the first hide and restore did not overwrite the recorded
    // choices: the open dock must not be recorded as closed because the window hid it, nor the
    // closed one as open.
    for (int round = 0; round < 2; ++round) {
        window->hideDockWidgets();
        QVERIFY(open->isHidden());
        window->showDockWidgets();
        QVERIFY(!open->isHidden());
        QVERIFY(closed->isHidden());
    }
}

void TestMainWindow::requestWhileHiddenWaitsForShow()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *dock = addDock(window, "Later");
    window->setDockWidgetVisible(dock, false);
    window->hideDockWidgets();
    // While the docks are hidden as a group, a request only updates what is wanted. The dock stays
    // hidden until showDockWidgets() applies it, and it replaces the earlier request for false.
    window->setDockWidgetVisible(dock, true);
    QVERIFY(dock->isHidden());
    window->showDockWidgets();
    QVERIFY(!dock->isHidden());
    QVERIFY(!window->areDocksHidden());
}

void TestMainWindow::tabbedDockStaysWanted()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *front = addDock(window, "Front");
    // This dock is built by hand because addDock() would give it a place of its own, while here it
    // must enter the window as a tab behind the front dock.
    auto *back = new QDockWidget(QStringLiteral("Back"), window);
    back->setWidget(new QLabel("back"));
    window->tabifyDockWidget(front, back);
    front->raise();
    QCoreApplication::processEvents();
    // A dock behind another tab is not visible on screen, yet isHidden() is false for it. Qt also
    // reports such a dock through visibilityChanged(false), which must not be mistaken for the
    // user closing it.
    QVERIFY(window->isDockWidgetWanted(back) || !back->isHidden());
    window->hideDockWidgets();
    window->showDockWidgets();
    QVERIFY(!back->isHidden());
}

void TestMainWindow::toolBarsFollowTheDocks()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QToolBar *shown = window->addToolBar(QStringLiteral("Shown"));
    auto *closed = new QToolBar(QStringLiteral("Closed"), window);
    window->addToolBar(closed);
    // This records a choice to keep the tool bar closed, so the restore below has to tell it apart
    // from the one that was hidden only along with the docks.
    window->setToolBarVisible(closed, false);
    window->hideDockWidgets();
    QVERIFY(shown->isHidden());
    window->showDockWidgets();
    QVERIFY(!shown->isHidden());
    QVERIFY(closed->isHidden());
}

void TestMainWindow::destroyedDockIsForgotten()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *stay = addDock(window, "Stay");
    QDockWidget *dock = addDock(window, "Gone");
    window->setDockWidgetVisible(dock, true);
    delete dock;
    // Restoring must not reach the deleted dock (ASan would report it).
    window->hideDockWidgets();
    window->showDockWidgets();
    QVERIFY(!stay->isHidden());
    // The caller owns the menu that createPopupMenu() returns, hence the unique_ptr. The remaining
    // dock gives the menu an entry, and its text is the dock's title.
    std::unique_ptr<QMenu> menu(window->createPopupMenu());
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    QVERIFY(texts.contains(QStringLiteral("Stay")));
    QVERIFY(!texts.contains(QStringLiteral("Gone")));
}

void TestMainWindow::clearEmptiesTheWindow()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    window->menuBar()->addMenu(QStringLiteral("&File"));
    // QPointer turns null when its object is deleted, so the checks after clear() can tell deleted
    // widgets from surviving ones without touching freed memory.
    QPointer<QMenuBar> oldBar = window->menuBar();
    QPointer<QLabel> central = new QLabel("central");
    window->setCentralWidget(central);
    QPointer<QDockWidget> dock = addDock(window, "Dock");
    QPointer<QDialog> dialog = new QDialog(window);
    QPointer<QToolBar> toolBar = window->addToolBar(QStringLiteral("Tools"));
    QPointer<QLabel> permanent = new QLabel("permanent");
    window->statusBar()->addPermanentWidget(permanent);
    window->statusBar()->showMessage(QStringLiteral("busy"));
    window->statusBar()->setSizeGripEnabled(true);

    window->clear();

    QVERIFY(!oldBar);
    // QMainWindow::menuBar() creates a bar on demand, so this call yields a new, empty one after
    // the old bar is gone.
    QVERIFY(window->menuBar()->actions().isEmpty());
    QVERIFY(!central);
    QVERIFY(!dock);
    QVERIFY(!dialog);
    QVERIFY(!permanent);
    // Tool bars are the exception: clear() deletes the docks, dialogs and central widget but
    // leaves this one alive.
    QVERIFY(toolBar);
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
    // The size grip is itself a child widget of the status bar, so removing the permanent widgets
    // must not take it along.
    QVERIFY(window->statusBar()->findChild<QSizeGrip *>());
}

void TestMainWindow::cancelCloseVetoesOneClose()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    bool veto = true;
    int asked = 0;
    // The handler runs synchronously inside close(), which is why cancelClose() can still affect
    // the attempt in progress. A veto covers that attempt only: the first close() is refused, the
    // second asks again and goes through, giving two calls.
    connect(window, &MainWindow::aboutToClose, window, [&] {
        ++asked;
        if (veto)
            window->cancelClose();
    });
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    veto = false;
    QVERIFY(window->close());
    QCOMPARE(asked, 2);
}

void TestMainWindow::popupMenuFollowsDockEnabled()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *enabled = addDock(window, "Enabled");
    QDockWidget *disabled = addDock(window, "Disabled");
    window->setDockWidgetVisible(enabled, true);
    window->setDockWidgetVisible(disabled, true);
    disabled->setEnabled(false);
    // The menu is created before the toggle actions are read, since their enabled state is
    // expected to match the docks once it exists.
    std::unique_ptr<QMenu> menu(window->createPopupMenu());
    QVERIFY(menu);
    QVERIFY(enabled->toggleViewAction()->isEnabled());
    QVERIFY(!disabled->toggleViewAction()->isEnabled());
}

void TestMainWindow::toggleActionShowsAndHides()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *dock = addDock(window, "Toggle");
    // The dock is hidden before the action is built, so the action must pick up its initial
    // unchecked state from the dock.
    dock->hide();
    ToggleAction action(window, dock, true);
    QVERIFY(action.isCheckable());
    QVERIFY(!action.isChecked());
    action.trigger();
    QVERIFY(!dock->isHidden());
    // trigger() flips a checkable action by itself, so update() runs before the check mark is read
    // and the result has to agree with the dock's real state.
    action.update();
    QVERIFY(action.isChecked());
    action.trigger();
    QVERIFY(dock->isHidden());
    action.update();
    QVERIFY(!action.isChecked());
    // MainWindow saw the user's choice through the dock's own signal.
    QVERIFY(!window->isDockWidgetWanted(dock));
}

void TestMainWindow::toggleActionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A null string means no text was given and selects the dock's title, while an empty but
    // non-null string is a deliberate choice and is kept.
    QTest::newRow("null takes the title") << QString() << "Title";
    QTest::newRow("empty stays empty") << QString("") << "";
    QTest::newRow("own text") << QString("Mine") << "Mine";
}

void TestMainWindow::toggleActionText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QDockWidget dock(QStringLiteral("Title"));
    ToggleAction action(nullptr, &dock, text, false);
    QCOMPARE(action.text(), expected);
    QVERIFY(!action.isEnabled());
}

void TestMainWindow::multiToggleStartsOnVisibleDock_data()
{
    QTest::addColumn<bool>("aVisible");
    QTest::addColumn<bool>("bVisible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");
    QTest::newRow("B visible") << false << true << "B" << true;
    // With both docks visible the earlier entry in the list decides, so A is chosen. With neither
    // visible the default text stays and the action is unchecked.
    QTest::newRow("both visible, first name") << true << true << "A" << true;
    QTest::newRow("none visible") << false << false << "Stacks" << false;
}

void TestMainWindow::multiToggleStartsOnVisibleDock()
{
    QFETCH(bool, aVisible);
    QFETCH(bool, bVisible);
    QFETCH(QString, text);
    QFETCH(bool, checked);
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *a = addDock(window, "A");
    QDockWidget *b = addDock(window, "B");
    // Visibility has to be settled before the action is constructed, because the starting dock is
    // chosen at that point.
    a->setVisible(aVisible);
    b->setVisible(bVisible);
    MultiWidgetToggleAction action(window, {{"A", a}, {"B", b}}, "Stacks", true);
    QCOMPARE(action.text(), text);
    QCOMPARE(action.isChecked(), checked);
}

void TestMainWindow::multiToggleDisabledRestoresDefaultText()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *a = addDock(window, "A");
    MultiWidgetToggleAction action(window, {{"A", a}}, "Stacks", true);
    action.switchTo("A");
    QCOMPARE(action.text(), QStringLiteral("A"));
    action.trigger();
    QVERIFY(a->isHidden());
    action.trigger();
    QVERIFY(!a->isHidden());
    // Dock A is visible again here, so the unchecked state and the default text come from the
    // action being disabled, not from the dock.
    action.setEnabled(false);
    action.update();
    QCOMPARE(action.text(), QStringLiteral("Stacks"));
    QVERIFY(!action.isChecked());
}

void TestMainWindow::multiToggleWithoutDockReachesNone()
{
    MainWindow *window = MainWindow::getWindow();
    window->show();
    QDockWidget *a = addDock(window, "A");
    a->hide();
    MultiWidgetToggleAction action(window, {{"A", a}}, "Stacks", true);
    QVERIFY(!action.currentDock());
    // With no current dock there is nothing to toggle, so the hidden dock A must not be opened as
    // a substitute.
    action.trigger();
    QVERIFY(a->isHidden());
    // An unknown name still becomes the action's text, but it resolves to no dock. The following
    // trigger() and update() must therefore end unchecked.
    action.switchTo("missing");
    QCOMPARE(action.text(), QStringLiteral("missing"));
    QVERIFY(!action.currentDock());
    action.trigger();
    action.update();
    QVERIFY(!action.isChecked());
    // A dock deleted while current is not reached either.
    action.switchTo("A");
    delete a;
    action.trigger();
    action.update();
    QVERIFY(!action.isChecked());
}

void TestMainWindow::noMinSizeTextEditShrinks()
{
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    // Layout margins would be added to the minimum size, and the comparison with 50x50 would then
    // fail.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new NoMinSizeTextEdit;
    layout->addWidget(edit);
    QCOMPARE(edit->sizeHint(), QSize(200, 100));
    QCOMPARE(edit->minimumSizeHint(), QSize(50, 50));
    QCOMPARE(layout->minimumSize(), QSize(50, 50));
    // The holder is shrunk to exactly the minimum, well below the 200x100 size hint, to show that
    // the hint does not hold the editor open.
    holder.resize(50, 50);
    holder.show();
    QCoreApplication::processEvents();
    QCOMPARE(edit->size(), QSize(50, 50));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
