#include "platform/cityhash/cityhash.h"

#include <QtTest>

class tst_CityHash : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data();
    void knownValues();
    void readsOnlyItsInput();
};

// One input per length branch of the algorithm (0 to 16, 17 to 32, 33 to
// 64 and longer), with the values of the released version 1.0 build.
void tst_CityHash::knownValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint64>("hash");

    QTest::newRow("empty") << QByteArray() << Q_UINT64_C(0x9ae16a3b2f90404f);
    QTest::newRow("4 bytes") << QByteArray("test") << Q_UINT64_C(0xf5b107bb17b4a9b2);
    QTest::newRow("17 bytes") << QByteArray("0123456789abcdefg") << Q_UINT64_C(0x0affc467e579303a);
    QTest::newRow("33 bytes") << QByteArray("0123456789abcdef0123456789abcdefg")
                              << Q_UINT64_C(0x420daa9f88f36dad);
    QTest::newRow("65 bytes") << QByteArray(65, 'a') << Q_UINT64_C(0x0294a10f04f19e1a);
}

void tst_CityHash::knownValues()
{
    QFETCH(QByteArray, input);
    QFETCH(quint64, hash);
    QCOMPARE(quint64(cityHash64(input.constData(), size_t(input.size()))), hash);
}

// The hash of a prefix must not depend on the bytes after it, at every
// branch boundary.
void tst_CityHash::readsOnlyItsInput()
{
    const QByteArray a(200, 'x');
    QByteArray b = a;
    for (int len : {0, 1, 3, 4, 8, 9, 16, 17, 32, 33, 64, 65, 128, 129}) {
        b = a;
        b[len] = 'y';
        QCOMPARE(cityHash64(a.constData(), size_t(len)), cityHash64(b.constData(), size_t(len)));
        QVERIFY(cityHash64(a.constData(), size_t(len + 1))
                != cityHash64(b.constData(), size_t(len + 1)));
    }
}

QTEST_APPLESS_MAIN(tst_CityHash)
#include "tst_cityhash.moc"
