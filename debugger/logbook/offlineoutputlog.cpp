/*
 * Writes program output to the process's standard streams as each event arrives, text in the local
 * 8-bit encoding and raw output as bytes.
 */
#include "debugger/logbook/offlineoutputlog.h"

#include "common/utils/suiteenv.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/responses/outputresponse.h"

#include <cstdio>

OfflineOutputLog::OfflineOutputLog(QObject *parent)
    : OfflineLog(parent)
{
}

void OfflineOutputLog::handleOutput(const LogOutput *output)
{
    if (!output || suiteEnvFlag("OFFLINE_NO_STDOUT"))
        return;
    // As a C string: the text ends at its first NUL character.
    fputs(output->line().text.toLocal8Bit().constData(), stdout);
}

void OfflineOutputLog::handleRawOutput(const LogRawOutput *output)
{
    if (!output || suiteEnvFlag("OFFLINE_NO_STDOUT"))
        return;
    const QByteArray &data = output->data();
    if (output->channel() == OutputResponse::Output) {
        // Written by length, so a NUL byte does not end the output.
        fwrite(data.constData(), 1, size_t(data.size()), stdout);
        // stdout may be buffered; without the flush, later stderr output could overtake these
        // bytes.
        fflush(stdout);
    } else {
        fwrite(data.constData(), 1, size_t(data.size()), stderr);
    }
}
