#include "common/tasks/loadtagsindextask.h"

#include "common/streams/logger.h"
#include "common/utils/indexentry.h"
#include "platform/kiv-util/internstringcache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace {

const QString idKey = QStringLiteral("####loadTagsIndexTaskId####");
const QString bareParameters = QStringLiteral("()");

// Lines of a file read in large blocks, as a text read gives them: without
// the line feed and without any carriage return. The text of a line stays
// valid until the next call.
class TagsLines
{
public:
    explicit TagsLines(QIODevice &device)
        : mDevice(device)
        , mBuffer(size_t(1) << 20)
    {
    }

    bool next(const char *&data, int &size)
    {
        size_t searched = mBegin;
        while (true) {
            const char *start = mBuffer.data() + mBegin;
            if (const void *feed = std::memchr(mBuffer.data() + searched, '\n', mEnd - searched)) {
                const size_t length = size_t(static_cast<const char *>(feed) - start);
                mBegin += length + 1;
                return take(start, length, data, size);
            }
            if (mAtEnd) {
                if (mBegin == mEnd)
                    return false;
                const size_t length = mEnd - mBegin;
                mBegin = mEnd;
                return take(start, length, data, size);
            }
            // Keep the unfinished line at the front and read on behind it.
            const size_t partial = mEnd - mBegin;
            std::memmove(mBuffer.data(), start, partial);
            mBegin = 0;
            mEnd = partial;
            searched = partial;
            if (mEnd == mBuffer.size())
                mBuffer.resize(mBuffer.size() * 2);
            const qint64 got = mDevice.read(mBuffer.data() + mEnd, qint64(mBuffer.size() - mEnd));
            if (got <= 0)
                mAtEnd = true;
            else
                mEnd += size_t(got);
        }
    }

private:
    // A line longer than a string can hold carries nothing.
    static constexpr size_t MaxLine = (size_t(1) << 30) - 64;

    bool take(const char *start, size_t length, const char *&data, int &size)
    {
        if (length > MaxLine)
            length = 0;
        if (!std::memchr(start, '\r', length)) {
            data = start;
            size = int(length);
            return true;
        }
        mLine.clear();
        std::copy_if(start, start + length, std::back_inserter(mLine),
                     [](char c) { return c != '\r'; });
        // A line of carriage returns only leaves nothing, and an empty
        // vector may have no storage: the text still points into the block.
        data = mLine.empty() ? start : mLine.data();
        size = int(mLine.size());
        return true;
    }

    QIODevice &mDevice;
    std::vector<char> mBuffer;
    size_t mBegin = 0;
    size_t mEnd = 0;
    bool mAtEnd = false;
    std::vector<char> mLine;
};

// The text of one line in the local 8-bit encoding, up to its first NUL,
// decoded into one reused string. ASCII is widened in place when the local
// encoding maps it to itself.
class LineText
{
public:
    LineText()
    {
        QByteArray ascii;
        for (int c = 1; c < 0x80; ++c)
            ascii.append(char(c));
        mAsciiIsItself = QString::fromLocal8Bit(ascii) == QLatin1String(ascii);
    }

    const QString &decode(const char *data, int size)
    {
        if (const void *nul = std::memchr(data, '\0', size_t(size)))
            size = int(static_cast<const char *>(nul) - data);
        if (mAsciiIsItself) {
            mText.resize(size);
            auto *out = reinterpret_cast<ushort *>(mText.data());
            uchar seen = 0;
            for (int i = 0; i < size; ++i) {
                const auto c = uchar(data[i]);
                seen |= c;
                out[i] = c;
            }
            mIsItself = seen < 0x80;
            if (mIsItself)
                return mText;
        }
        mIsItself = false;
        mText = QString::fromLocal8Bit(data, size);
        return mText;
    }

    // Whether the last text has one character per byte of its line, each
    // the same: positions found in the bytes then hold in the text.
    bool isItself() const { return mIsItself; }

private:
    QString mText;
    bool mAsciiIsItself = false;
    bool mIsItself = false;
};

int indexOf(const QChar *text, int size, char16_t wanted, int from)
{
    for (int i = from; i < size; ++i) {
        if (text[i].unicode() == wanted)
            return i;
    }
    return -1;
}

