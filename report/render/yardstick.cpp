/*
 * Holds a report definition with the values of its metrics and renders them in the chosen format.
 * The constructors take the definition, derive the metric definitions from it and fill in default
 * values; callers then set values, advice and the dominant metrics, which all pass through
 * setMetricValue(). Rendering has two steps: prepareCachedInfo() builds the parts that depend on
 * the definition, and generateAndWriteUsingCachedInfo() checks that the values are complete and
 * renders. Setters drop the prepared parts, so a change calls for a new preparation. Failures give
 * a code and usually leave a text in errorBuffer. Free functions at the end choose formats by file
 * name and print messages.
 */
#include "yardstick.h"

#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/utils/version.h"
#include "platform/kiv-util/pathstring.h"
#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"
#include "report/render/reportresources.h"
#include "report/render/yardstickdata.h"
#include "report/render/yardstickgeneration.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Looks texts up under the context "Yardstick", which translation files have to use as well.
// Without a translation the text comes back unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("Yardstick", text);
}

using M = gauge::DefaultMetrics;

// The order is fixed: setDominantMetricValues() writes its values by position, namely long text,
// short text, metric id, subsection id and subsection heading.
const char *const primaryDominantIds[5] = {
    M::DominantMetricLongString,   M::DominantMetricShortString,       M::DominantMetricType,
    M::DominantMetricSubsectionId, M::DominantMetricSubsectionHeading,
};
// Has to keep the same order as primaryDominantIds. Unlike those, these ids get default values, so
// a report without a secondary dominant metric is still complete.
const char *const secondaryDominantIds[5] = {
    M::SecondaryDominantMetricLongString,
    M::SecondaryDominantMetricShortString,
    M::SecondaryDominantMetricType,
    M::SecondaryDominantMetricSubsectionId,
    M::SecondaryDominantMetricSubsectionHeading,
};

// setMetricValue() accepts only values of 1 or more for this metric and the next.
const QString processesId = QStringLiteral("applicationDetails.processes.plain");
const QString nodesId = QStringLiteral("applicationDetails.nodes.plain");

} // namespace

