/*
 * Sums the width (or height, for a left-to-right flow) that the items, scroll bar and frame need,
 * and reports it as both the preferred and the minimum size.
 */
#include "fixedheightlistwidget.h"

#include <QScrollBar>
#include <QStyle>

FixedHeightListWidget::FixedHeightListWidget(QWidget *parent)
    : QListWidget(parent)
{
}

QSize FixedHeightListWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize FixedHeightListWidget::minimumSizeHint() const
{
    QSize hint = QAbstractScrollArea::minimumSizeHint();
    const bool topToBottom = flow() == QListView::TopToBottom;
    // Starts at 1, so an empty list still gets a positive extent.
    int extent = 1;
    for (int i = 0; i < count(); ++i) {
        const QSize itemHint = sizeHintForIndex(indexFromItem(item(i)));
        extent = std::max(extent, topToBottom ? itemHint.width() : itemHint.height());
    }
    const QString containerName =
        topToBottom ? QStringLiteral("qt_scrollarea_vcontainer") : QStringLiteral("qt_scrollarea_hcontainer");
    // The scroll bar's container may be absent, and then adds nothing.
    if (const QWidget *container = findChild<QWidget *>(containerName))
        extent += topToBottom ? container->minimumWidth() : container->minimumHeight();
    extent += topToBottom ? verticalScrollBar()->minimumWidth() : horizontalScrollBar()->minimumHeight();
    if (frameStyle() != QFrame::NoFrame
        && style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        extent += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    // With a widest item of 120, a frame width of 1 and nothing added above, the result is 123.
    extent += 2 * frameWidth() + 1;
    if (topToBottom)
        hint.setWidth(extent);
    else
        hint.setHeight(extent);
    return hint;
}
