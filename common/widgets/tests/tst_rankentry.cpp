/*
 * Tests the ways of entering process ranks: ProcessSetValidator for typed sets, ProcessSpinBox for
 * a single process or All, and RanksWidget for a subset of the valid ranks. The validator cases
 * tell text that may still become right (Intermediate) from text that cannot (Invalid), and
 * compare the scanner with its own regular expression. The widget cases set the valid ranks first,
 * then type into the edit or click buttons, and read back ranks, colour and percentage. Random
 * choices are checked by size and membership, as the exact ranks are not fixed.
 */
#include "common/widgets/processsetvalidator.h"
#include "common/widgets/processspinbox.h"
#include "common/widgets/rankswidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>

// Rank sets are written in their parseable form, "0-3,8-11".
static CompactSet<int> ranksOf(const QString &text)
{
    // An empty text gives an empty set without going through the parser. The parser's result is
    // not looked at, so the test data must be well formed.
    CompactSet<int> set;
    if (!text.isEmpty())
        set.parseRanges(text);
    return set;
}

class tst_RankEntry : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void sameGrammar_data();
    void sameGrammar();
    void longText_data();
    void longText();
    void fixUp_data();
    void fixUp();
    void spinBoxSteps_data();
    void spinBoxSteps();
    void spinBoxRange();
    void spinBoxTyping_data();
    void spinBoxTyping();
    void spinBoxKeepsAll();
    void totalRanksSelectsAll();
    void buttons();
    void emptyValidRanks();
    void ignoredValidRanks();
    void scale_data();
    void scale();
    void randomSubsetSizes();
    void randomSubsetOfLimitedSet();
};

void tst_RankEntry::validate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("expected");

    const int invalid = QValidator::Invalid;
    const int intermediate = QValidator::Intermediate;
    const int acceptable = QValidator::Acceptable;
    QTest::newRow("allowed") << "0-3,5" << 5 << acceptable;
    // The form is right and only rank 9 lies outside 0-7, so typing may go on.
    QTest::newRow("not allowed") << "0-3,9" << 5 << intermediate;
    QTest::newRow("trailing comma") << "0-3," << 4 << intermediate;
    QTest::newRow("backwards run") << "3-1" << 3 << intermediate;
    // The cursor decides here. The x at index 4 is Invalid with the cursor behind it at 5, which
    // refuses the keystroke, but only Intermediate with the cursor before it at 3, where the user
    // may still be editing.
    QTest::newRow("bad item, cursor at end") << "0-3,x" << 5 << invalid;
    QTest::newRow("bad item after cursor") << "0-3,x" << 3 << intermediate;
    QTest::newRow("empty") << "" << 0 << intermediate;
    QTest::newRow("letters") << "abc" << 3 << invalid;
    QTest::newRow("two dashes") << "1-2-3" << 5 << invalid;
    // A comma may yet be put in, as in 1-2,3-4, so this is Intermediate although it does not
    // parse. In 1-2-3 no place is left for one, which makes that Invalid.
    QTest::newRow("runs without comma") << "1-23-4" << 6 << intermediate;
    QTest::newRow("dash after comma item") << "1,2-34-5" << 8 << invalid;
    // The offending second dash is at index 6, so a cursor at 6 still stands before it.
    QTest::newRow("bad item, cursor before it") << "1,2-34-5" << 6 << intermediate;
    QTest::newRow("leading comma") << ",1" << 2 << invalid;
    QTest::newRow("open run") << "2-" << 2 << intermediate;
    QTest::newRow("other digits") << QString::fromUtf8("\xd9\xa3") << 1 << invalid;
}

void tst_RankEntry::validate()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, expected);

    ProcessSetValidator validator(ranksOf("0-7"));
    // validate() takes the position by reference and may move it, so it needs a variable.
    int pos = cursor;
    QCOMPARE(int(validator.validate(text, pos)), expected);
}