void yardstick::initialise()
{
    // Both constructors come here before anything can fail, so the buffer is a valid, empty C
    // string from the start.
    errorBuffer[0] = '\0';
    zorvane::registerReportResources();
    // This holds for the whole process: from here on toLocal8Bit() and fromLocal8Bit() work in
    // UTF-8 everywhere, including in toolName() below.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

// A bad definition does not make the constructor fail. The object then exists with an error
// message and without metric values, so the caller has to ask for an error before using it.
yardstick::yardstick(const char *xml)
{
    initialise();
    if (createReportDefinition(xml))
        createMetricValues(reportDefinition);
}

yardstick::yardstick(const gauge::ReportDefinition &definition)
    : reportDefinition(definition)
{
    initialise();
    createMetricValues(reportDefinition);
}

yardstick::~yardstick() = default;

bool yardstick::createReportDefinition(const char *xml)
{
    // QByteArray would turn a null pointer into an empty text, and the caller would get a parser
    // message instead of the real cause.
    if (!xml) {
        setErrorMessage(tr("xml layout buffer pointer is null"));
        return false;
    }
    QString error;
    // The factory hands over a raw pointer. The unique_ptr frees it on each way out, also when a
    // definition comes together with an error text.
    std::unique_ptr<gauge::ReportDefinition> definition(gauge::ReportDefinition::createFromXml(
        QByteArray(xml), QUrl(), gauge::ReportDefinition::DefaultSchemaFilename, &error,
        gauge::ReportDefinition::ValidationDefault, gauge::ReportDefinition::Config()));
    if (!error.isEmpty()) {
        setErrorMessage(error);
        return false;
    }
    if (!definition) {
        setErrorMessage(tr("internal report definition pointer is null"));
        return false;
    }
    // The member is a copy, so the parsed object can go when the function returns.
    reportDefinition = *definition;
    return true;
}

bool yardstick::createMetricValues(const gauge::ReportDefinition &definition)
{
    // The definitions have to be in place before the defaults, because setMetricValue() rejects
    // ids it has no definition for.
    metricValueSet.setMetricDefinitions(gauge::createMetricValues(definition));
    return setDefaultValuesForMetrics() == YardstickSuccess;
}

// Const, so that const methods such as handleException() can report too. A text that does not fit
// the fixed buffer is cut.
void yardstick::setErrorMessage(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    int length = qMin(utf8.size(), int(sizeof errorBuffer) - 1);
    // Never end inside a multi-byte character: step back over continuation
    // bytes to the start of the one that would be cut.
    if (length < utf8.size()) {
        // With a buffer of 8 bytes, "abcdef" followed by the three-byte euro sign has 9 bytes and
        // the length starts at 7. Byte 7 is a continuation byte, so the length drops to 6; byte 6
        // starts the sign and the loop ends, leaving "abcdef".
        while (length > 0 && (uchar(utf8.at(length)) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(errorBuffer, utf8.constData(), size_t(length));
    errorBuffer[length] = '\0';
}

// The pointer leads into this object: the next error overwrites the text, and it is gone with the
// object. Null means that there is no error.
const char *yardstick::getErrorMessage() const
{
    return hasErrorMessage() ? errorBuffer : nullptr;
}

// The first text for a key stays; later ones with the same key are dropped, so a repeated cause is
// reported once.
void yardstick::setWarningMessage(const QString &key, const QString &text)
{
    if (!warningMessages.contains(key))
        warningMessages.insert(key, text);
}

QString yardstick::getWarningMessage() const
{
    QString text;
    for (const QString &warning : warningMessages)
        text += tr("%1\n").arg(warning);
    return text;
}

// To be called only from within a catch block. The bare throw raises the current exception again
// so that its type can be sorted out here for all callers; with no exception in flight it would
// end the program.
int yardstick::handleException(const char *context) const
{
    const QString where = QString::fromUtf8(context ? context : "");
    try {
        throw;
    } catch (const std::exception &e) {
        // Both texts go into one arg() call, so a "%1" or "%2" inside them is not taken for a
        // placeholder.
        setErrorMessage(tr("EXCEPTION! context: %1 | fatal error with found message: %2")
                            .arg(where, QString::fromUtf8(e.what())));
    } catch (...) {
        setErrorMessage(tr("EXCEPTION! context: %1 | unknown error").arg(where));
    }
    return YardstickExceptionCaught;
}

// A null pointer counts as valid, since it holds no bytes; whether null is allowed is for the
// caller to decide.
bool yardstick::utf8SequenceIsSane(const char *text)
{
    if (!text)
        return true;
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    codec->toUnicode(text, int(std::strlen(text)), &state);
    // Both counts are needed. A byte such as 0xff raises invalidChars, while a text that ends
    // inside a character, such as a lone 0xc3, only leaves a byte waiting in remainingChars.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Gives first values to the metrics a caller need not set. The report's own data, such as name and
// versions, is stored directly; optional details and advice get the default that the value set
// holds for them.
int yardstick::setDefaultValuesForMetrics()
{
    clearCachedInfo();
    const auto store = [this](const char *id, const QVariant &value) {
        setMetricValue(QString::fromLatin1(id), value, SetMetricValueMode::RejectIfUndefined);
    };
    store("report.name", reportDefinition.reportName());
    store("report.version.api", 1);
    store("report.version.software", QString::fromUtf8(Version::STRIX_VERSION));
    store("report.src.definition", reportDefinition.listDefinitionFiles(0));
    // The cast gives the QVariant the type int, which matters because setMetricValue() compares
    // types and does not convert.
    store("version", int(M::getCurrentVersion()));
    store("report.src.values", QStringLiteral("zorvane:/custom-report-api"));

    // A set, so that an id which is also among the optional details is handled once. The ids of
    // the primary dominant metric are not added here: dominantMetricNeedsSetting() recognises by
    // their missing values that none has been chosen.
    QSet<QString> ids {QString::fromLatin1(M::OverviewAdvice)};
    for (const char *id : secondaryDominantIds)
        ids.insert(QString::fromLatin1(id));
    const QList<gauge::ReportDefinition::MetricDef> optional
        = M::getOptionalApplicationDetailsMetrics(M::getCurrentVersion());
    for (const gauge::ReportDefinition::MetricDef &metric : optional)
        ids.insert(metric.id);
    for (const QString &id : qAsConst(ids)) {
        if (!metricValueSet.setDefaultValue(id)) {
            setErrorMessage(
                tr("Internal error - failed setting default value for metric %1").arg(id));
            return YardstickDefaultValueRefused;
        }
    }

    const gauge::ReportDefinition::Config config = reportDefinition.config();
    const QList<gauge::ReportDefinition::SummaryEntryDef> entries
        = reportDefinition.getSummaryDefinition().entries;
    // Advice is optional. With a default in each slot, the check for missing values before
    // rendering does not complain about advice nobody gave.
    for (const gauge::ReportDefinition::SummaryEntryDef &entry : entries)
        metricValueSet.setDefaultValue(entry.adviceJsonValue(config));
    const QList<gauge::ReportDefinition::SubsectionDef> subsections
        = reportDefinition.getSubsectionList();
    for (const gauge::ReportDefinition::SubsectionDef &subsection : subsections) {
        // Advice slots count from 1: an advice count of 3 fills slots 1, 2 and 3, and a count of 0
        // fills none.
        for (int n = 1; n <= subsection.adviceCount(); ++n)
            metricValueSet.setDefaultValue(subsection.adviceJsonValue(config, unsigned(n)));
    }
    metricValueSet.setDefaultValue(QString::fromLatin1(M::OverviewAdvice));
    return YardstickSuccess;
}

// All values set from outside come through here. The checks run in a fixed order, definition,
// type, then range, and a value that fails one is not stored, so the previous value stays.
int yardstick::setMetricValue(const QString &id, const QVariant &value, SetMetricValueMode mode)
{
    clearCachedInfo();
    if (!metricValueSet.hasMetricDefinition(id)) {
        if (mode == SetMetricValueMode::RejectIfUndefined) {
            setErrorMessage(tr("unknown metric: \"%1\"").arg(id));
            return YardstickUnknownMetric;
        }
        // Outside the rejecting mode an unknown id is defined on the spot with the type of its
        // first value. The type check below then passes, and later values for this id have to be
        // of the same type.
        gauge::PMetricDefinition definition(id);
        definition.type = gauge::PMetricType::forTypeOf(value);
        metricValueSet.setMetricDefinition(definition);
    }
    const gauge::PMetricType type = metricValueSet.getMetricDefinition(id).type;
    if (!type.isSameType(value)) {
        setErrorMessage(tr("expected type \"%1\" for metric \"%2\"").arg(type.toString(), id));
        return YardstickWrongType;
    }
    // Process and node counts have to be at least 1. A value of 0 or one that is not a number
    // gives YardstickInvalidCount. The message names the constant that callers of the C interface
    // use, not the internal id.
    if (id == processesId || id == nodesId) {
        bool ok = false;
        const int count = value.toInt(&ok);
        if (!ok || count < 1) {
            const char *name = id == processesId ? "ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES"
                                                 : "ZORVANE_APPLICATION_DETAIL_NUM_NODES";
            setErrorMessage(tr("%1 is an invalid value for metric %2. Value must be >= 1.")
                                .arg(value.toString(), QLatin1String(name)));
            return YardstickInvalidCount;
        }
    }
    metricValueSet.set(id, value);
    return YardstickSuccess;
}

int yardstick::setMetricUnits(const QString &id, const QString &units)
{
    clearCachedInfo();
    if (!metricValueSet.setUnits(id, units)) {
        setErrorMessage(tr("failed to adjust units for metric '%1' to '%2'").arg(id, units));
        return YardstickUnknownMetric;
    }
    return YardstickSuccess;
}

// Replaces the source that setDefaultValuesForMetrics() stored for reports built through the
// interface.
int yardstick::setMetricValuesSource(const QUrl &source)
{
    return setMetricValue(QStringLiteral("report.src.values"), source.toString(),
                          SetMetricValueMode::RejectIfUndefined);
}

// A metric without a value gives an invalid QVariant, so callers test isValid() before they
// convert it.
QVariant yardstick::getMetricValue(const QString &id) const
{
    return metricValueSet.hasMetricValue(id) ? metricValueSet.get(id) : QVariant();
}

// Asks the value set, so built-in metrics and those that setMetricValue() has added count as well.
bool yardstick::containsMetricWithId(const QString &id) const
{
    return metricValueSet.hasMetricDefinition(id);
}

// Asks only the report definition, which does not know the metrics added later by
// setMetricValue().
bool yardstick::containsUserDefinedMetricWithId(const QString &id) const
{
    return reportDefinition.metricIds().contains(id);
}

// An unknown id and a metric without a display name both give an empty string, which
// setDominantMetricValues() handles in the same way.
QString yardstick::getMetricDisplayName(const QString &id) const
{
    const QList<gauge::ReportDefinition::MetricDef> metrics
        = reportDefinition.getMetricDefinitionList();
    for (const gauge::ReportDefinition::MetricDef &metric : metrics) {
        if (metric.id == id)
            return metric.displayName;
    }
    return QString();
}

// Takes the id used in the report definition, translates it to the id used in the value set and
// writes five texts that describe the metric. The ids array chooses between the primary and the
// secondary set.
int yardstick::setDominantMetricValues(const QString &id, const char *const ids[5])
{
    clearCachedInfo();
    const gauge::ReportDefinition::MetricDef metric = reportDefinition.getMetric(id);
    const QString jsonId = metric.jsonId(reportDefinition.config());
    if (jsonId.isEmpty() || !metricValueSet.hasMetricDefinition(jsonId)) {
        setErrorMessage(tr("metric \"%1\" not recognised").arg(id));
        return YardstickUnknownMetric;
    }
    const QString name = getMetricDisplayName(id);
    QString subsectionId;
    QString subsectionHeading;
    // A metric need not have a subsection that breaks it down. Both subsection texts then stay
    // empty.
    if (!metric.breakdownSubsection.isEmpty()) {
        const gauge::ReportDefinition::SubsectionDef subsection
            = reportDefinition.getSubsection(metric.breakdownSubsection);
        subsectionId = subsection.id;
        subsectionHeading = subsection.heading;
    }
    // For a metric with the display name "CPU" the first two texts are "CPU-bound" and "CPU".
    // Without a name the first is empty too, so that a bare "-bound" never appears. The order has
    // to match the id arrays at the top.
    const QString values[5]
        = {name.isEmpty() ? QString(QLatin1String("")) : name + QLatin1String("-bound"), name,
           jsonId, subsectionId, subsectionHeading};
    for (int i = 0; i < 5; ++i) {
        const int code = setMetricValue(QString::fromLatin1(ids[i]), values[i],
                                        SetMetricValueMode::RejectIfUndefined);
        if (code != YardstickSuccess)
            return code;
    }
    return YardstickSuccess;
}

int yardstick::setDominantMetric(const QString &id)
{
    return setDominantMetricValues(id, primaryDominantIds);
}

// An empty id means that there is no secondary dominant metric. The five texts are then set to
// empty strings and not removed, because rendering wants a value for each metric.
int yardstick::setSecondaryDominantMetric(const QString &id)
{
    if (id.isEmpty()) {
        clearCachedInfo();
        for (const char *key : secondaryDominantIds)
            setMetricValue(QString::fromLatin1(key), QString(QLatin1String("")),
                           SetMetricValueMode::RejectIfUndefined);
        return YardstickSuccess;
    }
    return setDominantMetricValues(id, secondaryDominantIds);
}

// One missing value is enough, so a set that is only partly filled counts as not chosen.
bool yardstick::dominantMetricNeedsSetting() const
{
    for (const char *id : primaryDominantIds) {
        if (!metricValueSet.hasMetricValue(QString::fromLatin1(id)))
            return true;
    }
    return false;
}

// Picks the summary entry with the largest value and returns its metric id as the report
// definition writes it, which is the form setDominantMetric() takes. A definition without summary
// entries gives an empty string and no error.
QString yardstick::getDefaultDominantMetric()
{
    const QList<gauge::ReportDefinition::SummaryEntryDef> entries
        = reportDefinition.getSummaryDefinition().entries;
    if (entries.isEmpty())
        return QString();
    const gauge::ReportDefinition::Config config = reportDefinition.config();
    QString best = entries.first().reportMetric;
    QString bestJsonId = entries.first().metricJsonId(config);
    // The first round compares the first entry with itself. That changes nothing, but it checks
    // the value even when the summary has a single entry.
    for (const gauge::ReportDefinition::SummaryEntryDef &entry : entries) {
        bool bestOk = false;
        bool entryOk = false;
        const QVariant bestValue = getMetricValue(bestJsonId);
        const QVariant entryValue = getMetricValue(entry.metricJsonId(config));
        const double bestNumber = bestValue.isValid() ? bestValue.toDouble(&bestOk) : 0.0;
        const double entryNumber = entryValue.isValid() ? entryValue.toDouble(&entryOk) : 0.0;
        // A value that is missing or not a number ends the search with an error, so a result also
        // means that each summary entry has a numeric value.
        if (!bestOk || !entryOk) {
            setErrorMessage(tr("metric \"%1\" can't be converted to double")
                                .arg(!bestOk ? best : entry.reportMetric));
            return QString();
        }
        // Only a strictly larger value takes over, so the earlier entry wins a tie: with 40, 40
        // and 20 the first one is returned.
        if (entryNumber > bestNumber) {
            best = entry.reportMetric;
            bestJsonId = entry.metricJsonId(config);
        }
    }
    return best;
}

int yardstick::setSummaryOverviewAdvice(const QString &text)
{
    return setMetricValue(QString::fromLatin1(M::OverviewAdvice), text,
                          SetMetricValueMode::RejectIfUndefined);
}

// Compares the id of the entry itself, which is not the same field as the metric the entry shows.
bool yardstick::summaryEntryExists(const QString &id) const
{
    const QList<gauge::ReportDefinition::SummaryEntryDef> entries
        = reportDefinition.getSummaryDefinition().entries;
    for (const gauge::ReportDefinition::SummaryEntryDef &entry : entries) {
        if (entry.id == id)
            return true;
    }
    return false;
}

bool yardstick::sectionExists(const QString &id) const
{
    const QList<gauge::ReportDefinition::SubsectionDef> subsections
        = reportDefinition.getSubsectionList();
    for (const gauge::ReportDefinition::SubsectionDef &subsection : subsections) {
        if (subsection.id == id)
            return true;
    }
    return false;
}

int yardstick::setSummaryEntryAdvice(const QString &entryId, const QString &text)
{
    clearCachedInfo();
    // Checked first so that the caller learns that the entry is unknown; setMetricValue() would
    // only report an unknown metric with a derived id.
    if (!summaryEntryExists(entryId)) {
        setErrorMessage(tr("no summary entry found with ID: \"%1\"").arg(entryId));
        return YardstickUnknownSummaryEntry;
    }
    return setMetricValue(
        gauge::ReportDefinition::SummaryEntryDef::adviceJsonValue(reportConfig(), entryId), text,
        SetMetricValueMode::RejectIfUndefined);
}

// Returns -1 and sets an error for an unknown subsection. A result of 0 is no error: the
// subsection exists but has no advice slots.
int yardstick::getSubsectionAdviceMaxNumber(const QString &subsectionId)
{
    if (!sectionExists(subsectionId)) {
        setErrorMessage(tr("subsection with ID \"%1\" was not found").arg(subsectionId));
        return -1;
    }
    return reportDefinition.getSubsection(subsectionId).adviceCount();
}

// Numbers run from 1 to the subsection's advice count. With two slots, 1 and 2 are accepted while
// 0 and 3 give YardstickBadAdviceNumber with different messages.
int yardstick::setSubsectionAdvice(const QString &subsectionId, int number, const QString &text)
{
    clearCachedInfo();
    const int maximum = getSubsectionAdviceMaxNumber(subsectionId);
    if (maximum < 0)
        return YardstickUnknownSubsection;
    if (number <= 0) {
        setErrorMessage(tr("bad advice string number (%1) for subsection with ID \"%2\"."
                           "Advice string indexing starts at '1'.")
                            .arg(number)
                            .arg(subsectionId));
        return YardstickBadAdviceNumber;
    }
    if (number > maximum) {
        setErrorMessage(tr("bad advice string number (%1) for subsection with ID \"%2\"."
                           "Expected number in range %3..%4")
                            .arg(number)
                            .arg(subsectionId)
                            .arg(1)
                            .arg(maximum));
        return YardstickBadAdviceNumber;
    }
    return setMetricValue(gauge::ReportDefinition::SubsectionDef::adviceJsonValue(
                              reportConfig(), subsectionId, unsigned(number)),
                          text, SetMetricValueMode::RejectIfUndefined);
}

int yardstick::setSubsectionAdvice(const QString &subsectionId, const QStringList &texts)
{
    clearCachedInfo();
    const int maximum = getSubsectionAdviceMaxNumber(subsectionId);
    if (maximum < 0)
        return YardstickUnknownSubsection;
    // Writes each slot, not only those with a text, so advice from an earlier call does not
    // remain. With three slots and the single text "a", slot 1 becomes "a" and slots 2 and 3
    // become empty. Texts beyond the last slot are not used.
    for (int n = 1; n <= maximum; ++n) {
        const int code = setSubsectionAdvice(
            subsectionId, n, n <= texts.size() ? texts.at(n - 1) : QString(QLatin1String("")));
        if (code != YardstickSuccess)
            return code;
    }
    return YardstickSuccess;
}

// Builds the parts that are the same for each output format, so that several formats can be
// rendered after one call. Each step runs only if the ones before it left no error, which keeps
// the first message.
int yardstick::prepareCachedInfo()
{
    auto info = std::make_unique<CachedInfo>();
    info->brandingData = gauge::json::createBrandingData(reportDefinition);
    info->summaryData = gauge::json::createSummaryData(reportDefinition, &info->errorMessage);
    if (info->errorMessage.isEmpty())
        info->subsectionsData
            = gauge::json::createSubsectionsData(reportDefinition, &info->errorMessage);
    if (info->errorMessage.isEmpty())
        info->coloursData = gauge::json::createColoursData(reportDefinition, &info->errorMessage);
    info->resultCode = info->errorMessage.isEmpty() ? YardstickSuccess : YardstickDataFailed;
    if (info->resultCode != YardstickSuccess || !info->errorMessage.isEmpty()) {
        setErrorMessage(info->errorMessage);
        // Drops older parts as well, so that a later rendering cannot use data from before the
        // failure.
        cachedInfo.reset();
        return info->resultCode;
    }
    // Called even when a dominant metric has been chosen, because it also checks that the summary
    // values are numbers.
    const QString dominant = getDefaultDominantMetric();
    // An error that an earlier setter left in the object counts here as well. Its text is kept
    // with the parts, so that rendering can report it again.
    if (hasErrorMessage()) {
        info->errorMessage = QString::fromUtf8(errorBuffer);
        info->resultCode = YardstickIncomplete;
    }
    // A dominant metric set by the caller is kept; the default only fills the gap.
    if (dominantMetricNeedsSetting())
        setDominantMetric(dominant);
    // Setting the dominant metric drops the cache: install it afterwards.
    cachedInfo = std::move(info);
    // The local pointer is empty after the move, so the code has to be read through the member.
    return cachedInfo->resultCode;
}

// Needs a successful prepareCachedInfo() with no setter call after it; otherwise there are no
// parts to use and the result is YardstickNotPrepared. It changes neither the values nor the
// parts, so it can be called once for each format.
int yardstick::generateAndWriteUsingCachedInfo(QByteArray &out, YardstickType type) const
{
    if (!cachedInfo)
        return YardstickNotPrepared;
    if (!cachedInfo->errorMessage.isEmpty())
        setErrorMessage(cachedInfo->errorMessage);
    if (cachedInfo->resultCode != YardstickSuccess)
        return cachedInfo->resultCode;
    if (dominantMetricNeedsSetting())
        return YardstickIncomplete;
    QStringList missing;
    // Collects the ids of all missing metrics, so the caller can set them in one go and not one
    // per attempt.
    if (!metricValueSet.hasValueSetForAllMetrics(&missing)) {
        setErrorMessage(tr("No metric values have been set for the following metrics:\n        %1")
                            .arg(missing.join(QLatin1String("\n        "))));
        return YardstickIncomplete;
    }
    QString failure;
    out = gauge::generateYardstick(type, metricValueSet, cachedInfo->brandingData,
                                   cachedInfo->summaryData, cachedInfo->subsectionsData,
                                   cachedInfo->coloursData, &failure);
    if (!failure.isEmpty()) {
        // A failed rendering may have produced part of the output, and the caller must not receive
        // it.
        out.clear();
        setErrorMessage(failure);
        return YardstickRenderFailed;
    }
    return YardstickSuccess;
}

int yardstick::generateAndWrite(QByteArray &out, YardstickType type)
{
    const int code = prepareCachedInfo();
    if (code != YardstickSuccess)
        return code;
    return generateAndWriteUsingCachedInfo(out, type);
}

// The variant for C callers. On success the buffer comes from malloc(), so the receiver releases
// it with free(). On failure the pointer is set to null, except when out itself is null and there
// is nothing to write to.
int yardstick::generateAndWrite(char **out, YardstickType type)
{
    if (!out) {
        setErrorMessage(tr("Pointer to receive the report output buffer is NULL"));
        return YardstickNullOutput;
    }
    QByteArray bytes;
    const int code = generateAndWrite(bytes, type);
    if (code != YardstickSuccess) {
        *out = nullptr;
        return code;
    }
    if (bytes.size() < 0) {
        *out = nullptr;
        setErrorMessage(tr("negative report size (%1 bytes)").arg(bytes.size()));
        return YardstickNegativeSize;
    }
    // One byte more than the output, for the closing zero. The size is not handed out, so the
    // receiver finds the end by that byte.
    char *buffer = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (!buffer) {
        *out = nullptr;
        setErrorMessage(tr("memory allocation (%1 bytes) failed in %2")
                            .arg(bytes.size())
                            .arg(QLatin1String("generateAndWrite")));
        return YardstickAllocationFailed;
    }
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    *out = buffer;
    return YardstickSuccess;
}

// Maps a file name to the files to write and the format of each. A known suffix gives one file
// under the name as it was given.
QMap<QString, YardstickType> yardstickTypesForFilename(const QString &fileName,
                                                       const QString &defaultBase)
{
    const QString suffix = PathString(fileName).suffix();
    if (suffix == QLatin1String("txt"))
        return {{fileName, YardstickText}};
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return {{fileName, YardstickHtml}};
    if (suffix == QLatin1String("csv"))
        return {{fileName, YardstickCsv}};
    if (suffix == QLatin1String("json"))
        return {{fileName, YardstickJson}};
    if (suffix == QLatin1String("all") && suiteEnvFlag("ENABLE_ALL_REPORTS_GENERATION")) {
        // Cuts off "all" but keeps the dot: "run.all" gives "run.txt", "run.html", "run.csv" and
        // "run.html.json".
        const QString base = fileName.left(fileName.size() - 3);
        return {{base + QLatin1String("txt"), YardstickText},
                {base + QLatin1String("html"), YardstickHtml},
                {base + QLatin1String("csv"), YardstickCsv},
                {base + QLatin1String("html.json"), YardstickJson}};
    }
    // Any other suffix ends here, and so does "all" when the environment flag is off. The given
    // name is then not used. The suffixes are appended directly, so defaultBase has to end with a
    // dot: "report." gives "report.txt" and "report.html".
    return {{defaultBase + QLatin1String("txt"), YardstickText},
            {defaultBase + QLatin1String("html"), YardstickHtml}};
}

namespace gauge {

namespace {

// Without a current tool the name is empty, and the messages below start with the colon.
QByteArray toolName()
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    return tool ? tool->getFriendlyName().toLocal8Bit() : QByteArray();
}

} // namespace

void printError(const yardstick &report)
{
    // Prints nothing for a report without an error, so callers need not ask first. The temporary
    // from toolName() lives until the end of the statement, which keeps its pointer valid during
    // the call.
    if (report.hasErrorMessage())
        qWarning("%s: failed to generate report: %s", toolName().constData(),
                 report.getErrorMessage());
}

void printWarning(const yardstick &report)
{
    // All warnings go out in one message, each followed by a newline.
    if (report.hasWarningMessage())
        qWarning("%s: warning(s) found during report generation: %s", toolName().constData(),
                 report.getWarningMessage().toUtf8().constData());
}

bool ensureQCoreApplicationExists()
{
    return true;
}

} // namespace gauge
