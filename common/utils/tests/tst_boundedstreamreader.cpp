// The readers of stream data from peers: they read what Qt's writers write,
// byte for byte, and refuse what would make Qt's own readers allocate by a
// peer's count, recurse until the stack ends or crash later.
#include "common/utils/boundedstreamreader.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>
#include <QVector>
#include <QtTest>

#include <cstring>

namespace {

// Pins the stream layout, since that of some types, QDateTime among them, depends on the version.
constexpr QDataStream::Version version = QDataStream::Qt_5_15;
constexpr quint32 hugeCount = 0x7fffffff;

// The values one after the other, big-endian as the portal writes them; a
// C string goes as Qt writes a type name (length with the final zero, bytes).
template<typename... T>
QByteArray bytesOf(const T &...values)
{
    // The type of each argument decides its width, so callers have to cast: quint32(3), 1, 2 gives
    // 12 bytes, while a qint8 adds a single one.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    (out << ... << values);
    return bytes;
}

// Writes a value as Qt does, with the type id (4 bytes), a null flag (1 byte) and then the value
// itself, so QVariant(5) takes 9 bytes. A user type has its name between flag and value.
QByteArray variantBytes(const QVariant &value, QDataStream::ByteOrder order)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out.setByteOrder(order);
    out << value;
    return bytes;
}

// `depth` containers of the type (list, map or variant of variants), one
// inside the other, around the number 5.
QByteArray nested(int depth, int type)
{
    // The bytes are laid down in a loop, as writing a real variant 200000 levels deep would
    // recurse in Qt's writer. A list level takes 9 bytes (id, flag, count 1), a map level 15 with
    // its key, and a variant level just 5, because the inner variant follows directly.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    for (int i = 0; i < depth; ++i) {
        out << quint32(type) << qint8(0);
        if (type == QMetaType::QVariantMap)
            out << quint32(1) << QStringLiteral("k");
        else if (type == QMetaType::QVariantList)
            out << quint32(1);
    }
    out << QVariant(5);
    return bytes;
}

// The same nesting with the container named as a user type.
QByteArray nestedByName(int depth, const char *name)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    const bool map = qstrcmp(name, "QVariantMap") == 0;
    for (int i = 0; i < depth; ++i) {
        // Qt writes a user type as the id User, the flag and the type's name. A name that Qt knows
        // leads back to a built-in container, so this form nests just like the plain one.
        out << quint32(QMetaType::User) << qint8(0) << name << quint32(1);
        if (map)
            out << QString();
    }
    out << QVariant(5);
    return bytes;
}

QVariant wrapped(const QVariant &inner)
{
    // Built from type and pointer, because QVariant(inner) would be a plain copy and add no level.
    return QVariant(QMetaType::QVariant, &inner);
}

QVariant nullOf(QVariant::Type type)
{
    // Gives a variant that has a type but is null, which the stream keeps in the flag after the
    // type id.
    return QVariant(type);
}

// A record whose own reader reads a variant through the bounded reader, as
// the records of the portal do.
struct Record
{
    QVariant value;
};

QDataStream &operator<<(QDataStream &out, const Record &record)
{
    return out << record.value;
}

QDataStream &operator>>(QDataStream &in, Record &record)
{
    // The result is not passed on, as operator>> can return only the stream; a failure reaches the
    // caller through the status. The nesting level is not an argument either, so the bounded
    // reader has to carry it over from the read that called this operator.
    bounded::readVariant(in, record.value);
    return in;
}

// A device that hands out its bytes once, like a pipe.
class SequentialBuffer : public QIODevice
{
public:
    explicit SequentialBuffer(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // QIODevice may have read ahead into its own buffer; without the base count those bytes
        // would be missing from the sum.
        return m_bytes.size() + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const int n = int(qMin<qint64>(max, m_bytes.size()));
        memcpy(data, m_bytes.constData(), size_t(n));
        // What was handed out is dropped here, so a reader that tries to go back finds nothing.
        // Once m_bytes is empty, n is 0 and the read returns no bytes.
        m_bytes.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

} // namespace

// Both declarations stand outside the anonymous namespace because the macro specialises a template
// of Qt's. The status needs one to serve as a column of test data.
Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(QDataStream::Status)

class TestBoundedStreamReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsWhatQtWrites_data();
    void readsWhatQtWrites();
    void readsMapsFromAnyStream_data();
    void readsMapsFromAnyStream();
    void refusesHostileValues_data();
    void refusesHostileValues();
    void nestingBound_data();
    void nestingBound();
    void boundHoldsThroughRecords_data();
    void boundHoldsThroughRecords();
    void userTypesOnlyWhenListed();
    void valuesOfAKnownType_data();
    void valuesOfAKnownType();
    void checkedLists_data();
    void checkedLists();
    void nothingIsReadAfterAFailure();

private:
    // The id Qt assigns to Record at run time, set in initTestCase() and then passed in the list
    // of user types a read may accept.
    int m_recordType = 0;
};

