#pragma once

#include "report/model/pmetric.h"
#include "report/model/reportdefinition.h"
#include "report/render/yardsticktype.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

// The result codes of the report object, shared with its C interface.
enum YardstickResult {
    YardstickSuccess = 0,
    YardstickExceptionCaught = 1,
    YardstickNullReport = 2,
    YardstickAllocationFailed = 3,
    YardstickUnknownMetric = 4,
    YardstickUnknownSubsection = 5,
    YardstickUnknownSummaryEntry = 6,
    YardstickIncomplete = 7,
    YardstickInvalidText = 8,
    YardstickInvalidCount = 9,
    YardstickWrongType = 10,
    YardstickNullText = 11,
    YardstickAlreadyInError = 12,
    YardstickNullOutput = 13,
    YardstickBadAdviceNumber = 16,
    YardstickDefaultValueRefused = 102,
    YardstickDataFailed = 103,
    YardstickNotPrepared = 104,
    YardstickNegativeSize = 105,
    YardstickRenderFailed = 106,
};

// One summary report in memory: the definition it was made from, the metric
// values and advice that fill it, an error text, warnings, and the data the
// templates need, prepared once and kept until the next change. Failures
// return a result code and leave a readable error text; nothing throws.
// Used from one thread at a time.
class yardstick
{
public:
    enum class SetMetricValueMode { AddIfUndefined = 0, RejectIfUndefined = 1 };

    struct CachedInfo
    {
        QJsonObject brandingData;
        QJsonObject summaryData;
        QJsonArray subsectionsData;
        QJsonObject coloursData;
        QString errorMessage;
        int resultCode = YardstickNotPrepared;
    };

    // From the text of a report definition; a null or rejected text gives a
    // report in error.
    explicit yardstick(const char *xml);
    explicit yardstick(const gauge::ReportDefinition &definition);
    ~yardstick();
    yardstick(const yardstick &) = delete;
    yardstick &operator=(const yardstick &) = delete;

    gauge::ReportDefinition definition() const { return reportDefinition; }
    gauge::ReportDefinition::Config reportConfig() const { return reportDefinition.config(); }

    // Cut to 4095 bytes of UTF-8 at a character boundary.
    void setErrorMessage(const QString &text) const;
    // Null when there is no error; valid until the error changes.
    const char *getErrorMessage() const;
    bool hasErrorMessage() const { return errorBuffer[0] != '\0'; }
    // The first text per key stays.
    void setWarningMessage(const QString &key, const QString &text);
    // Every warning in key order, each followed by a newline.
    QString getWarningMessage() const;
    bool hasWarningMessage() const { return !warningMessages.isEmpty(); }
    // Inside a catch block: the exception becomes the error text; returns 1.
    int handleException(const char *context) const;
    static bool utf8SequenceIsSane(const char *text);

    int setDefaultValuesForMetrics();
    int setMetricValue(const QString &id, const QVariant &value, SetMetricValueMode mode);
    int setMetricUnits(const QString &id, const QString &units);
    int setMetricValuesSource(const QUrl &source);
    QVariant getMetricValue(const QString &id) const;
    bool containsMetricWithId(const QString &id) const;
    bool containsUserDefinedMetricWithId(const QString &id) const;
    QJsonObject toJsonDefinitions() const { return metricValueSet.toJsonDefinitions(); }
    QJsonObject toJsonValues() const { return metricValueSet.toJsonValues(); }
    gauge::PMetricValues metricValues() const { return metricValueSet; }
    QString getMetricDisplayName(const QString &id) const;

    int setDominantMetric(const QString &id);
    int setSecondaryDominantMetric(const QString &id);
    bool dominantMetricNeedsSetting() const;
    QString getDefaultDominantMetric();
    int setSummaryOverviewAdvice(const QString &text);
    int setSummaryEntryAdvice(const QString &entryId, const QString &text);
    int setSubsectionAdvice(const QString &subsectionId, int number, const QString &text);
    int setSubsectionAdvice(const QString &subsectionId, const QStringList &texts);
    int getSubsectionAdviceMaxNumber(const QString &subsectionId);
    bool summaryEntryExists(const QString &id) const;
    bool sectionExists(const QString &id) const;

    void clearCachedInfo() { cachedInfo.reset(); }
    int prepareCachedInfo();
    int generateAndWriteUsingCachedInfo(QByteArray &out, YardstickType type) const;
    int generateAndWrite(QByteArray &out, YardstickType type);
    // *out is a zero-terminated buffer of the C allocator, the caller's to free.
    int generateAndWrite(char **out, YardstickType type);

private:
    bool createReportDefinition(const char *xml);
    bool createMetricValues(const gauge::ReportDefinition &definition);
    int setDominantMetricValues(const QString &id, const char *const ids[5]);
    void initialise();

    gauge::ReportDefinition reportDefinition;
    gauge::PMetricValues metricValueSet;
    mutable char errorBuffer[4096];
    QMap<QString, QString> warningMessages;
    std::unique_ptr<CachedInfo> cachedInfo;
};

// The output types a report file name asks for, by file name: its suffix,
// else the text and HTML files of defaultBase (which ends with a dot).
QMap<QString, YardstickType> yardstickTypesForFilename(const QString &fileName,
                                                       const QString &defaultBase);

namespace gauge {

// Log the report's error or warnings, with the tool's name, if it has any.
void printError(const yardstick &report);
void printWarning(const yardstick &report);

// Always true: the report needs no application object of its own.
bool ensureQCoreApplicationExists();

} // namespace gauge
