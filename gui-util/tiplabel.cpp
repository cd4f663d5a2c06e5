#include "tiplabel.h"

#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

TipLabel::TipLabel(const QString &text, QWidget *parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
{
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    ensurePolished();
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    setWordWrap(Qt::mightBeRichText(text));
    setText(text);
    const QFontMetrics fm(font());
    QSize extra(1, 0);
    // Fonts with a descent of 2 and a large ascent need one pixel more.
    if (fm.descent() == 2 && fm.ascent() >= 11)
        extra.rheight() += 1;
    resize(sizeHint() + extra);
}