void TestBoundedStreamReader::initTestCase()
{
    // QtTest calls this before the other tests. Without the stream operators Qt could neither save
    // nor load a Record inside a variant.
    m_recordType = qRegisterMetaType<Record>("Record");
    qRegisterMetaTypeStreamOperators<Record>("Record");
    // Registered with Qt's own reader, which reserves what the count says.
    qRegisterMetaTypeStreamOperators<QVector<QString>>("QVector<QString>");
}

void TestBoundedStreamReader::readsWhatQtWrites_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("byteOrder");
    const QVariantList list {1, QStringLiteral("two"), QVariantMap {{QStringLiteral("k"), 3.5}}};
    const QVariantMap map {{QStringLiteral("b"), list},
                           {QStringLiteral("a"), QStringList {QStringLiteral("x")}},
                           {QStringLiteral("c"), QVariant()}};
    const QDate day(2024, 2, 29);
    const QTime time(13, 14, 15, 16);
    struct Row
    {
        const char *name;
        QVariant value;
    };
    // Null and empty are separate rows because the stream tells them apart: a null string has the
    // length 0xffffffff, an empty one 0. The byte array is given its size, as the zero at its
    // start would otherwise end it.
    QVector<Row> rows {
        {"invalid", QVariant()},
        {"bool", true},
        {"null bool", nullOf(QVariant::Bool)},
        {"int", -7},
        {"uint", 7u},
        {"qlonglong", qlonglong(1) << 40},
        {"double", 2.5},
        {"char", QVariant::fromValue('z')},
        {"string", QStringLiteral("t\u00ebxt")},
        {"null string", QString()},
        {"empty string", QStringLiteral("")},
        {"null string variant", nullOf(QVariant::String)},
        {"string list", QStringList {QStringLiteral("a"), QStringLiteral(""), QString()}},
        {"empty string list", QStringList()},
        {"bytes", QByteArray("\0x", 2)},
        {"null bytes", QByteArray()},
        {"local date-time", QDateTime(day, time)},
        {"UTC date-time", QDateTime(day, time, Qt::UTC)},
        {"date-time with an offset", QDateTime(day, time, Qt::OffsetFromUTC, -3600)},
        {"null date-time", QDateTime()},
        {"JSON null", QVariant::fromValue(nullptr)},
        {"list", list},
        {"empty list", QVariantList()},
        {"null list", nullOf(QVariant::List)},
        {"map", map},
        {"null map", nullOf(QVariant::Map)},
        {"variant in a variant", wrapped(QStringLiteral("inner"))},
        {"invalid variant in a variant", wrapped(QVariant())},
    };
    // The zone is looked up in the system's data, which may lack it, so the row is added only when
    // it can be built.
    if (QTimeZone::isTimeZoneIdAvailable("Europe/Berlin"))
        rows.append({"date-time in a time zone", QDateTime(day, time, QTimeZone("Europe/Berlin"))});
    for (const Row &row : rows) {
        QTest::addRow("%s, big-endian", row.name) << row.value << int(QDataStream::BigEndian);
        QTest::addRow("%s, little-endian", row.name) << row.value << int(QDataStream::LittleEndian);
    }
}

void TestBoundedStreamReader::readsWhatQtWrites()
{
    QFETCH(QVariant, value);
    QFETCH(int, byteOrder);
    const auto order = QDataStream::ByteOrder(byteOrder);
    const QByteArray bytes = variantBytes(value, order);
    QDataStream in(bytes);
    in.setVersion(version);
    in.setByteOrder(order);
    // A value from before, so a reader that reports success without setting it is caught.
    QVariant back = QStringLiteral("stale");
    QVERIFY(bounded::readVariant(in, back));
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    // Checked apart from the value, since comparing variants may convert between types: an int 7
    // equals a uint 7.
    QCOMPARE(back.userType(), value.userType());
    QCOMPARE(back.isNull(), value.isNull());
    // Written again, byte for byte what came (null flags included).
    QCOMPARE(variantBytes(back, order).toHex(), bytes.toHex());
    // For a variant in a variant, the type, the null state and the bytes above are the whole
    // check.
    if (value.userType() != QMetaType::QVariant)
        QCOMPARE(back, value);
}

