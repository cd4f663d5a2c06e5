// Links: strix-report-render strix-report-model strix-testing
// Cost of writing a summary report as a user waits for it: the installed
// default report that every profile gets, assembled by the definition
// loader as the program does, made into a report and filled, then prepared
// and written as text, HTML, and all five outputs; the page's resources
// inlined; and advice snippets checked as the C interface checks them. Each
// beside a plain peer on the same data that writes the same output: the
// text, the CSV and the command line's summary formatted directly from the
// report data (the header rows, the summary rows and each subsection's
// figures, bars and advice), the whole page put together from the engine's
// page template, its inlined scripts and styles, the report's templates and
// the data, the JSON written, and all five in one run; the page's
// references replaced by plain text search, and the snippets only read by
// the XML reader. Each output's size is printed beside the peer's.
// Goals: text <= 150 ms; HTML <= 300 ms and <= 1 MB; all five <= 1 s;
// resources inlined <= 30 ms per MB; 10,000 snippet checks <= 500 ms.
//
// Usage: yardstick [rounds] [snippets in thousands]

#include "benchutil.h"
#include "profiler/metrics/metricdefinitions.h"
#include "report/model/defaultmetrics.h"
#include "report/model/yardstickdefinitionloader.h"
#include "report/render/htmlsnippet.h"
#include "report/render/yardstick.h"
#include "report/render/yardstickgeneration.h"
#include "testing/copytree.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Each timed body stores its result here. A write to a volatile is a side effect the optimiser
// must keep, so work whose result nobody reads cannot be dropped from the measurement.
volatile long sink = 0;

// Prints one row of the timing table. The goal is shown beside the time but not enforced: a missed
// goal changes neither the control flow nor the exit code.
void report(const char *what, double ms, double peerMs, double goalMs)
{
    // The lower bound on the divisor keeps the ratio finite when the peer is too quick for the
    // clock and reads as 0 ms.
    std::printf("%-34s %9.2f ms  goal %8.0f ms  peer %9.2f ms  ratio %6.2f\n", what, ms, goalMs,
                peerMs, ms / std::max(peerMs, 1e-6));
}

// The definition a profile's report is written against, loaded afresh as
// each report writing does.
std::unique_ptr<yardstick> loadedReport()
{
    gauge::YardstickDefinitionLoader loader;
    QString error;
    loader.load(MetricDefinitions(), gauge::DefaultMetrics::templateName(), false, false, error);
    if (!error.isEmpty() || !loader.definition()) {
        std::printf("the installed report does not load: %s\n", qPrintable(error));
        return nullptr;
    }
    return std::make_unique<yardstick>(*loader.definition());
}

// Every figure a value, every condition true, so that every subsection of
// the default report is shown; the dominant metric is the report's choice.
std::unique_ptr<yardstick> filledReport()
{
    using Mode = yardstick::SetMetricValueMode;
    std::unique_ptr<yardstick> report = loadedReport();
    if (!report)
        return nullptr;
    // These three go in before the loop below, which skips every id that already has a value, so
    // the run keeps 64 processes on 4 nodes instead of made-up figures.
    report->setMetricValue("applicationDetails.processes.plain", 64, Mode::RejectIfUndefined);
    report->setMetricValue("applicationDetails.nodes.plain", 4, Mode::RejectIfUndefined);
    report->setMetricValue("applicationDetails.exeName", QStringLiteral("wave_c"),
                           Mode::RejectIfUndefined);
    const gauge::PMetricValues values = report->metricValues();
    const QList<gauge::PMetricDefinition> definitions = values.getDefinitions();
    int n = 0;
    for (const gauge::PMetricDefinition &definition : definitions) {
        if (values.hasMetricValue(definition.id) || definition.id.startsWith("overview.bound1."))
            continue;
        // A type that is neither Bool nor Double keeps its default, so the entry counts as set
        // without a made-up text or count.
        QVariant value = definition.type.defaultValue();
        if (definition.type == gauge::PMetricType::Bool)
            value = true;
        else if (definition.type == gauge::PMetricType::Double)
            value = 5.0 + (n++ % 17) * 3.5;
        report->setMetricValue(definition.id, value, Mode::RejectIfUndefined);
    }
    // Set after the loop because it has already put spread figures on these ids. The three replace
    // them with shares that add up to 100: 61.2 + 30.0 + 8.8.
    report->setMetricValue("overview.cpu.percent", 61.2, Mode::RejectIfUndefined);
    report->setMetricValue("overview.mpi.percent", 30.0, Mode::RejectIfUndefined);
    report->setMetricValue("overview.io.percent", 8.8, Mode::RejectIfUndefined);
    report->setSummaryOverviewAdvice("The <span class=\"compute\">CPU</span> time dominates.");
    report->setSubsectionAdvice("cpu", {QStringLiteral("Vectorise the <b>inner</b> loops."),
                                        QStringLiteral("Little time waits for memory.")});
    return report;
}

// The least a report writing reads of its definition: one pass of the XML
// reader over the installed file.
long definitionPass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader reader(&file);
    long tokens = 0;
    // The sum is of token type numbers, not a count of tokens; it exists to give the caller
    // something to store. atEnd() also turns true on a parse error, so a malformed file ends the
    // loop as well.
    while (!reader.atEnd())
        tokens += reader.readNext();
    return tokens;
}

// The report data as the plain writers read it, with the meanings the
// report's templates give it: a value at a dotted path, a metric's value,
// units and name by its id, whether an entry shows, and the numbers and
// texts formatted as the templates format them.
class PlainReport
{
public:
    explicit PlainReport(const QJsonObject &root)
        : mRoot(root)
        , mData(root[QLatin1String("data")].toObject())
        , mMetrics(root[QLatin1String("metricData")].toObject())
    {
    }

    const QJsonObject &root() const { return mRoot; }

    // Walks a dotted path one object at a time: "nodes.plain" takes "nodes" from the start and
    // then "plain" from that. A missing key or a step into something that is not an object gives
    // Undefined, which the callers treat as no value, so they need no check before asking.
    static QJsonValue at(const QJsonValue &from, const QString &path)
    {
        QJsonValue value = from;
        for (const QString &part : path.split(QLatin1Char('.'))) {
            if (!value.isObject())
                return QJsonValue(QJsonValue::Undefined);
            value = value.toObject().value(part);
        }
        return value;
    }
    QJsonValue data(const QString &path) const { return at(mData, path); }

