#pragma once

#include "profiler/views/energydatamodel.h"

#include <QItemDelegate>

class QFont;

// Paints an energy cell: its text right-aligned in a box as wide as the
// widest text of its unit, so that the bars of a column start together, then
// a bar as long as its share of the total.
class EnergyItemDelegate : public QItemDelegate
{
public:
    explicit EnergyItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    void paintBackground(QPainter *painter, const QModelIndex &index, const QRect &rect,
                         const QPalette &palette, bool selected) const;
    void paintText(QPainter *painter, const EnergyDataModel &cell,
                   const QStyleOptionViewItem &option, const QRect &rect,
                   const QPalette &palette, bool selected) const;
    void paintBar(QPainter *painter, const EnergyDataModel &cell,
                  const QStyleOptionViewItem &option, const QRect &rect,
                  const QPalette &palette, bool selected) const;

    int suggestedWidth() const;

    static int textWidth(EnergyUnit::Enum unit, const QFont &font);
    // The pixel width of the bar of a cell whose text box is textWidth wide;
    // 0 for a share that is no finite number.
    static int barWidth(const EnergyDataModel &cell, const QRect &rect, int textWidth);
};
