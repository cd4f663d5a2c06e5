// The pictures of the parallel stack view over made-up merged stacks: the
// sizes, the current items, the painted tool tips, and the parallel stack
// dock given back its own content and size afterwards.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/plist/parallelstackviewmodel.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using scenerun::runScenes;

namespace {

MainWindow *shownWindow()
{
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    return main;
}

bool hasColourNear(const QImage &picture, const QPoint &point, const QColor &colour)
{
    for (int y = point.y(); y < point.y() + 12 && y < picture.height(); ++y) {
        for (int x = point.x(); x < point.x() + 12 && x < picture.width(); ++x) {
            if (QColor(picture.pixel(x, y)) == colour)
                return true;
        }
    }
    return false;
}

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

} // namespace

class tst_StackScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bareView();
    void docks_data();
    void docks();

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

void tst_StackScenes::bareView()
{
    DebuggerWindow window;
    MainWindow *main = shownWindow();
    KIVScreenshots script(main, window.logic.get());

    QCOMPARE(runScenes(script, QStringLiteral("psv")), 0);

    const QImage picture(mWork.filePath(QStringLiteral("kiv_parallel_stack_view.png")));
    QVERIFY(!picture.isNull());
    // The whole view, wider than the crop that cut its function.
    QVERIFY(picture.width() > 242);
    QVERIFY(picture.height() > 117);
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(49, 76, 102));
}

void tst_StackScenes::docks_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("tip");
    QTest::addColumn<QString>("current");
    QTest::newRow("tool tip") << "psvTooltip"
                              << "kiv_psv_tooltip.png" << QSize(482, 165) << QPoint(178, 91)
                              << "func2";
    QTest::newRow("highlight") << "psvHighlight"
                               << "kiv_psv_highlight.png" << QSize() << QPoint()
                               << "progress_engine";
    QTest::newRow("cuda") << "cuda_psv"
                          << "kiv_cuda_psv.png" << QSize(700, 250) << QPoint(118, 66) << "";
    QTest::newRow("rocm") << "rocm_psv"
                          << "kiv_rocm_psv.png" << QSize(700, 250) << QPoint(82, 82) << "";
    QTest::newRow("intel") << "intel_psv"
                           << "kiv_intel_xe_psv.png" << QSize(750, 250) << QPoint() << "";
}

void tst_StackScenes::docks()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(QPoint, tip);
    QFETCH(QString, current);
    DebuggerWindow window;
    MainWindow *main = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QDockWidget *dock = main->findChild<QDockWidget *>(QStringLiteral("mPSVDock"));
    QVERIFY(dock);
    QWidget *own = dock->widget();
    const QSize minimum = dock->minimumSize();
    const QSize maximum = dock->maximumSize();
    KIVScreenshots script(main, window.logic.get());
    QString currentText;
    bool sawView = false;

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
                       }),
             0);

    QVERIFY(sawView);
    if (!current.isEmpty()) {
        QVERIFY2(currentText.startsWith(current), qPrintable(currentText));
        QVERIFY2(!currentText.contains(QLatin1String("minheap")), qPrintable(currentText));
    }
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    // At least the dock's size, more where its tool tip needs it.
    if (size.isValid())
        QVERIFY(picture.width() >= size.width() && picture.height() >= size.height());
    if (!tip.isNull()) {
        const QColor toolTip(255, 249, 221);
        QVERIFY(hasColourNear(picture, tip, toolTip) || picture.width() > size.width());
        // The whole tip in the picture: its panel inside the frame it keeps.
        auto *label = main->findChild<QLabel *>(QStringLiteral("qtooltip_label"));
        QVERIFY(label);
        const QRect panel = areaOf(picture, toolTip);
        const QString text = QStringLiteral("%1x%2 tip %3x%4")
                                 .arg(panel.width())
                                 .arg(panel.height())
                                 .arg(label->width())
                                 .arg(label->height());
        QVERIFY2(panel.width() >= label->width() - 2 && panel.height() >= label->height() - 2,
                 qPrintable(text));
        QVERIFY2(panel.right() < picture.width() - 1 && panel.bottom() < picture.height() - 1,
                 qPrintable(text));
    }
    // Mended: the dock has its own content and size limits back.
    QCOMPARE(dock->widget(), own);
    QCOMPARE(dock->minimumSize(), minimum);
    QCOMPARE(dock->maximumSize(), maximum);
}

QTEST_MAIN(tst_StackScenes)
#include "tst_stackscenes.moc"
