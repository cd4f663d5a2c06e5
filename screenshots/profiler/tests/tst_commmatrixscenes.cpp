// The communication matrix pictures over the real profiler window: which
// matrix and cell each dialog picture shows, the zoom, the run dialog's
// matrix panel, the action's icon and the fire example's call statistics
// and stacks.
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/profiler/windowgrowth.h"

#include "iconpictures.h"
#include "keptpictures.h"
#include "profilerscenes.h"
#include "profilerwindow.h"

#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/showntexts.h"
#include "screenshots/tests/subjectinpicture.h"
#include "exampleprofiles/examplecommmatrix.h"

#include "common/run/kivrun.h"
#include "common/run/mpiconfigurationwidget.h"
#include "gui-util/detailswidget.h"

#include "profiler/analysis/gui/gridheatmapview.h"
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"
#include "profiler/analysis/gui/mpicommmatrixdetailswidget.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/analysis/gui/mpicommmatrixlegend.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QtTest>

#include <memory>

namespace {

MpiCommMatrixDialog *matrixDialog()
{
    return MainWindow::getWindow()->findChild<MpiCommMatrixDialog *>(
            QStringLiteral("LUMMainGUI::mMpiCommMatrixDialog"));
}

QString detail(const char *name)
{
    auto *label = matrixDialog()->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

class tst_CommMatrixScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dialogPictures_data();
    void dialogPictures();
    void zoomClearsTheFitThenDoubles();
    void missingMatrixFailsTheScene();
    void runDialogScrolledToItsBottom();
    void matrixPanels_data();
    void matrixPanels();
    void iconIsTheActionsOwn();
    void callStatisticsSelectFourthSortedRow();
    void stacksExpandTheOthersRow();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_CommMatrixScenes::initTestCase()
{
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
}

void tst_CommMatrixScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_CommMatrixScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    keptpictures::keep(QDir(mDir->path()), QStringLiteral("commmatrixscenes"));
    mDir.reset();
}

void tst_CommMatrixScenes::dialogPictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("matrix");
    // The cell: x the destination, y the source rank; (-1, -1) for none.
    QTest::addColumn<QPoint>("cell");
    // Whether the cell's ranks trade in the example's program: the fire
    // program's tiles trade with the tiles beside them alone.
    QTest::addColumn<bool>("traffic");
    const auto fire = [](const QPoint &cell) {
        return ExampleCommMatrix::fireNeighbours(cell.y(), cell.x());
    };
    QTest::newRow("as it opens") << "commMatrixDialog" << "lum_mpi_comm_matrix_dialog.png"
                                 << QString() << QPoint(-1, -1) << false;
    QTest::newRow("selection") << "commMatrixDialogTimeSelection"
                               << "lum_mpi_comm_matrix_dialog_selection.png" << "mpi_comm_time"
                               << QPoint(8, 7) << true;
    QTest::newRow("baseline time") << "commMatrixDialogBaselineTimeExample"
                                   << "lum_mpi_comm_matrix_fire_baseline_time.png"
                                   << "mpi_comm_time" << QPoint(4, 5) << fire(QPoint(4, 5));
    QTest::newRow("baseline volume") << "commMatrixDialogBaselineVolumeExample"
                                     << "lum_mpi_comm_matrix_fire_baseline_volume.png"
                                     << "mpi_comm_bytes" << QPoint(0, 9) << fire(QPoint(0, 9));
    QTest::newRow("io time") << "commMatrixDialogIOTimeExample"
                             << "lum_mpi_comm_matrix_fire_io_time.png" << "mpi_comm_time"
                             << QPoint(8, 5) << fire(QPoint(8, 5));
    QTest::newRow("io volume") << "commMatrixDialogIOVolumeExample"
                               << "lum_mpi_comm_matrix_fire_io_volume.png" << "mpi_comm_bytes"
                               << QPoint(8, 7) << fire(QPoint(8, 7));
    QTest::newRow("balanced time") << "commMatrixDialogBalancedTimeExample"
                                   << "lum_mpi_comm_matrix_fire_balanced_time.png"
                                   << "mpi_comm_time" << QPoint(9, 6) << fire(QPoint(9, 6));
}

