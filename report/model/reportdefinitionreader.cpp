// The reader of report definition documents:
//
//   report        := <report name [logo] [logoLink]> reportMetrics summary subsections </report>
//   partialReport := <partialReport name> [reportMetrics] [summary] [subsections] </partialReport>
//   reportMetrics := <reportMetrics> <reportMetric id displayName ...
//                    [source="internal"|"metric"]> [<sourceDetails .../>] </reportMetric>* </reportMetrics>
//   summary       := <summary [overwrite]> heading (heading | footer | entry)* </summary>
//   subsections   := <subsections [overwrite]> <subsection ...> (text | entry | spacer)* </subsection>* </subsections>
//
// The root declares the namespace (checked as text); names match by local
// name. The first error stops the read with one positioned message; warnings
// are left in the message and reading goes on.

#include "reportdefinition.h"

#include "common/streams/xmlutils.h"
#include "report/model/defaultmetrics.h"
#include "report/model/metricvalueset.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <memory>

namespace gauge {

namespace {

// ReportDefinition is not a QObject, so its members and the free functions here get translation
// through this one wrapper. Texts are looked up under the QObject context, and the argument may be
// a pointer chosen at run time, as the colour component messages are.
QString tr(const char *text)
{
    return QObject::tr(text);
}

// Returns a copy, so the name stays usable in a message after the reader has moved on.
QString elementName(const QXmlStreamReader &reader)
{
    return reader.name().toString();
}

// Needed besides attribute(), which gives an empty string both for an absent attribute and for one
// written as "". The defaults depend on telling these apart.
bool hasAttribute(const QXmlStreamReader &reader, const QString &name)
{
    return reader.attributes().hasAttribute(name);
}

QString attribute(const QXmlStreamReader &reader, const QString &name)
{
    return reader.attributes().value(name).toString();
}

// Compared exactly with the reader's local name, so case counts: an element spelt "Entry" is
// unrecognised, not an entry.
const QString ReportMetricsName = QStringLiteral("reportMetrics");
const QString ReportMetricName = QStringLiteral("reportMetric");
const QString SourceDetailsName = QStringLiteral("sourceDetails");
const QString SummaryName = QStringLiteral("summary");
const QString SubsectionsName = QStringLiteral("subsections");
const QString SubsectionName = QStringLiteral("subsection");
const QString EntryName = QStringLiteral("entry");
const QString SpacerName = QStringLiteral("spacer");
const QString DescriptionName = QStringLiteral("description");

// The description rule of entries and spacers: only a first child element
// named "description" counts; the reader ends on the entry's end tag.
void readDescription(QXmlStreamReader &reader, QString &description)
{
    // False means the entry has no child element and the reader already stands on the entry's end
    // tag. One more step from here would run on to the end of the enclosing element.
    if (!xmlutils::readNextStartElement(reader))
        return;
    if (reader.name() == DescriptionName)
        description = xmlutils::readElementXml(reader);
    else
        xmlutils::readNextEndElement(reader);
    // From the child's end tag on to the entry's own, passing over further children. The loops
    // that read entries go on from this position, so stopping earlier would make them take a child
    // of the entry for its sibling.
    xmlutils::readNextEndElement(reader);
}

} // namespace

// Only the text is written here; the refusal itself is the false that the caller returns. The
// position is where the reader has got to, so a bad attribute is reported at its element's start
// tag, not at the attribute. With a null error the message is dropped and the result still stands.
void ReportDefinition::writeError(QString *error, const QXmlStreamReader &reader, const QUrl &url,
                                  const QString &message)
{
    if (!error)
        return;
    *error = tr("Error in %1 at line %2 column %3: %4")
                 .arg(url.toString())
                 .arg(reader.lineNumber())
                 .arg(reader.columnNumber())
                 .arg(message);
}

// Uses the same string as writeError, so a second warning replaces the first and an error replaces
// both. Callers must therefore judge success by the return value and not by whether the string is
// empty.
void ReportDefinition::writeWarning(QString *error, const QXmlStreamReader &reader,
                                    const QUrl &url, const QString &message)
{
    if (!error)
        return;
    *error = tr("Warning in %1 at line %2 column %3: %4")
                 .arg(url.toString())
                 .arg(reader.lineNumber())
                 .arg(reader.columnNumber())
                 .arg(message);
}

// ---- Attribute readers ----

bool ReportDefinition::readStringAttribute(const QString &name, XmlNecessityType necessity,
                                           QXmlStreamReader &reader, const QUrl &url, QString &out,
                                           QString *error)
{
    // An absent optional attribute clears out, so a value that the field held before the call does
    // not survive.
    if (!hasAttribute(reader, name)) {
        if (necessity == Required) {
            writeError(error, reader, url,
                       tr("Missing string attribute '%1' for '%2' element").arg(name, elementName(reader)));
            return false;
        }
        out = QString();
        return true;
    }
    const QString value = attribute(reader, name);
    // Optional takes an empty value as it is; Required and OptionalNonEmpty both refuse it. The
    // two differ when the attribute is absent: Required refuses that too, OptionalNonEmpty lets it
    // pass as an empty string.
    if (value.isEmpty() && necessity != Optional)
        return false;
    out = value;
    return true;
}

// Reads the id of a metric that something depends on, with an optional leading "!", and checks
// that the metric exists. The caller passes the ids known so far, which is why the metrics section
// has to be read before the summary and the subsections.
bool ReportDefinition::readRequiresAttribute(const QString &name, XmlNecessityType necessity,
                                             QXmlStreamReader &reader, const QUrl &url,
                                             QString &out, QString *error,
                                             const QSet<QString> &knownMetricIds)
{
    // Read into a local first, so that out keeps its old value when the attribute is refused.
    QString value;
    if (!readStringAttribute(name, necessity, reader, url, value, error))
        return false;
    if (value.isEmpty()) {
        out = value;
        return true;
    }
    // One "!" is taken off for the lookup alone. With "!gpu" the id looked up is "gpu", while out
    // receives "!gpu", so the mark is still there for whoever evaluates the condition.
    const QString id = value.startsWith(QLatin1Char('!')) ? value.mid(1) : value;
    // Implicit metrics count as present although the document does not define them, so a condition
    // may name one.
    if (!knownMetricIds.contains(id) && !DefaultMetrics::containsImplicitMetric(id)) {
        writeError(error, reader, url,
                   tr("There is no metric with id=\"%1\" in this report").arg(id));
        return false;
    }
    out = value;
    return true;
}

namespace {

// Matches three letters and three whole numbers in brackets. Blanks are allowed around the numbers
// but not before the bracket. The minus sign and any three letters are let through on purpose of
// the messages: "rgb(-1,0,0)" is then refused for its red component and "abc(1,2,3)" for its
// prefix, instead of both as unknown colour names.
const QRegularExpression &functionalColourPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([A-Za-z]{3})\\(\\s*(-?[0-9]+)\\s*,\\s*(-?[0-9]+)\\s*,\\s*(-?[0-9]+)\\s*\\)$"));
    return pattern;
}

// The upper limit of one colour component and the message for a number outside it. The lower limit
// is 0 for all of them, so it is not stored. In the message %1 is the number and %2 the whole
// colour string.
struct Component
{
    const char *message;
    int maximum;
};

} // namespace

