/*
 * Answers questions about the annotation of one file, line by line, from the record that setInfo
 * stores. A row is checked and turned into a position in the record's revisions by
 * revisionIndexForRow; revision and date follow from that position, and the message from the
 * revision. Messages are looked up in a cache shared with other models, so a row's message can
 * appear there without a new setInfo.
 */
#include "itemmodel.h"

namespace version_control {

ItemModel::ItemModel(QSharedPointer<CommitMessageCache> cache, QObject *parent)
    : QAbstractListModel(parent)
    , m_cache(std::move(cache))
{
}

ItemModel::~ItemModel() = default;

// The list is flat, so a valid parent has no children. A record without lines still gives one row,
// row 0.
int ItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_info.lineRevisions.size() + 1;
}

QVariant ItemModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.parent().isValid() || index.row() <= 0
        || index.row() >= rowCount())
        return QVariant();
    return true;
}

void ItemModel::setInfo(const version_control::Info &info)
{
    // A view attached to the model must not read rows that change under it.
    beginResetModel();
    m_info = info;
    if (m_cache) {
        // Index -1 stands for no such commit and must stop here: value(-1) is an empty string, and
        // the message would be filed under that.
        const auto remember = [this](int index, const QString &message) {
            if (index == -1)
                return;
            const QString revision = m_info.revisions.value(index);
            if (!m_cache->contains(revision))
                m_cache->insert(revision, message);
        };
        remember(m_info.latestRevision, m_info.latestCommitMessage);
        remember(m_info.secondLatestRevision, m_info.secondLatestCommitMessage);
    }
    m_hasInfo = true;
    endResetModel();
    // Sent after the reset has ended, so a directly connected receiver already sees the new rows.
    emit infoSet();
}

QStringList ItemModel::getRevisions() const
{
    return QStringList(m_info.revisions.cbegin(), m_info.revisions.cend());
}

QDateTime ItemModel::getEarliestDateTime() const
{
    return dateOfRevision(m_info.earliestRevision);
}

QDateTime ItemModel::getLatestDateTime() const
{
    return dateOfRevision(m_info.latestRevision);
}

QString ItemModel::getRevisionForRow(int row) const
{
    const int index = revisionIndexForRow(row);
    return index < 0 ? QString() : m_info.revisions.value(index);
}

QDateTime ItemModel::getDateTimeForRow(int row) const
{
    return dateOfRevision(revisionIndexForRow(row));
}

QString ItemModel::getCommitMessageForRow(int row) const
{
    const QString revision = getRevisionForRow(row);
    if (revision.isEmpty() || !m_cache)
        return QString();
    return m_cache->value(revision);
}

// Reads the entry itself, because revisionIndexForRow also gives -1 for rows out of range and
// could not tell those from an uncommitted line.
bool ItemModel::isRowNotCommitted(int row) const
{
    return row > 0 && row < rowCount() && m_info.lineRevisions.at(row - 1) == -1;
}

bool ItemModel::hasCommitMessageForLine(int row) const
{
    return m_cache && m_cache->contains(getRevisionForRow(row));
}

// With entries {0, 1, 1, 0}, the revision at index 1 gives (2, 4) and the one at index 0 gives (1,
// 2) and (4, 5). That last run is still open when the loop ends, so it is closed at the line count
// plus one.
QVector<QPair<int, int>> ItemModel::getLinesForRevision(const QString &revision) const
{
    QVector<QPair<int, int>> runs;
    const int wanted = m_info.revisions.indexOf(revision);
    if (wanted < 0)
        return runs;
    const int lines = m_info.lineRevisions.size();
    const int *entries = m_info.lineRevisions.constData();
    bool open = false;
    for (int line = 1; line <= lines; ++line) {
        const bool mine = entries[line - 1] == wanted;
        if (mine && !open) {
            runs.append({line, 0});
            open = true;
        } else if (!mine && open) {
            runs.last().second = line;
            open = false;
        }
    }
    if (open)
        runs.last().second = lines + 1;
    return runs;
}

int ItemModel::revisionIndexForRow(int row) const
{
    if (row <= 0 || row >= rowCount())
        return -1;
    const int index = m_info.lineRevisions.at(row - 1);
    return index >= 0 && index < m_info.revisions.size() ? index : -1;
}

// An index outside the revisions, -1 included, gives an invalid date, and so does a revision
// without an entry in revisionDates.
QDateTime ItemModel::dateOfRevision(int index) const
{
    if (index < 0 || index >= m_info.revisions.size())
        return QDateTime();
    return m_info.revisionDates.value(m_info.revisions.at(index));
}

} // namespace version_control
