/*
 * Picks two installed font families at run time and checks how findGoodFontFamily weighs a list of
 * preferred names against them. initTestCase runs first and fills m_a, m_b and m_scored, which the
 * other tests only read; when it skips, Qt Test runs none of them. The preference rows hold
 * placeholders, and expand turns both the input and the expected answer into real names, so the
 * rows do not depend on which fonts are installed.
 */
#include "gui-util/terminalutils.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QtTest>

// Preferences are written with placeholders: "A" and "B" stand for two
// installed, usable families, "-" for a family nobody has installed and "a"
// for A in lower case; "*" is the answer of the scoring pass.
class tst_GoodFontFamily : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usable();
    void preferences_data();
    void preferences();
    void scoringPrefersFixedPitch();

private:
    QString expand(const QString &placeholder) const;

    QString m_a;
    QString m_b;
    QString m_scored;
};

void tst_GoodFontFamily::initTestCase()
{
    const QStringList families = QFontDatabase().families();
    for (const QString &family : families) {
        if (!isUsableCodeFont(family, 10))
            continue;
        // B must differ from A by more than case. Otherwise "a" could expand to the name of B, an
        // installed family, and the "case matters" row would fail.
        if (m_a.isEmpty())
            m_a = family;
        else if (m_a.toLower() != family.toLower()) {
            m_b = family;
            break;
        }
    }
    if (m_b.isEmpty())
        QSKIP("Needs two usable font families (install fonts-dejavu-core)");
    m_scored = findGoodFontFamily(QStringList(), 10, 10);
    QVERIFY(!m_scored.isEmpty());
}

QString tst_GoodFontFamily::expand(const QString &placeholder) const
{
    if (placeholder == QLatin1String("A"))
        return m_a;
    if (placeholder == QLatin1String("B"))
        return m_b;
    // Flips the case so that the result differs from m_a: "Some Mono" becomes "some mono", while a
    // name already in lower case such as "fixed" becomes "FIXED".
    if (placeholder == QLatin1String("a"))
        return m_a.toLower() == m_a ? m_a.toUpper() : m_a.toLower();
    if (placeholder == QLatin1String("*"))
        return m_scored;
    return QStringLiteral("No Such Family 0x5f3a");
}

void tst_GoodFontFamily::usable()
{
    QVERIFY(isUsableCodeFont(m_a, 10));
    QVERIFY(isUsableCodeFont(m_a, 13));
}

void tst_GoodFontFamily::preferences_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("later entry wins") << "A B"
                                      << "B";
    QTest::newRow("later entry wins, other order") << "B A"
                                                   << "A";
    QTest::newRow("missing family skipped") << "A -"
                                            << "A";
    QTest::newRow("missing family first") << "- B"
                                          << "B";
    QTest::newRow("case matters") << "a"
                                  << "*";
    QTest::newRow("nothing installed") << "- -"
                                       << "*";
    QTest::newRow("no preferences") << ""
                                    << "*";
}

void tst_GoodFontFamily::preferences()
{
    QFETCH(QString, preferred);
    QFETCH(QString, chosen);

    QStringList list;
    // Empty parts are dropped so that "" gives an empty list. Kept, they would give one entry,
    // which expand turns into the missing family.
    for (const QString &p : preferred.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list << expand(p);
    QCOMPARE(findGoodFontFamily(list, 10, 10), expand(chosen));
}

void tst_GoodFontFamily::scoringPrefersFixedPitch()
{
    QFontDatabase db;
    bool anyFixed = false;
    // A fixed-pitch family that isUsableCodeFont refuses does not count, as the scoring cannot be
    // expected to choose it.
    for (const QString &family : db.families())
        anyFixed = anyFixed || (db.isFixedPitch(family) && isUsableCodeFont(family, 10));
    if (!anyFixed)
        QSKIP("No usable fixed-pitch family installed (install fonts-dejavu-core)");
    QVERIFY2(db.isFixedPitch(m_scored), qPrintable(m_scored));
}

QTEST_MAIN(tst_GoodFontFamily)
#include "tst_goodfontfamily.moc"