void tst_RankEntry::sameGrammar_data()
{
    QTest::addColumn<QString>("text");
    // The text doubles as the row name, which keeps a failing case easy to find.
    for (const char *text : {"", "7", "12", "0-3", "0-3,", "0-3,5", "0-", "-", "-1", ",", "1,,2",
                             "1-2-3", "1-23-4", "1-23-45-6", "1-2-34", "1-23-", "1-23-4,5",
                             "1-23-4,5-6-7", "1,2-34-5", "1,2-", "1,2-3,", "12-345,6789-1",
                             "1 ,2", " 1", "1x", "x", "0-3,x", "1--2", "1,-2", "1-,2"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

// The scanner judges exactly as an anchored match of the documented
// expression does, where the expression engine copes with the text.
void tst_RankEntry::sameGrammar()
{
    QFETCH(QString, text);
    CompactSet<int> everything;
    // Allows practically any rank, so that the grammar alone decides the result and not
    // membership.
    everything.insertRange(Range<int>(0, 1 << 30));
    const ProcessSetValidator validator(everything);
    const QRegularExpressionValidator reference(validator.regularExpression());
    QString copy = text;
    // With the cursor at the end, a bad item always lies before it, and both validators can be
    // compared without the cursor rule.
    int referencePos = text.size();
    QValidator::State expected = reference.validate(copy, referencePos);
    // A match that does not parse ("1-23-4") is still being typed.
    CompactSet<int> parsed;
    if (expected == QValidator::Acceptable && !parsed.parseRanges(text))
        expected = QValidator::Intermediate;
    int pos = text.size();
    QCOMPARE(int(validator.validate(text, pos)), int(expected));
    QCOMPARE(pos, int(text.size()));
}

void tst_RankEntry::longText_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("expected");
    QTest::newRow("complete") << "" << int(QValidator::Acceptable);
    QTest::newRow("trailing comma") << "," << int(QValidator::Intermediate);
    QTest::newRow("open run") << ",5-" << int(QValidator::Intermediate);
    QTest::newRow("rank not allowed") << ",40000" << int(QValidator::Intermediate);
    QTest::newRow("bad last item") << ",x" << int(QValidator::Invalid);
}

void tst_RankEntry::longText()
{
    QFETCH(QString, tail);
    QFETCH(int, expected);
    // 10,000 items, runs and single ranks, all allowed.
    QStringList items;
    // Even i gives a run and odd i a single rank: 0-1, 3, 6-7, 9 and so on up to 29997. The
    // highest rank stays within 0-30000, so only the tail can change the result.
    for (int i = 0; i < 10000; ++i)
        items << (i % 2 ? QString::number(3 * i) : QStringLiteral("%1-%2").arg(3 * i).arg(3 * i + 1));
    QString text = items.join(QLatin1Char(',')) + tail;
    ProcessSetValidator validator(ranksOf(QStringLiteral("0-30000")));
    int pos = text.size();
    QCOMPARE(int(validator.validate(text, pos)), expected);
    QCOMPARE(pos, int(text.size()));
}

void tst_RankEntry::fixUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("clipped") << "2-10,12" << "2-7";
    QTest::newRow("all outside") << "9" << "";
    // Reading stops at the bad item: 5 is dropped although it is an allowed rank.
    QTest::newRow("bad item keeps those before") << "1,3,x,5" << "1,3";
    QTest::newRow("garbage") << "x" << "";
}

void tst_RankEntry::fixUp()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ProcessSetValidator validator(ranksOf("0-7"));
    validator.fixUp(text);
    QCOMPARE(text, expected);
}

void tst_RankEntry::spinBoxSteps_data()
{
    QTest::addColumn<bool>("allAllowed");
    QTest::addColumn<int>("start"); // -1 stands for "All"
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("expected");
    // Steps count members, not numbers: in 0-3,8-11 the one after 3 is 8. All sits one place
    // before the first member, so ten steps up from it pass the eight members and stop at 11.
    QTest::newRow("over the gap up") << true << 3 << 1 << 8;
    QTest::newRow("over the gap down") << true << 8 << -1 << 3;
    QTest::newRow("below the first is All") << true << 0 << -1 << -1;
    QTest::newRow("All up") << true << -1 << 1 << 0;
    QTest::newRow("All ten up") << true << -1 << 10 << 11;
    QTest::newRow("All down stays") << true << -1 << -1 << -1;
    QTest::newRow("last stays") << true << 11 << 10 << 11;
    QTest::newRow("far down") << true << 11 << -20 << -1;
    QTest::newRow("no All: first stays") << false << 0 << -1 << 0;
    QTest::newRow("no All: far down") << false << 11 << -20 << 0;
}

