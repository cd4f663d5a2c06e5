/*
 * Keeps a list of distinct recent texts, newest first and cut to a fixed capacity, and converts it
 * to and from numbered configuration keys.
 */
#include "common/widgets/recentlyuseditemsmodel.h"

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
    QStringList list = stringList();
    // Removing before prepending moves a known text to the front: with A, B, C, adding B gives B,
    // A, C. A capacity of 0 leaves the list empty.
    list.removeAll(text);
    list.prepend(text);
    while (list.size() > mCapacity)
        list.removeLast();
    setStringList(list);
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
    // The key is recognised, so true is returned although a position outside 1 to the capacity is
    // ignored.
    if (!ok || position < 1 || position > mCapacity)
        return true;
    QStringList list = stringList();
    // Empty places are filled in because keys may come out of order; as sorted strings, item10
    // precedes item2.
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