// Accepts the functional forms rgb, hsv and hsl, and passes anything else to QColor as a hex code
// or colour name. Absent and empty optional attributes succeed with an invalid QColor, so callers
// test isValid() to learn whether a colour was given.
bool ReportDefinition::readColourAttribute(const QString &name, XmlNecessityType necessity,
                                           QXmlStreamReader &reader, const QUrl &url, QColor &out,
                                           QString *error)
{
    // Reset first, so that each early return leaves an invalid colour and not one from before the
    // call.
    out = QColor();
    QString value;
    if (!readStringAttribute(name, necessity, reader, url, value, error))
        return false;
    if (value.isEmpty())
        return true;
    const QRegularExpressionMatch match = functionalColourPattern().match(value);
    if (match.hasMatch()) {
        const QString prefix = match.captured(1);
        // A number past 32 bits reads as 0, as toInt gives it.
        const int numbers[3] = {match.captured(2).toInt(), match.captured(3).toInt(),
                                match.captured(4).toInt()};
        static const Component hue{"Invalid hue component '%1' in the colour string '%2'. Expected a value in the range 0-359.", 359};
        static const Component saturation{"Invalid saturation component '%1' in the colour string '%2'. Expected a value in the range 0-100.", 100};
        static const Component hsvValue{"Invalid value component '%1' in the colour string '%2'. Expected a value in the range 0-100.", 100};
        static const Component lightness{"Invalid lightness component '%1' in the colour string '%2'. Expected a value in the range 0-100.", 100};
        static const Component red{"Invalid red component '%1' in the colour string '%2'. Expected a value in the range 0-255.", 255};
        static const Component green{"Invalid green component '%1' in the colour string '%2'. Expected a value in the range 0-255.", 255};
        static const Component blue{"Invalid blue component '%1' in the colour string '%2'. Expected a value in the range 0-255.", 255};
        const Component *components[3];
        // The prefix decides what the three numbers mean and which limits hold: 300 is a legal
        // first number in "hsl(300,50,50)" but not in "rgb(300,50,50)". The comparison is
        // case-sensitive, so "RGB(1,2,3)" matches the pattern and is then refused here.
        if (prefix == QLatin1String("hsl")) {
            components[0] = &hue, components[1] = &saturation, components[2] = &lightness;
        } else if (prefix == QLatin1String("hsv")) {
            components[0] = &hue, components[1] = &saturation, components[2] = &hsvValue;
        } else if (prefix == QLatin1String("rgb")) {
            components[0] = &red, components[1] = &green, components[2] = &blue;
        } else {
            writeError(error, reader, url,
                       tr("Invalid format prefix '%1' in the colour string '%2'. Expected a prefix of 'rgb', 'hsv', or 'hsl'.")
                           .arg(prefix, value));
            return false;
        }
        // Stops at the first number out of range, so a string with several bad components is
        // reported for the leftmost one.
        for (int i = 0; i < 3; ++i) {
            if (numbers[i] < 0 || numbers[i] > components[i]->maximum) {
                writeError(error, reader, url,
                           tr(components[i]->message).arg(numbers[i]).arg(value));
                return false;
            }
        }
        // Hue goes in as degrees, but QColor wants the other two components as 0 to 255, so the
        // percentages are scaled: 100 gives 255 and 50 gives 50 * 255 / 100 = 127. The
        // multiplication has to come first, because 50 / 100 in integers is 0.
        if (prefix == QLatin1String("rgb"))
            out = QColor(numbers[0], numbers[1], numbers[2], 255);
        else if (prefix == QLatin1String("hsl"))
            out = QColor::fromHsl(numbers[0], numbers[1] * 255 / 100, numbers[2] * 255 / 100, 255);
        else
            out = QColor::fromHsv(numbers[0], numbers[1] * 255 / 100, numbers[2] * 255 / 100, 255);
    } else {
        // An unknown name leaves the colour invalid, which is the sign tested next. A functional
        // form that does not fit the pattern, such as "rgb(1,2)", also ends up here and gets the
        // general message.
        out.setNamedColor(value);
        if (!out.isValid()) {
            writeError(error, reader, url,
                       tr("Invalid colour string '%1'. Expected a hex code in the form #RGB, #RRGGBB, #RRRGGGBBB, #RRRRGGGGBBBB, a SVG colour name, or a string of the form hsv(H,S,V) or hsl(H,S,L) where H is in the range 0-359 and S, V and L are in the range 0-100.")
                           .arg(value));
            return false;
        }
    }
    return out.isValid();
}

namespace {

// A keyword attribute: absent gives the fallback (or, required, an error);
// a value not among the keywords gives the refusal message.
template<typename T>
bool readKeyword(const QString &name, ReportDefinition::XmlNecessityType necessity,
                 QXmlStreamReader &reader, const QUrl &url, T &out, QString *error,
                 std::initializer_list<std::pair<const char *, T>> keywords, T fallback,
                 const QString &refusal)
{
    // An absent attribute and an empty one differ here: the first takes the fallback, the second
    // is compared with the keywords and refused even when the attribute is optional.
    if (!hasAttribute(reader, name)) {
        if (necessity == ReportDefinition::Required) {
            ReportDefinition::writeError(error, reader, url,
                                         tr("Missing attribute '%1' for '%2' element")
                                             .arg(name, elementName(reader)));
            return false;
        }
        out = fallback;
        return true;
    }
    const QString value = attribute(reader, name);
    // Exact comparison, so "Double" or " double" is not the keyword "double".
    for (const auto &keyword : keywords) {
        if (value == QLatin1String(keyword.first)) {
            out = keyword.second;
            return true;
        }
    }
    // The refusal text comes with its %1 still open, and the offending value is filled in here. On
    // this path out is not assigned.
    ReportDefinition::writeError(error, reader, url, refusal.arg(value));
    return false;
}

} // namespace

bool ReportDefinition::readMetricTypeAttribute(const QString &name, XmlNecessityType necessity,
                                               QXmlStreamReader &reader, const QUrl &url,
                                               PMetricType::value_type &out, QString &text,
                                               QString *error)
{
    text = hasAttribute(reader, name) ? attribute(reader, name) : QStringLiteral("double");
    // The message is completed in two steps. Name and element are filled in now, and %3 is
    // replaced by a literal "%1", which readKeyword later fills with the refused value. All three
    // go into a single arg call, since a chained call would take that new "%1" for its own place
    // marker.
    return readKeyword<PMetricType::value_type>(
        name, necessity, reader, url, out, error,
        {{"string", PMetricType::String},
         {"boolean", PMetricType::Bool},
         {"integer", PMetricType::Integer},
         {"double", PMetricType::Double}},
        PMetricType::Double,
        tr("Unrecognised value for attribute '%1' for '%2' element: '%3'. Expected one of: 'string', 'boolean', 'integer', 'double'.")
            .arg(name, elementName(reader), QStringLiteral("%1")));
}

