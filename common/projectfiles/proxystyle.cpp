#include "proxystyle.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace {

// The icons of a dock's float and close buttons and of a tool bar's
// extension button.
bool isWindowPartButton(QStyle::StandardPixmap icon)
{
    switch (icon) {
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_ToolBarHorizontalExtensionButton:
    case QStyle::SP_ToolBarVerticalExtensionButton:
        return true;
    default:
        return false;
    }
}

} // namespace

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

QRect ProxyStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                 SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || subControl != SC_GroupBoxLabel || !box || box->text.isEmpty())
        return rect;
    // Some styles measure the title by its glyphs' bounds, a few pixels
    // narrower than the text is drawn: its last letter would be cut off.
    const int wanted = box->fontMetrics.size(Qt::TextShowMnemonic, box->text).width() + 2;
    const int missing = wanted - rect.width();
    if (missing <= 0)
        return rect;
    const Qt::Alignment alignment
        = QStyle::visualAlignment(box->direction, box->textAlignment & Qt::AlignHorizontal_Mask);
    if (alignment & Qt::AlignRight)
        rect.setLeft(rect.left() - missing);
    else if (alignment & Qt::AlignHCenter)
        rect.adjust(-missing / 2, 0, missing - missing / 2, 0);
    else
        rect.setRight(rect.right() + missing);
    return rect & box->rect;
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
    // An option may carry its own direction, palette or state: asked anew,
    // but for the buttons of docks' title bars and tool bars, whose icons
    // only follow the direction (every dock and tool bar asks as it is made).
    if (option && !isWindowPartButton(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const Qt::LayoutDirection direction =
            option ? option->direction : QGuiApplication::layoutDirection();
    const quint64 key = (quint64(quint32(standardIcon)) << 2) | (option ? 2u : 0u)
            | (direction == Qt::RightToLeft ? 1u : 0u);
    auto it = mStandardIcons.constFind(key);
    if (it == mStandardIcons.constEnd())
        it = mStandardIcons.insert(key, QProxyStyle::standardIcon(standardIcon, option, widget));
    return *it;
}
