/*
 * Drives the 3D view without drawing: synthetic mouse events and slots change its state, and
 * surfaces are inserted as a window would insert them. What a frame would show is read back from
 * the scene, from computeLayout and from computeLabels, which takes the layout as its input.
 * Viewpoint numbers come from a counter shared by all views, so the tests compare them with each
 * other and not with fixed values. The last test answers the modal dialogs of a save that cannot
 * succeed.
 */
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/model.h"
#include "debugger/arrays/graph3d/scene.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

// The 3D view without an OpenGL context: the mouse, the slots, viewpoints,
// surfaces and the layout a frame derives, which a frame only hands to GL.
class TestGraphView : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void dragDistanceAndPan_data();
    void dragDistanceAndPan();
    void leftDragTurns();
    void slotsTurnAndScale();
    void viewpoints();
    void surfacesFollowTheOdometer_data();
    void surfacesFollowTheOdometer();
    void surplusValuesWarn_data();
    void surplusValuesWarn();
    void surfaceRemoveHideShow();
    void updatesFlagHoldsRepaints();
    void singleValueLayout();
    void equalValuesStartTheZAxis();
    void axesCrossAtTheRealCentre();
    void labelsNameTicksAndAxes();
    void emptySceneLayout();
    void failedSaveSaysSo();
};

namespace {

// Follows Qt's rules for mouse events: a move names no button but reports the held one, and a
// release reports none held. The event is sent, not posted, so the view has handled it on return
// and the event can live on the stack.
void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The whole distance lies in a single move; the release comes at the same point and adds nothing.
void drag(QWidget *w, Qt::MouseButton button, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, button, from);
    mouse(w, QEvent::MouseMove, button, to);
    mouse(w, QEvent::MouseButtonRelease, button, to);
}

// Passes the same corners for both pairs of bounds, so the values fill the whole block. Both
// corners are inclusive: {0, 0} to {1, 1} takes four values.
void insert(Graph3DGL &view, QVector<unsigned long long> from, QVector<unsigned long long> to,
            const QVector<double> &values, int id, bool columnMajor = false)
{
    view.insertSurface(from, to, from, to, columnMajor, values.constData(), values.size(),
                       QColor(191, 127, 127), id);
}

// Counts the frames a widget's window is asked for.
class FrameRequests : public QObject
{
public:
    // The filter sits on the top-level window, because Qt sends the request for a repaint there
    // and not to the child widget.
    explicit FrameRequests(QWidget *w) : m_window(w->window()) { m_window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_window && e->type() == QEvent::UpdateRequest)
            ++count;
        // Returning false passes the event on, so counting does not hold back the repaint itself.
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void TestGraphView::initialState()
{
    GLView view(nullptr, "graph");
    QCOMPARE(view.objectName(), QStringLiteral("graph"));
    QCOMPARE(view.getRenderMode(), RENDER_BARS);
    QCOMPARE(view.backgroundColor(), QColor(120, 120, 120));
    QCOMPARE(view.distance(), 1.0f);
    QVERIFY(view.lightsEnabled() && view.gridEnabled() && view.axisEnabled() && view.axisCenter()
            && view.axisScaleEnabled());
    // Data z points up on the screen.
    const QVector4D z = view.rotation().toQMatrix() * QVector4D(0, 0, 1, 0);
    // The fourth component is 0, which makes this a direction that a translation could not shift.
    QVERIFY(qAbs(z.y() - 1) < 1e-6f);
}

void TestGraphView::dragDistanceAndPan_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<float>("distance");
    QTest::addColumn<float>("panX");
    QTest::addColumn<float>("panY");

    // Each pixel is worth 0.01: 50 down turns 1 into 1.5. At that rate 100 up would give 0 and
    // 5000 down 51, but the distance is held between 0.4 and 10.
    QTest::newRow("right up 100: nearest") << int(Qt::RightButton) << QPoint(0, -100) << 0.4f << 0.f << 0.f;
    QTest::newRow("right down 50") << int(Qt::RightButton) << QPoint(0, 50) << 1.5f << 0.f << 0.f;
    QTest::newRow("right down far") << int(Qt::RightButton) << QPoint(0, 5000) << 10.f << 0.f << 0.f;
    // At the vertical rate, where 50 pixels give 0.5, a move of 300 would give 3, but 1 is
    // expected.
    QTest::newRow("middle right 300") << int(Qt::MiddleButton) << QPoint(300, 0) << 1.f << 1.f << 0.f;
    // Window coordinates grow downwards and the pan grows upwards, hence the minus sign.
    QTest::newRow("middle down 50") << int(Qt::MiddleButton) << QPoint(0, 50) << 1.f << 0.f << -0.5f;
}

