#pragma once

#include "debugger/values/pointerlistresponse.h"

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <memory>

class MarkupTokens;

// Reads the text of a "pointer list" answer in one streaming pass, with the
// results PointerListResponse::readData gives on the document of that text
// (first child of each name, text as the document's element text, later
// children of an equal position behind the first). A tree of a million
// blocks would otherwise be built as a document first.
//
// The plain form the back ends write is read without the general parser
// (PlainMarkupTokens); any other text through QXmlStreamReader. It reads
// only texts the document route reads in full. On anything else
// (an XML error, a document type, nesting beyond the document limit, a
// value the document reader refuses, another root) read() is false and the
// answer is untouched, so that the document route gives that text its own
// outcome and warnings.
class PointerListReader
{
public:
    explicit PointerListReader(const QString &text);
    ~PointerListReader();
    PointerListReader(const PointerListReader &) = delete;
    PointerListReader &operator=(const PointerListReader &) = delete;

    bool read();
    // After a successful read: whether the plain form was read.
    bool readPlain() const { return m_plain; }
    // After a successful read: the answer as setXMLContent leaves it.
    void apply(PointerListResponse &response);

private:
    using Site = PointerListResponse::Site;

    // What the text gave the root site; the document reader sets only those
    // fields on an answer that already holds a tree.
    struct RootFields
    {
        bool incomplete = false;
        bool position = false;
        bool size = false;
        bool count = false;
    };

    bool readWith(MarkupTokens &tokens);
    QXmlStreamReader::TokenType next();
    enum class ChildStep { Child, End, Error };
    ChildStep nextChild();
    bool skipElement();
    bool readText();
    bool readText(QString *text);
    bool readNumber(quint64 *value);
    bool readSite(Site &site, int level, RootFields *fields);
    bool readPointers(Site &site);
    bool readBlock(Site &site);

    const QString &m_source;
    MarkupTokens *m_tokens = nullptr;
    bool m_plain = false;
    int m_depth = 0;
    QXmlStreamAttributes m_envelope;
    bool m_haveRank = false;
    int m_rank = 0;
    std::unique_ptr<Site> m_root;
    RootFields m_rootFields;
    QString m_lastMemkind;
    QString m_text;
    QString m_run;
};
