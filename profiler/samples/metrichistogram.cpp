#include "profiler/samples/metrichistogram.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumxmlnames.h"

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STRIX_POISON_SLOT(slot, size) ASAN_POISON_MEMORY_REGION(slot, size)
#define STRIX_UNPOISON_SLOT(slot, size) ASAN_UNPOISON_MEMORY_REGION(slot, size)
#else
#define STRIX_POISON_SLOT(slot, size) ((void)(slot), (void)(size))
#define STRIX_UNPOISON_SLOT(slot, size) ((void)(slot), (void)(size))
#endif

// Encodes and decodes the histogram record byte by byte: a histogram of a
// large run has many bins, and a data stream per field is several times
// slower. The bytes are those the data stream of the record would give.
struct SampleValueBits
{
    static int size(const SampleValue &v)
    {
        return v.mType >= SampleValue::UInt64 && v.mType <= SampleValue::Double ? 9 : 1;
    }

    static char *write(char *out, const SampleValue &v)
    {
        *out++ = char(qint8(v.mType));
        if (v.mType >= SampleValue::UInt64 && v.mType <= SampleValue::Double) {
            // A double's bits are written as they are, as the stream does for
            // 64-bit doubles.
            qToBigEndian(v.mPayload.u, out);
            out += 8;
        }
        return out;
    }

    // Reads one value from [*in, end); false (as the stream reader's flag)
    // for a bad tag or a record cut short, which also ends the input.
    static bool read(const char *&in, const char *end, SampleValue *v)
    {
        if (in == end) {
            *v = SampleValue();
            return false;
        }
        const quint8 tag = quint8(*in++);
        v->mType = tag;
        v->mPayload.u = 0;
        if (tag > SampleValue::Double)
            return false;
        if (tag == SampleValue::Empty)
            return true;
        if (end - in < 8) {
            in = end;
            v->mPayload.u = 0;
            return false;
        }
        v->mPayload.u = qFromBigEndian<quint64>(in);
        in += 8;
        return true;
    }
};

namespace {

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 with "=" padding straight into a QString: the same text
// as QByteArray::toBase64 and a Latin-1 conversion, without the second pass.
QString toBase64Text(const QByteArray &bytes)
{
    const int n = bytes.size();
    QString text((n + 2) / 3 * 4, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    ushort *out = reinterpret_cast<ushort *>(text.data());
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *out++ = ushort(base64Alphabet[v >> 18]);
        *out++ = ushort(base64Alphabet[(v >> 12) & 63]);
        *out++ = ushort(base64Alphabet[(v >> 6) & 63]);
        *out++ = ushort(base64Alphabet[v & 63]);
    }
    if (i < n) {
        const quint32 v = (quint32(in[i]) << 16) | (i + 1 < n ? quint32(in[i + 1]) << 8 : 0);
        *out++ = ushort(base64Alphabet[v >> 18]);
        *out++ = ushort(base64Alphabet[(v >> 12) & 63]);
        *out++ = i + 1 < n ? ushort(base64Alphabet[(v >> 6) & 63]) : ushort('=');
        *out++ = ushort('=');
    }
    return text;
}

// The bytes of clean base64 text (whole groups of four, padding only at
// the end); anything else goes through Qt's lenient decoder, which skips
// what is not base64.
QByteArray fromBase64Text(const QString &text)
{
    // One table per place in a group of four, the digit's bits already
    // shifted into place; a character that is no digit sets bits above the
    // 24 of the group, so one test per group covers all four.
    static const struct Tables
    {
        quint32 place[4][256];
        Tables()
        {
            for (auto &table : place) {
                for (quint32 &entry : table)
                    entry = 0xFF000000u;
            }
            for (int i = 0; i < 64; ++i) {
                const int c = uchar(base64Alphabet[i]);
                place[0][c] = quint32(i) << 18;
                place[1][c] = quint32(i) << 12;
                place[2][c] = quint32(i) << 6;
                place[3][c] = quint32(i);
            }
        }
    } tables;

    const int n = text.size();
    const ushort *in = text.utf16();
    int padding = 0;
    if (n >= 4 && in[n - 1] == '=')
        padding = in[n - 2] == '=' ? 2 : 1;
    // The group of four from at, or a value above 24 bits when any of them
    // is no digit (a character above 0xFF included).
    auto group = [&](const ushort *at) {
        const ushort a = at[0], b = at[1], c = at[2], d = at[3];
        return (tables.place[0][a & 0xFF] | tables.place[1][b & 0xFF] | tables.place[2][c & 0xFF]
                | tables.place[3][d & 0xFF])
            | (quint32((a | b | c | d) & 0xFF00) << 16);
    };
    if (n % 4 == 0) {
        QByteArray bytes(n / 4 * 3 - padding, Qt::Uninitialized);
        char *out = bytes.data();
        bool clean = true;
        const ushort *const full = in + (padding ? n - 4 : n);
        for (const ushort *at = in; at < full; at += 4) {
            const quint32 v = group(at);
            if (v >> 24) {
                clean = false;
                break;
            }
            out[0] = char(v >> 16);
            out[1] = char(v >> 8);
            out[2] = char(v);
            out += 3;
        }
        if (clean && padding) {
            // The padding stands for digits of zero.
            const ushort last[4]
                = {in[n - 4], in[n - 3], padding == 1 ? in[n - 2] : ushort('A'), ushort('A')};
            const quint32 v = group(last);
            if (!(v >> 24)) {
                *out++ = char(v >> 16);
                if (padding == 1)
                    *out++ = char(v >> 8);
            } else {
                clean = false;
            }
        }
        if (clean)
            return bytes;
    }
    return QByteArray::fromBase64(text.toLatin1());
}

// Both empty, or equal as values.
bool sameValue(const SampleValue &a, const SampleValue &b)
{
    return (a.empty() && b.empty()) || a == b;
}

} // namespace

