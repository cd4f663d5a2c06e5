#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <vector>

// A row of a SortableTable. Its cells sort by what their text shows: byte
// sizes ("1.50 kB") by size, hexadecimal addresses ("0x1f") and integers by
// value, anything else as text.
class SortableTableItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Shows humanBytes(bytes) and keeps the exact count.
    void setBytes(int column, quint64 bytes);
    // Shows the text; the column holds no byte count.
    void setText(int column, const QString &text);
    // The exact count behind the column; 0 when it holds none.
    quint64 bytes(int column) const;

    // On the display texts of the tree's sort column; this item's text
    // chooses how both are read.
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    friend class SortableTable;

    // How a text reads as each kind of number, worked out once per sort so
    // that a comparison does not parse.
    struct SortKey
    {
        QString text;
        quint64 bytes = 0;
        quint64 hex = 0;
        int integer = 0;
        bool endsWithB = false;
        bool startsWith0x = false;
        bool hexOk = false;
        bool integerOk = false;
    };
    static SortKey makeSortKey(const QString &text);
    static bool lessThan(const SortKey &mine, const SortKey &other);

    std::vector<quint64> mBytes;
    // Valid while mSortKeyColumn is the column being sorted by the table.
    SortKey mSortKey;
    int mSortKeyColumn = -1;
};

// A tree widget whose rows sort by the values their texts show (see
// SortableTableItem), and which tells when the order changed.
class SortableTable : public QTreeWidget
{
    Q_OBJECT

public:
    explicit SortableTable(QWidget *parent = nullptr);

public slots:
    // Sorts only when the order differs from the last one applied: clicking
    // another column with the same order leaves the rows as they are.
    void sortItems(int column, Qt::SortOrder order);

signals:
    void orderChanged();

private:
    int mLastOrder = -1;
};
