#pragma once

#include "cachedsizehintitemdelegate.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QVariant>

// Draws a row made of groups of labelled values and sparklines side by side
// (the logbook's and the tracepoint log's lists of values) and tells which
// group a press fell on. The display role of an index holds a list of
// groups, each a list of pieces: a text (a label when it ends with ":") or
// a pixmap; any other piece takes space and draws nothing.
class VariableListDelegate : public CachedSizeHintItemDelegate
{
    Q_OBJECT

public:
    // A piece of a group and where it goes.
    using Piece = QPair<QRect, QVariant>;
    using Group = QList<Piece>;
    using Layout = QList<Group>;

    // Pixels before every piece and after every group.
    static constexpr int Spacing = 8;

    // The widget's font is the normal font; the list view, not owned.
    explicit VariableListDelegate(QWidget *widget);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The groups laid out from the rectangle's left edge; null texts and
    // pieces that are neither text nor pixmap only take space.
    Layout layoutItems(const QRect &rect, const QList<QVariant> &groups) const;
    QSize actualSizeHint(const QStyleOptionViewItem &option,
                         const QModelIndex &index) const override;
    // A press at a position relative to the item's top-left corner: emits
    // variableClicked for the first piece under it, nothing between pieces.
    void mousePressed(const QRect &rect, const QModelIndex &index, int x, int y);

signals:
    // The group's position in the row, from 0.
    void variableClicked(const QModelIndex &index, int group);

private:
    QFont normalFont() const;
    QFont boldFont() const;
    int textWidth(const QString &text) const;
    int lineHeight() const;

    QWidget *m_widget;
    // Measured once each: a change of the widget's font later goes unseen.
    mutable int m_lineHeight = 0;
    mutable QHash<QString, int> m_textWidths;
};