// The first tab from the position on, searched in the bytes when the text
// is their own.
int tabAt(bool inBytes, const char *bytes, const QChar *text, int size, int from)
{
    if (!inBytes)
        return indexOf(text, size, u'\t', from);
    if (from >= size)
        return -1;
    const void *tab = std::memchr(bytes + from, '\t', size_t(size - from));
    return tab ? int(static_cast<const char *>(tab) - bytes) : -1;
}

// The end-of-address mark: semicolon, double quote, tab.
int addressMark(const QChar *text, int size, int from)
{
    for (int i = from; i + 2 < size; ++i) {
        if (text[i].unicode() == ';' && text[i + 1].unicode() == '"'
            && text[i + 2].unicode() == '\t')
            return i;
    }
    return -1;
}

// addressMark over the bytes of a line that decode to themselves.
int addressMark(const char *bytes, int size, int from)
{
    if (from >= size)
        return -1;
    const void *mark = memmem(bytes + from, size_t(size - from), ";\"\t", 3);
    return mark ? int(static_cast<const char *>(mark) - bytes) : -1;
}

// Whether the text is the ASCII word.
template <int N>
bool textIs(const QChar *text, int size, const char (&word)[N])
{
    if (size != N - 1)
        return false;
    for (int i = 0; i < size; ++i) {
        if (text[i].unicode() != uchar(word[i]))
            return false;
    }
    return true;
}