    // A metric's value: a plain or precise value of its own taken out of
    // its object, a negative count none.
    QJsonValue metric(const QString &id) const
    {
        // An id is looked up here whole, dots included, as one key of the metric table. What that
        // entry holds under "value" is the dotted path that is then walked through the report
        // data, so the id and the path are two separate things even where they read alike.
        const QJsonObject definition = mMetrics[id].toObject();
        if (!truthy(definition[QLatin1String("value")]))
            return QJsonValue(QJsonValue::Undefined);
        QJsonValue value = data(definition[QLatin1String("value")].toString());
        // The order of the two steps matters: "plain" may itself hold an object with a "value", so
        // {"plain": {"value": 3}} comes out as 3. An object with neither key is returned as it is,
        // which is how a statistic with a "mean" reaches csvValue().
        if (value.isObject() && value.toObject().contains(QLatin1String("plain")))
            value = value[QLatin1String("plain")];
        if (value.isObject() && value.toObject().contains(QLatin1String("value")))
            value = value[QLatin1String("value")];
        if (definition[QLatin1String("type")].toString() == QLatin1String("Integer")
            && value.isDouble() && value.toDouble() < 0)
            return QJsonValue(QJsonValue::Undefined);
        return value;
    }
    // The mean of an entry's figure, null unless a finite number.
    QJsonValue mean(const QString &id) const
    {
        // Unlike metric(), this does not unwrap "plain" or "value": the path must lead to a number
        // or to an object with a "mean". Anything else gives null, which percent() and figure()
        // turn into "not supported".
        QJsonValue found = data(mMetrics[id][QLatin1String("value")].toString());
        if (found.isObject())
            found = found[QLatin1String("mean")];
        return found.isDouble() && std::isfinite(found.toDouble()) ? found : QJsonValue();
    }
    QString units(const QString &id) const
    {
        return mMetrics[id][QLatin1String("units")].toString();
    }
    QString name(const QString &id) const
    {
        return mMetrics[id][QLatin1String("displayName")].toString();
    }
    bool isText(const QString &id) const
    {
        return mMetrics[id][QLatin1String("type")].toString() == QLatin1String("String");
    }
    // The entry's own display name wins over the metric's, so one metric can be listed under
    // different names in different places.
    QString entryName(const QJsonObject &entry) const
    {
        const QString shown = entry[QLatin1String("displayName")].toString();
        return shown.isEmpty() ? name(entry[QLatin1String("metricId")].toString()) : shown;
    }

    // Shown unless its condition, a path of the report or a flag, says not.
    bool shows(const QJsonObject &entry) const
    {
        // A text is a path from the root of the report, not from its data as in metric(), so such
        // a path has to name "data" itself. Zero found at the end of a path counts as true, as a
        // number or as "0", so an entry conditioned on a figure still shows when the figure is 0.
        // A literal 0 written as the condition itself counts as false.
        const auto test = [this](const QJsonValue &condition) {
            if (!condition.isString())
                return toBool(condition);
            const QJsonValue value = at(mRoot, condition.toString());
            return (value.isDouble() && value.toDouble() == 0)
                || value.toString() == QLatin1String("0") || toBool(value);
        };
        // "visible" is decisive when present, and "hidden" is not looked at then. An entry with
        // neither is shown.
        if (entry.contains(QLatin1String("visible")))
            return test(entry[QLatin1String("visible")]);
        if (entry.contains(QLatin1String("hidden")))
            return !test(entry[QLatin1String("hidden")]);
        return true;
    }

    // The text of one of the report's snippets: the value of the report
    // data it names, or the snippet itself, as text.
    QString snippet(const QJsonValue &snippet) const
    {
        const QString text = snippet.toString();
        // Three braces have to be tried first, since such a text also starts and ends with two.
        // The value named by three braces is taken as markup and converted, while that named by
        // two is plain text: its tags stay and only its blanks are collapsed. The lengths taken
        // off are the braces on both sides, 3 + 3 or 2 + 2.
        if (text.startsWith(QLatin1String("{{{")) && text.endsWith(QLatin1String("}}}")))
            return htmlToText(shown(data(text.mid(3, text.size() - 6))));
        if (text.startsWith(QLatin1String("{{")) && text.endsWith(QLatin1String("}}")))
            return collapsed(shown(data(text.mid(2, text.size() - 4))));
        return htmlToText(text);
    }

