/*
 * Shows message boxes through the event loop instead of at once. The four static calls differ
 * mainly in their icon and share one helper, which builds the box, wraps it in a runnable,
 * connects the receivers and queues it. Control is back with the caller before the box appears.
 * run() later shows it modally, then reports the clicked button through finished() and, for a Yes
 * or No role, through a second signal.
 */
#include "common/widgets/qqueuedmessagebox.h"

#include <QAbstractButton>
#include <QPushButton>

QQueuedMessageBox::QQueuedMessageBox(QMessageBox *box, QObject *parent)
    : QQueuedRunnable(parent)
    , mBox(box)
{
}

QQueuedMessageBox::~QQueuedMessageBox()
{
    // The pointer is already null if the box's own parent destroyed it first, so the box is not
    // released twice.
    if (mBox)
        mBox->deleteLater();
}

void QQueuedMessageBox::run()
{
    // A box destroyed between queuing and this turn is neither shown nor answered for.
    if (!mBox)
        return;
    // Taken before exec(), because mBox is a member: if this object has gone, even reading mBox
    // would touch freed memory. That is why self is tested first afterwards.
    const QPointer<QQueuedMessageBox> self(this);
    const int result = mBox->exec();
    // The box, and this object, may have gone with their parent while the
    // box was shown.
    if (!self || !mBox)
        return;
    QAbstractButton *clicked = mBox->clickedButton();
    // A result of -1 is reported as NoButton, whatever clickedButton() says.
    const QMessageBox::StandardButton button
        = result == -1 ? QMessageBox::NoButton : mBox->standardButton(clicked);
    // The role decides between yes() and no(), not the button itself, so Yes to All also counts as
    // yes. Ok and Cancel have other roles and lead to finished() alone.
    const QMessageBox::ButtonRole role
        = clicked ? mBox->buttonRole(clicked) : QMessageBox::InvalidRole;
    emit finished(button);
    if (role == QMessageBox::NoRole)
        emit no();
    else if (role == QMessageBox::YesRole)
        emit yes();
}

void QQueuedMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, QObject *receiver,
                                    const char *member)
{
    showNewMessageBox(parent, QMessageBox::Information, title, text, buttons, defaultButton,
                      receiver, member, nullptr, nullptr);
}

void QQueuedMessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, QObject *receiver,
                                const char *member)
{
    showNewMessageBox(parent, QMessageBox::Warning, title, text, buttons, defaultButton, receiver,
                      member, nullptr, nullptr);
}

void QQueuedMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton, QObject *receiver,
                                 const char *member)
{
    showNewMessageBox(parent, QMessageBox::Critical, title, text, buttons, defaultButton, receiver,
                      member, nullptr, nullptr);
}

void QQueuedMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton, QObject *yesReceiver,
                                 const char *yesMember, QObject *noReceiver, const char *noMember)
{
    showNewMessageBox(parent, QMessageBox::Question, title, text, buttons, defaultButton,
                      yesReceiver, yesMember, noReceiver, noMember);
}

void QQueuedMessageBox::showNewMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                          const QString &title, const QString &text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          QObject *receiver, const char *member,
                                          QObject *noReceiver, const char *noMember)
{
    auto *box = new QMessageBox(icon, title, text, buttons, parent,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setDefaultButton(defaultButton);
    // No default is set when the caller passed NoButton or a button the box lacks. The first
    // button with the accept role then takes over: Ok for Ok and Cancel. Yes has a role of its
    // own, so a Yes and No box gets no default from this loop.
    if (!box->defaultButton()) {
        const QList<QAbstractButton *> all = box->buttons();
        for (QAbstractButton *button : all) {
            if (box->buttonRole(button) == QMessageBox::AcceptRole) {
                box->setDefaultButton(qobject_cast<QPushButton *>(button));
                break;
            }
        }
    }
    // Box and runnable get the same parent, so closing that window drops both. With a null parent
    // the runnable still deletes itself after run(), and its destructor releases the box.
    auto *runnable = new QQueuedMessageBox(box, parent);
    // Receivers are given by encoded signature, so these are the name-based
    // connects by necessity.
    if (icon == QMessageBox::Question) {
        // A question connects its two answers separately and leaves finished() unconnected; either
        // side may be left out by passing a null receiver or member.
        if (receiver && member)
            connect(runnable, SIGNAL(yes()), receiver, member);
        if (noReceiver && noMember)
            connect(runnable, SIGNAL(no()), noReceiver, noMember);
    } else if (receiver && member) {
        connect(runnable, SIGNAL(finished(QMessageBox::StandardButton)), receiver, member);
    }
    // Queued last, once the connections exist; a delay of 0 means the next turn of the event loop.
    runnable->enqueue(0);
}
