/*
 * Holds one distinct value of a variable together with the ranks or threads that have it, and
 * turns it into markup and back. The stream reader and the plain tokens are two ways in: both
 * share readAttributes and recurse through Variable for nested lists, and the plain one gives up
 * with false where the stream reader has to take over. Merging unites holders, counts and the
 * table of pointer locations. That table is built on demand from pointerLocation() and holders(),
 * so what it records depends on when it is first needed.
 */
#include "value.h"

#include "common/protocol/markuptokens.h"
#include "common/protocol/response.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/elementtext.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"

#include <QObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString VALUE = QStringLiteral("value");
const QString POINTER_VALUE = QStringLiteral("pointer_value");
const QString RANKS = QStringLiteral("ranks");
const QString THREADS = QStringLiteral("threads");
const QString COUNT = QStringLiteral("count");
const QString SCALAR = QStringLiteral("scalar");
const QString RTTI_TYPE = QStringLiteral("rttiType");
const QString LANGUAGE = QStringLiteral("language");
const QString POINTER_LOCATION_RANKS = QStringLiteral("pointer_location_ranks");
const QString VARIABLE = QStringLiteral("variable");
const QString LOCATION = QStringLiteral("location");
const QString TYPE_ELEMENT = QStringLiteral("type");

// A text that does not parse keeps what the parser took before it.
void parseSet(CompactSet<int> &set, const QStringRef &text)
{
    // A new value's empty set is reused rather than replaced.
    if (!set.isEmpty() || set.flags() != 0 || set.hiddenCount() != 0)
        set = CompactSet<int>();
    set.fromString(text.toString());
}

// Reads on to the end of the element the reader stands on.
bool skipElement(QXmlStreamReader &reader)
{
    return Response::readNextEndElement(reader);
}

} // namespace

Value::Value() = default;

// The nested list is held by counted reference, so it may be shared with the caller. Ranks,
// threads and count start empty or zero and are filled in afterwards.
Value::Value(const QString &text, VariablesResponse *nested, const QString &type,
             const QString &rttiType, LanguageTag language)
    : m_text(text)
    , m_type(type)
    , m_rttiType(rttiType)
    , m_language(language)
    , m_nested(nested)
{
}

Value::Value(const Value &other)
    : m_text(other.m_text)
    , m_type(other.m_type)
    , m_rttiType(other.m_rttiType)
    , m_language(other.m_language)
    , m_ranks(other.m_ranks)
    , m_threads(other.m_threads)
    , m_count(other.m_count)
{
    // Copying the pointer would leave both values sharing one list, and a change made through one
    // would show in the other.
    if (other.m_nested)
        m_nested = new VariablesResponse(*other.m_nested);
    if (other.m_pointerLocationRanks)
        m_pointerLocationRanks = std::make_unique<PointerLocationRanks>(*other.m_pointerLocationRanks);
}

// Defined here because the header only declares VariablesResponse, while releasing the reference
// needs the complete type.
Value::~Value() = default;

// Virtual, because Variable keeps its values by base pointer and must copy a PointerValue as a
// PointerValue.
Value *Value::clone() const
{
    return new Value(*this);
}

void Value::writeExtraXml(QXmlStreamWriter &) const
{
}

// Leaves the reader on the child's start tag, which readXml takes as the sign to pass over the
// element itself.
bool Value::readExtraXml(QXmlStreamReader &, QString *)
{
    return true;
}

bool Value::merge(const Value &other)
{
    // Must come before the holders are united. If this value has kind A on ranks 0-1 and the other
    // kind B on ranks 2-3, uniting first would enter 0-3 under A when the table is built.
    mergePointerLocationRanks(other);
    // Follows the rule of holders(): when the other value has ranks, its threads are not taken
    // over.
    if (!other.m_ranks.isEmpty())
        m_ranks.unite(other.m_ranks, true);
    else
        m_threads.unite(other.m_threads, true);
    addCount(other.m_count);
    return true;
}

PointerLocation::Enum Value::pointerLocation() const
{
    return PointerLocation::NotPointer;
}

QString Value::xmlElementName() const
{
    return VALUE;
}

void Value::addCount(qint64 n)
{
    m_count = numbertext::saturatingAdd(m_count, n);
}

// The answer switches from threads to ranks as soon as the first rank is added. The reference is
// to a member, so it follows later changes.
const CompactSet<int> &Value::holders() const
{
    return m_ranks.isEmpty() ? m_threads : m_ranks;
}

void Value::setNested(VariablesResponse *nested)
{
    if (nested == m_nested.data())
        return;
    // Null drops the reference and makes hasNested() false; the list is deleted if nobody else
    // refers to it.
    m_nested = nested;
}

void Value::mergePointerLocationRanks(const Value &other)
{
    if (!m_pointerLocationRanks) {
        // The table is made even when neither side is a pointer, and writeXml writes its element
        // whenever the table exists.
        m_pointerLocationRanks = std::make_unique<PointerLocationRanks>();
        if (pointerLocation() != PointerLocation::NotPointer)
            m_pointerLocationRanks->insert(pointerLocation(), holders());
    }
    if (other.pointerLocation() == PointerLocation::NotPointer)
        return;
    // After earlier merges the other's table can cover several kinds, so it is preferred to its
    // own single kind, which would put all its holders in one place.
    if (other.m_pointerLocationRanks)
        m_pointerLocationRanks->merge(*other.m_pointerLocationRanks);
    else
        m_pointerLocationRanks->insert(other.pointerLocation(), other.holders());
}

