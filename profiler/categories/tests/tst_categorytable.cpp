/*
 * Checks that a category table keeps the same entries, order and look-ups however it is stored and
 * however it was filled. Short scripts with a known result run on two value types behind varying
 * amounts of padding, bulk writes are compared with the same writes made singly, and long random
 * sequences run beside a naive model. The non-null references come from one shared phylum, so they
 * can be compared across tables. The random cases use fixed seeds, so a failing one can be run
 * again.
 */
#include "profiler/categories/categorytable.h"

#include <QtTest>

#include <algorithm>

namespace {

// The padding starts at index 60, so this size leaves 40 padding categories, c60 to c99. That is
// the largest padding a case may ask for.
const int phylumSize = 100;

// Categories "c0" to "c99"; the tables below put the padding c60 and up
// in front of the categories a case works on.
class NumberedPhylum : public CategoryPhylum
{
public:
    // The list is built by a static function because it is needed while the base class is being
    // constructed, before this object's own part exists. No families are passed, as the tables
    // work on categories alone.
    NumberedPhylum()
        : CategoryPhylum({}, objects())
    {
    }

private:
    static QVector<CategoryObject> objects()
    {
        QVector<CategoryObject> list;
        for (int i = 0; i < phylumSize; ++i) {
            const QString name = QStringLiteral("c%1").arg(i);
            list.append(CategoryObject(name, name, name, name, name, {}));
        }
        return list;
    }
};

const NumberedPhylum &phylum()
{
    // Built on the first call and kept until the program ends, so a reference taken from it stays
    // valid in any table, and equal names give equal references.
    static const NumberedPhylum instance;
    return instance;
}

// "null" is the null category, which tables hold like any other.
CategoryRef cat(const QString &name)
{
    // A null reference is also what the look-up returns for an unknown name, so a misspelt
    // category in a script would act on the null entry instead of being reported.
    if (name == QLatin1String("null"))
        return CategoryRef();
    return phylum().findCategoryWithDebugName(name);
}

bool isPadding(CategoryRef category)
{
    // Relies on the phylum storing its categories in the order of their numbers: c60 has index 60.
    return phylum().storageIndexOf(category) >= 60;
}

// Scale factors keep the position hash; hit counts search their vector.
using Hashed = CategoryTable<double>;
using Searched = CategoryTable<qint64>;

template<typename Table>
Table padded(int padding)
{
    Table table;
    // The last padding entry is 60 + padding - 1, so 40 ends exactly at c99. Each holds 100, which
    // the sums checked later include although the expected texts leave it out.
    for (int i = 0; i < padding; ++i)
        table.appendNew(phylum().categories().at(60 + i), 100);
    return table;
}

// The entries a case made, in order, padding left out: "c1=2 c3=0".
template<typename Table>
QString text(const Table &table)
{
    QStringList words;
    for (const auto &entry : table) {
        // Leaving the padding out lets one expected string serve every padding. Whole doubles
        // print without a decimal point, so the string serves both value types as well.
        if (!isPadding(entry.category))
            words << QStringLiteral("%1=%2").arg(entry.category.debugString()).arg(entry.value);
    }
    return words.join(QLatin1Char(' '));
}

// Runs "op args" commands separated by ";" on the table:
//   add c 2 | set c 2 | new c 2 | slot c | transfer from to 2 | moveAll from to
//   | clear | self (adds the table to itself) | into (the table is added to an
//   empty one, which then replaces it)
template<typename Table>
void run(Table &table, const QString &script)
{
    for (const QString &command : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Simplifying strips the blank that follows a semicolon; without it the first word would
        // be empty and no operation would match.
        const QStringList w = command.simplified().split(QLatin1Char(' '));
        const QString &op = w.at(0);
        // Amounts are parsed as whole numbers for both kinds of table, so scripts cannot use
        // fractions.
        if (op == QLatin1String("add"))
            table.add(cat(w.at(1)), w.at(2).toLongLong());
        else if (op == QLatin1String("set"))
            table.set(cat(w.at(1)), w.at(2).toLongLong());
        else if (op == QLatin1String("new"))
            table.appendNew(cat(w.at(1)), w.at(2).toLongLong());
        else if (op == QLatin1String("slot"))
            table.slot(cat(w.at(1)));
        else if (op == QLatin1String("transfer"))
            table.transfer(cat(w.at(1)), cat(w.at(2)), w.at(3).toLongLong());
        else if (op == QLatin1String("moveAll"))
            table.moveAllOf(cat(w.at(1)), cat(w.at(2)));
        else if (op == QLatin1String("clear"))
            table.clear();
        else if (op == QLatin1String("self"))
            table.addTable(table);
        else if (op == QLatin1String("into")) {
            // The copy starts empty, which takes the path of adding to a table without entries.
            // The assignment then replaces the old table, and later commands work on the result.
            Table copy;
            copy.addTable(table);
            table = copy;
        } else
            QFAIL(qPrintable(QStringLiteral("unknown command ") + command));
    }
}

// Runs the script on a padded table; the entries made and every
// category's look-up are checked against the order the table holds.
template<typename Table>
void check(int padding, const QString &script, const QString &expected)
{
    Table table = padded<Table>(padding);
    run(table, script);
    QCOMPARE(text(table), expected);
    qint64 sum = 0;
    bool allZero = true;
    // The aggregates are worked out again from the single entries, so a total that was kept up
    // wrongly after a removal or transfer would differ. The padding counts here too.
    for (int i = 0; i < table.size(); ++i) {
        sum += qint64(table.at(i).value);
        allZero = allZero && table.at(i).value == 0;
    }
    QCOMPARE(table.hasEntries(), table.size() > 0);
    QCOMPARE(qint64(table.sum()), sum);
    QCOMPARE(table.allZero(), allZero);
    // Every category, and a null one, is found at its first entry.
    QVector<CategoryRef> all = phylum().categories();
    // The phylum's own list does not contain the null category, so it is appended to have its
    // look-up checked like the others.
    all.append(CategoryRef());
    for (CategoryRef category : all) {
        int first = -1;
        // The scan stops at the first match. That matters for tables with a repeated category:
        // with c1, c2, c1 the look-up of c1 must give 0, not 2.
        for (int i = 0; i < table.size() && first < 0; ++i) {
            if (table.at(i).category == category)
                first = i;
        }
        QCOMPARE(table.indexOf(category), first);
        // A category without an entry reads as zero, so value alone cannot tell it from an entry
        // that holds zero; indexOf can.
        QCOMPARE(table.value(category), first < 0 ? 0 : table.at(first).value);
    }
}

} // namespace

