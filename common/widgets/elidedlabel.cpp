/*
 * Paints the label's text itself, elided to the width inside frame and margin, and caches the
 * elided string together with the text and width it was made for.
 */
#include "common/widgets/elidedlabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
constexpr int MinimumWidth = 10;
} // namespace

ElidedLabel::ElidedLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    // An explicit minimum takes precedence over QLabel's minimum size hint, which would keep a
    // layout from shrinking the label below its text.
    setMinimumWidth(MinimumWidth);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    setMinimumWidth(MinimumWidth);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    mElideMode = mode;
    // Resetting the remembered text and width makes the next paint elide again with the new mode.
    mSourceText.clear();
    mAvailableWidth = 0;
    update();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect textRect = contentsRect().adjusted(m, m, -m, -m);
    const int available = textRect.width();
    // Eliding measures the text; do it only when text or width changed.
    if (text() != mSourceText || available != mAvailableWidth) {
        mElidedText = fontMetrics().elidedText(text(), mElideMode, available);
        mSourceText = text();
        mAvailableWidth = available;
    }
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, textRect, int(alignment()), option.palette, isEnabled(),
                          mElidedText, foregroundRole());
}