bool ReportDefinition::readUnitPrefixAttribute(const QString &name, XmlNecessityType necessity,
                                               QXmlStreamReader &reader, const QUrl &url,
                                               UnitPrefixType &out, QString *error)
{
    // As for the metric type, %3 becomes a new "%1" that readKeyword fills with the refused value.
    // Without the attribute the prefix is Si, the same as the initial value of
    // SubsectionEntryDef::unitPrefix.
    return readKeyword<UnitPrefixType>(
        name, necessity, reader, url, out, error, {{"si", Si}, {"iec", Iec}}, Si,
        tr("Unrecognised value for attribute '%1' for '%2' element: '%3'. Expected one of: 'si', 'iec'.")
            .arg(name, elementName(reader), QStringLiteral("%1")));
}

bool ReportDefinition::readSampleValueAttribute(const QString &name, XmlNecessityType necessity,
                                                QXmlStreamReader &reader, const QUrl &url,
                                                SampleValueType &out, QString *error)
{
    // The fallback can be reached only with a necessity other than Required. The sourceDetails
    // reader passes Required, so a metric that went through it has one of the four real values and
    // never SampleValueUnset.
    return readKeyword<SampleValueType>(
        name, necessity, reader, url, out, error,
        {{"min", SampleValueMin}, {"max", SampleValueMax}, {"mean", SampleValueMean}, {"sum", SampleValueSum}},
        SampleValueUnset, tr("sampleValue should be one of [min, max, mean, sum]: have '%1'"));
}

bool ReportDefinition::readAggregationAttribute(const QString &name, XmlNecessityType necessity,
                                                QXmlStreamReader &reader, const QUrl &url,
                                                AggregationType &out, QString *error)
{
    // The keywords are those of sampleValue without "sum": aggregation="sum" is refused although
    // sampleValue="sum" is accepted.
    return readKeyword<AggregationType>(
        name, necessity, reader, url, out, error,
        {{"min", AggregationMin}, {"max", AggregationMax}, {"mean", AggregationMean}},
        AggregationUnset, tr("aggregation should be one of [min, max, mean]: have '%1'"));
}

namespace {

// A decimal int attribute; the missing-attribute message differs by caller.
bool readDecimal(const QString &name, ReportDefinition::XmlNecessityType necessity,
                 QXmlStreamReader &reader, const QUrl &url, int &out, QString *error,
                 const char *missingMessage)
{
    // Absent means 0 here, whatever the field held before. A field whose default is not 0 needs
    // its own test for the attribute, as maxAdviceStrings has.
    if (!hasAttribute(reader, name)) {
        if (necessity == ReportDefinition::Required) {
            ReportDefinition::writeError(error, reader, url,
                                         tr(missingMessage).arg(name, elementName(reader)));
            return false;
        }
        out = 0;
        return true;
    }
    const QString value = attribute(reader, name);
    bool ok = false;
    // The whole text has to be a decimal number that fits an int: "12" and "-3" pass, while "1.5",
    // "12px", "0x10", 99999999999 and an empty value are refused.
    out = value.toInt(&ok, 10);
    if (!ok) {
        out = 0;
        ReportDefinition::writeError(
            error, reader, url,
            tr("Could not convert '%1' to an int in attribute '%2' for '%3' element")
                .arg(value, name, elementName(reader)));
        return false;
    }
    return true;
}

} // namespace

bool ReportDefinition::readMetricVersionAttribute(const QString &name, XmlNecessityType necessity,
                                                  QXmlStreamReader &reader, const QUrl &url,
                                                  DefaultMetricVersion::Enum &out, QString *error)
{
    // Starts at 0 and is converted whether or not the read succeeded, so out is assigned in both
    // cases: an absent or unreadable attribute gives the version that versionFromInt has for 0.
    int number = 0;
    const bool ok = readDecimal(name, necessity, reader, url, number, error,
                                "Missing attribute '%1' for '%2' element");
    out = DefaultMetricVersion::versionFromInt(number);
    return ok;
}

bool ReportDefinition::readIntAttribute(const QString &name, XmlNecessityType necessity,
                                        QXmlStreamReader &reader, const QUrl &url, int &out,
                                        QString *error)
{
    // Shares readDecimal with the metric version; the two differ in the wording for an absent
    // required attribute.
    return readDecimal(name, necessity, reader, url, out, error,
                       "Missing int attribute '%1' for '%2' element");
}

