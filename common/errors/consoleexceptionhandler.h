#pragma once

#include "common/errors/exceptionhandler.h"

// Writes each translated report on standard error, one or two lines.
class ConsoleExceptionHandler : public ExceptionHandler
{
    Q_OBJECT

public:
    ConsoleExceptionHandler();

    // "[ranks]: label: message", then the details on a line of their own.
    static void printMessage(const Exception &e, const ExceptionUiInfo &info);
    // The lines printMessage writes, without sending them anywhere.
    static QStringList formatMessage(const Exception &e, const ExceptionUiInfo &info);
    // Sends the text and a line break to the portal host's standard error.
    static void printStdErr(const QString &text);

protected:
    void showMessage(const Exception &e, const ExceptionUiInfo &info) override;
};
