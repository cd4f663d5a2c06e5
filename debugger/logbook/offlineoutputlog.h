#pragma once

#include "debugger/logbook/offlinelog.h"

// The program-output log of a run without a user: the output of the program
// under test passes through to the front end's own standard output (raw
// output of other channels to standard error), unless OFFLINE_NO_STDOUT is
// set. It captures no text of its own.
class OfflineOutputLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit OfflineOutputLog(QObject *parent = nullptr);

    void handleOutput(const LogOutput *output) override;
    void handleRawOutput(const LogRawOutput *output) override;
    QString toString() const override { return QString(); }
};
