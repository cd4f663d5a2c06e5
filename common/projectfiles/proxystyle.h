#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The application style: a base style with a few answers of our own (no
// highlight change on focus, no icons on dialog buttons, the KDE button
// order, selectable message box text, wider dock separators, a little
// room beside text-less check boxes, and group box titles as wide as their
// text is drawn), and the standard icons kept once made.
// Every other question goes to the base.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of the base style, as QProxyStyle does.
    explicit ProxyStyle(QStyle *base = nullptr);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    // By icon, layout direction and whether an option asked: the base
    // style builds every standard icon anew from its image files, and each
    // dock's title bar and each tool bar's extension button asks for the
    // same few.
    mutable QHash<quint64, QIcon> mStandardIcons;
};