void TestGraphView::dragDistanceAndPan()
{
    QFETCH(int, button);
    QFETCH(QPoint, move);
    QFETCH(float, distance);
    QFETCH(float, panX);
    QFETCH(float, panY);
    GLView view(nullptr, nullptr);
    view.resize(600, 400);
    const QPoint start(300, 200);
    drag(&view, Qt::MouseButton(button), start, start + move);
    QVERIFY(qAbs(view.distance() - distance) < 1e-5f);
    QVERIFY(qAbs(view.panX() - panX) < 1e-5f);
    QVERIFY(qAbs(view.panY() - panY) < 1e-5f);
    // Moves after the release change nothing.
    mouse(&view, QEvent::MouseMove, Qt::NoButton, start);
    // Had the release not ended the drag, going back to the start would undo it: in the row for 50
    // down, 1.5 would return to 1.
    QVERIFY(qAbs(view.distance() - distance) < 1e-5f);
}

void TestGraphView::leftDragTurns()
{
    GLView view(nullptr, nullptr);
    const Matrix before = view.rotation();
    // A move to the point of the press has no direction to turn about, so the rotation must come
    // through exactly unchanged.
    mouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
    mouse(&view, QEvent::MouseMove, Qt::LeftButton, QPoint(10, 10));
    for (int k = 0; k < 16; ++k)
        QCOMPARE(view.rotation().m[k], before.m[k]);
    // 90 pixels to the right: a quarter turn about the screen's y axis.
    mouse(&view, QEvent::MouseMove, Qt::LeftButton, QPoint(100, 10));
    // The axis is perpendicular to the drag, and its length in pixels is the angle in degrees. The
    // new turn is multiplied on the left, so it applies after the old rotation and follows the
    // screen's axes, not those of the data.
    const Matrix expected = matrix_multiply(axis_angle_to_matrix(0, 90, 0, 90), before);
    for (int k = 0; k < 16; ++k)
        QVERIFY(qAbs(view.rotation().m[k] - expected.m[k]) < 1e-5f);
}

void TestGraphView::slotsTurnAndScale()
{
    GLView view(nullptr, nullptr);
    const Matrix before = view.rotation();
    // Rotations about different axes do not commute, so each pair is undone before the next
    // begins. The small tolerance covers rounding in the four products.
    view.rotateUp(30);
    view.rotateDown(30);
    view.rotateLeft(10);
    view.rotateRight(10);
    for (int k = 0; k < 16; ++k)
        QVERIFY(qAbs(view.rotation().m[k] - before.m[k]) < 1e-5f);
    // Scaling in raises the distance, by 0.04 a step. The 30 steps out would then reach 1.04 - 1.2
    // = -0.16, so the lower limit of 0.4 must hold here as it does for the mouse.
    view.scaleIn();
    QVERIFY(qAbs(view.distance() - 1.04f) < 1e-6f);
    for (int i = 0; i < 30; ++i)
        view.scaleOut();
    QCOMPARE(view.distance(), 0.4f);
    view.toggleGrid();
    QVERIFY(!view.gridEnabled());
    view.showGrid(true);
    QVERIFY(view.gridEnabled());
    view.setAxisLabelling(false);
    QVERIFY(!view.axisScaleEnabled());
    view.showDropLines();
    QCOMPARE(view.getRenderMode(), RENDER_DROPLINES);
}

