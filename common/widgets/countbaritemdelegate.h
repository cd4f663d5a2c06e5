#pragma once

#include "profiler/samples/samplevalue.h"

#include <QMetaType>
#include <QStyledItemDelegate>

// A metric value out of a maximum, with its unit (null: none), drawn as a
// number and a bar. indent is added to the cell's left edge.
struct CountBar {
    SampleValue value;
    SampleValue maximum;
    QString units;
    int indent = 0;
};
Q_DECLARE_METATYPE(CountBar)

// A count of processes or threads out of a total.
struct ProcessCountBar {
    int count = 0;
    int total = 0;
};
Q_DECLARE_METATYPE(ProcessCountBar)

// Draws a CountBar cell: the value with an automatic display unit, a bar of
// its share of the maximum and, optionally, the percentage. Cells of other
// types get the standard look. A model that is also ColumnTextWidths (the
// parallel stack view's) lines the bars of all rows up by its column text width.
class CountBarItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CountBarItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    QString getValueAndUnitString(const CountBar &bar) const;
    void drawBar(QPainter *painter, QPalette &palette, int x, int y, int width, int height,
                 const QColor &outline, double value, double maximum) const;
    void drawText(QPainter *painter, const QString &text, int x, int y, int width, int height,
                  const QColor &colour) const;

    void setShowPercentage(bool show) { showPercentage = show; }
    bool isShowPercentage() const { return showPercentage; }

private:
    bool showPercentage = true;
};

// Draws a ProcessCountBar cell. In stack-view mode (inside the parallel stack
// view) the model's items are PSVModelItem nodes and rows of frames without a
// source position are drawn greyed out.
class ProcessCountBarItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProcessCountBarItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    void setStackViewMode(bool on) { stackViewMode = on; }
    bool isStackViewMode() const { return stackViewMode; }

private:
    bool stackViewMode = false;
};

// The pale form of the palette's active highlight that fills the bars.
QColor countBarFillColour(const QPalette &palette);
