/*
 * Keeps a bounded history in the base class's string list, which addItem reorders row by row and
 * readConfigProperty fills couple by couple from the keys that getProperties produces.
 */
#include "common/config/recentlyuseditemsmodel.h"

#include <QRegularExpression>

RecentlyUsedItemsModel::RecentlyUsedItemsModel(int capacity, QObject *parent)
    : QStringListModel(parent)
    , mCapacity(qMax(0, capacity))
{
}

void RecentlyUsedItemsModel::addItem(const QString &text)
{
    if (text.isEmpty())
        return;
    // Row operations, not a reset, so that views keep their state.
    const int found = stringList().indexOf(text);
    if (found >= 0)
        removeRows(found, 1);
    insertRows(0, 1);
    setData(index(0), text);
    // With a capacity of 3, adding d to a, b, c makes four rows, so row 3 (c) goes and d, a, b
    // remain; a capacity of 0 drops the new text again at once.
    const int excess = rowCount() - mCapacity;
    if (excess > 0)
        removeRows(mCapacity, excess);
}

void RecentlyUsedItemsModel::clear()
{
    setStringList(QStringList());
}

bool RecentlyUsedItemsModel::readConfigProperty(const QString &key, const QString &value)
{
    static const QRegularExpression itemKey(QStringLiteral("^item(\\d+)$"));
    const QRegularExpressionMatch match = itemKey.match(key);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int position = match.captured(1).toInt(&ok);
    if (!ok || position < 1 || position > mCapacity)
        return true;
    QStringList list = stringList();
    // Positions may arrive in any order: QMap sorts its keys as text, so getProperties lists
    // item10 before item2, and the empty entries added here are filled in later.
    while (list.size() < position)
        list.append(QString());
    list[position - 1] = value;
    setStringList(list);
    return true;
}

QMap<QString, QString> RecentlyUsedItemsModel::getProperties() const
{
    QMap<QString, QString> properties;
    const QStringList list = stringList();
    for (int i = 0; i < list.size(); ++i)
        properties.insert(QStringLiteral("item%1").arg(i + 1), list.at(i));
    return properties;
}