void tst_CommMatrixScenes::dialogPictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QString, matrix);
    QFETCH(QPoint, cell);
    QFETCH(bool, traffic);
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    // The dialog as its picture shows it: it goes with its profile when the
    // scene gives the window back to its welcome page.
    bool shown = false;
    QSize size;
    QString chosen;
    bool selected = false;
    QPoint selectedCell;
    QString source;
    QString destination;
    QString data;
    // The legend's labels that the picture shows, and all it has.
    QStringList legend;
    QStringList labels;
    const auto watch = profilerscenes::untilWritten(file, [&] {
        MpiCommMatrixDialog *dialog = matrixDialog();
        if (!dialog)
            return;
        shown = dialog->isVisible();
        size = dialog->size() * dialog->devicePixelRatioF();
        chosen = dialog->matrixChooser()->currentData(Qt::UserRole).toString();
        GridHeatmapView *view = dialog->heatmapView();
        selected = view->hasSelectedSquare();
        selectedCell = selected ? view->selectedCell() : QPoint();
        source = detail("mSourceRankValue");
        destination = detail("mDestRankValue");
        data = detail("mDataValue");
        legend.clear();
        labels = dialog->legend()->bucketRangeStrings().toList();
        // The entries the legend's last paint drew, as the picture's grab
        // paints them.
        MpiCommMatrixLegend *key = dialog->legend();
        for (int entry : key->drawnEntries())
            legend << key->bucketRangeStrings().value(entry);
    });
    QCOMPARE(scenerun::runScenes(script, scene, &messages, watch), 0);
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    QVERIFY(shown);
    // A plain grab, scaled to the guide's width where wider, never below
    // three quarters.
    const QImage picture(mDir->filePath(file));
    QCOMPARE(picture.width(), std::min(Screenshots::pageWidth, size.width()));
    QVERIFY2(picture.width() >= 0.75 * size.width(),
             qPrintable(QStringLiteral("%1 of %2").arg(picture.width()).arg(size.width())));
    QVERIFY(qAbs(picture.height() - size.height() * picture.width() / double(size.width())) <= 1);
    if (!matrix.isEmpty())
        QCOMPARE(chosen, matrix);
    // The legend names every bucket, none thinned out for want of room.
    QVERIFY(!labels.isEmpty());
    QCOMPARE(legend, labels);
    QCOMPARE(selected, cell.x() >= 0);
    if (cell.x() >= 0) {
        QCOMPARE(selectedCell, cell);
        // The point's y is the source, its x the destination.
        QCOMPARE(source, QString::number(cell.y()));
        QCOMPARE(destination, QString::number(cell.x()));
        // A cell holds traffic where the program's ranks trade.
        QVERIFY(!data.isEmpty());
        QCOMPARE(data != QStringLiteral("No communication"), traffic);
        // The legend names the range of a selected cell that holds some.
        if (traffic)
            QVERIFY2(legend.contains(data),
                     qPrintable(QStringLiteral("%1 not in %2").arg(data, legend.join(QLatin1String(", ")))));
    }
}

void tst_CommMatrixScenes::zoomClearsTheFitThenDoubles()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    double fitted = 0;
    bool opened = false;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("commMatrixDialog"), &messages,
                                 profilerscenes::untilWritten(
                                         QStringLiteral("lum_mpi_comm_matrix_dialog.png"),
                                         [&opened] { opened = matrixDialog(); })),
             0);
    QVERIFY(opened);
    // The view as the zoomed picture shows it.
    int rows = -1;
    bool fit = true;
    QTransform zoomed;
    const QString file = QStringLiteral("lum_mpi_comm_matrix_dialog_zoom.png");
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("commMatrixDialogZoom"), &messages,
                                 profilerscenes::untilWritten(file, [&] {
                                     MpiCommMatrixDialog *dialog = matrixDialog();
                                     GridHeatmapView *view = dialog ? dialog->heatmapView() : nullptr;
                                     if (!view || !view->model())
                                         return;
                                     // The last fitted scale seen before the zoom.
                                     if (view->mFitInView && view->getModelRowCount() == 64)
                                         fitted = view->transform().m11();
                                     rows = view->getModelRowCount();
                                     fit = view->mFitInView;
                                     zoomed = view->transform();
                                 })),
             0);
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    QCOMPARE(rows, 64);
    QVERIFY(!fit);
    QVERIFY(fitted > 0);
    QCOMPARE(zoomed.m11(), 2 * fitted);
    QCOMPARE(zoomed.m22(), 2 * fitted);
    QVERIFY(QFileInfo::exists(mDir->filePath(file)));
}

