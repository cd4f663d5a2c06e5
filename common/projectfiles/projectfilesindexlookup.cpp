// Function and file look-ups over the tags and file tables, and the
// completers of the file and function fields.
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfileslookups.h"

#include "common/utils/threadhandoff.h"
#include "platform/kiv-util/pathstring.h"

#include <QCompleter>
#include <QHash>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

Position ProjectFilesIndex::findFirstExactFunction(const QString &name,
                                                   Qt::CaseSensitivity cs) const
{
    const QString key = name.toLower();
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        const auto entry = file.value().constFind(key);
        if (entry == file.value().cend())
            continue;
        if (cs == Qt::CaseSensitive && entry.value().name != name)
            continue;
        QString debugPath = getCanonicalDebuggerPathFromLocalPath(file.key());
        if (debugPath.isNull())
            debugPath = file.key();
        return Position(entry.value().name, debugPath, entry.value().line, -1, 0);
    }
    return Position();
}

int ProjectFilesIndex::findLineForFunction(const QString &function, const QString &debugPath)
{
    const QString key = function.toLower();
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key())
            || getCanonicalDebuggerPathFromLocalPath(file.key()) != debugPath)
            continue;
        for (auto entry = file.value().constFind(key);
             entry != file.value().cend() && entry.key() == key; ++entry) {
            if (entry.value().name == function)
                return entry.value().line;
        }
    }
    return -1;
}

namespace {

// QString::contains(needle, Qt::CaseInsensitive) for one needle over many
// texts. An ASCII needle is compared with ASCII texts by their lower case;
// a text holding anything else goes to QString, whose case folding also
// matches some non-ASCII letters to ASCII ones.
class CaseInsensitiveNeedle
{
public:
    explicit CaseInsensitiveNeedle(const QString &needle)
        : mNeedle(needle)
    {
        for (const QChar ch : needle) {
            if (ch.unicode() >= 0x80) {
                mAscii = false;
                return;
            }
            mLower.push_back(lower(ch.unicode()));
        }
    }

    bool isIn(const QString &text) const
    {
        if (!mAscii)
            return text.contains(mNeedle, Qt::CaseInsensitive);
        const int length = int(mLower.size());
        if (length == 0)
            return true;
        const auto *chars = reinterpret_cast<const ushort *>(text.constData());
        const int size = text.size();
        // An ASCII match is a match under any case folding; only a text
        // without one that holds other characters needs QString's folding.
        ushort seen = 0;
        const ushort first = mLower.front();
        int start = 0;
        for (; start + length <= size; ++start) {
            const ushort ch = chars[start];
            seen |= ch;
            if (lower(ch) != first)
                continue;
            int i = 1;
            while (i < length && lower(chars[start + i]) == mLower[size_t(i)])
                ++i;
            if (i == length)
                return true;
        }
        for (; start < size; ++start)
            seen |= chars[start];
        return seen >= 0x80 && text.contains(mNeedle, Qt::CaseInsensitive);
    }

private:
    static ushort lower(ushort ch) { return ch >= 'A' && ch <= 'Z' ? ushort(ch + 32) : ch; }

    QString mNeedle;
    std::vector<ushort> mLower;
    bool mAscii = true;
};

} // namespace

// Every shown text of the tags in index order, lower-cased into one byte
// buffer: an ASCII letter by its lower case, any other ASCII character as
// itself, anything from U+0080 on (and NUL) as the byte 0x80, which no
// ASCII needle holds. Each text ends with a NUL, so a match of a needle
// without NUL lies inside one text.
struct ProjectFilesIndex::SearchTable
{
    struct File
    {
        QString path;
        int first = 0; // the file's entries are [first, end)
        int end = 0;
    };

    explicit SearchTable(const TagsIndex &tags);
    // Whether the files' paths came from these tables.
    bool hasPathTables(const QMap<QString, QString> &fileNameToDebuggerPath,
                       const QMap<QString, QString> &debuggerToLocal) const;
    // Looks up the files' paths again unless they came from these tables.
    void usePathTables(const QMap<QString, QString> &fileNameToDebuggerPath,
                       const QMap<QString, QString> &debuggerToLocal);
    // getCanonicalDebuggerPath from these tables.
    QString canonicalPath(const QString &path) const;

