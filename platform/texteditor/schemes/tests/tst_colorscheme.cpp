/*
 * Checks ColorScheme both as a plain value and as a reader of scheme files. The load and name
 * tests are table-driven: a _data slot fills the rows, and the slot of the same name runs once for
 * each row. A row's bytes pass through write() into a real file, whose path goes to the code under
 * test, so opening and size checks are exercised along with the parsing. The files share one
 * temporary directory, which is verified before the first test runs.
 */
#include "platform/texteditor/schemes/colorscheme.h"

#include <QTemporaryDir>
#include <QtTest>

using TextEditor::ColorScheme;
using TextEditor::Format;
using TextEditor::TextStyle;

// Qt Test finds the private slots by name and runs them in the order declared. A slot ending in
// _data is not a test itself but supplies the rows for its namesake, so the two must be renamed
// together.
class tst_ColorScheme : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the tests, so they need not check the directory
    // again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void emptySchemeGivesDefaultFormats();
    void setFormatForKeepsStylesInRange();
    void copiesAreValues();
    void loadGood_data();
    void loadGood();
    void loadBad_data();
    void loadBad();
    void loadMissingFile();
    void loadRefusesHugeFile();
    void readNameOfScheme_data();
    void readNameOfScheme();

private:
    // Returns the path of a new file with these contents, or an empty string on failure. Callers
    // must verify the path, because QVERIFY returns without a value and so cannot be used in a
    // function that returns a string.
    QString write(const QByteArray &contents);

    // Deletes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Number of files asked for so far; it makes each file name unique.
    int m_files = 0;
};

QString tst_ColorScheme::write(const QByteArray &contents)
{
    // Counts up first, giving scheme1.xml, scheme2.xml and so on, so a row can't read what an
    // earlier row left behind.
    const QString path = m_dir.filePath(QStringLiteral("scheme%1.xml").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    // The QFile closes as it goes out of scope, which flushes its buffer before the caller opens
    // the path.
    return path;
}

// Asking for a style that is not held yields a default-constructed Format: invalid colours, which
// mean "not given", and both flags off.
void tst_ColorScheme::emptySchemeGivesDefaultFormats()
{
    const ColorScheme scheme;
    QVERIFY(!scheme.contains(TextStyle(4)));
    const Format format = scheme.formatFor(TextStyle(4));
    QVERIFY(!format.foreground().isValid());
    QVERIFY(!format.background().isValid());
    QVERIFY(!format.bold());
    QVERIFY(!format.italic());
    QVERIFY(scheme.displayName().isEmpty());
}

// Tries both ends of the range: 0 and 127 are stored, while -1 and 128 are dropped without a sign.
// TextStyle has int as its fixed underlying type, so these casts are well defined.
void tst_ColorScheme::setFormatForKeepsStylesInRange()
{
    ColorScheme scheme;
    Format format;
    format.setBold(true);
    scheme.setFormatFor(TextStyle(0), format);
    scheme.setFormatFor(TextStyle(TextEditor::TextStyleCount - 1), format);
    scheme.setFormatFor(TextStyle(-1), format);
    scheme.setFormatFor(TextStyle(TextEditor::TextStyleCount), format);
    QVERIFY(scheme.contains(TextStyle(0)));
    QVERIFY(scheme.contains(TextStyle(TextEditor::TextStyleCount - 1)));
    QVERIFY(!scheme.contains(TextStyle(-1)));
    QVERIFY(!scheme.contains(TextStyle(TextEditor::TextStyleCount)));
    scheme.clear();
    QVERIFY(!scheme.contains(TextStyle(0)));
}

// Editing a copy must not reach the scheme it was copied from.
void tst_ColorScheme::copiesAreValues()
{
    ColorScheme a;
    a.setDisplayName(QStringLiteral("A"));
    Format format;
    format.setForeground(Qt::red);
    a.setFormatFor(TextStyle(7), format);
    ColorScheme b = a;
    QCOMPARE(b, a);
    // Only b gets the blue format. The stored formats are copies too, so reusing this local
    // doesn't alter the red one held by a.
    format.setForeground(Qt::blue);
    b.setFormatFor(TextStyle(7), format);
    QCOMPARE(a.formatFor(TextStyle(7)).foreground(), QColor(Qt::red));
    QVERIFY(b != a);
}

// The values in a row must follow the order and types of the columns. No row may expect style 1 to
// be held, since loadGood() verifies for all rows that it is absent.
void tst_ColorScheme::loadGood_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");

    QTest::newRow("everything") << QByteArray(
        "<?xml version=\"1.0\"?>\n<style-scheme name=\"Night\">\n"
        "  <style id=\"23\" foreground=\"#606060\" background=\"yellow\" bold=\"true\" "
        "italic=\"true\"/>\n"
        "</style-scheme>\n") << "Night"
                                << 23 << QColor(0x60, 0x60, 0x60) << QColor(Qt::yellow) << true
                                << true;
    // The short form #0f0 doubles each digit to #00ff00, hence 0, 255, 0. The attributes left out
    // come back as an invalid colour and false.
    QTest::newRow("only a colour") << QByteArray(
        "<style-scheme name=\"X\"><style id=\"70\" foreground=\"#0f0\"/></style-scheme>")
                                   << "X" << 70 << QColor(0, 255, 0) << QColor() << false << false;
    QTest::newRow("empty attributes are not given") << QByteArray(
        "<style-scheme><style id=\"0\" foreground=\"\" background=\"\" bold=\"\" italic=\"false\"/>"
        "</style-scheme>") << "" << 0 << QColor() << QColor()
                                                    << false << false;
    // The style inside "palette" is skipped along with its parent, so style 1 stays absent. 127 is
    // the highest id accepted, and an unknown attribute or child of a style does no harm.
    QTest::newRow("highest style, unknown element skipped")
        << QByteArray(
               "<style-scheme name=\"N\"><palette><style id=\"1\" bold=\"true\"/></palette>"
               "<style id=\"127\" bold=\"true\" future=\"x\"><child/></style></style-scheme>")
        << "N" << 127 << QColor() << QColor() << true << false;
    // A repeated id replaces the whole format rather than merging with it: the bold of the first
    // entry is lost and only italic remains.
    QTest::newRow("later style wins") << QByteArray(
        "<style-scheme name=\"N\"><style id=\"5\" bold=\"true\"/><style id=\"5\" italic=\"true\"/>"
        "</style-scheme>") << "N" << 5 << QColor()
                                      << QColor() << false << true;
}

