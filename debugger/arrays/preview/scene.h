#pragma once

#include "debugger/arrays/preview/shape.h"

#include <QObject>

namespace MDAPreview {

class Cube;
class ContinuationDots;
class Grid3D;

// The root of one drawing of the layout preview: how many processes and
// array elements lie along x, y and z, where their indices start and what
// they are called. Each kind rebuilds its child shapes whenever its
// dimensions or labels are set, and says which part of scene space the
// widget shows and whether it is flat.
class Scene : public QObject, public Shape
{
    Q_OBJECT

public:
    enum SceneType : int { Flat = 0, ThreeDimensional = 1 };

    explicit Scene(SceneType type);

    virtual bool isValid() const = 0;
    virtual void update() = 0;
    virtual QRectF getProjectionRect() const { return QRectF(-2, -2, 4, 4); }
    virtual double getProjectionNear() const { return 4; }
    virtual double getProjectionFar() const { return 15; }

    void setDimensions(int processesX, int processesY, int processesZ, int elementsX,
                       int elementsY, int elementsZ);
    void setLabels(const QString &processesX, const QString &processesY,
                   const QString &processesZ, const QString &elementsX, const QString &elementsY,
                   const QString &elementsZ);
    // Stored only: the next setDimensions or setLabels shows them.
    void setStartIndex(int processesX, int processesY, int processesZ, int elementsX,
                       int elementsY, int elementsZ);

    int numProcessesAlongX() const { return m_numProcesses[0]; }
    int numProcessesAlongY() const { return m_numProcesses[1]; }
    int numProcessesAlongZ() const { return m_numProcesses[2]; }
    int numElementsAlongX() const { return m_numElements[0]; }
    int numElementsAlongY() const { return m_numElements[1]; }
    int numElementsAlongZ() const { return m_numElements[2]; }
    int startProcessIndexAlongX() const { return m_startProcess[0]; }
    int startProcessIndexAlongY() const { return m_startProcess[1]; }
    int startProcessIndexAlongZ() const { return m_startProcess[2]; }
    int startElementIndexAlongX() const { return m_startElement[0]; }
    int startElementIndexAlongY() const { return m_startElement[1]; }
    int startElementIndexAlongZ() const { return m_startElement[2]; }
    QString labelProcessesAlongX() const { return m_labelProcesses[0]; }
    QString labelProcessesAlongY() const { return m_labelProcesses[1]; }
    QString labelProcessesAlongZ() const { return m_labelProcesses[2]; }
    QString labelElementsAlongX() const { return m_labelElements[0]; }
    QString labelElementsAlongY() const { return m_labelElements[1]; }
    QString labelElementsAlongZ() const { return m_labelElements[2]; }
    bool is2D() const { return m_type == Flat; }

protected:
    // The rules every grid of an array scene follows: rows and columns
    // beyond the process counts hidden, no dots, the middle range labels
    // hidden past three processes, and the ranks from base row by row.
    void applyGridRules(Grid3D *grid, long long base) const;
    void applyHiddenRowsAndColumns(Grid3D *grid) const;
    void applyRangeLabelRules(Grid3D *grid) const;
    void applyCellTexts(Grid3D *grid, long long base) const;

private:
    int m_numProcesses[3] = {0, 0, 0};
    int m_numElements[3] = {0, 0, 0};
    int m_startProcess[3] = {0, 0, 0};
    int m_startElement[3] = {0, 0, 0};
    QString m_labelProcesses[3];
    QString m_labelElements[3];
    SceneType m_type;
};

// One grid of flat cells, one per process.
class Scene2D2D : public Scene
{
    Q_OBJECT
public:
    Scene2D2D();
    bool isValid() const override;
    void update() override;
    Grid3D *grid() const { return m_grid; }

protected:
    explicit Scene2D2D(SceneType type, bool flatCells);
    Grid3D *m_grid;
};

// One grid of cube cells: a flat arrangement of processes whose blocks are
// cuboids.
class Scene2D3D : public Scene2D2D
{
    Q_OBJECT
public:
    Scene2D3D();
    bool isValid() const override;
    void update() override;
};

// The first and the last layer of processes along z, side by side.
class LayeredScene : public Scene
{
    Q_OBJECT
public:
    void update() override;
    Grid3D *firstGrid() const { return m_first; }
    Grid3D *middleGrid() const { return m_middle; }
    Grid3D *lastGrid() const { return m_last; }
    ContinuationDots *dots() const { return m_dots; }

protected:
    explicit LayeredScene(bool flatCells);
    Grid3D *m_first;
    Grid3D *m_middle;
    ContinuationDots *m_dots;
    Grid3D *m_last;
    bool m_flatCells;
};

// Layers of processes whose blocks are rectangles.
class Scene3D2D : public LayeredScene
{
    Q_OBJECT
public:
    Scene3D2D();
    bool isValid() const override;
    QRectF getProjectionRect() const override { return QRectF(-5, -3.2, 9.6, 6.7); }
};

// Layers of processes whose blocks are cuboids.
class Scene3D3D : public LayeredScene
{
    Q_OBJECT
public:
    Scene3D3D();
    bool isValid() const override;
    QRectF getProjectionRect() const override { return QRectF(-5, -3.7, 11, 7.2); }
};

// Texts and flags that the two process scenes keep for their callers.
class ProcessSceneLabels
{
public:
    void setWidthLabel(const QString &label) { m_width = label; }
    QString getWidthLabel() const { return m_width; }
    void setHeightLabel(const QString &label) { m_height = label; }
    QString getHeightLabel() const { return m_height; }
    void setDepthLabel(const QString &label) { m_depth = label; }
    QString getDepthLabel() const { return m_depth; }
    void setWidthLabelVisible(bool visible) { m_widthVisible = visible; }
    bool isWidthLabelVisible() const { return m_widthVisible; }
    void setHeightLabelVisible(bool visible) { m_heightVisible = visible; }
    bool isHeightLabelVisible() const { return m_heightVisible; }
    void setDepthLabelVisible(bool visible) { m_depthVisible = visible; }
    bool isDepthLabelVisible() const { return m_depthVisible; }

private:
    QString m_width, m_height, m_depth;
    bool m_widthVisible = false, m_heightVisible = false, m_depthVisible = false;
};

// A rectangle of the process arrangement with the first rank marked.
class SceneProcessGrid : public Scene, public ProcessSceneLabels
{
    Q_OBJECT
public:
    SceneProcessGrid();
    bool isValid() const override { return false; }
    void update() override;
    void draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
              const QMatrix4x4 &parentModel) const override;
    Cube *wholeCube() const { return m_whole; }
    Cube *firstRankCube() const { return m_firstRank; }

private:
    Cube *m_whole;
    Cube *m_firstRank;
};

// A box of the process arrangement cut into its first, middle and last
// layer along z (which the slabs' turn lays along the scene's x).
class SceneProcessCube : public Scene, public ProcessSceneLabels
{
    Q_OBJECT
public:
    SceneProcessCube();
    bool isValid() const override { return false; }
    void update() override;
    void draw(QPainter &painter, const QRect &viewport, const QMatrix4x4 &projection,
              const QMatrix4x4 &parentModel) const override;
    Cube *firstSlab() const { return m_first; }
    Cube *middleSlab() const { return m_middle; }
    Cube *lastSlab() const { return m_last; }

private:
    Cube *m_first;
    Cube *m_middle;
    Cube *m_last;
};

} // namespace MDAPreview