// A table reads the same whether it is searched or hashed: every case runs
// on both kinds, padded to either side of the search limit.
class tst_CategoryTable : public QObject
{
    Q_OBJECT

private slots:
    void sameAtEverySize_data();
    void sameAtEverySize();
    void copiesAreIndependent();
    void bulkWritesMatchOneByOne();
    void sharedListsMatchPlainTable_data();
    void sharedListsMatchPlainTable();
};

void tst_CategoryTable::sameAtEverySize_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // The expected text is in entry order, so it tells a relabelled entry from a removed one. Take
    // c1=5 c2=1 c3=2 and a transfer of 9 from c1 to c3: 9 exceeds the 5 held, so just 5 move, c3
    // becomes 7 and c1 disappears. Adding 1 to c2 and to c3 then gives c2=2 c3=8. Had c3 not been
    // there, c1's entry would have become c3 in its old place, ahead of c2.
    const struct
    {
        const char *tag;
        const char *script;
        const char *expected;
    } cases[] = {
        {"add appends then sums", "add c1 2; add c2 1; add c1 3", "c1=5 c2=1"},
        {"slot appends zero", "slot c4; add c5 1; slot c4", "c4=0 c5=1"},
        {"set overwrites", "set c1 2; set c2 4; set c1 7", "c1=7 c2=4"},
        {"part transfer appends the target", "add c1 5; add c2 1; transfer c1 c3 2",
         "c1=3 c2=1 c3=2"},
        {"whole transfer relabels in place", "add c1 5; add c2 1; transfer c1 c3 5; add c3 1",
         "c3=6 c2=1"},
        {"whole transfer into an entry removes it",
         "add c1 5; add c2 1; add c3 2; transfer c1 c3 9; add c2 1; add c3 1", "c2=2 c3=8"},
        {"moveAll removes, later entries found", "add c1 1; add c2 2; add c3 3; add c4 4; "
                                                 "moveAll c2 c4; add c3 1; add c4 1; add c1 1",
         "c1=2 c3=4 c4=7"},
        {"removals in a row", "add c1 1; add c2 2; add c3 3; moveAll c1 c3; moveAll c2 c3; "
                              "add c3 1; add c5 1",
         "c3=7 c5=1"},
        {"moved away, then back", "add c1 1; add c2 1; moveAll c1 c3; add c1 4; moveAll c3 c1",
         "c2=1 c1=5"},
        {"missing source moves nothing", "add c1 1; transfer c2 c1 1; moveAll c2 c1", "c1=1"},
        {"the first entry of a repeated category counts",
         "new c1 1; new c2 2; new c1 3; add c1 10", "c1=11 c2=2 c1=3"},
        {"the repeat counts once the first moves",
         "new c1 1; new c2 2; new c1 3; moveAll c1 c2; add c1 10", "c2=3 c1=13"},
        {"clear then refill", "add c1 1; clear; add c2 2; add c1 1", "c2=2 c1=1"},
        {"added to itself doubles", "add c1 1; add c2 3; self; add c2 1", "c1=2 c2=7"},
        {"a copy into an empty table", "add c1 1; add c2 3; into; add c2 1; add c3 1",
         "c1=1 c2=4 c3=1"},
        {"a null category is an entry of its own", "add null 2; add c1 1; add null 1; slot null",
         "nullptr=3 c1=1"},
        {"a lone null entry at zero", "slot null; into", "nullptr=0"},
        {"down to one entry, then more again",
         "add c1 1; add c2 2; moveAll c1 c2; add c3 1; moveAll c3 c2; add c4 4; add c2 1",
         "c2=5 c4=4"},
        {"every entry moved into one, then out", "add c1 1; add c2 1; add c3 1; moveAll c1 c2; "
                                                 "moveAll c3 c2; transfer c2 c4 1; into",
         "c2=2 c4=1"},
        {"a lone entry moved whole", "add c1 4; transfer c1 c2 4; add c1 1; self", "c2=8 c1=2"},
        {"cleared after growing", "add c1 1; add c2 1; add c3 1; clear; slot c4", "c4=0"},
    };
    // With nothing ahead, the cases about a lone entry really have one entry. The larger values
    // put the same steps behind many entries, where a removal shifts positions further along.
    for (int padding : {0, 1, 2, 30, 32, 40}) {
        for (const auto &c : cases) {
            QTest::addRow("%s, %d ahead", c.tag, padding)
                << padding << QString::fromLatin1(c.script) << QString::fromLatin1(c.expected);
        }
    }
}