void tst_RankEntry::spinBoxSteps()
{
    QFETCH(bool, allAllowed);
    QFETCH(int, start);
    QFETCH(int, steps);
    QFETCH(int, expected);

    ProcessSpinBox box;
    box.setAllAllowed(allAllowed);
    // The range has to be in place before setValue(), since a spin box clamps its value: without
    // All and the processes, -1 or 11 would not be kept.
    box.setProcesses(ranksOf("0-3,8-11"));
    box.setValue(start);
    box.stepBy(steps);
    QCOMPARE(box.value(), expected);
    QCOMPARE(box.isAllSelected(), expected == -1);
}

void tst_RankEntry::spinBoxRange()
{
    ProcessSpinBox box;
    box.setProcesses(ranksOf("0-3,8-11"));
    QCOMPARE(box.minimum(), 0);
    QCOMPARE(box.maximum(), 11);
    box.setAllAllowed(true);
    // All takes the value just below the first process, 0 - 1 = -1. A spin box shows its special
    // text at the minimum, so the two have to change together.
    QCOMPARE(box.minimum(), -1);
    QCOMPARE(box.specialValueText(), QStringLiteral("All"));
    box.setAllName(QStringLiteral("Every"));
    QCOMPARE(box.specialValueText(), QStringLiteral("Every"));
    box.setAllAllowed(false);
    QVERIFY(box.specialValueText().isEmpty());
    // An empty set leaves the range 0 to 0, not an inverted one.
    box.setProcesses(CompactSet<int>());
    QCOMPARE(box.minimum(), 0);
    QCOMPARE(box.maximum(), 0);
    box.stepBy(1); // nothing to step through
    QCOMPARE(box.value(), 0);
}

