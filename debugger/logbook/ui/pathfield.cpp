#include "debugger/logbook/ui/pathfield.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// As much of the path's end as fits the width, as the class tells.
QString fitPath(const QString &path, const QFontMetrics &metrics, int width)
{
    const QString ellipsis(QChar(0x2026));
    QString shown = path;
    // Folder by folder from the start, while the rest does not fit.
    for (int slash = path.indexOf(QLatin1Char('/'), 1);
         slash >= 0 && metrics.horizontalAdvance(shown) > width;
         slash = path.indexOf(QLatin1Char('/'), slash + 1))
        shown = ellipsis + path.mid(slash);
    // A file name too long for the field on its own gives up its start.
    if (metrics.horizontalAdvance(shown) > width)
        shown = metrics.elidedText(path, Qt::ElideLeft, std::max(width, 0));
    return shown;
}

} // namespace

PathField::PathField(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

void PathField::paintEvent(QPaintEvent *event)
{
    // Where the user works in the field, it shows what it holds, as the
    // selection and the cursor stand for the whole text.
    if (hasFocus() || hasSelectedText()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect room = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins());
    mShownText = fitPath(text(), fontMetrics(), room.width());
    painter.setClipRect(room);
    style()->drawItemText(&painter, room,
                          int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          option.palette, isEnabled(), mShownText, QPalette::Text);
}
