/*
 * Keeps surface numbers in the order they were added, beside a colour and a showing flag; changing
 * these touches no surface, since the class holds only numbers and knows no plot.
 */
#pragma once

#include <QColor>
#include <QList>

// Which surfaces of the visualisation window belong to one process.
class ProcessData
{
public:
    explicit ProcessData(int rank) : m_rank(rank) {}

    void addSurface(int id) { m_surfaces.append(id); }
    QList<int> surfaces() const { return m_surfaces; }
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }
    int rank() const { return m_rank; }
    bool isShowing() const { return m_showing; }
    void setShowing(bool showing) { m_showing = showing; }

private:
    QList<int> m_surfaces;
    QColor m_colour;
    int m_rank;
    bool m_showing = true;
};
