/*
 * Lays out and paints a block of cubes with dots, range labels, axis arrows, a footer and an
 * origin mark. The constructor makes the cubes and dots once; the size setters rebuild a 4 by 4
 * lattice of cell corners, and updateVerticies() then places the cubes and dots. Row and column
 * hide flags are only stored by their setters: the cubes pick them up in the next draw(), the dots
 * when updateDotsVisibility() runs. draw() lets Shape do its part first and then adds the texts at
 * projected corners.
 */
#include "debugger/arrays/preview/grid3d.h"

#include <QFontMetrics>
#include <QPainter>

namespace MDAPreview {

Grid3D::Grid3D(QColor colour)
{
    const QColor light = QColor(Qt::red).lighter(150);
    const QColor defaults[3][3] = {
        {light, Qt::yellow, Qt::yellow},
        {Qt::cyan, Qt::green, Qt::green},
        {Qt::cyan, Qt::green, Qt::green},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_cells[r][c] = new Cube(colour.isValid() ? colour : defaults[r][c]);
    const char *texts[2][3] = {{"0", "1", "2"}, {"1048576", "1048577", "1048578"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            m_cells[r][c]->setText(QString::fromLatin1(texts[r][c]));
    for (int i = 0; i < 4; ++i) {
        m_vDots[i] = new ContinuationDots(Qt::Vertical, Qt::gray);
        m_hDots[i] = new ContinuationDots(Qt::Horizontal, Qt::gray);
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 2; c >= 0; --c)
            m_children << m_cells[r][c];
    for (int i = 0; i < 4; ++i)
        m_children << m_vDots[i];
    for (int i = 3; i >= 0; --i)
        m_children << m_hDots[i];
    rebuildLattice();
    updateVerticies();
}

// The lattice is centred on the origin at z = 0: with width 2, column 0 lies at x = (0 - 1.5) * 2
// = -3 and column 3 at 3. Points are stored row by row from the bottom, as latticePoint() expects.
void Grid3D::rebuildLattice()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_lattice[4 * r + c] = QVector3D(float((c - 1.5) * m_width), float((r - 1.5) * m_height), 0);
}

void Grid3D::setDimensions(double width, double height, double depth)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    // The lattice comes first because updateVerticies() reads it to place the dots.
    rebuildLattice();
    updateVerticies();
}

void Grid3D::setWidth(double width)
{
    setDimensions(width, m_height, m_depth);
}

void Grid3D::setHeight(double height)
{
    setDimensions(m_width, height, m_depth);
}

void Grid3D::setDepth(double depth)
{
    setDimensions(m_width, m_height, depth);
}

void Grid3D::setCellLabels(const QString &a0, const QString &a1, const QString &a2,
                           const QString &b0, const QString &b1, const QString &b2,
                           const QString &c0, const QString &c1, const QString &c2)
{
    // Arguments come row by row from the bottom, so index 5 (b2) goes to row 5 / 3 = 1, column 5 %
    // 3 = 2.
    const QString *labels[9] = {&a0, &a1, &a2, &b0, &b1, &b2, &c0, &c1, &c2};
    for (int i = 0; i < 9; ++i)
        m_cells[i / 3][i % 3]->setText(*labels[i]);
}

void Grid3D::setCellColours(const QColor &a0, const QColor &a1, const QColor &a2,
                            const QColor &b0, const QColor &b1, const QColor &b2,
                            const QColor &c0, const QColor &c1, const QColor &c2)
{
    const QColor *colours[9] = {&a0, &a1, &a2, &b0, &b1, &b2, &c0, &c1, &c2};
    for (int i = 0; i < 9; ++i)
        m_cells[i / 3][i % 3]->setSurfaceColour(*colours[i]);
}

void Grid3D::setHideCellZ(bool hide)
{
    m_hideCellZ = hide;
    updateVerticies();
}

void Grid3D::setDotsVisible(bool visible)
{
    m_dotsVisible = visible;
    updateDotsVisibility();
}

void Grid3D::setVDotsEnabled(bool enabled)
{
    m_vDotsEnabled = enabled;
    updateDotsVisibility();
}

void Grid3D::setHDotsEnabled(bool enabled)
{
    m_hDotsEnabled = enabled;
    updateDotsVisibility();
}

QString Grid3D::originText() const
{
    return m_is3D ? QStringLiteral("(0,0,0)") : QStringLiteral("(0,0)");
}

void Grid3D::updateVerticies()
{
    // Hiding the depth flattens the cells but leaves m_depth alone, so showing it again brings
    // back the old size.
    const double depth = m_hideCellZ ? 0 : m_depth;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m_cells[r][c]->setDimensions(m_width, m_height, depth);
            // The half depth puts each cell's back face at z = 0, on the lattice plane, and lets
            // the cell extend towards +z only: depth 1 spans z from 0 to 1.
            m_cells[r][c]->setLocation((c - 1) * m_width, (r - 1) * m_height, depth / 2);
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Both offsets use the cell height, so the gap to the dots is the same above the grid as
        // beside it, even when cells are not square.
        m_vDots[i]->setLocation(latticePoint(3, i) + QVector3D(0, float(0.15 * m_height), 0));
        m_hDots[i]->setLocation(latticePoint(i, 3) + QVector3D(float(0.15 * m_height), 0, 0));
    }
}

void Grid3D::updateDotsVisibility()
{
    const bool v = m_dotsVisible && m_vDotsEnabled;
    const bool h = m_dotsVisible && m_hDotsEnabled;
    // Dot groups sit on cell edges: group 2 is the right edge of column 1 and group 3 that of
    // column 2, so each goes with its column. Groups 0 and 1 border column 0, which has no hide
    // flag. Rows work alike.
    m_vDots[0]->setVisible(v);
    m_vDots[1]->setVisible(v);
    m_vDots[2]->setVisible(v && !m_hideColumn1);
    m_vDots[3]->setVisible(v && !m_hideColumn2);
    m_hDots[3]->setVisible(h && !m_hideRowC);
    m_hDots[2]->setVisible(h && !m_hideRowB);
    m_hDots[1]->setVisible(h);
    m_hDots[0]->setVisible(h);
}

// Row A and column 0 are always shown, so at least one cell stays. The method can be const because
// the cubes are reached through pointers.
void Grid3D::applyCellVisibility() const
{
    const bool rowShown[3] = {true, !m_hideRowB, !m_hideRowC};
    const bool columnShown[3] = {true, !m_hideColumn1, !m_hideColumn2};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_cells[r][c]->setVisible(rowShown[r] && columnShown[c]);
}

void Grid3D::draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
                  const QMatrix4x4 &parentModel) const
{
    // Has to precede Shape::draw(), or the cells would be painted with the visibility from before
    // the last flag change.
    applyCellVisibility();
    Shape::draw(painter, viewport, projection, parentModel);
    // The texts below are painted by the grid itself, so they need this check of their own.
    if (!isVisible())
        return;
    painter.save();
    // The cubes' corner getters already apply each cube's own transform, so only the grid's model
    // matrix is left to add.
    const QMatrix4x4 model = getModelMatrix(parentModel);
    auto project = [&](const QVector3D &p) { return toPixel(viewport, projection, model, p); };
    const QFontMetrics metrics = painter.fontMetrics();

    // Range labels go on the outermost shown row and column; with C hidden and B shown, the top
    // row is 1.
    const int topRow = !m_hideRowC ? 2 : (!m_hideRowB ? 1 : 0);
    const int rightColumn = !m_hideColumn2 ? 2 : (!m_hideColumn1 ? 1 : 0);

    if (m_cellDimensionLabelsVisible) {
        const QRect xBox = metrics.boundingRect(m_cellXAxisLabel);
        // Pixel y grows downwards, so a negative lift moves up: a text 14 pixels high gives 2 - 14
        // = -12. The z label reuses this value although it is measured on the x label.
        const double lift = 2 - (xBox.bottom() - xBox.top() + 1);
        if (!m_cellXAxisLabel.isEmpty()) {
            // Column 1 has a label flag of its own, so its label can go while the column stays.
            const bool columnLabelled[3] = {true, !m_hideColumn1 && !m_hideColumn1Label,
                                            !m_hideColumn2};
            for (int c = 0; c < 3; ++c) {
                if (!columnLabelled[c])
                    continue;
                const Cube *cell = m_cells[topRow][c];
                QPointF from = project(cell->backTopLeft());
                QPointF to = project(cell->backTopRight());
                // If either neighbouring dot group shows, both ends take their y from dot bounds,
                // so that neither end is left at the cell edge.
                if (m_vDots[c]->isVisible() || m_vDots[c + 1]->isVisible()) {
                    from.setY(m_vDots[c]->boundsIn2D(viewport, projection, model).top());
                    to.setY(m_vDots[c + 1]->boundsIn2D(viewport, projection, model).top());
                }
                from.ry() += lift;
                to.ry() += lift;
                drawRangeLabel(painter, from, to, m_cellXAxisLabel, Qt::AlignTop, Qt::Horizontal, 5);
            }
        }
        if (!m_cellYAxisLabel.isEmpty()) {
            const bool rowLabelled[3] = {true, !m_hideRowB && !m_hideRowBLabel, !m_hideRowC};
            for (int r = 0; r < 3; ++r) {
                if (!rowLabelled[r])
                    continue;
                const Cube *cell = m_cells[r][rightColumn];
                QPointF from = project(cell->frontBottomRight());
                QPointF to = project(cell->frontTopRight());
                // The same rule as for the columns, with x in place of y.
                if (m_hDots[r]->isVisible() || m_hDots[r + 1]->isVisible()) {
                    from.setX(m_hDots[r]->boundsIn2D(viewport, projection, model).right());
                    to.setX(m_hDots[r + 1]->boundsIn2D(viewport, projection, model).right());
                }
                from.rx() += 10;
                to.rx() += 10;
                drawRangeLabel(painter, from, to, m_cellYAxisLabel, Qt::AlignRight, Qt::Vertical, 5);
            }
        }
        if (!m_cellZAxisLabel.isEmpty() && !m_hideCellZ) {
            const Cube *cell = m_cells[topRow][rightColumn];
            QPointF from = project(cell->backTopRight());
            QPointF to = project(cell->frontTopRight());
            from.ry() += lift;
            to.ry() += lift;
            drawRangeLabel(painter, from, to, m_cellZAxisLabel, Qt::AlignTop | Qt::AlignRight,
                           Qt::Horizontal, 5);
        }
    }

    if (m_axisLabelVisible) {
        const Cube *a0 = m_cells[0][0], *a2 = m_cells[0][2], *c0 = m_cells[2][0];
        // With width 1 the x arrow runs from x = -1 to x = 1, between the middles of the outer
        // cells' lower front edges, then moves 10 pixels down.
        QPointF from = project((a0->frontBottomLeft() + a0->frontBottomRight()) / 2);
        QPointF to = project((a2->frontBottomLeft() + a2->frontBottomRight()) / 2);
        from.ry() += 10;
        to.ry() += 10;
        drawLabel(painter, from, to, m_xAxisLabel, Qt::AlignBottom, 5);
        from = project((a0->backBottomLeft() + a0->backTopLeft()) / 2);
        to = project((c0->backBottomLeft() + c0->backTopLeft()) / 2);
        from.rx() -= 10;
        to.rx() -= 10;
        drawLabel(painter, from, to, m_yAxisLabel, Qt::AlignLeft, 5);
    }

    if (m_footerVisible) {
        const QPointF anchor = project(m_cells[0][0]->frontBottomRight()) + m_footerOffset;
        const QRect b = metrics.boundingRect(m_footerText);
        // drawText() takes the left end of the baseline, so half the width is subtracted to centre
        // the footer on its anchor.
        const int w = b.right() - b.left(), h = b.bottom() - b.top();
        painter.drawText(QPoint(int(anchor.x()) - w / 2, int(anchor.y()) + h - h / 2), m_footerText);
    }

    if (m_originVisible) {
        const QString text = originText();
        const QPointF corner = project(latticePoint(0, 0)) + QPointF(-2, 2);
        const QPoint anchor(int(corner.x()), int(corner.y()));
        const QRect b = metrics.boundingRect(text);
        // Moving left by the text's width and down by its height keeps the mark outside the lower
        // left corner.
        painter.drawText(QPoint(anchor.x() - (b.right() - b.left()), anchor.y() + (b.bottom() - b.top())),
                         text);
    }
    painter.restore();
}

} // namespace MDAPreview