void tst_CategoryTable::sameAtEverySize()
{
    QFETCH(int, padding);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    check<Hashed>(padding, script, expected);
    // A failed comparison inside check returns from check alone, so the failure has to be asked
    // for here. Without this the second kind would still run and add its own messages to the first
    // failure.
    if (QTest::currentTestFailed())
        return;
    check<Searched>(padding, script, expected);
}

void tst_CategoryTable::copiesAreIndependent()
{
    Hashed a = padded<Hashed>(40);
    a.add(cat("c1"), 1);
    Hashed b = a;
    // Both categories are in the padding, so c60 at position 0 is removed and its 100 is added to
    // c61, giving 200. Everything behind moves up one place: c61 goes from 1 to 0 and c1 from 40
    // to 39, and c2, appended afterwards, lands at 40. The original must show none of this.
    b.moveAllOf(cat("c60"), cat("c61"));
    b.add(cat("c2"), 2);
    QCOMPARE(a.size(), 41);
    QCOMPARE(a.indexOf(cat("c60")), 0);
    QCOMPARE(a.indexOf(cat("c1")), 40);
    QCOMPARE(a.indexOf(cat("c2")), -1);
    QCOMPARE(b.indexOf(cat("c60")), -1);
    QCOMPARE(b.indexOf(cat("c61")), 0);
    QCOMPARE(b.value(cat("c61")), 200.0);
    QCOMPARE(b.indexOf(cat("c1")), 39);
    QCOMPARE(b.indexOf(cat("c2")), 40);

    // Hit-count tables hold one entry inline and more in a block of their
    // own: a copy of either shares nothing.
    for (int entries : {1, 3}) {
        Searched c;
        for (int i = 0; i < entries; ++i)
            c.add(phylum().categories().at(i), i + 1);
        Searched d = c;
        Searched e;
        e = c;
        // The two copies are changed in different ways, one by growing and one by relabelling its
        // first entry, so a block shared between any two of the three tables would show in the
        // texts below.
        d.add(cat("c0"), 10);
        d.add(cat("c9"), 1);
        e.moveAllOf(cat("c0"), cat("c8"));
        QCOMPARE(text(c), entries == 1 ? QStringLiteral("c0=1") : QStringLiteral("c0=1 c1=2 c2=3"));
        QCOMPARE(text(d), entries == 1 ? QStringLiteral("c0=11 c9=1")
                                       : QStringLiteral("c0=11 c1=2 c2=3 c9=1"));
        QCOMPARE(text(e), entries == 1 ? QStringLiteral("c8=1") : QStringLiteral("c8=1 c1=2 c2=3"));
        // The moved-from table is not read again. The move assignment further down goes into a
        // table that already holds entries, so the old contents have to give way to the new.
        Searched moved = std::move(d);
        QCOMPARE(text(moved), entries == 1 ? QStringLiteral("c0=11 c9=1")
                                           : QStringLiteral("c0=11 c1=2 c2=3 c9=1"));
        e = std::move(moved);
        QCOMPARE(text(e), entries == 1 ? QStringLiteral("c0=11 c9=1")
                                       : QStringLiteral("c0=11 c1=2 c2=3 c9=1"));
    }
}

