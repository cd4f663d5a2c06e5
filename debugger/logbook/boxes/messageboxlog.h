#pragma once

#include "debugger/logbook/logmessage.h"

class QMessageBox;

// The logbook's record of a message box the user was shown.
namespace MessageBoxLog {

// The box's text (plain when it was rich text), a type from its icon, the
// icon picture and the box's details; an empty Information record for no
// box.
LogMessage convert(const QMessageBox *box);

} // namespace MessageBoxLog
