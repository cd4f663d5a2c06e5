#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

class Response;
class SaxHandler;

// The streaming parser of answers: reads a "response" element token by
// token and fills the answer (and its nested records) through the
// SaxHandler hooks, without building a document.
//
// - "response": creates the answer named by its "name" from the table, reads
//   the envelope attributes, then readAttributes("response", attributes);
//   nested answers are handed to their parent through nestedResponse.
// - "parameter": its end calls readParam(name, text since the last start tag).
// - "item": its end calls readListItem(enclosing parameter name, text).
// - any other element: the current handler's getNestedStruct() handles it;
//   an element without a handler is skipped with everything inside it.
//
// Nested answers are reference-counted: a parent keeps one by taking a
// reference in nestedResponse; the parser releases its own afterwards.
class KIVSaxHandler
{
public:
    typedef Response *(*ResponseConstructor)();

    KIVSaxHandler();
    ~KIVSaxHandler();
    KIVSaxHandler(const KIVSaxHandler &) = delete;
    KIVSaxHandler &operator=(const KIVSaxHandler &) = delete;

    // True when the text was read without an XML error and declares no
    // document type with an internal subset.
    bool parse(const QString &text);
    // The finished outermost answer (null when none was finished); it stays
    // the parser's until taken.
    Response *getResponse() const { return m_response; }
    Response *takeResponse();

    void startElement(const QString &namespaceUri, const QString &localName,
                      const QString &qualifiedName, const QXmlStreamAttributes &attributes);
    void endElement(const QString &namespaceUri, const QString &localName,
                    const QString &qualifiedName);
    void pushHandler(const QString &elementName, SaxHandler *handler);
    void popHandler();

    // The table of names read by this parser starts with the protocol's own
    // answers; the answer libraries add theirs (a name given again replaces
    // its constructor).
    static void buildMap();
    static void insertMapping(const QString &responseName, ResponseConstructor constructor);
    static bool hasMapping(const QString &responseName);
    // Every name of the table, in no order.
    static QStringList mappedNames();
    static Response *createResponse(const QString &responseName);

private:
    struct Level
    {
        QString elementName;
        SaxHandler *handler;
        Response *created; // an answer this parser made and holds a reference to
    };

    bool parsePlain(const QString &text);
    QString nameText(const QStringRef &qualifiedName) const;
    void startTag(const QStringRef &qualifiedName, const QXmlStreamAttributes &attributes);
    void endTag(const QStringRef &qualifiedName);
    void startResponse(const QXmlStreamAttributes &attributes);
    void finishLevel();
    static void release(Response *response);

    QString m_elementName;
    QString m_parameterName;
    QString m_text;
    QList<Level> m_stack;
    SaxHandler *m_current = nullptr;
    Response *m_currentCreated = nullptr;
    Response *m_response = nullptr;
    int m_skipDepth = 0;
};