    TagsIndex source;
    std::vector<File> files;
    std::vector<const IndexEntry *> entries;
    // Where each entry's text starts in text, then where the last one ends.
    std::vector<size_t> starts;
    std::vector<char> text;
    // The entries whose text holds a character from U+0080 on, ascending.
    std::vector<int> nonAscii;
    // The canonical debugger path of each file, from these tables.
    QMap<QString, QString> fileNameToDebuggerPath;
    QMap<QString, QString> debuggerToLocal;
    std::vector<QString> debuggerPaths;
    // A run of files that a search scans on a thread of its own, with its
    // matches (entries; files with the end of their matches) sized for
    // every entry when the table is made so that a search asks for no large
    // block while it scans: the allocator first merges every small block
    // freed since, and pool threads may be freeing a replaced index
    // meanwhile.
    struct Part
    {
        int firstFile = 0;
        int endFile = 0;
        std::vector<int> matched;
        std::vector<std::pair<int, int>> fileRuns;
    };
    // The files in order, in runs of about as many entries each.
    std::vector<Part> parts;
};

// The next table, made once by whichever comes first: the pool thread it
// was handed to, or a search that finds the job not started yet. A search
// that finds it under way takes it when it is done rather than making a
// second one beside it.
struct ProjectFilesIndex::PreparedSearchTable
{
    PreparedSearchTable(const TagsIndex &tags, const QMap<QString, QString> &byName,
                        const QMap<QString, QString> &toLocal)
        : tags(tags)
        , byName(byName)
        , toLocal(toLocal)
    {
    }

    // Whether the caller is the one to make it.
    bool claim() { return !claimed.exchange(true, std::memory_order_acq_rel); }

    void make()
    {
        try {
            auto table = std::make_shared<SearchTable>(tags);
            // The path of every file as the tables stood when it was asked for.
            table->usePathTables(byName, toLocal);
            made.set_value(std::move(table));
        } catch (...) {
            made.set_exception(std::current_exception());
        }
    }

    TagsIndex tags;
    QMap<QString, QString> byName;
    QMap<QString, QString> toLocal;
    std::atomic<bool> claimed {false};
    std::promise<std::shared_ptr<SearchTable>> made;
    std::shared_future<std::shared_ptr<SearchTable>> table = made.get_future().share();
};

ProjectFilesIndex::SearchTable::SearchTable(const TagsIndex &tags)
    : source(tags)
{
    size_t count = 0;
    // Read through const access only: a detached copy would not be known
    // as the tags it was made from.
    for (const auto &ofFile : qAsConst(source))
        count += size_t(ofFile.size());
    files.reserve(size_t(source.size()));
    entries.reserve(count);
    starts.reserve(count + 1);
    text.reserve(count * 16);
    for (auto file = source.cbegin(); file != source.cend(); ++file) {
        const int first = int(entries.size());
        const auto &ofFile = file.value();
        auto next = ofFile.cbegin();
        while (next != ofFile.cend()) {
            // The texts lie apart from the table's nodes: ask for a run of
            // them before reading the first.
            const IndexEntry *run[16];
            int count = 0;
            for (; next != ofFile.cend() && count < 16; ++next) {
                run[count++] = &next.value();
                __builtin_prefetch(next.value().displayText.constData());
            }
            for (int i = 0; i < count; ++i) {
                const QString &shown = run[i]->displayText;
                const auto *chars = reinterpret_cast<const ushort *>(shown.constData());
                const size_t size = size_t(shown.size());
                const size_t at = text.size();
                starts.push_back(at);
                text.resize(at + size + 1);
                char *out = text.data() + at;
                ushort seen = 0;
                for (size_t c = 0; c < size; ++c) {
                    const ushort ch = chars[c];
                    seen |= ch;
                    out[c] = ch >= 0x80 || ch == 0 ? char(0x80)
                            : ch >= 'A' && ch <= 'Z'   ? char(ch + 32)
                                                       : char(ch);
                }
                out[size] = '\0';
                if (seen >= 0x80)
                    nonAscii.push_back(int(entries.size()));
                entries.push_back(run[i]);
            }
        }
        files.push_back({file.key(), first, int(entries.size())});
    }
    starts.push_back(text.size());
    // Below some 64,000 entries a search takes a few milliseconds at most.
    const size_t partCount = entries.size() >= 64 * 1024 ? 4 : 1;
    parts.resize(partCount);
    size_t file = 0;
    for (size_t p = 0; p < partCount; ++p) {
        Part &part = parts[p];
        part.firstFile = int(file);
        const size_t share = entries.size() * (p + 1) / partCount;
        while (file < files.size() && (p + 1 == partCount || size_t(files[file].first) < share))
            ++file;
        part.endFile = int(file);
        if (part.firstFile == part.endFile)
            continue;
        part.matched.reserve(
            size_t(files[size_t(part.endFile) - 1].end - files[size_t(part.firstFile)].first));
        part.fileRuns.reserve(size_t(part.endFile - part.firstFile));
    }
}

