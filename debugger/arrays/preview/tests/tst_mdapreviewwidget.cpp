/*
 * Drives the preview panel from outside: each test builds an array expression, hands it to a fresh
 * panel with a process count, then checks the label texts, the class of the chosen scenes and, in
 * places, the painted pixels. The process side and the array side are checked separately, because
 * one can refuse an expression while the other still draws. Further tests send mouse events to
 * check the shared rotation and its limits, and use the scene widget alone for its viewport
 * arithmetic and for a scene deleted under it. Functions ending in _data supply the rows for the
 * test of the same name.
 */
#include "common/config/nomenclature.h"
#include "debugger/arrays/preview/mdapreviewwidget.h"
#include "debugger/arrays/preview/scene.h"
#include "debugger/arrays/preview/scenewidget.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace MDAPreview;

// The layout preview panel explaining array expressions of a job.
class TestMDAPreviewWidget : public QObject
{
    Q_OBJECT

private slots:
    void neverGivenAnExpression();
    void allDimensionsDistributed();
    void operators_data();
    void operators();
    void oneLineOfProcesses();
    void gapsInAGrid();
    void singleProcess();
    void distributedOnZ();
    void problems_data();
    void problems();
    void sceneChoice_data();
    void sceneChoice();
    void dragTurnsBoth();
    void viewportKeepsTheAspect_data();
    void viewportKeepsTheAspect();
    void sceneThatGoesLeavesTheBackground();
};

namespace {

// An expression over "a" with the dimensions given as (length, axis), the
// first `distributed` of them distributed, named p, q, r then i, j, k.
ArrayExpression expression(const QString &text, const QVector<QPair<long long, int>> &dims,
                           int distributed, long long lower = 0)
{
    // Names are handed out by position, distributed ones first, so the dims must be listed in that
    // order too. There are four names of each kind, which limits how many dimensions a test may
    // pass.
    static const QStringList distNames {"p", "q", "r", "s"};
    static const QStringList normalNames {"i", "j", "k", "l"};
    QStringList names;
    QVector<long long> lowers, uppers;
    QVector<int> axes;
    for (int d = 0; d < dims.size(); ++d) {
        names << (d < distributed ? distNames.at(d) : normalNames.at(d - distributed));
        lowers << lower;
        // Upper bounds are inclusive: length 8 from lower 0 gives 7, and length 3 from lower 1
        // gives 3. A length of 0 gives an upper bound one below the lower, which is how the tests
        // express invalid sizes.
        uppers << lower + dims[d].first - 1;
        axes << dims[d].second;
    }
    return ArrayExpression(text, names, distributed, lowers, uppers, QStringList(), QStringList(),
                           QString(), QString(), axes, false);
}

// Axis numbers as the expression takes them. In the messages checked below, Columns appears as the
// X-axis and Rows as the Y-axis.
const int Rows = 0, Columns = 1, Z = 2;

// Finds a label by its object name, which must exist in the panel because the result is used
// directly. Tests with a local variable called text reach this function as ::text.
QString text(const MDAPreviewWidget &w, const char *name)
{
    return w.findChild<QLabel *>(QLatin1String(name))->text();
}

bool allWhite(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    // Starting from black makes a pixel the widget leaves unpainted count as a failure, instead of
    // passing by chance.
    image.fill(Qt::black);
    w->render(&image);
    // Samples every third pixel in both directions, 67 by 67 points for a widget of 200 by 200.
    // That suits a blank check, but a line one pixel wide could fall between the samples.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (QColor(image.pixel(x, y)) != Qt::white)
                return false;
    return true;
}

} // namespace

void TestMDAPreviewWidget::neverGivenAnExpression()
{
    MDAPreviewWidget w(nullptr);
    w.resize(513, 421);
    QCOMPARE(w.objectName(), QStringLiteral("MDAPreviewWidget"));
    QCOMPARE(text(w, "arrayPreviewLabel"), QStringLiteral("Unable to display preview for current expression"));
    QVERIFY(text(w, "processPreviewLabel").isEmpty());
    QVERIFY(text(w, "descriptionLabel").isEmpty());
    QVERIFY(!w.arraySceneWidget()->scene());
    QVERIFY(!w.processSceneWidget()->scene());
    QCOMPARE(w.findChild<QFrame *>(QStringLiteral("arrayPreviewFrame"))->maximumHeight(), 220);
    // The scene widgets get a size of their own so that the check below has a definite area to
    // look at, whatever the panel's layout gave them.
    w.arraySceneWidget()->resize(200, 200);
    w.processSceneWidget()->resize(200, 200);
    QVERIFY(allWhite(w.arraySceneWidget()));
    QVERIFY(allWhite(w.processSceneWidget()));
    // The default of one process is what the tests that never call setProcessCount rely on.
    QCOMPARE(w.processCount(), 1u);
}

