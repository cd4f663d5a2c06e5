#include "profiler/glyphs/sourcelinescache.h"

#include <QCoreApplication>

#include <climits>

namespace {

constexpr qint64 perLine = FileAndLineEncoding::ENCODING_CONST;

// A file whose sampled lines span at most this many slots per line (plus a
// few) gets an array indexed by line: a text per slot, against the key and
// text of at least two entries per line in the table of sparse lines, so
// it takes no more room than that table would.
constexpr qint64 denseSlotsPerLine = 4;
constexpr qint64 denseSlack = 64;

// The file index and line of a key that names a line of one of the first
// fileCount files; false for any other key.
bool splitKey(qint64 key, qint64 fileCount, int &fileIndex, int &line)
{
    if (key < perLine)
        return false;
    const qint64 index = key % perLine;
    const qint64 lineNumber = key / perLine;
    if (index >= fileCount || lineNumber > INT_MAX)
        return false;
    fileIndex = int(index);
    line = int(lineNumber);
    return true;
}

const QString &noText()
{
    static const QString none;
    return none;
}

} // namespace

struct SourceLinesByPosition::Data : QSharedData
{
    struct File
    {
        int firstLine = 0;
        // Slots of a dense file, lines sampled of a sparse one.
        int count = 0;
        int offset = 0;
        bool dense = false;
    };
    struct Spread
    {
        qint64 key = -1; // -1: free
        QString text;
    };

    // The slot of a key's text, or nullptr.
    const QString *slot(int fileIndex, int line) const;
    QString *slot(int fileIndex, int line)
    {
        return const_cast<QString *>(static_cast<const Data *>(this)->slot(fileIndex, line));
    }

    std::vector<File> files;
    // The texts of the dense files' lines; null where no line was sampled
    // (the task gives a text, if empty, for every line it read).
    std::vector<QString> denseTexts;
    std::vector<bool> denseSet;
    // The lines of the sparse files by key, open addressed: at most half
    // full, so a lookup mostly reads one entry.
    std::vector<Spread> spread;
    int spreadShift = 64;
    size_t spreadHome(qint64 key) const
    {
        return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> spreadShift);
    }
    size_t spreadSlot(qint64 key) const
    {
        size_t at = spreadHome(key);
        while (spread[at].key != key && spread[at].key != -1)
            at = (at + 1) & (spread.size() - 1);
        return at;
    }
    QHash<qint64, QString> others;
    // Keys held in the arrays.
    int arrayed = 0;
};

const QString *SourceLinesByPosition::Data::slot(int fileIndex, int line) const
{
    if (fileIndex < 0 || size_t(fileIndex) >= files.size())
        return nullptr;
    const File &file = files[size_t(fileIndex)];
    if (file.dense) {
        const qint64 at = qint64(line) - file.firstLine;
        return at >= 0 && at < file.count ? &denseTexts[size_t(file.offset + at)] : nullptr;
    }
    if (file.count == 0)
        return nullptr;
    const Spread &entry =
        spread[spreadSlot(FileAndLineEncoding::encodeFileAndLine(fileIndex, line))];
    return entry.key >= 0 ? &entry.text : nullptr;
}

SourceLinesByPosition::SourceLinesByPosition()
    : d(new Data)
{
}