namespace {

// The keys of two sorted tables that one holds and the other does not, or
// that map to different values. Copies of one table share their strings,
// so the keys left alike compare by their data at once.
QStringList changedKeys(const QMap<QString, QString> &before, const QMap<QString, QString> &after,
                        int limit)
{
    QStringList changed;
    auto b = before.cbegin();
    auto a = after.cbegin();
    while ((b != before.cend() || a != after.cend()) && changed.size() <= limit) {
        if (a == after.cend() || (b != before.cend() && b.key() < a.key())) {
            changed.append((b++).key());
        } else if (b == before.cend() || a.key() < b.key()) {
            changed.append((a++).key());
        } else {
            if (b.value() != a.value())
                changed.append(a.key());
            ++a;
            ++b;
        }
    }
    return changed;
}

// Whether the path's canonical debugger path can depend on the key of a
// path table: the key is the path or its file name.
bool namesPath(const QString &key, const QString &path)
{
    if (!path.endsWith(key))
        return false;
    const int rest = path.size() - key.size();
    return rest == 0 || (path.at(rest - 1) == QLatin1Char('/') && !key.contains(QLatin1Char('/')));
}

} // namespace

bool ProjectFilesIndex::SearchTable::hasPathTables(
    const QMap<QString, QString> &fileNameToDebuggerPath,
    const QMap<QString, QString> &debuggerToLocal) const
{
    return this->fileNameToDebuggerPath.isSharedWith(fileNameToDebuggerPath)
            && this->debuggerToLocal.isSharedWith(debuggerToLocal)
            && debuggerPaths.size() == files.size();
}

void ProjectFilesIndex::SearchTable::usePathTables(
    const QMap<QString, QString> &fileNameToDebuggerPath,
    const QMap<QString, QString> &debuggerToLocal)
{
    if (hasPathTables(fileNameToDebuggerPath, debuggerToLocal))
        return;
    // A few files indexed or dropped change the paths of a few files only.
    if (debuggerPaths.size() == files.size()) {
        const int limit = 16;
        QStringList changed = changedKeys(this->fileNameToDebuggerPath, fileNameToDebuggerPath,
                                          limit);
        if (changed.size() <= limit)
            changed += changedKeys(this->debuggerToLocal, debuggerToLocal, limit);
        if (changed.size() <= limit) {
            // The replaced tables may be the last copies: their nodes are
            // freed on a pool thread.
            releaseOnPool(std::exchange(this->fileNameToDebuggerPath, fileNameToDebuggerPath),
                          std::exchange(this->debuggerToLocal, debuggerToLocal));
            for (size_t f = 0; f < files.size(); ++f) {
                const QString &path = files[f].path;
                if (std::any_of(changed.cbegin(), changed.cend(),
                                [&](const QString &key) { return namesPath(key, path); }))
                    debuggerPaths[f] = canonicalPath(path);
            }
            return;
        }
    }
    releaseOnPool(std::exchange(this->fileNameToDebuggerPath, fileNameToDebuggerPath),
                  std::exchange(this->debuggerToLocal, debuggerToLocal));
    // getCanonicalDebuggerPath for every file at once: the files and both
    // tables are sorted alike, so its first two look-ups walk along them;
    // the file names are looked up in a hash.
    QHash<QString, QString> byName;
    byName.reserve(fileNameToDebuggerPath.size());
    for (auto it = fileNameToDebuggerPath.cbegin(); it != fileNameToDebuggerPath.cend(); ++it)
        byName.insert(it.key(), it.value());
    debuggerPaths.clear();
    debuggerPaths.reserve(files.size());
    auto named = fileNameToDebuggerPath.cbegin();
    auto debugger = debuggerToLocal.cbegin();
    for (const File &file : files) {
        const QString &path = file.path;
        while (named != fileNameToDebuggerPath.cend() && named.key() < path)
            ++named;
        if (named != fileNameToDebuggerPath.cend() && named.key() == path) {
            debuggerPaths.push_back(named.value());
            continue;
        }
        while (debugger != debuggerToLocal.cend() && debugger.key() < path)
            ++debugger;
        if (debugger != debuggerToLocal.cend() && debugger.key() == path) {
            debuggerPaths.push_back(path);
            continue;
        }
        const auto byFileName = byName.constFind(PathString(path).fileName());
        debuggerPaths.push_back(byFileName != byName.cend()
                                                && PathString::fileNamesEqual(byFileName.value(), path)
                                        ? byFileName.value()
                                        : path);
    }
}

