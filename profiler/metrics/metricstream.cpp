#include "profiler/metrics/metricstream_p.h"

#include <QtEndian>

#include <cstring>

namespace metricstream {

namespace {

constexpr quint32 nullLength = 0xffffffffu;
// A string or byte array's length; a variant's type and null flag.
constexpr qint64 minStringSize = 4;
constexpr qint64 minVariantSize = 5;

} // namespace

bool usable(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && stream.version() >= QDataStream::Qt_5_0
        && stream.version() <= QDataStream::Qt_DefaultCompiledVersion;
}

Writer::Writer(QDataStream::ByteOrder order)
    : m_big(order == QDataStream::BigEndian)
{
    m_data.reserve(1 << 16);
}

void Writer::number(quint32 value)
{
    char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[m_big ? 3 - i : i] = char((value >> (8 * i)) & 0xff);
    m_data.append(bytes, 4);
}

void Writer::string(const QString &text)
{
    if (text.isNull()) {
        number(nullLength);
        return;
    }
    const int units = text.size();
    number(quint32(units) * 2);
    const int at = m_data.size();
    m_data.resize(at + units * 2);
    const ushort *in = reinterpret_cast<const ushort *>(text.constData());
    char *out = m_data.data() + at;
    if (m_big)
        qToBigEndian<quint16>(in, units, out);
    else
        qToLittleEndian<quint16>(in, units, out);
}

void Writer::raw(const QByteArray &bytes)
{
    m_data.append(bytes);
}

void Writer::bytes(const QByteArray &data)
{
    if (data.isNull()) {
        number(nullLength);
        return;
    }
    number(quint32(data.size()));
    m_data.append(data);
}

bool Writer::map(const QVariantMap &map)
{
    count(quint32(map.size()));
    // As Qt writes a map: from the last key to the first.
    for (auto it = map.cend(); it != map.cbegin();) {
        --it;
        const QVariant &value = it.value();
        if (value.data_ptr().is_null)
            return false;
        string(it.key());
        switch (int(value.type())) {
        case QMetaType::QString:
            stringValue(value.toString());
            break;
        case QMetaType::Bool:
            boolValue(value.toBool());
            break;
        case QMetaType::QByteArray:
            header(QMetaType::QByteArray);
            bytes(value.toByteArray());
            break;
        case QMetaType::QStringList: {
            const QStringList list = value.toStringList();
            header(QMetaType::QStringList);
            count(quint32(list.size()));
            for (const QString &item : list)
                string(item);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

Reader::Reader(const char *begin, const char *end, QDataStream::ByteOrder order)
    : m_begin(begin)
    , m_pos(begin)
    , m_end(end)
    , m_big(order == QDataStream::BigEndian)
{
}

bool Reader::count(quint32 &value, qint64 minItemSize)
{
    return number(value) && qint64(value) * minItemSize <= m_end - m_pos;
}

bool Reader::string(QString &text)
{
    quint32 length = 0;
    if (!number(length))
        return false;
    if (length == nullLength) {
        text = QString();
        return true;
    }
    if ((length & 1) || qint64(length) > m_end - m_pos)
        return false;
    if (length == 0) {
        text = QString(QLatin1String("")); // as Qt reads an empty string
        return true;
    }
    const int units = int(length / 2);
    text = QString(units, Qt::Uninitialized);
    ushort *out = reinterpret_cast<ushort *>(text.data());
    if (m_big)
        qFromBigEndian<quint16>(m_pos, units, out);
    else
        qFromLittleEndian<quint16>(m_pos, units, out);
    m_pos += length;
    return true;
}

bool Reader::string(QString &text, QString &recent)
{
    const char *start = m_pos;
    quint32 length = 0;
    if (!number(length))
        return false;
    if (length != nullLength && length > 0 && !recent.isEmpty() && !(length & 1)
        && qint64(length) <= m_end - m_pos && quint32(recent.size()) * 2 == length) {
        const auto *units = reinterpret_cast<const ushort *>(recent.constData());
        const auto *in = reinterpret_cast<const uchar *>(m_pos);
        bool same = true;
        for (quint32 i = 0; same && i < length / 2; ++i) {
            const ushort u = m_big ? ushort(in[2 * i] << 8 | in[2 * i + 1])
                                   : ushort(in[2 * i + 1] << 8 | in[2 * i]);
            same = u == units[i];
        }
        if (same) {
            text = recent;
            m_pos += length;
            return true;
        }
    }
    m_pos = start;
    if (!string(text))
        return false;
    recent = text;
    return true;
}

bool Reader::expect(const QByteArray &bytes)
{
    if (m_end - m_pos < bytes.size() || std::memcmp(m_pos, bytes.constData(), size_t(bytes.size())))
        return false;
    m_pos += bytes.size();
    return true;
}

bool Reader::bytes(QByteArray &data)
{
    quint32 length = 0;
    if (!number(length))
        return false;
    // Qt reads an empty array as a null one.
    data = QByteArray();
    if (length == nullLength || length == 0)
        return true;
    if (qint64(length) > m_end - m_pos)
        return false;
    data = QByteArray(m_pos, int(length));
    m_pos += length;
    return true;
}

bool Reader::header(int type)
{
    quint32 read = 0;
    if (!number(read) || read != quint32(type) || m_pos == m_end || *m_pos != 0)
        return false;
    ++m_pos;
    return true;
}

bool Reader::flag(bool &value)
{
    if (m_pos == m_end)
        return false;
    value = *m_pos++ != 0;
    return true;
}

bool Reader::key(QString &text, QString &previous, bool first)
{
    if (!string(text) || (!first && !(text < previous)))
        return false;
    previous = text;
    return true;
}

bool Reader::stringList(QStringList &list)
{
    quint32 n = 0;
    if (!count(n, minStringSize))
        return false;
    list.clear();
    list.reserve(int(qMin(n, quint32(1024)))); // never sized by the input alone
    for (quint32 i = 0; i < n; ++i) {
        QString item;
        if (!string(item))
            return false;
        list.append(item);
    }
    return true;
}

bool Reader::map(QVariantMap &map)
{
    map.clear();
    quint32 n = 0;
    if (!count(n, minStringSize + minVariantSize))
        return false;
    QString name;
    QString previous;
    for (quint32 i = 0; i < n; ++i) {
        if (!key(name, previous, i == 0) || m_end - m_pos < minVariantSize)
            return false;
        quint32 type = 0;
        number(type);
        if (*m_pos++ != 0)
            return false;
        QVariant value;
        switch (type) {
        case QMetaType::QString: {
            QString text;
            if (!string(text))
                return false;
            value = text;
            break;
        }
        case QMetaType::Bool: {
            bool on = false;
            if (!flag(on))
                return false;
            value = on;
            break;
        }
        case QMetaType::QByteArray: {
            QByteArray data;
            if (!bytes(data))
                return false;
            value = data;
            break;
        }
        case QMetaType::QStringList: {
            QStringList list;
            if (!stringList(list))
                return false;
            value = list;
            break;
        }
        default:
            return false;
        }
        map.insert(map.cbegin(), name, value); // below every key so far
    }
    return true;
}

} // namespace metricstream
