/*
 * Gathers the distinct values of one variable, together with its statistics and value ranges, and
 * reads, writes, merges and compares them. addValue sorts values into two stores: scalars in a
 * table keyed by text, aggregates (values with a nested list) in a plain list. On merging, scalars
 * of equal text become one value with united holders, while aggregates are only appended. Ranks or
 * threads are put on the values before merging, and the range methods spread the values over a
 * fixed number of buckets.
 */
#include "variable.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/response.h"
#include "debugger/values/elementtext.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variablesresponse.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString VARIABLE = QStringLiteral("variable");
const QString VALUE = QStringLiteral("value");
const QString POINTER_VALUE = QStringLiteral("pointer_value");
const QString NAME_ELEMENT = QStringLiteral("name");
const QString TAG = QStringLiteral("tag");
const QString CHANGED = QStringLiteral("changed");
const QString NOT_EQUAL = QStringLiteral("not_equal");
const QString STATISTICS_ELEMENT = QStringLiteral("statistics");
const QString RANGES_ELEMENT = QStringLiteral("ranges");
const QString YES = QStringLiteral("yes");

} // namespace

// Stands in for the text of an aggregate whose members have been dropped.
const QString Variable::AggregateValue = QStringLiteral("<aggregate value>");

Variable::Variable() = default;

Variable::Variable(const QString &name, int tag, const QString &text, VariablesResponse *nested,
                   const QString &type, const QString &rttiType, LanguageTag language,
                   PointerLocation::Enum location)
    : m_name(name)
    , m_tag(tag)
{
    // Every kind but NotPointer, Invalid included, makes a PointerValue and so a different element
    // when written. The nested list, if there is one, sends the value to the aggregates.
    if (location == PointerLocation::NotPointer)
        addValue(std::make_unique<Value>(text, nested, type, rttiType, language));
    else
        addValue(std::make_unique<PointerValue>(location, text, nested, type, rttiType, language));
}

Variable::Variable(const Variable &other)
    : m_name(other.m_name)
    , m_tag(other.m_tag)
    , m_valueRanges(other.m_valueRanges)
    , m_changed(other.m_changed)
    , m_notEqual(other.m_notEqual)
{
    if (other.m_statistics)
        m_statistics = std::make_unique<StatisticsResponse>(*other.m_statistics);
    // The entries arrive in key order, so inserting at the end needs no search. clone() keeps the
    // class of each value.
    for (const auto &entry : other.m_scalarValues)
        m_scalarValues.emplace_hint(m_scalarValues.end(), entry.first, entry.second->clone());
    m_aggregateValues.reserve(other.m_aggregateValues.size());
    for (const auto &value : other.m_aggregateValues)
        m_aggregateValues.emplace_back(value->clone());
}

Variable::~Variable()
{
    clearValuesAndStatistics();
}

void Variable::clear()
{
    clearValuesAndStatistics();
    m_name = QString();
    m_tag = 0;
}

void Variable::clearValues()
{
    m_scalarValues.clear();
    m_aggregateValues.clear();
}

void Variable::clearValuesAndStatistics()
{
    clearValues();
    m_statistics.reset();
    // Empties the buckets, so every method that indexes them calls ensureBuckets first.
    m_valueRanges.ranges.clear();
}

void Variable::setStatistics(std::unique_ptr<StatisticsResponse> statistics)
{
    m_statistics = std::move(statistics);
}

void Variable::addValue(std::unique_ptr<Value> value)
{
    if (!value)
        return;
    // The store is chosen once, by whether there is a nested list now. Aggregates are not
    // compared, so two with the same text both stay.
    if (value->hasNested()) {
        m_aggregateValues.push_back(std::move(value));
    } else {
        const QString key = value->text();
        // A second scalar with the same text replaces the first along with its ranks and count;
        // only merge combines holders. The key is a copy, so the text of a stored scalar must not
        // be changed.
        m_scalarValues[key] = std::move(value);
    }
}