void TestMDAPreviewWidget::allDimensionsDistributed()
{
    MDAPreviewWidget w(nullptr);
    // Both subscripts are distributed, which leaves no dimension for the block each process holds.
    // The array side therefore reports that it can't preview, and the process side stays empty as
    // well.
    w.setArrayExpression(expression(QStringLiteral("a[$p][$q]"), {{4, Columns}, {2, Rows}}, 2));
    QCOMPARE(text(w, "arrayPreviewLabel"), QStringLiteral("Unable to display preview for current expression"));
    QVERIFY(text(w, "processPreviewLabel").isEmpty());
    QVERIFY(!w.processSceneWidget()->scene());
}

void TestMDAPreviewWidget::operators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // The first two rows hold the characters - and * in roles that are not arithmetic, a member
    // arrow and a dereference, and must be accepted. In the later rows the same characters stand
    // between operands and must be refused.
    QTest::newRow("member access") << "s->a[$p][$i]" << false;
    QTest::newRow("dereference") << "(*p)[$p][$i]" << false;
    QTest::newRow("plus") << "a[$p][$i]+1" << true;
    QTest::newRow("times after bracket") << "a[$p][$i] * 2" << true;
    QTest::newRow("times after paren") << "(a)*b[$p][$i]" << true;
    QTest::newRow("minus digit") << "a[$p-1][$i]" << true;
    QTest::newRow("division") << "a[$p][$i]/2" << true;
    QTest::newRow("equals") << "a[$p][$i]==0" << true;
}

void TestMDAPreviewWidget::operators()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(8);
    w.setArrayExpression(expression(text, {{8, Columns}, {10, Rows}}, 1));
    // The qualified name is needed here because the fetched variable text hides the helper.
    const QString arrayText = ::text(w, "arrayPreviewLabel");
    if (refused) {
        QCOMPARE(arrayText, QStringLiteral("Unable to preview complex array expressions (those including "
                                           "operators i.e. + - * / ^ % = |)"));
        QVERIFY(!w.arraySceneWidget()->scene());
    } else {
        // The distributed dimension of 8 belongs to the processes, so the block is only the
        // remaining dimension of 10 values.
        QVERIFY2(arrayText.startsWith(QLatin1String("Each process is a block of <tt>10</tt> values from")),
                 qPrintable(arrayText));
        QVERIFY(w.arraySceneWidget()->scene());
    }
    // The process side is drawn either way.
    QVERIFY(qobject_cast<SceneProcessGrid *>(w.processSceneWidget()->scene()));
}

