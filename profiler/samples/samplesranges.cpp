/*
 * Keeps one table of metric ranges per sample and turns the whole list into base64 text and back.
 * Lookups through a non-const object throw on a bad index and can add entries, while const lookups
 * fall back to shared empty constants. toBase64 and fromBase64 mirror each other field by field,
 * so a change to the order or width of what one writes needs the same change in the other and in
 * readName. A sample is known by its position alone.
 */
#include "profiler/samples/samplesranges.h"

#include "common/protocol/exception.h"

#include <QBuffer>
#include <QDataStream>

namespace {

constexpr int maxEntries = 255;

// A QString in its stream form, refusing a length beyond the bytes left, so
// that a damaged text never makes us allocate what it claims.
bool readName(QDataStream &stream, QString *name)
{
    quint32 bytes = 0;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
        return false;
    // This marker is the stream form of a null QString and has no characters after it. It must be
    // caught before the length checks, which would refuse it as odd.
    if (bytes == 0xFFFFFFFFu) {
        *name = QString();
        return true;
    }
    // The length counts bytes, two for each UTF-16 unit: "ab" has length 4, and an odd length fits
    // no string.
    if (bytes % 2 != 0 || qint64(bytes) > stream.device()->bytesAvailable())
        return false;
    QString text(int(bytes / 2), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i) {
        quint16 unit = 0;
        stream >> unit;
        text[i] = QChar(unit);
    }
    if (stream.status() != QDataStream::Ok)
        return false;
    *name = text;
    return true;
}

} // namespace

const SampleValueRange SamplesRanges::emptyRange{};
const SamplesRanges::Ranges SamplesRanges::emptyRanges{};

SamplesRanges::SamplesRanges(const QList<Ranges> &samples)
    : m_samples(samples)
{
}

void SamplesRanges::setNumSamples(int n)
{
    const int s = m_samples.size();
    if (n < s) {
        m_samples.erase(m_samples.begin() + n, m_samples.end());
        return;
    }
    m_samples.reserve(n);
    for (int i = s; i < n; ++i)
        m_samples.append(Ranges());
}

QStringList SamplesRanges::metrics() const
{
    return m_samples.isEmpty() ? QStringList() : m_samples.first().keys();
}

void SamplesRanges::append(const SamplesRanges &other)
{
    m_samples.append(other.m_samples);
}

// The result has one table per sample even where no name matches, so sample indexes stay the same.
// A name that a sample lacks is left out of its table.
SamplesRanges SamplesRanges::selectMetrics(const QStringList &names) const
{
    QList<Ranges> selected;
    selected.reserve(m_samples.size());
    for (const Ranges &ranges : m_samples) {
        Ranges table;
        for (const QString &name : names) {
            const auto it = ranges.constFind(name);
            if (it != ranges.constEnd())
                table.insert(name, it.value());
        }
        selected.append(table);
    }
    return SamplesRanges(selected);
}

void SamplesRanges::checkIndex(int index) const
{
    if (index < 0 || index >= m_samples.size()) {
        throw new Exception(20023, tr("Sample index %1 is out of range: the last sample is %2")
                                       .arg(index)
                                       .arg(m_samples.size() - 1));
    }
}

SamplesRanges::Ranges &SamplesRanges::getSampleRanges(int index)
{
    checkIndex(index);
    return m_samples[index];
}

// operator[] adds a default range for a name not there yet, so even a plain read through this
// overload can grow the table.
SampleValueRange &SamplesRanges::range(int index, const QString &name)
{
    checkIndex(index);
    return m_samples[index][name];
}

const SamplesRanges::Ranges &SamplesRanges::getSampleRanges(int index) const
{
    if (index < 0 || index >= m_samples.size())
        return emptyRanges;
    return m_samples.at(index);
}

const SampleValueRange &SamplesRanges::range(int index, const QString &name) const
{
    // A bad index yields emptyRanges, in which no name is found, so the one test below covers both
    // cases.
    const Ranges &ranges = getSampleRanges(index);
    const auto it = ranges.constFind(name);
    return it == ranges.constEnd() ? emptyRange : it.value();
}

QString SamplesRanges::toBase64() const
{
    for (int i = 0; i < m_samples.size(); ++i) {
        if (m_samples.at(i).size() > maxEntries) {
            // One byte holds the count: a wrapped count would make the back
            // ends misread every sample after this one.
            qWarning("Sample %d has %d metric ranges, more than the %d that can be sent; no "
                     "ranges are sent",
                     i, m_samples.at(i).size(), maxEntries);
            return QString();
        }
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const Ranges &ranges : m_samples) {
        // A sample without ranges still writes its 0, which holds its place for the samples after
        // it. One entry "ab" with UInt64 bounds makes 27 bytes: 1 for the count, 4 + 4 for the
        // name and 9 for each bound.
        stream << quint8(ranges.size());
        for (auto it = ranges.constBegin(); it != ranges.constEnd(); ++it) {
            stream << it.key();
            it->min.toBase64(stream);
            it->max.toBase64(stream);
        }
    }
    return QString::fromLatin1(bytes.toBase64());
}

SamplesRanges SamplesRanges::fromBase64(const QString &text, bool *ok)
{
    QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    QList<Ranges> samples;
    // Captures samples by reference, so each exit returns the tables completed up to then.
    const auto done = [&](bool good) {
        if (ok)
            *ok = good;
        return SamplesRanges(samples);
    };
    while (!stream.atEnd()) {
        quint8 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok)
            return done(false);
        Ranges table;
        for (int i = 0; i < count; ++i) {
            QString name;
            if (!readName(stream, &name))
                return done(false);
            bool minOk = false;
            bool maxOk = false;
            SampleValueRange range;
            range.min = SampleValue::fromBase64(stream, &minOk);
            if (minOk)
                range.max = SampleValue::fromBase64(stream, &maxOk);
            if (!minOk || !maxOk)
                return done(false);
            table.insert(name, range);
        }
        // Reached only after all count entries were read: with a count of 3 and damage in the
        // second entry, the first is dropped too.
        samples.append(table);
    }
    return done(true);
}