void tst_RankEntry::spinBoxTyping_data()
{
    QTest::addColumn<QString>("processes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    // No member starts with 5, so further typing cannot help. With 8-11, a typed 1 can still
    // become 10 or 11 and is Intermediate.
    QTest::newRow("in the gap") << "0-3,8-11" << "5" << int(QValidator::Invalid);
    QTest::newRow("member") << "0-3,8-11" << "9" << int(QValidator::Acceptable);
    QTest::newRow("prefix of members") << "8-11" << "1" << int(QValidator::Intermediate);
    QTest::newRow("member of high set") << "8-11" << "9" << int(QValidator::Acceptable);
}

void tst_RankEntry::spinBoxTyping()
{
    QFETCH(QString, processes);
    QFETCH(QString, typed);
    QFETCH(int, expected);

    ProcessSpinBox box;
    box.setProcesses(ranksOf(processes));
    // The validator is taken from the inner line edit, so the test asks the one that judges real
    // keystrokes.
    QLineEdit *edit = box.findChild<QLineEdit *>();
    QVERIFY(edit);
    int pos = typed.size();
    QCOMPARE(int(edit->validator()->validate(typed, pos)), expected);
}

void tst_RankEntry::spinBoxKeepsAll()
{
    ProcessSpinBox box;
    box.setAllAllowed(true);
    box.setProcesses(ranksOf("4-7"));
    // The minimum stands for All: 3 for 4-7, then 9 for 10-20. The selection must move along with
    // it, or All would turn into a plain number.
    box.setValue(box.minimum());
    QVERIFY(box.isAllSelected());
    box.setProcesses(ranksOf("10-20"));
    QVERIFY(box.isAllSelected());
    QCOMPARE(box.value(), 9);
}

// Looks a button up by object name; the result is null for an unknown name, and the callers do not
// check it.
static QToolButton *button(RanksWidget &widget, const char *name)
{
    return widget.findChild<QToolButton *>(QLatin1String(name));
}

static QLineEdit *edit(RanksWidget &widget)
{
    return widget.findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"));
}

static QString percent(RanksWidget &widget)
{
    return widget.findChild<QLabel *>(QStringLiteral("mSubsetPercent"))->text();
}

void tst_RankEntry::totalRanksSelectsAll()
{
    RanksWidget widget;
    QSignalSpy changed(&widget, &RanksWidget::ranksChanged);
    // Makes 0-15 the valid ranks and selects them all at once, so there is nothing left for
    // mSelectAll or mMore to add.
    widget.setTotalRanks(16);
    QCOMPARE(edit(widget)->text(), QStringLiteral("0-15"));
    QVERIFY(edit(widget)->styleSheet().contains(QLatin1String("lightgreen")));
    QCOMPARE(percent(widget), QStringLiteral("100%"));
    QVERIFY(!button(widget, "mSelectAll")->isEnabled());
    QVERIFY(!button(widget, "mMore")->isEnabled());
    QVERIFY(button(widget, "mFewer")->isEnabled());
    QVERIFY(!changed.isEmpty());
    QVERIFY(widget.isValid());

    // Rank 20 is not among 0-15, which turns the edit yellow and blanks the percentage.
    edit(widget)->setText(QStringLiteral("0-3,20"));
    QVERIFY(edit(widget)->styleSheet().contains(QLatin1String("lightyellow")));
    QVERIFY(percent(widget).isEmpty());
    QVERIFY(!widget.isValid());
    bool ok = false;
    // ranks() drops the invalid 20 and still sets ok, so ok alone does not tell that the text is
    // valid; isValid() does.
    QCOMPARE(widget.ranks(&ok), ranksOf("0-3"));
    QVERIFY(ok);
}

void tst_RankEntry::buttons()
{
    // Fixes the std::rand sequence, so that picks drawn from it are the same on every run.
    std::srand(7);
    RanksWidget widget;
    widget.setTotalRanks(16);
    // One percent of 16 ranks is 0.16, yet one rank is chosen; 1 of 16 is 6.25 percent and shows
    // as 6%.
    button(widget, "mOnePercent")->click();
    QCOMPARE(widget.ranks().totalSize(), qint64(1));
    QCOMPARE(percent(widget), QStringLiteral("6%"));
    button(widget, "mSelectAll")->click();
    QCOMPARE(edit(widget)->text(), QStringLiteral("0-15"));

    edit(widget)->setText(QStringLiteral("0-3"));
    QCOMPARE(percent(widget), QStringLiteral("25%"));
    // Doubling keeps the four ranks already chosen and adds four more.
    button(widget, "mMore")->click();
    const CompactSet<int> doubled = widget.ranks();
    QCOMPARE(doubled.totalSize(), qint64(8));
    QVERIFY(doubled.contains(ranksOf("0-3")));
    // Halving picks four of those eight, which need not be the 0-3 it began with.
    button(widget, "mFewer")->click();
    QCOMPARE(widget.ranks().totalSize(), qint64(4));
    QVERIFY(doubled.contains(widget.ranks()));

    widget.setShowOnlySelectAllButton(true);
    // isHidden() tells what was asked of each button; isVisible() would be false for both, as the
    // widget is never shown.
    QVERIFY(button(widget, "mMore")->isHidden());
    QVERIFY(!button(widget, "mSelectAll")->isHidden());
}

void tst_RankEntry::emptyValidRanks()
{
    RanksWidget widget;
    widget.setValidRanks(CompactSet<int>());
    // Half of no ranks must come out as 0% with an empty edit, without a division by zero.
    widget.setSubsetPercent(50);
    QVERIFY(edit(widget)->text().isEmpty());
    QVERIFY(edit(widget)->styleSheet().contains(QLatin1String("lightyellow")));
    QCOMPARE(percent(widget), QStringLiteral("0%"));
    QVERIFY(button(widget, "mMore")->isEnabled());
    QVERIFY(!button(widget, "mFewer")->isEnabled());
}

void tst_RankEntry::ignoredValidRanks()
{
    RanksWidget widget;
    widget.setTotalRanks(4);
    widget.setIgnoreValidRanks(true);
    widget.updateSubsetEdit();
    // None of these ranks is among the valid 0-3, but they are accepted and returned unclipped.
    // With nothing to measure against, the percentage is blank and the buttons are off.
    edit(widget)->setText(QStringLiteral("100-200"));
    QVERIFY(widget.isValid());
    QCOMPARE(widget.ranks(), ranksOf("100-200"));
    QVERIFY(percent(widget).isEmpty());
    QVERIFY(!button(widget, "mSelectAll")->isEnabled());
    QVERIFY(!button(widget, "mMore")->isEnabled());
    QVERIFY(!button(widget, "mFewer")->isEnabled());
}

void tst_RankEntry::scale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("expected");
    // The new size is cut to a whole number: 5 * 0.5 = 2.5 gives 2, and 1 * 0.5 gives 0.
    QTest::newRow("five halved") << "0-4" << 0.5 << qint64(2);
    QTest::newRow("one halved") << "3" << 0.5 << qint64(0);
    // Twice nothing would stay nothing, so growing starts at one rank.
    QTest::newRow("empty doubled") << "" << 2.0 << qint64(1);
    QTest::newRow("ten doubled") << "0-9" << 2.0 << qint64(20);
    // Thirty doubled would be 60, but just 32 ranks exist, so all of them are chosen.
    QTest::newRow("not enough left") << "0-29" << 2.0 << qint64(32);
}

