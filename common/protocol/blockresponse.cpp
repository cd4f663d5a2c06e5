#include "blockresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

namespace {

// The value of one digit; the text is not checked, so anything else gives
// some wrong value without an error.
inline unsigned nibble(QChar c)
{
    const unsigned u = c.unicode() > 255 ? 0 : c.unicode();
    return u >= 'a' ? u - 'a' + 10 : u - '0';
}

} // namespace

BlockResponse::BlockResponse()
    : Response(BLOCK)
{
}

QString BlockResponse::code() const
{
    static const char digits[] = "0123456789abcdef";
    QString text(m_data.size() * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : m_data) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QLatin1Char(digits[b >> 4]);
        *out++ = QLatin1Char(digits[b & 15]);
    }
    return text;
}

void BlockResponse::decode(const QString &text)
{
    const int n = text.size() / 2;
    m_data.resize(n);
    const QChar *in = text.constData();
    char *out = m_data.data();
    for (int i = 0; i < n; ++i)
        out[i] = char(((nibble(in[2 * i]) << 4) | (nibble(in[2 * i + 1]) & 15u)) & 0xffu);
}

QDomDocument *BlockResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(BLOCK);
    QDomElement root = doc->documentElement();
    appendParam(root, QStringLiteral("data"), QSTRING, code());
    return doc;
}

bool BlockResponse::readData(const QDomElement &element)
{
    if (element.tagName() != RESPONSE || element.attribute(NAME) != BLOCK)
        return false;
    bool haveData = false;
    for (QDomElement p = element.firstChildElement(PARAMETER); !p.isNull();
         p = p.nextSiblingElement(PARAMETER)) {
        if (p.attribute(NAME) == QLatin1String("data")) {
            decode(p.text());
            haveData = true;
        }
    }
    return haveData;
}
