/*
 * Holds an ordered, owned list of variables and builds, edits, merges, reads and writes it. Values
 * inside a variable may own a further list of this same type, so retagging, stripping and XML
 * reading walk down a tree. Adding another list's content copies its variables and keeps
 * duplicates, whereas mergeResponse joins variables of equal name and tag and copies only new
 * ones. That merge relies on an index of raw pointers into the list, which is checked against the
 * list before each use, so the other methods may change the list without maintaining it.
 */
#include "variablesresponse.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/protocolconstants.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"

#include <QHash>
#include <QObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString VARIABLE = QStringLiteral("variable");
const QString LANGUAGE = QStringLiteral("language");

} // namespace

// These texts stand where a value would be. All start with '<', which is what excludeInSilentMode
// looks for.
const QString VariablesResponse::EvaluationError = QStringLiteral("<expression cannot be evaluated>");
const QString VariablesResponse::Uninitialised = QStringLiteral("<uninitialised>");
const QString VariablesResponse::NotInScope = QStringLiteral("<not in scope>");
const QString VariablesResponse::UnknownBounds = QStringLiteral("<unknown bounds>");
const QString VariablesResponse::ReturnValue = QStringLiteral("<return value>");
const QString VariablesResponse::FunctionCallCrashed =
        QStringLiteral("<fatal signal in function/method/operator>");
const QString VariablesResponse::PythonEvaluationUnavailable = QStringLiteral(
        "<Python evaluations unavailable when not stopped at a Python breakpoint>");
const QString VariablesResponse::PythonEvaluationUnavailableMultipleThreads =
        QStringLiteral("<Python evaluations unavailable due to multiple Python threads>");

VariablesResponse::VariablesResponse()
    : ResponseAdaptor<VariablesResponse>(VARIABLES)
{
}

// The merge index is left out on purpose of the initialisers: it points at the other list's
// variables, and this list builds its own when it first merges. The source's language reaches the
// copied values through copyVariable.
VariablesResponse::VariablesResponse(const VariablesResponse &other)
    : ResponseAdaptor<VariablesResponse>(other)
    , m_ignoreNames(other.m_ignoreNames)
{
    addContent(other);
}

VariablesResponse::~VariablesResponse() = default;

void VariablesResponse::insertVariable(int position, const QString &name,
                                       const VariablesResponse *nested, const QString &text,
                                       const QString &type, const QString &rttiType,
                                       LanguageTag language, int tag,
                                       PointerLocation::Enum location)
{
    // A deep copy, so the caller keeps its own nested list.
    VariablesResponse *copy = nested ? new VariablesResponse(*nested) : nullptr;
    auto variable = std::make_unique<Variable>(name, tag, text.isNull() ? QLatin1String("") : text,
                                               copy, type, rttiType, language, location);
    // A position that is negative or at or past the end appends; addVariable uses -1 for this.
    if (position < 0 || position >= getSize())
        m_variables.push_back(std::move(variable));
    else
        m_variables.insert(m_variables.begin() + position, std::move(variable));
}

void VariablesResponse::addVariable(const QString &name, const VariablesResponse *nested,
                                    const QString &text, const QString &type,
                                    const QString &rttiType, LanguageTag language, int tag,
                                    PointerLocation::Enum location)
{
    insertVariable(-1, name, nested, text, type, rttiType, language, tag, location);
}

// Takes ownership of the variable; null is ignored.
void VariablesResponse::addVariable(Variable *variable)
{
    if (variable)
        m_variables.emplace_back(variable);
}

std::unique_ptr<Variable> VariablesResponse::deleteVariable(int position)
{
    if (position < 0 || position >= getSize())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the variable. A position outside
    // the list gives null and changes nothing.
    std::unique_ptr<Variable> taken = std::move(m_variables[size_t(position)]);
    m_variables.erase(m_variables.begin() + position);
    return taken;
}

// The caller owns the result. A value without a language of its own relies on the language of its
// list, and the copy may join a list with another one, so the source's language is written into
// such values. From a Fortran list, a LanguageAuto value becomes Fortran, while one already marked
// otherwise keeps its mark.
Variable *VariablesResponse::copyVariable(const VariablesResponse &source, const Variable &variable)
{
    auto *copy = new Variable(variable);
    const LanguageTag language = source.m_language;
    if (language != LanguageAuto) {
        for (const auto &entry : copy->scalarValues()) {
            if (entry.second->language() == LanguageAuto)
                entry.second->setLanguage(language);
        }
        for (const auto &value : copy->aggregateValues()) {
            if (value->language() == LanguageAuto)
                value->setLanguage(language);
        }
    }
    return copy;
}

