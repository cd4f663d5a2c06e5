// The array viewer picture: its multiplication table and its controls as
// after an evaluation.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/mdarrayviewer.h"
#include "debuggerwindow.h"
#include "gui-util/mdatable.h"
#include "scenerun.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Checks the array viewer scene twice over: the first tests build a viewer directly with
// makeArrayDataViewer and read its table and widgets, while the last runs the whole mdaData scene
// through a debugger window and examines what was on screen and what was written to disk.
class tst_ArrayDataScene : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void controls();
    void picture();
};

// The expected text is the product of the one-based indices, while row and column count from zero:
// row 3, column 4 gives 4 * 5 = 20, and 11, 11 gives 12 * 12 = 144.
void tst_ArrayDataScene::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("top left") << 0 << 0 << QStringLiteral("1");
    QTest::newRow("inside") << 3 << 4 << QStringLiteral("20");
    QTest::newRow("bottom right") << 11 << 11 << QStringLiteral("144");
}

void tst_ArrayDataScene::cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    std::unique_ptr<MDArrayViewer> viewer = KIVScreenshots::makeArrayDataViewer();
    MDATable *table = viewer->getDataTable();
    QVERIFY(table);
    // QCOMPARE wants both sides of one type, hence the qint64 around the literal.
    QCOMPARE(table->numRows(), qint64(12));
    QCOMPARE(table->numCols(), qint64(12));
    QCOMPARE(table->text(row, column), text);
}

void tst_ArrayDataScene::controls()
{
    std::unique_ptr<MDArrayViewer> viewer = KIVScreenshots::makeArrayDataViewer();
    QVERIFY(!viewer->filterLineEdit->isEnabled());
    QVERIFY(!viewer->cancelButton->isEnabled());
    QVERIFY(viewer->evaluateButton->isEnabled());
    QVERIFY(viewer->filterCheckBox->isEnabled());
    QVERIFY(viewer->autoUpdateCheckBox->isEnabled());
    QVERIFY(viewer->visualizeAction()->isEnabled());
    QCOMPARE(viewer->tabWidget->currentWidget(), viewer->dataTab);
    QCOMPARE(viewer->expressionText(), QStringLiteral("tables[$i][$j]"));
    const ArrayExpression expression = viewer->mArrayExpression->getArrayExpression();
    QCOMPARE(expression.getDimensionCount(), 2);
    // The replacees are named without the dollar sign they carry in the expression, and their
    // order is compared too: i before j.
    QCOMPARE(expression.getReplacees(), (QStringList {QStringLiteral("i"), QStringLiteral("j")}));
}

void tst_ArrayDataScene::picture()
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The scene runs with the temporary directory as current, so a picture saved under a relative
    // name lands there. The old path is kept to be restored before work is destroyed and its
    // directory removed.
    QVERIFY(QDir::setCurrent(work.path()));
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1200, 900);
        KIVScreenshots script(main, window.logic);
        // The table as pictured: the rows and columns it shows, its bars.
        QString shown = QStringLiteral("never shown");
        // Starts at -1 so that a picture watch that never ran, or found no table, fails the
        // comparison with 0 below instead of passing as a clean count.
        int selectedPixels = -1;
        const auto watch = scenerun::untilWritten(
            work.filePath(QStringLiteral("kiv_mda_data.png")), [&shown] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    auto *viewer = qobject_cast<MDArrayViewer *>(widget);
                    MDATable *table = viewer ? viewer->getDataTable() : nullptr;
                    if (!table)
                        continue;
                    const QSize room = table->viewport()->size();
                    // A negative rowAt at the viewport's lower edge means the rows end above it,
                    // so the full count is reported, here 12. If row 11 still lay across that
                    // edge, the result would be 11, the number of rows before it. Columns work the
                    // same way, and the two booleans print as 0 or 1.
                    shown = QStringLiteral("rows %1 columns %2 bars %3 %4")
                                .arg(table->rowAt(room.height()) < 0
                                         ? table->numRows()
                                         : table->rowAt(room.height()))
                                .arg(table->columnAt(room.width()) < 0
                                         ? table->numCols()
                                         : table->columnAt(room.width()))
                                .arg(table->verticalScrollBar()->isVisible())
                                .arg(table->horizontalScrollBar()->isVisible());
                }
            });
        // The cells as the picture paints them, as it is saved: none in the
        // colour of a selection, which the scene makes none of.
        Screenshots::setPictureWatch([&selectedPixels](const QString &, const QSize &, double) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *viewer = qobject_cast<MDArrayViewer *>(widget);
                MDATable *table = viewer ? viewer->getDataTable() : nullptr;
                if (!table)
                    continue;
                const QImage cells = table->viewport()->grab().toImage();
                const QRgb selected = table->palette().color(QPalette::Highlight).rgb();
                // Resets on each call, so the count belongs to the latest picture and does not add
                // up over several.
                selectedPixels = 0;
                for (int y = 0; y < cells.height(); ++y)
                    for (int x = 0; x < cells.width(); ++x)
                        selectedPixels += cells.pixel(x, y) == selected;
            }
        });
        const int status = scenerun::runScenes(script, QStringLiteral("mdaData"), nullptr, watch);
        // The watch holds a reference to the local selectedPixels, so it is cleared before the
        // first QCOMPARE, which returns from the function when it fails.
        Screenshots::setPictureWatch({});
        QCOMPARE(status, 0);
        // All twelve rows and columns whole, nothing behind a scroll bar.
        QCOMPARE(shown, QStringLiteral("rows 12 columns 12 bars 0 0"));
        QCOMPARE(selectedPixels, 0);
    }
    // The window and script are already destroyed by the closing brace above, so the checks from
    // here on see only what outlives them.
    QDir::setCurrent(previous);
    // The exact list fails on a missing picture as well as on any additional file.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_mda_data.png")});
    const QImage picture(work.filePath(QStringLiteral("kiv_mda_data.png")));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    // No viewer is left behind.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<MDArrayViewer *>(widget));
}

SCENE_TEST_MAIN(tst_ArrayDataScene)
#include "tst_arraydatascene.moc"
