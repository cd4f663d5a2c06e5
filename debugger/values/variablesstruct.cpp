// The C form of a variables answer and the rounding of its value texts.
#include "debugger/values/variablesresponse.h"

#include "common/protocol/vnoderecords.h"
#include "common/utils/cstrings.h"
#include "debugger/values/nestinglimit.h"
#include "debugger/values/numbertext.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"

#include <cstdlib>

namespace {

// Nothing is constructed here, so T must be a plain type for which all-zero bytes are valid.
// toStructAt relies on the zeros: an entry it skips reads as a null pointer or 0. The block comes
// from calloc and must be released with free, not delete.
template<typename T>
T *zeroed(int count)
{
    return static_cast<T *>(calloc(size_t(count), sizeof(T)));
}

// A null string comes out as an empty C string, because constData never yields null. Characters
// the local 8-bit encoding lacks do not survive the trip back through textAt.
char *copyOf(const QString &text)
{
    return m_strdup(text.toLocal8Bit().constData());
}

// Keeps null apart from empty: a null string stays a null pointer, which textAt turns back into a
// null string.
char *copyOrNull(const QString &text)
{
    return text.isNull() ? nullptr : copyOf(text);
}

QString textAt(char *const *array, int i)
{
    if (!array || !array[i])
        return QString();
    return QString::fromLocal8Bit(array[i]);
}

} // namespace

VNodeVariables *VariablesResponse::toStruct() const
{
    return toStructAt(0);
}

// Recurses once per level of nesting, with depth counting the enclosing lists. setContentAt
// applies the same depth test, so it accepts every level written here.
VNodeVariables *VariablesResponse::toStructAt(int depth) const
{
    const int count = getSize();
    auto *record = zeroed<VNodeVariables>(1);
    record->variableCount = count;
    // The arrays with count + 1 entries end in a spare null or 0 entry. children and
    // pointerLocations have no such end mark and must be walked by variableCount.
    record->names = zeroed<char *>(count + 1);
    record->children = zeroed<VNodeVariables *>(count);
    record->values = zeroed<char *>(count + 1);
    record->types = zeroed<char *>(count + 1);
    record->rttiTypes = zeroed<char *>(count + 1);
    record->languages = zeroed<int>(count + 1);
    record->tags = zeroed<int>(count + 1);
    record->pointerLocations = zeroed<int>(count);

    for (int i = 0; i < count; ++i) {
        const Variable &variable = *m_variables[size_t(i)];
        if (!m_ignoreNames)
            record->names[i] = copyOf(variable.name());
        // An untagged variable takes the tag of the answer itself: in an answer tagged 7, tag 0 is
        // written as 7 while tag 3 stays 3.
        record->tags[i] = variable.tag() != 0 ? variable.tag() : getTag();

        // Only the first value has a C form. A variable without one keeps
        // null texts, language auto and "not pointer".
        record->pointerLocations[i] = PointerLocation::NotPointer;
        // An aggregate value wins over a scalar one when a variable has both.
        const Value *first = nullptr;
        if (variable.aggregateValues().empty()) {
            if (!variable.scalarValues().empty()) {
                first = variable.scalarValues().begin()->second.get();
                // Unlike the aggregate branch, a null text becomes an empty string here, so a
                // scalar value always has a text in the record.
                record->values[i] = copyOf(first->text());
            }
        } else {
            first = variable.aggregateValues().front().get();
            record->values[i] = copyOrNull(first->text());
            // Trees deeper than any reader accepts end here.
            if (first->hasNested() && depth + 1 < maxVariableNesting)
                record->children[i] = first->nested()->toStructAt(depth + 1);
        }
        if (!first)
            continue;
        record->pointerLocations[i] = first->pointerLocation();
        record->types[i] = copyOrNull(first->type());
        record->rttiTypes[i] = copyOrNull(first->rttiType());
        record->languages[i] = first->language();
    }
    return record;
}

void VariablesResponse::setContent(const VNodeVariables *record)
{
    setContentRounded(record, 0);
}

void VariablesResponse::setContentRounded(const VNodeVariables *record, int significantFigures)
{
    setContentAt(record, significantFigures, 0);
}

// Appends to the variables already held, so filling an object that is not empty adds to its list.
// A null record or a count of zero or less changes nothing.
void VariablesResponse::setContentAt(const VNodeVariables *record, int significantFigures,
                                     int depth)
{
    if (!record || record->variableCount <= 0)
        return;
    for (int i = 0; i < record->variableCount; ++i) {
        const QString name = textAt(record->names, i);
        QString text = textAt(record->values, i);
        const QString type = textAt(record->types, i);
        const QString rttiType = textAt(record->rttiTypes, i);
        // Each array may be missing as a whole; language and tag then count as 0, and the texts as
        // null strings.
        const int language = record->languages ? record->languages[i] : 0;
        const int location =
                record->pointerLocations ? record->pointerLocations[i] : PointerLocation::NotPointer;
        const int tag = record->tags ? record->tags[i] : 0;
        if (significantFigures > 0)
            text = sigFig(text, significantFigures);

        VariablesResponse *nested = nullptr;
        // A record nested deeper than any reader accepts (or one that
        // contains itself) ends here.
        if (record->children && record->children[i] && depth + 1 < maxVariableNesting) {
            // The nested call passes 0 figures, so only the texts of the outermost record are
            // rounded. If the limit were 3, depths 0, 1 and 2 would be filled and anything below
            // dropped.
            nested = new VariablesResponse;
            nested->setContentAt(record->children[i], 0, depth + 1);
        }
        m_variables.push_back(std::make_unique<Variable>(
                name, tag, text, nested, type, rttiType, LanguageTag(language),
                PointerLocation::Enum(location)));
    }
}

QString VariablesResponse::sigFig(const QString &text, int significantFigures)
{
    double number = 0;
    if (!numbertext::toDouble(text, &number))
        return text;
    // One figure stands before the decimal point, hence the minus one: 3 figures for 1234.5 ask
    // for 2 decimals, giving 1.23 times ten to the third. The count must be at least 1, which both
    // callers check.
    return numbertext::exponent(number, significantFigures - 1);
}

// Rounds every scalar value of a variable, not just the first one that toStructAt writes.
// Aggregate values and their members keep their texts.
void VariablesResponse::round(int significantFigures)
{
    if (significantFigures <= 0)
        return;
    for (const auto &variable : m_variables) {
        for (const auto &entry : variable->scalarValues())
            entry.second->setText(sigFig(entry.second->text(), significantFigures));
    }
}