void TestMDAPreviewWidget::oneLineOfProcesses()
{
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(8);
    // The distributed subscript is left out of the text, so that the block's
    // first and last element can be named.
    w.setArrayExpression(expression(QStringLiteral("a[$i][$j]"), {{8, Columns}, {3, Rows}, {5, Columns}}, 1));
    QCOMPARE(text(w, "processPreviewLabel"), QStringLiteral("<tt>8</tt> processes arranged <tt>in a line</tt>. "));
    auto *grid = qobject_cast<SceneProcessGrid *>(w.processSceneWidget()->scene());
    QVERIFY(grid);
    // The count along x comes from the distributed dimension on Columns. Nothing is distributed on
    // Rows, so that side is labelled as a single process.
    QCOMPARE(grid->numProcessesAlongX(), 8);
    QCOMPARE(grid->labelProcessesAlongX(), QStringLiteral("$p processes"));
    QCOMPARE(grid->labelProcessesAlongY(), QStringLiteral("1 process"));
    // Only i and j are in the text, so the corners run from the lower to the upper bounds: 0 and 0
    // up to 3 - 1 = 2 and 5 - 1 = 4.
    QCOMPARE(text(w, "arrayPreviewLabel"),
             QStringLiteral("Each process is a block of <tt>3x5</tt> values from <tt>a[0][0]</tt> to "
                            "<tt>a[2][4]</tt>."));
    QCOMPARE(text(w, "descriptionLabel"),
             QStringLiteral("How data from multiple %1 is laid out in the visualization - each cell "
                            "represents the rectangle of data from its labelled rank.")
                 .arg(Nomenclature::rank(false, true, false, true)));
    // With the distributed subscript written, it stands for each process's
    // own index in the block's first and last element.
    w.setArrayExpression(expression(QStringLiteral("a[$p][$i][$j]"), {{8, Columns}, {3, Rows}, {5, Columns}}, 1, 1));
    // The last argument moves the lower bounds to 1, so the corners are now 1 to 3 and 1 to 5,
    // while the block size stays 3x5.
    QCOMPARE(text(w, "arrayPreviewLabel"),
             QStringLiteral("Each process is a block of <tt>3x5</tt> values from <tt>a[$p][1][1]</tt> to "
                            "<tt>a[$p][3][5]</tt>."));
    auto *array = qobject_cast<Scene2D2D *>(w.arraySceneWidget()->scene());
    QVERIFY(array);
    // Of the undistributed dimensions, j lies on Columns and labels x, while i lies on Rows and
    // gives the 3 elements along y.
    QCOMPARE(array->labelProcessesAlongX(), QStringLiteral("$p"));
    QCOMPARE(array->labelElementsAlongX(), QStringLiteral("$j"));
    QCOMPARE(array->numElementsAlongY(), 3);
}

void TestMDAPreviewWidget::gapsInAGrid()
{
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(6);
    // A grid of 4 by 2 has 8 places for 6 processes, so two stay empty and the text has to mention
    // gaps.
    w.setArrayExpression(expression(QStringLiteral("a[$p][$q][$i]"), {{4, Columns}, {2, Rows}, {7, Columns}}, 2));
    QCOMPARE(text(w, "processPreviewLabel"),
             QStringLiteral("<tt>6</tt> processes arranged <tt>4x2</tt>. There will be gaps."));
}

void TestMDAPreviewWidget::singleProcess()
{
    MDAPreviewWidget w(nullptr);
    // No count is set, so one process faces a dimension of length 2 and one place stays empty. The
    // next expression has length 1, which the single process fills, and the remark about gaps goes
    // away.
    w.setArrayExpression(expression(QStringLiteral("a[$p][$i]"), {{2, Columns}, {7, Rows}}, 1));
    QCOMPARE(text(w, "processPreviewLabel"), QStringLiteral("<tt>1</tt> process. There will be gaps."));
    w.setArrayExpression(expression(QStringLiteral("a[$p][$i]"), {{1, Columns}, {7, Rows}}, 1));
    QCOMPARE(text(w, "processPreviewLabel"), QStringLiteral("<tt>1</tt> process. "));
    // The count is kept and the expression shown again with it.
    w.setProcessCount(3);
    QCOMPARE(text(w, "processPreviewLabel"), QStringLiteral("<tt>3</tt> processes arranged <tt>in a line</tt>. "));
}

void TestMDAPreviewWidget::distributedOnZ()
{
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(4);
    // The distributed length is 1, so it is the axis and not the extent that has to select the
    // layered scenes.
    w.setArrayExpression(expression(QStringLiteral("a[$p][$i][$j]"), {{1, Z}, {3, Rows}, {5, Columns}}, 1));
    QVERIFY(qobject_cast<SceneProcessCube *>(w.processSceneWidget()->scene()));
    QVERIFY(qobject_cast<Scene3D2D *>(w.arraySceneWidget()->scene()));
}

