// The GPU devices pictures: the dock shown enabled with its one made-up
// device, disabled again afterwards, its size limits back.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/control/gpudeviceview.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {

// The texts of the item and all below it, "label=value" per row.
QStringList rowTexts(const QTreeWidgetItem *item)
{
    QStringList texts {item->text(0) + QLatin1Char('=') + item->text(1)};
    for (int i = 0; i < item->childCount(); ++i)
        texts << rowTexts(item->child(i));
    return texts;
}

} // namespace

class tst_GpuDevicesScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void devices_data();
    void devices();
    void limitsComeBack();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_GpuDevicesScene::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_GpuDevicesScene::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_GpuDevicesScene::devices_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("cuda") << QStringLiteral("gpuCudaDevicesTab")
                          << QStringLiteral("kiv_cuda_gpu_devices_tab.png")
                          << QStringList {QStringLiteral("GV100GL-A=2 Devices"), QStringLiteral("=sm_70"),
                                          QStringLiteral("=80"), QStringLiteral("=64"),
                                          QStringLiteral("=32"), QStringLiteral("=256")};
    QTest::newRow("rocm") << QStringLiteral("gpuRocmDevicesTab")
                          << QStringLiteral("kiv_rocm_gpu_devices_tab.png")
                          << QStringList {QStringLiteral("vega20=2 Devices"), QStringLiteral("=240"),
                                          QStringLiteral("=2400")};
}

void tst_GpuDevicesScene::devices()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QStringList, shown);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    auto *dock = main->findChild<QDockWidget *>(QStringLiteral("mGpuDeviceDock"));
    QVERIFY(dock);
    QVERIFY(!dock->isEnabled());
    KIVScreenshots script(main, window.logic);
    GpuDeviceView *view = window.logic->getGpuDeviceView();
    QVERIFY(view);
    QVERIFY(!view->getTopLevelItem(0));
    // The rows as the picture shows them.
    QStringList rows;
    const auto noteRows = [&rows, view] {
        const QTreeWidgetItem *ranks = view->getTopLevelItem(0);
        rows = ranks ? rowTexts(ranks) : QStringList();
    };
    QCOMPARE(scenerun::runScenes(script, scene, nullptr,
                                 scenerun::untilWritten(mWork.filePath(file), noteRows)),
             0);

    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    QVERIFY(!QImage(mWork.filePath(file)).isNull());
    QVERIFY(!dock->isEnabled());

    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first(), QStringLiteral("Ranks 0="));
    const QString texts = rows.join(QLatin1Char('\n'));
    for (const QString &text : shown)
        QVERIFY2(texts.contains(text), qPrintable(texts));
    // The made-up device goes with the scene: the view lists what it did.
    QVERIFY(!view->getTopLevelItem(0));
}

// Each picture holds the dock to its own limits for the grab only: the
// dock's limits are back afterwards, and the CUDA picture after the ROCm one,
// taken while another window was the active one, is the one it gives alone.
void tst_GpuDevicesScene::limitsComeBack()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    // Not waited for: the window becomes active as the first scene runs,
    // with the dock enabled, so the focus may land in the devices list.
    KIVScreenshots script(main, window.logic);
    auto *dock = main->findChild<QDockWidget *>(QStringLiteral("mGpuDeviceDock"));
    QVERIFY(dock && dock->widget());
    const int maximumHeight = dock->widget()->maximumHeight();
    const int minimumWidth = dock->widget()->minimumWidth();
    const QString cuda = mWork.filePath(QStringLiteral("kiv_cuda_gpu_devices_tab.png"));
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("gpuCudaDevicesTab")), 0);
    const QImage alone(cuda);
    QCOMPARE(dock->widget()->maximumHeight(), maximumHeight);
    QCOMPARE(dock->widget()->minimumWidth(), minimumWidth);
    // The focus elsewhere in the window, and then another window active.
    QWidget *elsewhere = nullptr;
    for (QWidget *widget : main->findChildren<QWidget *>()) {
        if (!elsewhere && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)
            && !dock->isAncestorOf(widget))
            elsewhere = widget;
    }
    QVERIFY(elsewhere);
    elsewhere->setFocus();
    QDialog other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("gpuRocmDevicesTab, gpuCudaDevicesTab")), 0);
    QCOMPARE(dock->widget()->maximumHeight(), maximumHeight);
    QCOMPARE(dock->widget()->minimumWidth(), minimumWidth);
    QVERIFY(QImage(cuda) == alone);
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             (QStringList {QStringLiteral("kiv_cuda_gpu_devices_tab.png"),
                           QStringLiteral("kiv_rocm_gpu_devices_tab.png")}));
}

SCENE_TEST_MAIN(tst_GpuDevicesScene)
#include "tst_gpudevicesscene.moc"