    // Truth as JavaScript has it, since the templates run there: 0, NaN, the empty text, null and
    // Undefined are false, while an array or object is true even when empty. Where an empty array
    // has to count as nothing, empty() is the test to use.
    static bool truthy(const QJsonValue &value)
    {
        switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool();
        case QJsonValue::Double:
            return value.toDouble() != 0 && !std::isnan(value.toDouble());
        case QJsonValue::String:
            return !value.toString().isEmpty();
        case QJsonValue::Array:
        case QJsonValue::Object:
            return true;
        default:
            return false;
        }
    }
    static bool toBool(const QJsonValue &value)
    {
        // Texts that spell a false value count as false here, although truthy() takes any text
        // that is not empty as true. A flag stored as "false" would otherwise switch its entry on.
        static const QStringList no {QStringLiteral("false"), QStringLiteral("0"),
                                     QStringLiteral("null"), QStringLiteral("undefined"),
                                     QStringLiteral("NaN")};
        return value.isString() ? !no.contains(value.toString()) && truthy(value) : truthy(value);
    }
    // What a block over the value skips: nothing, an empty text or array.
    static bool empty(const QJsonValue &value)
    {
        // Zero is let through as a real figure, so a row at 0 % is still written. The value false
        // does count as empty, which is why csvValue() has to deal with it on its own.
        return (!truthy(value) && !(value.isDouble() && value.toDouble() == 0))
            || (value.isArray() && value.toArray().isEmpty());
    }
    static QString shown(const QJsonValue &value)
    {
        switch (value.type()) {
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            // The shortest digits that read back as the same number, so 64 is "64" and 61.2 is
            // "61.2", much as JavaScript prints them. Null, Undefined and arrays fall to the
            // default and give an empty text.
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Object:
            return QStringLiteral("[object Object]");
        default:
            return QString();
        }
    }
    static std::optional<double> number(const QJsonValue &value)
    {
        bool ok = value.isDouble();
        const double n
            = value.isString() ? value.toString().trimmed().toDouble(&ok) : value.toDouble();
        if (!ok || !std::isfinite(n))
            return std::nullopt;
        return n;
    }
    static QString fixed(double value, int decimals)
    {
        return QString::number(value, 'f', decimals);
    }
    static QString percent(const QJsonValue &value)
    {
        const std::optional<double> n = number(value);
        // The blank at the end belongs to the text, so callers that test for this result have to
        // trim it before they compare.
        if (!n)
            return QStringLiteral("not supported ");
        // A small share above zero would round to 0.0 and look like none, so 0.04 is written
        // "<0.1". An exact 0 is written "0.0", and negative values take the ordinary format.
        return *n > 0 && *n < 0.1 ? QStringLiteral("<0.1") : fixed(*n, 1);
    }
    static QString figure(const QJsonValue &value)
    {
        const std::optional<double> n = number(value);
        if (!n)
            return QStringLiteral("not supported ");
        // Gives about three significant digits: 5 becomes "5.00", 61.2 stays "61.2" and 123.4
        // becomes "123". The number of decimals is chosen before rounding, so 99.96 comes out as
        // "100.0".
        return fixed(*n, *n >= 100 ? 0 : *n >= 10 ? 1 : 2);
    }
    static QString bar(const QJsonValue &value)
    {
        // Something that is not a number draws as 0, except the value true, which draws as 1.
        double n = number(value).value_or(value.isBool() && value.toBool() ? 1 : 0);
        if (n < 0)
            n = 0;
        // One mark per ten, rounded half up and at most 20: 61.2 gives floor(6.12 + 0.5) = 6
        // marks, and 195 or more gives 20. The closing stroke comes with a value above zero, so 3
        // draws "||" and 0 a single "|".
        const int count = int(std::min(20.0, std::floor(n / 10 + 0.5)));
        return QLatin1Char('|') + QString(count, QLatin1Char('='))
            + (n > 0 ? QStringLiteral("|") : QString());
    }
    // A value in the unit its size calls for, SI or binary, and the unit.
    struct Factor
    {
        double factor;
        const char *prefix;
    };
    static Factor factor(double value, bool binary)
    {
        // Both tables run from the largest factor down, and the search below takes the first one
        // that fits, so their order must be kept. They must also stay the same length, because the
        // loop and the fallback use the fixed indices 0 to 3.
        static const Factor si[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}};
        static const Factor iec[]
            = {{1073741824.0, "Gi"}, {1048576.0, "Mi"}, {1024.0, "ki"}, {1, ""}};
        const Factor *table = binary ? iec : si;
        for (int i = 0; i < 4; ++i) {
            // Compares the magnitude, so a negative value scales like its positive twin. Values
            // below 1 match no entry and fall through to the last one, with factor 1 and no
            // prefix.
            if (table[i].factor <= std::abs(value))
                return table[i];
        }
        return table[3];
    }
    static QString scaledUnits(double value, bool binary, const QString &units)
    {
        const QString symbol = units == QLatin1String("bytes") ? QStringLiteral("B")
            : units == QLatin1String("bytes/s")                ? QStringLiteral("B/s")
                                                               : units;
        const QString prefix = QLatin1String(factor(value, binary).prefix);
        // The short symbol is used only with a prefix: 2048 in "bytes" with binary factors becomes
        // "kiB", while 500 keeps the full word "bytes". The value has to be divided by the
        // factor() of the same number and table, or figure and unit disagree.
        return prefix.isEmpty() ? units : prefix + symbol;
    }
    static QString perUnit(const QString &value, const QString &units)
    {
        // Compares the printed text, not the number, so the unit agrees with what the reader sees:
        // 61 seconds shown as "1" minute gets the singular.
        if (value != QLatin1String("1"))
            return units;
        QStringList parts = units.split(QLatin1Char('/'));
        for (QString &part : parts) {
            // The longer ending is tried first, so "processes" becomes "process" and "nodes"
            // becomes "node". Parts of a single letter are left alone, so that the "s" of
            // "bytes/s" survives and the result is "byte/s".
            if (part.size() > 1 && part.endsWith(QLatin1String("ses")))
                part.chop(2);
            else if (part.size() > 1 && part.endsWith(QLatin1Char('s')))
                part.chop(1);
        }
        return parts.join(QLatin1Char('/'));
    }
    static QString padLeft(const QString &text, int width)
    {
        // A text that is too long loses its beginning, so the right edge of a column of figures
        // holds. padRight() cuts the other way and keeps the beginning of a name.
        return text.size() >= width ? text.right(width) : text.rightJustified(width);
    }
    static QString padRight(const QString &text, int width)
    {
        return text.leftJustified(width, QLatin1Char(' '), true);
    }
    static QString collapsed(const QString &text)
    {
        QString out;
        bool space = false;
        for (const QChar c : text) {
            // Just these four characters count as blanks. A no-break space is kept as it is, and a
            // blank at either end shrinks to one space but is not removed, so callers that need
            // clean ends trim the result.
            const bool blank = c == QLatin1Char(' ') || c == QLatin1Char('\n')
                || c == QLatin1Char('\r') || c == QLatin1Char('\t');
            if (blank && space)
                continue;
            out += blank ? QChar(QLatin1Char(' ')) : c;
            space = blank;
        }
        return out;
    }
    // Stricter than collapsed(): it also strips both ends and treats other Unicode spaces, the
    // no-break space among them, as blanks.
    static QString condensed(const QString &text) { return text.simplified(); }
    static QString trimmedLeft(const QString &text)
    {
        int first = 0;
        while (first < text.size() && text.at(first).isSpace())
            ++first;
        return text.mid(first);
    }
    // Markup as the templates' text: tags dropped, a paragraph ending in a
    // blank line, a break in a line feed, entities decoded and each run of
    // blanks one space.
    static QString htmlToText(const QString &html)
    {
        QString out;
        QString run;
        // Text is gathered in run and moved to out when a tag or the end is reached. Collapsing
        // therefore works on the stretch between two tags: "a <b> b" keeps two spaces, one from
        // each side of the tag.
        const auto endRun = [&] {
            out += collapsed(run);
            run.clear();
        };
        for (int i = 0; i < html.size(); ++i) {
            const QChar c = html.at(i);
            if (c == QLatin1Char('<')) {
                const int end = html.indexOf(QLatin1Char('>'), i);
                // A "<" that is not closed later is no tag, so the rest of the text is taken
                // literally and the scan ends.
                if (end < 0) {
                    run += html.mid(i);
                    break;
                }
                // The text before the tag has to be in out first. The line feeds below are
                // appended to out, and the test for an existing line feed looks at its end.
                endRun();
                const QString tag = html.mid(i + 1, end - i - 1);
                const bool closing = tag.startsWith(QLatin1Char('/'));
                const QString name
                    = tag.mid(closing ? 1 : 0).section(QLatin1Char(' '), 0, 0).toLower();
                static const QStringList blocks {"p",  "div", "h1", "h2", "h3", "h4",
                                                 "h5", "h6",  "ul", "ol", "pre"};
                if (name == QLatin1String("br"))
                    out += QLatin1Char('\n');
                else if (closing && name == QLatin1String("p"))
                    out += QLatin1String("\n\n");
                else if (blocks.contains(name) && !out.isEmpty()
                         && !out.endsWith(QLatin1Char('\n')))
                    out += QLatin1Char('\n');
                i = end;
            } else if (c == QLatin1Char('&')) {
                const int end = html.indexOf(QLatin1Char(';'), i);
                // With no ";" ahead the name is empty, matches neither case below, and the "&" is
                // kept as text. An unknown name ends the same way: just the "&" is copied, and the
                // scan goes on with the letter after it, so "&foo;" comes out unchanged.
                const QString entity = end < 0 ? QString() : html.mid(i + 1, end - i - 1);
                static const QHash<QString, QChar> names {{"amp", '&'},   {"lt", '<'},
                                                          {"gt", '>'},    {"quot", '"'},
                                                          {"apos", '\''}, {"nbsp", QChar(0xa0)}};
                if (names.contains(entity)) {
                    run += names.value(entity);
                    i = end;
                } else if (entity.startsWith(QLatin1Char('#'))) {
                    bool ok = false;
                    // Reads the number in base 16 after "#x" and in base 10 otherwise, so "&#x27;"
                    // and "&#39;" both give an apostrophe. If it does not parse, the "&" stands
                    // for itself and i is not moved, so the rest is read as ordinary text.
                    const uint code = entity.startsWith(QLatin1String("#x"))
                        ? entity.mid(2).toUInt(&ok, 16)
                        : entity.mid(1).toUInt(&ok);
                    run += ok ? QChar(code) : c;
                    i = ok ? end : i;
                } else {
                    run += c;
                }
            } else {
                run += c;
            }
        }
        endRun();
        return out;
    }
    // As the templates write a value into text: markup characters escaped.
    static QString escaped(const QString &text)
    {
        QString out;
        for (const QChar c : text) {
            // These seven characters are the ones Handlebars escapes in a two-brace expression.
            // The input is read once, so the "&" of an entity just written is not escaped again.
            switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            case '"':
                out += QLatin1String("&quot;");
                break;
            case '\'':
                out += QLatin1String("&#x27;");
                break;
            case '`':
                out += QLatin1String("&#x60;");
                break;
            case '=':
                out += QLatin1String("&#x3D;");
                break;
            default:
                out += c;
            }
        }
        return out;
    }
    static QString csvField(const QString &text)
    {
        QString field = text;
        // Quotes are doubled before the field is wrapped, so that the outer pair is not doubled as
        // well: a "b" becomes "a ""b""". A space also calls for quoting here, although CSV itself
        // does not require it, so the headings with units in brackets come out quoted.
        field.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char(' '))
            || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('"'));
        return quote ? QLatin1Char('"') + field + QLatin1Char('"') : field;
    }