QString ProjectFilesIndex::SearchTable::canonicalPath(const QString &path) const
{
    return ProjectFilesLookups::canonicalDebuggerPath(fileNameToDebuggerPath, debuggerToLocal,
                                                      path);
}

ProjectFilesIndex::SearchTable &ProjectFilesIndex::searchTable() const
{
    if (mSearchTable && mSearchTable->source.isSharedWith(mTagsIndex))
        return *mSearchTable;
    mSearchTable.reset();
    if (mPreparedSearchTable && mPreparedSearchTable->tags.isSharedWith(mTagsIndex)) {
        if (mPreparedSearchTable->claim())
            mPreparedSearchTable->make();
        // Only a build already under way is waited for, and it is this
        // search's own work.
        mSearchTable = mPreparedSearchTable->table.get();
    } else {
        mSearchTable = std::make_shared<SearchTable>(mTagsIndex);
    }
    return *mSearchTable;
}

void ProjectFilesIndex::dropSearchTable()
{
    mSearchTable.reset();
    mPreparedSearchTable.reset();
}

void ProjectFilesIndex::prepareSearchTable()
{
    dropSearchTable();
    if (mTagsIndex.isEmpty())
        return;
    // The pool thread reads its own shallow copies.
    auto prepared = std::make_shared<PreparedSearchTable>(mTagsIndex, mFileNameToDebuggerPath,
                                                          mDebuggerToLocal);
    mPreparedSearchTable = prepared;
    QThreadPool::globalInstance()->start(ThreadHandOff::marked([prepared]() {
        if (prepared->claim())
            prepared->make();
    }));
}

namespace {

// Work done once, by whichever comes first: the pool thread it was handed
// to, or its caller once it needs the outcome, so that the caller never
// waits for work still queued behind other jobs of the pool.
class SharedWork
{
public:
    explicit SharedWork(std::function<void()> work)
        : mWork(std::move(work))
    {
    }

    void run()
    {
        if (mClaimed.exchange(true, std::memory_order_acq_rel))
            return;
        try {
            // What the work holds goes with it, on the thread that did it.
            std::exchange(mWork, nullptr)();
            mDone.set_value();
        } catch (...) {
            mDone.set_exception(std::current_exception());
        }
    }

    // Does the work here unless it has begun elsewhere, then waits for its
    // end; what it threw is thrown here.
    void finish()
    {
        run();
        mFinished.get();
    }

    // Drops the work unless it has begun elsewhere, then waits for its end.
    void settle()
    {
        if (!mClaimed.exchange(true, std::memory_order_acq_rel)) {
            mWork = nullptr;
            mDone.set_value();
        }
        mFinished.wait();
    }

private:
    std::function<void()> mWork;
    std::atomic<bool> mClaimed {false};
    std::promise<void> mDone;
    // Shared: waited for by finish() and then again by settle().
    std::shared_future<void> mFinished = mDone.get_future().share();
};

// The entries of one file of the search table whose shown text holds the
// needle, ignoring case as CaseInsensitiveNeedle does, in index order.
class TableNeedle
{
public:
    explicit TableNeedle(const QString &needle)
        : mNeedle(needle)
        , mSlow(needle)
    {
        for (const QChar ch : needle) {
            const ushort c = ch.unicode();
            if (c >= 0x80 || c == 0) {
                mAscii = false;
                return;
            }
            mBytes.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : char(c));
        }
    }

