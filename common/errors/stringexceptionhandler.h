/*
 * Declares a handler that is both the translator and the window-free interface to it. A caller
 * first hands over a report and then reads the texts through the interface; each new report
 * replaces the previous values.
 */
#pragma once

#include "common/errors/exceptionhandler.h"
#include "common/errors/stringexceptionhandlerinterface.h"

// Keeps the last translated report as four values for a caller that logs
// reports as text.
class StringExceptionHandler : public ExceptionHandler, public StringExceptionHandlerInterface
{
    Q_OBJECT

public:
    explicit StringExceptionHandler(bool interactive);

    // The accessors return copies, so a caller may keep them across the next report.
    QString severity() const override { return m_severity; }
    QString message() const override { return m_message; }
    QString details() const override { return m_details; }
    CompactSet<int> ranks() const override { return m_ranks; }
    void handleExceptionAsString(Exception *e) override;
    bool isJobCriticalException(int code) override;
    bool isProcessCriticalException(int code) override;
    bool isInformativeException(int code) override;
    QList<int> gdbCriticalExceptions() override;
    QList<int> processCriticalExceptions() override;
    QList<int> jobCriticalExceptions() override;

protected:
    // Replaces the display step of the base class: it stores the texts and opens nothing.
    void showMessage(const Exception &e, const ExceptionUiInfo &info) override;

private:
    QString m_severity;
    QString m_message;
    QString m_details;
    CompactSet<int> m_ranks;
};