void VariablesResponse::addContent(const VariablesResponse &other)
{
    // Appending to the vector while iterating over it would invalidate the iteration, so a list
    // added to itself goes through a snapshot. The snapshot's constructor calls addContent on a
    // different object, so this branch is not entered again.
    if (&other == this) {
        const VariablesResponse snapshot(other);
        addContent(snapshot);
        return;
    }
    m_variables.reserve(m_variables.size() + other.m_variables.size());
    for (const auto &variable : other.m_variables)
        m_variables.emplace_back(copyVariable(other, *variable));
}

void VariablesResponse::addContent(const QList<VariablesResponse *> &others)
{
    for (const VariablesResponse *other : others) {
        if (other)
            addContent(*other);
    }
}

void VariablesResponse::prependContent(const VariablesResponse *other)
{
    if (!other)
        return;
    // The copies are made before the own variables are moved, which also makes prepending a list
    // to itself work: a, b becomes a, b, a, b.
    Variables copies;
    copies.reserve(other->m_variables.size() + m_variables.size());
    for (const auto &variable : other->m_variables)
        copies.emplace_back(copyVariable(*other, *variable));
    for (auto &variable : m_variables)
        copies.push_back(std::move(variable));
    m_variables = std::move(copies);
}

// Hands over the variables with their ownership and leaves this list empty. The variable objects
// do not move in memory, so pointers to them stay valid as long as the new owner keeps them.
VariablesResponse::Variables VariablesResponse::detachVariables()
{
    Variables taken = std::move(m_variables);
    m_variables.clear();
    return taken;
}

// Gives one text even if ranks disagree: the one Variable::firstValue picks. A position outside
// the list or a variable without values gives a null string.
QString VariablesResponse::getValue(int position) const
{
    if (position < 0 || position >= getSize())
        return QString();
    const Value *value = m_variables[size_t(position)]->firstValue();
    return value ? value->text() : QString();
}

QString VariablesResponse::getSingleElement() const
{
    return isSingleElement() ? getValue(0) : QString();
}

// Keeps one entry per variable, with an empty text where there is no value, so indexes match those
// of getNames and getPtrs.
QStringList VariablesResponse::getArray() const
{
    QStringList texts;
    texts.reserve(getSize());
    for (int i = 0; i < getSize(); ++i)
        texts.append(getValue(i));
    return texts;
}

// Only the first aggregate of each variable is looked at, and a variable without one gives null to
// keep the positions aligned. The lists still belong to their values and must not be deleted by
// the caller.
QVector<VariablesResponse *> VariablesResponse::getPtrs() const
{
    QVector<VariablesResponse *> lists;
    lists.reserve(getSize());
    for (const auto &variable : m_variables) {
        const auto &aggregates = variable->aggregateValues();
        lists.append(aggregates.empty() ? nullptr : aggregates.front()->nested());
    }
    return lists;
}

QStringList VariablesResponse::getNames() const
{
    QStringList names;
    names.reserve(getSize());
    for (const auto &variable : m_variables)
        names.append(variable->name());
    return names;
}

// The first match in list order wins. Tags are not compared, unlike in mergeResponse.
const Variable *VariablesResponse::findVariable(const QString &name) const
{
    for (const auto &variable : m_variables) {
        if (variable->name() == name)
            return variable.get();
    }
    return nullptr;
}

Variable *VariablesResponse::findVariable(const QString &name)
{
    // Casting const away is allowed here because this overload runs only on a non-const list.
    return const_cast<Variable *>(static_cast<const VariablesResponse *>(this)->findVariable(name));
}

bool VariablesResponse::hasElidedDecendant() const
{
    for (const auto &variable : m_variables) {
        if (variable->hasElidedDecendant())
            return true;
    }
    return false;
}

CompactSet<int> VariablesResponse::threadIndexes() const
{
    CompactSet<int> result;
    for (const auto &variable : m_variables)
        result.unite(variable->threadIndexes());
    return result;
}

