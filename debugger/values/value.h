#pragma once

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "common/utils/language.h"
#include "debugger/values/pointerlocation.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

#include <memory>

class PlainMarkupTokens;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;
class VariablesResponse;

// One distinct value of a variable and the ranks (or, for the threads of
// one process, the thread indexes) that hold it. A value with a nested list
// of variables is an aggregate (structure, class, union, array).
//
// <value ranks="0-3,7" threads="..." count="n">       ("pointer_value" for
//   <type>..</type> <rttiType>..</rttiType>             a pointer value)
//   <language>c++</language> <scalar>text</scalar>
//   <pointer_location_ranks>..</pointer_location_ranks>
//   <variable>..</variable>*                            (the nested list)
//   ..whatever writeExtraXml adds..
// </value>
// Attributes and children appear only when set; a null type writes no
// element, an empty one an empty element.
class Value
{
public:
    Value();
    Value(const QString &text, VariablesResponse *nested, const QString &type,
          const QString &rttiType, LanguageTag language);
    // Deep: the nested list and the pointer-location table are copied.
    Value(const Value &other);
    Value &operator=(const Value &) = delete;
    virtual ~Value();

    virtual Value *clone() const;
    virtual void writeExtraXml(QXmlStreamWriter &writer) const;
    // Called for every child element the value does not read itself.
    virtual bool readExtraXml(QXmlStreamReader &reader, QString *errorText);
    // The same for the plain form (see PlainMarkupTokens): the tokens stand
    // on the child's start tag and are left past its end tag; false leaves
    // the text to the stream reader. A value that reads extra elements
    // overrides both. By default the element is passed over.
    virtual bool readExtraPlain(PlainMarkupTokens &tokens);
    // Takes in another value of the same text; always true.
    virtual bool merge(const Value &other);
    virtual PointerLocation::Enum pointerLocation() const;
    virtual QString xmlElementName() const;

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    // depth: the variables that enclose the value's own (0 for a value of
    // a variable of an answer).
    bool readXml(QXmlStreamReader &reader, QString *errorText, int depth);
    // The plain form: the tokens stand on the start tag and are left past
    // its end tag. False for whatever the
    // plain reader leaves to the stream reader (the value is then
    // dropped).
    bool readPlain(PlainMarkupTokens &tokens, int depth);

    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QString &type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    const QString &rttiType() const { return m_rttiType; }
    void setRttiType(const QString &type) { m_rttiType = type; }
    LanguageTag language() const { return m_language; }
    void setLanguage(LanguageTag language) { m_language = language; }
    const CompactSet<int> &ranks() const { return m_ranks; }
    void setRanks(const CompactSet<int> &ranks) { m_ranks = ranks; }
    const CompactSet<int> &threads() const { return m_threads; }
    void setThreads(const CompactSet<int> &threads) { m_threads = threads; }
    // Occurrences the value stands for; 64-bit so that sums over many
    // ranks do not wrap.
    qint64 count() const { return m_count; }
    void setCount(qint64 count) { m_count = count; }
    void addCount(qint64 n);
    // The ranks, or the threads when there are no ranks.
    const CompactSet<int> &holders() const;

    // Takes a reference to the list (none allowed) and lets go of the old.
    void setNested(VariablesResponse *nested);
    bool hasNested() const { return m_nested; }
    VariablesResponse *nested() const { return m_nested.data(); }

    const PointerLocationRanks *pointerLocationRanks() const { return m_pointerLocationRanks.get(); }
    void mergePointerLocationRanks(const Value &other);
    bool hasPointerLocations() const;
    // Fills the table from the own kind when there is none yet.
    CompactSet<int> ranksAtPointerLocation(PointerLocation::Enum location);

    void addRank(int rank, bool unlimited);
    void addThread(TypesafeIndex<ThreadIndexTag> thread);
    CompactSet<int> threadIndexes() const { return m_threads; }
    bool hasElidedDecendant() const;

private:
    // QXmlStreamAttributes or PlainMarkupTokens::Attributes.
    template<typename Attributes>
    void readAttributes(const Attributes &attributes);

    QString m_text;
    QString m_type;
    QString m_rttiType;
    LanguageTag m_language = LanguageAuto;
    CompactSet<int> m_ranks;
    CompactSet<int> m_threads;
    qint64 m_count = 0;
    QExplicitlySharedDataPointer<VariablesResponse> m_nested;
    std::unique_ptr<PointerLocationRanks> m_pointerLocationRanks;
};

// The value of a pointer: a value that knows where it points.
// Its element is "pointer_value", with a last child <location>kind</location>
// unless the kind is Invalid or NotPointer.
class PointerValue : public Value
{
public:
    PointerValue() = default;
    PointerValue(PointerLocation::Enum location, const QString &text, VariablesResponse *nested,
                 const QString &type, const QString &rttiType, LanguageTag language);
    PointerValue(const PointerValue &other) = default;

    Value *clone() const override;
    void writeExtraXml(QXmlStreamWriter &writer) const override;
    bool readExtraXml(QXmlStreamReader &reader, QString *errorText) override;
    bool readExtraPlain(PlainMarkupTokens &tokens) override;
    PointerLocation::Enum pointerLocation() const override { return m_location; }
    QString xmlElementName() const override;

private:
    PointerLocation::Enum m_location = PointerLocation::Invalid;
};
