#pragma once

#include "common/protocol/responseadaptor.h"
#include "common/protocol/typesafeindex.h"
#include "common/utils/language.h"
#include "debugger/values/pointerlocation.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class Variable;

// The debugger's answer "variables": locals, an expression, registers or
// the members of an aggregate (every aggregate value nests one of these).
// The answers of all ranks of a request merge into one, variable by
// variable (same name and tag) and value by value (same text).
//
// <response name="variables" language="fortran" ...envelope...>
//   <variable>..</variable>*
// </response>
class VariablesResponse : public ResponseAdaptor<VariablesResponse>
{
public:
    using Variables = std::vector<std::unique_ptr<Variable>>;

    // Texts the back end sends in place of a value or a name.
    static const QString EvaluationError;
    static const QString Uninitialised;
    static const QString NotInScope;
    static const QString UnknownBounds;
    static const QString ReturnValue;
    static const QString FunctionCallCrashed;
    static const QString PythonEvaluationUnavailable;
    static const QString PythonEvaluationUnavailableMultipleThreads;

    VariablesResponse();
    // The envelope and the variables; the language moves into the copied
    // values that have none and the copy's own stays auto.
    VariablesResponse(const VariablesResponse &other);
    ~VariablesResponse() override;

    // Building. A nested list given here is copied; the caller keeps its own.
    void insertVariable(int position, const QString &name, const VariablesResponse *nested,
                        const QString &text, const QString &type, const QString &rttiType,
                        LanguageTag language, int tag = 0,
                        PointerLocation::Enum location = PointerLocation::NotPointer);
    void addVariable(const QString &name, const VariablesResponse *nested, const QString &text,
                     const QString &type, const QString &rttiType, LanguageTag language,
                     int tag = 0, PointerLocation::Enum location = PointerLocation::NotPointer);
    // Takes ownership; none is ignored.
    void addVariable(Variable *variable);
    // Hands the variable at the position to the caller; none out of range.
    std::unique_ptr<Variable> deleteVariable(int position);
    static Variable *copyVariable(const VariablesResponse &source, const Variable &variable);
    void addContent(const VariablesResponse &other);
    void addContent(const QList<VariablesResponse *> &others);
    void prependContent(const VariablesResponse *other);

    // Reading.
    const Variables &getVariables() const { return m_variables; }
    Variables detachVariables();
    int getSize() const { return int(m_variables.size()); }
    bool isSingleElement() const { return m_variables.size() == 1; }
    bool isArray() const { return m_variables.size() > 1; }
    QString getValue(int position) const;
    QString getSingleElement() const;
    QStringList getArray() const;
    QVector<VariablesResponse *> getPtrs() const;
    QStringList getNames() const;
    const Variable *findVariable(const QString &name) const;
    Variable *findVariable(const QString &name);
    LanguageTag getLanguage() const { return m_language; }
    void setLanguage(LanguageTag language) { m_language = language; }
    bool getIgnoreNames() const { return m_ignoreNames; }
    bool hasElidedDecendant() const;
    CompactSet<int> threadIndexes() const;
    bool isMergable() const override;
    bool excludeInSilentMode() const;

    // Changing.
    void setIgnoreNames(bool ignore) { m_ignoreNames = ignore; }
    void replaceNames(const QString &before, const QString &after);
    void clearValues();
    void tagVariables(int tag);
    // Gives every untagged variable the next number, depth first.
    void retag(int &counter);
    void addRank(int rank, bool unlimited);
    void addThread(TypesafeIndex<ThreadIndexTag> thread);
    void addCounts(qint64 n);
    void makeAggregatesPlaceHolders();
    // The members of the first variable, depth levels down; none when the
    // way down is not there.
    VariablesResponse *strip(int depth);
    void addStatistics(const QStringList &baselines);
    // One process's answer fills the bucket of its rank's position in the
    // group; false (nothing changed) for an empty group.
    bool updateRangesForGroup(int rank, const CompactSet<int> &group);
    void updateRangesForProcess();
    bool updateRangesForProcess(TypesafeIndex<ThreadDisplayIdTag> thread,
                                const CompactSet<int> &threads);

    // Merging.
    bool mergeResponse(const Command *command, const VariablesResponse &other) override;
    void mergeRanges(const VariablesResponse &other);
    void compareScalarValues(const VariablesResponse &other);
    void cancel(const CompactSet<int> &nodeIds) override;

    // The text forms.
    bool useXmlStreamReader() const override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    // depth: the variables that enclose the list (0 for an answer).
    bool readXml(QXmlStreamReader &reader, QString *errorText, int depth);
    bool readPlainXml(PlainMarkupTokens &tokens, const QXmlStreamAttributes &attributes) override;

    // The C form and rounding.
    VNodeVariables *toStruct() const override;
    void setContent(const VNodeVariables *record);
    void setContentRounded(const VNodeVariables *record, int significantFigures);
    // A number in scientific notation with that many significant figures;
    // any other text unchanged.
    static QString sigFig(const QString &text, int significantFigures);
    void round(int significantFigures);

private:
    using MergeKey = QPair<QString, int>; // name and tag
    // The first variable of each name and tag, for merging.
    void updateMergeIndex();
    VNodeVariables *toStructAt(int depth) const;
    void setContentAt(const VNodeVariables *record, int significantFigures, int depth);

    Variables m_variables;
    LanguageTag m_language = LanguageAuto;
    bool m_ignoreNames = false;
    // Kept from one merge to the next, as long as the variables it was
    // built from are still there in the same order under the same names
    // and tags (they can change under it through the Variable pointers).
    QHash<MergeKey, Variable *> m_mergeIndex;
    std::vector<std::pair<const Variable *, MergeKey>> m_mergeIndexed;
};