bool VariablesResponse::isMergable() const
{
    return !m_ignoreNames;
}

// Judges the whole answer by its first variable. "<not in scope>" is excluded, while "42" and
// "<unknown bounds>" are not; an empty list gives a null text and is not excluded either.
bool VariablesResponse::excludeInSilentMode() const
{
    const QString first = getValue(0);
    return first.startsWith(QLatin1Char('<')) && first != UnknownBounds
            && first != PythonEvaluationUnavailable
            && first != PythonEvaluationUnavailableMultipleThreads;
}

// Replaces every occurrence within a name, so "a[a]" with a to b becomes "b[b]". Nested lists keep
// their names. The merge index notices the new names by itself.
void VariablesResponse::replaceNames(const QString &before, const QString &after)
{
    for (const auto &variable : m_variables) {
        QString name = variable->name();
        variable->setName(name.replace(before, after));
    }
}

void VariablesResponse::clearValues()
{
    for (const auto &variable : m_variables)
        variable->clearValues();
}

// Overwrites existing tags, but only at this level; retag is the one that fills gaps and descends.
void VariablesResponse::tagVariables(int tag)
{
    for (const auto &variable : m_variables)
        variable->setTag(tag);
}

// Tag 0 means untagged, and other tags are kept without using up a number. The counter is shared
// by reference with the nested lists, and a variable is numbered before its children: starting at
// 5, an untagged a with an untagged child x followed by an untagged b get 5, 6 and 7, and the
// counter ends at 8.
void VariablesResponse::retag(int &counter)
{
    for (const auto &variable : m_variables) {
        if (variable->tag() == 0)
            variable->setTag(counter++);
        for (const auto &value : variable->aggregateValues()) {
            if (value->hasNested())
                value->nested()->retag(counter);
        }
    }
}

void VariablesResponse::addRank(int rank, bool unlimited)
{
    for (const auto &variable : m_variables)
        variable->addRank(rank, unlimited);
}

void VariablesResponse::addThread(TypesafeIndex<ThreadIndexTag> thread)
{
    for (const auto &variable : m_variables)
        variable->addThread(thread);
}

void VariablesResponse::addCounts(qint64 n)
{
    for (const auto &variable : m_variables) {
        for (const auto &entry : variable->scalarValues())
            entry.second->addCount(n);
        for (const auto &value : variable->aggregateValues())
            value->addCount(n);
    }
}

void VariablesResponse::makeAggregatesPlaceHolders()
{
    for (const auto &variable : m_variables)
        variable->makeAggregatesPlaceHolders();
}

// Goes down the given number of levels, following the first aggregate of the first variable; depth
// 0 gives this list itself. The result is still owned by the tree, so it lives only as long as
// this object.
VariablesResponse *VariablesResponse::strip(int depth)
{
    VariablesResponse *current = this;
    for (int i = 0; i < depth; ++i) {
        if (current->m_variables.empty())
            return nullptr;
        const Variable &first = *current->m_variables.front();
        // A scalar next to the aggregates means that not all reported values have the nested
        // shape, so there is no single level to go down to.
        if (!first.scalarValues().empty() || first.aggregateValues().empty())
            return nullptr;
        const Value &aggregate = *first.aggregateValues().front();
        if (!aggregate.hasNested())
            return nullptr;
        current = aggregate.nested();
    }
    return current;
}

void VariablesResponse::addStatistics(const QStringList &baselines)
{
    for (size_t i = 0; i < m_variables.size(); ++i) {
        Variable &variable = *m_variables[i];
        auto statistics = std::make_unique<StatisticsResponse>();
        // Baselines belong to variables by position. One that parses as a number is set as a
        // number, another as text, and variables beyond the end of the list get none.
        if (int(i) < baselines.size()) {
            const QString &baseline = baselines.at(int(i));
            double number = 0;
            if (numbertext::toDouble(baseline, &number))
                statistics->setBaseLine(number);
            else
                statistics->setBaseLine(baseline);
        }
        for (const auto &entry : variable.scalarValues())
            statistics->addValue(*entry.second);
        for (const auto &value : variable.aggregateValues())
            statistics->addValue(*value);
        // A variable without any value is still counted, as one filtered entry.
        if (variable.getValueCount() == 0)
            statistics->addFiltered(1);
        variable.setStatistics(std::move(statistics));
    }
}

