/*
 * Turns an error report into at most one user message and, for grave errors, the critical path.
 * handleException reads the leading code of the trace, translate lets the translator of that
 * code's range fill an ExceptionUiInfo, and the severity left there decides whether
 * showHtmlMessage or showMessage runs. Only after that can criticalError go out, so the user is
 * told before receivers react. Translators read the program through m_context, which is the
 * handler's own system context unless setContext has put another in its place.
 */
#include "common/errors/exceptionhandler.h"

#include "common/errors/errorcontext.h"
#include "common/errors/errorsessioninfo.h"
#include "common/errors/systemerrorcontext.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/utils/htmlutil.h"
#include "debugger/logbook/offlinesupport.h"

#include <cctype>
#include <limits>

namespace {

struct CodeLists
{
    QList<int> gdbCritical{1054, 1030, 1035, 1046, 1045, 1040, 3030, 3023, 1059};
    QList<int> processCritical{4031, 4026, 4016, 16003, 16019, 5034, 3017};
    QList<int> jobCritical{5100, 4033, 3029, 16017, 5041, 5016, 5086, 5062, 16004, 16002, 16005};
    QList<int> informative{3044, 3043};
};

// Filled once on first use and never changed afterwards.
const CodeLists &codeLists()
{
    static const CodeLists lists;
    return lists;
}

} // namespace

ExceptionHandler::ExceptionHandler(bool interactive, QObject *parent)
    : QObject(parent),
      m_interactive(interactive),
      m_systemContext(std::make_shared<SystemErrorContext>()),
      m_context(m_systemContext)
{
}

ExceptionHandler::~ExceptionHandler() = default;

// Goes to the handler's own context even while setContext has another in force; sessionInfo then
// answers from that other one, and this session shows up again after setContext(null).
void ExceptionHandler::setSessionInfo(const std::shared_ptr<ErrorSessionInfo> &session)
{
    m_systemContext->setSession(session);
}

std::shared_ptr<ErrorSessionInfo> ExceptionHandler::sessionInfo() const
{
    return m_context->session();
}

void ExceptionHandler::setContext(const std::shared_ptr<ErrorContext> &context)
{
    // Never leaves m_context null, which context() and sessionInfo() rely on when they dereference
    // it.
    m_context = context ? context : m_systemContext;
}

const ErrorContext &ExceptionHandler::context() const
{
    return *m_context;
}

QList<int> ExceptionHandler::processCriticalExceptions() { return codeLists().processCritical; }
QList<int> ExceptionHandler::jobCriticalExceptions() { return codeLists().jobCritical; }
QList<int> ExceptionHandler::gdbCriticalExceptions() { return codeLists().gdbCritical; }
QList<int> ExceptionHandler::informativeExceptions() { return codeLists().informative; }

bool ExceptionHandler::isProcessCriticalException(int code)
{
    return codeLists().processCritical.contains(code) || codeLists().gdbCritical.contains(code);
}

bool ExceptionHandler::isJobCriticalException(int code)
{
    return codeLists().jobCritical.contains(code);
}

bool ExceptionHandler::isInformativeException(int code)
{
    return codeLists().informative.contains(code);
}

int ExceptionHandler::leadingCode(const QString &trace)
{
    // Read like atoi: white space, an optional sign, then digits; anything
    // else (or an overlong number) gives what was read so far.
    const QByteArray bytes = trace.toLocal8Bit();
    int i = 0;
    const int n = bytes.size();
    while (i < n && std::isspace(static_cast<unsigned char>(bytes.at(i))))
        ++i;
    bool negative = false;
    if (i < n && (bytes.at(i) == '+' || bytes.at(i) == '-')) {
        negative = bytes.at(i) == '-';
        ++i;
    }
    long long value = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(bytes.at(i)))) {
        value = value * 10 + (bytes.at(i) - '0');
        // Tested after each digit, so value cannot overflow. A number above the int maximum gives
        // 0, which lies in no range and so leads to the fallback.
        if (value > std::numeric_limits<int>::max())
            return 0;
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

void ExceptionHandler::handleException(Exception *e)
{
    if (!e)
        return;
    const QString trace = e->getTrace();
    const int code = leadingCode(trace);
    ExceptionUiInfo info;
    translate(code, *e, info);
    if (info.severity != SeverityNone) {
        if (!info.htmlMessage.isEmpty())
            showHtmlMessage(*e, info);
        else
            showMessage(*e, info);
    }
    // The code counts as well as the severity: 5034 may be translated to a mere warning, yet it is
    // in processCritical and still runs the critical path. A silent report can do the same.
    if (info.severity == SeverityCritical || isProcessCriticalException(code))
        runCriticalPath(*e);
}

void ExceptionHandler::translate(int code, const Exception &e, ExceptionUiInfo &info)
{
    const QString trace = e.getTrace();
    bool handled = false;
    if (isGdbException(code))
        handled = parseGdbException(code, e, info);
    else if (isDbgException(code))
        handled = parseDbgException(code, e, info);
    else if (isRiderException(code))
        handled = parseRiderException(code, e, info);
    else if (isFrontendException(code))
        handled = parseFrontendException(code, e, info);
    else if (isPlibException(code))
        handled = false;
    else if (isMpiStartupException(code))
        handled = parseMpiStartupException(code, e, info);
    else if (isTemplateFillerException(code))
        handled = false;
    else if (isTreeServerException(code))
        handled = parseTreeServerException(code, e, info);
    else if (isRemoteLaunchException(code))
        handled = false;
    else if (isLUMException(code)) {
        parseLUMException(code, e, info);
        handled = true;
    }
    // Reached with handled false both for ranges without a translator and for codes their
    // translator declined, so a translator that returns false should leave info untouched.
    if (!handled)
        parseExceptionString(trace, e, info);
}

void ExceptionHandler::runCriticalPath(const Exception &e)
{
    // The exit code is set before the signal, so a slot that starts the shutdown finds it in
    // place.
    if (context().isRunOnce() || OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("QUIT")))
        QShutdownGroup::globalInstance()->setExitCode(1);
    emit criticalError(e.getNodeIds());
}

void ExceptionHandler::showHtmlMessage(const Exception &e, const ExceptionUiInfo &info)
{
    ExceptionUiInfo plain = info;
    plain.message = HtmlUtil::stripHtml(info.htmlMessage);
    showMessage(e, plain);
}

QString ExceptionHandler::elideOutput(const QString &output)
{
    constexpr int width = 80;
    constexpr int maxLines = 5;
    const int length = output.size();
    int p = 0;
    int used = 0;
    for (;;) {
        int n = output.indexOf(QLatin1Char('\n'), p + 1);
        if (n < 0)
            n = length;
        // Rows taken by this line, rounded up: 200 characters make (200 + 79) / 80 = 3. From the
        // second line on, the distance includes the newline at p, so an empty line still counts as
        // one row.
        const int total = used + (n - p + width - 1) / width;
        if (total < maxLines) {
            if (n >= length)
                break;
            used = total;
            p = n;
            continue;
        }
        // Cuts at the line's end or where the rows run out, whichever comes first. A single line
        // of 1000 characters needs 13 rows, so the first 401 characters are kept and the dots
        // added.
        QString cut = output.left(std::min(n, p + 1 + width * (maxLines - used)));
        cut += QLatin1String("...");
        if (output.endsWith(QLatin1Char('\n')))
            cut += QLatin1Char('\n');
        return cut;
    }
    if (output.trimmed() == QLatin1String("..."))
        return tr("See Details.");
    return output;
}
