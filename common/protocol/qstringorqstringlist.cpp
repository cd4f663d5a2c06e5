#include "qstringorqstringlist.h"

namespace {

const QChar quote = QLatin1Char('"');

// Values in double quotes, doubled quotes inside; whatever lies between a
// closing quote and the next opening one is a separator.
QStringList readQuoted(const QString &text)
{
    QStringList values;
    const QString doubled = QStringLiteral("\"\"");
    int pos = 0;
    const int n = text.size();
    while (pos < n) {
        const int open = text.indexOf(quote, pos);
        if (open < 0)
            break;
        const int begin = open + 1;
        int close = text.indexOf(quote, begin);
        bool hadDoubled = false;
        while (close >= 0 && close + 1 < n && text.at(close + 1) == quote) {
            hadDoubled = true;
            close = text.indexOf(quote, close + 2);
        }
        const int end = close < 0 ? n : close;
        QString value = text.mid(begin, end - begin);
        if (hadDoubled)
            value.replace(doubled, QString(quote));
        values.append(value);
        if (close < 0)
            break;
        pos = close + 1;
    }
    return values;
}

} // namespace

QStringOrQStringList::QStringOrQStringList(bool spaceAfterComma, bool escaped)
    : m_spaceAfterComma(spaceAfterComma)
    , m_escaped(escaped)
    , m_count(0)
{
}

QStringOrQStringList::QStringOrQStringList(const QStringList &list, bool escaped,
                                           bool spaceAfterComma)
    : m_list(list)
    , m_spaceAfterComma(spaceAfterComma)
    , m_escaped(escaped)
{
}

QStringOrQStringList::QStringOrQStringList(const QString &text, bool spaceAfterComma, bool escaped)
    : m_text(text.isNull() ? QLatin1String("") : text)
    , m_spaceAfterComma(spaceAfterComma)
    , m_escaped(escaped)
{
}

QStringOrQStringList::QStringOrQStringList(const QStringOrQStringList &other)
    : m_list(other.m_list)
    , m_text(other.m_text)
    , m_spaceAfterComma(other.m_spaceAfterComma)
    , m_escaped(other.m_escaped)
{
}

QStringOrQStringList &QStringOrQStringList::operator=(const QStringOrQStringList &other)
{
    m_list = other.m_list;
    m_text = other.m_text;
    m_spaceAfterComma = other.m_spaceAfterComma;
    m_escaped = other.m_escaped;
    m_count = -1;
    return *this;
}

QString QStringOrQStringList::separator() const
{
    return m_spaceAfterComma ? QStringLiteral(", ") : QStringLiteral(",");
}

QStringList QStringOrQStringList::toStringList() const
{
    if (!m_list.isEmpty() || m_text.isNull())
        return m_list;
    if (!m_text.isEmpty() && m_text.at(0) == quote)
        m_list = readQuoted(m_text);
    else
        m_list = m_text.split(separator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
    return m_list;
}

QString QStringOrQStringList::toString() const
{
    if (!m_text.isNull() || m_list.isEmpty())
        return m_text;
    if (m_escaped) {
        QString text;
        const QString sep = separator();
        for (int i = 0; i < m_list.size(); ++i) {
            if (i > 0)
                text += sep;
            text += quote;
            text += escape(m_list.at(i));
            text += quote;
        }
        m_text = text;
    } else {
        m_text = m_list.join(separator());
    }
    return m_text;
}

QString QStringOrQStringList::escape(const QString &value)
{
    QString escaped = value;
    escaped.replace(quote, QStringLiteral("\"\""));
    return escaped;
}

void QStringOrQStringList::append(const QString &value)
{
    if (m_list.isEmpty()) {
        if (!m_text.isNull())
            m_text += separator();
        else
            m_text = QLatin1String("");
        if (m_escaped) {
            m_text += quote;
            m_text += escape(value);
            m_text += quote;
        } else {
            m_text += value;
        }
    } else {
        m_list.append(value);
        m_text = QString();
    }
    if (m_count >= 0)
        ++m_count;
}

void QStringOrQStringList::append(const QStringOrQStringList &other)
{
    if (other.isEmpty())
        return;
    const int otherCount = other.m_count;
    if (isEmpty()) {
        m_text = other.m_text;
        if (m_text.isNull())
            m_list = other.m_list;
    } else {
        const bool haveList = !m_list.isEmpty();
        const bool haveText = !m_text.isNull();
        if (haveList)
            m_list.append(other.toStringList());
        if (haveText) {
            m_text += separator();
            m_text += other.toString();
        }
    }
    m_count = m_count >= 0 && otherCount >= 0 ? m_count + otherCount : -1;
}

void QStringOrQStringList::clear()
{
    m_text = QString();
    m_list.clear();
    m_count = 0;
}

int QStringOrQStringList::size() const
{
    if (m_count >= 0)
        return m_count;
    if (!m_list.isEmpty())
        m_count = m_list.size();
    else if (m_text.isNull())
        m_count = 0;
    else
        m_count = toStringList().size();
    return m_count;
}

QString QStringOrQStringList::first() const
{
    if (!m_list.isEmpty())
        return m_list.first();
    return m_text;
}

QStringOrQStringList QStringOrQStringList::slice(int position, int length) const
{
    if (position == 0 && length >= size())
        return *this;
    const QStringList values = toStringList().mid(position, length < 0 ? -1 : length);
    return QStringOrQStringList(values, m_escaped, m_spaceAfterComma);
}
