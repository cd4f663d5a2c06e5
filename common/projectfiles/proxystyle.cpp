#include "proxystyle.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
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

QIcon ProxyStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                               const QWidget *widget) const
{
    // An option may carry its own direction, palette or state: asked anew.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const quint64 key = (quint64(quint32(standardIcon)) << 1)
            | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1u : 0u);
    auto it = mStandardIcons.constFind(key);
    if (it == mStandardIcons.constEnd())
        it = mStandardIcons.insert(key, QProxyStyle::standardIcon(standardIcon, nullptr, widget));
    return *it;
}
