#include "widercommandlinkbutton.h"

WiderCommandLinkButton::WiderCommandLinkButton(QWidget *parent)
    : QCommandLinkButton(parent)
{
    fixFontSize();
}

WiderCommandLinkButton::WiderCommandLinkButton(const QString &text, QWidget *parent)
    : QCommandLinkButton(text, parent)
{
    fixFontSize();
}

WiderCommandLinkButton::WiderCommandLinkButton(const QString &text, const QString &description, QWidget *parent)
    : QCommandLinkButton(text, description, parent)
{
    fixFontSize();
}

// Makes the point size count as explicitly set on the widget.
void WiderCommandLinkButton::fixFontSize()
{
    QFont f = font();
    f.setPointSize(f.pointSize());
    setFont(f);
}

QSize WiderCommandLinkButton::sizeHint() const
{
    QSize hint = QCommandLinkButton::sizeHint();
    if (!description().isEmpty()) {
        const int wanted =
            fontMetrics().horizontalAdvance(description()) + icon().actualSize(iconSize()).width() + 17;
        hint.setWidth(std::max(hint.width(), wanted));
    }
    return hint;
}