void TestBoundedStreamReader::readsMapsFromAnyStream_data()
{
    QTest::addColumn<int>("byteOrder");
    QTest::newRow("big-endian") << int(QDataStream::BigEndian);
    QTest::newRow("little-endian") << int(QDataStream::LittleEndian);
}

// Records read their maps through the same reader from any stream: in either
// byte order, and from a device that cannot seek back.
void TestBoundedStreamReader::readsMapsFromAnyStream()
{
    QFETCH(int, byteOrder);
    const QVariantMap map {
        {QStringLiteral("list"),
         QVariantList {1, QStringLiteral("two"), QVariantMap {{QStringLiteral("k"), 3.5}}}},
        {QStringLiteral("time"), QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC)},
        {QStringLiteral("null"), QVariant()},
        {QStringLiteral("bytes"), QByteArray("b")},
        {QStringLiteral("strings"), QStringList {QStringLiteral("a")}}};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::ByteOrder(byteOrder));
        // The first copy is a bare map without id or flag, for readVariantMap(), and the second a
        // full variant, for readVariant(). Reading both in turn shows that the first read stops
        // exactly at its end.
        out << map << QVariant(map);
    }
    SequentialBuffer device(bytes);
    QDataStream in(&device);
    in.setByteOrder(QDataStream::ByteOrder(byteOrder));
    QVariantMap back;
    QVERIFY(bounded::readVariantMap(in, back));
    QCOMPARE(back, map);
    QVariant value;
    QVERIFY(bounded::readVariant(in, value));
    QCOMPARE(value.toMap(), map);
    QVERIFY(in.atEnd());
    QVERIFY(!bounded::readVariant(in, value));
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