bool Value::hasPointerLocations() const
{
    const PointerLocation::Enum own = pointerLocation();
    // Invalid, the kind a PointerValue starts with, also counts as a location here.
    if (own != PointerLocation::NotPointer && own != PointerLocation::NotInScope)
        return true;
    return m_pointerLocationRanks && m_pointerLocationRanks->hasInContextLocations();
}

CompactSet<int> Value::ranksAtPointerLocation(PointerLocation::Enum location)
{
    const PointerLocation::Enum own = pointerLocation();
    // The table is a snapshot of the holders at this moment. addRank, addThread and the setters do
    // not update it, so holders have to be complete before the first query or merge.
    if (own != PointerLocation::NotPointer && !m_pointerLocationRanks) {
        m_pointerLocationRanks = std::make_unique<PointerLocationRanks>();
        m_pointerLocationRanks->insert(own, holders());
    }
    if (m_pointerLocationRanks)
        return m_pointerLocationRanks->ranks(location);
    // Without a table this is a plain value: all its holders are at NotPointer and none anywhere
    // else.
    return location == PointerLocation::NotPointer ? holders() : CompactSet<int>();
}

void Value::addRank(int rank, bool unlimited)
{
    // Ranges are half-open, so rank 3 is stored as 3 up to 4. For the largest int the end, rank +
    // 1, would overflow.
    if (rank == std::numeric_limits<int>::max())
        return;
    m_ranks.insertRange(Range<int>(rank, rank + 1), true);
    if (!unlimited) {
        // Limited, with nothing counted beyond what it stores.
        m_ranks.setTotalSize(m_ranks.storedSize(), false, false);
    }
}

void Value::addThread(TypesafeIndex<ThreadIndexTag> thread)
{
    const int t = thread.value();
    if (t == std::numeric_limits<int>::max())
        return;
    m_threads.insertRange(Range<int>(t, t + 1), true);
}

bool Value::hasElidedDecendant() const
{
    // For an aggregate the nested variables alone decide; its own text is not looked at.
    if (m_nested)
        return m_nested->hasElidedDecendant();
    return m_text.endsWith(QLatin1String("..."));
}

void Value::writeXml(QXmlStreamWriter &writer) const
{
    // The virtual name matters for reading back: Variable picks Value or PointerValue by it.
    // Attributes have to follow the start tag directly, before any child is written.
    writer.writeStartElement(xmlElementName());
    if (!m_ranks.isEmpty())
        writer.writeAttribute(RANKS, m_ranks.toPaddedString(0));
    if (!m_threads.isEmpty())
        writer.writeAttribute(THREADS, m_threads.toPaddedString(0));
    if (m_count != 0)
        writer.writeAttribute(COUNT, QString::number(m_count));
    if (!m_type.isNull())
        writer.writeTextElement(TYPE_ELEMENT, m_type);
    if (!m_rttiType.isNull())
        writer.writeTextElement(RTTI_TYPE, m_rttiType);
    if (m_language != LanguageAuto)
        writer.writeTextElement(LANGUAGE, Language::languageToInternalString(m_language));
    // Null and empty texts are both left out, so an empty text reads back as null.
    if (!m_text.isEmpty())
        writer.writeTextElement(SCALAR, m_text);
    if (m_pointerLocationRanks) {
        writer.writeStartElement(POINTER_LOCATION_RANKS);
        m_pointerLocationRanks->writeXml(writer);
        writer.writeEndElement();
    }
    if (m_nested) {
        // False keeps each variable's name in the output; without it the members could not be told
        // apart when read back.
        for (const auto &variable : m_nested->getVariables())
            variable->writeXml(writer, false);
    }
    writeExtraXml(writer);
    writer.writeEndElement();
}

bool Value::readXml(QXmlStreamReader &reader, QString *errorText)
{
    return readXml(reader, errorText, 0);
}