// ---- the blocks of bins ----
//
// A piece holds a count of the blocks not yet given back; each block is
// preceded by the address of its piece (null for a block of its own), so
// that a bin can be freed on any thread. A thread cuts blocks from one piece
// at a time, in order: the bins of one histogram lie side by side. A piece
// stays while any of its bins does (at most some 3.5 KB for one bin), and
// the last one a thread freed from until it frees from another.

namespace {

struct BinPiece
{
    std::atomic<int> live;
};

constexpr int binsPerPiece = 64;
constexpr size_t slotAlignment = alignof(MetricHistogram::BinValue) > alignof(BinPiece *)
    ? alignof(MetricHistogram::BinValue)
    : alignof(BinPiece *);
constexpr size_t roundUp(size_t size)
{
    return (size + slotAlignment - 1) / slotAlignment * slotAlignment;
}
// The piece's address, then the bin.
constexpr size_t slotHeader = roundUp(sizeof(BinPiece *));
constexpr size_t slotSize = slotHeader + roundUp(sizeof(MetricHistogram::BinValue));
constexpr size_t pieceHeader = roundUp(sizeof(BinPiece));
static_assert(alignof(std::max_align_t) % slotAlignment == 0, "slots are aligned in a piece");

// The piece a thread cuts from, and the piece whose blocks it gave back
// last with how many it has not yet counted off: a histogram goes a piece
// at a time, so most blocks cost no atomic operation. Trivially
// destructible, so that it can still be asked while the thread's other
// objects go at its exit; the closer below settles both then.
struct BinCutter
{
    char *piece;
    int cut;
    char *freeing;
    int freed;
    bool closed;
};
thread_local BinCutter binCutter {nullptr, 0, nullptr, 0, false};

void releaseBlocks(char *piece, int blocks)
{
    auto *header = reinterpret_cast<BinPiece *>(piece);
    if (header->live.fetch_sub(blocks, std::memory_order_acq_rel) == blocks) {
        header->~BinPiece();
        STRIX_UNPOISON_SLOT(piece, pieceHeader + binsPerPiece * slotSize);
        std::free(piece);
    }
}

struct BinCutterCloser
{
    ~BinCutterCloser()
    {
        BinCutter &cutter = binCutter;
        cutter.closed = true;
        if (cutter.freeing)
            releaseBlocks(cutter.freeing, cutter.freed);
        cutter.freeing = nullptr;
        if (cutter.piece)
            releaseBlocks(cutter.piece, binsPerPiece - cutter.cut);
        cutter.piece = nullptr;
    }
};

// Called by the first cut or count-off on a thread.
void openCutter()
{
    static thread_local BinCutterCloser closer;
    (void)closer;
}

char *newPiece()
{
    char *piece = static_cast<char *>(std::malloc(pieceHeader + binsPerPiece * slotSize));
    if (!piece)
        throw std::bad_alloc();
    new (piece) BinPiece {binsPerPiece};
    STRIX_POISON_SLOT(piece + pieceHeader, binsPerPiece * slotSize);
    return piece;
}

} // namespace

