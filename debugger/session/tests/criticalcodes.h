/*
 * Stands in for the error translator in tests: codes given to the constructor are critical for the
 * job, and texts, ranks and the other classes of error come back empty or false.
 */
#pragma once

#include "common/errors/stringexceptionhandlerinterface.h"

#include <QList>

// An error translator that only knows which codes are critical.
class CriticalCodes : public StringExceptionHandlerInterface
{
public:
    explicit CriticalCodes(QList<int> jobCritical) : mJobCritical(std::move(jobCritical)) {}
    QString severity() const override { return QString(); }
    QString message() const override { return QString(); }
    QString details() const override { return QString(); }
    CompactSet<int> ranks() const override { return {}; }
    void handleExceptionAsString(Exception *) override {}
    bool isJobCriticalException(int code) override { return mJobCritical.contains(code); }
    // False even for a code in the list, so a test meets job-critical errors alone, without a
    // process-critical one mixed in.
    bool isProcessCriticalException(int) override { return false; }
    bool isInformativeException(int) override { return false; }
    QList<int> gdbCriticalExceptions() override { return {}; }
    QList<int> processCriticalExceptions() override { return {}; }
    QList<int> jobCriticalExceptions() override { return mJobCritical; }

private:
    QList<int> mJobCritical;
};
