#pragma once

#include <QString>

// How a variable's value is shown: the debugger's default form or one of
// its print formats. The values are written to saved sessions and carried
// by dragged rows, so they only grow at the end.
enum ViewMode : int {
    ViewModeDefault = -1,
    ViewModeInteger = 0,
    ViewModeHexadecimal = 1,
    ViewModeBinary = 2,
    ViewModeOctal = 3,
    ViewModeFloat = 4,
    ViewModeRaw = 5,
    ViewModeAddress = 6,
};

// The name saved in session files ("default", "integer", "hexadecimal",
// "binary", "octal", "float", "raw", "address"). A value outside the
// enumeration logs a warning and gives a null string.
QString viewModeToString(ViewMode mode);
// The translated name shown in tool tips and menus; a null string, with a
// warning, for a value outside the enumeration.
QString viewModeToDisplayString(ViewMode mode);
// The mode whose saved name is exactly the text (case-sensitive); any
// other text logs a warning and gives ViewModeDefault.
ViewMode stringToViewMode(const QString &text);