void *MetricHistogram::BinValue::operator new(size_t size)
{
    BinCutter &cutter = binCutter;
    char *slot;
    if (size == sizeof(BinValue) && !cutter.closed) {
        if (!cutter.piece) {
            openCutter();
            cutter.piece = newPiece();
            cutter.cut = 0;
        }
        slot = cutter.piece + pieceHeader + size_t(cutter.cut) * slotSize;
        STRIX_UNPOISON_SLOT(slot, slotSize);
        *reinterpret_cast<char **>(slot) = cutter.piece;
        if (++cutter.cut == binsPerPiece)
            cutter.piece = nullptr;
    } else {
        slot = static_cast<char *>(::operator new(slotHeader + size));
        *reinterpret_cast<char **>(slot) = nullptr;
    }
    return slot + slotHeader;
}

void MetricHistogram::BinValue::operator delete(void *block, size_t)
{
    if (!block)
        return;
    char *const slot = static_cast<char *>(block) - slotHeader;
    char *const piece = *reinterpret_cast<char **>(slot);
    if (!piece) {
        ::operator delete(slot);
        return;
    }
    STRIX_POISON_SLOT(slot, slotSize);
    BinCutter &cutter = binCutter;
    if (cutter.freeing == piece) {
        ++cutter.freed;
        return;
    }
    if (cutter.closed) {
        releaseBlocks(piece, 1);
        return;
    }
    openCutter();
    // The count-off held back keeps that piece, never frees it early.
    if (cutter.freeing)
        releaseBlocks(cutter.freeing, cutter.freed);
    cutter.freeing = piece;
    cutter.freed = 1;
}

namespace {

// A bin's merge of another's count and extremes.
inline void mergeInto(MetricHistogram::BinValue &into, int count, const SampleValue &min,
                      int minRank, const SampleValue &max, int maxRank)
{
    // A block from a broken or hostile back end may hold counts near the
    // field's range: their sum stays at its end instead of wrapping.
    into.count = int(qBound<qint64>(std::numeric_limits<int>::min(), qint64(into.count) + count,
                                    std::numeric_limits<int>::max()));

    if (min == into.min) {
        if (into.minRank < 0)
            into.minRank = minRank;
        else if (minRank >= 0)
            into.minRank = qMin(into.minRank, minRank);
    } else if (min < into.min || into.min.empty()) {
        into.min = min;
        if (minRank >= 0)
            into.minRank = minRank;
    }

    if (max == into.max) {
        into.maxRank = qMax(into.maxRank, maxRank);
    } else if (max > into.max || into.max.empty()) {
        into.max = max;
        if (maxRank >= 0)
            into.maxRank = maxRank;
    }
}

} // namespace

void MetricHistogram::BinValue::merge(const BinValue &other)
{
    mergeInto(*this, other.count, other.min, other.minRank, other.max, other.maxRank);
}

void MetricHistogram::BinValue::mergeOne(const SampleValue &v, int rank)
{
    mergeInto(*this, 1, v, rank, v, rank);
}

bool MetricHistogram::BinValue::operator==(const BinValue &other) const
{
    return count == other.count && minRank == other.minRank && maxRank == other.maxRank
        && sameValue(min, other.min) && sameValue(max, other.max);
}

void MetricHistogram::BinValue::toBase64(QDataStream &stream) const
{
    stream << qint32(count) << qint32(minRank) << qint32(maxRank);
    min.toBase64(stream);
    max.toBase64(stream);
}

QString MetricHistogram::BinValue::toBase64() const
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        toBase64(stream);
    }
    return QString::fromLatin1(bytes.toBase64());
}

MetricHistogram::BinValue MetricHistogram::BinValue::fromBase64(QDataStream &stream, bool *ok)
{
    BinValue bin;
    qint32 count = 0;
    qint32 minRank = 0;
    qint32 maxRank = 0;
    stream >> count >> minRank >> maxRank;
    if (stream.status() != QDataStream::Ok) {
        if (ok)
            *ok = false;
        return BinValue();
    }
    bin.count = count;
    bin.minRank = minRank;
    bin.maxRank = maxRank;
    bin.min = SampleValue::fromBase64(stream, ok);
    if (!ok || *ok)
        bin.max = SampleValue::fromBase64(stream, ok);
    return bin;
}

MetricHistogram::BinValue MetricHistogram::BinValue::fromBase64(const QString &text, bool *ok)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    return fromBase64(stream, ok);
}