// Maps the rank's position among the group's members, not the rank itself, onto the buckets, so
// gaps in the group leave no gaps in the chart. For the group 0-3 and 8-11 and rank 9, the first
// range adds 4 and the second 1; position 5 of 8 gives bucket 5 * 24 / 8 = 15. For a member the
// position is at most n - 1, which keeps the bucket below NUM_RANGES.
bool VariablesResponse::updateRangesForGroup(int rank, const CompactSet<int> &group)
{
    const qint64 n = group.totalSize();
    if (n <= 0)
        return false;
    qint64 position = 0;
    for (const Range<int> r : group) {
        // Stopping early relies on the ranges coming in ascending order; their end is exclusive.
        if (r.first >= rank)
            break;
        position += qMin<qint64>(r.end, rank) - r.first;
    }
    const int bucket = int(position * VariableRanges::NUM_RANGES / n);
    for (const auto &variable : m_variables)
        variable->updateRangesForGroup(bucket);
    return true;
}

void VariablesResponse::updateRangesForProcess()
{
    // Collected over the whole list, not per variable, so that all variables are spread over the
    // same set of threads.
    const CompactSet<int> threads = threadIndexes();
    for (const auto &variable : m_variables)
        variable->updateRangesForProcess(threads);
}

// The same mapping with the thread's display number as the rank and the process's threads as the
// group.
bool VariablesResponse::updateRangesForProcess(TypesafeIndex<ThreadDisplayIdTag> thread,
                                               const CompactSet<int> &threads)
{
    return updateRangesForGroup(thread.value(), threads);
}

// Returns false when the two answers must stay separate. An empty command name is filled in before
// the refusals, so it can change even then.
bool VariablesResponse::mergeResponse(const Command *, const VariablesResponse &other)
{
    if (getCommandName().isEmpty())
        setCommandName(other.getCommandName());
    if (m_ignoreNames || other.m_ignoreNames)
        return false;
    if (getTag() != other.getTag())
        return false;
    if (&other == this)
        return false;
    // Two non-empty lists with different languages have no common one. Otherwise a list still at
    // LanguageAuto takes the other's language, and one with its own keeps it.
    if (!m_variables.empty() && !other.m_variables.empty() && m_language != other.m_language)
        m_language = LanguageUnknown;
    else if (m_language == LanguageAuto)
        m_language = other.m_language;

    // The first variable of each name and tag, found through an index
    // rather than a scan per variable: thousands of ranks each bring the
    // same hundreds of variables.
    updateMergeIndex();
    for (const auto &variable : other.m_variables) {
        const MergeKey key(variable->name(), variable->tag());
        const auto found = m_mergeIndex.constFind(key);
        if (found != m_mergeIndex.constEnd()) {
            found.value()->merge(*variable);
        } else {
            // Copied, so the other answer stays intact. The index and its record grow together
            // with the list; this keeps the index valid for the next merge and lets a second
            // variable of the same name and tag in the other answer join this one.
            m_variables.emplace_back(new Variable(*variable));
            m_mergeIndex.insert(key, m_variables.back().get());
            m_mergeIndexed.emplace_back(m_variables.back().get(), key);
        }
    }
    return true;
}

// The record holds pointer, name and tag for each position. Stored pointers are compared but not
// followed during the check, so entries of deleted variables do no harm, and a variable inserted,
// removed, renamed or retagged since the last merge causes a rebuild.
void VariablesResponse::updateMergeIndex()
{
    bool valid = m_mergeIndexed.size() == m_variables.size();
    for (size_t i = 0; valid && i < m_variables.size(); ++i) {
        const Variable *variable = m_variables[i].get();
        const auto &indexed = m_mergeIndexed[i];
        valid = indexed.first == variable && indexed.second.second == variable->tag()
                && indexed.second.first == variable->name();
    }
    if (valid)
        return;
    m_mergeIndex.clear();
    m_mergeIndexed.clear();
    m_mergeIndex.reserve(int(m_variables.size()));
    m_mergeIndexed.reserve(m_variables.size());
    for (const auto &variable : m_variables) {
        const MergeKey key(variable->name(), variable->tag());
        // With duplicate keys the first variable stays the merge target, but each one is recorded,
        // as the check above expects one record per variable.
        if (!m_mergeIndex.contains(key))
            m_mergeIndex.insert(key, variable.get());
        m_mergeIndexed.emplace_back(variable.get(), key);
    }
}