void tst_CommMatrixScenes::missingMatrixFailsTheScene()
{
    // A profile without matrices: the dialog has nothing to choose.
    ProfilerWindow window;
    QVERIFY(window.ready());
    QFile::remove(window.path(QStringLiteral("lum/frontend/screenshots/mpicommmatrix_fire_io_16p.lum")));
    QVERIFY(QFile::copy(window.path(QStringLiteral("lum/frontend/screenshots/wave_c.lum")),
                        window.path(QStringLiteral("lum/frontend/screenshots/mpicommmatrix_fire_io_16p.lum"))));
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    const int failed = scenerun::runScenes(
            script, QStringLiteral("commMatrixDialogIOTimeExample,commMatrixDialogBalancedTimeExample"),
            &messages);
    QVERIFY(failed != 0);
    QCOMPARE(messages.filter(QStringLiteral("failed")).size(), 1);
    QVERIFY2(messages.filter(QStringLiteral("Screenshot scene commMatrixDialogIOTimeExample failed"))
                     .size() == 1,
             qPrintable(messages.join('\n')));
    QVERIFY(!QFileInfo::exists(mDir->filePath(QStringLiteral("lum_mpi_comm_matrix_fire_io_time.png"))));
    // The next scene is still taken.
    QVERIFY(QFileInfo::exists(mDir->filePath(QStringLiteral("lum_mpi_comm_matrix_fire_balanced_time.png"))));
}

void tst_CommMatrixScenes::runDialogScrolledToItsBottom()
{
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    int value = -1;
    int maximum = -1;
    bool ticked = false;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("commMatrixRunDialog"), &messages,
                                 [&] {
                                     auto *run = MainWindow::getWindow()->findChild<LUMRunDialog *>();
                                     auto *area = run ? run->findChild<QScrollArea *>(
                                                                QStringLiteral("scrollArea"))
                                                      : nullptr;
                                     if (!area)
                                         return;
                                     value = area->verticalScrollBar()->value();
                                     maximum = area->verticalScrollBar()->maximum();
                                     ticked = run->mpiCommMatrixDetailsWidget()->isChecked();
                                 }),
             0);
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    QVERIFY(ticked);
    QVERIFY(maximum > 0);
    QCOMPARE(value, maximum);
    const QImage picture(mDir->filePath(QStringLiteral("lum_mpi_comm_matrix_run_dialog.png")));
    QVERIFY(!picture.isNull());
    // The scene's dialog is gone, manual launch off.
    QVERIFY(!MainWindow::getWindow()->findChild<LUMRunDialog *>());
}

void tst_CommMatrixScenes::matrixPanels_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("manual");
    QTest::newRow("auto") << "commMatrixRunDialogAuto" << "lum_mpi_comm_matrix_run_dialog_auto.png"
                          << false;
    QTest::newRow("manual") << "commMatrixRunDialogManual"
                            << "lum_mpi_comm_matrix_run_dialog_manual.png" << true;
}