// Writing a list of categories at once gives what writing them one by one
// does, on tables in the list's order, in another order, with repeats,
// shorter and longer than the search limit, and shared with a copy.
void tst_CategoryTable::bulkWritesMatchOneByOne()
{
    QRandomGenerator random(11);
    const QVector<CategoryRef> all = phylum().categories();
    // Unlike the text helper, this keeps every entry, because the lists here are drawn from all
    // the categories and padding has no special meaning.
    const auto entries = [](const Hashed &table) {
        QStringList words;
        for (const auto &entry : table)
            words << QStringLiteral("%1=%2").arg(entry.category.debugString()).arg(entry.value);
        return words.join(QLatin1Char(' '));
    };
    for (int round = 0; round < 300; ++round) {
        // Distinct categories, as the bulk writes ask.
        QVector<CategoryRef> list = all;
        std::shuffle(list.begin(), list.end(), random);
        // Leaves 0 to 59 categories, so the empty list is covered too.
        list.resize(int(random.bounded(60u)));
        Hashed table;
        switch (random.bounded(4u)) {
        case 0: // the list's own order, as a table made over it
            for (CategoryRef c : list)
                table.appendNew(c, 1.0);
            break;
        case 1: // the list's order, cut short or run on
            // The count runs from 0 to two more than the list holds. Entries past the list's end
            // are taken from the phylum's order and may repeat a category already present.
            for (int k = 0, n = int(random.bounded(quint32(list.size() + 3))); k < n; ++k)
                table.appendNew(k < list.size() ? list.at(k) : all.at(k), double(k));
            break;
        case 2: // the list's order with one place changed
            for (CategoryRef c : list)
                table.appendNew(c, 2.0);
            // If the target is absent, one entry changes its category in place. If it is present
            // elsewhere, one entry goes and those behind it shift, so the order departs from the
            // list at that point.
            if (!list.isEmpty())
                table.moveAllOf(list.at(int(random.bounded(quint32(list.size())))),
                                all.at(int(random.bounded(quint32(all.size())))));
            break;
        default: // any categories, some twice
            for (int k = 0, n = int(random.bounded(50u)); k < n; ++k)
                table.appendNew(all.at(int(random.bounded(quint32(all.size())))), double(k));
            break;
        }
        const Hashed shared = table;
        const double value = double(random.bounded(5u));

        Hashed bulk = table;
        Hashed single = table;
        // Categories already present keep their place and take the new value; the others are
        // appended in the list's order. That is what setting them one after another gives.
        bulk.setEach(list.constData(), list.size(), value);
        for (CategoryRef c : list)
            single.set(c, value);
        QCOMPARE(entries(bulk), entries(single));
        // The entries can be right while a position index is stale, so the look-ups are compared
        // separately, including those of categories that are absent.
        for (CategoryRef c : all)
            QCOMPARE(bulk.indexOf(c), single.indexOf(c));

        bulk = table;
        single = table;
        // This drops the former entries, so its counterpart is a clear followed by appending, not
        // a series of sets.
        bulk.assignEach(list.constData(), list.size(), value);
        single.clear();
        for (CategoryRef c : list)
            single.appendNew(c, value);
        QCOMPARE(entries(bulk), entries(single));
        for (CategoryRef c : all)
            QCOMPARE(bulk.indexOf(c), single.indexOf(c));
        if (!list.isEmpty()) {
            // After the assignment position and list index agree, so writing by position must be
            // seen when reading by category. This needs the list's categories to be distinct, as
            // value reads the first entry.
            const int at = int(random.bounded(quint32(list.size())));
            bulk.setValueAt(at, 9.0);
            QCOMPARE(bulk.value(list.at(at)), 9.0);
        }
        QCOMPARE(entries(shared), entries(table));
    }
}