// The first scalar in table order, not the one added first, and an aggregate only if there are no
// scalars. The variable keeps ownership, and null means it has no values.
Value *Variable::firstValue() const
{
    if (!m_scalarValues.empty())
        return m_scalarValues.begin()->second.get();
    if (!m_aggregateValues.empty())
        return m_aggregateValues.front().get();
    return nullptr;
}

void Variable::writeXml(QXmlStreamWriter &writer, bool omitName) const
{
    writer.writeStartElement(VARIABLE);
    // Attributes have to be written before the first child element.
    if (m_changed)
        writer.writeAttribute(CHANGED, YES);
    if (m_notEqual)
        writer.writeAttribute(NOT_EQUAL, YES);
    if (!omitName)
        writer.writeTextElement(NAME_ELEMENT, m_name);
    // A tag of 0 counts as none and is not written.
    if (m_tag != 0)
        writer.writeTextElement(TAG, QString::number(m_tag));
    for (const auto &entry : m_scalarValues)
        entry.second->writeXml(writer);
    for (const auto &value : m_aggregateValues)
        value->writeXml(writer);
    if (m_statistics) {
        writer.writeStartElement(STATISTICS_ELEMENT);
        m_statistics->writeXml(writer);
        writer.writeEndElement();
    }
    m_valueRanges.writeXml(writer);
    writer.writeEndElement();
}

bool Variable::readXml(QXmlStreamReader &reader, QString *errorText)
{
    return readXml(reader, errorText, 0);
}

// The depth is passed on to the values unchanged, since a value belongs to its variable's level;
// only a variable nested in a value goes one deeper. Values read are added to those already here.
bool Variable::readXml(QXmlStreamReader &reader, QString *errorText, int depth)
{
    // Not held across further reading (see Value::readXml).
    readAttributes(reader.attributes());

    while (Response::readNextStartElement(reader)) {
        const QStringRef name = reader.name();
        if (name == NAME_ELEMENT) {
            m_name = elementText(reader);
        } else if (name == TAG) {
            m_tag = elementText(reader).toInt();
        } else if (name == VALUE || name == POINTER_VALUE) {
            // The element name decides the class, so these names must match what xmlElementName()
            // returns.
            std::unique_ptr<Value> value(name == VALUE ? new Value : new PointerValue);
            if (!value->readXml(reader, errorText, depth))
                return false;
            // Added only after reading, because the store and the key depend on the nested list
            // and the text, which are unknown until then.
            addValue(std::move(value));
        } else if (name == STATISTICS_ELEMENT) {
            auto statistics = std::make_unique<StatisticsResponse>();
            if (!statistics->readXml(reader, errorText))
                return false;
            m_statistics = std::move(statistics);
        } else if (name == RANGES_ELEMENT) {
            m_valueRanges.readXml(reader);
            // The end tag of the ranges has to be passed before the loop looks for the next child.
            // On failure the error check below decides the result.
            if (!Response::readNextEndElement(reader))
                break;
        } else if (!Response::readNextEndElement(reader)) {
            // Nothing else is written here: passed over whole.
            break;
        }
    }
    if (reader.hasError()) {
        if (errorText && errorText->isEmpty())
            *errorText = reader.errorString();
        return false;
    }
    return reader.isEndElement();
}

// An attribute that is absent leaves its flag alone; one with any text other than "yes" clears it.
template<typename Attributes>
void Variable::readAttributes(const Attributes &attributes)
{
    if (attributes.hasAttribute(CHANGED))
        m_changed = attributes.value(CHANGED) == YES;
    if (attributes.hasAttribute(NOT_EQUAL))
        m_notEqual = attributes.value(NOT_EQUAL) == YES;
}

