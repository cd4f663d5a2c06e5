#pragma once

#include "debugger/arrays/graph3d/glview.h"

#include <QVector>

// The 3D view of the visualisation window: each block of evaluated values
// becomes one model, a surface named by its number. Repaints are asked for
// only while the view's own updates flag is on, so that a batch of surface
// changes asks for one.
class Graph3DGL : public GLView
{
    Q_OBJECT

public:
    explicit Graph3DGL(QWidget *parent);

    static QString surfaceName(int id);

    // Places count values from start on, advancing like an odometer within
    // [from, to] (position 0 fastest when columnMajor, else position 1):
    // x is subscript 1, y subscript 0, z the value. Values beyond the box
    // are refused with a warning. Returns id.
    virtual int insertSurface(QVector<unsigned long long> start, QVector<unsigned long long> end,
                              QVector<unsigned long long> from, QVector<unsigned long long> to,
                              bool columnMajor, const double *values, int count, QColor colour,
                              int id);
    virtual void removeSurface(int id, bool);
    virtual void hideSurface(int id);
    virtual void showSurface(int id);
    virtual void setUpdatesEnabled(bool enabled);
    virtual void update();

    bool updatesEnabled() const { return m_updatesEnabled; }

private:
    bool m_updatesEnabled = true;
};
