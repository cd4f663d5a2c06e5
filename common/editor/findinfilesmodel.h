#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

// The hits of a search across files, one row each: the file name, the line
// number (from 1), the line's text and the file's directory.
//
// A search may report a hundred thousand hits, so hits are queued by
// addHit() and enter the model in batches (commit()), each batch sorted once
// and merged into the current order, instead of one insertion and one view
// update per hit. Paths are interned and split once per file.
class FindInFilesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, LineColumn, TextColumn, DirectoryColumn, ColumnCount };

    // Lines longer than this show only their start: laying out a line of
    // megabytes (a minified or binary file) on every paint would freeze the
    // window. The model keeps the whole line.
    static constexpr int MaxShownLineLength = 1000;

    explicit FindInFilesModel(QObject *parent = nullptr);
    ~FindInFilesModel() override;

    // Queues one hit; it shows after the next commit().
    void addHit(const QString &path, int line, const QString &text);
    int pendingHits() const { return int(m_pending.size()); }
    // Adds the queued hits, each at its place in the current sort order.
    void commit();
    // Removes every hit, the queued ones too.
    void clear();

    // The path the hit was reported with, its line and its whole line text.
    QString path(int row) const;
    int line(int row) const;
    QString lineText(int row) const;

    // The order of two column texts: both read as base-10 integers when at
    // least one of them does (a text that does not read counts as 0), else
    // compared as text, case-sensitively.
    static bool textLessThan(const QString &a, const QString &b);

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Announces the column titles again after a change of language.
    void retranslate();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // A column text with its integer reading, worked out once.
    struct Key
    {
        int number = 0;
        bool isNumber = false;
    };
    struct File
    {
        QString path;
        QString name;
        QString directory;
        Key nameKey;
        Key directoryKey;
    };
    struct Hit
    {
        int file;
        int line;
        QString text;
        Key textKey;
    };

    static Key keyOf(const QString &text);
    int fileFor(const QString &path);
    const Hit &hitAt(int row) const { return m_hits[size_t(m_order[size_t(row)])]; }
    // Strict weak order of two hits (by index) for the current sort.
    bool lessThan(int a, int b) const;
    void sortRange(std::vector<int>::iterator begin, std::vector<int>::iterator end) const;
    // Moves rows to the order of m_order, telling persistent indexes.
    void applyOrder(const std::vector<int> &previousOrder);

    std::vector<File> m_files;
    QHash<QString, int> m_fileIndex;
    int m_lastFile = -1;
    std::vector<Hit> m_hits;
    // Row to hit index.
    std::vector<int> m_order;
    std::vector<Hit> m_pending;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
