/*
 * Paints the button in layers: background, bottom line, icon, title, description and focus frame.
 * The text rectangles and fonts come from the same public methods that a caller can query, so
 * these describe the layout of a button that is not down. While the button is down, icon and texts
 * shift together, but the background and focus frame stay put.
 */
#include "flatcommandlinkbutton.h"

#include "focusframe_p.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

FlatCommandLinkButton::FlatCommandLinkButton(QWidget *parent)
    : WiderCommandLinkButton(parent)
{
}

QSize FlatCommandLinkButton::sizeHint() const
{
    return WiderCommandLinkButton::sizeHint();
}

void FlatCommandLinkButton::nextCheckState()
{
    // Only setChecked changes the state.
}

QFont FlatCommandLinkButton::titleFont() const
{
    QFont f = font();
    f.setWeight(75);
    f.setPointSizeF(9.0);
    return f;
}

QFont FlatCommandLinkButton::descriptionFont() const
{
    QFont f = font();
    f.setPointSizeF(9.0);
    return f;
}

int FlatCommandLinkButton::textOffset() const
{
    // The icon is drawn at x 7, so 13 leaves 6 pixels after it: a 32-pixel icon puts the text at
    // 45.
    return icon().actualSize(iconSize(), QIcon::Normal, QIcon::Off).width() + 13;
}

int FlatCommandLinkButton::descriptionOffset() const
{
    // The 10 is the title's top margin, so the description starts right below the title's line.
    return QFontMetrics(titleFont()).height() + 10;
}

QRect FlatCommandLinkButton::titleRect() const
{
    int top = 10;
    if (description().isEmpty()) {
        const int iconHeight = icon().actualSize(iconSize(), QIcon::Normal, QIcon::Off).height();
        // A title alone is centred on the icon: heights 32 and 16 give 10 + 8 = 18. A taller title
        // stays at 10.
        top += std::max(0, (iconHeight - QFontMetrics(titleFont()).height()) / 2);
    }
    return QRect(QPoint(textOffset(), top), QPoint(width() - 5, height() - 1));
}

QRect FlatCommandLinkButton::descriptionRect() const
{
    return QRect(QPoint(textOffset(), descriptionOffset()), QPoint(width() - 5, height() - 1));
}

void FlatCommandLinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    p.save();

    QColor background;
    bool highlighted = false;
    // The order sets priority: a down button outranks a disabled or hovered one, and a checked
    // button shows sunken even when pressed or disabled.
    if (isDown() && underMouse() && !isChecked() && pressed.isValid()) {
        background = pressed;
        highlighted = true;
    } else if (isDown() || isChecked()) {
        background = sunken;
        highlighted = true;
    } else if (!isEnabled()) {
        background = disabled.isValid() ? disabled : raised;
    } else if (underMouse()) {
        background = hover.isValid() ? hover : raised;
        highlighted = true;
    } else {
        background = raised;
    }
    if (background.isValid())
        p.fillRect(rect(), background);
    if (highlighted && line.isValid()) {
        p.setPen(line);
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

    int hShift = 0;
    int vShift = 0;
    if (isDown()) {
        // At least one pixel, so the press stays visible with styles that report no shift.
        hShift = std::max(1, style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this));
        vShift = std::max(1, style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }

    if (!icon().isNull()) {
        const QSize size = icon().actualSize(iconSize(), QIcon::Normal, QIcon::Off);
        const QPixmap pixmap =
            icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled, isChecked() ? QIcon::On : QIcon::Off);
        p.drawPixmap(7 + hShift, 10 + vShift, pixmap);
    }

    int flags = Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;

    // The change stays in option.palette, so an unset description colour leaves the description in
    // the title's colour.
    if (title.isValid())
        option.palette.setBrush(QPalette::All, QPalette::ButtonText, title);
    p.setFont(titleFont());
    style()->drawItemText(&p, titleRect().translated(hShift, vShift), flags, option.palette, isEnabled(), text(),
                          QPalette::ButtonText);

    if (descriptionColour_.isValid())
        option.palette.setBrush(QPalette::All, QPalette::ButtonText, descriptionColour_);
    p.setFont(descriptionFont());
    style()->drawItemText(&p, descriptionRect().translated(hShift, vShift), flags | Qt::TextWordWrap | Qt::AlignLeft,
                          option.palette, isEnabled(), description(), QPalette::ButtonText);
    // Resets font and pen before the focus frame is drawn.
    p.restore();
    drawFocusFrame(this, &p, rect().adjusted(2, 2, -3, -3));
}
