#pragma once

#include <QString>
#include <QStringRef>
#include <QPair>
#include <QVarLengthArray>
#include <QVector>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <cstring>

// The characters of the plain form of answers (see PlainMarkupTokens), for
// every reader that takes that form straight from the text.
namespace plainmarkup {

inline bool isBlank(ushort c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

inline bool isNameStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameChar(ushort c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Characters of text and attribute values taken as they stand: XML
// characters that no parser changes or reads as markup. Carriage returns
// (line-end normalisation), references, C0 and C1 controls, surrogates and
// the non-characters are left to the general parser.
inline bool isPlainCharacter(ushort c)
{
    if (c < 0x7f)
        return c >= 0x20 && c != '&' && c != '<';
    return c > 0x9f && !(c >= 0xd800 && c <= 0xdfff) && c < 0xfffe;
}

// The end of the name that starts at start, or start when none does.
inline int nameEnd(const QChar *data, int start, int size)
{
    if (start >= size || !isNameStart(data[start].unicode()))
        return start;
    int pos = start + 1;
    while (pos < size && isNameChar(data[pos].unicode()))
        ++pos;
    return pos;
}

// The same UTF-16 units.
inline bool sameText(const QStringRef &a, const QStringRef &b)
{
    return a.size() == b.size()
        && std::memcmp(a.unicode(), b.unicode(), size_t(a.size()) * sizeof(QChar)) == 0;
}

} // namespace plainmarkup

// The tokens of an answer text as a reader of large answers takes them:
// start and end tags (qualified names, no namespace processing), runs of
// text, and Invalid for an XML error or anything the source leaves to a
// slower reader.
class MarkupTokens
{
public:
    virtual ~MarkupTokens() = default;
    virtual QXmlStreamReader::TokenType next() = 0;
    virtual QStringRef qualifiedName() const = 0;
    virtual QStringRef text() const = 0;
    virtual bool isCDATA() const = 0;
    virtual QXmlStreamAttributes attributes() const = 0;
    virtual bool atEnd() const = 0;
};

// Every text, through QXmlStreamReader. A document type is left to the
// document reader (Invalid).
class StreamMarkupTokens : public MarkupTokens
{
public:
    explicit StreamMarkupTokens(const QString &text);
    QXmlStreamReader::TokenType next() override;
    QStringRef qualifiedName() const override { return m_reader.qualifiedName(); }
    QStringRef text() const override { return m_reader.text(); }
    bool isCDATA() const override { return m_reader.isCDATA(); }
    QXmlStreamAttributes attributes() const override { return m_reader.attributes(); }
    bool atEnd() const override { return m_reader.atEnd(); }

private:
    QXmlStreamReader m_reader;
};

// The plain form the back ends write, read a character at a time without
// the general parser: one root element, tags of ASCII names without
// prefixes, attributes in quotes without references or control
// characters, text without references, carriage returns, "]]>" or
// characters outside XML, only blanks after the root. Each such text is
// well-formed XML and gives the tokens QXmlStreamReader gives (text runs
// may be cut differently). Anything else (a declaration, comment,
// processing instruction, CDATA section, reference, an error) is Invalid:
// the caller then reads the text with StreamMarkupTokens.
class PlainMarkupTokens final : public MarkupTokens
{
public:
    explicit PlainMarkupTokens(const QString &text);
    // True when the whole text is of the plain form.
    static bool isPlain(const QString &text);

    // Steps for readers that walk an element's children; each is false
    // (Error) for an Invalid token.
    enum class ChildStep { Child, End, Error };
    // Past text to the next child's start tag, or to the end tag of the
    // element being read.
    ChildStep nextChild();
    // From a start tag past its end tag.
    bool skipElement();
    // From a start tag past its end tag: the element's own text, child
    // elements and their text left out, as
    // QXmlStreamReader::readElementText(SkipChildElements) gives it; empty,
    // never null, for an element without text.
    bool readElementText(QString *text);

    // The name as a string; the element and attribute names the answers
    // repeat are shared, not made anew for every tag.
    static QString nameString(const QStringRef &name);

    QXmlStreamReader::TokenType next() override;
    QStringRef qualifiedName() const override { return m_name; }
    QStringRef text() const override { return m_text; }
    bool isCDATA() const override { return false; }
    QXmlStreamAttributes attributes() const override;
    bool atEnd() const override { return m_atEnd; }

    // The attributes of the last start tag where they stand in the text,
    // with the lookups of QXmlStreamAttributes: a plain value holds no
    // reference, so its text is its value. Nothing is copied.
    class Attributes
    {
    public:
        explicit Attributes(const PlainMarkupTokens &tokens) : m_tokens(tokens) {}
        bool hasAttribute(const QString &qualifiedName) const;
        // A null reference for an attribute the tag does not have.
        QStringRef value(const QString &qualifiedName) const;
        // In the order of the tag.
        int count() const { return m_tokens.m_attributes.size(); }
        QStringRef nameAt(int i) const { return m_tokens.m_attributes.at(i).first; }
        QStringRef valueAt(int i) const { return m_tokens.m_attributes.at(i).second; }

    private:
        const QPair<QStringRef, QStringRef> *find(const QString &qualifiedName) const;
        const PlainMarkupTokens &m_tokens;
    };
    Attributes plainAttributes() const { return Attributes(*this); }

private:
    QXmlStreamReader::TokenType readToken();
    QXmlStreamReader::TokenType startTag();
    QXmlStreamReader::TokenType endTag();
    bool readName(QStringRef *name);
    static bool isReservedName(const QStringRef &name);
    bool readAttribute();
    void skipBlanks();

    const QString *m_source;
    const QChar *m_data;
    int m_size;
    int m_pos = 0;
    // Small answers are read without allocating for either.
    QVarLengthArray<QStringRef, 16> m_open;
    QStringRef m_name;
    QStringRef m_text;
    // Name and value of each attribute of the last start tag.
    QVarLengthArray<QPair<QStringRef, QStringRef>, 8> m_attributes;
    static constexpr int maxNames = 32;
    mutable QVector<QString> m_names;
    bool m_started = false;
    bool m_rootClosed = false;
    bool m_selfClosed = false;
    bool m_atEnd = false;
    bool m_failed = false;
};
