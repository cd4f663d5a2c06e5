/*
 * Translates a report into plain strings instead of a window. handleExceptionAsString empties the
 * four stored values and passes the report to the base class, whose translation comes back through
 * showMessage and is stored there. The accessors then read the stored values, so they describe the
 * latest call only. The code queries are passed on to the base class.
 */
#include "common/errors/stringexceptionhandler.h"

#include "common/protocol/exception.h"

StringExceptionHandler::StringExceptionHandler(bool interactive)
    : ExceptionHandler(interactive, nullptr)
{
}

void StringExceptionHandler::handleExceptionAsString(Exception *e)
{
    // A report that stays silent must read back empty: the session builds
    // its failure text from these and must never repeat an earlier report.
    m_severity.clear();
    m_message.clear();
    m_details.clear();
    m_ranks.clear();
    // Must come after the clearing, or the new texts would be wiped.
    ExceptionHandler::handleException(e);
}

void StringExceptionHandler::showMessage(const Exception &e, const ExceptionUiInfo &info)
{
    switch (info.severity) {
    case SeverityWarning:
        m_severity = tr("warning");
        break;
    case SeverityCritical:
        m_severity = tr("critical");
        break;
    default:
        // A severity without a word here reads back empty, though ranks, message and details are
        // still stored.
        m_severity = QString();
        break;
    }
    m_ranks = e.getNodeIds();
    m_message = info.message;
    m_details = info.details;
}

bool StringExceptionHandler::isJobCriticalException(int code)
{
    // The qualifier matters: an unqualified call would find this override and recurse without end.
    return ExceptionHandler::isJobCriticalException(code);
}

bool StringExceptionHandler::isProcessCriticalException(int code)
{
    return ExceptionHandler::isProcessCriticalException(code);
}

bool StringExceptionHandler::isInformativeException(int code)
{
    return ExceptionHandler::isInformativeException(code);
}

QList<int> StringExceptionHandler::gdbCriticalExceptions()
{
    return ExceptionHandler::gdbCriticalExceptions();
}

QList<int> StringExceptionHandler::processCriticalExceptions()
{
    return ExceptionHandler::processCriticalExceptions();
}

QList<int> StringExceptionHandler::jobCriticalExceptions()
{
    return ExceptionHandler::jobCriticalExceptions();
}