// The children readXml reads, in the plain form; statistics are left to the
// stream reader.
bool Variable::readPlain(PlainMarkupTokens &tokens, int depth)
{
    readAttributes(tokens.plainAttributes());
    for (PlainMarkupTokens::ChildStep step; (step = tokens.nextChild()) != PlainMarkupTokens::ChildStep::End;) {
        if (step == PlainMarkupTokens::ChildStep::Error)
            return false;
        const QStringRef name = tokens.qualifiedName();
        bool ok = true;
        if (name == NAME_ELEMENT) {
            ok = tokens.readElementText(&m_name);
        } else if (name == TAG) {
            QString text;
            ok = tokens.readElementText(&text);
            // Text that is not a number gives tag 0. If reading the text failed, the check below
            // the branches ends the read anyway.
            m_tag = text.toInt();
        } else if (name == VALUE || name == POINTER_VALUE) {
            std::unique_ptr<Value> value(name == VALUE ? new Value : new PointerValue);
            ok = value->readPlain(tokens, depth);
            if (ok)
                addValue(std::move(value));
        } else if (name == RANGES_ELEMENT) {
            // The attributes belong to the start tag, so they are taken before skipElement moves
            // past it.
            m_valueRanges.readAttributes(tokens.plainAttributes());
            ok = tokens.skipElement();
        } else if (name == STATISTICS_ELEMENT) {
            return false;
        } else {
            ok = tokens.skipElement();
        }
        if (!ok)
            return false;
    }
    return true;
}

// Takes in the values, statistics and ranges of the other variable, copying what it keeps so that
// the other stays intact. The name, the tag and the changed and not-equal flags remain this
// variable's own.
bool Variable::merge(const Variable &other)
{
    if (&other == this) {
        // The containers would grow while being walked.
        const Variable copy(other);
        return merge(copy);
    }
    // Appended without a search for equals: 2 aggregates merged with 3 give 5.
    for (const auto &value : other.m_aggregateValues)
        m_aggregateValues.emplace_back(value->clone());
    auto hint = m_scalarValues.begin();
    for (const auto &entry : other.m_scalarValues) {
        // Both tables are sorted: search on from the last match.
        hint = m_scalarValues.lower_bound(entry.first);
        // lower_bound gives either the equal key or the place where the new one belongs, so one
        // search serves both cases. With "1" and "5" here, "3" from the other finds "5" and is
        // inserted before it.
        if (hint != m_scalarValues.end() && hint->first == entry.first)
            hint->second->merge(*entry.second);
        else
            hint = m_scalarValues.emplace_hint(hint, entry.first, entry.second->clone());
    }
    if (other.m_statistics) {
        if (m_statistics)
            m_statistics->merge(nullptr, other.m_statistics.get());
        else
            m_statistics = std::make_unique<StatisticsResponse>(*other.m_statistics);
    }
    m_valueRanges.merge(other.m_valueRanges);
    return true;
}

// For combining the buckets alone; the values and statistics are not touched.
void Variable::mergeRanges(const Variable &other)
{
    m_valueRanges.merge(other.m_valueRanges);
}

void Variable::compareScalarValues(const Variable &other)
{
    // The mark is never cleared here, and a mark on the other side is taken over, so a difference
    // found once survives a chain of comparisons.
    if (m_notEqual)
        return;
    if (other.m_notEqual) {
        m_notEqual = true;
        return;
    }
    // Only the first scalar text of each side takes part; further scalars and all aggregates have
    // no say.
    const QString mine = m_scalarValues.empty() ? QString() : m_scalarValues.begin()->second->text();
    const QString theirs =
            other.m_scalarValues.empty() ? QString() : other.m_scalarValues.begin()->second->text();
    // A missing value counts as an empty text.
    if (mine != theirs)
        m_notEqual = true;
}

// Accepts the C and Fortran spellings in any case. The result is set to 0 even when the text is
// refused, and "false" relies on that 0.
bool Variable::doubleFromBoolString(const QString &text, double *value)
{
    *value = 0;
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String(".true.")) {
        *value = 1;
        return true;
    }
    return lower == QLatin1String("false") || lower == QLatin1String(".false.");
}