// The number of a field's trimmed value, as QStringRef::toInt reads it:
// plain digits are read here, anything else by Qt.
int numberOf(const QString &line, int begin, int end)
{
    const QChar *text = line.constData();
    int at = begin;
    const bool negative = at < end && text[at].unicode() == '-';
    if (at < end && (negative || text[at].unicode() == '+'))
        ++at;
    // Nine digits always fit.
    if (at == end || end - at > 9)
        return QStringRef(&line, begin, end - begin).toInt();
    int value = 0;
    for (; at < end; ++at) {
        const ushort c = text[at].unicode();
        if (c < '0' || c > '9')
            return QStringRef(&line, begin, end - begin).toInt();
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Kind names seen in this load; a tags file uses a handful of them.
class Kinds
{
public:
    IndexEntry::Type typeOf(const QStringRef &text)
    {
        for (const Known &known : mKnown) {
            if (text == known.text)
                return known.type;
        }
        const QString name = text.toString();
        const IndexEntry::Type type = IndexEntry::typeFromString(name);
        // Unknown kinds are looked up every time, with their messages.
        if (type != IndexEntry::TypeUnknown && mKnown.size() < 64)
            mKnown.push_back({name, type});
        return type;
    }

private:
    struct Known
    {
        QString text;
        IndexEntry::Type type;
    };
    std::vector<Known> mKnown;
};

// One source file of the tags file.
struct SourceFile
{
    QString path;
};

// Memory for a large table read at random: in 2 MiB pages where the system
// gives them on request, so that each look-up does not also miss the
// address translation.
template <typename T>
struct LargePageAllocator
{
    using value_type = T;
    static constexpr size_t LargePage = size_t(1) << 21;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U> &) {}

    T *allocate(size_t count)
    {
        size_t bytes = count * sizeof(T);
        void *memory = nullptr;
        if (bytes >= LargePage) {
            bytes = (bytes + LargePage - 1) & ~(LargePage - 1);
            memory = std::aligned_alloc(LargePage, bytes);
#ifdef MADV_HUGEPAGE
            if (memory)
                madvise(memory, bytes, MADV_HUGEPAGE);
#endif
        } else {
            memory = std::malloc(std::max<size_t>(bytes, 1));
        }
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T *>(memory);
    }
    void deallocate(T *memory, size_t) { std::free(memory); }

    // Stateless: any one frees what another allocated.
    template <typename U>
    bool operator==(const LargePageAllocator<U> &) const { return true; }
    template <typename U>
    bool operator!=(const LargePageAllocator<U> &) const { return false; }
};

// The entries loaded so far, each once per source file (equal as
// IndexEntry's operator== says). Only what the comparison needs is kept: the
// name and the shown text after it, as Latin-1 where they allow, in one
// buffer, found through an open-addressing table. The entries' strings go
// out with their batches, so the load holds far less than the entries.
class LoadedEntries
{
public:
    // The buffers are first made for this many entries and characters.
    LoadedEntries(qint64 expectedEntries, qint64 expectedChars)
    {
        const qint64 entries = std::max<qint64>(0, std::min<qint64>(expectedEntries, 1 << 25));
        mKept.reserve(size_t(entries));
        mText.reserve(size_t(std::max<qint64>(0, std::min<qint64>(expectedChars, qint64(1) << 32))));
        size_t size = 1024;
        while (qint64(size) < entries * 2)
            size *= 2;
        resize(size);
    }

    static uint hashOf(int source, const IndexEntry &entry)
    {
        return qHash(entry) ^ (uint(source) * 0x9E3779B1u);
    }

    // Asks for the entry's first slot ahead of insert(): the table is far
    // larger than the caches, and its slot is otherwise waited for.
    void prefetch(uint hash) const
    {
        __builtin_prefetch(mSlots.data() + (mix(hash) & (mSlots.size() - 1)));
    }

    // Whether the entry, of the given hashOf(), is new for the source file;
    // a new one is kept.
    bool insert(int source, const IndexEntry &entry, uint hash)
    {
        if ((mKept.size() + 1) * 2 > mSlots.size())
            resize(mSlots.size() * 2);
        const QString &name = entry.name;
        const QString &shown = entry.displayText;
        const bool prefixed = shown.startsWith(name);
        const QChar *rest = shown.constData() + (prefixed ? name.size() : 0);
        const int restSize = shown.size() - (prefixed ? name.size() : 0);
        const size_t mask = mSlots.size() - 1;
        for (size_t at = mix(hash) & mask;; at = (at + 1) & mask) {
            const quint64 slot = mSlots[at];
            if (slot == Empty) {
                mSlots[at] = quint64(hash) << 32 | quint64(mKept.size());
                keep(source, entry, prefixed, rest, restSize);
                return true;
            }
            // The slot holds the hash too: only an equal hash reads the entry.
            if (uint(slot >> 32) != hash)
                continue;
            const Kept &kept = mKept[size_t(slot & 0xffffffffu)];
            if (kept.source == source && kept.line == entry.line
                && kept.type == int(entry.type) && kept.prefixed == prefixed
                && kept.nameSize == name.size() && kept.restSize == restSize
                && equal(kept, name.constData(), rest))
                return false;
        }
    }

private:
    struct Kept
    {
        quint64 offset; // of the name in mText; the rest follows it
        int nameSize;
        int restSize;
        int line;
        int source;
        int type;
        bool prefixed; // the shown text is the name and the rest
        bool wide; // stored as UTF-16, not Latin-1
    };

    // Spreads the hash's bits over the slot index.
    static size_t mix(uint hash) { return size_t(quint64(hash) * 0x9E3779B97F4A7C15ull >> 20); }

    static bool fitsLatin1(const QChar *text, int size)
    {
        ushort seen = 0;
        for (int i = 0; i < size; ++i)
            seen |= text[i].unicode();
        return seen < 0x100;
    }

    void append(const QChar *text, int size, bool wide)
    {
        if (wide) {
            const auto *bytes = reinterpret_cast<const char *>(text);
            mText.insert(mText.end(), bytes, bytes + size_t(size) * 2);
            return;
        }
        for (int i = 0; i < size; ++i)
            mText.push_back(char(text[i].unicode()));
    }

    void keep(int source, const IndexEntry &entry, bool prefixed, const QChar *rest, int restSize)
    {
        const QString &name = entry.name;
        const bool wide = !fitsLatin1(name.constData(), name.size()) || !fitsLatin1(rest, restSize);
        mKept.push_back({mText.size(), name.size(), restSize, entry.line, source,
                         int(entry.type), prefixed, wide});
        append(name.constData(), name.size(), wide);
        append(rest, restSize, wide);
    }

    static bool same(const char *stored, bool wide, const QChar *text, int size)
    {
        if (wide)
            return std::memcmp(stored, text, size_t(size) * 2) == 0;
        for (int i = 0; i < size; ++i) {
            if (text[i].unicode() != uchar(stored[i]))
                return false;
        }
        return true;
    }

    bool equal(const Kept &kept, const QChar *name, const QChar *rest) const
    {
        const char *stored = mText.data() + kept.offset;
        const size_t unit = kept.wide ? 2 : 1;
        return same(stored, kept.wide, name, kept.nameSize)
                && same(stored + size_t(kept.nameSize) * unit, kept.wide, rest, kept.restSize);
    }

    // Slots hold the hash above the entry's index; an empty one all ones.
    static constexpr quint64 Empty = ~quint64(0);

    void resize(size_t size)
    {
        Slots old(size, Empty);
        old.swap(mSlots);
        const size_t mask = size - 1;
        for (const quint64 slot : old) {
            if (slot == Empty)
                continue;
            size_t at = mix(uint(slot >> 32)) & mask;
            while (mSlots[at] != Empty)
                at = (at + 1) & mask;
            mSlots[at] = slot;
        }
    }

    std::vector<Kept> mKept;
    std::vector<char> mText;
    using Slots = std::vector<quint64, LargePageAllocator<quint64>>;
    Slots mSlots;
};

// Source files by their text in the tags file, in one flat table: a tags
// file sorted by name names a different file on nearly every line, and a
// look-up here touches a slot and the text it compares.
class SourceFields
{
public:
    SourceFields() : mSlots(64, Empty) {}

    // The source of the text, or -1 when it is not known yet.
    int find(const QChar *text, int size) const
    {
        const uint hash = hashOf(text, size);
        const size_t mask = mSlots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot &slot = mSlots[at];
            if (slot.field < 0)
                return -1;
            if (slot.hash != hash)
                continue;
            const Field &field = mFields[size_t(slot.field)];
            if (field.size == size
                && std::equal(text, text + size, mText.data() + field.offset))
                return field.source;
        }
    }

    // Adds text not known yet.
    void insert(const QChar *text, int size, int source)
    {
        if ((mFields.size() + 1) * 2 > mSlots.size()) {
            std::vector<Slot> old(mSlots.size() * 2, Empty);
            old.swap(mSlots);
            for (const Slot &slot : old) {
                if (slot.field >= 0)
                    place(slot);
            }
        }
        place({hashOf(text, size), int(mFields.size())});
        mFields.push_back({mText.size(), size, source});
        mText.insert(mText.end(), text, text + size);
    }

private:
    struct Slot
    {
        uint hash;
        int field; // in mFields; -1 for an empty slot
    };
    struct Field
    {
        size_t offset; // in mText
        int size;
        int source;
    };
    static constexpr Slot Empty = {0, -1};

    static uint hashOf(const QChar *text, int size) { return qHash(QStringView(text, size)); }

    void place(const Slot &slot)
    {
        const size_t mask = mSlots.size() - 1;
        size_t at = slot.hash & mask;
        while (mSlots[at].field >= 0)
            at = (at + 1) & mask;
        mSlots[at] = slot;
    }

    std::vector<Slot> mSlots;
    std::vector<Field> mFields;
    std::vector<QChar> mText;
};

