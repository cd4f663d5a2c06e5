/*
 * Turns process counts, block sizes and labels into the shapes of the layout preview. The setters
 * of the base class store their values and call the virtual update(), where the concrete scene
 * resizes, places, hides and labels the shapes its constructor made. Array scenes fill grids whose
 * cells carry process numbers counted along x first, then y, then z, while the two process scenes
 * scale cubes to the proportions of the arrangement and add range labels in draw(). Counts start
 * at zero, so update() has to cope with a scene that has labels but no dimensions yet.
 */
#include "debugger/arrays/preview/scene.h"

#include "debugger/arrays/preview/cube.h"
#include "debugger/arrays/preview/grid3d.h"

#include <QDebug>
#include <QPainter>
#include <algorithm>

namespace MDAPreview {

namespace {

// Pure red already has full value, so lighter() takes the excess out of the saturation and gives a
// paler red.
QColor lightRed()
{
    return QColor(Qt::red).lighter(150);
}

QString number(long long n)
{
    return QString::number(n);
}

} // namespace

// ---- Scene ----

Scene::Scene(SceneType type) : m_type(type) {}

// All six counts are stored before the one update(), so a rebuild does not mix old and new ones.
// The shapes must exist by then, so derived constructors call this after creating them.
void Scene::setDimensions(int processesX, int processesY, int processesZ, int elementsX,
                          int elementsY, int elementsZ)
{
    m_numProcesses[0] = processesX;
    m_numProcesses[1] = processesY;
    m_numProcesses[2] = processesZ;
    m_numElements[0] = elementsX;
    m_numElements[1] = elementsY;
    m_numElements[2] = elementsZ;
    update();
}

void Scene::setLabels(const QString &processesX, const QString &processesY,
                      const QString &processesZ, const QString &elementsX,
                      const QString &elementsY, const QString &elementsZ)
{
    m_labelProcesses[0] = processesX;
    m_labelProcesses[1] = processesY;
    m_labelProcesses[2] = processesZ;
    m_labelElements[0] = elementsX;
    m_labelElements[1] = elementsY;
    m_labelElements[2] = elementsZ;
    update();
}

// LayeredScene::update() reads the z process start for its footers; the numbers in the cells count
// from zero regardless.
void Scene::setStartIndex(int processesX, int processesY, int processesZ, int elementsX,
                          int elementsY, int elementsZ)
{
    m_startProcess[0] = processesX;
    m_startProcess[1] = processesY;
    m_startProcess[2] = processesZ;
    m_startElement[0] = elementsX;
    m_startElement[1] = elementsY;
    m_startElement[2] = elementsZ;
}

// The first row and column are left alone. With x = 2 and y = 1, rows B and C and column 2 are
// hidden and column 1 stays.
void Scene::applyHiddenRowsAndColumns(Grid3D *grid) const
{
    const int x = numProcessesAlongX(), y = numProcessesAlongY();
    grid->setHideRowB(y < 2);
    grid->setHideRowC(y < 3);
    grid->setHideColumn1(x < 2);
    grid->setHideColumn2(x < 3);
}

// The limits match applyCellTexts(), where the middle cells turn into dots from four processes on.
// Change both together.
void Scene::applyRangeLabelRules(Grid3D *grid) const
{
    grid->setHDotsEnabled(false);
    grid->setVDotsEnabled(false);
    grid->setHideColumn1Label(numProcessesAlongX() > 3);
    grid->setHideRowBLabel(numProcessesAlongY() > 3);
}

// The cells stand for the first, second and last process along x and y, given row by row. For b =
// 0, x = 5 and y = 4 the rows read 0 ... 4, then dots throughout, then 15 ... 19; for 3 by 3 they
// count from 0 to 8.
void Scene::applyCellTexts(Grid3D *grid, long long b) const
{
    const long long x = numProcessesAlongX(), y = numProcessesAlongY();
    const QString dots = QStringLiteral("...");
    // With x = 2 the second and third texts are both b + 1; applyHiddenRowsAndColumns() hides
    // column 2, which takes the duplicate away.
    grid->setCellLabels(number(b), x < 4 ? number(b + 1) : dots, number(b + x - 1),
                        y < 4 ? number(b + x) : dots, x < 4 && y < 4 ? number(b + x + 1) : dots,
                        y < 4 ? number(b + 2 * x - 1) : dots, number(b + x * (y - 1)),
                        x < 4 ? number(b + x * (y - 1) + 1) : dots, number(b + x * y - 1));
}

// LayeredScene::update() runs the same three steps itself, with one base per grid, so a step added
// here has to be added there as well.
void Scene::applyGridRules(Grid3D *grid, long long base) const
{
    applyHiddenRowsAndColumns(grid);
    applyRangeLabelRules(grid);
    applyCellTexts(grid, base);
}

// ---- Scene2D2D and Scene2D3D ----

Scene2D2D::Scene2D2D() : Scene2D2D(Flat, true) {}

// Runs no update(), so the grid gets its texts and hidden rows at the first setDimensions() or
// setLabels().
Scene2D2D::Scene2D2D(SceneType type, bool flatCells) : Scene(type), m_grid(new Grid3D(QColor()))
{
    const QColor light = lightRed();
    const QColor cyan(Qt::cyan);
    m_grid->setCellColours(light, cyan, cyan, cyan, cyan, cyan, cyan, cyan, cyan);
    m_children << m_grid;
    m_grid->setAxisLabelVisible(true);
    m_grid->setCellDimensionLabelsVisible(true);
    m_grid->setFooterVisible(false);
    m_grid->setIs3D(false);
    m_grid->setOriginVisible(false);
    m_grid->setDotsVisible(true);
    m_grid->setHideCellZ(flatCells);
    m_grid->setXAxisLabel(QStringLiteral("x"));
    m_grid->setYAxisLabel(QStringLiteral("y"));
}

void Scene2D2D::update()
{
    m_grid->setCellXAxisLabel(labelElementsAlongX());
    m_grid->setCellYAxisLabel(labelElementsAlongY());
    applyGridRules(m_grid, 0);
}

// Both z counts must be exactly 1, because a flat grid has no place for another layer or for depth
// in a block. A bad z count is logged, while a non-positive x or y count just gives false.
bool Scene2D2D::isValid() const
{
    bool valid = numElementsAlongX() > 0 && numElementsAlongY() > 0 && numProcessesAlongX() > 0
        && numProcessesAlongY() > 0;
    if (numProcessesAlongZ() != 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for a single process along Z axis :"
                   << numProcessesAlongZ();
        valid = false;
    }
    if (numElementsAlongZ() != 1) {
        qWarning() << Q_FUNC_INFO << "Scene not intended for array dimensions along Z axis :"
                   << numElementsAlongZ();
        valid = false;
    }
    return valid;
}

Scene2D3D::Scene2D3D() : Scene2D2D(ThreeDimensional, false)
{
    // The tilt brings the sides of the cells into view, which a straight look along z would hide.
    setRotation(15, 15, 0);
}

void Scene2D3D::update()
{
    Scene2D2D::update();
    m_grid->setCellZAxisLabel(labelElementsAlongZ());
}

// Does not call the base version, which rejects element counts along z other than 1, the very case
// this scene is for.
bool Scene2D3D::isValid() const
{
    bool valid = numElementsAlongX() > 0 && numElementsAlongY() > 0 && numProcessesAlongX() > 0
        && numProcessesAlongY() > 0;
    if (numProcessesAlongZ() != 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for a single process along Z axis :"
                   << numProcessesAlongZ();
        valid = false;
    }
    // Said, but a block without a z extent still draws.
    if (numElementsAlongZ() <= 0)
        qWarning() << Q_FUNC_INFO << "Scene intended for array dimensions along Z axis :"
                   << numElementsAlongZ();
    return valid;
}

// ---- Scene3D2D and Scene3D3D ----

LayeredScene::LayeredScene(bool flatCells)
    : Scene(ThreeDimensional)
    , m_first(new Grid3D(Qt::cyan))
    , m_middle(new Grid3D(Qt::yellow))
    , m_dots(new ContinuationDots(Qt::Horizontal, Qt::gray))
    , m_last(new Grid3D(lightRed()))
    , m_flatCells(flatCells)
{
    m_dots->setVisible(false);
    m_children << m_first << m_middle << m_dots << m_last;
    // A quarter turn about y brings the depth direction of the grids onto the scene's x, so moving
    // them along x sets the layers side by side.
    for (Grid3D *grid : {m_first, m_middle, m_last})
        grid->setRotation(0, 90, 0);
    m_first->setXAxisLabel(QObject::tr("x"));
    m_first->setYAxisLabel(QObject::tr("y"));
    m_first->setAxisLabelVisible(true);
    m_first->setOriginVisible(false);
    m_first->setDotsVisible(true);
    m_last->setCellDimensionLabelsVisible(true);
    m_last->setDotsVisible(true);
    m_middle->setDotsVisible(false);
    for (Grid3D *grid : {m_first, m_middle, m_last})
        grid->setIs3D(true);
    m_first->setFooterOffset(QPointF(0, 40));
    m_middle->setFooterOffset(QPointF(0, 35));
    m_last->setFooterOffset(QPointF(0, 20));
    if (flatCells)
        for (Grid3D *grid : {m_first, m_middle, m_last})
            grid->setHideCellZ(true);
}

void LayeredScene::update()
{
    const int x = numProcessesAlongX(), y = numProcessesAlongY(), z = numProcessesAlongZ();
    // The last grid carries the block size labels; below two layers it is hidden, so the first
    // grid has to show them.
    m_first->setCellDimensionLabelsVisible(z < 2);
    for (Grid3D *grid : {m_first, m_last}) {
        grid->setCellXAxisLabel(labelElementsAlongX());
        grid->setCellYAxisLabel(labelElementsAlongY());
        if (!m_flatCells)
            grid->setCellZAxisLabel(labelElementsAlongZ());
    }
    const QString footer = labelProcessesAlongZ() + QLatin1Char('=');
    const long long start = startProcessIndexAlongZ();
    m_first->setFooterText(footer + number(start));
    m_middle->setFooterText(footer + number(start + 1));
    m_last->setFooterText(footer + number(start + z - 1));
    for (Grid3D *grid : {m_first, m_middle, m_last})
        applyHiddenRowsAndColumns(grid);
    // Has to come before the placing below, which asks whether the last grid is visible.
    m_last->setVisible(z > 1);
    m_first->setFooterVisible(z > 1);
    if (m_last->isVisible()) {
        m_first->setLocation(-3, 0, 0);
        m_middle->setLocation(-1, 0, 0);
        m_last->setLocation(2, 0, 0);
        m_dots->setLocation(0.5, -0.5, 0.5);
    } else {
        // Undoes the shift to -3 that an earlier update() with more layers may have left.
        m_first->setLocation(0, 0, 0);
    }
    for (Grid3D *grid : {m_first, m_middle, m_last})
        applyRangeLabelRules(grid);
    // Ranks per layer, in 64 bits. With 3 by 50 by 100 processes a layer holds 150, so the last
    // grid starts at 15000 - 150 = 14850 and its last cell shows 14999.
    const long long layer = static_cast<long long>(x) * y;
    applyCellTexts(m_first, 0);
    applyCellTexts(m_middle, layer);
    applyCellTexts(m_last, layer * z - layer);
    // The middle grid is kept filled but hidden, so at most two layers are drawn. With z = 2 its
    // numbers equal those of the last grid.
    m_middle->setVisible(false);
}

Scene3D2D::Scene3D2D() : LayeredScene(true)
{
    // The base constructor has made the grids by now, so the setters may rebuild. This first
    // rebuild still sees counts of zero, which gives a layer size of 0 and no last grid.
    setLabels(QObject::tr("$a"), QObject::tr("$b"), QObject::tr("$c"), QObject::tr("$d"),
              QObject::tr("$e"), QObject::tr("$f"));
    setDimensions(3, 50, 100, 5, 6, 0);
    setRotation(240.7, -150.7, -90);
}

// A single layer is refused here, and the block must be exactly 1 deep with positive x and y
// extents.
bool Scene3D2D::isValid() const
{
    bool valid = true;
    if (numProcessesAlongZ() <= 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for at least two processes along Z axis :"
                   << numProcessesAlongZ();
        valid = false;
    }
    if (numElementsAlongZ() != 1 || numElementsAlongX() <= 0 || numElementsAlongY() <= 0) {
        qWarning() << Q_FUNC_INFO << "Scene intended for at most 2 normal dimensions :"
                   << numElementsAlongZ();
        valid = false;
    }
    return valid;
}

Scene3D3D::Scene3D3D() : LayeredScene(false)
{
    setLabels(QObject::tr("$a"), QObject::tr("$b"), QObject::tr("$c"), QObject::tr("$d"),
              QObject::tr("$e"), QObject::tr("$f"));
    setDimensions(3, 50, 100, 5, 6, 0);
    setRotation(240.7, -150.7, -90);
}

// A depth of 1 passes here as well as in Scene3D2D, so validity alone does not choose between the
// two.
bool Scene3D3D::isValid() const
{
    bool valid = true;
    if (numProcessesAlongZ() <= 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for at least two processes along Z axis";
        valid = false;
    }
    if (numElementsAlongZ() <= 0 || numElementsAlongX() <= 0 || numElementsAlongY() <= 0) {
        qWarning() << Q_FUNC_INFO << "Scene intended for 3 normal dimensions";
        valid = false;
    }
    return valid;
}

// ---- SceneProcessGrid ----

SceneProcessGrid::SceneProcessGrid()
    : Scene(Flat), m_whole(new Cube(Qt::cyan)), m_firstRank(new Cube(lightRed()))
{
    m_whole->setDimensions(1, 1, 1);
    m_firstRank->setDimensions(0.1, 0.1, 0.1);
    m_children << m_whole << m_firstRank;
    setLabels(QObject::tr("$a"), QObject::tr("$b"), QObject::tr("$c"), QObject::tr("$d"),
              QObject::tr("$e"), QObject::tr("$f"));
    setDimensions(6, 10, 10, 5, 6, 0);
}

void SceneProcessGrid::update()
{
    // Both counts are divisors below, so anything under 1 is raised to 1.
    const double nx = std::max(numProcessesAlongX(), 1), ny = std::max(numProcessesAlongY(), 1);
    const double m = std::max(nx, ny);
    // Without the lower limit a 1 by 100 arrangement would shrink to a sliver 0.01 wide.
    const double sx = std::max(nx / m, 0.12), sy = std::max(ny / m, 0.12);
    m_whole->setDimensions(sx, sy, 1);
    m_whole->setLocation(0, 0, 0);
    m_firstRank->setDimensions(sx / nx, sy / ny, 1);
    // Half a cell each way from the corner puts the marker's edges on those of the whole. The
    // corner is asked for after m_whole has its new size and place.
    m_firstRank->setLocation(m_whole->frontBottomLeft()
                             + QVector3D(float(sx / (2 * nx)), float(sy / (2 * ny)), 0));
}

void SceneProcessGrid::draw(QPainter &painter, const QRect &viewport,
                            const QMatrix4x4 &projection, const QMatrix4x4 &parentModel) const
{
    Shape::draw(painter, viewport, projection, parentModel);
    painter.save();
    // The cube corners are in the scene's own space, so the scene's model matrix has to be applied
    // on top of the parent's.
    const QMatrix4x4 model = getModelMatrix(parentModel);
    auto project = [&](const QVector3D &p) { return toPixel(viewport, projection, model, p); };
    // An empty label leaves out the whole range, not just its text. The offset is added after
    // projection, so the gap stays 10 pixels at any scale.
    if (!labelProcessesAlongX().isEmpty()) {
        const QPointF down(0, 10);
        drawRangeLabel(painter, project(m_whole->frontBottomLeft()) + down,
                       project(m_whole->frontBottomRight()) + down, labelProcessesAlongX(),
                       Qt::AlignBottom, Qt::Horizontal, 5);
    }
    if (!labelProcessesAlongY().isEmpty()) {
        const QPointF right(10, 0);
        drawRangeLabel(painter, project(m_whole->frontBottomRight()) + right,
                       project(m_whole->frontTopRight()) + right, labelProcessesAlongY(),
                       Qt::AlignRight, Qt::Vertical, 5);
    }
    painter.restore();
}

// ---- SceneProcessCube ----

SceneProcessCube::SceneProcessCube()
    : Scene(ThreeDimensional)
    , m_first(new Cube(Qt::cyan))
    , m_middle(new Cube(Qt::yellow))
    , m_last(new Cube(lightRed()))
{
    const float places[3] = {-0.3f, 0, 0.3f};
    int i = 0;
    for (Cube *slab : {m_first, m_middle, m_last}) {
        slab->setRotation(0, 90, 0);
        slab->setDimensions(1, 1, 0.3);
        slab->setLocation(places[i++], 0, 0);
    }
    m_children << m_first << m_middle << m_last;
    setLabels(QObject::tr("$a"), QObject::tr("$b"), QObject::tr("$c"), QObject::tr("$d"),
              QObject::tr("$e"), QObject::tr("$f"));
    setDimensions(6, 10, 10, 5, 6, 0);
}

// Scales the longest of the three sides to 1 and splits the depth among the slabs. For 6 by 10 by
// 10 the end slabs are 0.1 deep, the middle one 0.8, and the ends sit at -0.45 and 0.45 so that
// all three touch.
void SceneProcessCube::update()
{
    const int z = numProcessesAlongZ();
    const double nx = std::max(numProcessesAlongX(), 1), ny = std::max(numProcessesAlongY(), 1);
    const double nz = z > 1 ? z : 1;
    const double m = std::max({nx, ny, nz});
    const double sx = std::max(nx / m, 0.12), sy = std::max(ny / m, 0.12),
                 sz = std::max(nz / m, 0.12);
    const double slab = sz / nz;
    // Stands for the z - 2 layers between the ends; at two layers it is 0 and the end slabs meet
    // at the centre.
    const double middle = nz > 2 ? (z - 2) * sz / nz : 0;
    m_first->setDimensions(sx, sy, slab);
    m_last->setDimensions(sx, sy, slab);
    m_middle->setDimensions(sx, sy, middle);
    const double t = middle + slab;
    m_first->setLocation(-t / 2, 0, 0);
    m_middle->setLocation(0, 0, 0);
    m_last->setLocation(t / 2, 0, 0);
    m_last->setVisible(z > 1);
    m_middle->setVisible(z > 2);
}

void SceneProcessCube::draw(QPainter &painter, const QRect &viewport,
                            const QMatrix4x4 &projection, const QMatrix4x4 &parentModel) const
{
    Shape::draw(painter, viewport, projection, parentModel);
    painter.save();
    const QMatrix4x4 model = getModelMatrix(parentModel);
    auto project = [&](const QVector3D &p) { return toPixel(viewport, projection, model, p); };
    // Width and height are written at the last slab when there is one; with a single layer the
    // first slab serves as both ends.
    const Cube *reference = m_last->isVisible() ? m_last
                                                : (m_middle->isVisible() ? m_middle : m_first);
    const QPointF down(0, 10), right(10, 0), up(0, -10);
    drawRangeLabel(painter, project(reference->frontBottomLeft()) + down,
                   project(reference->frontBottomRight()) + down, labelProcessesAlongX(),
                   Qt::AlignBottom | Qt::AlignRight, Qt::Horizontal, 5);
    drawRangeLabel(painter, project(reference->frontBottomRight()) + right,
                   project(reference->frontTopRight()) + right, labelProcessesAlongY(),
                   Qt::AlignRight, Qt::Vertical, 5);
    // Runs from the back of the first slab to the front of the reference slab, so it spans the
    // whole stack, or the depth of the one slab.
    drawRangeLabel(painter, project(m_first->backTopRight()) + up,
                   project(reference->frontTopRight()) + up, labelProcessesAlongZ(),
                   Qt::AlignTop | Qt::AlignRight, Qt::Horizontal, 5);
    painter.restore();
}

} // namespace MDAPreview
