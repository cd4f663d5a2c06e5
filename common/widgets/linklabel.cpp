/*
 * Opens an activated link through the desktop services and shows a modal box with the address when
 * that fails. Both constructors route QLabel's linkActivated signal to the same slot, while
 * entering and leaving the label reset its hover state.
 */
#include "common/widgets/linklabel.h"

#include "common/widgets/nobrowsermessagebox.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include <memory>

LinkLabel::LinkLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    connect(this, &QLabel::linkActivated, this, &LinkLabel::linkActivatedSlot);
}

LinkLabel::LinkLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    connect(this, &QLabel::linkActivated, this, &LinkLabel::linkActivatedSlot);
}

void LinkLabel::linkActivatedSlot(QString link)
{
    if (QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode)))
        return;
    // exec returns once the box is closed, and the pointer then deletes the box without waiting
    // for its parent label.
    const auto box = std::make_unique<NoBrowserMessageBox>(link, this);
    box->exec();
}

void LinkLabel::enterEvent(QEvent *event)
{
    // Entering must not count as hovering a link under a stale position.
    QMouseEvent away(QEvent::MouseMove, QPointF(-1, -1), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    mouseMoveEvent(&away);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    // The empty link tells listeners that no link is under the mouse any more.
    emit linkHovered(QString());
    QLabel::leaveEvent(event);
}