private:
    // Kept beside its "data" part because shows() resolves conditions from the root, while data()
    // and metric() start inside "data".
    QJsonObject mRoot;
    QJsonObject mData;
    QJsonObject mMetrics;
};

using R = PlainReport;

QJsonArray array(const QJsonValue &value)
{
    // Lets the callers loop over advice given as one text or as a list. A missing value also
    // becomes a list of one: the text output drops that blank line, while the CSV still writes an
    // "Advice 1" row with an empty cell.
    return value.isArray() ? value.toArray() : QJsonArray {value};
}

// A header row's value as the report shows it: the composed rows (the
// resources, memory, tasks and time) put together, the others the value of
// their metric; nothing for a row without a value of its own.
QString headerValue(const PlainReport &r, const QJsonObject &row)
{
    if (!R::truthy(row[QLatin1String("valueHtmlTemplate")]))
        return QString();
    const QString id = row[QLatin1String("metricId")].toString();
    const QJsonValue details = r.data(QStringLiteral("applicationDetails"));
    const auto flag
        = [&](const char *name) { return R::truthy(R::at(details, QLatin1String(name))); };
    const auto counted = [&](const QString &metric) {
        // The number goes to perUnit() in its printed form, which is what that function compares
        // with "1", so one node reads "1 node" and four read "4 nodes" for the unit "nodes".
        const QString value = R::shown(r.metric(metric));
        return value + QLatin1Char(' ') + R::perUnit(value, r.units(metric));
    };
    const auto binary = [&](const QString &metric) {
        const double value = r.metric(metric).toDouble();
        // The printed figure is divided by the same binary factor that picks the prefix, and shown
        // without decimals: 137438953472 bytes becomes 137438953472 / 1073741824 = 128 and "128
        // GiB".
        return R::fixed(value / R::factor(value, true).factor, 0) + QLatin1Char(' ')
            + R::scaledUnits(value, true, r.units(metric));
    };
    const QString gpus = QStringLiteral("applicationDetails.gpusPerNode.plain");
    const QString gpusText = R::shown(r.metric(gpus)) + QLatin1Char(' ') + r.units(gpus)
        + QStringLiteral(" per node available");
    if (id == QLatin1String("applicationDetails.exeName")) {
        // The name stands in for the command line, so it is left out when there is one. The empty
        // result makes plainText() drop the row.
        if (!R::at(details, QStringLiteral("commandLine")).toString().trimmed().isEmpty())
            return QString();
        return R::collapsed(R::at(details, QStringLiteral("exeName")).toString());
    }
    if (id == QLatin1String("applicationDetails.nodes.plain")) {
        if (!flag("nodes.plain"))
            return QString();
        QString text = counted(id);
        const double physical = R::at(details, QStringLiteral("physicalCoresPerNode")).toDouble();
        const double logical = R::at(details, QStringLiteral("logicalCoresPerNode")).toDouble();
        // The number of cores is given only when both counts are known and positive. If not, the
        // GPUs get brackets of their own; if so, they join the same brackets after a comma. With
        // neither, the text is just the count of nodes.
        if (physical > 0 && logical > 0)
            text += QStringLiteral(" (%1 physical, %2 logical cores per node%3)")
                        .arg(R::shown(R::at(details, QStringLiteral("physicalCoresPerNode"))),
                             R::shown(R::at(details, QStringLiteral("logicalCoresPerNode"))),
                             flag("hasGpu") ? QStringLiteral(", ") + gpusText : QString());
        else if (flag("hasGpu"))
            text += QStringLiteral(" (") + gpusText + QLatin1Char(')');
        return R::condensed(text);
    }
    if (id == QLatin1String("applicationDetails.hostMemory.plain")) {
        if (!R::truthy(r.metric(id)))
            return QString();
        QString text = binary(id) + QStringLiteral(" per node");
        if (flag("hasGpu"))
            text += QStringLiteral(", ")
                + binary(QStringLiteral("applicationDetails.hostGpuMemory.plain"))
                + QStringLiteral(" per GPU");
        return R::condensed(text);
    }
    if (id == QLatin1String("applicationDetails.processes.plain")) {
        if (!flag("processes"))
            return QString();
        QString text = counted(id);
        if (flag("isOpenMp"))
            text += QStringLiteral(", OMP_NUM_THREADS was ")
                + R::shown(R::at(details, QStringLiteral("ompNumThreads")));
        return R::condensed(text);
    }
    if (id == QLatin1String("applicationDetails.time.plain")) {
        if (!flag("time"))
            return QString();
        QString text = counted(id);
        const double seconds = r.metric(id).toDouble();
        // Exactly 60 seconds gets no note. From just above that, the minutes are rounded to a
        // whole number, so 61 s reads "(about 1 minute)", with the unit matched to the rounded
        // figure.
        if (seconds > 60) {
            const QString minutes = R::fixed(seconds / 60, 0);
            text += QStringLiteral(" (about %1 %2)")
                        .arg(minutes, R::perUnit(minutes, QStringLiteral("minutes")));
        }
        return R::condensed(text);
    }
    // The remaining rows use their id itself as a path into the report data and do not go through
    // the metric table as metric() does, so the value is neither unwrapped nor checked for its
    // type.
    return R::collapsed(R::shown(r.data(id)));
}

// The extra figure of a row, "(26.0s)", unless a text.
QString extraFigure(const PlainReport &r, const QJsonObject &row, bool unlessText)
{
    const QString extra = row[QLatin1String("extraMetricId")].toString();
    if (extra.isEmpty() || (unlessText && r.isText(extra)))
        return QString();
    // A figure that is missing or not a number is written as 0.0. The empty results above are
    // padded by the callers to the same 11 columns, which keeps the bars in line for rows without
    // a second figure.
    return QLatin1Char('(') + R::fixed(R::number(r.metric(extra)).value_or(0), 1) + r.units(extra)
        + QLatin1Char(')');
}