void TestBoundedStreamReader::refusesHostileValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDataStream::Status>("status");
    // The status tells two kinds of refusal apart: the data ends before what was announced, or the
    // data itself is unacceptable, however much of it there is.
    const auto pastEnd = QDataStream::ReadPastEnd;
    const auto corrupt = QDataStream::ReadCorruptData;
    const QByteArray hugeStringList = bytesOf(quint32(QMetaType::QStringList), qint8(0), hugeCount);

    // Counts that Qt's readers would reserve room for.
    QTest::newRow("string list, count 0x7fffffff") << hugeStringList << pastEnd;
    // Three strings are announced and only one follows, 6 bytes long, so even a small count has to
    // be held against the data that is left.
    QTest::newRow("string list, count beyond the data")
        << bytesOf(quint32(QMetaType::QStringList), qint8(0), quint32(3), QStringLiteral("a"))
        << pastEnd;
    QTest::newRow("list of variants, count 0x7fffffff")
        << bytesOf(quint32(QMetaType::QVariantList), qint8(0), hugeCount) << pastEnd;
    QTest::newRow("map of variants, count 0x7fffffff")
        << bytesOf(quint32(QMetaType::QVariantMap), qint8(0), hugeCount) << pastEnd;
    // Not 0xffffffff, which Qt writes as the length of a null byte array.
    QTest::newRow("bytes longer than the data")
        << bytesOf(quint32(QMetaType::QByteArray), qint8(0), quint32(0x7ffffff0)) << pastEnd;

    // Types that no message carries.
    QTest::newRow("byte-array list, count 0x7fffffff")
        << bytesOf(quint32(QMetaType::QByteArrayList), qint8(0), hugeCount) << corrupt;
    // Complete and small, so the type alone is the reason for the refusal.
    QTest::newRow("hash of variants")
        << bytesOf(quint32(QMetaType::QVariantHash), qint8(0), quint32(1), QStringLiteral("k"),
                   QVariant(1))
        << corrupt;
    QTest::newRow("URL") << variantBytes(QUrl(QStringLiteral("http://x")), QDataStream::BigEndian)
                         << corrupt;
    QTest::newRow("type id out of range") << bytesOf(quint32(0x7fffffff), qint8(0)) << corrupt;

    // Routes around the nesting bound, and Qt's types by their names.
    QTest::newRow("lists 200000 deep") << nested(200000, QMetaType::QVariantList) << corrupt;
    QTest::newRow("maps 200000 deep") << nested(200000, QMetaType::QVariantMap) << corrupt;
    QTest::newRow("variant in variant 200000 deep") << nested(200000, QMetaType::QVariant)
                                                    << corrupt;
    QTest::newRow("maps named as a user type, 100000 deep")
        << nestedByName(100000, "QVariantMap") << corrupt;
    QTest::newRow("lists named as a user type, 100000 deep")
        << nestedByName(100000, "QVariantList") << corrupt;
    QTest::newRow("string list named as a user type, count 0x7fffffff")
        << bytesOf(quint32(QMetaType::User), qint8(0), "QStringList", hugeCount) << corrupt;

    // User types that are not ours to read.
    QTest::newRow("unknown user type")
        << bytesOf(quint32(QMetaType::User), qint8(0), "NoSuchType", quint32(0)) << corrupt;
    // The name is registered in initTestCase() and Qt could load it; it is refused because the
    // call passes no list of user types that has it.
    QTest::newRow("user type not listed, count 0x7fffffff")
        << bytesOf(quint32(QMetaType::User), qint8(0), "QVector<QString>", hugeCount) << corrupt;
    // User ids are given out in the order of registration and can differ between processes, so Qt
    // writes a user type under the id User with its name.
    QTest::newRow("user type by its id")
        << bytesOf(quint32(QMetaType::User + 1), qint8(0), hugeCount) << corrupt;

    // Broken values, and what comes after them.
    QTest::newRow("string of odd byte length")
        << bytesOf(quint32(QMetaType::QString), qint8(0), quint32(3)) + QByteArray("abc")
        << corrupt;
    // The reader has to stop at the key, whose length of 3 cannot hold whole UTF-16 units of 2
    // bytes; the value behind it must not be read at all.
    QTest::newRow("map key of odd byte length, then a huge string list")
        << bytesOf(quint32(QMetaType::QVariantMap), qint8(0), quint32(1), quint32(3))
            + QByteArray("abc") + hugeStringList
        << corrupt;
    QTest::newRow("date-time in a time zone that does not exist")
        << bytesOf(quint32(QMetaType::QDateTime), qint8(0), qint64(2458851), quint32(1000),
                   qint8(Qt::TimeZone), QStringLiteral("No/Such_Zone"))
        << corrupt;
    QTest::newRow("date-time with a time-kind byte Qt never writes")
        << bytesOf(quint32(QMetaType::QDateTime), qint8(0), qint64(2458851), quint32(1000),
                   qint8(-2))
        << corrupt;
    // Two of the four bytes of the id; four zeros would have been the id of an invalid variant.
    QTest::newRow("cut in the type id") << QByteArray(2, '\0') << pastEnd;
    QTest::newRow("cut in a number")
        << bytesOf(quint32(QMetaType::LongLong), qint8(0), quint16(1)) << pastEnd;
}

// Each value alone, as the entry of a map and as the item of a list.
void TestBoundedStreamReader::refusesHostileValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDataStream::Status, status);
    {
        QDataStream in(bytes);
        in.setVersion(version);
        QVariant value = 1;
        QVERIFY(!bounded::readVariant(in, value));
        QVERIFY(!value.isValid());
        QCOMPARE(in.status(), status);
    }
    {
        // One entry with a good key. The bytes under test come last here and below, since the rows
        // that are cut short depend on the stream ending there.
        QDataStream in(bytesOf(quint32(1), QStringLiteral("x")) + bytes);
        in.setVersion(version);
        QVariantMap map {{QStringLiteral("kept?"), 1}};
        QVERIFY(!bounded::readVariantMap(in, map));
        QVERIFY(map.isEmpty());
        QCOMPARE(in.status(), status);
    }
    {
        // The first of two items is good, so the reader has a partly read list when the second
        // fails and must not return it.
        QDataStream in(bytesOf(quint32(QMetaType::QVariantList), qint8(0), quint32(2), QVariant(1))
                       + bytes);
        in.setVersion(version);
        QVariant value;
        QVERIFY(!bounded::readVariant(in, value));
        QVERIFY(!value.isValid());
        QCOMPARE(in.status(), status);
    }
}

