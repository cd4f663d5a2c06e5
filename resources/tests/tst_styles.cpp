// The editor's colour schemes that the program ships in <install>/styles.
#include "platform/texteditor/schemes/colorscheme.h"
#include "platform/texteditor/schemes/texteditorconstants.h"

#include <QDir>
#include <QtTest>

class TestStyles : public QObject
{
    Q_OBJECT

private slots:
    void shippedSchemes_data();
    void shippedSchemes();
    void buildTreeHoldsTheSchemes();
};

void TestStyles::shippedSchemes_data()
{
    QTest::addColumn<QString>("file");
    // The two that the settings name: the default and the dark desktop's.
    QTest::newRow("default") << "default.xml";
    QTest::newRow("dark") << "vim-inkpot.xml";
}

// Each loads, and gives the text and every graph colour a metric can name
// ("SpecialLine1" to "SpecialLine10"), so no graph falls back to blue, and
// a colour of its own to each of the sixteen most time-consuming regions
// (styles 70 to 85), so that no region is black.
void TestStyles::shippedSchemes()
{
    QFETCH(QString, file);
    TextEditor::ColorScheme scheme;
    QString error;
    QVERIFY2(scheme.load(QStringLiteral(STRIX_STYLES_SOURCE "/") + file, &error),
             qPrintable(error));
    QVERIFY(!scheme.displayName().isEmpty());
    QVERIFY(scheme.formatFor(TextEditor::C_TEXT).foreground().isValid());
    QVERIFY(scheme.formatFor(TextEditor::C_TEXT).background().isValid());
    for (int n = 1; n <= TextEditor::Constants::SpecialLineStyleCount; ++n) {
        const QByteArray name = "SpecialLine" + QByteArray::number(n);
        const TextEditor::TextStyle style = TextEditor::Constants::styleFromName(name);
        QVERIFY2(scheme.contains(style), name.constData());
        QVERIFY2(scheme.formatFor(style).foreground().isValid(), name.constData());
    }
    QSet<QRgb> regionColours;
    for (int style = 70; style <= 85; ++style) {
        const QColor colour = scheme.formatFor(TextEditor::TextStyle(style)).foreground();
        QVERIFY2(colour.isValid(), qPrintable(QString::number(style)));
        regionColours.insert(colour.rgb());
    }
    QCOMPARE(regionColours.size(), 16);
}

// A program started from the build tree reads <build>/styles.
void TestStyles::buildTreeHoldsTheSchemes()
{
    const QDir source(QStringLiteral(STRIX_STYLES_SOURCE));
    const QStringList files = source.entryList({QStringLiteral("*.xml")}, QDir::Files);
    QVERIFY(files.contains(QStringLiteral("default.xml")));
    for (const QString &file : files)
        QVERIFY2(QFile::exists(QStringLiteral(STRIX_STYLES_BUILT "/") + file), qPrintable(file));
}

QTEST_GUILESS_MAIN(TestStyles)
#include "tst_styles.moc"
