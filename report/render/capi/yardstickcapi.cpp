/*
 * Puts a C interface over the C++ report class, turning null handles, bad text and exceptions into
 * integer codes. The three value setters meet in one shared function, and the advice setters pass
 * their text through one shared check before it reaches the report. A refused call leaves its
 * message on the report, and setters that find a message there return YardstickAlreadyInError
 * without storing anything. A caller can therefore make a run of calls and ask for the error once
 * at the end.
 */
#include "report/render/capi/yardstick.h"

#include "report/render/htmlsnippet.h"
#include "report/render/yardstick.h"

#include <QCoreApplication>
#include <QSet>
#include <QVariant>

#include <new>

// Exported with the system's own linkage, for its tests.
YARDSTICK_EXPORT QVariant yardstick_internal_get_value(const yardstick *report,
                                                       const char *metricId);

namespace {

// Free functions have no class to supply a translation context, so "Yardstick" is given here.
// Without a matching translation the text comes back unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("Yardstick", text);
}

const QSet<QString> &applicationDetailIds()
{
    // Filled on the first call and shared by later ones; the language guarantees that concurrent
    // first calls build it once.
    static const QSet<QString> ids = [] {
        QSet<QString> result;
        for (const char *id :
             {ZORVANE_APPLICATION_DETAIL_EXE_NAME, ZORVANE_APPLICATION_DETAIL_COMMAND_LINE,
              ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES, ZORVANE_APPLICATION_DETAIL_NUM_NODES,
              ZORVANE_APPLICATION_DETAIL_HOST_NAME, ZORVANE_APPLICATION_DETAIL_START_DATE,
              ZORVANE_APPLICATION_DETAIL_TIME, ZORVANE_APPLICATION_DETAIL_EXE_PATH,
              ZORVANE_APPLICATION_DETAIL_NOTES, ZORVANE_APPLICATION_DETAIL_PROFILED_RANKS})
            result.insert(QString::fromLatin1(id));
        return result;
    }();
    return ids;
}

// Records a fixed message and hands the code back, so that callers can refuse in a single return
// statement. The report must not be null. Messages with arguments are set directly instead,
// because they have to be translated before the arguments go in.
int fail(yardstick *report, const char *text, int code)
{
    report->setErrorMessage(tr(text));
    return code;
}

// The id decides the route: application details first, then user-defined metrics, then everything
// else. The context is the name of the public function and is used only when an exception is
// caught.
int yardstick_set_value(yardstick *report, const char *metricId, const QVariant &value,
                        const char *context)
{
    if (!report)
        return YardstickNullReport;
    if (report->hasErrorMessage())
        return YardstickAlreadyInError;
    try {
        if (!yardstick::utf8SequenceIsSane(metricId))
            return fail(report, "invalid UTF-8 sequence found in metric name",
                        YardstickInvalidText);
        const QString id = QString::fromUtf8(metricId ? metricId : "");
        const auto reject = yardstick::SetMetricValueMode::RejectIfUndefined;
        // Tested before user-defined metrics, so these ids escape the rule that values must be
        // double: a process count can be set as an int and a host name as a string.
        if (applicationDetailIds().contains(id))
            return report->setMetricValue(id, value, reject);
        if (report->containsUserDefinedMetricWithId(id)) {
            // The type must match exactly and nothing is converted: setting 5 through
            // yardstick_set_value_int is refused here, while 5.0 through the double setter passes.
            if (value.userType() != QMetaType::Double) {
                report->setErrorMessage(
                    tr("attempt to set the value for metric \"%1\" to a \"%2\". All user-defined "
                       "metrics are of type \"double\" and must be set with "
                       "yardstick_set_value_double(report,metricId,value).")
                        .arg(id, QString::fromLatin1(value.typeName())));
                return YardstickWrongType;
            }
            // A user-defined metric is stored under the id the report configuration gives for it,
            // not under the one the caller passed.
            return report->setMetricValue(report->reportConfig().metricJsonId(id), value, reject);
        }
        return report->setMetricValue(id, value, reject);
    } catch (...) {
        // Exceptions must not travel into C callers, so they end here and become a result code.
        return report->handleException(context);
    }
}