void tst_CommMatrixScenes::matrixPanels()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(bool, manual);
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    // The boxes of values 1, 2, 4 and 8 as first seen, then as last seen.
    QList<bool> first;
    QList<bool> last;
    QSize panelSize;
    QCOMPARE(scenerun::runScenes(script, scene, &messages,
                                 [&] {
                                     auto *run = MainWindow::getWindow()->findChild<LUMRunDialog *>();
                                     MpiCommMatrixDetailsWidget *panel
                                             = run ? run->mpiCommMatrixDetailsWidget() : nullptr;
                                     if (!panel || !panel->button(MpiCommMatrixType::value_type(1)))
                                         return;
                                     QList<bool> boxes;
                                     for (int type : {1, 2, 4, 8})
                                         boxes << panel->button(MpiCommMatrixType::value_type(type))->isChecked();
                                     if (first.isEmpty())
                                         first = boxes;
                                     last = boxes;
                                     panelSize = panel->size() * panel->devicePixelRatioF();
                                 }),
             0);
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    const QImage picture(mDir->filePath(file));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), panelSize);
    if (manual) {
        QCOMPARE(last.mid(0, 3), (QList<bool> {false, true, true}));
        // Time in MPI calls as the panel had it.
        QCOMPARE(last.at(3), first.at(3));
    }
    // The panel as a user's dialog shows it, ticked the same way, once its
    // layouts and the window system's answers to its sizes have passed.
    std::unique_ptr<KIVRun> run(window.logic->createRunDialog(MainWindow::getWindow()));
    QVERIFY(run);
    run->show();
    auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
    auto *processes = run->findChild<MPIConfigurationWidget *>(QStringLiteral("mpiDetailsWidgetContents"));
    auto *panel = run->findChild<MpiCommMatrixDetailsWidget *>(
            QStringLiteral("LUMRunDialog::mMpiCommMatrixDetailsWidget"));
    QVERIFY(mpi && processes && panel);
    mpi->setChecked(true);
    processes->setNumProcesses(16);
    panel->setChecked(true);
    if (manual) {
        for (const auto &[type, ticked] : {std::pair(1, false), std::pair(2, true), std::pair(4, true)})
            panel->button(MpiCommMatrixType::value_type(type))->setChecked(ticked);
    }
    Screenshots::settleWindowSize(run.get());
    QCOMPARE(picture.size(), panel->size() * panel->devicePixelRatioF());
}

void tst_CommMatrixScenes::iconIsTheActionsOwn()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("commMatrixIcon"), &messages), 0);
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    auto *action = window.logic->findChild<QAction *>(QStringLiteral("LUMMainGUI::mMpiCommMatrixAction"));
    if (!action)
        action = MainWindow::getWindow()->findChild<QAction *>(
                QStringLiteral("LUMMainGUI::mMpiCommMatrixAction"));
    QVERIFY(action);
    const QString difference = iconpictures::differenceFromResource(
            QImage(mDir->filePath(QStringLiteral("lum_mpi_comm_matrix_icon.png"))),
            QStringLiteral(":/mpicommsmatrix/comms_matrix.png"));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_CommMatrixScenes::callStatisticsSelectFourthSortedRow()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    // The dialog as its picture shows it.
    const QString file = QStringLiteral("lum_mpi_comm_matrix_fire_baseline_callstats.png");
    bool found = false;
    bool visible = true;
    int calls = -1;
    QList<int> selected;
    QSize size;
    // What the picture does not show whole: rows of the table, texts.
    QStringList cut {QStringLiteral("never painted")};
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("commMatrixBaselineExampleCallStats"),
                                 &messages,
                                 profilerscenes::untilWritten(file, [&] {
                                     LUMMpiCallMetricsDialog *dialog
                                             = window.logic->mpiCallMetricsDialog();
                                     found = dialog;
                                     if (!dialog)
                                         return;
                                     visible = dialog->isVisible();
                                     QTableView *table = dialog->callTable();
                                     calls = table->model()->rowCount();
                                     selected.clear();
                                     for (const QModelIndex &row :
                                          table->selectionModel()->selectedRows())
                                         selected << row.row();
                                     size = dialog->size() * dialog->devicePixelRatioF();
                                     cut = subjectinpicture::cutOfView(table, dialog);
                                     cut << showntexts::shownTexts(dialog).cut;
                                 })),
             0);
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    QVERIFY(found);
    QVERIFY(!visible);
    QVERIFY(calls >= 4);
    QCOMPARE(selected, QList<int> {3});
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
    const QImage picture(mDir->filePath(file));
    // Grabbed no wider than the guide's page shows at three quarters'
    // scale, and saved at the page's width.
    QVERIFY2(size.width() <= readableGrabWidth,
             qPrintable(QStringLiteral("grabbed %1 px wide").arg(size.width())));
    QCOMPARE(picture.width(), std::min(size.width(), Screenshots::pageWidth));
}

