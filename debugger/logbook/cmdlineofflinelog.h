#pragma once

#include "debugger/logbook/offlinelog.h"

// The console log of a run without a user: what the session would have shown
// in message boxes goes to standard error, and the text it printed is what
// the offline support reports as its log text.
class CmdlineOfflineLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit CmdlineOfflineLog(QObject *parent = nullptr);

    QString toString() const override { return mCapturedText; }

protected:
    QString mCapturedText;
};
