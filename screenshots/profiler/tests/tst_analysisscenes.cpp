// The scenes of the profiler's analysis dialogs: what they write, framed as
// windows, and what they leave behind.
#include "screenshots/profiler/lumscreenshots.h"

#include "profilerscenes.h"
#include "profilerwindow.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "screenshots/tests/showntexts.h"

#include "common/mainwindow/mainwindow.h"
#include "profiler/analysis/gui/lummpicallmetricsdialog.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"

#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Runs two scenes by name through scenerun::runScenes and checks both the picture files they write
// and the state of the dialogs behind them. Each test works in a temporary directory of its own,
// made the current one before it and left after it, and reads the pictures back from there. The
// dialogs are gone once a scene has ended, so callbacks passed to runScenes copy what is needed
// into locals while it runs, and the checks follow on those copies.
class tst_AnalysisScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void processesAndCoresIsFramedAndGoes();
    void mpiCallStatisticsAreThreePlainCuts();

private:
    // Declared as a pointer so that each test gets a new, empty directory and a picture left by
    // one test can't satisfy the next.
    std::unique_ptr<QTemporaryDir> mDir;
    // The pictures saved, each with its scale.
    std::unique_ptr<savedpictures::Watch> mSaved;
    QString mPreviousDir;
};

void tst_AnalysisScenes::init()
{
    mSaved = std::make_unique<savedpictures::Watch>();
    mDir = std::make_unique<QTemporaryDir>();
    // Must be read before setCurrent, since cleanup goes back to this path.
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_AnalysisScenes::cleanup()
{
    // QtTest calls this after a failed check too, so the working directory and the window are put
    // back either way.
    mSaved.reset();
    // Leave the directory before mDir.reset() deletes it: some platforms refuse to remove a
    // process's current directory.
    QDir::setCurrent(mPreviousDir);
    MainWindow::destroyWindow();
    mDir.reset();
}

void tst_AnalysisScenes::processesAndCoresIsFramedAndGoes()
{
    LUMScreenshots script(MainWindow::getWindow(), nullptr);
    QStringList figures;
    // Stays -1 if the dialog is never seen, which fails the comparison with 4 below.
    int coresPerProcess = -1;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("processesAndCoresDialog"), nullptr,
                                 [&figures, &coresPerProcess] {
                                     auto *dialog = MainWindow::getWindow()
                                                            ->findChild<ProcessesAndCoresDialog *>();
                                     // The first sighting with labels is kept; later calls return
                                     // here, so no label is listed twice.
                                     if (!dialog || !figures.isEmpty())
                                         return;
                                     for (QLabel *label : dialog->findChildren<QLabel *>())
                                         figures << label->text();
                                     coresPerProcess = dialog->getCoresPerProcess();
                                 }),
             0);
    const QImage picture(mDir->filePath(QStringLiteral("lum_processes_and_cores.png")));
    QVERIFY(!picture.isNull());
    // The made-up window frame: its title bar's blue at the top.
    QCOMPARE(picture.pixelColor(picture.width() / 2, 3), QColor(85, 152, 215));
    QVERIFY(MainWindow::getWindow()->findChildren<ProcessesAndCoresDialog *>().isEmpty());
    QVERIFY2(figures.join(QLatin1Char(' ')).contains(QStringLiteral("256")),
             qPrintable(figures.join(QLatin1Char('|'))));
    // The figures agree: the processes' cores fit on the nodes that the
    // advice says have at most so many cores each.
    const QString all = figures.join(QLatin1Char('|'));
    // The labels' text is read as its markup source, so the bold tags are part of the pattern.
    const QRegularExpressionMatch perNode
            = QRegularExpression(QStringLiteral("at most <b>(\\d+)</b> physical")).match(all);
    QVERIFY2(perNode.hasMatch(), qPrintable(all));
    // Unlike the search in the joined text above, this asks for a label whose whole text is the
    // number.
    const QStringList values = {QStringLiteral("256"), QStringLiteral("16")};
    for (const QString &value : values)
        QVERIFY2(figures.contains(value), qPrintable(all));
    QCOMPARE(coresPerProcess, 4);
    // 256 processes with 4 cores each need 1024 cores, so 16 nodes must offer at least 64 each: 64
    // passes, 63 gives 1008 and fails.
    QVERIFY2(256 * coresPerProcess <= 16 * perNode.captured(1).toInt(), qPrintable(all));
}

