/*
 * Checks a bounded list of recent texts, both as it is used and as it is saved under the keys
 * "item1", "item2" and so on. The data functions give the input and the expected list as texts
 * joined by "|", which listOf() turns into lists for comparison with items(). Most changes run
 * under a model tester, attached while the model is still empty. The last two tests take the saved
 * form, first by itself and then through a second model, where positions have to survive.
 */
#include "common/config/recentlyuseditemsmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestRecentlyUsedItemsModel : public QObject
{
    Q_OBJECT

private slots:
    void addItem_data();
    void addItem();
    void readConfigProperty_data();
    void readConfigProperty();
    void getPropertiesNumbersFromOne();
    void roundTrip();
};

// Items are written "a|b|c", first on top; an empty text stands for "".
static QStringList listOf(const QString &text)
{
    // A null text means no items, while "||c" means three, the first two empty. Rows that expect
    // an empty list therefore use QString() and not "", which would split into one empty item.
    return text.isNull() ? QStringList() : text.split(QLatin1Char('|'));
}

void TestRecentlyUsedItemsModel::addItem_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one") << 16 << "a"
                         << "a";
    QTest::newRow("newest first") << 16 << "a|b|c"
                                  << "c|b|a";
    QTest::newRow("repeat moves to top") << 16 << "a|b|c|a"
                                         << "a|c|b";
    // "a||b" adds "a", then an empty text, then "b"; the middle one must leave no trace.
    QTest::newRow("empty ignored") << 16 << "a||b"
                                   << "b|a";
    QTest::newRow("capacity drops oldest") << 3 << "a|b|c|d|e"
                                           << "e|d|c";
    QTest::newRow("zero capacity") << 0 << "a|b" << QString();
    // After four additions the list is d, c, b. Adding "b" again moves it up and drops nothing,
    // because the length stays 3.
    QTest::newRow("repeat within capacity") << 3 << "a|b|c|d|b"
                                            << "b|d|c";
}

void TestRecentlyUsedItemsModel::addItem()
{
    QFETCH(int, capacity);
    QFETCH(QString, added);
    QFETCH(QString, expected);

    RecentlyUsedItemsModel model(capacity);
    // The tester listens to the model's signals, so it has to exist before the first item is
    // added.
    QAbstractItemModelTester tester(&model);
    for (const QString &text : listOf(added))
        model.addItem(text);
    QCOMPARE(model.items(), listOf(expected));
}

void TestRecentlyUsedItemsModel::readConfigProperty_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<bool>>("accepted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in order") << QStringList {"item1", "item2"} << QStringList {"a", "b"}
                              << QList<bool> {true, true} << "a|b";
    // The number in the key is the position, so "item3" alone creates two empty items ahead of it.
    QTest::newRow("only third pads")
        << QStringList {"item3"} << QStringList {"c"} << QList<bool> {true} << "||c";
    // Positions compare as numbers, and a later, lower one fills its place: "item10" makes ten
    // items, then "item2" replaces the second.
    QTest::newRow("10 before 2") << QStringList {"item10", "item2"} << QStringList {"j", "b"}
                                 << QList<bool> {true, true} << "|b||||||||j";
    // The return value tells whether the key has the right form, not whether something was stored.
    QTest::newRow("position 0 accepted, stores nothing")
        << QStringList {"item0"} << QStringList {"z"} << QList<bool> {true} << QString();
    // The last number does not fit a 32-bit int and still has to count as too large, not wrap
    // round to a usable position.
    QTest::newRow("beyond capacity accepted, dropped")
        << QStringList {"item17", "item999999999", "item99999999999999"}
        << QStringList {"x", "y", "z"} << QList<bool> {true, true, true} << QString();
    QTest::newRow("last position")
        << QStringList {"item16"} << QStringList {"p"} << QList<bool> {true} << "|||||||||||||||p";
    QTest::newRow("other keys refused")
        << QStringList {"item", "items1", "Item1", "item1x", "1", "item-1", "item 1"}
        << QStringList {"a", "b", "c", "d", "e", "f", "g"}
        << QList<bool> {false, false, false, false, false, false, false} << QString();
    QTest::newRow("overwrite") << QStringList {"item1", "item1"} << QStringList {"a", "b"}
                               << QList<bool> {true, true} << "b";
}

void TestRecentlyUsedItemsModel::readConfigProperty()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    QFETCH(QList<bool>, accepted);
    QFETCH(QString, expected);

    RecentlyUsedItemsModel model(16);
    QAbstractItemModelTester tester(&model);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(model.readConfigProperty(keys.at(i), values.at(i)), accepted.at(i));
    QCOMPARE(model.items(), listOf(expected));
}

void TestRecentlyUsedItemsModel::getPropertiesNumbersFromOne()
{
    RecentlyUsedItemsModel model(16);
    model.addItem(QStringLiteral("old"));
    model.addItem(QStringLiteral("new"));
    // The newest item is on top and so gets number 1.
    const QMap<QString, QString> expected {{"item1", "new"}, {"item2", "old"}};
    QCOMPARE(model.getProperties(), expected);
}

void TestRecentlyUsedItemsModel::roundTrip()
{
    RecentlyUsedItemsModel model(16);
    model.readConfigProperty(QStringLiteral("item3"), QStringLiteral("c"));
    const QMap<QString, QString> properties = model.getProperties();
    // The empty places are saved too; without them "c" would come back in first position.
    const QMap<QString, QString> expected {{"item1", ""}, {"item2", ""}, {"item3", "c"}};
    QCOMPARE(properties, expected);

    RecentlyUsedItemsModel copy(16);
    // The map yields its keys in text order, which would put "item10" before "item2" in a longer
    // list. Reading must not depend on the order.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        QVERIFY(copy.readConfigProperty(it.key(), it.value()));
    QCOMPARE(copy.items(), model.items());
}

QTEST_GUILESS_MAIN(TestRecentlyUsedItemsModel)
#include "tst_recentlyuseditemsmodel.moc"