void TestMDAPreviewWidget::problems_data()
{
    QTest::addColumn<QVector<int>>("lengths");
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<int>("distributed");
    QTest::addColumn<QString>("processText");
    QTest::addColumn<QString>("arrayText");

    // Each row fills in one of the two expected texts and leaves the other empty. The empty one
    // marks the side that must still get its scene in spite of the other side's problem.
    QTest::newRow("two distributed on x")
        << QVector<int> {2, 2, 5} << QVector<int> {Columns, Columns, Rows} << 2
        << "Unable to preview as multiple distributed dimensions are mapped to the X-axis" << "";
    QTest::newRow("distributed of length 0")
        << QVector<int> {0, 5} << QVector<int> {Rows, Columns} << 1
        << "Unable to preview as the distributed dimension mapped to the Y-axis has an invalid size (0)" << "";
    QTest::newRow("no distributed dimension")
        << QVector<int> {3, 5} << QVector<int> {Rows, Columns} << 0 << "No distributed dimensions" << "";
    QTest::newRow("two array dimensions on z")
        << QVector<int> {2, 3, 5} << QVector<int> {Columns, Z, Z} << 1 << ""
        << "Unable to preview as multiple array dimensions are mapped to the Z-axis";
    QTest::newRow("array dimension of length -2")
        << QVector<int> {2, -2} << QVector<int> {Columns, Rows} << 1 << ""
        << "Unable to preview as the array dimension mapped to the Y-axis has an invalid size (-2)";
}

void TestMDAPreviewWidget::problems()
{
    QFETCH(QVector<int>, lengths);
    QFETCH(QVector<int>, axes);
    QFETCH(int, distributed);
    QFETCH(QString, processText);
    QFETCH(QString, arrayText);
    QVector<QPair<long long, int>> dims;
    QString text = QStringLiteral("a");
    for (int d = 0; d < lengths.size(); ++d) {
        dims << qMakePair(static_cast<long long>(lengths[d]), axes[d]);
        // Writes the subscripts with the same letters the expression helper assigns, so text and
        // names agree. The first row becomes a[$p][$q][$i].
        text += QStringLiteral("[$%1]").arg(d < distributed ? QStringList {"p", "q"}.at(d)
                                                             : QStringList {"i", "j", "k"}.at(d - distributed));
    }
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(4);
    w.setArrayExpression(expression(text, dims, distributed));
    if (!processText.isEmpty()) {
        QCOMPARE(::text(w, "processPreviewLabel"), processText);
        QVERIFY(!w.processSceneWidget()->scene());
        QVERIFY(w.arraySceneWidget()->scene());
    }
    if (!arrayText.isEmpty()) {
        QCOMPARE(::text(w, "arrayPreviewLabel"), arrayText);
        QVERIFY(!w.arraySceneWidget()->scene());
        QVERIFY(w.processSceneWidget()->scene());
    }
    // Whatever it holds, the panel paints.
    w.resize(513, 421);
    QImage image(w.size(), QImage::Format_ARGB32);
    // The image is not examined; the call is here to run the paint code while one of the two
    // scenes is missing.
    w.render(&image);
}

void TestMDAPreviewWidget::sceneChoice_data()
{
    QTest::addColumn<int>("distributedAxis");
    QTest::addColumn<int>("arrayAxis");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("word");
    // The first half of the class name follows the distributed axis and the second half the array
    // axis, each becoming 3D when its axis is Z. The word in the description depends on the array
    // axis alone.
    QTest::newRow("flat") << Columns << Rows << "MDAPreview::Scene2D2D" << "rectangle";
    QTest::newRow("cuboid blocks") << Columns << Z << "MDAPreview::Scene2D3D" << "cuboid";
    QTest::newRow("layers") << Z << Rows << "MDAPreview::Scene3D2D" << "rectangle";
    QTest::newRow("layers of cuboids") << Z << Z << "MDAPreview::Scene3D3D" << "cuboid";
}

void TestMDAPreviewWidget::sceneChoice()
{
    QFETCH(int, distributedAxis);
    QFETCH(int, arrayAxis);
    QFETCH(QString, scene);
    QFETCH(QString, word);
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(4);
    // The third dimension takes whichever of Rows and Columns keeps it off the second one's axis,
    // since two array dimensions on one axis would be refused. With i on Z, j goes to Rows.
    w.setArrayExpression(expression(QStringLiteral("a[$p][$i][$j]"),
                                    {{4, distributedAxis}, {3, arrayAxis}, {5, arrayAxis == Rows ? Columns : Rows}}, 1));
    QVERIFY(w.arraySceneWidget()->scene());
    // The meta-object gives the name of the actual class including its namespace, so a wrong
    // choice shows up by name in the failure message.
    QCOMPARE(QString::fromLatin1(w.arraySceneWidget()->scene()->metaObject()->className()), scene);
    QVERIFY(text(w, "descriptionLabel").contains(QStringLiteral("represents the %1 of data").arg(word)));
    QVERIFY(text(w, "arrayPreviewLabel").contains(QLatin1String("<tt>3x5</tt>")));
}