void tst_AnalysisScenes::mpiCallStatisticsAreThreePlainCuts()
{
    Screenshots::setWaitLimit(15000);
    // Declared before the script, which is handed its logic, so that it is destroyed after it.
    ProfilerWindow window;
    LUMScreenshots script(MainWindow::getWindow(), window.logic.get());
    QStringList messages;
    // The dialog as its last picture shows it: the scene's end gives the
    // window back to its welcome page, and the dialog goes with the profile.
    struct
    {
        // The start values make the checks fail if nothing is noted: visible starts as true, and
        // cells and columns start unequal so that two unset counts don't match.
        bool dialog = false;
        bool visible = true;
        bool secondSelected = false;
        int rows = -1;
        int cells = -1;
        int columns = -2;
        bool time = false;
        QString name;
        QString callName;
        QRect layout;
        int modeBox = -1;
    } during;
    // Each call overwrites the last, so the values of the final call with a dialog remain.
    const auto note = [&window, &during] {
        LUMMpiCallMetricsDialog *dialog = window.logic->mpiCallMetricsDialog();
        // Keeps only whether there is a dialog, not the pointer, which would dangle after the
        // scene.
        during.dialog = dialog;
        if (!dialog)
            return;
        during.visible = dialog->isVisible();
        const QItemSelectionModel *selection = dialog->callTable()->selectionModel();
        // Rows count from zero, so row 1 is the second call.
        during.secondSelected = selection->isRowSelected(1, QModelIndex());
        during.rows = selection->selectedRows().size();
        during.cells = selection->selectedIndexes().size();
        during.columns = dialog->callTable()->model()->columnCount();
        auto *time = dialog->findChild<QRadioButton *>(QStringLiteral("timeButton"));
        during.time = time && time->isChecked();
        during.name = dialog->proxy()->index(1, 0).data().toString();
        auto *callName = dialog->findChild<QLabel *>(QStringLiteral("callName"));
        during.callName = callName ? callName->text() : QString();
        auto *layout = dialog->findChild<QLayout *>(QStringLiteral("callStats"));
        during.layout = layout ? layout->contentsRect() : QRect();
        auto *modeBox = dialog->findChild<QWidget *>(QStringLiteral("histogramModeBox"));
        during.modeBox = modeBox ? modeBox->height() : -1;
    };
    // The table panel's texts as its picture shows them, cut or whole.
    QStringList tableCut {QStringLiteral("never pictured")};
    // An empty list means nothing was cut, so the list starts with an entry: a panel that is never
    // found then fails the check.
    const auto noteTable = profilerscenes::untilWritten(
            QStringLiteral("lum_mpi_call_statistics_table.png"), [&window, &tableCut] {
                LUMMpiCallMetricsDialog *dialog = window.logic->mpiCallMetricsDialog();
                if (auto *panel = dialog ? dialog->findChild<QWidget *>(
                                                   QStringLiteral("tableWidget"))
                                         : nullptr)
                    tableCut = showntexts::shownTexts(panel).cut;
            });
    const auto noteStats = profilerscenes::untilWritten(
            QStringLiteral("lum_mpi_call_statistics_stats.png"), note);
    QVERIFY2(scenerun::runScenes(script, QStringLiteral("lumMpiCallStatisticsDialog"), &messages,
                                 [&] {
                                     noteTable();
                                     noteStats();
                                 })
                     == 0,
             qPrintable(messages.join(QLatin1Char('\n'))));
    // The table's panel reads at the guide's width, its texts whole.
    QVERIFY2(tableCut.isEmpty(), qPrintable(tableCut.join(QLatin1Char('|'))));
    // Read here because cleanup drops mSaved.
    const double scale = mSaved->scale(QStringLiteral("lum_mpi_call_statistics_table.png"));
    QVERIFY2(scale >= savedpictures::leastScale, qPrintable(QString::number(scale)));
    // The dialog stays the window's, never shown, with the second call
    // selected whole and its time histogram chosen.
    QVERIFY(during.dialog);
    QVERIFY(!during.visible);
    QVERIFY(during.secondSelected);
    QCOMPARE(during.rows, 1);
    // selectedRows counts only rows selected in full. One such row and as many cells as columns
    // rule out stray cells: with 5 columns, one extra cell would give 6.
    QCOMPARE(during.cells, during.columns);
    QVERIFY(during.time);
    // Needed before the next check, as any text contains an empty string.
    QVERIFY(!during.name.isEmpty());
    QCOMPARE(during.callName.contains(during.name), true);

    const QImage tablePicture(mDir->filePath(QStringLiteral("lum_mpi_call_statistics_table.png")));
    const QImage histogram(mDir->filePath(QStringLiteral("lum_mpi_call_statistics_histogram.png")));
    const QImage stats(mDir->filePath(QStringLiteral("lum_mpi_call_statistics_stats.png")));
    // A missing file loads as a null image, whose invalid pixel colour would differ from the
    // frame's blue and pass the check below.
    QVERIFY(!tablePicture.isNull());
    QVERIFY(!histogram.isNull());
    QVERIFY(!stats.isNull());
    // Child widgets: no made-up frame although decorated.
    for (const QImage *plain : {&tablePicture, &histogram, &stats})
        QVERIFY(plain->pixelColor(plain->width() / 2, 3) != QColor(85, 152, 215));
    // An absent box is noted as -1, which would add a pixel to the height expected next.
    QVERIFY(during.modeBox > 0);
    // The picture is 20 pixels wider than the layout's contents and lacks the mode box's height:
    // contents of 400 by 300 with a box of 30 give 420 by 270.
    QCOMPARE(stats.size(),
             QSize(during.layout.width() + 20, during.layout.height() - during.modeBox));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
SCENE_TEST_MAIN(tst_AnalysisScenes)
#include "tst_analysisscenes.moc"
