#pragma once

#include <QString>

// The words for a signal's disposition, as the back ends and the signal
// table use them.
class DispositionStrings
{
public:
    static const QString StopDisposition;    // "stop"
    static const QString IgnoreDisposition;  // "ignore"
    static const QString DefaultDisposition; // "default"
};