void TestGraphView::viewpoints()
{
    GLView view(nullptr, nullptr);
    view.scaleIn();
    view.addViewpoint();
    view.addViewpoint();
    // The keys come in ascending order, so numbers[0] is the viewpoint stored first.
    const QList<int> numbers = view.getViewpoints().keys();
    QCOMPARE(numbers.size(), 2);
    QCOMPARE(numbers[1], numbers[0] + 1);
    view.scaleOut();
    view.scaleOut();
    // A number never stored changes nothing.
    view.useViewpoint(numbers[1] + 100);
    // Two steps out from 1.04 give 0.96, and an unknown number must leave it there.
    QVERIFY(qAbs(view.distance() - 0.96f) < 1e-6f);
    view.useViewpoint(numbers[0]);
    QVERIFY(qAbs(view.distance() - 1.04f) < 1e-6f);

    // Clearing forgets the stored viewpoints but does not move the view, so the distance stays at
    // 1.04.
    view.clearViewpoints();
    QVERIFY(view.getViewpoints().isEmpty());
    view.useViewpoint(numbers[0]);
    QVERIFY(qAbs(view.distance() - 1.04f) < 1e-6f);
    // Numbers go on, shared by every view.
    GLView other(nullptr, nullptr);
    other.addViewpoint();
    view.addViewpoint();
    // The count goes on across clearing and across views: the other view gets the next number and
    // this one the number after it.
    QCOMPARE(other.getViewpoints().firstKey(), numbers[1] + 1);
    QCOMPARE(view.getViewpoints().firstKey(), numbers[1] + 2);
}

void TestGraphView::surfacesFollowTheOdometer_data()
{
    QTest::addColumn<bool>("columnMajor");
    // A vertex holds the column as x, the row as y and the value as z, so the subscript (1, 4)
    // becomes x = 4, y = 1.
    QTest::addColumn<QVector<QVector3D>>("vertices");

    // A block of rows 1-2 and columns 4-5 from subscript (1, 4).
    QTest::newRow("row-major") << false
                               << QVector<QVector3D> {{4, 1, 10}, {5, 1, 11}, {4, 2, 12}, {5, 2, 13}};
    // Here the first subscript runs fastest: the second value, 11, belongs to (2, 4), where
    // row-major order puts it at (1, 5).
    QTest::newRow("column-major") << true
                                  << QVector<QVector3D> {{4, 1, 10}, {4, 2, 11}, {5, 1, 12}, {5, 2, 13}};
}

void TestGraphView::surfacesFollowTheOdometer()
{
    QFETCH(bool, columnMajor);
    QFETCH(QVector<QVector3D>, vertices);
    Graph3DGL view(nullptr);
    insert(view, {1, 4}, {2, 5}, {10, 11, 12, 13}, 7, columnMajor);
    const Model *m = view.scene()->model(QStringLiteral("surface 7"));
    QVERIFY(m);
    QCOMPARE(m->size(), vertices.size());
    for (int i = 0; i < vertices.size(); ++i)
        QCOMPARE(QVector3D(m->vertices()[i].x, m->vertices()[i].y, m->vertices()[i].z), vertices[i]);
    QCOMPARE(m->colour(), QColor(191, 127, 127));
    QCOMPARE(m->getBoundingBox().maxZ, 13.f);
}

void TestGraphView::surplusValuesWarn_data()
{
    QTest::addColumn<bool>("columnMajor");
    QTest::newRow("row-major") << false;
    QTest::newRow("column-major") << true;
}

void TestGraphView::surplusValuesWarn()
{
    QFETCH(bool, columnMajor);
    Graph3DGL view(nullptr);
    QTest::ignoreMessage(QtWarningMsg, "More elements than expected in visualisation data block - got 6");
    // The block has room for four values. The warning names the six received, and the box's top of
    // 4 shows that 5 and 6 were dropped.
    insert(view, {0, 0}, {1, 1}, {1, 2, 3, 4, 5, 6}, 1, columnMajor);
    const Model *m = view.scene()->model(QStringLiteral("surface 1"));
    QCOMPARE(m->size(), 4);
    QCOMPARE(m->getBoundingBox().maxZ, 4.f);
}