// The tests every advice text passes before it is stored: it goes into the
// page as HTML.
int checkAdvice(yardstick *report, const char *advice, const char *nullText)
{
    // The caller supplies the text for null advice so that the message tells which setter was
    // used. Success leaves the report unchanged; storing the advice is left to the caller.
    if (!advice)
        return fail(report, nullText, YardstickNullText);
    if (!yardstick::utf8SequenceIsSane(advice))
        return fail(report, "invalid UTF-8 sequence found in advice string", YardstickInvalidText);
    gauge::HtmlSnippetRefusal refusal = gauge::HtmlSnippetRefusal::None;
    if (gauge::validateHtmlSnippet(QString::fromUtf8(advice), gauge::HtmlToTextOptions(), &refusal))
        return YardstickSuccess;
    // Excess depth has its own message, which states the limit, but returns the same code as other
    // invalid HTML. Callers that look only at the code cannot tell the two apart.
    if (refusal == gauge::HtmlSnippetRefusal::TooDeep) {
        report->setErrorMessage(
            tr("advice string nests elements too deeply: at most %1 levels are accepted")
                .arg(gauge::MostHtmlSnippetDepth));
        return YardstickInvalidText;
    }
    return fail(report, "invalid HTML sequence found in advice string", YardstickInvalidText);
}

// Only logs: it has no report to mark, so calling an unprovided function does not put a report in
// error.
void warnNotProvided(const char *signature)
{
    qWarning("%s %s %s %s", "The function", signature,
             "is not yet implemented in the Yardstick library.",
             "Were you intending on using the Custom Yardsticks library instead?");
}

} // namespace

QVariant yardstick_internal_get_value(const yardstick *report, const char *metricId)
{
    // A null report gives an invalid QVariant.
    if (!report)
        return QVariant();
    return report->getMetricValue(QString::fromUtf8(metricId ? metricId : ""));
}

