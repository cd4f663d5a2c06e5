/*
 * Checks the mapping from style names to style numbers, including near misses, by running one
 * table of names through styleFromName().
 */
#include "platform/texteditor/schemes/texteditorconstants.h"

#include <QtTest>

using namespace TextEditor;

class tst_TextEditorConstants : public QObject
{
    Q_OBJECT

private slots:
    void styleFromName_data();
    void styleFromName();
};

// An expected 0 means that the name is no style.
void tst_TextEditorConstants::styleFromName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("style");

    QTest::newRow("line number") << QByteArray("LineNumber") << int(C_LINE_NUMBER);
    QTest::newRow("current line") << QByteArray("CurrentLine") << int(C_CURRENT_LINE);
    QTest::newRow("first special") << QByteArray("SpecialLine1") << int(Constants::C_SPECIAL_LINE1);
    // SpecialLine1 is 60, so number 5 gives 60 + 5 - 1 = 64.
    QTest::newRow("special five") << QByteArray("SpecialLine5")
                                  << int(Constants::C_SPECIAL_LINE1) + 4;
    // The highest number accepted: 60 + 10 - 1 = 69.
    QTest::newRow("last special") << QByteArray("SpecialLine10")
                                  << int(Constants::C_SPECIAL_LINE1) + 9;
    QTest::newRow("special zero") << QByteArray("SpecialLine0") << 0;
    QTest::newRow("special too far") << QByteArray("SpecialLine11") << 0;
    // "05" converts to 5, but 5 written back is "5", so the spelling is refused.
    QTest::newRow("special padded") << QByteArray("SpecialLine05") << 0;
    QTest::newRow("special bare") << QByteArray("SpecialLine") << 0;
    QTest::newRow("colour name") << QByteArray("red") << 0;
    QTest::newRow("text is no name") << QByteArray("Text") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("other case") << QByteArray("specialline5") << 0;
}

void tst_TextEditorConstants::styleFromName()
{
    QFETCH(QByteArray, name);
    QFETCH(int, style);
    QCOMPARE(int(Constants::styleFromName(name)), style);
    // Guards the table and the constants: a scheme can't hold styles from 128 up.
    QVERIFY(style < TextStyleCount);
}

// Needs no application object, as only plain functions are called.
QTEST_APPLESS_MAIN(tst_TextEditorConstants)
#include "tst_texteditorconstants.moc"