// Tries a number, then a hexadecimal address, then a logical. For the address only the part before
// the first blank counts: "0x1f <main>", if not taken as a number, gives 31. Bare hexadecimal
// digits such as "ff" pass as an address too, but "true" and "false" contain other letters and
// reach the last step.
bool Variable::valueTextToDouble(const QString &text, double *value)
{
    if (numbertext::toDouble(text, value))
        return true;
    bool ok = false;
    const int blank = text.indexOf(QLatin1Char(' '));
    const qint64 address = (blank < 0 ? text : text.left(blank)).toLongLong(&ok, 16);
    if (ok) {
        *value = double(address);
        return true;
    }
    // A local, because doubleFromBoolString writes 0 even on failure; this way a refused text does
    // not bring that 0 to the caller.
    double logical = 0;
    if (doubleFromBoolString(text, &logical)) {
        *value = logical;
        return true;
    }
    return false;
}

// The bucket must exist already. The last text written decides: a number clears an earlier error,
// while a text without one sets the error and leaves the old minimum and maximum. Both labels
// become this text, whichever bucket it goes to.
void Variable::setBucketFromText(int bucket, const QString &text)
{
    VariableRange &range = m_valueRanges.ranges[bucket];
    double x = 0;
    if (valueTextToDouble(text, &x)) {
        range.min = x;
        range.max = x;
        range.minMaxSet = true;
        range.errors = false;
    } else {
        range.errors = true;
    }
    m_valueRanges.minLabel = text;
    m_valueRanges.maxLabel = text;
}

// One value, the first, stands for the whole group and fills a single bucket. A bucket number out
// of range is ignored.
void Variable::updateRangesForGroup(int bucket)
{
    m_valueRanges.ensureBuckets();
    if (bucket < 0 || bucket >= VariableRanges::NUM_RANGES)
        return;
    const Value *representative = firstValue();
    // A null text means no value was given. An empty one goes on to the conversion like any other
    // text.
    if (!representative || representative->text().isNull()) {
        m_valueRanges.ranges[bucket].errors = true;
        return;
    }
    setBucketFromText(bucket, representative->text());
}

void Variable::updateRangesForProcess(const CompactSet<int> &threads)
{
    m_valueRanges.ensureBuckets();
    // Aggregates are used only when there are no scalars, so the two kinds never compete for the
    // same buckets.
    if (!m_scalarValues.empty()) {
        for (const auto &entry : m_scalarValues)
            updateRangesForValueInProcess(*entry.second, threads);
    } else {
        for (const auto &value : m_aggregateValues)
            updateRangesForValueInProcess(*value, threads);
    }
    // Each bucket written has overwritten both labels with its own text, so they are set once more
    // when all buckets are done.
    m_valueRanges.setLabelsFromContents();
}

void Variable::updateRangesForValueInProcess(const Value &value, const CompactSet<int> &threads)
{
    m_valueRanges.ensureBuckets();
    // An empty thread set has no positions to spread, and n is the divisor below.
    const qint64 n = threads.totalSize();
    if (n <= 0)
        return;
    // Positions of the value's threads within the process's set, walked
    // along both sorted range lists at once. A text written twice into a
    // bucket leaves it as once, so each bucket is written once per run of
    // threads rather than once per thread.
    auto setRange = threads.begin();
    qint64 before = 0; // members of the set's ranges passed so far
    for (const Range<int> r : value.threads()) {
        // 64-bit, so that a jump beyond the end of the range cannot wrap.
        qint64 t = r.first;
        while (t < r.end) {
            // Moves forward only, which works because the value's threads come in ascending order.
            while (setRange != threads.end() && (*setRange).end <= t) {
                before += (*setRange).size();
                ++setRange;
            }
            const bool inSet = setRange != threads.end() && (*setRange).first <= t;
            // With a set of threads 0-3 and 8-11, thread 9 has 4 members before its range and lies
            // 1 into it, so its position is 5. Thread 6 is in no range and gets 4, the position of
            // the next member.
            const qint64 position = before + (inSet ? t - (*setRange).first : 0);
            // Spreads n positions evenly. If there were 4 buckets and 10 threads, positions 0-2
            // would go to bucket 0, 3-4 to bucket 1, 5-7 to bucket 2 and 8-9 to bucket 3.
            const qint64 bucket = position * VariableRanges::NUM_RANGES / n;
            // A thread beyond the last range of the set gets position n, which falls just past the
            // last bucket and is dropped.
            if (bucket >= 0 && bucket < VariableRanges::NUM_RANGES) {
                if (value.text().isNull())
                    m_valueRanges.ranges[int(bucket)].errors = true;
                else
                    setBucketFromText(int(bucket), value.text());
            }
            if (!inSet) {
                // Outside the set the position stays until its next range.
                t = setRange == threads.end() ? r.end : qMin<qint64>(r.end, (*setRange).first);
                continue;
            }
            // The position grows by at most one per thread: jump to the
            // first thread that can reach the next bucket.
            const qint64 nextBucketPosition =
                    ((bucket + 1) * n + VariableRanges::NUM_RANGES - 1) / VariableRanges::NUM_RANGES;
            // The target is the first position of the next bucket, rounded up. With 4 buckets and
            // 10 threads, bucket 1 starts at (10 + 3) / 4 = 3, so position 1 jumps by 2. The
            // minimum of 1 keeps the loop moving.
            t += qMax<qint64>(1, nextBucketPosition - position);
        }
    }
}

