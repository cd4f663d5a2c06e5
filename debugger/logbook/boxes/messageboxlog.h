#pragma once

#include "debugger/logbook/logmessage.h"

class QMessageBox;

// The logbook's record of a message box the user was shown.
namespace MessageBoxLog {

// The box's text (without its markup when it may be rich text, its breaks
// kept as line breaks), the message-box type of its icon, the box's own
// icon picture and its details; no ranks. An empty message of type 0 for
// no box or an icon outside the five.
LogMessage convert(const QMessageBox *box);

// The widget style's message-box icons for the logbook's messages; set as
// soon as the boxes are linked in.
QPixmap standardIcon(LogMessage::StandardIcon icon);

} // namespace MessageBoxLog
