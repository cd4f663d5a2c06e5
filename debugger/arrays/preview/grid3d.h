#pragma once

#include "debugger/arrays/preview/cube.h"

namespace MDAPreview {

// Three columns by three rows of cells, one cube per process, labelled with
// ranks. Rows (A bottom, B, C top) and columns (0 left, 1, 2 right) can be
// hidden; range labels along the top and right name the array dimensions a
// cell spans, arrows the grid's own axes, a footer the layer and an origin
// mark its corner; continuation dots can show that it goes on.
class Grid3D : public Shape
{
public:
    explicit Grid3D(QColor colour);

    void draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
              const QMatrix4x4 &parentModel) const override;

    void setDimensions(double width, double height, double depth);
    void setWidth(double width);
    void setHeight(double height);
    void setDepth(double depth);
    double width() const { return m_width; }
    double height() const { return m_height; }
    double depth() const { return m_depth; }

    void setCellLabels(const QString &a0, const QString &a1, const QString &a2,
                       const QString &b0, const QString &b1, const QString &b2,
                       const QString &c0, const QString &c1, const QString &c2);
    void setCellColours(const QColor &a0, const QColor &a1, const QColor &a2, const QColor &b0,
                        const QColor &b1, const QColor &b2, const QColor &c0, const QColor &c1,
                        const QColor &c2);

    void setHideRowB(bool hide) { m_hideRowB = hide; }
    void setHideRowC(bool hide) { m_hideRowC = hide; }
    void setHideColumn1(bool hide) { m_hideColumn1 = hide; }
    void setHideColumn2(bool hide) { m_hideColumn2 = hide; }
    void setHideRowBLabel(bool hide) { m_hideRowBLabel = hide; }
    void setHideColumn1Label(bool hide) { m_hideColumn1Label = hide; }
    void setHideCellZ(bool hide);
    bool isHidingRowB() const { return m_hideRowB; }
    bool isHidingRowC() const { return m_hideRowC; }
    bool isHidingColumn1() const { return m_hideColumn1; }
    bool isHidingColumn2() const { return m_hideColumn2; }
    bool isHidingRowBLabel() const { return m_hideRowBLabel; }
    bool isHidingColumn1Label() const { return m_hideColumn1Label; }
    bool isHidingCellZ() const { return m_hideCellZ; }

    void setDotsVisible(bool visible);
    void setVDotsEnabled(bool enabled);
    void setHDotsEnabled(bool enabled);
    bool isDotsVisible() const { return m_dotsVisible; }
    bool isVDotsEnabled() const { return m_vDotsEnabled; }
    bool isHDotsEnabled() const { return m_hDotsEnabled; }

    void setAxisLabelVisible(bool visible) { m_axisLabelVisible = visible; }
    bool isAxisLabelVisible() const { return m_axisLabelVisible; }
    void setCellDimensionLabelsVisible(bool visible) { m_cellDimensionLabelsVisible = visible; }
    bool isCellDimensionLabelsVisble() const { return m_cellDimensionLabelsVisible; }
    void setXAxisLabel(const QString &label) { m_xAxisLabel = label; }
    QString getXAxisLabel() const { return m_xAxisLabel; }
    void setYAxisLabel(const QString &label) { m_yAxisLabel = label; }
    QString getYAxisLabel() const { return m_yAxisLabel; }
    void setCellXAxisLabel(const QString &label) { m_cellXAxisLabel = label; }
    void setCellYAxisLabel(const QString &label) { m_cellYAxisLabel = label; }
    void setCellZAxisLabel(const QString &label) { m_cellZAxisLabel = label; }
    QString getCellXAxisLabel() const { return m_cellXAxisLabel; }
    QString getCellYAxisLabel() const { return m_cellYAxisLabel; }
    QString getCellZAxisLabel() const { return m_cellZAxisLabel; }

    void setFooterText(const QString &text) { m_footerText = text; }
    QString geFooterText() const { return m_footerText; }
    void setFooterVisible(bool visible) { m_footerVisible = visible; }
    bool isFooterVisible() const { return m_footerVisible; }
    void setFooterOffset(QPointF offset) { m_footerOffset = offset; }
    QPointF getFooterOffset() const { return m_footerOffset; }
    void setIs3D(bool is3D) { m_is3D = is3D; }
    bool isViewedFrom3D() const { return m_is3D; }
    void setOriginVisible(bool visible) { m_originVisible = visible; }
    bool isOriginVisible() const { return m_originVisible; }
    // The origin mark's text, "(0,0,0)" or "(0,0)".
    QString originText() const;

    void updateVerticies();
    void updateDotsVisibility();

    // Cell (row, column): row 0 is A (bottom), column 0 the left one.
    Cube *cell(int row, int column) const { return m_cells[row][column]; }
    // The vertical dot groups above the top edge (0 to 3, left to right) and
    // the horizontal ones right of the right edge (0 to 3, bottom to top).
    ContinuationDots *verticalDots(int i) const { return m_vDots[i]; }
    ContinuationDots *horizontalDots(int i) const { return m_hDots[i]; }
    QVector3D latticePoint(int row, int column) const { return m_lattice[4 * row + column]; }

private:
    void rebuildLattice();
    void applyCellVisibility() const;

    double m_width = 1.0;
    double m_height = 1.0;
    double m_depth = 1.0;
    QVector3D m_lattice[16];
    Cube *m_cells[3][3];
    ContinuationDots *m_vDots[4];
    ContinuationDots *m_hDots[4];
    bool m_axisLabelVisible = false;
    bool m_cellDimensionLabelsVisible = false;
    QString m_footerText {QStringLiteral("z = 0")};
    bool m_footerVisible = true;
    QPointF m_footerOffset {0, 40};
    QString m_xAxisLabel {QStringLiteral("x")};
    QString m_yAxisLabel {QStringLiteral("y")};
    QString m_cellXAxisLabel {QStringLiteral("$i")};
    QString m_cellYAxisLabel {QStringLiteral("$j")};
    QString m_cellZAxisLabel {QStringLiteral("$k")};
    bool m_is3D = true;
    bool m_originVisible = false;
    bool m_dotsVisible = false;
    bool m_vDotsEnabled = true;
    bool m_hDotsEnabled = true;
    bool m_hideRowB = false;
    bool m_hideRowC = false;
    bool m_hideColumn1 = false;
    bool m_hideColumn2 = false;
    bool m_hideRowBLabel = false;
    bool m_hideColumn1Label = false;
    bool m_hideCellZ = false;
};

} // namespace MDAPreview