MetricHistogram::MetricHistogram(const QList<BinValue> &bins, const SampleValue &min,
                                 const SampleValue &max)
    : mBins(bins)
    , mMin(min)
    , mMax(max)
{
}

void MetricHistogram::setRange(const SampleValue &min, const SampleValue &max)
{
    mMin = min;
    mMax = max;
}

void MetricHistogram::clear()
{
    mBins.clear();
    mMin = SampleValue();
    mMax = SampleValue();
}

void MetricHistogram::checkMerge(const MetricHistogram &other) const
{
    const int n = mBins.size();
    const int m = other.mBins.size();
    if (n != m) {
        if (n > 0 && m > 0) {
            throw new Exception(
                21020,
                QStringLiteral("Histograms numbers of bins do not match in merge: %0 != %1")
                    .arg(n)
                    .arg(m));
        }
        return;
    }
    if (n == 0)
        return;
    if (mMin.empty() != other.mMin.empty() || mMax.empty() != other.mMax.empty())
        throw new Exception(
            21022, QStringLiteral("Trying to merge valid and invalid histograms together"));
    if (!mMin.empty() && !mMax.empty() && (mMin != other.mMin || mMax != other.mMax)) {
        throw new Exception(
            21021,
            QStringLiteral("Histograms ranges do not match in merge: (%0, %1) != (%2, %3)")
                .arg(mMin.toFullString(), mMax.toFullString(), other.mMin.toFullString(),
                     other.mMax.toFullString()));
    }
}

void MetricHistogram::merge(const MetricHistogram &other)
{
    checkMerge(other);
    const int n = mBins.size();
    const int m = other.mBins.size();
    if (n != m) {
        if (n == 0) {
            mBins = other.mBins;
            mMin = other.mMin;
            mMax = other.mMax;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        mBins[i].merge(other.mBins.at(i));
}

QString MetricHistogram::toBase64() const
{
    int size = 4;
    for (const BinValue &bin : mBins)
        size += 12 + SampleValueBits::size(bin.min) + SampleValueBits::size(bin.max);
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    qToBigEndian(qint32(mBins.size()), out);
    out += 4;
    for (const BinValue &bin : mBins) {
        qToBigEndian(qint32(bin.count), out);
        qToBigEndian(qint32(bin.minRank), out + 4);
        qToBigEndian(qint32(bin.maxRank), out + 8);
        out = SampleValueBits::write(out + 12, bin.min);
        out = SampleValueBits::write(out, bin.max);
    }
    return toBase64Text(bytes);
}

MetricHistogram MetricHistogram::fromBase64(const QString &text, bool *ok)
{
    const QByteArray bytes = fromBase64Text(text);
    const char *in = bytes.constData();
    const char *const end = in + bytes.size();
    auto setOk = [ok](bool value) {
        if (ok)
            *ok = value;
    };

    MetricHistogram histogram;
    if (end - in < 4) {
        setOk(false);
        return histogram;
    }
    const qint32 count = qFromBigEndian<qint32>(in);
    in += 4;
    if (count <= 0) {
        setOk(true);
        return histogram;
    }
    // The count comes from the input: room is made for no more bins than
    // the bytes can hold.
    histogram.mBins.reserve(int(qMin<qint64>(count, (end - in) / 14 + 1)));
    for (qint32 i = 0; i < count; ++i) {
        BinValue bin;
        if (end - in < 12) {
            histogram.mBins.append(bin);
            setOk(false);
            return histogram;
        }
        bin.count = qFromBigEndian<qint32>(in);
        bin.minRank = qFromBigEndian<qint32>(in + 4);
        bin.maxRank = qFromBigEndian<qint32>(in + 8);
        in += 12;
        const bool good
            = SampleValueBits::read(in, end, &bin.min) && SampleValueBits::read(in, end, &bin.max);
        histogram.mBins.append(bin);
        if (!good) {
            setOk(false);
            return histogram;
        }
    }
    setOk(true);
    return histogram;
}

void MetricHistogram::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("histogram"), toBase64());
}

bool MetricHistogram::readXml(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    auto range = [&attributes](const QString &name) {
        return attributes.hasAttribute(name) ? SampleValue::fromString(attributes.value(name))
                                             : SampleValue();
    };
    mMin = range(QStringLiteral("min"));
    mMax = range(QStringLiteral("max"));
    const QStringRef text = attributes.value(QStringLiteral("histogram"));
    if (mMin.empty() || mMax.empty() || text.isEmpty()) {
        if (error)
            *error = QObject::tr("there is no metric histogram information");
        return false;
    }
    bool ok = false;
    const MetricHistogram decoded = fromBase64(text.toString(), &ok);
    if (!ok) {
        if (error)
            *error = QObject::tr("metric histogram information invalid");
        return false;
    }
    mBins = decoded.mBins;
    return true;
}