bool ReportDefinition::readDoubleAttribute(const QString &name, XmlNecessityType necessity,
                                           QXmlStreamReader &reader, const QUrl &url, double &out,
                                           QString *error)
{
    if (!hasAttribute(reader, name)) {
        if (necessity == Required) {
            writeError(error, reader, url,
                       tr("Missing double attribute '%1' for '%2' element").arg(name, elementName(reader)));
            return false;
        }
        // NaN stands for "not given" and is also the initial value of maxBarValue. It compares
        // unequal to everything, itself included, so a test for it needs isnan and not ==.
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    const QString value = attribute(reader, name);
    // Lower case makes the special words independent of spelling, so "NaN" and "INF" are taken.
    // Ordinary numbers are not harmed by it: "1E3" becomes "1e3" and reads as 1000.
    const QString lower = value.toLower();
    // An attribute written as "nan" gives the same result as leaving it out.
    if (lower == QLatin1String("nan")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (lower == QLatin1String("inf") || lower == QLatin1String("-inf")) {
        out = lower.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                 : std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    out = lower.toDouble(&ok);
    if (!ok) {
        writeError(error, reader, url,
                   tr("Could not convert '%1' to an double in attribute '%2' for '%3' element")
                       .arg(value, name, elementName(reader)));
        return false;
    }
    return true;
}

// Takes no necessity: a boolean attribute can always be left out, and the caller says what that
// means. Callers here pass false for overwrite and machineReadableOnly.
bool ReportDefinition::readBoolAttribute(const QString &name, bool defaultValue,
                                         QXmlStreamReader &reader, const QUrl &url, bool &out,
                                         QString *error)
{
    if (!hasAttribute(reader, name)) {
        out = defaultValue;
        return true;
    }
    // Blanks around the word are dropped, so " true " counts as true. Case still matters: "True"
    // is refused, and so is an empty value.
    const QString value = attribute(reader, name).trimmed();
    if (value == QLatin1String("0") || value == QLatin1String("false")) {
        out = false;
        return true;
    }
    if (value == QLatin1String("1") || value == QLatin1String("true")) {
        out = true;
        return true;
    }
    writeError(error, reader, url,
               tr("Invalid boolean value '%1' for '%2' attribute in '%3' element. Expected 'true', 'false', '0' or '1'.")
                   .arg(value, name, elementName(reader)));
    return false;
}

// ---- Entry points ----

bool ReportDefinition::validate(const QByteArray &xml, const QUrl &url, const QString &,
                                QString *error, ValidationErrorMode)
{
    // The bytes are searched for exactly this text, double quotes included, before any parsing is
    // done. The declaration therefore has to be spelt this way to be found.
    const QString declaration = QStringLiteral("xmlns=\"%1\"").arg(NamespaceUri);
    if (xml.contains(declaration.toUtf8()))
        return true;
    if (error) {
        // The blank belongs to the url, so that a document without one gives "XML does not have"
        // with a single space.
        const QString where = url.isEmpty() ? QString() : QLatin1Char(' ') + url.toString();
        *error = tr("The report definition XML%1 does not have the attribute xmlns=%2 set in the <report> or <partialReport> element.")
                     .arg(where, QLatin1Char('"') + NamespaceUri + QLatin1Char('"'));
    }
    return false;
}

namespace {

// Reads the whole file, or says why not (no position: there is no document).
bool readWholeFile(const QString &path, QByteArray &data, QString *error)
{
    // Stores the message and returns false, so that each check below can report and leave in one
    // statement.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Tested apart from opening, so that a wrong path and a refused access give different
    // messages.
    if (!QFileInfo::exists(path))
        return fail(tr("File '%1' does not exist").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("File '%1' could not be opened for reading").arg(path));
    if (!file.isReadable())
        return fail(tr("File '%1' is not readable").arg(path));
    data = file.readAll();
    file.close();
    return true;
}

} // namespace

// Loads the file and leaves the rest to createFromXml, with the path turned into a file url for
// the messages. The result is null on failure; otherwise the caller owns it and must delete it.
ReportDefinition *ReportDefinition::createFromFile(const QString &path,
                                                   const QString &schemaFileName, QString *error,
                                                   ValidationErrorMode mode, const Config &config)
{
    if (error)
        error->clear();
    QByteArray data;
    if (!readWholeFile(path, data, error))
        return nullptr;
    return createFromXml(data, QUrl::fromLocalFile(path), schemaFileName, error, mode, config);
}

// Builds a new definition from a full report document. The caller owns the returned object; null
// means refused, with the reason in *error. On success *error is either empty or holds the last
// warning.
ReportDefinition *ReportDefinition::createFromXml(const QByteArray &xml, const QUrl &url,
                                                  const QString &schemaFileName, QString *error,
                                                  ValidationErrorMode mode, const Config &config)
{
    if (error)
        error->clear();
    // An empty schema name skips the namespace check altogether, and the document goes straight to
    // the parser.
    if (!schemaFileName.isEmpty() && !validate(xml, url, schemaFileName, error, mode))
        return nullptr;
    // Held by a unique_ptr until the read has succeeded, so that a refusal frees the half-filled
    // definition.
    auto definition = std::make_unique<ReportDefinition>();
    // Has to be set before reading, because the element readers ask the configuration whether an
    // id is reserved.
    definition->m_config = config;
    if (!definition->readDocument(xml, url, Report, error))
        return nullptr;
    return definition.release();
}

// Same steps as createFromFile, but the document extends this definition instead of creating one.
// If the file cannot be read, the definition has not been touched.
bool ReportDefinition::appendPartialReportFromFile(const QString &path,
                                                   const QString &schemaFileName, QString *error,
                                                   ValidationErrorMode mode)
{
    if (error)
        error->clear();
    QByteArray data;
    if (!readWholeFile(path, data, error))
        return false;
    return appendPartialReportFromXml(data, QUrl::fromLocalFile(path), schemaFileName, error, mode);
}

// Merges a partial report into this definition. Ids that are already defined are merged or refused
// against the present contents, so the order in which partial reports are added can change the
// outcome.
bool ReportDefinition::appendPartialReportFromXml(const QByteArray &xml, const QUrl &url,
                                                  const QString &schemaFileName, QString *error,
                                                  ValidationErrorMode mode)
{
    if (error)
        error->clear();
    if (!schemaFileName.isEmpty() && !validate(xml, url, schemaFileName, error, mode))
        return false;
    // Some refusals (clashing value paths, a cut-off document) come only
    // after the document's items were added: it is read aside and taken
    // whole, so that a refused one leaves the definition as it was.
    ReportDefinition read = *this;
    // The copy already holds all earlier metrics, entries and subsections, which the partial
    // report may refer to or extend. Qt's containers share their data until one side changes, so
    // copying them costs little.
    if (!read.readDocument(xml, url, PartialReport, error))
        return false;
    *this = std::move(read);
    return true;
}

// The one place that creates the parser, used for full and partial documents alike. It relies on
// the element readers returning quietly when the parser fails, and sorts out the cause afterwards.
bool ReportDefinition::readDocument(const QByteArray &xml, const QUrl &url, ReportInputType type,
                                    QString *error)
{
    QXmlStreamReader reader(xml);
    // Kept and not returned at once, because a cut-off document can look like either result: a
    // loop over children ends at a parser error just as it does at an end tag, so readXml may
    // report success or complain of a section that is not there.
    const bool read = readXml(reader, url, type, error);
    // A document cut off or malformed inside what was read is refused with
    // the parser's own words, never taken as a definition missing the rest;
    // what comes after the last element read is not parsed at all.
    if (reader.hasError()) {
        // Replaces whatever message readXml left, since that one may be a mere consequence of the
        // broken text.
        writeError(error, reader, url, reader.errorString());
        return false;
    }
    return read;
}

// ---- Element readers ----

bool ReportDefinition::readXml(QXmlStreamReader &reader, const QUrl &url, ReportInputType type,
                               QString *error)
{
    if (error)
        error->clear();
    // Moves to the root element. Its attributes are read before its name is checked, so a document
    // with another root and no "name" is refused for the attribute.
    xmlutils::readNextStartElement(reader);
    QString partialName;
    QString expectedRoot;
    if (type == PartialReport) {
        if (!readStringAttribute(QStringLiteral("name"), Required, reader, url, partialName, error))
            return false;
        expectedRoot = QStringLiteral("partialReport");
        m_reportLogo = DefaultLogo;
        m_reportLogoLink = DefaultLogoLink;
    } else {
        // A full report starts from nothing. The index holds positions in the metric list, so it
        // is rebuilt as soon as the list is emptied; otherwise lookups would point at metrics that
        // are gone.
        m_metricDefinitionList.clear();
        rebuildMetricIndex();
        m_summaryDefinition = SummaryDef();
        m_subsectionList.clear();
        m_partialReports.clear();
        m_sourceDocumentUrl = url;
        if (!readStringAttribute(QStringLiteral("name"), Required, reader, url, m_reportName, error))
            return false;
        expectedRoot = QStringLiteral("report");
        QString logo;
        if (!readStringAttribute(QStringLiteral("logo"), Optional, reader, url, logo, error))
            return false;
        // An empty attribute counts as absent, so logo="" shows the default logo and does not hide
        // it. The link below follows the same rule.
        m_reportLogo = logo.isEmpty() ? DefaultLogo : logo;
        QString link;
        if (!readStringAttribute(QStringLiteral("logoLink"), Optional, reader, url, link, error))
            return false;
        m_reportLogoLink = link.isEmpty() ? DefaultLogoLink : link;
    }
    if (reader.name() != expectedRoot) {
        writeError(error, reader, url,
                   tr("Expected '%1' as the root element, got '%2'").arg(expectedRoot, elementName(reader)));
        return false;
    }
    xmlutils::readNextStartElement(reader);
    // All three sections are compulsory here and come in this order. Their presence is not tested
    // first, because each section reader checks the name of the element it stands on and reports a
    // wrong one. Metrics come first since the other two refer to their ids.
    if (type == Report) {
        if (!readXmlReportMetricsElement(reader, url, error))
            return false;
        xmlutils::readNextStartElement(reader);
        if (!readXmlSummaryElement(reader, url, type, error))
            return false;
        xmlutils::readNextStartElement(reader);
        // The value paths are compared once all sections are accepted, as the summary and the
        // subsections take paths too.
        return readXmlSubsectionsElement(reader, url, error) && checkValuePaths(reader, url, error);
    }
    // Each section may be left out of a partial report, but those present must keep this order, as
    // each name is tried once. The test for a start element is needed because name() also answers
    // on an end tag, such as that of an empty root.
    if (reader.isStartElement() && reader.name() == ReportMetricsName) {
        if (!readXmlReportMetricsElement(reader, url, error))
            return false;
        xmlutils::readNextStartElement(reader);
    }
    if (reader.isStartElement() && reader.name() == SummaryName) {
        if (!readXmlSummaryElement(reader, url, type, error))
            return false;
        xmlutils::readNextStartElement(reader);
    }
    if (reader.isStartElement() && reader.name() == SubsectionsName) {
        if (!readXmlSubsectionsElement(reader, url, error))
            return false;
    }
    if (!checkValuePaths(reader, url, error))
        return false;
    // Recorded last, so that a refused document is not listed. The map is keyed by name: a second
    // partial report with the same name replaces the url of the first.
    m_partialReports.insert(partialName, url);
    return true;
}

// The metric ids are checked against each other as they are read; the
// advice of the entries and subsections, and the built-in metrics, take
// paths in the report data too, which only the whole definition shows.
bool ReportDefinition::checkValuePaths(const QXmlStreamReader &reader, const QUrl &url,
                                       QString *error) const
{
    // An empty result means that all values have a path of their own. Otherwise it is the finished
    // message, to which the position is added.
    const QString clash = clashingValuePaths(*this);
    if (clash.isEmpty())
        return true;
    writeError(error, reader, url, clash);
    return false;
}

// Adds the metrics of one section. A new id is appended after the checks on reserved names and
// clashes; an id from an earlier document is merged into the stored metric; an id that this
// section itself introduced is refused the second time.
bool ReportDefinition::readXmlReportMetricsElement(QXmlStreamReader &reader, const QUrl &url,
                                                   QString *error)
{
    // Two sets are kept: known grows with each new metric, while earlier stays as it was before
    // this section. An id in known but not in earlier was therefore defined by this very document.
    // In a full report earlier is empty, so there any repeated id is refused.
    QSet<QString> known = metricIds();
    const QSet<QString> earlier = known;
    if (reader.name() != ReportMetricsName) {
        writeError(error, reader, url,
                   tr("Expected start of 'reportMetrics' element, got '%1'").arg(elementName(reader)));
        return false;
    }
    while (xmlutils::readNextStartElement(reader)) {
        if (reader.name() != ReportMetricName) {
            // An unknown element is skipped with its contents, and reading goes on with the next
            // sibling. If nothing goes wrong later, the caller finds this warning in the message.
            writeWarning(error, reader, url,
                         tr("Unrecognised element '%1' in <reportMetric>").arg(elementName(reader)));
            xmlutils::readNextEndElement(reader);
            continue;
        }
        MetricDef metric;
        // Receives the ids known so far, because a metric that extends a known one may leave out
        // its display name.
        if (!metric.readXmlReportMetricElement(reader, url, error, known))
            return false;
        if (known.contains(metric.id)) {
            if (!earlier.contains(metric.id)) {
                writeError(error, reader, url,
                           tr("There is already a metric with id=\"%1\" in the <metrics> section of this file")
                               .arg(metric.id));
                return false;
            }
            // value() would give 0 for an id not in the index, and so the wrong metric. The id is
            // in earlier at this point, so it is stored and the position is real. Merging keeps
            // the id and the position, and the index needs no update.
            const int index = m_firstMetricWithId.value(metric.id);
            if (!m_metricDefinitionList[index].merge(metric)) {
                writeError(error, reader, url,
                           tr("Unable to merge metric with id=\"%1\" from this file into the existing report that was constructed from the following files:\n")
                                   .arg(metric.id)
                               + listDefinitionFiles(8));
                return false;
            }
            continue;
        }
        // Entered before the remaining checks; these end the read when they fail, so the set
        // cannot keep an id that was not stored.
        known.insert(metric.id);
        if (m_config.isReserved(metric.id)) {
            writeError(error, reader, url, tr("The id=\"%1\" is reserved.").arg(metric.id));
            return false;
        }
        // Two answers come back: a message when the id itself is malformed, such as "a..b" with
        // its empty part, and otherwise the stored id it collides with. The message has to be
        // tested first.
        QString clashMessage;
        const QString clash = getClashingMetricId(metric.id, &clashMessage);
        if (!clashMessage.isEmpty()) {
            writeError(error, reader, url, clashMessage);
            return false;
        }
        // With "cpu" stored, a new "cpu.time" is a partial collision: in the nested report data
        // "cpu" would have to be both a value and the object that holds "time". The same holds
        // when "cpu" comes second.
        if (!clash.isEmpty()) {
            writeError(error, reader, url,
                       tr("%1 metric id name collision detected between \"%2\" and \"%3\".")
                           .arg(clash == metric.id ? QStringLiteral("Full") : QStringLiteral("Partial"),
                                metric.id, clash));
            return false;
        }
        // Goes through appendMetric so that list and index grow together. Appending to the list
        // directly would hide the metric from later lookups and clash tests.
        appendMetric(metric);
    }
    return true;
}

// Reads one metric into a fresh MetricDef and leaves the reader past its contents. Whether the id
// is new, merged or in conflict is decided by the caller.
bool ReportDefinition::MetricDef::readXmlReportMetricElement(QXmlStreamReader &reader,
                                                             const QUrl &url, QString *error,
                                                             const QSet<QString> &knownMetricIds)
{
    if (reader.name() != ReportMetricName) {
        writeError(error, reader, url,
                   tr("Expected start of 'reportMetric' element, got '%1'").arg(elementName(reader)));
        return false;
    }
    // Has to come first: whether the display name is required depends on the id.
    if (!readStringAttribute(QStringLiteral("id"), Required, reader, url, id, error))
        return false;
    // A metric that extends a known one may omit the name, since merging takes only non-empty
    // fields and the stored name stays. A new metric has no other source for it.
    if (!readStringAttribute(QStringLiteral("displayName"),
                             knownMetricIds.contains(id) ? Optional : Required, reader, url,
                             displayName, error)
        || !readStringAttribute(QStringLiteral("tooltip"), Optional, reader, url, tooltip, error)
        || !readStringAttribute(QStringLiteral("breakdownSubsection"), Optional, reader, url,
                                breakdownSubsection, error)
        || !readColourAttribute(QStringLiteral("colour"), Optional, reader, url, colour, error))
        return false;
    QString typeText;
    if (!readMetricTypeAttribute(QStringLiteral("type"), Optional, reader, url, type, typeText, error))
        return false;
    const QString unitsName = QStringLiteral("units");
    // Units make sense for numbers alone. With type="string" the mere presence of the attribute is
    // refused, even when it is empty.
    if (type != PMetricType::Integer && type != PMetricType::Double) {
        if (hasAttribute(reader, unitsName)) {
            writeError(error, reader, url,
                       tr("A '%1' element of type '%2' should not contain a 'units' attribute")
                           .arg(elementName(reader), typeText));
            return false;
        }
        units.clear();
    } else if (!readStringAttribute(unitsName, Optional, reader, url, units, error)) {
        return false;
    }
    if (!readMetricVersionAttribute(QStringLiteral("zorvaneMetricVersion"), Optional, reader, url,
                                    version, error)
        || !readStringAttribute(QStringLiteral("source"), OptionalNonEmpty, reader, url, source, error))
        return false;
    // The attribute cannot be present and empty here, because OptionalNonEmpty has refused that.
    // An empty source therefore means that it was not written.
    if (!source.isEmpty() && source != QLatin1String("internal") && source != QLatin1String("metric")) {
        writeError(error, reader, url,
                   tr("source should be should be one of [internal,  metric]: have '%1'").arg(source));
        return false;
    }
    // This source takes its values from another metric, so the first child has to be the
    // sourceDetails element that names it. With another first child the call below refuses the
    // document.
    if (source == QLatin1String("metric")) {
        xmlutils::readNextStartElement(reader);
        if (!readXmlSourceDetailsElement(reader, url, error))
            return false;
    }
    // After sourceDetails was read the reader stands on an end tag, so this holds only for
    // source="internal", where it has not left the metric's start tag. The contents are skipped
    // without being looked at.
    if (reader.isStartElement() && hasAttribute(reader, QStringLiteral("source"))) {
        xmlutils::readNextEndElement(reader);
        return true;
    }
    // Reached when there is no source, or after the sourceDetails of a "metric" source. One more
    // sourceDetails is refused in both cases: without a source it has nothing to describe, and a
    // second one would contradict the first.
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::EndElement:
        // A parser error also ends the loop with success. Nothing is lost by that, because
        // readDocument asks the parser for errors after the read and then refuses the document.
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::EndDocument:
            return true;
        case QXmlStreamReader::StartElement:
            if (reader.name() == SourceDetailsName) {
                writeError(error, reader, url, tr("Unexpected element '%1'").arg(elementName(reader)));
                return false;
            }
            break;
        default:
            break;
        }
    }
}

// Reads which metric the values come from and how they are reduced. All three attributes are
// required, so the Unset values remain only in metrics that have no sourceDetails.
bool ReportDefinition::MetricDef::readXmlSourceDetailsElement(QXmlStreamReader &reader,
                                                              const QUrl &url, QString *error)
{
    if (reader.name() != SourceDetailsName) {
        writeError(error, reader, url,
                   tr("Expected start of 'sourceDetails' element, got '%1'").arg(elementName(reader)));
        return false;
    }
    if (!readStringAttribute(QStringLiteral("metricRef"), Required, reader, url, metricRef, error)
        || !readSampleValueAttribute(QStringLiteral("sampleValue"), Required, reader, url,
                                     sampleValue, error)
        || !readAggregationAttribute(QStringLiteral("aggregation"), Required, reader, url,
                                     aggregation, error))
        return false;
    // Leaves the reader on an end tag, by which the calling method knows that the details were
    // read.
    xmlutils::readNextEndElement(reader);
    return true;
}

// Adds heading, footer and entries to the summary in place. Entries of earlier documents stay
// unless overwrite is set; they are not merged by id as metrics and subsections are, so a repeated
// entry id is refused.
bool ReportDefinition::readXmlSummaryElement(QXmlStreamReader &reader, const QUrl &url,
                                             ReportInputType type, QString *error)
{
    bool overwrite = false;
    if (!readBoolAttribute(QStringLiteral("overwrite"), false, reader, url, overwrite, error))
        return false;
    // Drops heading, footer and entries alike. It has to happen before the ids are collected, so
    // that the new entries may use the ids of the dropped ones again.
    if (overwrite)
        m_summaryDefinition = SummaryDef();
    const QSet<QString> knownMetrics = metricIds();
    QSet<QString> entryIds;
    for (const SummaryEntryDef &entry : qAsConst(m_summaryDefinition.entries))
        entryIds.insert(entry.id);
    // As with the metrics, the state before this section is kept to tell a clash with an earlier
    // document from a repetition within this one. Here both are refused, with different messages.
    const QSet<QString> earlier = entryIds;
    if (reader.name() != SummaryName) {
        writeError(error, reader, url,
                   tr("Expected start of 'summary' element, got '%1'").arg(elementName(reader)));
        return false;
    }
    bool first = true;
    while (xmlutils::readNextStartElement(reader)) {
        // A reference to a string the reader holds, not a copy. The comparisons and the choice of
        // the field are therefore made before the reader moves on.
        const QStringRef name = reader.name();
        // A full report has to open its summary with a heading. A partial one may start with any
        // element, since the report it extends already has one.
        if (type == Report && first && name != QLatin1String("heading")) {
            writeError(error, reader, url,
                       tr("Expected start of 'heading' element (from within 'summary'), got '%1'")
                           .arg(elementName(reader)));
            return false;
        }
        first = false;
        if (name == QLatin1String("heading") || name == QLatin1String("footer")) {
            QString &field = name == QLatin1String("heading") ? m_summaryDefinition.heading
                                                              : m_summaryDefinition.footer;
            const QString text = xmlutils::readElementXml(reader);
            // Texts add up instead of replacing each other: a stored heading "Load" and a new
            // "Memory" give "Load<br/>Memory". This also applies to two headings within one
            // document. To replace the text, the summary needs overwrite.
            field = field.isEmpty() ? text : field + QLatin1String("<br/>") + text;
        } else if (name == EntryName) {
            SummaryEntryDef entry;
            if (!entry.readXml(reader, url, error, knownMetrics))
                return false;
            if (entryIds.contains(entry.id)) {
                if (earlier.contains(entry.id))
                    writeError(error, reader, url,
                               tr("There is already a non-identical entry with id=\"%1\" in the <summary> section of this report, added from one of the following files:\n")
                                       .arg(entry.id)
                                   + listDefinitionFiles(8));
                else
                    writeError(error, reader, url,
                               tr("There is already an entry with id=\"%1\" in the <summary> section of this file")
                                   .arg(entry.id));
                return false;
            }
            entryIds.insert(entry.id);
            // Entry ids follow the same rule as metric ids; with checkReservedIds off in the
            // configuration the decision is left to isReserved as well.
            if (m_config.isReserved(entry.id)) {
                writeError(error, reader, url, tr("The id=\"%1\" is reserved.").arg(entry.id));
                return false;
            }
            // The metric shown has to be defined in the report itself. Unlike the "requires"
            // attribute, an implicit metric is not enough here.
            if (!knownMetrics.contains(entry.reportMetric)) {
                writeError(error, reader, url,
                           tr("There is no metric with id=\"%1\" in this report").arg(entry.reportMetric));
                return false;
            }
            // Kept in document order. getSummaryDefinition sorts by "order" in a stable way, so
            // entries with the same number appear as they were written.
            m_summaryDefinition.entries.append(entry);
        } else {
            writeWarning(error, reader, url,
                         tr("Unrecognised element '%1' in <summary>").arg(elementName(reader)));
            xmlutils::readNextEndElement(reader);
        }
    }
    // Counts the entries of earlier documents too. A partial report may thus bring only a footer,
    // but one that overwrites the summary has to bring at least one entry.
    if (m_summaryDefinition.entries.isEmpty()) {
        writeError(error, reader, url,
                   tr("There are no <entry> elements in the <summary> section. A report must contain at least one metric and summary entry"));
        return false;
    }
    return true;
}

// Reads one entry without looking at the rest of the summary. Repeated ids, reserved ids and the
// existence of reportMetric are checked by the caller, which knows the other entries.
bool ReportDefinition::SummaryEntryDef::readXml(QXmlStreamReader &reader, const QUrl &url,
                                                QString *error, const QSet<QString> &knownMetricIds)
{
    if (reader.name() != EntryName) {
        writeError(error, reader, url,
                   tr("Expected start of 'entry' element (from within 'summary'), got '%1'")
                       .arg(elementName(reader)));
        return false;
    }
    if (!readStringAttribute(QStringLiteral("id"), Required, reader, url, id, error)
        || !readBoolAttribute(QStringLiteral("machineReadableOnly"), false, reader, url,
                              machineReadableOnly, error)
        || !readStringAttribute(QStringLiteral("reportMetric"), Required, reader, url, reportMetric, error)
        || !readStringAttribute(QStringLiteral("extraReportMetric"), Optional, reader, url,
                                extraReportMetric, error)
        || !readStringAttribute(QStringLiteral("chartLabel"), Optional, reader, url, chartLabel, error)
        || !readRequiresAttribute(QStringLiteral("requires"), Optional, reader, url, requires, error,
                                  knownMetricIds)
        || !readIntAttribute(QStringLiteral("order"), Optional, reader, url, order, error))
        return false;
    // Comes last because it moves the reader off the start tag, after which the entry's attributes
    // can no longer be read.
    readDescription(reader, description);
    return true;
}

// Adds, merges or replaces subsections by id, and then checks the references from metrics to
// subsections. It needs the metrics of the same document to be stored already.
bool ReportDefinition::readXmlSubsectionsElement(QXmlStreamReader &reader, const QUrl &url,
                                                 QString *error)
{
    bool overwrite = false;
    if (!readBoolAttribute(QStringLiteral("overwrite"), false, reader, url, overwrite, error))
        return false;
    // Cleared before the ids are collected, so every subsection that follows counts as new and
    // needs its heading.
    if (overwrite)
        m_subsectionList.clear();
    QSet<QString> ids;
    for (const SubsectionDef &subsection : qAsConst(m_subsectionList))
        ids.insert(subsection.id);
    const QSet<QString> earlier = ids;
    if (reader.name() != SubsectionsName) {
        writeError(error, reader, url,
                   tr("Expected start of 'subsections' element, got '%1'").arg(elementName(reader)));
        return false;
    }
    while (xmlutils::readNextStartElement(reader)) {
        if (reader.name() != SubsectionName) {
            writeWarning(error, reader, url,
                         tr("Unrecognised element '%1' in <subsections>").arg(elementName(reader)));
            xmlutils::readNextEndElement(reader);
            continue;
        }
        // Read here, while the reader is still on the start tag; reading the subsection moves it
        // to the end. It has an effect only when the id is already stored.
        bool replace = false;
        if (!readBoolAttribute(QStringLiteral("overwrite"), false, reader, url, replace, error))
            return false;
        SubsectionDef subsection;
        // The ids seen so far are passed on, because a subsection that extends a known one may
        // omit its heading.
        if (!subsection.readXml(reader, url, error, metricIds(), ids, *this))
            return false;
        if (!ids.contains(subsection.id)) {
            ids.insert(subsection.id);
            if (m_config.isReserved(subsection.id)) {
                writeError(error, reader, url, tr("The id=\"%1\" is reserved.").arg(subsection.id));
                return false;
            }
            m_subsectionList.append(subsection);
            continue;
        }
        // The id is known but was not there before this section, so this document defines it
        // twice. Merging is meant for separate documents and is not done within one.
        if (!earlier.contains(subsection.id)) {
            writeError(error, reader, url,
                       tr("There is already a subsection with id=\"%1\" in the <subsections> section of this file")
                           .arg(subsection.id));
            return false;
        }
        for (SubsectionDef &stored : m_subsectionList) {
            if (stored.id != subsection.id)
                continue;
            // Replacing drops the stored text and entries and keeps the place in the list. Merging
            // adds to them: a stored subsection with two entries and a new one with three ends up
            // with five.
            if (replace) {
                stored = subsection;
            } else if (!stored.merge(subsection)) {
                writeError(error, reader, url,
                           tr("Unable to merge subsection with id=\"%1\" from this file into the existing report that was constructed from the following files:\n")
                                   .arg(subsection.id)
                               + listDefinitionFiles(8));
                return false;
            }
            break;
        }
    }
    // Done after the loop, because a metric may name a subsection that comes later in the
    // document. All stored metrics are checked, not just new ones, since an overwrite may have
    // removed a subsection that an earlier metric refers to.
    QSet<QString> stored;
    for (const SubsectionDef &subsection : qAsConst(m_subsectionList))
        stored.insert(subsection.id);
    for (const MetricDef &metric : qAsConst(m_metricDefinitionList)) {
        if (!metric.breakdownSubsection.isEmpty() && !stored.contains(metric.breakdownSubsection)) {
            writeError(error, reader, url,
                       tr("No subsection has id=\"%1\", required by the \"breakdownSubsection\" attribute of the \"%2\" metric")
                           .arg(metric.breakdownSubsection, metric.id));
            return false;
        }
    }
    return true;
}

// Reads one subsection with its entries. It fills only this object and does not change the
// definition passed in, so the caller can still merge, replace or refuse the result.
bool ReportDefinition::SubsectionDef::readXml(QXmlStreamReader &reader, const QUrl &url,
                                              QString *error, const QSet<QString> &knownMetricIds,
                                              const QSet<QString> &knownSubsectionIds,
                                              const ReportDefinition &definition)
{
    if (reader.name() != SubsectionName) {
        writeError(error, reader, url,
                   tr("Expected start of 'subsection' element, got '%1'").arg(elementName(reader)));
        return false;
    }
    // The id is read before the heading, whose necessity depends on it. The heading is compulsory
    // for a new subsection and optional for one that will be merged into a stored one.
    if (!readStringAttribute(QStringLiteral("id"), Required, reader, url, id, error)
        || !readStringAttribute(QStringLiteral("heading"),
                                knownSubsectionIds.contains(id) ? Optional : Required, reader, url,
                                heading, error)
        || !readColourAttribute(QStringLiteral("colour"), Optional, reader, url, colour, error)
        || !readRequiresAttribute(QStringLiteral("requires"), Optional, reader, url, requires, error,
                                  knownMetricIds))
        return false;
    const QString errorMetricName = QStringLiteral("errorMetric");
    // The presence is tested here so that the attribute can be read as Required: it may be left
    // out, but errorMetric="" is refused.
    if (hasAttribute(reader, errorMetricName)) {
        if (!readStringAttribute(errorMetricName, Required, reader, url, errorMetric, error))
            return false;
        // An implicit metric may serve as the error metric, in contrast to the reportMetric of an
        // entry.
        if (!knownMetricIds.contains(errorMetric) && !DefaultMetrics::containsImplicitMetric(errorMetric)) {
            writeError(error, reader, url,
                       tr("There is no metric with id=\"%1\" in this report").arg(errorMetric));
            return false;
        }
        const MetricDef metric = definition.getMetric(errorMetric);
        if (metric.type != PMetricType::String)
            writeError(error, reader, url,
                       tr("errorMetric attribute must refer to a string metric, but metric \"%1\" is of type \"%2\"")
                           .arg(errorMetric, PMetricType(metric.type).toString()));
    } else {
        errorMetric.clear();
    }
    if (!readIntAttribute(QStringLiteral("order"), Optional, reader, url, order, error))
        return false;
    const QString maxAdviceName = QStringLiteral("maxAdviceStrings");
    // Tested by hand because readIntAttribute gives 0 for an absent attribute. Here absent means
    // 1, and 0 is a legal value that asks for no advice at all.
    if (hasAttribute(reader, maxAdviceName)) {
        if (!readIntAttribute(maxAdviceName, Optional, reader, url, maxAdviceStrings, error))
            return false;
        if (maxAdviceStrings < 0)
            writeError(error, reader, url,
                       tr("Attribute 'maxAdviceStrings' cannot be negative. Current value = %1.")
                           .arg(maxAdviceStrings));
        // 100 is accepted and 101 ends the read. adviceCount() applies the same bound again for
        // definitions that were built without this reader.
        if (maxAdviceStrings > MostAdviceStrings) {
            writeError(error, reader, url,
                       tr("Attribute 'maxAdviceStrings' cannot be more than %1. Current value = %2.")
                           .arg(MostAdviceStrings)
                           .arg(maxAdviceStrings));
            return false;
        }
    } else {
        maxAdviceStrings = 1;
    }
    while (xmlutils::readNextStartElement(reader)) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("text")) {
            // Several text elements are joined directly, without the line break that the summary
            // puts between its headings.
            text += xmlutils::readElementXml(reader);
        } else if (name == EntryName || name == SpacerName) {
            SubsectionEntryDef entry;
            if (!entry.readXml(reader, url, error, knownMetricIds))
                return false;
            // A spacer has no metric, and its empty reportMetric would fail this lookup. For an
            // entry the metric has to be defined in the report.
            if (!entry.isSpacer && !knownMetricIds.contains(entry.reportMetric)) {
                writeError(error, reader, url,
                           tr("There is no metric with id=\"%1\" in this report").arg(entry.reportMetric));
                return false;
            }
            // Document order is kept, spacers included; sorting by "order" happens when the list
            // is asked for and leaves equal numbers as they stand.
            entries.append(entry);
        } else {
            writeWarning(error, reader, url,
                         tr("Unrecognised element '%1' in <subsection>").arg(elementName(reader)));
            xmlutils::readNextEndElement(reader);
        }
    }
    return true;
}

