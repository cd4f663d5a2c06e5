/*
 * Paints a tool button as a filled rectangle with an optional bottom line, a focus frame and the
 * style's own label. The style option built for each paint carries the state; backgroundFor turns
 * it into a colour and a line flag, and paintEvent applies both, skipping invalid colours.
 */
#include "common/widgets/flatbutton.h"

#include <QPainter>
#include <QStyleOptionToolButton>

FlatButton::FlatButton(QWidget *parent)
    : QToolButton(parent)
{
}

void FlatButton::backgroundFor(QStyle::State state, QColor *background, bool *line) const
{
    const bool over = state & QStyle::State_MouseOver;
    const bool sunken = state & QStyle::State_Sunken;
    const bool on = state & QStyle::State_On;
    const bool enabled = state & QStyle::State_Enabled;
    *line = true;
    // Without a pressed colour this case falls through to the sunken one. Since on is tested
    // before enabled, a disabled button that is checked still gets the sunken colour.
    if (over && sunken && !on && mPressedColour.isValid()) {
        *background = mPressedColour;
    } else if (on || sunken) {
        *background = mSunkenColour;
    } else if (enabled && over) {
        *background = mHoverColour.isValid() ? mHoverColour : mRaisedColour;
    } else if (enabled) {
        *background = mRaisedColour;
        *line = false;
    } else {
        *background = mDisabledColour.isValid() ? mDisabledColour : mRaisedColour;
        *line = false;
    }
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    painter.save();

    QColor background;
    bool line = false;
    backgroundFor(option.state, &background, &line);

    const QRect button
        = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    if (background.isValid())
        painter.fillRect(button, background);
    if (line && mLineColour.isValid()) {
        painter.setPen(mLineColour);
        painter.drawLine(button.left(), button.bottom(), button.width(), button.bottom());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        // The base class assignment copies state, rectangle and palette but leaves the option's
        // own type alone, which styles check before they cast.
        focus.QStyleOption::operator=(option);
        focus.rect = button.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    QStyleOptionToolButton label = option;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    label.rect = button.adjusted(frame, frame, -frame, -frame);
    const QStyle::State state = option.state;
    // The same state that selects the pressed colour shifts the label, by at least one pixel even
    // when the style reports none.
    if ((state & QStyle::State_MouseOver) && (state & QStyle::State_Sunken)
        && !(state & QStyle::State_On)) {
        const int dx
            = qMax(1, style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this));
        const int dy = qMax(1, style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        label.rect.translate(dx, dy);
    }
    style()->drawControl(QStyle::CE_ToolButtonLabel, &label, &painter, this);
    painter.restore();
}

// Qt calls this when a checkable button is clicked; doing nothing keeps the checked state until
// the owner calls setChecked.
void FlatButton::nextCheckState() { }