void TestBoundedStreamReader::nestingBound_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("read");
    for (int type : {int(QMetaType::QVariantList), int(QMetaType::QVariantMap),
                     int(QMetaType::QVariant)}) {
        const char *name = QMetaType::typeName(type);
        // Exactly maxNesting containers are read and one more is refused. The number inside the
        // innermost one does not use up a level.
        QTest::addRow("%s, %d deep", name, bounded::maxNesting)
            << type << bounded::maxNesting << true;
        QTest::addRow("%s, %d deep", name, bounded::maxNesting + 1)
            << type << bounded::maxNesting + 1 << false;
    }
}

void TestBoundedStreamReader::nestingBound()
{
    QFETCH(int, type);
    QFETCH(int, depth);
    QFETCH(bool, read);
    const QByteArray bytes = nested(depth, type);
    QDataStream in(bytes);
    in.setVersion(version);
    QVariant value;
    QCOMPARE(bounded::readVariant(in, value), read);
    QCOMPARE(in.status(), read ? QDataStream::Ok : QDataStream::ReadCorruptData);
    if (!read)
        return;
    // As Qt reads it.
    QDataStream qtIn(bytes);
    qtIn.setVersion(version);
    QVariant expected;
    qtIn >> expected;
    QCOMPARE(variantBytes(value, QDataStream::BigEndian), bytes);
    QCOMPARE(variantBytes(expected, QDataStream::BigEndian), bytes);
}

void TestBoundedStreamReader::boundHoldsThroughRecords_data()
{
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    QTest::addColumn<bool>("read");
    // 60 levels together are within the bound and 80 are not, while 40 alone would be. Refusing
    // the second row thus takes one count kept across the record's own read.
    QTest::newRow("30 levels, a record, 30 levels") << 30 << 30 << true;
    QTest::newRow("40 levels, a record, 40 levels") << 40 << 40 << false;
    QTest::newRow("a record, 200000 levels") << 0 << 200000 << false;
}

// A record that reads its own variant counts towards the same bound.
void TestBoundedStreamReader::boundHoldsThroughRecords()
{
    QFETCH(int, outer);
    QFETCH(int, inner);
    QFETCH(bool, read);
    QByteArray bytes = nested(outer, QMetaType::QVariantList);
    // Cuts off the number 5 in the middle, 9 bytes, so that the record becomes the item of the
    // innermost list. With outer 0 nothing is left, and the record is the outermost value.
    bytes.chop(variantBytes(5, QDataStream::BigEndian).size());
    bytes += bytesOf(quint32(QMetaType::User), qint8(0), "Record");
    bytes += nested(inner, QMetaType::QVariantList);
    QDataStream in(bytes);
    in.setVersion(version);
    QVariant value;
    QCOMPARE(bounded::readVariant(in, value, {m_recordType}), read);
    QCOMPARE(in.status(), read ? QDataStream::Ok : QDataStream::ReadCorruptData);
    // A refused read leaves bytes behind: the reader stops at the level that is too deep and does
    // not skip to the end.
    QCOMPARE(in.atEnd(), read);
}

void TestBoundedStreamReader::userTypesOnlyWhenListed()
{
    const QByteArray bytes = variantBytes(QVariant::fromValue(Record {QStringLiteral("in")}),
                                          QDataStream::BigEndian);
    {
        QDataStream in(bytes);
        QVariant value;
        QVERIFY(!bounded::readVariant(in, value));
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    }
    QDataStream in(bytes);
    QVariant value;
    QVERIFY(bounded::readVariant(in, value, {m_recordType}));
    QCOMPARE(value.userType(), m_recordType);
    QCOMPARE(value.value<Record>().value, QVariant(QStringLiteral("in")));
    QCOMPARE(variantBytes(value, QDataStream::BigEndian), bytes);
}

