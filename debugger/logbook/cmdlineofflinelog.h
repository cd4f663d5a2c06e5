#pragma once

#include "debugger/logbook/offlinelog.h"

#include <QString>
#include <QTextStream>

// The console log of a run without a user: the message boxes the session
// raises go to standard error, every line led by the tool's short name:
//   KIV: Process 3 stopped.
//   KIV: 
//   KIV: Signal 11
// Stops and data are never printed. In test mode the printed text is kept,
// and is what the offline support reports as its log text.
class CmdlineOfflineLog : public OfflineLog
{
    Q_OBJECT

public:
    explicit CmdlineOfflineLog(QObject *parent = nullptr);

    void handleMessage(const LogMessage *message) override;
    void close() override;
    void flush();
    QString toString() const override { return capturedText; }

    // The lines printed for a message (empty for one that is no box).
    static QString format(const LogMessage &message, const QString &name);

protected:
    QTextStream mStream;
    QString capturedText;
};