// Lines of the file, plus one for the read that meets the end, plus one
// for a last line without a line feed. Carriage returns do not count, as in
// a text read.
qint64 countLines(QFile &file)
{
    qint64 lineCount = 1;
    std::vector<char> buffer(size_t(1) << 20);
    qint64 got;
    bool pending = false;
    while ((got = file.read(buffer.data(), qint64(buffer.size()))) > 0) {
        const char *at = buffer.data();
        const char *end = at + got;
        while ((at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at))))) {
            ++lineCount;
            ++at;
        }
        const char *last = end;
        while (last != buffer.data() && last[-1] == '\r')
            --last;
        if (last != buffer.data())
            pending = last[-1] != '\n';
    }
    if (pending)
        ++lineCount;
    return lineCount;
}

} // namespace

LoadTagsIndexTask::LoadTagsIndexTask()
{
    registerQVariantMultiMap();
    IndexEntry::registerMetaType();
}

QVariant LoadTagsIndexTask::failureReturnValue() const
{
    QVariantMultiMap result;
    result.insert(QStringLiteral("loadTagsIndexTaskId"), mId);
    return QVariant::fromValue(result);
}

void LoadTagsIndexTask::pause(int msecs)
{
    QMutexLocker lock(&mPauseMutex);
    mPause.wait(&mPauseMutex, static_cast<unsigned long>(msecs));
}

