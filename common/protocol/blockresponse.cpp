#include "blockresponse.h"

#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

#include <array>
#include <cstring>

BlockResponse::BlockResponse()
    : Response(BLOCK)
{
}

QString BlockResponse::code() const
{
    // Both digits of every byte value, copied two characters at a time.
    static const auto pairs = [] {
        static const char digits[] = "0123456789abcdef";
        std::array<std::array<QChar, 2>, 256> table;
        for (int b = 0; b < 256; ++b)
            table[b] = {QLatin1Char(digits[b >> 4]), QLatin1Char(digits[b & 15])};
        return table;
    }();
    QString text(m_data.size() * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : m_data) {
        std::memcpy(out, pairs[static_cast<unsigned char>(byte)].data(), 2 * sizeof(QChar));
        out += 2;
    }
    return text;
}

void BlockResponse::decode(const QString &text)
{
    // The value of each character as a digit; the text is not checked, so
    // anything else gives some wrong value without an error.
    static const auto values = [] {
        std::array<unsigned char, 256> table;
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<unsigned char>((c >= 'a' ? c - 'a' + 10 : c - '0') & 15);
        return table;
    }();
    const auto value = [](QChar c) { return c.unicode() > 255 ? 0 : values[c.unicode()]; };
    const int n = text.size() / 2;
    m_data.resize(n);
    const QChar *in = text.constData();
    char *out = m_data.data();
    for (int i = 0; i < n; ++i)
        out[i] = char((value(in[2 * i]) << 4) | value(in[2 * i + 1]));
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
    bool haveData = false;
    const bool read = readParams(element, BLOCK,
                                 [&](const QString &name, const QString &, const QDomElement &p) {
                                     if (name == QLatin1String("data")) {
                                         decode(p.text());
                                         haveData = true;
                                     }
                                     return true;
                                 });
    return read && haveData;
}
