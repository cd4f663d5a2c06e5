// The pictures of the registers pane and of the kernel progress view: what
// they showed, the painted marker and tool tip, and the parallel stack dock
// given back its own content and size afterwards.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/protocol/gputhreadidx.h"
#include "common/utils/intprocessmap.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/variablemodel.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/subjectinpicture.h"

#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::recordFirstRows;
using scenerun::runScenes;

namespace {

// Runs the registers and kernel progress scenes on a real debugger window and checks both the live
// widgets and the saved pictures. What a view shows exists only during its scene, so the tests
// pass runScenes() a callback that copies rows, cell data and rectangles into local variables, and
// compare these once the scene is over. Then they check that the dock, the window size or the
// focus mode is as noted before. The tests share one temporary directory, made current by init()
// and emptied by cleanup(). The last test fills a delegate directly, without a scene.
QDockWidget *dockNamed(const QString &name)
{
    return MainWindow::getWindow()->findChild<QDockWidget *>(name);
}

// What the callback notes of the first kernel's row. The defaults stand for "not seen" and differ
// from the expected values, so a callback that never found the table cannot pass.
struct KernelCell
{
    bool seen = false;
    QString typeName;
    QString text;
    int resolution = 0;
    int largest = 0;
    bool current = false;
    // In the view's own coordinates, which its grab has.
    QRect bar;
    QRect processes;
};

QRect cellInView(QTableWidget *table, QWidget *view, int row, int column)
{
    // visualRect() answers in the viewport's coordinates, which leave out headers and frame.
    // Mapping the corner to the view gives the place in its picture; the viewport must lie inside
    // the view.
    const QRect rect = table->visualRect(table->model()->index(row, column));
    return QRect(table->viewport()->mapTo(view, rect.topLeft()), rect.size());
}

int bluePixels(const QImage &picture, const QRect &area)
{
    int count = 0;
    // Clipped to the picture, so no pixel outside it is read. If nothing is left, the loops do not
    // run and the count is 0.
    const QRect inside = area & picture.rect();
    // QRect's bottom() and right() are the last row and column inside, hence "<=" in both loops.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += QColor(picture.pixel(x, y)) == QColor(Qt::blue) ? 1 : 0;
    }
    return count;
}

} // namespace

class tst_KernelScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void registers();
    void kernelProgress_data();
    void kernelProgress();
    void kernelProgressInProcessFocus_data();
    void kernelProgressInProcessFocus();
    void delegateTakesTheData();

