#pragma once

#include "debugger/logbook/offlinelog.h"

// The program-output log of a run without a user: the output of the program
// under test passes through to the front end's own standard output and
// error. It captures no text of its own.
class OfflineOutputLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit OfflineOutputLog(QObject *parent = nullptr);

    QString toString() const override { return QString(); }
};
