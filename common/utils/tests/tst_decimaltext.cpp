#include "common/utils/decimaltext.h"

#include <QtTest>

// The quick readings give what QStringRef's conversions give, for plain
// numbers and for everything they pass on.
class TestDecimalText : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
};

void TestDecimalText::sameAsQt_data()
{
    QTest::addColumn<QString>("text");
    const char *const rows[] = {
        "0", "7", "007", "42", "-1", "-0", "999999999", "-999999999", "1000000000",
        "2147483647", "2147483648", "4294967295", "4294967296", "-2147483648", "-2147483649", "99999999999999999",
        "999999999999999999", "9999999999999999999", "18446744073709551615",
        "18446744073709551616", "", "-", "+5", " 5", "5 ", "1e3", "0x10", "12a", "a12",
        "--1", "1-2", "\xd9\xa3", "\xef\xbc\x91",
    };
    for (const char *row : rows)
        QTest::newRow(*row ? row : "empty") << QString::fromUtf8(row);
}

void TestDecimalText::sameAsQt()
{
    QFETCH(QString, text);
    // Inside a longer text, as the readers use them.
    const QString around = QStringLiteral("<") + text + QStringLiteral("9>");
    const QStringRef ref = around.midRef(1, text.size());
    QCOMPARE(decimaltext::toInt(ref), ref.toInt());
    QCOMPARE(decimaltext::toUInt(ref), ref.toUInt());
    QCOMPARE(decimaltext::toULongLong(ref), ref.toULongLong());
}

QTEST_GUILESS_MAIN(TestDecimalText)
#include "tst_decimaltext.moc"
