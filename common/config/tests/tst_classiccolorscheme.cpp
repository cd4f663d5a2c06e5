/*
 * Checks a ready-made colour scheme from the outside: its display name, the format it gives for
 * chosen style numbers, and whether a copy in the plain scheme type still behaves the same. The
 * data function supplies one row per style, and the test body builds a scheme for that row and
 * compares what it holds with the row's columns.
 */
#include "common/config/classiccolorscheme.h"

#include <QtTest>

using TextEditor::TextStyle;

class tst_ClassicColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void name();
    void styles_data();
    void styles();
    void copiesAsAPlainScheme();
};

void tst_ClassicColorScheme::name()
{
    QCOMPARE(ClassicColorScheme().displayName(), QStringLiteral("Zorvane Classic"));
}

void tst_ClassicColorScheme::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    // A default-constructed QColor is invalid and differs from every valid colour, black included,
    // so these rows demand a colour that was left unset.
    const QColor none;
    const QColor grey(0x60, 0x60, 0x60);
    QTest::newRow("14 bold") << 14 << true << true << none << none;
    QTest::newRow("19 bold") << 19 << true << true << none << none;
    QTest::newRow("43 bold") << 43 << true << true << none << none;
    QTest::newRow("23 grey") << 23 << true << false << grey << none;
    QTest::newRow("26 grey") << 26 << true << false << grey << none;
    QTest::newRow("4 yellow") << 4 << true << false << none << QColor(Qt::yellow);
    QTest::newRow("0 default") << 0 << false << false << none << none;
    QTest::newRow("70 default") << 70 << false << false << none << none;
}

void tst_ClassicColorScheme::styles()
{
    QFETCH(int, style);
    QFETCH(bool, held);
    QFETCH(bool, bold);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    const ClassicColorScheme scheme;
    QCOMPARE(scheme.contains(TextStyle(style)), held);
    const TextEditor::Format format = scheme.formatFor(TextStyle(style));
    QCOMPARE(format.bold(), bold);
    QVERIFY(!format.italic());
    QCOMPARE(format.foreground(), foreground);
    QCOMPARE(format.background(), background);
}

void tst_ClassicColorScheme::copiesAsAPlainScheme()
{
    // The copy has the plain type, so anything kept only in ClassicColorScheme would be gone;
    // style 14 must still be bold.
    const TextEditor::ColorScheme copy = ClassicColorScheme();
    QCOMPARE(copy, TextEditor::ColorScheme(ClassicColorScheme()));
    QVERIFY(copy.formatFor(TextStyle(14)).bold());
}

QTEST_GUILESS_MAIN(tst_ClassicColorScheme)
#include "tst_classiccolorscheme.moc"
