#pragma once

#include "common/protocol/saxhandler.h"
#include "common/utils/compactset.h"

#include <QSharedData>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

class Command;
class PlainMarkupTokens;
class PlainTreeReader;
class QDomDocument;
class QDomElement;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;
struct VNodeVariables;

// The base of every answer of a back end: one XML element "response".
//
// Envelope attributes (all optional but "name"):
//   name, rns (namespace), command, uid, tag, nodes (rank set) or path,
//   more="yes", mergeAllRequired="yes" (or "no" for an answer whose class
//   requires it by default), targetpath, target, count
//
// An answer is written and read either in the DOM style (toDoc/readData) or
// in the stream style (writeXml/readXml, chosen by useXmlStreamReader).
// Answers are shared by reference count (QSharedData): a fresh answer has
// count 0 and belongs to whoever made it until it is shared.
class Response : public QSharedData, public SaxHandler
{
public:
    Response();
    explicit Response(const QString &responseName);
    Response(const QString &responseNamespace, const QString &responseName);
    ~Response() override;

    // Answers are made and freed by the million (a template answer for each
    // name the parser meets), and the allocator's work was as much as all
    // the rest of making one: each thread keeps a few freed blocks of each
    // size for the next answer it makes.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);

    // Writing and reading.
    virtual QString toString() const;
    virtual VNodeVariables *toStruct() const;

    // Merging the answers of many ranks and dropping unwanted ranks.
    virtual bool merge(Command *command, Response *other);
    virtual bool isMergable() const;
    virtual void mergeAllRequiredResponsesOnHost(const QString &hostName);
    virtual void cancel(const CompactSet<int> &nodeIds);

    virtual bool fromString(const QString &text);
    virtual bool readXml(QXmlStreamReader &reader, QString *errorText);
    virtual bool useXmlStreamReader() const;
    // The plain form of the content (see PlainMarkupTokens), read without
    // the general parser: the tokens stand on the "response" start tag,
    // whose attributes are given. True when the content was read with the
    // results readXml gives; false, with the answer as it was, for any text
    // the plain reader does not take (readXml then reads it from the
    // start). The envelope is read after it, so the content must not
    // depend on it. None by default.
    virtual bool readPlainXml(PlainMarkupTokens &tokens, const QXmlStreamAttributes &attributes);
    // Splits a part off an answer that arrives in pieces; only the
    // tracepoints answer does.
    virtual Response *splitPartialResponse(int count, const CompactSet<int> &nodeIds, bool &split);
    virtual void writeXml(QXmlStreamWriter &writer) const;
    // A new document that the caller deletes, or null for the stream style.
    virtual QDomDocument *toDoc() const;
    virtual bool readData(const QDomElement &element);
    // The plain form of the content for the DOM style, read without
    // building the tree: the reader stands on the "response" start tag.
    // True when the content was read, up to the root's end tag, with the
    // results readData gives on the tree; false, with the answer as it was,
    // for any text it does not take or that readData would refuse (the
    // general route then reads it, with its warnings). None by default.
    virtual bool readPlainData(PlainTreeReader &reader);
    // The DOM style's reading of a whole text by readPlainData alone; false,
    // with the answer as it was, where the general route must read it.
    bool readPlainDocument(const QString &text);

    const QString &getResponseName() const { return m_responseName; }
    const QString &getResponseNamespace() const { return m_responseNamespace; }