void TestGraphView::surfaceRemoveHideShow()
{
    Graph3DGL view(nullptr);
    insert(view, {0, 0}, {0, 1}, {1, 2}, 1);
    // A single value at row 5 sets both the largest y and the smallest z, so the box shows at once
    // whether this surface counts.
    insert(view, {5, 0}, {5, 0}, {-3}, 2);
    QCOMPARE(view.scene()->getBBox().maxY, 5.f);
    view.hideSurface(2);
    QCOMPARE(view.scene()->getBBox().maxY, 0.f);
    view.showSurface(2);
    QCOMPARE(view.scene()->getBBox().minZ, -3.f);
    view.removeSurface(2, true);
    QCOMPARE(view.scene()->numShowing(), 1);
    // Numbers that are not there change nothing.
    view.removeSurface(40, true);
    view.hideSurface(40);
    QCOMPARE(view.scene()->numShowing(), 1);
}

void TestGraphView::updatesFlagHoldsRepaints()
{
    Graph3DGL view(nullptr);
    view.resize(600, 400);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    // The filter goes in after the waiting events have been handled, so requests from setting up
    // the window are not counted.
    FrameRequests frames(&view);
    // While updates are off, QWidget ignores update(), so inserting and hiding several surfaces
    // asks for no frame.
    view.setUpdatesEnabled(false);
    insert(view, {0, 0}, {0, 2}, {1, 2, 3}, 1);
    view.hideSurface(1);
    view.update();
    QCoreApplication::processEvents();
    QCOMPARE(frames.count, 0);
    view.setUpdatesEnabled(true);
    view.update();
    QCoreApplication::processEvents();
    // Qt may merge several requests into one, so only their presence is checked and not their
    // number.
    QVERIFY(frames.count > 0);
}

void TestGraphView::singleValueLayout()
{
    Graph3DGL view(nullptr);
    insert(view, {0, 0}, {0, 0}, {2.5}, 1);
    const GLView::Layout layout = view.computeLayout();
    QVERIFY(!layout.empty);
    // Bars: the scales run from 0 to 1 and the box is two units wide.
    QCOMPARE(layout.xScale.minimum(), 0.f);
    QCOMPARE(layout.xScale.maximum(), 1.f);
    QCOMPARE(layout.yScale.maximum(), 1.f);
    // The scale is one over the box's width, here 1 / 2.
    QCOMPARE(layout.fitScale.x(), 0.5f);
    QCOMPARE(layout.fitScale.y(), 0.5f);
    // The bar's footprint [0, 1] fits inside the unit cube.
    for (float x : {0.f, 1.f}) {
        // One number serves as x and y, so the corners tried are (0, 0) and (1, 1). A division by
        // an empty range would show up here as infinity or NaN.
        const QVector4D p = layout.modelView * QVector4D(x, x, layout.box.minZ, 1);
        QVERIFY(std::isfinite(p.x()));
    }
    view.showPoints();
    const GLView::Layout points = view.computeLayout();
    // A point has no width, so the x range is empty and cannot be divided by. The scale stays 1
    // and the shift of 0.5 puts the point in the middle: (0 + 0.5) * 1.
    QCOMPARE(points.xScale.maximum(), 0.f);
    QCOMPARE(points.fitShift.x(), 0.5f);
    QCOMPARE(points.fitScale.x(), 1.f);
}

void TestGraphView::equalValuesStartTheZAxis()
{
    Graph3DGL view(nullptr);
    insert(view, {0, 0}, {1, 1}, {5, 5, 5, 5}, 1);
    const GLView::Layout layout = view.computeLayout();
    QCOMPARE(layout.zScale.minimum(), 5.f);
    // Equal values leave no height to scale, so the z scale is stretched to reach at least 6.
    QVERIFY(layout.zScale.maximum() >= 6.f);
    QCOMPARE(layout.box.minZ, 5.f);
    // The surface lies on the bottom of the unit cube.
    const QVector3D fitted = layout.fitScale * (QVector3D(0, 0, 5) + layout.fitShift);
    // The shift is added before scaling, so it has to be -5 in z to bring the value 5 to the
    // bottom.
    QCOMPARE(fitted.z(), 0.f);
}

