// The pictures of the variable dialogs and panels, made by the real
// controller in a coroutine in a fresh working directory, what the panels
// showed and what the scenes leave.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/variablemodel.h"
#include "debuggerwindow.h"
#include "screenshots/docktitle.h"
#include "scenerun.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::recordFirstRows;
using scenerun::runScenes;

namespace {

// Searches all descendants of the main window, so that window must exist already. Null when no
// dock has the name, which the tests check before they use the dock.
QDockWidget *dockNamed(const QString &name)
{
    return MainWindow::getWindow()->findChild<QDockWidget *>(name);
}

// Records the view's rows once filled, and each cell the view shows
// narrower than its text (or behind a scroll bar) while the rows are there;
// "never shown" stays in the list when the view never showed its rows.
std::function<void()> watchShownWhole(QTreeView *view, QStringList *rows, QStringList *cut)
{
    // The returned function may be called after the view is gone, so it holds a guarded pointer
    // that turns null by itself. The two lists are plain pointers: the caller must keep them alive
    // as long as the function is in use.
    QPointer<QTreeView> guarded(view);
    // The recorder is given the model the view has now, while the cells below are measured against
    // the model it has at each call. Both agree as long as the view keeps its model.
    const std::function<void()> record = recordFirstRows(view->model(), rows);
    return [guarded, record, cut] {
        record();
        // Leaving here keeps "never shown" in the list, so a caller that put it there and expects
        // an empty list fails when the view stayed hidden or empty.
        if (!guarded || !guarded->isVisible() || guarded->model()->rowCount() == 0)
            return;
        cut->removeAll(QStringLiteral("never shown"));
        const QAbstractItemModel *model = guarded->model();
        if (guarded->horizontalScrollBar()->isVisible() && !cut->contains(QLatin1String("scroll")))
            cut->append(QStringLiteral("scroll"));
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QRect shown = guarded->visualRect(index);
                const int needed = guarded->sizeHintForIndex(index).width();
                const QString text = index.data().toString();
                // QRect::right() is the last pixel inside the cell, hence the >=. In a viewport
                // 200 wide, a cell from 100 that is 100 wide ends at 199 and fits; one pixel more
                // ends at 200 and is outside.
                const bool outside = shown.right() >= guarded->viewport()->width()
                        || shown.bottom() >= guarded->viewport()->height();
                // One missing pixel is tolerated: a cell 79 wide that needs 80 passes, one of 78
                // is noted. The function can run many times during a scene, so a text already in
                // the list is not added again.
                if (!text.isEmpty() && (outside || shown.width() + 1 < needed)
                    && !cut->contains(text))
                    cut->append(text);
            }
        }
    };
}

// Until the picture is written, how far the dock reaches below its variable
// tree: the room under the tree's frame that the picture shows.
std::function<void()> watchBelowTree(QDockWidget *dock, QTreeView *view, const QString &picture,
                                     int *below)
{
    QPointer<QDockWidget> guardedDock(dock);
    QPointer<QTreeView> guardedView(view);
    // Each call overwrites the last measure, so the one that stays is the last before the picture
    // was written. With a dock 230 high and a tree 200 high that starts at 20, the tree ends at
    // 220 and 10 remains. The value is left alone while the tree is hidden, so callers start with
    // -1 to tell "never measured" from 0. The dock must be an ancestor of the tree for mapTo().
    return scenerun::untilWritten(picture, [guardedDock, guardedView, below] {
        if (guardedDock && guardedView && guardedView->isVisible())
            *below = guardedDock->height()
                - guardedView->mapTo(guardedDock, QPoint(0, guardedView->height())).y();
    });
}

// The rows the tree shows, the cells it cuts and the room below it, as the
// picture shows them: what the scene puts back afterwards is not pictured.
// The dock's title is noted in cut when its title bar shortens it.
std::function<void()> watchPictured(const QString &picture, QDockWidget *dock, QTreeView *view,
                                    QStringList *rows, QStringList *cut, int *below)
{
    QPointer<QDockWidget> guardedDock(dock);
    // The two watchers are built once and kept inside the function, since the row recorder has to
    // remember between calls what it has seen. The lists and the number are still the caller's and
    // are written through their pointers. A shortened title goes into the same list as the cut
    // cells, so one comparison with an empty list covers both.
    return scenerun::untilWritten(picture,
                                  [shown = watchShownWhole(view, rows, cut),
                                   room = watchBelowTree(dock, view, picture, below), guardedDock,
                                   cut] {
                                      shown();
                                      room();
                                      const QString title = guardedDock
                                          ? docktitle::cutTitle(guardedDock)
                                          : QString();
                                      if (!title.isEmpty() && !cut->contains(title))
                                          cut->append(title);
                                  });
}

} // namespace

