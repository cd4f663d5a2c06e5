// The scenes of the profiler's analysis dialogs: what they write, framed as
// windows, and what they leave behind.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/debugger/tests/scenerun.h"

#include "common/mainwindow/mainwindow.h"
#include "profiler/analysis/gui/processesandcoresdialog.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class tst_AnalysisScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void processesAndCoresIsFramedAndGoes();

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPreviousDir;
};

void tst_AnalysisScenes::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mPreviousDir = QDir::currentPath();
    QDir::setCurrent(mDir->path());
}

void tst_AnalysisScenes::cleanup()
{
    QDir::setCurrent(mPreviousDir);
    MainWindow::destroyWindow();
    mDir.reset();
}

void tst_AnalysisScenes::processesAndCoresIsFramedAndGoes()
{
    LUMScreenshots script(MainWindow::getWindow(), nullptr);
    QStringList figures;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("processesAndCoresDialog"), nullptr,
                                 [&figures] {
                                     auto *dialog = MainWindow::getWindow()
                                                            ->findChild<ProcessesAndCoresDialog *>();
                                     if (!dialog || !figures.isEmpty())
                                         return;
                                     for (QLabel *label : dialog->findChildren<QLabel *>())
                                         figures << label->text();
                                 }),
             0);
    const QImage picture(mDir->filePath(QStringLiteral("lum_processes_and_cores.png")));
    QVERIFY(!picture.isNull());
    // The made-up window frame: its title bar's blue at the top.
    QCOMPARE(picture.pixelColor(picture.width() / 2, 3), QColor(85, 152, 215));
    QVERIFY(MainWindow::getWindow()->findChildren<ProcessesAndCoresDialog *>().isEmpty());
    QVERIFY2(figures.join(QLatin1Char(' ')).contains(QStringLiteral("256")),
             qPrintable(figures.join(QLatin1Char('|'))));
}

QTEST_MAIN(tst_AnalysisScenes)
#include "tst_analysisscenes.moc"
