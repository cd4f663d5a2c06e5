/*
 * Checks the comma-separated text form of a suppression, which is a frame and a function,
 * optionally followed by a file and a line. Accepted texts must be written back unchanged, while
 * refused ones give a null suppression, mostly with a critical message. The same rules are then
 * checked through lists, which drop refused entries, and equality is checked on suppressions built
 * directly from positions.
 */
#include "debugger/values/suppression.h"

#include <QtTest>

class TestSuppression : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void refused_data();
    void refused();
    void nullWritesBackAsNull();
    void equality_data();
    void equality();
    void lists();
};

void TestSuppression::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    // Two parts are enough. The file then stays empty and the line is -1, which marks it as not
    // given.
    QTest::newRow("frame and function") << "3,main" << 3 << "main"
                                        << "" << -1;
    QTest::newRow("with file and line") << "0,compute,solver.c,42" << 0 << "compute"
                                        << "solver.c" << 42;
    // The comma is required but the function after it may be empty: "2," has two parts, whereas
    // "2" would have one and be refused.
    QTest::newRow("empty function") << "2," << 2 << ""
                                    << "" << -1;
    // Spaces around names belong to the names and must survive the trip back to text.
    QTest::newRow("names not trimmed") << "1, f , a.c ,7" << 1 << " f "
                                       << " a.c " << 7;
}

void TestSuppression::read()
{
    QFETCH(QString, text);
    QFETCH(int, frame);
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(int, line);
    const Suppression suppression = Suppression::fromString(text);
    QVERIFY(!suppression.isNull());
    QCOMPARE(suppression.frame(), frame);
    QCOMPARE(suppression.position().function, function);
    QCOMPARE(suppression.position().file.toString(), file);
    QCOMPARE(suppression.position().line, line);
    // Column and address have no place in the text, so they keep their unset values, -1 and 0.
    QCOMPARE(suppression.position().column, -1);
    QCOMPARE(suppression.position().address, 0ULL);
    QCOMPARE(suppression.toString(), text);
}

void TestSuppression::refused_data()
{
    QTest::addColumn<QString>("text");
    // A message holds the reason and, on a second line, the whole refused text.
    QTest::addColumn<QString>("message"); // empty: nothing logged
    QTest::newRow("one part") << "3"
                              << "not enough parameters\n3";
    QTest::newRow("empty") << ""
                           << "not enough parameters\n";
    QTest::newRow("three parts") << "3,main,solver.c"
                                 << "too many parameters\n3,main,solver.c";
    QTest::newRow("five parts") << "3,main,a,b,c"
                                << "too many parameters\n3,main,a,b,c";
    QTest::newRow("no frame") << ",main"
                              << "missing frame\n,main";
    QTest::newRow("frame not a number") << "x,main"
                                        << "frame (x) is not an integer\nx,main";
    // The refused text itself contains a %1. It must appear literally in the message and not be
    // filled in as another argument.
    QTest::newRow("placeholder in the text") << "%1,main"
                                             << "frame (%1) is not an integer\n%1,main";
    QTest::newRow("empty line") << "3,main,solver.c,"
                                << "empty line number\n3,main,solver.c,";
    // With the file empty too, the refusal comes from the number check with an empty text in the
    // brackets, not from the empty line check of the row above.
    QTest::newRow("empty file and line") << "3,main,,"
                                         << "line number () is not an integer\n3,main,,";
    QTest::newRow("line not a number") << "3,main,solver.c,x"
                                       << "line number (x) is not an integer\n3,main,solver.c,x";
    // -1 is a valid integer but stands for the null suppression, so the result is null without a
    // message.
    QTest::newRow("frame -1") << "-1,main"
                              << "";
}

void TestSuppression::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // One registration covers one message, and the text is parsed twice, alone and inside the
    // list. It is therefore registered before each parse, and a message that fails to appear fails
    // the test.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
    QVERIFY(Suppression::fromString(text).isNull());
    // A bad text among good ones is left out of a list.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
    const SuppressionList list = SuppressionList::fromStringList(
        {QStringLiteral("1,a"), text, QStringLiteral("2,b,c.c,3")});
    // The neighbours on both sides of the refused text must remain, in their original order.
    QCOMPARE(list.toStringList(),
             (QStringList {QStringLiteral("1,a"), QStringLiteral("2,b,c.c,3")}));
}

void TestSuppression::nullWritesBackAsNull()
{
    const Suppression null;
    QVERIFY(null.isNull());
    // Frame -1 and an empty function give "-1,", a text that reads back as null again.
    QCOMPARE(null.toString(), QStringLiteral("-1,"));
    QVERIFY(Suppression::fromString(null.toString()).isNull());
}

void TestSuppression::equality_data()
{
    QTest::addColumn<Position>("a");
    QTest::addColumn<Position>("b");
    QTest::addColumn<int>("frameB");
    QTest::addColumn<bool>("equal");
    // The first suppression always uses this position and frame 1, so each row differs from it in
    // just the aspect it names.
    const Position base(QStringLiteral("f"), QStringLiteral("src/a.c"), 4, 2, 0x100);
    QTest::newRow("same") << base << base << 1 << true;
    // Column and address take no part in equality. They are also lost in the text form, so
    // counting them would make a suppression differ from its own copy read back from text.
    QTest::newRow("column and address differ")
        << base << Position(QStringLiteral("f"), QStringLiteral("src/a.c"), 4, 9, 0x200) << 1
        << true;
    // Paths are compared after cleaning: "src//./a.c" reduces to "src/a.c".
    QTest::newRow("same file written otherwise")
        << base << Position(QStringLiteral("f"), QStringLiteral("src//./a.c"), 4, 2, 0x100) << 1
        << true;
    QTest::newRow("frame differs") << base << base << 2 << false;
    // Function names are compared with case, so "F" is not "f".
    QTest::newRow("function differs")
        << base << Position(QStringLiteral("F"), QStringLiteral("src/a.c"), 4, 2, 0x100) << 1
        << false;
    QTest::newRow("line differs") << base
                                  << Position(QStringLiteral("f"), QStringLiteral("src/a.c"), 5, 2,
                                              0x100)
                                  << 1 << false;
    QTest::newRow("file differs") << base
                                  << Position(QStringLiteral("f"), QStringLiteral("src/b.c"), 4, 2,
                                              0x100)
                                  << 1 << false;
}

void TestSuppression::equality()
{
    QFETCH(Position, a);
    QFETCH(Position, b);
    QFETCH(int, frameB);
    QFETCH(bool, equal);
    QCOMPARE(Suppression(1, a) == Suppression(frameB, b), equal);
    // Both operators are checked, so that they cannot drift apart.
    QCOMPARE(Suppression(1, a) != Suppression(frameB, b), !equal);
}

void TestSuppression::lists()
{
    QVERIFY(SuppressionList().toStringList().isEmpty());
    QVERIFY(SuppressionList::fromStringList({}).isEmpty());
    // One text of each accepted length, with the frames not in ascending order, so a list that
    // sorted its entries would fail.
    const QStringList texts = {QStringLiteral("3,main"), QStringLiteral("0,compute,solver.c,42")};
    const SuppressionList list = SuppressionList::fromStringList(texts);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.toStringList(), texts);
    const SuppressionList copy(list);
    QVERIFY(copy == list);
}

QTEST_GUILESS_MAIN(TestSuppression)
#include "tst_suppression.moc"
