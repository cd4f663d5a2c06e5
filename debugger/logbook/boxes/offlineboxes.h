#pragma once

#include <QString>
#include <Qt>

class QMessageBox;
class QWidget;

// The message boxes of a debugging run that other subsystems show, in a
// window when there is a user and on standard error or answered by
// themselves when the run has none (OfflineSupport::isOffline).
class OfflineBoxes
{
public:
    // A warning box that does not block: the caller goes on at once and the
    // box deletes itself when closed. Details, when given, are behind the
    // box's details button.
    static void warningMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                   const QString &details);
    // A modal warning box with the details behind its details button; a run
    // without a user gets the message on standard error instead.
    static void warningMsg(QWidget *parent, const QString &title, const QString &text,
                           const QString &details = QString());

    // An information box that does not block, deleted when closed.
    static void infoMsg(QWidget *parent, const QString &title, const QString &text,
                        const QString &details = QString(), Qt::TextFormat format = Qt::AutoText);

    // A critical box titled with the current tool's name that does not
    // block (deleted when closed); a run without a user gets the text on
    // standard error instead.
    static void criticalMsg(QWidget *parent, const QString &text);
    // A modal critical box with its own title and the details behind its
    // details button; a run without a user gets the message on standard
    // error instead.
    static void criticalMsg(QWidget *parent, const QString &title, const QString &text,
                            const QString &details);

    // In an offline run, answers the box with the standard button after the
    // delay, so that nobody has to; an interactive run leaves it to the user.
    static void answer(QMessageBox *box, int button, int msec);
};
