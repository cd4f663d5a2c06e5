#pragma once

#include "common/utils/compactset.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Exception;
class ErrorContext;
class ErrorSessionInfo;
class SystemErrorContext;

// How a translated error report is shown. Every report starts at
// SeverityNone; a translator that leaves it there keeps the report silent.
enum ExceptionSeverity : int {
    SeverityCritical = 1,      // shown, then the critical path runs
    SeverityWarning = 2,
    SeverityInformation = 3,
    SeverityNone = 4,          // nothing is shown
    SeverityConsideration = 5, // advice: console only in an interactive GUI run
};

// Turns one error report into one user message. The first code of the
// report's trace picks the translator of its range; what no range
// translator handles goes to the fallback that compares whole traces. The
// forms (console, strings, message boxes) decide how the result is shown.
class ExceptionHandler : public QObject
{
    Q_OBJECT

public:
    // What the user is told about one report.
    struct ExceptionUiInfo
    {
        ExceptionSeverity severity = SeverityNone;
        QString message;     // plain text; its first line keys repeated boxes
        QString htmlMessage; // rich text, shown instead of message when set
        QString details;
        QString helpPage;    // user-guide page with optional anchor
        QString extraButtonText;
        // Signal of this class (signal-string form) the extra button emits.
        const char *extraButtonSignal = nullptr;
        // A critical report tells of a session that broke, which the GUI
        // form ends and clears; one that leaves the session whole (a
        // profile that cannot be shown in full) says so here.
        bool endsSession = true;
    };

    explicit ExceptionHandler(bool interactive, QObject *parent = nullptr);
    ~ExceptionHandler() override;

    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool interactive) { m_interactive = interactive; }

    // The debugging session the reports concern; held weakly, so a
    // session that has gone counts as none.
    void setSessionInfo(const std::shared_ptr<ErrorSessionInfo> &session);
    std::shared_ptr<ErrorSessionInfo> sessionInfo() const;
    // What the translators read of the program; null brings back the
    // running program's own.
    void setContext(const std::shared_ptr<ErrorContext> &context);
    const ErrorContext &context() const;

    // The code lists, filled once on first use.
    static QList<int> processCriticalExceptions();
    static QList<int> jobCriticalExceptions();
    static QList<int> gdbCriticalExceptions();
    static QList<int> informativeExceptions();
    // Debugger-critical codes count as process-critical.
    static bool isProcessCriticalException(int code);
    static bool isJobCriticalException(int code);
    static bool isInformativeException(int code);

    // Range tests, both bounds included.
    bool isGdbException(int code) const { return code >= 1001 && code <= 1999; }
    bool isDbgException(int code) const { return code >= 3001 && code <= 3999; }
    bool isRiderException(int code) const { return code >= 4001 && code <= 4999; }
    bool isFrontendException(int code) const { return code >= 5001 && code <= 5999; }
    bool isPlibException(int code) const { return code >= 6001 && code <= 6999; }
    bool isMpiStartupException(int code) const { return code >= 9001 && code <= 9999; }
    bool isTemplateFillerException(int code) const { return code >= 11001 && code <= 11999; }
    bool isTreeServerException(int code) const { return code >= 16001 && code <= 16999; }
    bool isRemoteLaunchException(int code) const { return code >= 18001 && code <= 18999; }
    bool isLUMException(int code) const
    {
        return (code >= 20001 && code <= 20037) || (code >= 21001 && code <= 21026)
            || (code >= 22001 && code <= 22008);
    }

    // Range translators: true when the code was handled.
    bool parseGdbException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseDbgException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseRiderException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseFrontendException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseMpiStartupException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseTreeServerException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseLUMException(int code, const Exception &e, ExceptionUiInfo &info);
    // These handle no code: reports of their ranges go straight to the
    // fallback.
    bool parsePlibException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseTemplateFillerException(int code, const Exception &e, ExceptionUiInfo &info);
    bool parseRemoteLaunchException(int code, const Exception &e, ExceptionUiInfo &info);
    // The fallback: compares the whole trace with fixed traces.
    void parseExceptionString(const QString &trace, const Exception &e, ExceptionUiInfo &info);

    // Replaces the message with the srun preload conflict notice when the
    // configured MPI arguments clash with preloading; false otherwise.
    bool checkPreloadConflicts(QString &message) const;
    bool parseMpcRunException(int code, const Exception &e, ExceptionUiInfo &info);

    // Shortens long output to about five display lines of 80 characters.
    static QString elideOutput(const QString &output);

    // The leading decimal number of a trace, 0 when it has none.
    static int leadingCode(const QString &trace);

public slots:
    virtual void handleException(Exception *e);

signals:
    void criticalError(const CompactSet<int> &ranks);
    void checkSharedDirectory();
    void switchToOpenMPICompat();
    void launchAssistant(const QString &helpLink);
    void disableMemoryDebugging();

protected:
    virtual void showMessage(const Exception &e, const ExceptionUiInfo &info) = 0;
    // Base form: shows the plain text of the rich message through showMessage.
    virtual void showHtmlMessage(const Exception &e, const ExceptionUiInfo &info);

private:
    void translate(int code, const Exception &e, ExceptionUiInfo &info);
    void runCriticalPath(const Exception &e);

    bool m_interactive;
    std::shared_ptr<SystemErrorContext> m_systemContext;
    std::shared_ptr<ErrorContext> m_context;
};