// Matches by name alone and adds nothing: a variable known only to the other list is passed over.
void VariablesResponse::mergeRanges(const VariablesResponse &other)
{
    for (const auto &variable : other.m_variables) {
        if (Variable *mine = findVariable(variable->name()))
            mine->mergeRanges(*variable);
    }
}

// Variables the other list lacks are skipped and keep their state.
void VariablesResponse::compareScalarValues(const VariablesResponse &other)
{
    for (const auto &variable : m_variables) {
        if (const Variable *theirs = other.findVariable(variable->name()))
            variable->compareScalarValues(*theirs);
    }
}

void VariablesResponse::cancel(const CompactSet<int> &nodeIds)
{
    cancelImpl(nodeIds);
}

bool VariablesResponse::useXmlStreamReader() const
{
    return true;
}

void VariablesResponse::writeXml(QXmlStreamWriter &writer) const
{
    // Attributes can only be written before the first child element, so the language comes ahead
    // of the variables. LanguageAuto is expressed by leaving the attribute out.
    if (m_language != LanguageAuto)
        writer.writeAttribute(LANGUAGE, Language::languageToInternalString(m_language));
    for (const auto &variable : m_variables)
        variable->writeXml(writer, false);
}

bool VariablesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    return readXml(reader, errorText, 0);
}

bool VariablesResponse::readXml(QXmlStreamReader &reader, QString *errorText, int depth)
{
    {
        // Not held across further reading (see Value::readXml).
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.hasAttribute(LANGUAGE))
            m_language = Language::internalStringToLanguage(attributes.value(LANGUAGE).toString());
    }
    // Bounds the recursion through nested values, so deeply nested input ends in an error message
    // instead of exhausting the stack. Depth counts from 0, so the deepest list read is at
    // maxVariableNesting - 1.
    if (depth >= maxVariableNesting) {
        if (errorText) {
            *errorText = QObject::tr("Variables nested more than %1 levels deep")
                                 .arg(maxVariableNesting);
        }
        return false;
    }
    while (Response::readNextStartElement(reader)) {
        if (reader.name() != VARIABLE) {
            // Nothing else is written here: passed over whole.
            if (!Response::readNextEndElement(reader))
                break;
            continue;
        }
        auto variable = std::make_unique<Variable>();
        if (!variable->readXml(reader, errorText, depth))
            return false;
        m_variables.push_back(std::move(variable));
    }
    if (reader.hasError()) {
        // A message already set is more specific than the reader's own and is kept.
        if (errorText && errorText->isEmpty())
            *errorText = reader.errorString();
        return false;
    }
    // Success requires that the loop ended on an end tag rather than for some other reason.
    return reader.isEndElement();
}

// An answer's variables in the plain form, as readXml reads them; the
// variables are added only when all were read.
bool VariablesResponse::readPlainXml(PlainMarkupTokens &tokens,
                                     const QXmlStreamAttributes &attributes)
{
    // Gathered apart from the list, so a failure halfway leaves the list as it was and the answer
    // can be read again by the stream reader.
    Variables read;
    for (PlainMarkupTokens::ChildStep step; (step = tokens.nextChild()) != PlainMarkupTokens::ChildStep::End;) {
        if (step == PlainMarkupTokens::ChildStep::Error)
            return false;
        if (tokens.qualifiedName() != VARIABLE) {
            if (!tokens.skipElement())
                return false;
            continue;
        }
        auto variable = std::make_unique<Variable>();
        if (!variable->readPlain(tokens, 0))
            return false;
        read.push_back(std::move(variable));
    }
    // Set only after the last possible failure, for the same reason.
    if (attributes.hasAttribute(LANGUAGE))
        m_language = Language::internalStringToLanguage(attributes.value(LANGUAGE).toString());
    if (m_variables.empty()) {
        m_variables = std::move(read);
    } else {
        m_variables.reserve(m_variables.size() + read.size());
        for (auto &variable : read)
            m_variables.push_back(std::move(variable));
    }
    return true;
}