SourceLinesByPosition::SourceLinesByPosition(int fileCount, const std::vector<qint64> &keys,
                                             const QStringList &texts)
    : d(new Data)
{
    Data &data = *d;
    const int count = int(qMin(keys.size(), size_t(texts.size())));
    // Only the first million files can be named by a key.
    const qint64 files = qBound(qint64(0), qint64(fileCount), perLine);
    data.files.resize(size_t(files));

    // First the extent of each file's lines, to lay out the arrays.
    std::vector<int> lastLine(size_t(files), 0);
    std::vector<int> sampled(size_t(files), 0);
    for (int i = 0; i < count; ++i) {
        int fileIndex = 0;
        int line = 0;
        if (!splitKey(keys[size_t(i)], files, fileIndex, line)) {
            data.others.insert(keys[size_t(i)], texts.at(i));
            continue;
        }
        Data::File &file = data.files[size_t(fileIndex)];
        if (sampled[size_t(fileIndex)]++ == 0 || line < file.firstLine)
            file.firstLine = line;
        lastLine[size_t(fileIndex)] = qMax(lastLine[size_t(fileIndex)], line);
    }
    size_t denseSize = 0;
    size_t sparseSize = 0;
    for (size_t f = 0; f < size_t(files); ++f) {
        Data::File &file = data.files[f];
        if (sampled[f] == 0)
            continue;
        const qint64 span = qint64(lastLine[f]) - file.firstLine + 1;
        file.dense = span <= denseSlotsPerLine * sampled[f] + denseSlack;
        if (file.dense) {
            file.offset = int(denseSize);
            file.count = int(span);
            denseSize += size_t(span);
        } else {
            file.count = sampled[f];
            sparseSize += size_t(sampled[f]);
        }
    }

    // Then the texts in order, so that a later repeat overwrites.
    data.denseTexts.resize(denseSize);
    data.denseSet.resize(denseSize);
    if (sparseSize > 0) {
        int bits = 1;
        while ((size_t(1) << bits) < 2 * sparseSize)
            ++bits;
        data.spread.resize(size_t(1) << bits);
        data.spreadShift = 64 - bits;
    }
    // Where a key's text goes lies anywhere in the arrays: fetched a few
    // keys ahead, so that the waits overlap.
    const auto target = [&](qint64 key) -> const void * {
        int fileIndex = 0;
        int line = 0;
        if (!splitKey(key, files, fileIndex, line))
            return nullptr;
        const Data::File &file = data.files[size_t(fileIndex)];
        if (file.dense)
            return &data.denseTexts[size_t(file.offset + (line - file.firstLine))];
        return &data.spread[data.spreadHome(key)];
    };
    constexpr int ahead = 16;
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count) {
            if (const void *next = target(keys[size_t(i + ahead)]))
                __builtin_prefetch(next, 1);
        }
        int fileIndex = 0;
        int line = 0;
        if (!splitKey(keys[size_t(i)], files, fileIndex, line))
            continue;
        Data::File &file = data.files[size_t(fileIndex)];
        if (file.dense) {
            const size_t at = size_t(file.offset + (line - file.firstLine));
            data.arrayed += !data.denseSet[at];
            data.denseSet[at] = true;
            data.denseTexts[at] = texts.at(i);
        } else {
            Data::Spread &entry = data.spread[data.spreadSlot(keys[size_t(i)])];
            data.arrayed += entry.key < 0;
            entry.key = keys[size_t(i)];
            entry.text = texts.at(i);
        }
    }
}

SourceLinesByPosition::SourceLinesByPosition(const SourceLinesByPosition &other) = default;
SourceLinesByPosition &
SourceLinesByPosition::operator=(const SourceLinesByPosition &other) = default;
SourceLinesByPosition::~SourceLinesByPosition() = default;

void SourceLinesByPosition::insert(qint64 key, const QString &text)
{
    Data &data = *d;
    int fileIndex = 0;
    int line = 0;
    if (splitKey(key, qint64(data.files.size()), fileIndex, line)) {
        if (QString *slot = data.slot(fileIndex, line)) {
            const Data::File &file = data.files[size_t(fileIndex)];
            if (file.dense) {
                const size_t at = size_t(file.offset + (line - file.firstLine));
                data.arrayed += !data.denseSet[at];
                data.denseSet[at] = true;
            }
            *slot = text;
            return;
        }
    }
    // A line the arrays have no room for joins the others, which lookups
    // of the arrays fall back on.
    data.others.insert(key, text);
}

QString SourceLinesByPosition::value(qint64 key) const
{
    int fileIndex = 0;
    int line = 0;
    if (splitKey(key, qint64(d->files.size()), fileIndex, line)) {
        const QString *text = find(fileIndex, line);
        return text ? *text : QString();
    }
    return d->others.value(key);
}

int SourceLinesByPosition::size() const
{
    return d->arrayed + d->others.size();
}

void SourceLinesByPosition::clear()
{
    d = new Data;
}

const QString *SourceLinesByPosition::find(int fileIndex, int line) const
{
    const Data &data = *d;
    if (const QString *text = data.slot(fileIndex, line))
        return text;
    // Only lines that fall in no array can be among the others.
    if (data.others.isEmpty())
        return nullptr;
    const auto found =
        data.others.constFind(FileAndLineEncoding::encodeFileAndLine(fileIndex, line));
    return found != data.others.constEnd() ? &found.value() : nullptr;
}

