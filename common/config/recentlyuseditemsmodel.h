#pragma once

#include <QStringListModel>

// A bounded list of recently used texts, the most recent first, as the
// history boxes of the run dialog and of find in files show it.
//
// In a configuration block every entry is one couple: the key "item" followed
// by its 1-based position in decimal, the value its text, e.g.
//   item1 = /home/me/a.out
//   item2 = /home/me/b.out
class RecentlyUsedItemsModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit RecentlyUsedItemsModel(int capacity, QObject *parent = nullptr);

    int capacity() const { return mCapacity; }

    // Puts the text on top: an equal entry moves there, and entries beyond the
    // capacity fall off the bottom. An empty text is ignored.
    void addItem(const QString &text);
    QStringList items() const { return stringList(); }
    void clear();

    // Takes one couple of a configuration block. "item<n>" with n from 1 to the
    // capacity pads the list with empty entries up to n and sets entry n;
    // "item0" and positions beyond the capacity are accepted and dropped (a
    // crafted file must not make the list grow without bound). Any other key
    // is refused: false, nothing changed.
    bool readConfigProperty(const QString &key, const QString &value);
    // Every entry under its "item<n>" key.
    QMap<QString, QString> getProperties() const;

private:
    int mCapacity;
};
