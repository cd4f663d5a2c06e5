#pragma once

#include "common/utils/compactset.h"

#include <QList>
#include <QString>

class Exception;

// What a caller without a window (the debugging session) needs of the error
// translator: the texts of the last translated report and the code lists.
class StringExceptionHandlerInterface
{
public:
    virtual ~StringExceptionHandlerInterface() = default;

    virtual QString severity() const = 0;
    virtual QString message() const = 0;
    virtual QString details() const = 0;
    virtual CompactSet<int> ranks() const = 0;
    // Translates one report; the accessors above then give its texts.
    virtual void handleExceptionAsString(Exception *e) = 0;
    virtual bool isJobCriticalException(int code) = 0;
    virtual bool isProcessCriticalException(int code) = 0;
    virtual bool isInformativeException(int code) = 0;
    virtual QList<int> gdbCriticalExceptions() = 0;
    virtual QList<int> processCriticalExceptions() = 0;
    virtual QList<int> jobCriticalExceptions() = 0;
};