private:
    // One directory for all the tests of this object, which is why cleanup() has to empty it
    // between rows.
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_KernelScenes::init()
{
    mPrevious = QDir::currentPath();
    // The scenes are given no output path here, and the tests look for the pictures in this
    // directory.
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_KernelScenes::cleanup()
{
    // Left before the files go, so that the process is back where it was whatever the test did.
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_KernelScenes::registers()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVRegistersView *view = window.logic->getRegistersView();
    QDockWidget *dock = dockNamed(QStringLiteral("Registers"));
    QVERIFY(view && dock);
    const bool dockEnabled = dock->isEnabled();
    // Made after the window and so destroyed before it, as it is built on the window's objects.
    KIVScreenshots script(main, window.logic);
    const QSize windowSize = main->size();
    QStringList shown;
    // What the dock's picture cut of the registers as it was grabbed.
    QStringList cut {QStringLiteral("never grabbed")};
    // Fills "shown" each time the callback calls it, so the rows can be checked after the model
    // has been emptied.
    const auto record = recordFirstRows(view->model(), &shown);
    const QString picture = mWork.filePath(QStringLiteral("kiv_registers_tab.png"));

    QCOMPARE(runScenes(script, QStringLiteral("registersView"), nullptr,
                       [&] {
                           record();
                           // Measured again at each call until the picture is on disk, so the last
                           // value is the one nearest the grab. If the rows never appear, the
                           // placeholder text stays and the check for an empty list fails.
                           if (view->model()->rowCount() > 0 && !QFileInfo::exists(picture))
                               cut = subjectinpicture::cutOfView(view, dock);
                       }),
             0);

    QCOMPARE(shown.size(), 19);
    // Entries 6 and 7 share a register name but differ in the last value: both must be listed, not
    // merged into one.
    QCOMPARE(shown.at(6), QStringLiteral("rbp=0x7ffffffffffbba0 0x7ff415461532"));
    QCOMPARE(shown.at(7), QStringLiteral("rbp=0x7ffffffffffbba0 0x7f12310561"));
    QCOMPARE(shown.at(18), QStringLiteral("longnamehere=0x400d11 0x400d11"));
    QVERIFY(QFile::exists(mWork.filePath(QStringLiteral("kiv_registers_tab.png"))));
    // The made-up registers must be gone from the model once the scene is over.
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(dock->isEnabled(), dockEnabled);
    // Every register whole, the window given back its size.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    QCOMPARE(main->size(), windowSize);
    QCOMPARE(VProcess::getTotal(), 0);
}

void tst_KernelScenes::kernelProgress_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("current");
    // The map covers 1000 positions, 0 to 999: the first 331 have count 1 and the other 669 have
    // 0. Here a current item, and so a blue marker, is expected.
    QTest::newRow("one kernel") << "kpv"
                                << "kiv_kpv.png"
                                << "0-330=1,331-999=0" << true;
    // Four equal runs of 250 positions with values 4 down to 1, and no current item.
    QTest::newRow("four kernels") << "kpv_multi_kernel"
                                  << "kiv_kpv_multiple_kernels.png"
                                  << "0-249=4,250-499=3,500-749=2,750-999=1" << false;
}

void tst_KernelScenes::kernelProgress()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, map);
    QFETCH(bool, current);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = dockNamed(QStringLiteral("mPSVDock"));
    QVERIFY(dock);
    // The scene puts another widget into this dock, so the pointer is kept to prove that the very
    // same content returns.
    QWidget *own = dock->widget();
    const QSize minimum = dock->minimumSize();
    const QSize maximum = dock->maximumSize();
    const bool enabled = dock->isEnabled();
    KIVScreenshots script(main, window.logic);
    KernelCell cell;

    QCOMPARE(runScenes(script, scene, nullptr,
                       [&] {
                           // Null while the dock still holds its own content, so the callback does
                           // nothing until the scene's view is in place.
                           auto *view = qobject_cast<KernelProgressView *>(dock->widget());
                           // Only the first call that finds rows is noted; later calls leave the
                           // cell alone.
                           if (cell.seen || !view || !view->table()
                               || view->table()->rowCount() == 0)
                               return;
                           QTableWidget *table = view->table();
                           cell.seen = true;
                           const QVariant data = table->item(0, 2)->data(Qt::DisplayRole);
                           // The type name is noted as well because value() gives a default map,
                           // without an error, when the variant holds something unrelated.
                           cell.typeName = QLatin1String(data.typeName());
                           cell.text = data.value<IntProcessMap>().toString();
                           auto *delegate = qobject_cast<KernelProgressItemDelegate *>(
                               table->itemDelegateForColumn(2));
                           // Without the expected delegate this stays 0, which the comparison with
                           // 1000 below turns into a failure.
                           cell.resolution = delegate ? delegate->resolution() : 0;
                           cell.largest = delegate ? delegate->largestCount() : 0;
                           cell.current = table->currentItem() != nullptr;
                           // Worked out now, while the table is laid out; the picture is searched
                           // at these places after the scene.
                           cell.bar = cellInView(table, view, 0, 2);
                           cell.processes = cellInView(table, view, 0, 1);
                       }),
             0);

    QVERIFY(cell.seen);
    QCOMPARE(cell.typeName, QStringLiteral("IntProcessMap"));
    QCOMPARE(cell.text, map);
    QCOMPARE(cell.resolution, 1000);
    QCOMPARE(cell.largest, 1);
    QCOMPARE(cell.current, current);

    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    // The view inside the dock of 700 × 250, below its title.
    QVERIFY(picture.width() >= 700);
    QVERIFY(picture.height() < 250);
    // The selected marker on the kernel's bar, none on the other columns.
    QVERIFY(picture.rect().contains(cell.bar));
    // Works both ways: the row with a current item needs at least one blue pixel, the other must
    // have none.
    QCOMPARE(bluePixels(picture, cell.bar) > 0, current);
    QCOMPARE(bluePixels(picture, cell.processes), 0);

    // The dock has its own content and size limits back.
    QCOMPARE(dock->widget(), own);
    QCOMPARE(dock->minimumSize(), minimum);
    QCOMPARE(dock->maximumSize(), maximum);
    QCOMPARE(dock->isEnabled(), enabled);
}