QVariant MetricHistogram::toQVariant() const
{
    // An empty range end travels as an invalid variant.
    auto value = [](const SampleValue &v) { return v.empty() ? QVariant() : v.to_QVariant(); };
    QVariantMap map;
    map.insert(QStringLiteral("min"), value(mMin));
    map.insert(QStringLiteral("max"), value(mMax));
    map.insert(QStringLiteral("value"), toBase64());
    return map;
}

MetricHistogram MetricHistogram::fromQVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    auto value = [&map](const QString &key) {
        const QVariant v = map.value(key);
        return v.isValid() ? SampleValue::from_QVariant(v) : SampleValue();
    };
    MetricHistogram histogram = fromBase64(map.value(QStringLiteral("value")).toString());
    histogram.mMin = value(QStringLiteral("min"));
    histogram.mMax = value(QStringLiteral("max"));
    return histogram;
}

bool MetricHistogram::operator==(const MetricHistogram &other) const
{
    return mBins.size() == other.mBins.size() && sameValue(mMin, other.mMin)
        && sameValue(mMax, other.mMax) && mBins == other.mBins;
}

QDebug operator<<(QDebug debug, const MetricHistogram &histogram)
{
    debug.nospace();
    for (const MetricHistogram::BinValue &bin : histogram.bins())
        debug << bin.count << ", ";
    return debug;
}

SampleHistogram::SampleHistogram(const QMap<QString, MetricHistogram> &histograms)
    : mHistograms(histograms)
{
}

void SampleHistogram::setMetricHistograms(const QMap<QString, MetricHistogram> &histograms)
{
    mHistograms = histograms;
}

void SampleHistogram::merge(const SampleHistogram &other)
{
    if (other.mIgnore)
        return;
    if (mIgnore) {
        mIgnore = false;
        mHistograms = other.mHistograms;
        return;
    }
    for (auto it = other.mHistograms.cbegin(); it != other.mHistograms.cend(); ++it) {
        auto mine = mHistograms.find(it.key());
        if (mine == mHistograms.end())
            mHistograms.insert(it.key(), it.value());
        else
            mine->merge(it.value());
    }
}

void SampleHistogram::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_SAMPLE_HISTOGRAM);
    writer.writeAttribute(QStringLiteral("ignore_sample"),
                          mIgnore ? QStringLiteral("true") : QStringLiteral("false"));
    for (auto it = mHistograms.cbegin(); it != mHistograms.cend(); ++it) {
        writer.writeStartElement(LUM_METRIC_HISTOGRAM);
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("min"), it->min().toFullString());
        writer.writeAttribute(QStringLiteral("max"), it->max().toFullString());
        it->writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool SampleHistogram::readXml(QXmlStreamReader &reader, QString *error)
{
    mIgnore = reader.attributes().value(QStringLiteral("ignore_sample")) == QLatin1String("true");
    mHistograms.clear();
    while (Response::readNextStartElement(reader)) {
        const QString element = reader.name().toString();
        if (element != LUM_METRIC_HISTOGRAM) {
            if (!Response::readNextEndElement(reader, element, error))
                return false;
            continue;
        }
        const QString name = reader.attributes().value(QStringLiteral("name")).toString();
        if (name.isEmpty()) {
            if (error)
                *error = QObject::tr("the sample histogram has an unnamed metric histogram");
            return false;
        }
        // An unreadable histogram is kept as far as it was read.
        MetricHistogram histogram;
        histogram.readXml(reader, error);
        if (error)
            *error = QString();
        mHistograms.insert(InternStringCache::intern(name), histogram);
        if (!Response::readNextEndElement(reader, LUM_METRIC_HISTOGRAM, error))
            return false;
    }
    // Broken markup ends the children too; it is no end of the element.
    if (reader.hasError()) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    return true;
}

bool SampleHistogram::operator==(const SampleHistogram &other) const
{
    if (mHistograms.size() != other.mHistograms.size())
        return false;
    for (auto it = mHistograms.cbegin(); it != mHistograms.cend(); ++it) {
        auto theirs = other.mHistograms.constFind(it.key());
        if (theirs == other.mHistograms.cend() || *theirs != *it)
            return false;
    }
    return true;
}
