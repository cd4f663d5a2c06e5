/*
 * Checks small helpers for modal windows, colours, plural texts, program names, fonts and
 * environment variables against fixed expectations. A slot ending in _data fills a table with
 * named columns; Qt Test then runs the slot of the same base name once per row, and QFETCH reads
 * the columns back. A column and its QFETCH must agree in both name and type, or the test aborts.
 * The remaining slots build their own widgets or variables and share nothing but the process and
 * its environment.
 */
#include "common/widgets/guiutil.h"

#include <QDialog>
#include <QFontDatabase>
#include <QtTest>

class tst_GuiUtil : public QObject
{
    Q_OBJECT

private slots:
    void windowModalBlocks();
    void textColor_data();
    void textColor();
    void commentColors_data();
    void commentColors();
    void pluralInt_data();
    void pluralInt();
    void pluralDouble_data();
    void pluralDouble();
    void maybeHidesMpi_data();
    void maybeHidesMpi();
    void fixedWidthFont();
    void launchDialogIsSheet();
    void getenvUnset();
};

// Blocking follows the visible state of a modal window: it begins with show(), ends with hide()
// although the object still lives, and a plain window never causes it.
void tst_GuiUtil::windowModalBlocks()
{
    QVERIFY(!GuiUtil::isWindowBlocked());
    QWidget window;
    window.setWindowModality(Qt::WindowModal);
    window.show();
    // Qt may report no active modal widget here, which is accepted; the next checks still require
    // the helper to find the window.
    QVERIFY(!QApplication::activeModalWidget() || QApplication::activeModalWidget() == &window);
    QVERIFY(GuiUtil::isWindowBlocked());
    QCOMPARE(GuiUtil::getBlockingWidget(), &window);
    window.hide();
    QVERIFY(!GuiUtil::isWindowBlocked());

    QWidget plain;
    plain.show();
    QVERIFY(!GuiUtil::isWindowBlocked());
}

void tst_GuiUtil::textColor_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("luma");
    QTest::addColumn<QColor>("text");

    // The two grey rows pin the threshold: luma 128 still gets white text, 129 is the first to get
    // black.
    QTest::newRow("128 white") << QColor(128, 128, 128) << 128 << QColor(Qt::white);
    QTest::newRow("129 black") << QColor(129, 129, 129) << 129 << QColor(Qt::black);
    // With the BT.601 weights blue gives 0.114 * 255 = 29.07, so 29, and yellow gives 0.886 * 255
    // = 225.93, so 226: the result is rounded, as truncation would give 225.
    QTest::newRow("pure blue") << QColor(0, 0, 255) << 29 << QColor(Qt::white);
    QTest::newRow("yellow") << QColor(255, 255, 0) << 226 << QColor(Qt::black);
}

void tst_GuiUtil::textColor()
{
    QFETCH(QColor, background);
    QFETCH(int, luma);
    QFETCH(QColor, text);
    QCOMPARE(ColorUtils::lumaY601(background), luma);
    QCOMPARE(ColorUtils::getTextColor(background), text);
}

void tst_GuiUtil::commentColors_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("comment");
    QTest::addColumn<QColor>("faded");

    // The results are greys even on a saturated background, and the faded colour is the lighter of
    // the two in each row. Black and white backgrounds share the same pair.
    QTest::newRow("pure blue") << QColor(0, 0, 255) << QColor(192, 192, 192)
                               << QColor(216, 216, 216);
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(127, 127, 127)
                           << QColor(191, 191, 191);
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(127, 127, 127) << QColor(191, 191, 191);
}

void tst_GuiUtil::commentColors()
{
    QFETCH(QColor, background);
    QFETCH(QColor, comment);
    QFETCH(QColor, faded);
    // Comparing rgb() looks at 8 bits per channel. QColor's own equality also compares the colour
    // model and 16-bit components, so equal-looking colours could differ.
    QCOMPARE(ColorUtils::getCommentTextColor(background).rgb(), comment.rgb());
    QCOMPARE(ColorUtils::getFadedCommentTextColor(background).rgb(), faded.rgb());
}

void tst_GuiUtil::pluralInt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");

    // For integers just 1 takes the singular, so 0 reads "0 files". The third column is for
    // pluralWord(), which picks the form but leaves %1 in it.
    QTest::newRow("0") << 0 << "0 files"
                       << "%1 files";
    QTest::newRow("1") << 1 << "1 file"
                       << "%1 file";
    QTest::newRow("2") << 2 << "2 files"
                       << "%1 files";
}