// Marks every value present, so it belongs before merging with variables of other ranks;
// afterwards it would credit their values to this rank as well.
void Variable::addRank(int rank, bool unlimited)
{
    for (const auto &entry : m_scalarValues)
        entry.second->addRank(rank, unlimited);
    for (const auto &value : m_aggregateValues)
        value->addRank(rank, unlimited);
}

void Variable::addThread(TypesafeIndex<ThreadIndexTag> thread)
{
    for (const auto &entry : m_scalarValues)
        entry.second->addThread(thread);
    for (const auto &value : m_aggregateValues)
        value->addThread(thread);
}

// A thread that holds several of the values appears once in the result.
CompactSet<int> Variable::threadIndexes() const
{
    CompactSet<int> result;
    for (const auto &entry : m_scalarValues)
        result.unite(entry.second->threads());
    for (const auto &value : m_aggregateValues)
        result.unite(value->threads());
    return result;
}

int Variable::getValueCount() const
{
    return int(m_scalarValues.size() + m_aggregateValues.size());
}

void Variable::makeAggregatesPlaceHolders()
{
    for (const auto &value : m_aggregateValues) {
        // Without its list the value is judged by its text in hasElidedDecendant, so a text with
        // dots is replaced and no longer counts as elided. Other texts are kept.
        if (value->text().isEmpty() || value->text().contains(QLatin1String("...")))
            value->setText(AggregateValue);
        // The value stays among the aggregates although it no longer has a list. Written and read
        // back, it would be stored as a scalar.
        value->setNested(nullptr);
    }
}

bool Variable::hasElidedDecendant() const
{
    for (const auto &value : m_aggregateValues) {
        if (value->hasElidedDecendant())
            return true;
    }
    for (const auto &entry : m_scalarValues) {
        if (entry.second->hasElidedDecendant())
            return true;
    }
    return false;
}

// Reaches this variable's own values only; the variables nested in them keep their language.
void Variable::setLanguage(LanguageTag language)
{
    for (const auto &entry : m_scalarValues)
        entry.second->setLanguage(language);
    for (const auto &value : m_aggregateValues)
        value->setLanguage(language);
}

// The name and tag stay as they are. The other must be a different variable, since clearing its
// stores would otherwise empty this one.
void Variable::takeValues(Variable &other)
{
    m_scalarValues = std::move(other.m_scalarValues);
    // A container that was moved from has no guaranteed content, so clearing makes sure the other
    // is left without values.
    other.m_scalarValues.clear();
    m_aggregateValues = std::move(other.m_aggregateValues);
    other.m_aggregateValues.clear();
    // Ranges and flags are copied, so unlike the values and statistics they also remain in the
    // other.
    m_valueRanges = other.m_valueRanges;
    m_statistics = std::move(other.m_statistics);
    m_changed = other.m_changed;
    m_notEqual = other.m_notEqual;
}