    const QString &getCommandName() const { return m_commandName; }
    void setCommandName(const QString &name) { m_commandName = name; }
    int getCommandUid() const { return m_commandUid; }
    void setCommandUid(int uid) { m_commandUid = uid; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    CompactSet<int> getNodeIds() const { return m_nodeIds ? *m_nodeIds : CompactSet<int>(); }
    void setNodeIds(const CompactSet<int> &nodeIds) { m_nodeIds = nodeIds; }
    void setNodeId(int nodeId);
    void addNodeId(int nodeId);
    void clearNodeIds();
    bool hasNodeIds() const;

    const QString &getSourcePath() const { return m_routing ? m_routing->sourcePath : noText(); }
    void setSourcePath(const QString &path) { routing().sourcePath = path; }
    QStringList getSourcePaths() const;
    const QString &getTargetPath() const { return m_routing ? m_routing->targetPath : noText(); }
    void setTargetPath(const QString &path) { routing().targetPath = path; }
    bool hasTargetPath() const { return !getTargetPath().isNull(); }
    const QString &getTarget() const { return m_routing ? m_routing->target : noText(); }
    void setTarget(const QString &target) { routing().target = target; }

    int getCount() const { return m_count; }
    void setCount(int count) { m_count = count; }
    bool hasMore() const { return m_more; }
    void setMore(bool more) { m_more = more; }
    bool isMergeAllRequired() const { return m_mergeAllRequired; }
    void setMergeAllRequired(bool required) { m_mergeAllRequired = required; }
    // For the constructors of answers that are merged over all ranks unless
    // they say otherwise: sets the flag, and a cleared flag is then written
    // as "no", so that it reads back cleared.
    void setMergeAllRequiredByDefault()
    {
        m_mergeAllRequiredByDefault = true;
        m_mergeAllRequired = true;
    }
    bool isNull() const { return m_null; }
    void setValid(bool valid) { m_null = !valid; }
    void enableLonglifeInterchange() { m_longlifeInterchange = true; }
    bool isLonglifeInterchange() const { return m_longlifeInterchange; }

    // Merges the fields every answer has: counts, ranks or source paths.
    void mergeImpl(const Response *other);
    // Removes ranks without the check of cancel().
    void cancelImpl(const CompactSet<int> &nodeIds);
    // The DOM reader of the envelope; readData reads the content first.
    void setXMLContent(const QDomElement &element);
    // The envelope part of setXMLContent, for a streaming reader of an answer
    // that keeps the DOM reader's results: "nodes" before "path", an absent
    // "rns" read as an empty namespace.
    void readEnvelope(const QXmlStreamAttributes &attributes);
    void setXMLContent(const QString &text);
    // Back to the initial scalar fields; strings and ranks stay.
    void init();
    bool sameSource(const Response *other, bool compareManyRanks) const;

    static void writeParam(QXmlStreamWriter &writer, const QString &name, const QString &value,
                           const QString &type);
    // The DOM counterparts for toDoc(): a new document holding the element
    // <response name="...">, which the caller deletes, and one
    // <parameter name type>text</parameter> appended to a parent (no text
    // node for a null text).
    static QDomDocument *newResponseDocument(const QString &responseName);
    static QDomElement appendParam(QDomElement &parent, const QString &name, const QString &type,
                                   const QString &text);
    // The readData counterpart: calls read(name, type, parameter) for each
    // <parameter> child of a <response> element named responseName (of any
    // name for a null one). False for another element or as soon as read
    // returns false.
    using ParamReader = std::function<bool(const QString &name, const QString &type,
                                           const QDomElement &parameter)>;
    static bool readParams(const QDomElement &element, const QString &responseName,
                           const ParamReader &read);
    // A parameter's text as a decimal number; false when it is none.
    static bool readIntParam(const QDomElement &parameter, int *value);
    // An answer that no command asked for.
    static bool isSpontaneous(const QString &responseName, int commandUid);

    // Stream reader helpers shared by every stream reader of the program.
    static bool readNextStartElement(QXmlStreamReader &reader);
    static bool readNextEndElement(QXmlStreamReader &reader);
    static bool readNextEndElement(QXmlStreamReader &reader, const QString &elementName,
                                   QString *errorText);
    // Answers carry no document type of their own: entities declared in an
    // internal subset expand into markup the text does not show, and
    // attribute defaults declared there add attributes one parser sees and
    // another does not. True when the reader stands on a document type
    // declaration with an internal subset; every answer reader refuses it.
    static bool hasInternalSubset(const QXmlStreamReader &reader);
    // Parses a text for a DOM reader, with the rules every DOM reader of
    // outside text needs: no internal subset, no nesting QDom cannot take.
    // False with the reason for text that breaks them or is not well-formed.
    static bool parseDocument(QDomDocument &doc, const QString &text, QString *error);

private:
    template<typename Attributes>
    void readEnvelopeFrom(const Attributes &attributes);
    QXmlStreamAttributes envelopeAttributes() const;
    void readStreamEnvelope(const QXmlStreamAttributes &attributes);
    bool fromStringPlain(const QString &text);
    bool fromStringStream(const QString &text);
    bool fromStringDom(const QString &text);
    // The ranks, or an empty set when none were ever set.
    const CompactSet<int> &storedNodeIds() const;
    // The source path, target path and target, made on the first change.
    struct Routing
    {
        QString sourcePath;
        QString targetPath;
        QString target;
    };
    Routing &routing()
    {
        if (!m_routing)
            m_routing.emplace();
        return *m_routing;
    }
    // The null text a field never set reads as.
    static const QString &noText();

    // First, where it takes the room after the reference count.
    bool m_mergeAllRequiredByDefault = false;
    QString m_responseName;
    QString m_responseNamespace;
    QString m_commandName;
    int m_commandUid = -1;
    int m_tag = 0;
    // Made on the first change: most answers never carry ranks, and even an
    // empty set costs an atomic operation on its shared record to make and
    // another to free, a good part of making an answer.
    std::optional<CompactSet<int>> m_nodeIds;
    // Made on the first change, as the ranks are: few answers carry any of
    // them, and each unset text costs a test of its shared record to free.
    std::optional<Routing> m_routing;
    int m_count = 0;
    bool m_null = true;
    bool m_more = false;
    bool m_mergeAllRequired = false;
    bool m_longlifeInterchange = false;

    friend class KIVSaxHandler;
};