// Serves both element kinds. The metric, label, colour, group and bar attributes are read for an
// entry only; order, requires and description are common to both. A spacer that carries one of the
// entry attributes is accepted and the attribute is not looked at.
bool ReportDefinition::SubsectionEntryDef::readXml(QXmlStreamReader &reader, const QUrl &url,
                                                   QString *error,
                                                   const QSet<QString> &knownMetricIds)
{
    if (reader.name() == SpacerName) {
        isSpacer = true;
    } else if (reader.name() == EntryName) {
        isSpacer = false;
        // The chain stops at the first attribute that fails, so one message is left. Optional
        // attributes that are absent reset their fields: no colour, Si as the prefix and NaN as
        // the bar maximum.
        if (!readBoolAttribute(QStringLiteral("machineReadableOnly"), false, reader, url,
                               machineReadableOnly, error)
            || !readStringAttribute(QStringLiteral("reportMetric"), Required, reader, url,
                                    reportMetric, error)
            || !readStringAttribute(QStringLiteral("extraReportMetric"), Optional, reader, url,
                                    extraReportMetric, error)
            || !readUnitPrefixAttribute(QStringLiteral("unitPrefix"), Optional, reader, url,
                                        unitPrefix, error)
            || !readStringAttribute(QStringLiteral("displayName"), Optional, reader, url,
                                    displayName, error)
            || !readColourAttribute(QStringLiteral("colour"), Optional, reader, url, colour, error)
            || !readStringAttribute(QStringLiteral("group"), Optional, reader, url, group, error)
            || !readDoubleAttribute(QStringLiteral("maxBarValue"), Optional, reader, url,
                                    maxBarValue, error))
            return false;
    } else {
        writeError(error, reader, url,
                   tr("Expected start of 'entry' or 'spacer' element (from within 'subsection'), got '%1'")
                       .arg(elementName(reader)));
        return false;
    }
    if (!readIntAttribute(QStringLiteral("order"), Optional, reader, url, order, error)
        || !readRequiresAttribute(QStringLiteral("requires"), Optional, reader, url, requires, error,
                                  knownMetricIds))
        return false;
    // The last step here too, since the attributes are gone once the reader has moved into the
    // contents.
    readDescription(reader, description);
    return true;
}

} // namespace gauge