void tst_CommMatrixScenes::stacksExpandTheOthersRow()
{
    ProfilerWindow window;
    QVERIFY(window.ready());
    MainWindow *main = MainWindow::getWindow();
    LUMScreenshots script(main, window.logic.get());
    const QSize before = main->size();
    LUMParallelStackView *stacks = window.logic->mainThreadStacks();
    QVERIFY(stacks);
    // The view as the scene grabs it: its width and the height of all its
    // shown rows below the header.
    const QString path = mDir->filePath(QStringLiteral("lum_mpi_comm_matrix_fire_baseline_psv.png"));
    int width = 0;
    int rows = 0;
    int header = 0;
    bool shown = false;
    // The "12 others" row as the picture shows it.
    int others = 0;
    bool expanded = false;
    int ranks = -1;
    int othersHeight = 0;
    const auto watch = [&] {
        if (QFile::exists(path) || !stacks->model())
            return;
        width = stacks->width();
        header = stacks->header()->isHidden() ? 0 : stacks->header()->height();
        shown = stacks->isVisible();
        rows = 0;
        for (QModelIndex row = stacks->model()->index(0, 0); row.isValid();
             row = stacks->indexBelow(row))
            rows += stacks->visualRect(row).height();
        QAbstractItemModel *model = stacks->model();
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole,
                                                   QStringLiteral("12 others"), 1,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        others = found.size();
        if (found.isEmpty())
            return;
        expanded = stacks->isExpanded(found.first());
        ranks = model->rowCount(found.first());
        othersHeight = stacks->visualRect(found.first()).height();
    };
    // What the picture cut of the view as it was grabbed: a header, a row or
    // a cell's text, and a cell narrower than its delegate draws it (the
    // source lines are drawn in a fixed font, which their text does not
    // tell), the time bars aside.
    QStringList cut {QStringLiteral("never grabbed")};
    const subjectinpicture::PaintedArea grab(stacks, path, [&](const QRect &area) {
        cut = subjectinpicture::cutOfView(stacks, stacks, area);
        cut << subjectinpicture::cellsNarrowerThanDrawn(stacks,
                                                        LUMParallelStackViewModel::TIME_COLUMN);
    });
    const savedpictures::Watch saved;
    QStringList messages;
    const int status = scenerun::runScenes(script, QStringLiteral("commMatrixBaselineExamplePSV"),
                                           &messages, watch);
    // On failure, the rows the scene searched.
    scenerun::listRows(stacks->model(), QModelIndex(), 0, &messages);
    QVERIFY2(status == 0, qPrintable(messages.join('\n')));
    QVERIFY2(messages.filter(QStringLiteral("failed")).isEmpty(), qPrintable(messages.join('\n')));
    QCOMPARE(others, 1);
    QVERIFY(expanded);
    QCOMPARE(ranks, 12);
    // The view in front, every row of it in the picture.
    QVERIFY(shown);
    const QImage picture(path);
    QVERIFY(!picture.isNull());
    // Every source line whole, as every other text of the view.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // As wide as the guide's page at most, its text at three quarters of
    // the program's size or more: not yet, with the source lines whole that
    // perf puts the spread's time on (the whole run's test says why).
    QEXPECT_FAIL("", "the stacks' source lines whole take it below the readable scale", Continue);
    QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
    const qreal ratio = stacks->devicePixelRatioF() * saved.scale(QFileInfo(path).fileName());
    QCOMPARE(picture.width(), qRound(width * ratio));
    QVERIFY2(picture.height() >= qRound((rows + header) * ratio),
             qPrintable(QStringLiteral("%1 < %2").arg(picture.height()).arg(rows + header)));
    // The twelve ranks and their parent, and more than a bare header.
    QVERIFY(othersHeight > 0);
    QVERIFY(rows >= 13 * othersHeight);
    // The window's size given back.
    QCOMPARE(main->size(), before);
}

SCENE_TEST_MAIN(tst_CommMatrixScenes)
#include "tst_commmatrixscenes.moc"