void TestBoundedStreamReader::valuesOfAKnownType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::newRow("string list") << int(QMetaType::QStringList)
                                 << bytesOf(QStringList {QStringLiteral("a")}) << true;
    QTest::newRow("string list, count 0x7fffffff")
        << int(QMetaType::QStringList) << bytesOf(hugeCount) << false;
    QTest::newRow("map") << int(QMetaType::QVariantMap)
                         << bytesOf(QVariantMap {{QStringLiteral("k"), 1}}) << true;
    // The outer map has no id, as the caller names the type; its one value starts the 200000 maps
    // that carry theirs.
    QTest::newRow("maps 200000 deep")
        << int(QMetaType::QVariantMap)
        << bytesOf(quint32(1), QStringLiteral("k")) + nested(200000, QMetaType::QVariantMap)
        << false;
    QTest::newRow("char") << int(QMetaType::Char) << bytesOf(qint8('z')) << true;
    // Even an empty list of this type is refused, by type and not by size.
    QTest::newRow("byte-array list") << int(QMetaType::QByteArrayList) << bytesOf(quint32(0))
                                     << false;
    QTest::newRow("no type") << int(QMetaType::UnknownType) << QByteArray() << false;
}

// Argument and return packs carry values without a type id.
void TestBoundedStreamReader::valuesOfAKnownType()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QDataStream in(bytes);
    in.setVersion(version);
    QVariant value;
    QCOMPARE(bounded::readValue(in, type, value), read);
    QCOMPARE(value.isValid(), read);
    if (!read) {
        QVERIFY(in.status() != QDataStream::Ok);
        return;
    }
    QCOMPARE(value.userType(), type);
    QByteArray again;
    QDataStream out(&again, QIODevice::WriteOnly);
    out.setVersion(version);
    // QMetaType::save() writes the value alone, without id and flag, which makes its output
    // comparable with the input.
    QVERIFY(QMetaType::save(out, type, value.constData()));
    QCOMPARE(again, bytes);
}

void TestBoundedStreamReader::checkedLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QDataStream::Status>("status");
    QTest::newRow("empty") << bytesOf(quint32(0)) << QList<int>() << QDataStream::Ok;
    QTest::newRow("three") << bytesOf(quint32(3), 1, 2, 3) << QList<int> {1, 2, 3}
                           << QDataStream::Ok;
    QTest::newRow("count 0x7fffffff") << bytesOf(hugeCount, 1, 2) << QList<int>()
                                      << QDataStream::ReadPastEnd;
    // Taken as a signed int this count is -1; it has to be refused and not pass for an empty list.
    QTest::newRow("count 0xffffffff") << bytesOf(quint32(0xffffffff)) << QList<int>()
                                      << QDataStream::ReadPastEnd;
    // Three ints need 12 bytes and 8 are there; the two that could be read are not handed out.
    QTest::newRow("one item short") << bytesOf(quint32(3), 1, 2) << QList<int>()
                                    << QDataStream::ReadPastEnd;
    QTest::newRow("cut in the count") << QByteArray(3, '\0') << QList<int>()
                                      << QDataStream::ReadPastEnd;
}

void TestBoundedStreamReader::checkedLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, expected);
    QFETCH(QDataStream::Status, status);
    QDataStream in(bytes);
    in.setVersion(version);
    QList<int> list {7};
    // The 4 matches the size of an int in the stream; at that size 0x7fffffff items would take
    // almost 8 GiB.
    QCOMPARE(bounded::readList(in, list, 4), status == QDataStream::Ok);
    QCOMPARE(list, expected);
    QCOMPARE(in.status(), status);
}

// A reader that comes after a failed one takes nothing from the stream.
void TestBoundedStreamReader::nothingIsReadAfterAFailure()
{
    const QByteArray bytes = variantBytes(QVariantMap {{QStringLiteral("k"), 1}},
                                          QDataStream::BigEndian);
    QDataStream in(bytes);
    // The bytes are good, so the status set here is the only ground for refusal. Qt's own
    // operators would read on in this state.
    in.setStatus(QDataStream::ReadCorruptData);
    QVariant value = 1;
    QVERIFY(!bounded::readVariant(in, value));
    QVERIFY(!value.isValid());
    QVariantMap map {{QStringLiteral("old"), 1}};
    QVERIFY(!bounded::readVariantMap(in, map));
    QVERIFY(map.isEmpty());
    // Not 0 beforehand, so the check below shows that a refused count is reset and a caller that
    // loops up to it does nothing.
    quint32 count = 5;
    QVERIFY(!bounded::readCount(in, count, 1));
    QCOMPARE(count, 0u);
    QCOMPARE(in.device()->pos(), qint64(0));
}

QTEST_GUILESS_MAIN(TestBoundedStreamReader)
#include "tst_boundedstreamreader.moc"