// Each test notes the state of the window, dock or view before its scene, watches the panels while
// the scene runs, and afterwards compares both the picture and the state left behind. The watching
// is needed because the scenes empty the views again before runScenes() returns.
class tst_VariableScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogs_data();
    void dialogs();
    void arrays_data();
    void arrays();
    void complexNumbers();
    void expressions();
    void missingDockFailsTheScene();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_VariableScenes::init()
{
    // Pictures are written under relative names; from here on they land in the temporary
    // directory, where the tests look for them by full path.
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_VariableScenes::cleanup()
{
    // Runs after each data row too. Several tests compare the whole list of files in the
    // directory, so a picture left by an earlier row would make them fail.
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_VariableScenes::dialogs_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("editType") << "editType"
                              << "kiv_edit_type_window.png";
    QTest::newRow("editValue") << "editValue"
                               << "kiv_edit_variables.png";
    QTest::newRow("viewAsVector") << "viewAsVector"
                                  << "kiv_view_as_vector.png";
}

void tst_VariableScenes::dialogs()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // Counted after the main window is shown, so that what the scene adds and fails to remove is
    // the only difference later.
    const int topLevels = QApplication::topLevelWidgets().size();

    QCOMPARE(runScenes(script, scene), 0);

    // Compares the whole directory and not just the one file: a scene that writes a second picture
    // fails as well.
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // The made-up frame's border and title bar.
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(49, 76, 102));
    QCOMPARE(QColor(picture.pixel(2, 3)), QColor(85, 152, 215));
    // Nothing of the made-up session or the dialog is left.
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    // Retried for a while, because Qt may delete a closed dialog only once the event loop runs
    // again.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), topLevels);
    QCOMPARE(main->size(), window.startSize);
}

void tst_VariableScenes::arrays_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    // One line for each row of the tree, as name=value, with two spaces for each level. Indices
    // count from 0 and the value is the product of both indices plus one: [3] and [2] give 4 * 3 =
    // 12. Five rows of three make 1 + 5 * 4 = 21 lines.
    QTest::newRow("C") << "twoDArrayC"
                       << "kiv_2d_array_c.png"
                       << QStringList {"array=",     "  [0]=", "    [0]=1", "    [1]=2",
                                       "    [2]=3",  "  [1]=", "    [0]=2", "    [1]=4",
                                       "    [2]=6",  "  [2]=", "    [0]=3", "    [1]=6",
                                       "    [2]=9",  "  [3]=", "    [0]=4", "    [1]=8",
                                       "    [2]=12", "  [4]=", "    [0]=5", "    [1]=10",
                                       "    [2]=15"};
    // Indices count from 1 here, so the value is the plain product: [3] and [5] give 15. Three
    // groups of five make 1 + 3 * 6 = 19 lines.
    QTest::newRow("Fortran") << "twoDArrayFortran"
                             << "kiv_2d_array_fortran.png"
                             << QStringList {"twodee=",    "  [1]=",     "    [1]=1", "    [2]=2",
                                             "    [3]=3",  "    [4]=4",  "    [5]=5", "  [2]=",
                                             "    [1]=2",  "    [2]=4",  "    [3]=6", "    [4]=8",
                                             "    [5]=10", "  [3]=",     "    [1]=3", "    [2]=6",
                                             "    [3]=9",  "    [4]=12", "    [5]=15"};
}

void tst_VariableScenes::arrays()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = dockNamed(QStringLiteral("CurrentLineDockWidget"));
    QVERIFY(dock);
    KIVCurrentLineView *view = window.logic->getCurrentLineView();
    QVERIFY(view);
    // Noted before the scene, which may enable the dock and the view for its picture; both must be
    // back as they were afterwards.
    const bool dockEnabled = dock->isEnabled();
    const bool viewEnabled = view->isEnabled();
    KIVScreenshots script(main, window.logic);
    QStringList shown;
    // The dock's size until its picture is written, so as it is grabbed.
    QSize pictured;
    // The dock's title as its title bar showed it in the picture.
    QString cutTitle;
    const auto firstRows = recordFirstRows(view->model(), &shown);
    // Stays -1 if the tree is never visible before the picture is written, so the comparison with
    // 0 cannot pass unmeasured.
    int belowTree = -1;
    const auto below = watchBelowTree(dock, view, mWork.filePath(file), &belowTree);

    QCOMPARE(runScenes(script, scene, nullptr,
                       [&] {
                           firstRows();
                           below();
                           // Stops at the first call that finds the file: after that the scene
                           // gives the window its old size back, and the dock's size would no
                           // longer be that of the picture.
                           if (!QFileInfo::exists(mWork.filePath(file))) {
                               pictured = dock->size();
                               cutTitle = docktitle::cutTitle(dock);
                           }
                       }),
             0);

    QCOMPARE(shown, rows);
    // "Current Line(s)" whole in the title bar, not "Current Lin...".
    QVERIFY2(cutTitle.isEmpty(), qPrintable(cutTitle));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // A dock is no window: not framed.
    QCOMPARE(picture.size(), pictured);
    // The picture ends at the tree's last row, no empty strip below it.
    QCOMPARE(belowTree, 0);
    // The rows compared above were recorded during the scene; by now the scene must have emptied
    // the model again.
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(dock->isEnabled(), dockEnabled);
    QCOMPARE(view->isEnabled(), viewEnabled);
    // The scene gives the window its size back.
    QCOMPARE(main->size(), window.startSize);
}

