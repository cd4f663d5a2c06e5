// The pictures of the parallel stack view over made-up merged stacks: the
// sizes, the current items, the painted tool tips, and the parallel stack
// dock given back its own content and size afterwards.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/plist/parallelstackviewmodel.h"
#include "common/utils/position.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/kivparallelstackviewmodel.h"
#include "debuggerwindow.h"
#include "screenshots/docktitle.h"
#include "scenerun.h"
#include "screenshots/tests/subjectinpicture.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::runScenes;

namespace {

// The smallest rectangle that holds every pixel of the colour.
QRect areaOf(const QImage &picture, const QColor &colour)
{
    QRect area;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (QColor(picture.pixel(x, y)) == colour)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// The row whose function column shows the text, across the view's shown
// columns, in the dock's coordinates; null when no row shows it.
QRect describedRowIn(QTreeView *view, QWidget *dock, const QString &function)
{
    if (function.isEmpty())
        return QRect();
    const QModelIndexList found = view->model()->match(
        view->model()->index(0, 0), Qt::DisplayRole, function, 1,
        Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return QRect();
    QRect row;
    for (int column = 0; column < view->model()->columnCount(found.first().parent()); ++column) {
        if (!view->isColumnHidden(column))
            row |= view->visualRect(found.first().siblingAtColumn(column));
    }
    row.moveTopLeft(view->viewport()->mapTo(dock, row.topLeft()));
    return row;
}

// Each open row across the view's shown columns, in the dock's coordinates.
QList<QRect> openRowsIn(QTreeView *view, QWidget *dock)
{
    QList<QRect> rows;
    for (const QModelIndex &index : subjectinpicture::openRows(view)) {
        QRect row;
        for (int column = 0; column < view->model()->columnCount(index.parent()); ++column) {
            if (!view->isColumnHidden(column))
                row |= view->visualRect(index.siblingAtColumn(column));
        }
        rows << row.translated(view->viewport()->mapTo(dock, QPoint()));
    }
    return rows;
}

// Each cell text of the open rows that its cell shows shorter than its
// delegate draws it (the tree's indentation lies outside the cell).
QStringList cutCells(QTreeView *view)
{
    QStringList cut;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    for (const QModelIndex &row : subjectinpicture::openRows(view)) {
        for (int column = 0; column < view->model()->columnCount(row.parent()); ++column) {
            const QModelIndex cell = row.siblingAtColumn(column);
            if (view->isColumnHidden(column) || cell.data().toString().isEmpty())
                continue;
            if (view->visualRect(cell).width()
                < view->itemDelegate(cell)->sizeHint(option, cell).width())
                cut << QStringLiteral("\"%1\" cut by its cell").arg(cell.data().toString());
        }
    }
    return cut;
}

// A script with a stack scene whose tool tip describes a row its tree
// does not have.
class MissingRowScript : public KIVScreenshots
{
    Q_OBJECT

public:
    using KIVScreenshots::KIVScreenshots;

public slots:
    void missingRow()
    {
        auto root = std::make_unique<KIVPSVModelItem>();
        auto *main = new KIVPSVModelItem(
            Position(QStringLiteral("main"), QStringLiteral("hello.c"), 117, -1, 0));
        main->addThreads(0, 1, false, false);
        root->addThreads(0, 1, false, false);
        root->addChild(main);
        shootStacksDock(std::move(root), StacksShot::Gpu, QSize(700, 250), std::nullopt,
                        QStringLiteral("hello.c:30"),
                        Position(QStringLiteral("func2"), QStringLiteral("hello.c"), 30, -1, 0),
                        QStringLiteral("kiv_missing_row.png"));
    }
};

} // namespace

class tst_StackScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bareView_data();
    void bareView();
    void docks_data();
    void docks();
    void missingDescribedRowFails();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_StackScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_StackScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_StackScenes::bareView_data()
{
    QTest::addColumn<QString>("scenes");
    QTest::newRow("alone") << "psv";
    // A dialog scene whose window closes leaves no window with the focus.
    QTest::newRow("after a dialog") << "editType, psv";
}

void tst_StackScenes::bareView()
{
    QFETCH(QString, scenes);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // What the scene's view shows as it is grabbed.
    QStringList cut;
    bool current = false;
    bool processes = false;
    bool sawView = false;

    QCOMPARE(runScenes(script, scenes, nullptr,
                       [&] {
                           for (QWidget *top : QApplication::topLevelWidgets()) {
                               auto *view = qobject_cast<KIVParallelStackView *>(top);
                               if (!view || !view->isVisible() || !view->model()
                                   || view->model()->rowCount() == 0)
                                   continue;
                               sawView = true;
                               current = view->currentIndex().isValid();
                               processes = !view->isColumnHidden(
                                   KIVParallelStackViewModel::PROCS_COLUMN);
                               cut = scenerun::cutTexts(view);
                           }
                       }),
             0);

    QVERIFY(sawView);
    // No row stands out as current: the made-up session has no current
    // frame, whatever scene came before.
    QVERIFY(!current);
    QVERIFY(processes);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
    const QImage picture(mWork.filePath(QStringLiteral("kiv_parallel_stack_view.png")));
    QVERIFY(!picture.isNull());
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(49, 76, 102));
}

void tst_StackScenes::docks_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    // The row that the painted tool tip describes, by its function's text.
    QTest::addColumn<QString>("described");
    QTest::addColumn<QString>("current");
    // Whether the picture is the dock at its size exactly: the GPU
    // scenes' stacks and tips fit it, at the guide's width unscaled.
    QTest::addColumn<bool>("exact");
    QTest::newRow("tool tip") << "psvTooltip"
                              << "kiv_psv_tooltip.png" << QSize(482, 165) << "func2 (hello.c:30)"
                              << "func2" << false;
    QTest::newRow("highlight") << "psvHighlight"
                               << "kiv_psv_highlight.png" << QSize() << ""
                               << "progress_engine" << false;
    QTest::newRow("cuda") << "cuda_psv"
                          << "kiv_cuda_psv.png" << QSize(700, 250) << "zarro (prefix.cu:90)" << ""
                          << true;
    QTest::newRow("rocm") << "rocm_psv"
                          << "kiv_rocm_psv.png" << QSize(700, 250)
                          << "MatrixMulHIPShared (matrixMul.cpp:26)" << "" << true;
    QTest::newRow("intel") << "intel_psv"
                           << "kiv_intel_xe_psv.png" << QSize(750, 250) << "" << "" << true;
}