void tst_RankEntry::scale()
{
    QFETCH(QString, text);
    QFETCH(double, factor);
    QFETCH(qint64, expected);

    RanksWidget widget;
    widget.setTotalRanks(32);
    edit(widget)->setText(text);
    widget.scaleSubsetPercent(factor);
    QCOMPARE(widget.ranks().totalSize(), expected);
    QVERIFY(ranksOf("0-31").contains(widget.ranks()));
}

void tst_RankEntry::randomSubsetSizes()
{
    // Over many seeds, set shapes and sizes: exactly n members, all from the
    // set; the set itself once n reaches its size.
    const QStringList shapes = {"0-99", "0-9,20-29,100-149,1000", "5", "0,2,4,6,8,10"};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        for (const QString &shape : shapes) {
            const CompactSet<int> set = ranksOf(shape);
            const qint64 size = set.totalSize();
            // The sizes lie on both sides of half and of the whole. For the second shape, with 71
            // members, they are 1, 23, 35, 36, 70, 71 and 76; for the single 5, some of them are
            // 0.
            for (qint64 n : {qint64(1), size / 3, size / 2, size / 2 + 1, size - 1, size,
                             size + 5}) {
                const CompactSet<int> subset = RanksWidget::randomSubset(set, n);
                QCOMPARE(subset.totalSize(), qMin(n, size));
                QVERIFY(set.contains(subset));
                if (n >= size)
                    QCOMPARE(subset, set);
            }
        }
    }
    QVERIFY(RanksWidget::randomSubset(ranksOf("0-9"), 0).isEmpty());
}

void tst_RankEntry::randomSubsetOfLimitedSet()
{
    // Hidden members have indexes but are never chosen.
    CompactSet<int> set;
    // Lists ten members of twenty; the other ten are known only by their number.
    set.fromString(QStringLiteral("0-9,.../20"));
    QCOMPARE(set.totalSize(), qint64(20));
    std::srand(3);
    for (int i = 0; i < 20; ++i) {
        const CompactSet<int> subset = RanksWidget::randomSubset(set, 5);
        // Fewer than five is allowed, because a choice that falls on a hidden member yields no
        // rank.
        QVERIFY(subset.totalSize() <= 5);
        QVERIFY(ranksOf("0-9").contains(subset));
    }
}

QTEST_MAIN(tst_RankEntry)
#include "tst_rankentry.moc"
