#pragma once

#include <QString>

class QWidget;

// What a debugging run reports to the user: in a window when there is one,
// in the offline logs when the run has no user.
class OfflineSupport
{
public:
    // A warning box that does not block: the caller goes on at once and the
    // box deletes itself when closed. Details, when given, are behind the
    // box's details button.
    static void warningMsgNonBlock(QWidget *parent, const QString &title, const QString &text,
                                   const QString &details);
};
