// The pictures of the find bar, of find in files after a real search, and
// of the files-or-functions dialog with its made-up results, and what each
// leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/editor/findinfilesdialog.h"
#include "common/editor/findinfilesmodel.h"
#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debuggerwindow.h"
#include "platform/texteditor/findsystem.h"
#include "scenerun.h"
#include "screenshots/tests/subjectinpicture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using scenerun::runScenes;

namespace {

bool isFrame(const QImage &picture)
{
    return QColor(picture.pixel(0, 0)) == QColor(49, 76, 102)
        && QColor(picture.pixel(2, 3)) == QColor(85, 152, 215);
}

bool near(const QColor &colour, const QColor &expected)
{
    return qAbs(colour.red() - expected.red()) <= 24
        && qAbs(colour.green() - expected.green()) <= 24
        && qAbs(colour.blue() - expected.blue()) <= 24;
}

// A framed picture scaled down: its edge pixel blends the border with the
// title bar.
bool isScaledFrame(const QImage &picture)
{
    return near(QColor(picture.pixel(0, 0)), QColor(49, 76, 102))
        && near(QColor(picture.pixel(4, 6)), QColor(85, 152, 215));
}

// The top-level widgets but the menus of the main window's panes (a pane
// built as its dock is first shown brings its own): what a scene could
// leave behind.
int windowsBesides(QWidget *main)
{
    int windows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QWidget *owner = widget;
        while (owner && owner != main)
            owner = owner->parentWidget();
        windows += !(owner == main && qobject_cast<QMenu *>(widget));
    }
    return windows;
}

} // namespace

class tst_FindScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findBar();
    void findInFiles_data();
    void findInFiles();
    void filesOrFunctions();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_FindScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_FindScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_FindScenes::findBar()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    TextEditor::FindSystem *findSystem = TextEditor::FindSystem::instance();
    QPointer<QWidget> bar = findSystem->findToolBarWidget();
    QPointer<QWidget> parent = bar->parentWidget();
    KIVScreenshots script(main, window.logic);

    QCOMPARE(runScenes(script, QStringLiteral("find")), 0);

    const QImage picture(mWork.filePath(QStringLiteral("Find.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(!isFrame(picture));
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
    // The bar outlived the editor it was lent to, back in its place, and
    // opens again.
    QVERIFY(bar);
    QCOMPARE(findSystem->findToolBarWidget(), bar.data());
    QCOMPARE(bar->parentWidget(), parent.data());
    findSystem->openFindToolBar(TextEditor::FindSystem::Forward);
    QVERIFY(findSystem->isFindToolBarOpen());
    findSystem->closeFindToolBar();
}

void tst_FindScenes::findInFiles_data()
{
    // The installation the run reads: the tests' shared one, one of its own
    // at a long path (as a build tree or an installation elsewhere may
    // lie), or one without the test program's sources.
    QTest::addColumn<QString>("installation");
    QTest::newRow("sources") << "shared";
    QTest::newRow("sources in a long path") << "long";
    // Nothing to search: the search still ends the wait.
    QTest::newRow("no sources") << "empty";
}

void tst_FindScenes::findInFiles()
{
    QFETCH(QString, installation);
    const bool withSources = installation != QLatin1String("empty");
    QTemporaryDir own;
    QString install = own.path();
    if (installation == QLatin1String("shared")) {
        install = DebuggerWindow::sharedTree();
    } else if (installation == QLatin1String("long")) {
        install = DebuggerWindow::treeAtLongPath(own);
        QVERIFY(!install.isEmpty());
    }
    DebuggerWindow window(install);
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    const int topLevels = windowsBesides(main);
    // The folders of the matches as the picture shows them, and what of
    // the results the dialog cut as it was grabbed.
    QStringList folders;
    QStringList cut;
    const auto note = [&folders, &cut] {
        folders.clear();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<FindInFilesDialog *>(widget);
            const QAbstractItemModel *results = dialog ? dialog->resultsModel() : nullptr;
            for (int row = 0; results && row < results->rowCount(); ++row)
                folders << results->index(row, FindInFilesModel::DirectoryColumn).data().toString();
            if (auto *view = dialog ? dialog->findChild<QTreeView *>() : nullptr;
                view && view->isVisible())
                cut = subjectinpicture::cutOfView(view, dialog);
        }
    };
    // How much the capture scaled the picture to the guide's width.
    double scale = 0.0;
    Screenshots::setPictureWatch([&scale](const QString &, const QSize &, double saved) {
        scale = saved;
    });
    const auto unwatch = qScopeGuard([] { Screenshots::setPictureWatch({}); });

    QCOMPARE(runScenes(script, QStringLiteral("findInFiles"), nullptr,
                       scenerun::untilWritten(QStringLiteral("kiv_find_in_files.png"), note)),
             0);

    const QImage picture(mWork.filePath(QStringLiteral("kiv_find_in_files.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(scale < 1.0 ? isScaledFrame(picture) : isFrame(picture));
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // Every match whole, its folder's path to the end, at a scale the
    // guide reads whatever folder the tree is installed in.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QVERIFY2(scale >= 0.75, qPrintable(QString::number(scale)));
    // Each match in the installation's test directory, where the session
    // reports its files and an installed program keeps them, whichever tree
    // the run read them from.
    QCOMPARE(folders.isEmpty(), !withSources);
    for (const QString &folder : qAsConst(folders))
        QCOMPARE(folder, QStringLiteral("/opt/tavrel/strix/test/kivscripts/base/kiv/variables/"
                                        "f90/f_linear"));
    ProjectFilesIndex *index = window.logic->getFileIndex();
    QVERIFY(index);
    QVERIFY(index->getLocalPaths().isEmpty());
    QTRY_COMPARE(windowsBesides(main), topLevels);
}

void tst_FindScenes::filesOrFunctions()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    KIVScreenshots script(main, window.logic);
    QStringList shown;

    QCOMPARE(runScenes(script, QStringLiteral("findFilesOrFunctions"), nullptr,
                       [&] {
                           if (!shown.isEmpty())
                               return;
                           for (QWidget *widget : QApplication::topLevelWidgets()) {
                               auto *dialog = qobject_cast<FindFileOrFunction *>(widget);
                               QTreeWidget *tree = dialog ? dialog->treeWidget() : nullptr;
                               for (int row = 0; tree && row < tree->topLevelItemCount(); ++row)
                                   shown.append(tree->topLevelItem(row)->text(0) + " | "
                                                + tree->topLevelItem(row)->text(2));
                           }
                       }),
             0);

    // In the dialog's own order (by name).
    shown.sort();
    // Each match shows the file it was found in.
    QCOMPARE(shown,
             (QStringList {"extreme.f90 | /home/user/code/extreme.f90",
                           "extremes | /home/user/code/extreme.f90",
                           "extremes_mod | /home/user/code/extreme.f90"}));
    const QImage picture(mWork.filePath(QStringLiteral("kiv_find_files_or_functions.png")));
    QVERIFY(isFrame(picture));
}

SCENE_TEST_MAIN(tst_FindScenes)
#include "tst_findscenes.moc"
