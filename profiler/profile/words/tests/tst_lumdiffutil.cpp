#include "profiler/profile/words/lumdiffutil.h"

#include <QPalette>
#include <QtTest>

class TestLUMDiffUtil : public QObject
{
    Q_OBJECT

private slots:
    void row_data();
    void row();
};

void TestLUMDiffUtil::row_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("comparing");
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<QString>("expected");
    const QString sp = "&nbsp;&nbsp;&nbsp;";
    QTest::newRow("plain") << false << false << "b"
                           << "<tr><td></td><td>L:" + sp + "</td><td>V</td></tr>";
    QTest::newRow("right") << true << false << "b"
                           << "<tr><td></td><td>L:" + sp + "</td><td align=\"right\">V</td></tr>";
    QTest::newRow("comparing") << true << true << "B"
                               << "<tr><td></td><td>L:" + sp + "</td><td align=\"right\">V</td>"
                                  "<td align=\"right\">" + sp + "<font color=#123456>B</font></td>"
                                  "<td align=\"right\">" + sp + "D</td></tr>";
    QTest::newRow("comparing, no baseline") << false << true << ""
                                            << "<tr><td></td><td>L:" + sp + "</td><td>V</td><td>"
                                               + sp + "</td><td>" + sp + "D</td></tr>";
}

void TestLUMDiffUtil::row()
{
    QFETCH(bool, right);
    QFETCH(bool, comparing);
    QFETCH(QString, baseline);
    QFETCH(QString, expected);
    QPalette palette;
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor("#123456"));
    QCOMPARE(LUMDiffUtil::tooltipTableRow("L", "V", right, comparing, baseline, "D", palette),
             expected);
}

QTEST_GUILESS_MAIN(TestLUMDiffUtil)
#include "tst_lumdiffutil.moc"