void tst_VariableScenes::complexNumbers()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = dockNamed(QStringLiteral("mEvaluateDock"));
    QVERIFY(dock);
    KIVEvaluateView *view = window.logic->getEvaluateView();
    QVERIFY(view);
    const bool dockEnabled = dock->isEnabled();
    // The maximum size of the dock's content is noted because a scene may limit it to fit the
    // panel to its rows. A limit left in place would keep the panel small for the rest of the
    // session.
    const QSize panelMaximum = dock->widget()->maximumSize();
    KIVScreenshots script(main, window.logic);
    QStringList shown;
    // The entry is taken out only when the view is seen visible with rows, so the empty list
    // expected below proves both that the rows were shown and that none was cut.
    QStringList cut {QStringLiteral("never shown")};

    int belowTree = -1;
    QCOMPARE(runScenes(script, QStringLiteral("complexNumbersFortran"), nullptr,
                       watchPictured(mWork.filePath(QStringLiteral("kiv_complex_numbers_fortran.png")), dock, view,
                                     &shown, &cut, &belowTree)),
             0);

    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces. The rows have no indentation, so they are three
    // separate expressions and not one with two members.
    QCOMPARE(shown, (QStringList {"c=(3,4)", "c(1)=3", "c(2)=4"}));
    const QImage picture(mWork.filePath(QStringLiteral("kiv_complex_numbers_fortran.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(cut, QStringList());
    QCOMPARE(belowTree, 0);
    QCOMPARE(dock->isEnabled(), dockEnabled);
    QCOMPARE(dock->widget()->maximumSize(), panelMaximum);
}

void tst_VariableScenes::expressions()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = dockNamed(QStringLiteral("mEvaluateDock"));
    KIVEvaluateView *view = window.logic->getEvaluateView();
    QVERIFY(dock && view);
    const QSize panelMaximum = dock->widget()->maximumSize();
    KIVScreenshots script(main, window.logic);
    QStringList shown;
    QStringList cut {QStringLiteral("never shown")};

    int belowTree = -1;
    QCOMPARE(runScenes(script, QStringLiteral("expressions"), nullptr,
                       watchPictured(mWork.filePath(QStringLiteral("kiv_evaluate_expressions.png")), dock, view,
                                     &shown, &cut, &belowTree)),
             0);

    // Only the number of rows and the start of the first are fixed here, so the made-up values can
    // change without breaking the test. Whether they are readable is checked through the list of
    // cut cells.
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.first().startsWith(QLatin1String("bigArray[3]=")));
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_evaluate_expressions.png"))));
    // Every value reads whole: 80003 is not shown as 8000.
    QCOMPARE(cut, QStringList());
    QCOMPARE(belowTree, 0);
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(dock->widget()->maximumSize(), panelMaximum);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

void tst_VariableScenes::missingDockFailsTheScene()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->show();
    // With its name changed, the dock can no longer be found by the name the scene needs, as if
    // the window had none.
    dockNamed(QStringLiteral("mEvaluateDock"))->setObjectName(QStringLiteral("elsewhere"));
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    // The failing scene comes first on purpose of the check below: the picture of the second one
    // shows that the run goes on after a failure, while the result still reports it.
    QCOMPARE(runScenes(script, QStringLiteral("complexNumbersFortran, editType"), &messages), 1);
    bool named = false;
    // Other messages may be logged as well, so it is enough that one of them names the failed
    // scene.
    for (const QString &message : messages)
        named = named
            || message.startsWith(QLatin1String("Screenshot scene complexNumbersFortran failed: "));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    // The other scene is still taken.
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_edit_type_window.png")});
}

SCENE_TEST_MAIN(tst_VariableScenes)
#include "tst_variablescenes.moc"