    template <typename Table>
    void collect(const Table &table, const typename Table::File &file,
                 std::vector<int> &matched) const
    {
        if (!mAscii) {
            for (int i = file.first; i < file.end; ++i) {
                if (mSlow.isIn(table.entries[size_t(i)]->displayText))
                    matched.push_back(i);
            }
            return;
        }
        if (mBytes.empty()) {
            for (int i = file.first; i < file.end; ++i)
                matched.push_back(i);
            return;
        }
        // Texts holding other characters may still match by Unicode case
        // folding; they are asked when the byte scan passes them.
        auto other = std::lower_bound(table.nonAscii.cbegin(), table.nonAscii.cend(), file.first);
        auto otherUpTo = [&](int below) {
            for (; other != table.nonAscii.cend() && *other < below; ++other) {
                if (table.entries[size_t(*other)]->displayText.contains(mNeedle,
                                                                        Qt::CaseInsensitive))
                    matched.push_back(*other);
            }
        };
        const char *base = table.text.data();
        size_t from = table.starts[size_t(file.first)];
        const size_t limit = table.starts[size_t(file.end)];
        int entry = file.first;
        while (limit - from >= mBytes.size()) {
            const void *hit = memmem(base + from, limit - from, mBytes.data(), mBytes.size());
            if (!hit)
                break;
            const size_t at = size_t(static_cast<const char *>(hit) - base);
            while (table.starts[size_t(entry) + 1] <= at)
                ++entry;
            otherUpTo(entry);
            if (other != table.nonAscii.cend() && *other == entry)
                ++other;
            matched.push_back(entry);
            ++entry;
            from = table.starts[size_t(entry)];
        }
        otherUpTo(file.end);
    }

private:
    QString mNeedle;
    CaseInsensitiveNeedle mSlow;
    std::string mBytes;
    bool mAscii = true;
};

} // namespace

QVector<IndexEntry> ProjectFilesIndex::findFilesOrFunctions(const QString &text) const
{
    SearchTable &table = searchTable();
    const TableNeedle symbols(text);
    // The parts of the table after the first are scanned on pool threads,
    // and after a path change the files' paths are looked up there, while
    // this thread scans the first part. Nothing leaves before they end.
    struct Helpers
    {
        ~Helpers()
        {
            for (const auto &work : works)
                work->settle();
        }
        void start(std::function<void()> work)
        {
            works.push_back(std::make_shared<SharedWork>(std::move(work)));
            QThreadPool::globalInstance()->start(ThreadHandOff::marked([work = works.back()] { work->run(); }));
        }
        void finish()
        {
            for (const auto &work : works)
                work->finish();
        }
        std::vector<std::shared_ptr<SharedWork>> works;
    } helpers;
    if (!table.hasPathTables(mFileNameToDebuggerPath, mDebuggerToLocal)) {
        helpers.start(
            [held = mSearchTable, byName = mFileNameToDebuggerPath, toLocal = mDebuggerToLocal] {
                held->usePathTables(byName, toLocal);
            });
    }
    const auto scan = [&](SearchTable::Part &part) {
        part.matched.clear();
        part.fileRuns.clear();
        for (int f = part.firstFile; f < part.endFile; ++f) {
            const SearchTable::File &file = table.files[size_t(f)];
            if (file.first == file.end || !mLocalPaths.contains(file.path))
                continue;
            const size_t before = part.matched.size();
            symbols.collect(table, file, part.matched);
            if (part.matched.size() != before)
                part.fileRuns.emplace_back(f, int(part.matched.size()));
        }
    };
    for (size_t p = 1; p < table.parts.size(); ++p)
        helpers.start([&scan, &part = table.parts[p]] { scan(part); });
    QSet<QString> paths;
    const CaseInsensitiveNeedle needle(text);
    for (auto it = mFileNameToDebuggerPath.cbegin(); it != mFileNameToDebuggerPath.cend(); ++it) {
        if (!needle.isIn(it.key()))
            continue;
        const QString clean = PathString::cleanPath(it.value());
        paths.insert(mDebugFiles.contains(clean) ? clean : it.value());
    }
    // The matches first, so that the list is sized once.
    scan(table.parts.front());
    helpers.finish();
    size_t matchCount = 0;
    for (const SearchTable::Part &part : table.parts)
        matchCount += part.matched.size();
    QVector<IndexEntry> found;
    found.reserve(paths.size() + int(matchCount));
    for (const QString &path : qAsConst(paths)) {
        IndexEntry entry;
        entry.name = path;
        entry.displayText = PathString(path).fileName();
        entry.line = -1;
        entry.type = IndexEntry::TypeFile;
        found.append(std::move(entry));
    }
    for (const SearchTable::Part &part : table.parts) {
        size_t next = 0;
        for (const auto &run : part.fileRuns) {
            const QString &debugPath = table.debuggerPaths[size_t(run.first)];
            for (; next < size_t(run.second); ++next) {
                const IndexEntry &symbol = *table.entries[size_t(part.matched[next])];
                IndexEntry entry;
                entry.file = symbol.file;
                entry.name = debugPath;
                entry.displayText = symbol.displayText;
                entry.line = symbol.line;
                entry.type = symbol.type;
                found.append(std::move(entry));
            }
        }
    }
    return found;
}