void tst_ColorScheme::loadGood()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, name);
    QFETCH(int, style);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(bool, bold);
    QFETCH(bool, italic);

    const QString path = write(contents);
    QVERIFY(!path.isEmpty());
    ColorScheme scheme;
    QString error;
    QVERIFY2(scheme.load(path, &error), qPrintable(error));
    QCOMPARE(scheme.displayName(), name);
    QVERIFY(scheme.contains(TextStyle(style)));
    const Format format = scheme.formatFor(TextStyle(style));
    QCOMPARE(format.foreground(), foreground);
    QCOMPARE(format.background(), background);
    QCOMPARE(format.bold(), bold);
    QCOMPARE(format.italic(), italic);
    // Would fail for the "palette" row if load() looked inside unknown elements.
    QVERIFY(!scheme.contains(TextStyle(1)));
}

// The reason is a piece of text that the error message must contain, enough to show which check
// refused the file.
void tst_ColorScheme::loadBad_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("wrong root") << QByteArray("<session/>") << "style-scheme";
    // The second tag never ends, so the parser stops with an error of its own, which load()
    // reports after the line number.
    QTest::newRow("truncated") << QByteArray("<style-scheme name=\"N\"><style id=\"1\"")
                               << "Line 1";
    QTest::newRow("no id") << QByteArray("<style-scheme><style bold=\"true\"/></style-scheme>")
                           << "id";
    QTest::newRow("id not a number")
        << QByteArray("<style-scheme><style id=\"text\"/></style-scheme>") << "id";
    QTest::newRow("id below range")
        << QByteArray("<style-scheme><style id=\"-1\"/></style-scheme>") << "id";
    // 128 equals TextStyleCount, the first id past the range.
    QTest::newRow("id above range")
        << QByteArray("<style-scheme><style id=\"128\"/></style-scheme>") << "id";
    // Five hex digits match none of the #-forms that QColor reads.
    QTest::newRow("bad foreground")
        << QByteArray("<style-scheme><style id=\"1\" foreground=\"#12345\"/></style-scheme>")
        << "foreground";
    QTest::newRow("bad background")
        << QByteArray("<style-scheme><style id=\"1\" background=\"nocolour\"/></style-scheme>")
        << "background";
    QTest::newRow("bad bold") << QByteArray(
        "<style-scheme><style id=\"1\" bold=\"yes\"/></style-scheme>")
                              << "bold";
    QTest::newRow("bad italic") << QByteArray(
        "<style-scheme><style id=\"1\" italic=\"1\"/></style-scheme>")
                                << "italic";
    // The document type comes before the root element, so the file is refused before the entity
    // could be used in the name.
    QTest::newRow("document type")
        << QByteArray("<!DOCTYPE style-scheme [<!ENTITY e \"x\">]><style-scheme name=\"&e;\"/>")
        << "document type";
}