// The text output written directly: the header rows, the summary with its
// bars and each subsection's figures, advice and error.
QString plainText(const PlainReport &r)
{
    const QJsonObject &root = r.root();
    const QJsonObject summary = root[QLatin1String("summaryData")].toObject();
    QString text;
    for (const QJsonValue &row : root[QLatin1String("headerData")].toArray()) {
        if (!r.shows(row.toObject()))
            continue;
        // The test for an empty value comes after the conversion to text, so a row whose markup
        // leaves nothing to read is dropped along with its caption.
        const QString value = R::htmlToText(headerValue(r, row.toObject())).trimmed();
        if (!value.isEmpty())
            text += R::padRight(row[QLatin1String("caption")].toString() + QLatin1Char(':'), 15)
                + QLatin1Char(' ') + value + QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    const QString heading = r.snippet(summary[QLatin1String("headingHtmlTemplate")]).trimmed();
    if (!heading.isEmpty())
        text += heading + QLatin1Char('\n');
    for (const QJsonValue &entry : summary[QLatin1String("rows")].toArray()) {
        const QJsonObject row = entry.toObject();
        const QJsonValue value = r.metric(row[QLatin1String("metricId")].toString());
        // Rows marked for machines only are left out here and in plainSummary(), while plainCsv()
        // lists them. A value of 0 passes empty() and gets its line.
        if (!r.shows(row) || R::truthy(row[QLatin1String("machineReadableOnly")])
            || R::empty(value))
            continue;
        // Fixed columns: 42 for the heading, 8 for the share, 11 for the second figure, then the
        // bar. A row at 30.0 shows "30.0%" flush right in its 8 columns and ends in "|===|".
        text += R::padRight(row[QLatin1String("heading")].toString() + QLatin1Char(':'), 42)
            + R::padLeft(R::percent(value) + QLatin1Char('%'), 8)
            + R::padLeft(extraFigure(r, row, false), 11) + QLatin1Char(' ') + R::bar(value)
            + QLatin1Char('\n');
    }
    // The line feed is added before the left trim on purpose. With an empty footer the text is
    // just that line feed, the trim removes it, and no blank line is left behind; the advice below
    // works the same way.
    text += R::trimmedLeft(r.snippet(summary[QLatin1String("footerHtmlTemplate")])
                           + QLatin1Char('\n'));
    text += R::trimmedLeft(r.snippet(summary[QLatin1String("adviceHtmlTemplate")])
                           + QLatin1Char('\n'));
    text += QLatin1Char('\n');
    for (const QJsonValue &value : root[QLatin1String("subsections")].toArray()) {
        const QJsonObject sub = value.toObject();
        if (!r.shows(sub))
            continue;
        text += sub[QLatin1String("heading")].toString() + QLatin1String(":\n");
        const QString description
            = r.snippet(sub[QLatin1String("descriptionHtmlTemplate")]).trimmed();
        if (!description.isEmpty())
            text += description + QLatin1Char('\n');
        for (const QJsonValue &item : sub[QLatin1String("metrics")].toArray()) {
            const QJsonObject entry = item.toObject();
            const QString kind = entry[QLatin1String("template")].toString();
            // An entry without a template has no form in the text output and is passed over,
            // though plainCsv() still writes a row for it. A kind other than the two handled below
            // adds nothing either.
            if (kind.isEmpty() || !r.shows(entry))
                continue;
            const QString id = entry[QLatin1String("metricId")].toString();
            const QJsonValue mean = r.mean(id);
            // The name is escaped before it is padded and cut, so an apostrophe takes the six
            // columns of its entity out of the 42.
            const QString name = R::padRight(R::escaped(r.entryName(entry)) + QLatin1Char(':'), 42);
            if (kind == QLatin1String("percentageTemplate")) {
                text += name;
                // Trimmed because percent() ends this text with a blank. Testing it here keeps a
                // percent sign and a bar from being put after the words.
                if (R::percent(mean).trimmed() == QLatin1String("not supported"))
                    text += QLatin1String("not supported");
                else
                    text += R::padLeft(R::percent(mean) + QLatin1Char('%'), 8)
                        + R::padLeft(extraFigure(r, entry, true), 11) + QLatin1Char(' ')
                        + R::bar(mean);
                text += QLatin1Char('\n');
            } else if (kind == QLatin1String("numberTemplate")) {
                text += name;
                if (R::figure(mean).trimmed() == QLatin1String("not supported")) {
                    text += QLatin1String("not supported");
                } else {
                    // The entry decides between steps of 1024 and 1000. A mean of 2048 in "bytes"
                    // is "2.00 kiB" with the flag set and "2.05 kB" without it.
                    const bool binary = R::truthy(entry[QLatin1String("useIEC")]);
                    const double n = mean.toDouble();
                    text += R::padLeft(R::figure(n / R::factor(n, binary).factor), 8)
                        + QLatin1Char(' ') + R::scaledUnits(n, binary, r.units(id));
                }
                text += QLatin1Char('\n');
            }
        }
        for (const QJsonValue &advice : array(sub[QLatin1String("adviceHtmlTemplate")])) {
            const QString line = r.snippet(advice).trimmed();
            if (!line.isEmpty())
                text += line + QLatin1Char('\n');
        }
        const QString error = r.snippet(sub[QLatin1String("errorHtmlTemplate")]).trimmed();
        if (!error.isEmpty())
            text += error + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    return text;
}

// A metric's value as a CSV cell: a statistic's mean, or the value.
QString csvValue(const PlainReport &r, const QString &id)
{
    const QJsonValue value = r.metric(id);
    // Separates false from nothing: empty() holds for both, but a flag that is off is written as
    // "false", while a missing value leaves the cell blank.
    if (R::empty(value))
        return value.isBool() ? QStringLiteral("false") : QString();
    const QJsonValue mean = R::at(value, QStringLiteral("mean"));
    // For a plain number or text the look-up of "mean" gives Undefined, and the value itself is
    // written. A mean of 0 is not empty and is written as 0.
    return R::shown(R::empty(mean) ? value : mean);
}

QString unitsSuffix(const PlainReport &r, const QString &id)
{
    const QString units = r.units(id);
    return units.isEmpty() ? QString() : QStringLiteral(" (") + units + QLatin1Char(')');
}

// The CSV output written directly: a name and a value per header row, the
// bound, each summary row, the overview advice and each subsection's
// figures, advice and error.
QString plainCsv(const PlainReport &r)
{
    const QJsonObject &root = r.root();
    const QJsonObject summary = root[QLatin1String("summaryData")].toObject();
    // Quotes the name but writes the value as given, so callers have to pass the value through
    // csvField() themselves. Doing it in both places would quote it twice.
    const auto line = [](QString &text, const QString &name, const QString &value) {
        text += R::csvField(name) + QLatin1Char(',') + value + QLatin1Char('\n');
    };
    QString text = QStringLiteral("Name,Value\n");
    for (const QJsonValue &value : root[QLatin1String("headerData")].toArray()) {
        const QJsonObject row = value.toObject();
        if (!r.shows(row) || R::truthy(row[QLatin1String("csvHidden")]))
            continue;
        const QString id = row[QLatin1String("metricId")].toString();
        line(text, row[QLatin1String("caption")].toString() + unitsSuffix(r, id),
             R::csvField(csvValue(r, id)));
    }
    // The bound is taken by its data path and not through a metric id, and its two line feeds
    // close the block of header rows with a blank line.
    text += QStringLiteral("Bound,")
        + R::csvField(R::shown(r.data(QStringLiteral("overview.bound1.long"))))
        + QLatin1String("\n\n");
    for (const QJsonValue &value : summary[QLatin1String("rows")].toArray()) {
        const QJsonObject row = value.toObject();
        if (!r.shows(row))
            continue;
        const QString id = row[QLatin1String("metricId")].toString();
        const QString heading = row[QLatin1String("heading")].toString();
        // The heading has its blanks tidied only when a unit follows it. Without one it goes out
        // exactly as the report has it.
        line(text, r.units(id).isEmpty() ? heading : R::condensed(heading) + unitsSuffix(r, id),
             R::csvField(csvValue(r, id)));
    }
    line(text, QStringLiteral("Overview advice"),
         R::csvField(r.snippet(summary[QLatin1String("adviceHtmlTemplate")])));
    text += QLatin1Char('\n');
    for (const QJsonValue &value : root[QLatin1String("subsections")].toArray()) {
        const QJsonObject sub = value.toObject();
        if (!r.shows(sub))
            continue;
        const QString heading = sub[QLatin1String("heading")].toString();
        for (const QJsonValue &item : sub[QLatin1String("metrics")].toArray()) {
            const QJsonObject entry = item.toObject();
            if (!r.shows(entry))
                continue;
            const QString id = entry[QLatin1String("metricId")].toString();
            line(text,
                 heading + QLatin1Char(' ')
                     + (id.isEmpty() ? QString() : r.entryName(entry) + unitsSuffix(r, id)),
                 id.isEmpty() ? QString() : R::csvField(csvValue(r, id)));
        }
        int n = 0;
        for (const QJsonValue &advice : array(sub[QLatin1String("adviceHtmlTemplate")])) {
            // The counter moves on for an empty advice too, so the number tells the position in
            // the list and does not close up over gaps. The error row after the loop is likewise
            // written even when there is no error.
            const QString said = r.snippet(advice);
            line(text, heading + QStringLiteral(" Advice ") + QString::number(++n),
                 said.isEmpty() ? QString() : R::csvField(said));
        }
        line(text, heading + QStringLiteral(" Error"),
             R::csvField(r.snippet(sub[QLatin1String("errorHtmlTemplate")])));
        text += QLatin1Char('\n');
    }
    return text;
}

// The command line's summary written directly: the time and peak memory,
// and the summary rows with their bars.
QString plainSummary(const PlainReport &r)
{
    const QJsonObject &root = r.root();
    const QJsonObject summary = root[QLatin1String("summaryData")].toObject();
    QString text = QStringLiteral("Tavrel LUM profiling summary\n============================\n\n");
    if (R::truthy(r.data(QStringLiteral("applicationDetails")))) {
        const QString time = QStringLiteral("applicationDetails.time.plain");
        // The line needs both a time other than 0 and a unit. The remark on MPI depends in turn on
        // the MPI share being there and not 0.
        if (R::truthy(r.metric(time)) && !r.units(time).isEmpty()) {
            text += R::padRight(QStringLiteral("Profiling time:"), 20) + QLatin1Char(' ')
                + R::shown(r.metric(time)) + QLatin1Char(' ') + r.units(time);
            if (R::truthy(r.metric(QStringLiteral("overview.mpi.percent"))))
                text += QStringLiteral(" (between MPI init and finalize)");
            text += QLatin1Char('\n');
        }
    }
    if (R::truthy(r.data(QStringLiteral("memory")))) {
        const QString id = QStringLiteral("memory.peak");
        const QJsonValue peak = r.metric(id);
        if (!R::empty(peak) && !r.units(id).isEmpty()) {
            // The peak is printed twice, in full and then scaled in steps of 1024: 3221225472
            // bytes is followed by "(~3.00 GiB)". The same n goes to factor() and scaledUnits(),
            // so figure and prefix match.
            const double n = R::number(peak).value_or(0);
            text += QStringLiteral("Peak process memory: ") + R::shown(peak) + QLatin1Char(' ')
                + r.units(id) + QStringLiteral(" (~") + R::figure(n / R::factor(n, true).factor)
                + QLatin1Char(' ') + R::scaledUnits(n, true, r.units(id)) + QStringLiteral(")\n");
        }
    }
    text += QLatin1Char('\n');
    for (const QJsonValue &entry : summary[QLatin1String("rows")].toArray()) {
        const QJsonObject row = entry.toObject();
        const QJsonValue value = r.metric(row[QLatin1String("metricId")].toString());
        if (!r.shows(row) || R::truthy(row[QLatin1String("machineReadableOnly")])
            || R::empty(value))
            continue;
        // Narrower than the text output, with 21 columns for the heading and 6 for the share,
        // where "61.2%" takes five. A second figure that is a text is left blank here, whereas
        // plainText() formats it as a number.
        text += R::padRight(row[QLatin1String("heading")].toString() + QLatin1Char(':'), 21)
            + R::padLeft(R::percent(value) + QLatin1Char('%'), 6)
            + R::padLeft(extraFigure(r, row, true), 11) + QLatin1Char(' ') + R::bar(value)
            + QLatin1Char('\n');
    }
    if (R::truthy(r.data(QStringLiteral("applicationDetails.isMultithreaded"))))
        text += QStringLiteral("  (based on time on the main thread)\n");
    if (R::truthy(r.data(QStringLiteral("applicationDetails.hasThreadAffinityAdvisorEnabled")))
        && R::truthy(r.data(QStringLiteral("taa")))) {
        // The blank line hangs on the first advice alone, while the lines below are written for
        // whichever advice has text.
        if (!r.data(QStringLiteral("taa.advice1")).toString().trimmed().isEmpty())
            text += QLatin1Char('\n');
        for (const QJsonValue &advice : array(summary[QLatin1String("taaAdviceHtmlTemplate")])) {
            const QString line = r.snippet(advice).trimmed();
            if (!line.isEmpty())
                text += line + QLatin1Char('\n');
        }
    }
    return text;
}

// A file of the report's resources as the page takes it: up to a NUL byte,
// in the given encoding.
QString resourceText(const QString &path, bool local = false)
{
    QFile file(path);
    // Text mode turns line ends of CR LF into a single LF. The local variant reads the bytes
    // untranslated and decodes them with the system's encoding instead of UTF-8.
    const QIODevice::OpenMode mode
        = local ? QIODevice::ReadOnly : QIODevice::ReadOnly | QIODevice::Text;
    if (!file.open(mode))
        return QString();
    QByteArray bytes = file.readAll();
    if (local)
        return QString::fromLocal8Bit(bytes);
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// The page's head with its style sheet and scripts written into it.
QString inlinedHead(const QString &head, const QString &directory)
{
    // The work goes line by line and tests how a line starts, so a tag has to open its line
    // without indentation to be recognised. Other lines pass through unchanged.
    QStringList lines = head.split(QLatin1Char('\n'));
    // Takes an attribute out of the tag and returns its value. The start is found by skipping a
    // blank, the name, "=" and a quote, hence the 3, and the removal runs from that blank to the
    // closing quote: <script src="a.js"> becomes <script> and gives a.js.
    const auto cut = [](QString &line, const QString &attribute) {
        const int at = line.indexOf(QLatin1Char(' ') + attribute + QLatin1String("=\""));
        if (at < 0)
            return QString();
        const int start = at + attribute.size() + 3;
        const int end = line.indexOf(QLatin1Char('"'), start);
        const QString value = line.mid(start, end - start);
        line.remove(at, end + 1 - at);
        return value;
    };
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("<script"))) {
            const QString source = cut(line, QStringLiteral("src"));
            // A script without a source already holds its code and is left as it is. The directory
            // is put straight before the name, so it has to end in a slash.
            if (!source.isEmpty())
                line.replace(QLatin1String("></script>"),
                             QLatin1Char('>') + resourceText(directory + source, true)
                                 + QLatin1String("</script>"));
        } else if (line.startsWith(QLatin1String("<link"))
                   && line.contains(QLatin1String(" rel=\"stylesheet\""))) {
            line.remove(QStringLiteral(" rel=\"stylesheet\""));
            const QString sheet = cut(line, QStringLiteral("href"));
            // By now both attributes are gone, and mid() takes what stands between the first five
            // characters and the closing bracket, so other attributes carry over to the new tag.
            // With none left, "<link>" has 6 characters, nothing is kept, and "<style>" results.
            line = QStringLiteral("<style") + line.mid(5, line.size() - 6) + QLatin1Char('>')
                + resourceText(directory + sheet, true) + QStringLiteral("</style>");
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The HTML page written directly: the engine's page template with its
// head (the style sheet and scripts inlined), the report data, the engine's
// and the report's scripts and each of the report's templates filled in
// where the template places them.
QByteArray plainPage(const QJsonObject &root)
{
    const QString directory = QStringLiteral(":yardstick/custom/");
    QString layout = resourceText(QStringLiteral(":/report-engine-template.html"));
    // The literal texts of its two trimmed expressions stand as they are.
    for (int at; (at = layout.indexOf(QLatin1String("{{{trim \""))) >= 0;) {
        // The end is removed before the beginning, because taking out the first 9 characters would
        // shift the position already found for the end. The loop stops when no such opening is
        // left.
        const int end = layout.indexOf(QLatin1String("\"}}}"), at);
        layout.remove(end, 4);
        layout.remove(at, 9);
    }
    const QString each = QStringLiteral("{{#each %1}}");
    const QString done = QStringLiteral("{{/each}}");
    QString page;
    // The place in the layout reached so far. Both helpers below read from it and move it forward,
    // so the marks have to be asked for in the order in which the template has them: head, data,
    // scripts, templates, root name.
    int at = 0;
    // The text up to the mark, and past it.
    const auto upTo = [&](const QString &mark) {
        const int next = layout.indexOf(mark, at);
        page += layout.midRef(at, next - at);
        at = next + mark.size();
    };
    const auto block = [&](const QString &name) {
        upTo(each.arg(name) + QLatin1Char('\n'));
        const int end = layout.indexOf(done + QLatin1Char('\n'), at);
        const QString body = layout.mid(at, end - at);
        // The body handed back is the text between the two block marks, and the one extra
        // character skipped is the line feed after the closing mark, so the marks leave no empty
        // lines in the page.
        at = end + done.size() + 1;
        return body;
    };
    QString body = block(QStringLiteral("head"));
    page += QString(body).replace(
        QLatin1String("{{{this}}}"),
        inlinedHead(resourceText(directory + QStringLiteral("header.html")), directory));
    QString json = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // In JSON this character can occur only inside a string, where the escape reads back as the
    // same character. The data stays equal, and a text such as "</script>" in it cannot end the
    // element early.
    json.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    upTo(QStringLiteral("{{{json}}}"));
    page += json;
    body = block(QStringLiteral("scripts"));
    for (const char *script :
         {":/handlebars.min-v4.7.9.js", ":/htmlparser.min.js", ":/zorvane.min.js",
          ":/report-engine.min.js", ":yardstick/custom/yardsticks.min.js"})
        page += QString(body).replace(QLatin1String("{{{this}}}"),
                                      resourceText(QLatin1String(script)));
    upTo(each.arg(QStringLiteral("partials")) + each.arg(QStringLiteral("this")));
    // The block is two loops, one inside the other, so it ends at two closing marks in a row, and
    // both lengths are skipped below.
    const int end = layout.indexOf(done + done, at);
    body = layout.mid(at, end - at);
    at = end + 2 * done.size();
    // The report's templates by kind and name, as the engine keeps them.
    QMap<QString, QMap<QString, QString>> templates;
    const QDir resources(directory);
    for (const QFileInfo &file :
         resources.entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.txt")})) {
        // The head page is already in place at the top, so it is not a template. Names end at the
        // first dot, and the kind keeps a .txt and an .html file of the same name apart. The maps
        // are sorted, so the order written does not depend on how the directory is listed.
        if (file.fileName() != QLatin1String("header.html"))
            templates[file.suffix() == QLatin1String("txt") ? QStringLiteral("text")
                                                            : QStringLiteral("html")]
                     [file.fileName().section(QLatin1Char('.'), 0, 0)]
                = resourceText(file.filePath());
    }
    for (auto kind = templates.cbegin(); kind != templates.cend(); ++kind) {
        const QString type = kind.key() == QLatin1String("html") ? QStringLiteral("text/html")
                                                                 : QStringLiteral("text/plain");
        for (auto source = kind->cbegin(); source != kind->cend(); ++source)
            page += QString(body)
                        .replace(QLatin1String("{{@key}}"), source.key())
                        .replace(QLatin1String("{{formatToMimeType @../key}}"), type)
                        .replace(QLatin1String("{{{this}}}"), source.value());
    }
    upTo(QStringLiteral("{{{rootTemplateName}}}"));
    page += QLatin1String("html_template");
    page += layout.midRef(at);
    return page.toLocal8Bit();
}

// The five outputs written directly, as one run of the program writes
// them; their sizes.
struct PlainOutputs
{
    // Bytes after encoding, so that they compare directly with the sizes of what the program
    // writes.
    qint64 text = 0, page = 0, csv = 0, json = 0, summary = 0;
    qint64 total() const { return text + page + csv + json + summary; }
};
PlainOutputs writeAllFive(const QJsonObject &root)
{
    const PlainReport report(root);
    PlainOutputs sizes;
    sizes.text = plainText(report).toLocal8Bit().size();
    sizes.page = plainPage(root).size();
    sizes.csv = plainCsv(report).toLocal8Bit().size();
    sizes.json = QJsonDocument(root).toJson(QJsonDocument::Indented).size();
    sizes.summary = plainSummary(report).toLocal8Bit().size();
    return sizes;
}

// The whole path: the definition loaded, the report made from it, filled,
// prepared and written.
double writeMs(int rounds, std::initializer_list<YardstickType> types, qint64 *bytes)
{
    // Making and filling the report is inside the timed body on purpose, so its cost is part of
    // each result. The report is used without a test for null, which relies on main() having made
    // one and stopped if that failed.
    return fastestMs(rounds, [&] {
        std::unique_ptr<yardstick> report = filledReport();
        // Has to come before the first output, since the writing below works from what this
        // prepares. One call serves all the types asked for, so five outputs cost one preparation.
        report->prepareCachedInfo();
        qint64 total = 0;
        for (YardstickType type : types) {
            QByteArray out;
            report->generateAndWriteUsingCachedInfo(out, type);
            total += out.size();
        }
        *bytes = total;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argument(argc, argv, 1, 5);
    const int snippets = argument(argc, argv, 2, 10) * 1000;

    // The installed report files as they stand in the tree beside this file
    // (named from the build directory, the parent of the program's).
    ZorvaneGlobalsFixture globals;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    // A relative source name is resolved against the build directory, while an absolute one makes
    // QFileInfo ignore that directory, so both ways of building find the tree.
    const QString installed = QFileInfo(build, QString::fromUtf8(__FILE__))
                                  .dir()
                                  .filePath(QStringLiteral("../resources/yardsticks/templates"));
    // Done before the first report is made, so that a value inherited from the shell is not seen
    // while the reports are loaded.
    qunsetenv("STRIX_PARTIAL_REPORT_SOURCE");
    // The copy has to be in place before filledReport() is first called, as the loader reads the
    // installed files. Exit code 2 stands for a failed setup, 1 for a report that cannot be made.
    if (!globals.isValid()
        || !copyTree(installed, gauge::DefaultMetrics::reportDefinitionTemplateDir())) {
        std::printf("the installed report files are not at %s\n", qPrintable(installed));
        return 2;
    }

    // This one report is kept for the whole run: it shows that making and preparing works before
    // anything is timed, supplies the data for the peers, and is written again for the comparison
    // of outputs.
    std::unique_ptr<yardstick> probe = filledReport();
    if (!probe || probe->prepareCachedInfo() != 0) {
        std::printf("the report cannot be prepared: %s\n", probe ? probe->getErrorMessage() : "");
        return 1;
    }
    QByteArray json;
    probe->generateAndWriteUsingCachedInfo(json, YardstickJson);
    // The peers work from the program's own JSON output, so both sides have the same figures.
    // Parsing it lies outside the timed parts, so the peers' times cover reading the definition
    // and formatting, not gathering the data.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    {
        const gauge::ReportDefinition definition = probe->definition();
        std::printf("report \"%s\": %d metrics, %d summary entries, %d subsections, %d values\n",
                    qPrintable(definition.reportName()),
                    int(definition.getMetricDefinitionList().size()),
                    int(definition.getSummaryDefinition().entries.size()),
                    int(definition.getSubsectionList().size()),
                    int(probe->metricValues().getDefinitions().size()));
    }

    // Plain peers, each after a plain read of the installed definition and
    // each writing what the program writes: the text output, the whole
    // page, and the five outputs in one run.
    const QString definitionFile = gauge::DefaultMetrics::reportDefinitionFilePath();
    const double textPeer = fastestMs(rounds, [&] {
        sink = definitionPass(definitionFile) + plainText(PlainReport(root)).size();
    });
    const double pagePeer = fastestMs(
        rounds, [&] { sink = definitionPass(definitionFile) + plainPage(root).size(); });
    PlainOutputs peerSizes;
    const double allFivePeer = fastestMs(rounds, [&] {
        sink = definitionPass(definitionFile);
        // Overwritten in each round with the same sizes and kept for the last line about the five
        // outputs.
        peerSizes = writeAllFive(root);
    });

    // Each output of the program beside the peer's, so that a reader sees
    // that both write the same.
    {
        const PlainReport plain(root);
        const std::pair<YardstickType, QByteArray> outputs[]
            = {{YardstickText, plainText(plain).toLocal8Bit()},
               {YardstickHtml, plainPage(root)},
               {YardstickCsv, plainCsv(plain).toLocal8Bit()},
               {YardstickJson, QJsonDocument(root).toJson(QJsonDocument::Indented)},
               {YardstickCommandLineSummary, plainSummary(plain).toLocal8Bit()}};
        const char *names[] = {"text", "HTML", "CSV", "JSON", "command-line summary"};
        // The name is looked up by the number of the output type, so the list of names depends on
        // the enumeration's order. The comparison is byte for byte, and a difference is only
        // printed: the run goes on and still ends with 0.
        for (const auto &[type, peer] : outputs) {
            QByteArray written;
            probe->generateAndWriteUsingCachedInfo(written, type);
            std::printf("%-34s %9d bytes  peer %9d bytes  %s\n",
                        qPrintable(QStringLiteral("%1 output").arg(QLatin1String(names[type]))),
                        int(written.size()), int(peer.size()),
                        written == peer ? "the same" : "DIFFERENT");
        }
    }

    qint64 bytes = 0;
    // The first output of a process also compiles its templates.
    report("text, first in the process", writeMs(1, {YardstickText}, &bytes), textPeer, 150);
    report("text", writeMs(rounds, {YardstickText}, &bytes), textPeer, 150);
    const double html = writeMs(rounds, {YardstickHtml}, &bytes);
    report("HTML", html, pagePeer, 300);
    // Printed before the next measurement, because each call of writeMs() overwrites the byte
    // count with the size of its own outputs.
    std::printf("%-34s %9.0f kB  goal %8d kB\n", "HTML size", bytes / 1024.0, 1024);
    report("all five outputs",
           writeMs(rounds,
                   {YardstickText, YardstickHtml, YardstickCsv, YardstickJson,
                    YardstickCommandLineSummary},
                   &bytes),
           allFivePeer, 1000);
    std::printf("%-34s %9d bytes  peer %9d bytes\n", "all five outputs' size", int(bytes),
                int(peerSizes.total()));

    // About a megabyte of page: the report page's head, with its seven
    // references to the resources, and a long body.
    QString page = QStringLiteral("<!DOCTYPE HTML><html><head>");
    {
        QFile head(":/yardstick/custom/header.html");
        head.open(QIODevice::ReadOnly);
        page += QString::fromUtf8(head.readAll());
    }
    page += QStringLiteral("</head><body>");
    // Each paragraph carries the length reached so far, so no two are alike. The last one
    // overshoots the limit a little, which is why the times below are divided by the real size and
    // not by 1.
    while (page.size() < 1024 * 1024)
        page += QStringLiteral("<p class=\"x\">text of the page, with <b>some</b> markup %1</p>\n")
                    .arg(page.size());
    page += QStringLiteral("</body></html>");
    const QString directory = QStringLiteral(":yardstick/custom");
    const double megabytes = page.size() / (1024.0 * 1024.0);
    const double embed
        = fastestMs(rounds, [&] { sink = gauge::embedResources(page, directory).size(); });
    const double embedPeer = fastestMs(rounds, [&] {
        // A fresh copy per round, since the replacement alters the text and a second round would
        // otherwise find nothing to replace.
        QString copy = page;
        copy.replace(QLatin1String("src=\"radar-chart.min.js\""), QLatin1String("src=\"r.js\""));
        sink = copy.size();
    });
    report("resources inlined, per MB", embed / megabytes, embedPeer / megabytes, 30);

    const QString snippet
        = QStringLiteral("Your program spends <b>80%</b> of its time in "
                         "<span class=\"comms\">MPI</span>; see <em>collectives</em>.");
    const double checks = fastestMs(rounds, [&] {
        long valid = 0;
        // Counts the accepted snippets so that the outcome of each check is used and the loop
        // cannot be optimised away.
        for (int i = 0; i < snippets; ++i)
            valid += gauge::validateHtmlSnippet(snippet, gauge::HtmlToTextOptions()) ? 1 : 0;
        sink = valid;
    });
    // XML needs a single root element. Without it the reader would stop with an error at the
    // leading text, and the peer would be timed on almost no work.
    const QString wrapped = QStringLiteral("<html>") + snippet + QStringLiteral("</html>");
    const double readPeer = fastestMs(rounds, [&] {
        long tokens = 0;
        for (int i = 0; i < snippets; ++i) {
            QXmlStreamReader reader(wrapped);
            while (!reader.atEnd())
                tokens += reader.readNext();
        }
        sink = tokens;
    });
    // Scaled to 10,000 checks whatever number was asked for, so that the goal still applies: a run
    // of 20,000 that takes 400 ms is reported as 200 ms.
    report("snippet checks (10,000)", checks * 10000.0 / snippets, readPeer * 10000.0 / snippets,
           500);
    return 0;
}