QVariant LoadTagsIndexTask::doTask()
{
    emit statusTextUpdate(mQuick ? tr("Loading file list...") : tr("Loading index..."));
    const QDir tagsDir = QFileInfo(mTagsFilename).absoluteDir();
    QFile file(mTagsFilename);
    const QString openError = tr("Could not open the source file index:\n%1").arg(mTagsFilename);
    // Read as bytes: the counting and the line reader drop carriage returns
    // as a text read does.
    if (!file.open(QIODevice::ReadOnly))
        abort(openError, QString());
    const qint64 lineCount = countLines(file);
    file.close();
    if (!file.open(QIODevice::ReadOnly))
        abort(openError, QString());

    TagsLines lines(file);
    LineText text;
    Kinds kinds;
    std::vector<SourceFile> sources;
    // A line names each entry and holds its shown text but for a few signs;
    // a quick load keeps no entries.
    LoadedEntries loaded(mQuick ? 0 : lineCount, mQuick ? 0 : file.size() + lineCount * 8);
    QHash<QString, int> sourceOfPath;
    // Lines of one file may follow each other: the last one is kept at hand.
    SourceFields sourceOfField;
    QString lastField;
    int lastSource = -1;
    qint64 processed = 0;
    int total = 0;
    bool atEnd = false;
    struct
    {
        IndexEntry entry;
        int source = 0;
        uint hash = 0;
        bool waiting = false;
    } pending;
    while (true) {
        QVariantMultiMap batch;
        // The entry inserted last, first of its file's run: the next entry of
        // that file goes in right before it, as an insert without a hint
        // would put it, with two key comparisons instead of a walk.
        QVariantMultiMap::const_iterator runStart;
        int runSource = -1;
        int inBatch = 0;
        // The entry of a line is checked against those loaded when the next
        // one is ready, so that its slot has come in meanwhile; one that
        // would fill the batch is checked at once, so batches end where
        // they would.
        const auto add = [&](const IndexEntry &entry, int source, uint hash) {
            if (!loaded.insert(source, entry, hash))
                return;
            const QString &path = sources[size_t(source)].path;
            if (runSource == source)
                runStart = batch.insert(runStart, path, QVariant::fromValue(entry));
            else
                runStart = batch.insert(path, QVariant::fromValue(entry));
            runSource = source;
            ++inBatch;
            ++total;
        };
        while (inBatch < BatchSize) {
            const char *raw = nullptr;
            int rawSize = 0;
            if (!lines.next(raw, rawSize)) {
                atEnd = true;
                break;
            }
            ++processed;
            if (rawSize > 0 && raw[0] == '!'
                && !(rawSize >= 6 && std::memcmp(raw, "!_FILE", 6) == 0))
                continue;
            if (!std::memchr(raw, '\t', size_t(rawSize)))
                continue;
            const QString &line = text.decode(raw, rawSize);
            const QChar *chars = line.constData();
            const int size = line.size();
            const bool bytes = text.isItself();
            const int tab = tabAt(bytes, raw, chars, size, 0);
            if (tab < 0)
                continue;
            const int secondTab = tabAt(bytes, raw, chars, size, tab + 1);
            const QStringRef fileField(&line, tab + 1,
                                       (secondTab < 0 ? size : secondTab) - tab - 1);
            if (lastSource < 0 || fileField != lastField) {
                // Copied into the kept string without a new allocation.
                lastField.resize(fileField.size());
                std::copy(fileField.cbegin(), fileField.cend(), lastField.begin());
                int known = sourceOfField.find(lastField.constData(), lastField.size());
                if (known < 0) {
                    const QString path = InternStringCache::intern(
                        QDir::cleanPath(tagsDir.absoluteFilePath(lastField)));
                    auto ofPath = sourceOfPath.constFind(path);
                    if (ofPath == sourceOfPath.constEnd()) {
                        ofPath = sourceOfPath.insert(path, int(sources.size()));
                        sources.push_back({path});
                    }
                    known = ofPath.value();
                    sourceOfField.insert(lastField.constData(), lastField.size(), known);
                }
                lastSource = known;
            }
            if (mQuick || (size >= 6 && textIs(chars, 6, "!_FILE")))
                continue;

            const int mark = bytes ? addressMark(raw, size, tab) : addressMark(chars, size, tab);
            if (mark < 0)
                continue;
            const QString name(chars, tab);
            int number = 0;
            IndexEntry::Type type = IndexEntry::TypeUnknown;
            QStringRef signature;
            bool kept = true;
            bool inModule = false;
            // Extension fields: key ":" value, separated by tabs.
            for (int start = mark + 3;;) {
                int end = tabAt(bytes, raw, chars, size, start);
                if (end < 0)
                    end = size;
                // The key up to the first colon, the value after it
                // trimmed (none without a colon).
                int colon = start;
                while (colon < end && chars[colon].unicode() != ':')
                    ++colon;
                const QChar *key = chars + start;
                const int keySize = colon - start;
                int valueBegin = colon < end ? colon + 1 : end;
                int valueEnd = end;
                while (valueBegin < valueEnd && chars[valueBegin].isSpace())
                    ++valueBegin;
                while (valueEnd > valueBegin && chars[valueEnd - 1].isSpace())
                    --valueEnd;
                const QStringRef value = colon < end
                        ? QStringRef(&line, valueBegin, valueEnd - valueBegin)
                        : QStringRef();
                if (textIs(key, keySize, "kind")) {
                    type = kinds.typeOf(value);
                    if (type == IndexEntry::TypeUnknown)
                        qDebug() << "virtual QVariant LoadTagsIndexTask::doTask()"
                                 << "Unknown tag from indexer: " << line;
                } else if (textIs(key, keySize, "line")) {
                    number = colon < end ? numberOf(line, valueBegin, valueEnd) : 0;
                } else if (textIs(key, keySize, "signature")) {
                    signature = value;
                } else if (textIs(key, keySize, "class") || textIs(key, keySize, "struct")) {
                    kept = name.contains(value)
                            && (name.contains(QLatin1String("::")) || name.contains(QLatin1Char('.')));
                } else if (textIs(key, keySize, "program") || textIs(key, keySize, "module")) {
                    if (!value.isEmpty())
                        inModule = true;
                }
                if (end == size)
                    break;
                start = end + 1;
            }
            if (!kept)
                continue;
            QString displayText = name;
            if (type == IndexEntry::TypeFunction && !inModule) {
                const QStringRef parameters = signature.isEmpty()
                        || signature == QLatin1String("( )") ? QStringRef(&bareParameters)
                                                             : signature;
                QString shownReturn;
                // A search pattern "/^" before the mark holds the source line.
                int caret = tab;
                while (caret < mark && !(chars[caret] == QLatin1Char('/')
                                         && chars[caret + 1] == QLatin1Char('^')))
                    ++caret;
                if (caret < mark)
                    shownReturn = returnType(line.midRef(caret + 2, mark - caret - 2), name);
                if (shownReturn.isEmpty())
                    displayText = name % parameters;
                else
                    displayText = name % parameters % QLatin1String(" : ") % shownReturn;
            }
            IndexEntry entry;
            entry.name = name;
            entry.displayText = displayText;
            entry.line = number;
            entry.type = type;
            const uint hash = LoadedEntries::hashOf(lastSource, entry);
            loaded.prefetch(hash);
            if (pending.waiting) {
                pending.waiting = false;
                add(pending.entry, pending.source, pending.hash);
            }
            if (inBatch + 1 == BatchSize) {
                add(entry, lastSource, hash);
            } else {
                pending.entry = std::move(entry);
                pending.source = lastSource;
                pending.hash = hash;
                pending.waiting = true;
            }
        }
        if (pending.waiting) {
            pending.waiting = false;
            add(pending.entry, pending.source, pending.hash);
        }
        if (isCancelled()) {
            file.close();
            return failureReturnValue();
        }
        batch.insert(idKey, mId);
        emit partialResult(QVariant::fromValue(batch));
        emit progressUpdate(int(processed * 100 / lineCount),
                            tr("Loaded %1 entries").arg(total), QString());
        pause(5);
        if (atEnd)
            break;
    }
    file.close();
    QStringList files;
    files.reserve(int(sources.size()));
    for (const SourceFile &source : sources)
        files.append(source.path);
    QVariantMultiMap result;
    result.insert(QStringLiteral("filesInTagsIndex"), files);
    result.insert(QStringLiteral("loadTagsIndexTaskId"), mId);
    pause(200);
    return QVariant::fromValue(result);
}