QList<Position> ProjectFilesIndex::findFunctions(QRegularExpression &expression) const
{
    while (true) {
        QList<Position> found;
        for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
            if (!mLocalPaths.contains(file.key()))
                continue;
            for (const IndexEntry &entry : file.value()) {
                if (entry.name.contains(expression) || entry.displayText.contains(expression))
                    found.append(Position(entry.displayText, getCanonicalDebuggerPath(file.key()),
                                          entry.line, -1, 0));
            }
        }
        const QString pattern = expression.pattern();
        if (!found.isEmpty() || !pattern.contains(QLatin1String("::")))
            return found;
        expression.setPattern(pattern.section(QStringLiteral("::"), 1));
    }
}

namespace {
QCompleter *newCompleter(QAbstractItemModel *model, QObject *parent)
{
    auto *completer = new QCompleter(model, parent);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    return completer;
}
} // namespace

QCompleter *ProjectFilesIndex::createFileAndFunctionCompleter(QObject *parent)
{
    return newCompleter(&mFileAndFunctionCompleterModel, parent);
}

QCompleter *ProjectFilesIndex::createFileCompleter(QObject *parent)
{
    return newCompleter(&mFileCompleterModel, parent);
}

QCompleter *ProjectFilesIndex::createFunctionCompleter(QObject *parent)
{
    return newCompleter(&mFunctionCompleterModel, parent);
}

void ProjectFilesIndex::updateAllAutoComplete()
{
    // The names of the indexed files' entries, sorted and each once.
    QStringList functions;
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        for (const IndexEntry &entry : file.value())
            functions.append(entry.name);
    }
    std::sort(functions.begin(), functions.end());
    functions.erase(std::unique(functions.begin(), functions.end()), functions.end());
    setFunctionCompletions(functions);
}

void ProjectFilesIndex::setTagsIndex(const TagsIndex &index)
{
    // A copy first: the caller may pass the index's own tags. The replaced
    // tags and their tables are freed on a pool thread, as a load's are.
    TagsIndex next = index;
    releaseOnPool(std::exchange(mTagsIndex, std::move(next)), std::move(mSearchTable),
                  std::move(mPreparedSearchTable));
    prepareSearchTable();
    updateAllAutoComplete();
    rebuildTreeModel();
}

void ProjectFilesIndex::addFunction(const Position &position)
{
    const QString file = position.file;
    if (position.function.isEmpty() || file.isEmpty())
        return;
    const QString local = PathString::cleanPath(file);
    if (!mLocalPaths.contains(local))
        addLocalFiles({file}, {local});
    IndexEntry entry;
    entry.name = position.function;
    entry.displayText = position.function;
    entry.line = position.line;
    entry.type = IndexEntry::TypeFunction;
    dropSearchTable();
    mTagsIndex[local].insert(position.function.toLower(), entry);
    updateAllAutoComplete();
}