// Each branch must consume its child up to the end tag, so that the loop ends on this value's own
// end tag. After false the value may be partly filled. Members for which no element or attribute
// appears keep what they held.
bool Value::readXml(QXmlStreamReader &reader, QString *errorText, int depth)
{
    // Attributes share the reader's buffer: held across further reading
    // they make it copy that buffer at every token.
    readAttributes(reader.attributes());

    while (Response::readNextStartElement(reader)) {
        const QStringRef name = reader.name();
        if (name == SCALAR) {
            m_text = elementText(reader);
        } else if (name == TYPE_ELEMENT) {
            m_type = elementText(reader);
        } else if (name == RTTI_TYPE) {
            m_rttiType = elementText(reader);
        } else if (name == LANGUAGE) {
            m_language = Language::internalStringToLanguage(
                    elementText(reader));
        } else if (name == VARIABLE) {
            // Bounds the recursion between Value and Variable, which uses stack at every level.
            // With a limit of 3, variables at depths 0, 1 and 2 are read, and one more inside the
            // value at depth 2 is refused.
            if (depth + 1 >= maxVariableNesting) {
                if (errorText) {
                    *errorText = QObject::tr("Variables nested more than %1 levels deep")
                                         .arg(maxVariableNesting);
                }
                return false;
            }
            auto variable = std::make_unique<Variable>();
            if (!variable->readXml(reader, errorText, depth + 1))
                return false;
            // Made only for the first nested variable, since the mere presence of a list makes the
            // value an aggregate in Variable::addValue.
            if (!m_nested)
                m_nested = new VariablesResponse;
            m_nested->addVariable(variable.release());
        } else if (name == POINTER_LOCATION_RANKS) {
            m_pointerLocationRanks = std::make_unique<PointerLocationRanks>();
            if (!m_pointerLocationRanks->readXml(reader, errorText))
                return false;
        } else {
            // The name is a view into the reader's storage and may not survive the hook reading
            // on, so the comparison afterwards needs a copy.
            const QString element = name.toString();
            if (!readExtraXml(reader, errorText))
                return false;
            // What the hook leaves unread is passed over whole.
            if (reader.isStartElement() && reader.name() == element && !skipElement(reader))
                break;
        }
    }
    if (reader.hasError()) {
        // A message already set by a nested read is more specific and is kept.
        if (errorText && errorText->isEmpty())
            *errorText = reader.errorString();
        return false;
    }
    return reader.isEndElement();
}

// One body for both attribute classes keeps the two readers in agreement. A count that is not a
// number becomes 0.
template<typename Attributes>
void Value::readAttributes(const Attributes &attributes)
{
    if (attributes.hasAttribute(RANKS))
        parseSet(m_ranks, attributes.value(RANKS));
    if (attributes.hasAttribute(THREADS))
        parseSet(m_threads, attributes.value(THREADS));
    if (attributes.hasAttribute(COUNT))
        m_count = attributes.value(COUNT).toLongLong();
}

bool Value::readExtraPlain(PlainMarkupTokens &tokens)
{
    return tokens.skipElement();
}

// The children readXml reads, in the plain form; a table of pointer
// locations is left to the stream reader.
bool Value::readPlain(PlainMarkupTokens &tokens, int depth)
{
    readAttributes(tokens.plainAttributes());
    for (PlainMarkupTokens::ChildStep step; (step = tokens.nextChild()) != PlainMarkupTokens::ChildStep::End;) {
        if (step == PlainMarkupTokens::ChildStep::Error)
            return false;
        const QStringRef name = tokens.qualifiedName();
        bool ok = true;
        if (name == SCALAR) {
            ok = tokens.readElementText(&m_text);
        } else if (name == TYPE_ELEMENT) {
            ok = tokens.readElementText(&m_type);
        } else if (name == RTTI_TYPE) {
            ok = tokens.readElementText(&m_rttiType);
        } else if (name == LANGUAGE) {
            QString text;
            ok = tokens.readElementText(&text);
            m_language = Language::internalStringToLanguage(text);
        } else if (name == VARIABLE) {
            // No message is set here: the stream reader, which gets the text next, meets the same
            // limit and reports it.
            if (depth + 1 >= maxVariableNesting)
                return false;
            auto variable = std::make_unique<Variable>();
            if (!variable->readPlain(tokens, depth + 1))
                return false;
            if (!m_nested)
                m_nested = new VariablesResponse;
            m_nested->addVariable(variable.release());
        } else if (name == POINTER_LOCATION_RANKS) {
            return false;
        } else {
            ok = readExtraPlain(tokens);
        }
        if (!ok)
            return false;
    }
    return true;
}

PointerValue::PointerValue(PointerLocation::Enum location, const QString &text,
                           VariablesResponse *nested, const QString &type,
                           const QString &rttiType, LanguageTag language)
    : Value(text, nested, type, rttiType, language)
    , m_location(location)
{
}

Value *PointerValue::clone() const
{
    return new PointerValue(*this);
}

void PointerValue::writeExtraXml(QXmlStreamWriter &writer) const
{
    // An element without a location reads back as Invalid, so NotPointer does not survive writing
    // and reading.
    if (m_location == PointerLocation::Invalid || m_location == PointerLocation::NotPointer)
        return;
    writer.writeTextElement(LOCATION, PointerLocation::toString(m_location));
}

bool PointerValue::readExtraXml(QXmlStreamReader &reader, QString *)
{
    if (reader.name() == LOCATION) {
        m_location = PointerLocation::fromString(
                elementText(reader));
    }
    return true;
}

bool PointerValue::readExtraPlain(PlainMarkupTokens &tokens)
{
    // Unlike readExtraXml, this must consume the element in every case, because readPlain does not
    // skip what the hook leaves.
    if (tokens.qualifiedName() != LOCATION)
        return tokens.skipElement();
    QString text;
    if (!tokens.readElementText(&text))
        return false;
    m_location = PointerLocation::fromString(text);
    return true;
}

QString PointerValue::xmlElementName() const
{
    return POINTER_VALUE;
}
