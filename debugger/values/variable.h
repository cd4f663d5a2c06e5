#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "common/utils/language.h"
#include "debugger/values/pointerlocation.h"
#include "debugger/values/variableranges.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class PlainMarkupTokens;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;
class StatisticsResponse;
class Value;
class VariablesResponse;

// One variable (or expression) of a variables answer with every distinct
// value the ranks and threads reported for it. Scalar values are kept by
// their text, so that equal texts of many ranks become one value; values
// with a nested list (aggregates) never merge and stand in arrival order.
//
// <variable changed="yes" not_equal="yes">       (flags only when set)
//   <name>..</name> <tag>n</tag>                  (tag only when not 0)
//   <value>..</value>*                            (scalar by text, then
//   <statistics>..</statistics>                    aggregates in order)
//   <ranges min max data/>                        (always)
// </variable>
class Variable
{
public:
    using ScalarValues = std::map<QString, std::unique_ptr<Value>>;
    using AggregateValues = std::vector<std::unique_ptr<Value>>;

    static const QString AggregateValue; // "<aggregate value>"

    Variable();
    // One value from the rest of the arguments: a PointerValue unless the
    // kind is NotPointer; an aggregate when a nested list is given.
    Variable(const QString &name, int tag, const QString &text, VariablesResponse *nested,
             const QString &type, const QString &rttiType, LanguageTag language,
             PointerLocation::Enum location = PointerLocation::NotPointer);
    // Deep: values, statistics and nested lists are copied.
    Variable(const Variable &other);
    Variable &operator=(const Variable &) = delete;
    ~Variable();

    void clear();
    void clearValues();
    void clearValuesAndStatistics();

    void writeXml(QXmlStreamWriter &writer, bool omitName = false) const;
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    // depth: the variables that enclose this one (0 in an answer).
    bool readXml(QXmlStreamReader &reader, QString *errorText, int depth);
    // The plain form (see PlainMarkupTokens): the tokens stand on the start
    // tag and are left past its end tag. False
    // for whatever the plain reader leaves to the stream reader (the
    // variable is then dropped).
    bool readPlain(PlainMarkupTokens &tokens, int depth);

    bool merge(const Variable &other);
    void mergeRanges(const Variable &other);
    void compareScalarValues(const Variable &other);
    // C++ and Fortran logicals of any letter case: true 1, false 0.
    static bool doubleFromBoolString(const QString &text, double *value);
    // A value text as a number for the range buckets: a float, else the
    // first word in base 16 (pointers), else a logical.
    static bool valueTextToDouble(const QString &text, double *value);
    void updateRangesForGroup(int bucket);
    void updateRangesForProcess(const CompactSet<int> &threads);
    void updateRangesForValueInProcess(const Value &value, const CompactSet<int> &threads);

    void addRank(int rank, bool unlimited);
    void addThread(TypesafeIndex<ThreadIndexTag> thread);
    CompactSet<int> threadIndexes() const;
    int getValueCount() const;
    void makeAggregatesPlaceHolders();
    bool hasElidedDecendant() const;
    void setLanguage(LanguageTag language);
    // Takes over the other's values, ranges, statistics and flags; the
    // caller empties this one first.
    void takeValues(Variable &other);

    // Adds a value, taking ownership: filed by whether it has a nested
    // list; a scalar replaces one of the same text.
    void addValue(std::unique_ptr<Value> value);
    // The first scalar value (smallest text), else the first aggregate
    // value, else none.
    Value *firstValue() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    bool notEqual() const { return m_notEqual; }
    void setNotEqual(bool notEqual) { m_notEqual = notEqual; }
    StatisticsResponse *statistics() const { return m_statistics.get(); }
    void setStatistics(std::unique_ptr<StatisticsResponse> statistics);
    const ScalarValues &scalarValues() const { return m_scalarValues; }
    const AggregateValues &aggregateValues() const { return m_aggregateValues; }
    const VariableRanges &valueRanges() const { return m_valueRanges; }
    VariableRanges &valueRanges() { return m_valueRanges; }

private:
    void setBucketFromText(int bucket, const QString &text);
    // QXmlStreamAttributes or PlainMarkupTokens::Attributes.
    template<typename Attributes>
    void readAttributes(const Attributes &attributes);

    QString m_name;
    std::unique_ptr<StatisticsResponse> m_statistics;
    ScalarValues m_scalarValues;
    AggregateValues m_aggregateValues;
    int m_tag = 0;
    VariableRanges m_valueRanges;
    bool m_changed = false;
    bool m_notEqual = false;
};