// Fills the scheme first, because a failed load must leave it untouched. load() builds a separate
// scheme and assigns it only at the very end. Several rows break on style 1, the one set here, so
// a half-done load would show.
void tst_ColorScheme::loadBad()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    const QString path = write(contents);
    QVERIFY(!path.isEmpty());
    ColorScheme scheme;
    scheme.setDisplayName(QStringLiteral("Before"));
    Format format;
    format.setBold(true);
    scheme.setFormatFor(TextStyle(1), format);
    const ColorScheme before = scheme;
    QString error;
    QVERIFY(!scheme.load(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(scheme, before);
    QVERIFY(!scheme.load(path)); // no error string asked for
}

void tst_ColorScheme::loadMissingFile()
{
    ColorScheme scheme;
    QString error;
    QVERIFY(!scheme.load(m_dir.filePath(QStringLiteral("absent.xml")), &error));
    QVERIFY(!error.isEmpty());
}

void tst_ColorScheme::loadRefusesHugeFile()
{
    // Well-formed apart from its size: two MiB of blanks against a limit of one, so only the size
    // check can refuse it.
    QByteArray contents("<style-scheme name=\"Big\">");
    contents += QByteArray(2 * 1024 * 1024, ' ');
    contents += "</style-scheme>";
    const QString path = write(contents);
    QVERIFY(!path.isEmpty());
    ColorScheme scheme;
    QString error;
    QVERIFY(!scheme.load(path, &error));
    QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
}

void tst_ColorScheme::readNameOfScheme_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("name");

    QTest::newRow("named") << QByteArray("<style-scheme name=\"Dark &amp; Bold\"><style id=\"1\"/></style-scheme>")
                           << "Dark & Bold";
    // load() would refuse id 999, but the name is returned at the root element, before any style
    // is looked at.
    QTest::newRow("styles not checked")
        << QByteArray("<style-scheme name=\"Loose\"><style id=\"999\"/></style-scheme>") << "Loose";
    QTest::newRow("no name") << QByteArray("<style-scheme/>") << "";
    QTest::newRow("wrong root") << QByteArray("<session name=\"S\"/>") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("document type")
        << QByteArray("<!DOCTYPE style-scheme [<!ENTITY e \"x\">]><style-scheme name=\"&e;\"/>") << "";
    // The name stands at the very start and would be found at once, so an empty result shows that
    // the size is checked first.
    QByteArray huge("<style-scheme name=\"Big\">");
    huge += QByteArray(2 * 1024 * 1024, ' ');
    huge += "</style-scheme>";
    QTest::newRow("too large") << huge << "";
}

void tst_ColorScheme::readNameOfScheme()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, name);

    const QString path = write(contents);
    QVERIFY(!path.isEmpty());
    QCOMPARE(ColorScheme::readNameOfScheme(path), name);
    QVERIFY(ColorScheme::readNameOfScheme(m_dir.filePath(QStringLiteral("absent.xml"))).isEmpty());
}

// Runs with a QCoreApplication only; QColor and the XML reader need no display.
QTEST_GUILESS_MAIN(tst_ColorScheme)
#include "tst_colorscheme.moc"