void TestGraphView::axesCrossAtTheRealCentre()
{
    Graph3DGL view(nullptr);
    insert(view, {0, 0}, {1, 1}, {-3, 4, 2, 1}, 1);
    // The values run from -3 to 4, so zero lies inside the box and the axes can cross there.
    QCOMPARE(view.computeLayout().axisOrigin, QVector3D(0, 0, 0));
    view.toggleAxisAtRealCenter();
    const GLView::Layout corner = view.computeLayout();
    QCOMPARE(corner.axisOrigin, QVector3D(corner.box.minX, corner.box.minY, corner.box.minZ));
    QVERIFY(corner.box.minZ < 0);

    Graph3DGL positive(nullptr);
    insert(positive, {0, 0}, {0, 1}, {3, 4}, 1);
    const GLView::Layout above = positive.computeLayout();
    // Values of 3 and 4 leave zero outside the box, so the z origin falls back to the lowest z.
    QCOMPARE(above.axisOrigin.z(), above.box.minZ);
}

void TestGraphView::labelsNameTicksAndAxes()
{
    Graph3DGL view(nullptr);
    view.resize(600, 400);
    insert(view, {0, 0}, {2, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1);
    const GLView::Layout layout = view.computeLayout();
    // Ordered as GL reports a viewport: x, y, width, height.
    const int viewport[4] = {0, 0, 600, 400};
    const QVector<GLView::Label> labels = view.computeLabels(layout, viewport);
    const int ticks = int(layout.xScale.ticks().size() + layout.yScale.ticks().size()
                          + layout.zScale.ticks().size());
    // The tick labels come twice, first a run beginning in grey and then, from index ticks, one
    // beginning in white; the three axis names close the list. Code that indexes the labels
    // depends on this order, as the check below does when it takes ticks - 1 for the highest z
    // tick.
    QCOMPARE(labels.size(), 2 * ticks + 3);
    QCOMPARE(labels[0].colour, QColor::fromRgbF(0.7, 0.7, 0.7));
    QCOMPARE(labels[ticks].colour, QColor(Qt::white));
    QCOMPARE(labels[0].text, QStringLiteral("0"));
    QCOMPARE(labels[labels.size() - 3].text, QStringLiteral("column"));
    QCOMPARE(labels[labels.size() - 2].text, QStringLiteral("row"));
    QCOMPARE(labels[labels.size() - 1].text, QStringLiteral("value"));
    // The z axis's name lies above its highest tick on the screen.
    QVERIFY(labels.last().position.y() < labels[ticks - 1].position.y());
    // The switch is read from the view when labels are made, so even the layout computed earlier
    // now yields none.
    view.toggleAxisScale();
    QVERIFY(view.computeLabels(layout, viewport).isEmpty());
}

void TestGraphView::emptySceneLayout()
{
    Graph3DGL view(nullptr);
    QVERIFY(view.computeLayout().empty);
    insert(view, {0, 0}, {0, 0}, {1}, 1);
    // Hidden surfaces do not count: a scene whose only surface is hidden is laid out as empty.
    view.hideSurface(1);
    QVERIFY(view.computeLayout().empty);
    // A block without values adds a surface that does not widen the box.
    view.insertSurface({0, 0}, {0, 0}, {0, 0}, {0, 0}, false, nullptr, 0, Qt::red, 2);
    // Surface 1 is still hidden, so the new surface alone decides here, and it is accepted with a
    // null pointer and a count of 0.
    QVERIFY(view.computeLayout().empty);
}

void TestGraphView::failedSaveSaysSo()
{
    Graph3DGL view(nullptr);
    QTemporaryDir dir;
    // The folder does not exist, so writing fails. This function reports it by its result alone;
    // the message box belongs to saveImage.
    QVERIFY(!view.saveImageTo(dir.filePath(QStringLiteral("missing/dir/graph.png"))));

    QString text;
    // Both answers are arranged before saveImage is called, because the dialogs it opens would
    // otherwise wait for a user.
    answerNextModal<QFileDialog>(this, [&dir](QFileDialog *dialog) {
        chooseFileInDialog(dialog, dir.filePath(QStringLiteral("missing/graph.png")));
        // QFileDialog declares accept() protected, so it is called through QDialog, where it is
        // public; being virtual, it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    clickNextMessageBox(this, QMessageBox::Ok, &text);
    view.saveImage();
    // Polls while events are handled, so the text may arrive after saveImage has returned.
    QTRY_COMPARE(text, QStringLiteral("Could not save image!"));
}

QTEST_MAIN(TestGraphView)
#include "tst_graphview.moc"
