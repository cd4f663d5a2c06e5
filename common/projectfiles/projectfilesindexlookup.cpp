// Function and file look-ups over the tags and file tables, and the
// completers of the file and function fields.
#include "common/projectfiles/projectfilesindex.h"

#include "platform/kiv-util/pathstring.h"

#include <QCompleter>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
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

QList<IndexEntry> ProjectFilesIndex::findFilesOrFunctions(const QString &text) const
{
    QList<IndexEntry> found;
    QSet<QString> paths;
    const CaseInsensitiveNeedle needle(text);
    for (auto it = mFileNameToDebuggerPath.cbegin(); it != mFileNameToDebuggerPath.cend(); ++it) {
        if (!needle.isIn(it.key()))
            continue;
        const QString clean = PathString::cleanPath(it.value());
        paths.insert(mDebugFiles.contains(clean) ? clean : it.value());
    }
    for (const QString &path : qAsConst(paths)) {
        IndexEntry entry;
        entry.name = path;
        entry.displayText = PathString(path).fileName();
        entry.line = -1;
        entry.type = IndexEntry::TypeFile;
        found.append(entry);
    }
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        QString debugPath;
        const auto &entries = file.value();
        auto next = entries.cbegin();
        while (next != entries.cend()) {
            // The texts lie apart from the table's nodes: ask for a run of
            // them before reading the first.
            const IndexEntry *run[16];
            int count = 0;
            for (; next != entries.cend() && count < 16; ++next) {
                run[count++] = &next.value();
                __builtin_prefetch(const_cast<QString &>(next.value().displayText).data_ptr());
            }
            for (int i = 0; i < count; ++i) {
                if (!needle.isIn(run[i]->displayText))
                    continue;
                if (debugPath.isNull())
                    debugPath = getCanonicalDebuggerPath(file.key());
                found.append(*run[i]);
                found.last().name = debugPath;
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
    // Sorted and without repeats; the names are sorted once and merged with
    // the files.
    QStringList files = mFileCompleterModel.stringList();
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    QStringList functions;
    for (auto file = mTagsIndex.cbegin(); file != mTagsIndex.cend(); ++file) {
        if (!mLocalPaths.contains(file.key()))
            continue;
        for (const IndexEntry &entry : file.value())
            functions.append(entry.name);
    }
    std::sort(functions.begin(), functions.end());
    functions.erase(std::unique(functions.begin(), functions.end()), functions.end());
    QStringList combined;
    combined.reserve(files.size() + functions.size());
    std::set_union(files.cbegin(), files.cend(), functions.cbegin(), functions.cend(),
                   std::back_inserter(combined));
    mFileAndFunctionCompleterModel.setStringList(combined);
    mFunctionCompleterModel.setStringList(functions);
}

void ProjectFilesIndex::setTagsIndex(const TagsIndex &index)
{
    mTagsIndex = index;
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
    mTagsIndex[local].insert(position.function.toLower(), entry);
    updateAllAutoComplete();
}
