#pragma once

#include "common/launch/versioncontrolinfo.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

namespace version_control {

// Commit messages by revision, shared by the models of one repository.
using CommitMessageCache = QHash<QString, QString>;

// The annotation of one source file, one row per line (row r for line r;
// row 0 stands for no line). Every per-row query is a vector access and one
// hash lookup.
class ItemModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ItemModel(QSharedPointer<CommitMessageCache> cache, QObject *parent = nullptr);
    ~ItemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Replaces the record; the two latest messages it carries fill the cache
    // where it has none yet.
    void setInfo(const version_control::Info &info);
    bool hasInfo() const { return m_hasInfo; }

    QStringList getRevisions() const;
    QDateTime getEarliestDateTime() const;
    QDateTime getLatestDateTime() const;
    QString getRevisionForRow(int row) const;
    QDateTime getDateTimeForRow(int row) const;
    QString getCommitMessageForRow(int row) const;
    bool isRowNotCommitted(int row) const;
    bool hasCommitMessageForLine(int row) const;
    // Runs of consecutive lines of the revision as (first line, line after
    // the last), 1-based, ascending.
    QVector<QPair<int, int>> getLinesForRevision(const QString &revision) const;
    // The revision index of the row's line (a position in the record's
    // revisions); -1 for none.
    int revisionIndexForRow(int row) const;
    int revisionCount() const { return m_info.revisions.size(); }

signals:
    void infoSet();

private:
    QDateTime dateOfRevision(int index) const;

    Info m_info;
    QSharedPointer<CommitMessageCache> m_cache;
    bool m_hasInfo = false;
};

} // namespace version_control