SourceLinesCache::SourceLinesCache(const QStringList &fileList,
                                   const QList<QVariant> &encodedPositions,
                                   const QStringList &sourceLines)
    : filled(true)
{
    encoding.setFileList(fileList);
    // The two lists come pairwise from one task; should they ever differ in
    // length, the positions without a text are left out rather than read
    // past the end.
    const int count = qMin(encodedPositions.size(), sourceLines.size());
    std::vector<qint64> keys;
    keys.reserve(size_t(count));
    for (int index = 0; index < count; ++index) {
        const QVariant &position = encodedPositions.at(index);
        qint64 key = 0;
        if (position.userType() == QMetaType::LongLong) {
            // Read in place: the task's positions are all of this type, and
            // a conversion per position would double the cost of the fill.
            key = *static_cast<const qlonglong *>(position.constData());
        } else {
            bool ok = false;
            key = position.toLongLong(&ok);
            if (!ok)
                key = 0;
        }
        keys.push_back(key);
    }
    linesByPosition = SourceLinesByPosition(fileList.size(), keys, sourceLines);
}

void SourceLinesCache::clear()
{
    filled = false;
    encoding.setFileList(QStringList());
    linesByPosition.clear();
}

QString SourceLinesCache::getSourceLine(const QString &file, int line) const
{
    if (!filled)
        return QCoreApplication::translate("QObject", "Reading source files, please wait...");
    // One look-up of the file on the common path: the encoding finds it
    // while it packs the position.
    const qint64 key = encoding.encodeFileAndLine(file, line);
    if (key >= 0) {
        const QString *text = linesByPosition.find(int(key % perLine), line);
        return text ? *text : QString();
    }
    if (!encoding.containsFile(file)) {
        return QCoreApplication::translate(
                   "QObject", "Cache of source file lines needs regenerating: %0 not found.")
            .arg(file);
    }
    if (line <= 0)
        return QCoreApplication::translate("QObject", "invalid line number");
    // A file listed beyond what the packing can number: nothing was read
    // for it.
    return QString();
}

SourceLinesCache::Reader::Reader(const SourceLinesCache &cache)
    : m_cache(cache)
    , m_known(256)
{
}

const QString &SourceLinesCache::Reader::sourceLine(const QString &file, int line)
{
    if (!m_cache.filled) {
        if (m_waiting.isNull()) {
            m_waiting =
                QCoreApplication::translate("QObject", "Reading source files, please wait...");
        }
        return m_waiting;
    }
    const Known &entry = known(file);
    if (entry.message)
        return *entry.message;
    if (line <= 0) {
        if (m_invalidLine.isNull())
            m_invalidLine = QCoreApplication::translate("QObject", "invalid line number");
        return m_invalidLine;
    }
    if (entry.index < 0)
        return noText();
    const QString *text = m_cache.linesByPosition.find(entry.index, line);
    return text ? *text : noText();
}

const SourceLinesCache::Reader::Known &SourceLinesCache::Reader::known(const QString &file)
{
    // The text's address names it: equal addresses hold equal texts.
    const quintptr address = quintptr(const_cast<QString &>(file).data_ptr());
    Known &entry =
        m_known[size_t((quint64(address >> 4) * 0x9E3779B97F4A7C15ull) >> 56) % m_known.size()];
    if (entry.set && entry.file.isSharedWith(file))
        return entry;
    entry.file = file;
    entry.set = true;
    entry.index = -1;
    entry.message = nullptr;
    const qint64 key = m_cache.encoding.encodeFileAndLine(file, 1);
    if (key >= 0) {
        entry.index = int(key - perLine);
    } else if (!m_cache.encoding.containsFile(file)) {
        auto found = m_notFound.find(file);
        if (found == m_notFound.end()) {
            found = m_notFound
                        .emplace(file,
                                 QCoreApplication::translate(
                                     "QObject",
                                     "Cache of source file lines needs regenerating: %0 not found.")
                                     .arg(file))
                        .first;
        }
        entry.message = &found->second;
    }
    return entry;
}

SourceLinesCacheReceiver::SourceLinesCacheReceiver(QObject *parent)
    : QObject(parent)
{
    // So that the cache can also reach a receiver by a queued call.
    qRegisterMetaType<SourceLinesCache>("SourceLinesCache");
}
