/*
 * Keeps hits in arrival order and never moves them; a separate list of hit indexes, m_order, gives
 * the rows, so sorting and merging only shuffle integers. A hit is queued by addHit(), which looks
 * up its file and reads its text as a number once, and commit() then moves the queue into the hits
 * and adds their indexes to the rows. commit() and sort() both compare through lessThan(), so they
 * agree on the order, which the merge relies on. Both hand applyOrder() the former order, so that
 * indexes held by views follow their hits.
 */
#include "findinfilesmodel.h"

#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// The column titles belong to the dialog's translations.
const char *const columnTitles[] = {
    QT_TRANSLATE_NOOP("FindInFilesDialog", "Name"),
    QT_TRANSLATE_NOOP("FindInFilesDialog", "Line"),
    QT_TRANSLATE_NOOP("FindInFilesDialog", "Line in file"),
    QT_TRANSLATE_NOOP("FindInFilesDialog", "Directory"),
};

// The cut is counted in UTF-16 code units. With 1001 units the first 1000 are kept and an ellipsis
// is added; if unit 999, counting from 0, opens a surrogate pair, only 999 are kept.
QString shownLine(const QString &text)
{
    if (text.size() <= FindInFilesModel::MaxShownLineLength)
        return text;
    int cut = FindInFilesModel::MaxShownLineLength;
    // Never split a character that takes two code units.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

FindInFilesModel::FindInFilesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

FindInFilesModel::~FindInFilesModel() = default;

FindInFilesModel::Key FindInFilesModel::keyOf(const QString &text)
{
    // Only a run of digits reads as a number: a long text is turned away
    // before the conversion, which would copy it first.
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty())
        return {};
    // Up to 16 characters go straight to the conversion. A longer text passes only if it is all
    // digits after an optional sign, so a number with many leading zeros still gets through.
    if (trimmed.size() > 16) {
        int i = (trimmed.front() == QLatin1Char('+') || trimmed.front() == QLatin1Char('-')) ? 1 : 0;
        for (; i < trimmed.size(); ++i) {
            if (trimmed.at(i) < QLatin1Char('0') || trimmed.at(i) > QLatin1Char('9'))
                return {};
        }
    }
    Key key;
    // A failed conversion gives 0 with isNumber false: "abc" does, and so does 99999999999, which
    // overflows an int.
    key.number = text.toInt(&key.isNumber, 10);
    return key;
}

bool FindInFilesModel::textLessThan(const QString &a, const QString &b)
{
    const Key ka = keyOf(a);
    const Key kb = keyOf(b);
    // "9" sorts before "10" as numbers, though not as text; "abc" counts as 0 and so sorts before
    // "5".
    if (ka.isNumber || kb.isNumber)
        return ka.number < kb.number;
    return a < b;
}

int FindInFilesModel::fileFor(const QString &path)
{
    // Consecutive hits in one file skip the hash lookup.
    if (m_lastFile >= 0 && m_files[size_t(m_lastFile)].path == path)
        return m_lastFile;
    auto found = m_fileIndex.constFind(path);
    if (found != m_fileIndex.constEnd()) {
        m_lastFile = found.value();
        return m_lastFile;
    }
    File file;
    file.path = InternStringCache::intern(path);
    const PathString pathString(file.path);
    file.name = pathString.fileName();
    file.directory = pathString.path();
    file.nameKey = keyOf(file.name);
    file.directoryKey = keyOf(file.directory);
    m_lastFile = int(m_files.size());
    m_files.push_back(std::move(file));
    m_fileIndex.insert(m_files.back().path, m_lastFile);
    return m_lastFile;
}

void FindInFilesModel::addHit(const QString &path, int line, const QString &text)
{
    m_pending.push_back(Hit{fileFor(path), line, text, keyOf(text)});
}

bool FindInFilesModel::lessThan(int a, int b) const
{
    // Swapping the operands, rather than negating the result, keeps equal hits equal in both
    // directions: neither is less, so the stable sort leaves them in their former order.
    if (m_sortOrder == Qt::DescendingOrder)
        std::swap(a, b);
    const Hit &ha = m_hits[size_t(a)];
    const Hit &hb = m_hits[size_t(b)];
    auto keyed = [](const Key &ka, const QString &ta, const Key &kb, const QString &tb) {
        if (ka.isNumber || kb.isNumber)
            return ka.number < kb.number;
        return ta < tb;
    };
    const File &fa = m_files[size_t(ha.file)];
    const File &fb = m_files[size_t(hb.file)];
    switch (m_sortColumn) {
    case NameColumn:
        return keyed(fa.nameKey, fa.name, fb.nameKey, fb.name);
    case LineColumn:
        return ha.line < hb.line;
    case TextColumn:
        return keyed(ha.textKey, ha.text, hb.textKey, hb.text);
    case DirectoryColumn:
        return keyed(fa.directoryKey, fa.directory, fb.directoryKey, fb.directory);
    default:
        return false;
    }
}