void tst_StackScenes::docks()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QString, described);
    QFETCH(QString, current);
    QFETCH(bool, exact);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = main->findChild<QDockWidget *>(QStringLiteral("mPSVDock"));
    QVERIFY(dock);
    QWidget *own = dock->widget();
    const QSize minimum = dock->minimumSize();
    const QSize maximum = dock->maximumSize();
    KIVScreenshots script(main, window.logic);
    QString currentText;
    bool sawView = false;
    // The dock's size and the described row across its columns, in the
    // dock's coordinates, as last seen with the scene's view.
    QSize dockSize;
    QRect describedRow;
    QList<QRect> rows;
    // What of its rows, columns and texts the dock does not show whole.
    QStringList cut;
    // The tool tip's size as the scene shows it.
    QSize tipSize;

    QCOMPARE(runScenes(script, scene, nullptr,
                       [&] {
                           auto *view = qobject_cast<KIVParallelStackView *>(dock->widget());
                           if (!view || view == own)
                               return;
                           sawView = true;
                           const QModelIndex index = view->currentIndex();
                           currentText = index.isValid()
                               ? index.siblingAtColumn(0).data().toString()
                               : QString();
                           dockSize = dock->size();
                           describedRow = describedRowIn(view, dock, described);
                           rows = openRowsIn(view, dock);
                           cut = subjectinpicture::cutOfView(view, dock)
                               + cutCells(view);
                           if (const QString title = docktitle::cutTitle(dock);
                               !title.isEmpty())
                               cut << QStringLiteral("title \"%1\" cut").arg(title);
                           if (auto *tip
                               = main->findChild<QLabel *>(QStringLiteral("qtooltip_label"));
                               tip && tip->isVisible())
                               tipSize = tip->size();
                       }),
             0);

    QVERIFY(sawView);
    if (!current.isEmpty()) {
        QVERIFY2(currentText.startsWith(current), qPrintable(currentText));
        QVERIFY2(!currentText.contains(QLatin1String("minheap")), qPrintable(currentText));
    }
    // Every frame whole: its row, its function's name, its columns.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    // At least the dock's size, more where its tool tip needs it.
    if (size.isValid())
        QVERIFY(picture.width() >= size.width() && picture.height() >= size.height());
    if (exact)
        QCOMPARE(picture.size(), size);
    QVERIFY2(picture.width() <= Screenshots::pageWidth, qPrintable(QString::number(picture.width())));
    if (!described.isEmpty()) {
        const QColor toolTip(255, 249, 221);
        // The dock's own frame round the tip: nothing added below or beside.
        QCOMPARE(picture.size(), dockSize);
        // The whole tip in the picture: its panel inside the frame it keeps.
        QVERIFY(tipSize.isValid());
        const QRect panel = areaOf(picture, toolTip);
        const QString text = QStringLiteral("%1x%2 tip %3x%4")
                                 .arg(panel.width())
                                 .arg(panel.height())
                                 .arg(tipSize.width())
                                 .arg(tipSize.height());
        QVERIFY2(panel.width() >= tipSize.width() - 2 && panel.height() >= tipSize.height() - 2,
                 qPrintable(text));
        QVERIFY2(panel.right() < picture.width() - 1 && panel.bottom() < picture.height() - 1,
                 qPrintable(text));
        // Just below or above the row it describes, the row left readable.
        QVERIFY(describedRow.isValid());
        const QString place = QStringLiteral("tip %1,%2 %3x%4 row %5,%6 %7x%8")
                                  .arg(panel.x())
                                  .arg(panel.y())
                                  .arg(panel.width())
                                  .arg(panel.height())
                                  .arg(describedRow.x())
                                  .arg(describedRow.y())
                                  .arg(describedRow.width())
                                  .arg(describedRow.height());
        // Below the row it describes and the rows under it, close to the
        // last: every frame readable.
        QVERIFY2(panel.top() > describedRow.bottom(), qPrintable(place));
        int lowest = 0;
        for (const QRect &row : qAsConst(rows)) {
            QVERIFY2(!panel.intersects(row),
                     qPrintable(place + QStringLiteral(" covers row %1,%2").arg(row.x()).arg(row.y())));
            lowest = qMax(lowest, row.bottom());
        }
        QVERIFY2(panel.top() - lowest <= 8, qPrintable(place));
    }
    // Mended: the dock has its own content and size limits back.
    QCOMPARE(dock->widget(), own);
    QCOMPARE(dock->minimumSize(), minimum);
    QCOMPARE(dock->maximumSize(), maximum);
}

// A tip whose row is not there would describe nothing in the picture.
void tst_StackScenes::missingDescribedRowFails()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    MissingRowScript script(main, window.logic);
    QStringList messages;
    QVERIFY(runScenes(script, QStringLiteral("missingRow"), &messages) != 0);
    QVERIFY2(messages.join(QLatin1Char('\n')).contains(QLatin1String("func2 (hello.c:30)")),
             qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(mWork.filePath(QStringLiteral("kiv_missing_row.png"))));
}

SCENE_TEST_MAIN(tst_StackScenes)
#include "tst_stackscenes.moc"