namespace {

// The plain table the shared one is checked against: its entries in order,
// each operation written out from its definition.
struct PlainTable
{
    // May hold a category more than once, since appending does not check for it. Look-ups then
    // mean the first such entry.
    QVector<QPair<CategoryRef, double>> entries;

    int indexOf(CategoryRef c) const
    {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).first == c)
                return i;
        }
        return -1;
    }
    // Finds the first entry or appends one at zero. The reference points into the vector, so it
    // must be used before the next append or removal.
    double &slot(CategoryRef c)
    {
        const int i = indexOf(c);
        if (i >= 0)
            return entries[i].second;
        entries.append({c, 0.0});
        return entries.last().second;
    }
    // Takes the position of the source entry, and the target must be another category. With the
    // same one, the entry would be doubled and then removed.
    void moveAll(int i, CategoryRef to)
    {
        const int j = indexOf(to);
        if (j >= 0) {
            // The value is added before the removal, because removing an entry in front of the
            // target would make j point one place too far.
            entries[j].second += entries.at(i).second;
            entries.remove(i);
        } else {
            entries[i].first = to;
        }
    }
};

// Every entry, and every category's look-up by search and by hint, alike.
QString mismatch(const Hashed &table, const PlainTable &plain)
{
    // Comes first because the loops below index the plain entries by the table's positions. An
    // empty result means that both agree; otherwise the text names the first difference found.
    if (table.size() != plain.entries.size())
        return QStringLiteral("sizes %1 and %2").arg(table.size()).arg(plain.entries.size());
    if (table.hasEntries() != !plain.entries.isEmpty())
        return QStringLiteral("hasEntries");
    double sum = 0;
    for (int i = 0; i < table.size(); ++i) {
        const auto entry = table.at(i);
        if (entry.category != plain.entries.at(i).first
            || entry.value != plain.entries.at(i).second || table.valueAt(i) != entry.value)
            return QStringLiteral("entry %1: %2=%3, plain %4=%5")
                .arg(i)
                .arg(entry.category.debugString())
                .arg(entry.value)
                .arg(plain.entries.at(i).first.debugString())
                .arg(plain.entries.at(i).second);
        sum += entry.value;
    }
    int walked = 0;
    for (const auto &entry : table) {
        if (entry.category != plain.entries.at(walked).first)
            return QStringLiteral("walk at %1").arg(walked);
        ++walked;
    }
    if (walked != table.size() || table.sum() != sum)
        return QStringLiteral("walk or sum");
    QVector<CategoryRef> all = phylum().categories();
    all.append(CategoryRef());
    for (int k = 0; k < all.size(); ++k) {
        const CategoryRef c = all.at(k);
        const int i = plain.indexOf(c);
        const double value = i < 0 ? 0.0 : plain.entries.at(i).second;
        // A hint finds the first entry only where the category has no other.
        const int hint = k % (plain.entries.size() + 2) - 1;
        // With a repeat, a hint that happens to name the later entry may return that entry's
        // value, so such categories are checked by the unhinted look-ups alone.
        const bool once = std::count_if(plain.entries.begin(), plain.entries.end(),
                                        [&](const QPair<CategoryRef, double> &entry) {
                                            return entry.first == c;
                                        })
            <= 1;
        if (table.indexOf(c) != i || table.value(c) != value
            || (once && table.valueHinted(hint, c) != value))
            return QStringLiteral("look-up of %1: %2=%3, plain %4=%5")
                .arg(c.debugString())
                .arg(table.indexOf(c))
                .arg(table.value(c))
                .arg(i)
                .arg(value);
    }
    return QString();
}

} // namespace

