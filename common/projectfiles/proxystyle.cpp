#include "proxystyle.h"

#include <QDialogButtonBox>
#include <QStyleOptionButton>

ProxyStyle::ProxyStyle(QStyle *base)
    : QProxyStyle(base)
{
}

int ProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ItemView_ChangeHighlightOnFocus:
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    case SH_DialogButtonLayout:
        return QDialogButtonBox::KdeLayout;
    case SH_MessageBox_TextInteractionFlags:
        return Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize ProxyStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                   const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // A check box without text is cut off at its right edge by some styles.
    if (type == CT_CheckBox) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (button && button->text.isEmpty())
            result.rwidth() += 2;
    }
    return result;
}

int ProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const
{
    if (metric == PM_DockWidgetSeparatorExtent)
        return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