void tst_KernelScenes::kernelProgressInProcessFocus_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("one kernel") << "kpv" << "kiv_kpv.png";
    QTest::newRow("four kernels") << "kpv_multi_kernel" << "kiv_kpv_multiple_kernels.png";
}

// The pictures are of a window in process focus, which has no column of
// processes; the window itself stays in the focus it had.
void tst_KernelScenes::kernelProgressInProcessFocus()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = dockNamed(QStringLiteral("mPSVDock"));
    QVERIFY(dock);
    // Noted before the scene, which pictures process focus while the window may be in another
    // mode.
    const FocusMode focus = Morphable::getFocusMode();
    KIVScreenshots script(main, window.logic);
    const QString path = mWork.filePath(file);
    QStringList columns;
    QCOMPARE(runScenes(script, scene, nullptr,
                       [&] {
                           auto *view = qobject_cast<KernelProgressView *>(dock->widget());
                           auto *table = view ? view->findChild<QTableWidget *>() : nullptr;
                           // Stops once the picture exists, so that the columns noted are those
                           // shown before the file was written and not those of a view being put
                           // away.
                           if (!table || table->rowCount() == 0 || QFile::exists(path))
                               return;
                           // The callback runs more than once; without this the names would pile
                           // up.
                           columns.clear();
                           for (int column = 0; column < table->columnCount(); ++column) {
                               // Hidden columns are still counted by columnCount(), so they have
                               // to be left out by hand.
                               if (!table->isColumnHidden(column))
                                   columns << table->horizontalHeaderItem(column)->text();
                           }
                       }),
             0);
    QVERIFY(QFile::exists(path));
    // Two names exactly, in this order: a visible processes column would add a third.
    QCOMPARE(columns, (QStringList {QStringLiteral("Kernel"), QStringLiteral("Progress")}));
    QCOMPARE(Morphable::getFocusMode(), focus);
}

void tst_KernelScenes::delegateTakesTheData()
{
    // Declared before the delegate that is given its address, so the table outlives it.
    QTableWidget table(1, 3);
    KernelProgressItemDelegate delegate(&table);
    QMap<QString, GpuThreadIdx> dimensions;
    dimensions.insert(QStringLiteral("k"), GpuThreadIdx(4, 1, 1, 1, 1, 1));
    KIVScreenshots::fillKernelProgressDelegate(&delegate, dimensions, 1000, 1);
    // The setters are reached through the helper alone; reading each value back shows that none
    // was dropped or swapped.
    QCOMPARE(delegate.dimensions(), dimensions);
    QCOMPARE(delegate.resolution(), 1000);
    QCOMPARE(delegate.largestCount(), 1);
    // A null delegate must be accepted. There is no value to compare, so returning without a crash
    // is the whole check.
    KIVScreenshots::fillKernelProgressDelegate(nullptr, dimensions, 1000, 1);
}

SCENE_TEST_MAIN(tst_KernelScenes)
#include "tst_kernelscenes.moc"