// Tables that share their category lists (copies, tables made from the
// start of another, tables cleared and refilled in a list's order) against
// plain tables under random operations: each reads as its plain twin after
// every step, and so does every other table, which the step must leave as
// it was. Short and long lists, on either side of the search limit.
void tst_CategoryTable::sharedListsMatchPlainTable_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("longest");
    for (uint seed = 1; seed <= 8; ++seed) {
        // The lengths stay below the phylum's hundred categories, so cutting a shuffled copy down
        // to the list's length never has to lengthen it.
        for (int longest : {8, 40, 90})
            QTest::addRow("seed %u, lists up to %d", seed, longest) << seed << longest;
    }
}

void tst_CategoryTable::sharedListsMatchPlainTable()
{
    QFETCH(uint, seed);
    QFETCH(int, longest);
    QRandomGenerator random(seed);
    const QVector<CategoryRef> all = phylum().categories();
    // A few orders that the tables' entries follow, as the phylum's orders
    // are followed by every sample's scaling.
    QVector<QVector<CategoryRef>> lists;
    for (int k = 0; k < 3; ++k) {
        QVector<CategoryRef> list = all;
        std::shuffle(list.begin(), list.end(), random);
        // At least one category is kept, so no list is empty; the bulk operations still get empty
        // runs through a count of zero.
        list.resize(1 + int(random.bounded(quint32(longest))));
        lists.append(list);
    }
    const int count = 5;
    // Tables and models start empty and neither vector changes its size later, so the references
    // taken in each step stay valid.
    std::vector<Hashed> tables(count);
    std::vector<PlainTable> plain(count);
    const auto anyCategory = [&] {
        // One pick more than there are categories stands for the null category, so it turns up
        // about once in a hundred draws.
        const quint32 pick = random.bounded(quint32(all.size() + 1));
        return pick == quint32(all.size()) ? CategoryRef() : all.at(int(pick));
    };
    const auto value = [&] { return double(random.bounded(7u)); };
    for (int step = 0; step < 400; ++step) {
        const int t = int(random.bounded(quint32(count)));
        // May be the same table as t, so copying, cutting short and adding are also tried with a
        // table as its own source.
        const int o = int(random.bounded(quint32(count)));
        Hashed &table = tables[size_t(t)];
        PlainTable &model = plain[size_t(t)];
        const QVector<CategoryRef> &list = lists.at(int(random.bounded(3u)));
        QString op;
        // The fourteen picks include two for appending in order and one for the default branch, so
        // a new operation needs a larger bound as well as its own case.
        switch (random.bounded(14u)) {
        case 0: {
            op = QStringLiteral("assignEach");
            const int n = int(random.bounded(quint32(list.size() + 1)));
            const double v = value();
            table.assignEach(list.constData(), n, v);
            model.entries.clear();
            for (int k = 0; k < n; ++k)
                model.entries.append({list.at(k), v});
            break;
        }
        case 1: {
            op = QStringLiteral("assignFirst");
            // Can ask for up to two entries more than the source has. The plain model's mid stops
            // at the end, so the table must as well.
            const int n = int(random.bounded(quint32(tables[size_t(o)].size() + 3)));
            table.assignFirst(tables[size_t(o)], n);
            model.entries = plain[size_t(o)].entries.mid(0, n);
            break;
        }
        case 2:
            op = QStringLiteral("copy");
            table = tables[size_t(o)];
            model = plain[size_t(o)];
            break;
        case 3:
        case 4: {
            // The next category of a list, which a table made from it holds
            // past its entries.
            op = QStringLiteral("append in order");
            // The category is chosen by the current size alone. If the earlier entries do not
            // follow this list, it may already be in the table and is then a plain repeat.
            const CategoryRef c = model.entries.size() < list.size()
                ? list.at(model.entries.size())
                : anyCategory();
            const double v = value();
            table.appendNew(c, v);
            model.entries.append({c, v});
            break;
        }
        case 5: {
            op = QStringLiteral("appendNew");
            const CategoryRef c = anyCategory();
            const double v = value();
            table.appendNew(c, v);
            model.entries.append({c, v});
            break;
        }
        case 6: {
            op = QStringLiteral("add");
            const CategoryRef c = anyCategory();
            const double v = value();
            table.add(c, v);
            model.slot(c) += v;
            break;
        }
        case 7: {
            op = QStringLiteral("setHinted");
            const CategoryRef c = anyCategory();
            // Runs from -1 to the number of entries, so both ends just outside the table are
            // tried.
            const int hint = int(random.bounded(quint32(model.entries.size() + 2))) - 1;
            const double v = value();
            table.setHinted(hint, c, v);
            // A hint that names an entry of this category wins, even when it is a later repeat.
            // Otherwise the first entry is set, or a new one is appended.
            if (hint >= 0 && hint < model.entries.size() && model.entries.at(hint).first == c)
                model.entries[hint].second = v;
            else
                model.slot(c) = v;
            break;
        }
        case 8: {
            op = QStringLiteral("setEach");
            const int n = int(random.bounded(quint32(list.size() + 1)));
            const double v = value();
            table.setEach(list.constData(), n, v);
            for (int k = 0; k < n; ++k)
                model.slot(list.at(k)) = v;
            break;
        }
        case 9:
            // There is no position to write to, and nothing has changed, so the step ends without
            // comparing the tables again.
            if (model.entries.isEmpty())
                continue;
            {
                op = QStringLiteral("setValueAt");
                const int i = int(random.bounded(quint32(model.entries.size())));
                const double v = value();
                table.setValueAt(i, v);
                model.entries[i].second = v;
            }
            break;
        case 10: {
            op = QStringLiteral("transfer");
            const CategoryRef from = anyCategory();
            const CategoryRef to = anyCategory();
            const double n = value();
            table.transfer(from, to, n);
            const int i = model.indexOf(from);
            if (from != to && i >= 0) {
                // An amount below the source's value splits it; an equal or larger one moves the
                // whole entry. Zero is no special case: taking 0 from 5 still gives an absent
                // target an entry at zero, while taking 0 from an entry at 0 moves that entry
                // whole.
                if (n < model.entries.at(i).second) {
                    // The subtraction comes before the target is looked up, because appending the
                    // target may move the vector's storage.
                    model.entries[i].second -= n;
                    model.slot(to) += n;
                } else {
                    model.moveAll(i, to);
                }
            }
            break;
        }
        case 11: {
            op = QStringLiteral("moveAllOf");
            // About half the draws take a category that is present, as a purely random one would
            // often miss a short table and move nothing.
            const CategoryRef from = random.bounded(2u) && !model.entries.isEmpty()
                ? model.entries.at(int(random.bounded(quint32(model.entries.size())))).first
                : anyCategory();
            const CategoryRef to = anyCategory();
            table.moveAllOf(from, to);
            const int i = model.indexOf(from);
            if (from != to && i >= 0)
                model.moveAll(i, to);
            break;
        }
        case 12:
            op = QStringLiteral("clear");
            table.clear();
            model.entries.clear();
            break;
        default: {
            op = QStringLiteral("addTable");
            const PlainTable other = plain[size_t(o)];
            table.addTable(tables[size_t(o)]);
            // An empty table takes over the other's entries as they are, repeats included. A table
            // with entries merges them: c1=1 c2=2 c1=3 added to one that holds just c5 appends
            // c1=4 and c2=2.
            if (model.entries.isEmpty()) {
                model = other;
            } else if (o == t) {
                // Added to itself, each entry doubles in place, so c1=1 c1=3 becomes c1=2 c1=6.
                // Merging by category would have put both values into the first entry.
                for (auto &entry : model.entries)
                    entry.second += entry.second;
            } else {
                for (const auto &entry : other.entries)
                    model.slot(entry.first) += entry.second;
            }
            break;
        }
        }
        // Comparing the step's own table is not enough: a write that went through to a shared list
        // would show in one of the others, which the message then names as the last table number.
        for (int k = 0; k < count; ++k) {
            const QString d = mismatch(tables[size_t(k)], plain[size_t(k)]);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("step %1, %2 on table %3 (other %4): "
                                                            "table %5: %6")
                                                 .arg(step)
                                                 .arg(op)
                                                 .arg(t)
                                                 .arg(o)
                                                 .arg(k)
                                                 .arg(d)));
        }
    }
}

// Supplies main without creating an application object. The test class is declared in this source
// file, so the moc output has to be included below it, or its meta-object code would be missing at
// link time.
QTEST_APPLESS_MAIN(tst_CategoryTable)
#include "tst_categorytable.moc"