void FindInFilesModel::sortRange(std::vector<int>::iterator begin,
                                 std::vector<int>::iterator end) const
{
    std::stable_sort(begin, end, [this](int a, int b) { return lessThan(a, b); });
}

// Runs between the two layout signals, after m_order has changed and while the persistent indexes
// still carry their old rows. With previousOrder {0, 1, 2} and m_order {2, 0, 1}, an index on row
// 0 stood for hit 0, which is now in row 1.
void FindInFilesModel::applyOrder(const std::vector<int> &previousOrder)
{
    const QModelIndexList from = persistentIndexList();
    if (from.isEmpty())
        return;
    std::vector<int> rowOfHit(m_hits.size(), -1);
    for (size_t row = 0; row < m_order.size(); ++row)
        rowOfHit[size_t(m_order[row])] = int(row);
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        const int hit = previousOrder[size_t(index.row())];
        to.append(this->index(rowOfHit[size_t(hit)], index.column()));
    }
    changePersistentIndexList(from, to);
}

void FindInFilesModel::commit()
{
    if (m_pending.empty())
        return;
    const int first = int(m_order.size());
    const int count = int(m_pending.size());
    std::vector<int> batch(static_cast<size_t>(count));
    // Numbered before the queue is moved over, while m_hits.size() is still the index of the first
    // new hit: with 3 hits present and 2 queued, the batch is {3, 4} and takes rows 3 and 4.
    std::iota(batch.begin(), batch.end(), int(m_hits.size()));
    m_hits.insert(m_hits.end(), std::make_move_iterator(m_pending.begin()),
                  std::make_move_iterator(m_pending.end()));
    m_pending.clear();

    const bool sorted = m_sortColumn >= 0;
    if (sorted)
        sortRange(batch.begin(), batch.end());
    // Most batches of a sorted list land in the middle; only a batch that
    // sorts after every row can stay where rows are appended.
    const bool appendOnly = !sorted || m_order.empty() || !lessThan(batch.front(), m_order.back());

    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_order.insert(m_order.end(), batch.begin(), batch.end());
    endInsertRows();
    if (appendOnly)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> previous = m_order;
    // Both parts are already sorted. On a tie the merge puts the row that was there first ahead of
    // the new one, as the stable sort does.
    std::inplace_merge(m_order.begin(), m_order.begin() + first, m_order.end(),
                       [this](int a, int b) { return lessThan(a, b); });
    applyOrder(previous);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FindInFilesModel::clear()
{
    m_pending.clear();
    // Queued hits have already added their files, so m_files is tested too; otherwise those files
    // would stay behind when only the queue is dropped.
    if (m_hits.empty() && m_files.empty())
        return;
    beginResetModel();
    m_hits.clear();
    m_hits.shrink_to_fit();
    m_order.clear();
    m_order.shrink_to_fit();
    m_files.clear();
    m_fileIndex.clear();
    // The remembered index points into the emptied m_files and would be used by the next
    // fileFor().
    m_lastFile = -1;
    endResetModel();
}

QString FindInFilesModel::path(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return m_files[size_t(hitAt(row).file)].path;
}

int FindInFilesModel::line(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return hitAt(row).line;
}

QString FindInFilesModel::lineText(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return hitAt(row).text;
}

void FindInFilesModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int FindInFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int FindInFilesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant FindInFilesModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Hit &hit = hitAt(index.row());
    switch (index.column()) {
    case NameColumn:
        return m_files[size_t(hit.file)].name;
    case LineColumn:
        return QString::number(hit.line);
    case TextColumn:
        return shownLine(hit.text);
    case DirectoryColumn:
        return m_files[size_t(hit.file)].directory;
    default:
        return QVariant();
    }
}

QVariant FindInFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QVariant();
    // Translated on each call, so retranslate() has only to announce the change.
    return QCoreApplication::translate("FindInFilesDialog", columnTitles[section]);
}

void FindInFilesModel::sort(int column, Qt::SortOrder order)
{
    const int sortColumn = (column >= 0 && column < ColumnCount) ? column : -1;
    if (sortColumn == m_sortColumn && order == m_sortOrder)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = sortColumn;
    m_sortOrder = order;
    const std::vector<int> previous = m_order;
    // The sort starts from the rows as they stand, so ties keep the previous order: sorting by
    // line and then by name lists the hits under each file name by line.
    if (m_sortColumn >= 0)
        sortRange(m_order.begin(), m_order.end());
    else
        std::sort(m_order.begin(), m_order.end()); // arrival order
    applyOrder(previous);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