extern "C" {

yardstick *yardstick_create(const char *xml)
{
    // Runs before the report is constructed, and without an application object no report is made.
    if (!gauge::ensureQCoreApplicationExists())
        return nullptr;
    try {
        // Two kinds of failure end as null: the nothrow form returns null when the object itself
        // cannot be allocated, and the handler catches what the constructor throws.
        return new (std::nothrow) yardstick(xml);
    } catch (...) {
        return nullptr;
    }
}

void yardstick_free(yardstick *report)
{
    // Deleting a null pointer does nothing, so the result of a failed create can be passed in.
    delete report;
}

int yardstick_has_error(const yardstick *report)
{
    // A null handle counts as an error, so one call after yardstick_create covers both a failed
    // allocation and a rejected definition.
    return !report || report->hasErrorMessage() ? 1 : 0;
}

const char *yardstick_error_message(const yardstick *report)
{
    if (!report)
        return "yardstick pointer null, this can be caused by a memory allocation failure inside "
               "of "
               "yardstick_create, or by forgetting to call it altogether!";
    return report->getErrorMessage();
}

int yardstick_set_value_double(yardstick *report, const char *metricId, double value)
{
    return yardstick_set_value(report, metricId, QVariant(value), "yardstick_set_value_double");
}

int yardstick_set_value_int(yardstick *report, const char *metricId, int value)
{
    // The value stays an int inside the QVariant, which is why user-defined metrics refuse it.
    return yardstick_set_value(report, metricId, QVariant(value), "yardstick_set_value_int");
}

// Checks the value before converting it, since a null pointer could no longer be told from empty
// text afterwards. The metric id is checked later, in yardstick_set_value.
int yardstick_set_value_string(yardstick *report, const char *metricId, const char *value)
{
    if (!report)
        return YardstickNullReport;
    if (!value)
        return fail(report, "null metric value found", YardstickNullText);
    if (!yardstick::utf8SequenceIsSane(value))
        return fail(report, "invalid UTF-8 sequence found in metric value", YardstickInvalidText);
    return yardstick_set_value(report, metricId, QVariant(QString::fromUtf8(value)),
                               "yardstick_set_value_string");
}

// Checks only the handle, the error state and the encoding; whether the metric may be dominant is
// for setDominantMetric to decide, and its code is returned as it is.
int yardstick_set_dominant_metric(yardstick *report, const char *metricId)
{
    if (!report)
        return YardstickNullReport;
    if (report->hasErrorMessage())
        return YardstickAlreadyInError;
    try {
        if (!yardstick::utf8SequenceIsSane(metricId))
            return fail(report, "invalid UTF-8 sequence found in metric name",
                        YardstickInvalidText);
        return report->setDominantMetric(QString::fromUtf8(metricId ? metricId : ""));
    } catch (...) {
        return report->handleException("yardstick_set_dominant_metric");
    }
}

int yardstick_set_summary_entry_advice(yardstick *report, const char *entryId, const char *advice)
{
    if (!report)
        return YardstickNullReport;
    if (report->hasErrorMessage())
        return YardstickAlreadyInError;
    try {
        const int checked = checkAdvice(
            report, advice, "null advice string found when trying to set summary entry advice");
        // A refusal has already put its message on the report, so the code is passed on and no
        // advice is stored.
        if (checked != YardstickSuccess)
            return checked;
        return report->setSummaryEntryAdvice(QString::fromUtf8(entryId ? entryId : ""),
                                             QString::fromUtf8(advice));
    } catch (...) {
        return report->handleException("yardstick_set_summary_entry_advice");
    }
}

// Takes no id: the text goes to the overview of the summary, whichever metric is dominant.
int yardstick_set_dominant_metric_advice(yardstick *report, const char *advice)
{
    if (!report)
        return YardstickNullReport;
    if (report->hasErrorMessage())
        return YardstickAlreadyInError;
    try {
        const int checked = checkAdvice(
            report, advice, "null advice string found when setting dominant metric advice");
        if (checked != YardstickSuccess)
            return checked;
        return report->setSummaryOverviewAdvice(QString::fromUtf8(advice));
    } catch (...) {
        return report->handleException("yardstick_set_dominant_metric_advice");
    }
}

int yardstick_set_section_advice(yardstick *report, const char *sectionId, const char *advice)
{
    if (!report)
        return YardstickNullReport;
    if (report->hasErrorMessage())
        return YardstickAlreadyInError;
    try {
        // Null advice is tested ahead of the section id, so a call with both arguments bad reports
        // the advice.
        if (!advice)
            return fail(report, "null advice string found when setting section advice",
                        YardstickNullText);
        if (!yardstick::utf8SequenceIsSane(sectionId))
            return fail(report, "invalid UTF-8 sequence found in section ID", YardstickInvalidText);
        const int checked
            = checkAdvice(report, advice, "null advice string found when setting section advice");
        if (checked != YardstickSuccess)
            return checked;
        return report->setSubsectionAdvice(QString::fromUtf8(sectionId ? sectionId : ""), 1,
                                           QString::fromUtf8(advice));
    } catch (...) {
        return report->handleException("yardstick_set_section_advice");
    }
}

// Returns a nonzero code, meaning failure, and leaves the output pointer as it was; callers must
// not read or free it.
int yardstick_write_html(yardstick *const, char **)
{
    warnNotProvided("int yardstick_write_html(struct yardstick *const, char **)");
    return 1;
}

// The result is a string literal, so the caller must not free it.
const char *yardstick_library_id_string(void)
{
    warnNotProvided("const char *yardstick_library_id_string()");
    return "";
}

} // extern "C"