void TestMDAPreviewWidget::dragTurnsBoth()
{
    MDAPreviewWidget w(nullptr);
    w.setProcessCount(8);
    w.setArrayExpression(expression(QStringLiteral("a[$p][$i][$j]"), {{8, Z}, {3, Rows}, {5, Columns}}, 1));
    w.show();
    // Waits until the window is really on screen, so that the height used for the drags is the one
    // the layout settled on.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SceneWidget *array = w.arraySceneWidget();
    // Sends the press first so that the move has a starting position. The move event has no button
    // of its own but lists the left one as held, as a real drag does. sendEvent returns after
    // handling, so results can be checked at once.
    auto drag = [array](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(array, &press);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(array, &move);
    };
    // Off by default: nothing turns.
    drag(QPoint(10, 0), QPoint(10, array->height()));
    QCOMPARE(array->rotation(), QVector3D(1, 1, 1));

    w.setDragRotateEnabled(true);
    QVERIFY(w.isDragRotateEnabled());
    QSignalSpy turned(array, &SceneWidget::rotationDragChanged);
    // A drag down the full height turns about x, and the starting 1 plus that turn is held at the
    // limit of 20. The horizontal position doesn't change, so y stays at 1.
    drag(QPoint(10, 0), QPoint(10, array->height()));
    QCOMPARE(turned.count(), 1);
    QCOMPARE(array->rotation(), QVector3D(20, 1, 1));
    // Only the array widget received the mouse events, so this shows that the panel passes the
    // rotation on to the other one.
    QCOMPARE(w.processSceneWidget()->rotation(), QVector3D(20, 1, 1));
    // Turning by slot clamps and does not echo.
    w.setRotation(QVector3D(-45, 5, 30));
    // The limit works in both directions and on each component: -45 becomes -20, 30 becomes 20,
    // and 5 is within range and stays. The signal count remains 1, so a rotation set by the panel
    // isn't reported as a drag.
    QCOMPARE(array->rotation(), QVector3D(-20, 5, 20));
    QCOMPARE(turned.count(), 1);
}

void TestMDAPreviewWidget::viewportKeepsTheAspect_data()
{
    QTest::addColumn<QRectF>("projection");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("viewport");
    // A square projection in 300 by 200 can be 200 wide at most, and the 100 columns left over are
    // split evenly, so it starts at 50.
    QTest::newRow("wide widget") << QRectF(-2, -2, 4, 4) << QSize(300, 200) << QRect(50, 0, 200, 200);
    QTest::newRow("tall widget") << QRectF(-2, -2, 4, 4) << QSize(200, 300) << QRect(0, 50, 200, 200);
    // Here the width is the limit: 220 * 7.2 / 11 = 144 rows, centred from (220 - 144) / 2 = 38.
    QTest::newRow("layered scene") << QRectF(-5, -3.7, 11, 7.2) << QSize(220, 220) << QRect(0, 38, 220, 144);
}

void TestMDAPreviewWidget::viewportKeepsTheAspect()
{
    QFETCH(QRectF, projection);
    QFETCH(QSize, size);
    QFETCH(QRect, viewport);
    QCOMPARE(SceneWidget::fitViewport(projection, size), viewport);
}

void TestMDAPreviewWidget::sceneThatGoesLeavesTheBackground()
{
    SceneWidget widget(nullptr);
    widget.resize(200, 200);
    auto scene = std::make_unique<Scene2D2D>();
    scene->setDimensions(2, 2, 1, 3, 3, 1);
    // The widget does not take ownership, so the test keeps the scene in its own pointer and can
    // delete it while the widget lives.
    widget.setScene(scene.get());
    // Shows that the scene does paint something the sampling can detect; without this the white
    // check at the end would prove nothing.
    QVERIFY(!allWhite(&widget));
    // Deleting the scene clears the widget's QPointer, so scene() turns null without another call
    // to setScene.
    scene.reset();
    QVERIFY(!widget.scene());
    QVERIFY(allWhite(&widget));
}

// Supplies main() with an application object, which widgets need before they can be created. The
// .moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMDAPreviewWidget)
#include "tst_mdapreviewwidget.moc"