void tst_GuiUtil::pluralInt()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QFETCH(QString, word);
    QCOMPARE(plural(count, "%1 file", "%1 files"), text);
    QCOMPARE(pluralWord(count, "%1 file", "%1 files"), word);
}

void tst_GuiUtil::pluralDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Doubles follow another rule than integers: values from 0 up to and including 1 take the
    // singular, so 0.0 gives "0.0 second" where the integer 0 takes the plural.
    QTest::newRow("0") << 0.0 << "0.0 second";
    QTest::newRow("0.5") << 0.5 << "0.5 second";
    QTest::newRow("1") << 1.0 << "1.0 second";
    QTest::newRow("1.5") << 1.5 << "1.5 seconds";
}

void tst_GuiUtil::pluralDouble()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // 'f' and 1 are the number format and its decimals, which is why 1.0 prints as "1.0" and not
    // "1".
    QCOMPARE(plural(value, "%1 second", "%1 seconds", 'f', 1), text);
}

void tst_GuiUtil::maybeHidesMpi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hides");

    // The whole name has to match: "numactl2" fails though it starts with an accepted name. A
    // one-digit minor version is accepted as it is, while the two-digit ones differ by suffix:
    // "python3.10" is rejected and "python3.11-dbg" accepted.
    QTest::newRow("numactl") << "numactl" << true;
    QTest::newRow("python") << "python" << true;
    QTest::newRow("python2") << "python2" << true;
    QTest::newRow("python3") << "python3" << true;
    QTest::newRow("python3.9") << "python3.9" << true;
    QTest::newRow("python3-dbg") << "python3-dbg" << true;
    QTest::newRow("python3.11-dbg") << "python3.11-dbg" << true;
    QTest::newRow("python3.9-dbg") << "python3.9-dbg" << true;
    QTest::newRow("python3.10") << "python3.10" << false;
    QTest::newRow("python4") << "python4" << false;
    QTest::newRow("numactl2") << "numactl2" << false;
    // A bare program name is expected, so callers holding a path must strip the directory first.
    QTest::newRow("with directory") << "/usr/bin/python3" << false;
    QTest::newRow("dot is literal") << "python3x9" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_GuiUtil::maybeHidesMpi()
{
    QFETCH(QString, name);
    QFETCH(bool, hides);
    QCOMPARE(GuiUtil::maybeHidesMpi(name), hides);
}

void tst_GuiUtil::fixedWidthFont()
{
    const QFont font = GuiUtil::getFixedWidthFont();
    // The helper can return a fixed-pitch font only if one is installed, so a machine without one
    // skips the test instead of failing it.
    if (!QFontDatabase().isFixedPitch(font.family()))
        QSKIP("no fixed-pitch font installed (install fonts-dejavu-core)");
    QCOMPARE(GuiUtil::getFixedWidthFont(font.family()).family(), font.family());
    // A proportional family falls back to the fixed-width default.
    const QString proportional = QFont().defaultFamily();
    // The default family may itself be fixed-pitch on some systems; there is then no fallback to
    // observe and the check is left out.
    if (!QFontDatabase().isFixedPitch(proportional))
        QCOMPARE(GuiUtil::getFixedWidthFont(proportional).family(), font.family());
}

void tst_GuiUtil::launchDialogIsSheet()
{
    QWidget parent;
    // The dialog is declared after its parent so that it is destroyed first and leaves the
    // parent's child list. In the other order the parent would delete an object on the stack.
    QDialog dialog(&parent);
    GuiUtil::applyLaunchDialogAttributes(&dialog);
    QCOMPARE(dialog.windowType(), Qt::Sheet);
    // A null dialog must be accepted without a crash.
    GuiUtil::applyLaunchDialogAttributes(nullptr);
}

void tst_GuiUtil::getenvUnset()
{
    // Callers can tell an unset variable, a null string, from one set to nothing, an empty but
    // non-null string. Unsetting first makes the check independent of the inherited environment.
    qunsetenv("STRIX_TEST_SURELY_UNSET");
    QVERIFY(OsUtils::getenv("STRIX_TEST_SURELY_UNSET").isNull());
    qputenv("STRIX_TEST_EMPTY_VALUE", "");
    const QString empty = OsUtils::getenv("STRIX_TEST_EMPTY_VALUE");
    QVERIFY(!empty.isNull());
    QVERIFY(empty.isEmpty());
    qputenv("STRIX_TEST_EMPTY_VALUE", "x y");
    QCOMPARE(OsUtils::getenv("STRIX_TEST_EMPTY_VALUE"), QStringLiteral("x y"));
}

// Creates the QApplication the widgets need and runs the slots. The .moc include must follow
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_GuiUtil)
#include "tst_guiutil.moc"
