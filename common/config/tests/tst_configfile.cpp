/*
 * Checks the text format that ConfigFile reads and writes, and the colon-separated fields of
 * EscapedFieldString. Reading tests parse text into a ConfigMap and flatten it with describe, so
 * one string comparison covers blocks, keys and values; writing tests go from a map to text, and
 * some parse that text again to prove that nothing was lost or added. A slot with a _data partner
 * runs once for each row of that table, whose column names and types must match the QFETCH lines.
 * The tests share no data, so they can run in any order.
 */
#include "common/config/configfile.h"

#include <QTextStream>
#include <QtTest>

// Writes a block dictionary compactly for comparison: "block{key=value;...}"
// with "key=~" for an absent value.
static QString describe(const ConfigMap &map)
{
    QString text;
    // Blocks and couples come out in the order of the maps, not in file order, so expected strings
    // have to list them sorted.
    for (auto block = map.cbegin(); block != map.cend(); ++block) {
        text += block.key() + QLatin1Char('{');
        for (auto couple = block.value().cbegin(); couple != block.value().cend(); ++couple) {
            // An empty but non-null value would give "k=;" and an absent one gives "k=~;". Qt's
            // string comparison treats null and empty as equal, so without this mark the tests
            // could not tell them apart.
            text += couple.key() + QLatin1Char('=')
                + (couple.value().isNull() ? QStringLiteral("~") : couple.value())
                + QLatin1Char(';');
        }
        text += QLatin1Char('}');
    }
    return text;
}

// Qt Test runs the private slots in the order declared; a slot ending in _data is not a test of
// its own but fills the table for its namesake.
class tst_ConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void parse_data();
    void parse();
    void makeLine_data();
    void makeLine();
    void write();
    void writeAbsentValue();
    void roundTrip();
    void lineBreaksNeverInject_data();
    void lineBreaksNeverInject();
    void escapedFields_data();
    void escapedFields();
    void escapedFieldsStoredText_data();
    void escapedFieldsStoredText();
};

void tst_ConfigFile::header_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The first line has to match one of two spellings exactly, with case and blanks counted.
    QTest::newRow("current") << "Config File\n[a]\nb = c\n" << true;
    QTest::newRow("legacy") << "KIV Config File\n[a]\nb = c\n" << true;
    // The carriage return belongs to the line end and is dropped, whereas the blank in the next
    // row belongs to the line and spoils the match.
    QTest::newRow("crlf") << "Config File\r\n[a]\r\nb = c\r\n" << true;
    QTest::newRow("trailing blank") << "Config File \n[a]\n" << false;
    QTest::newRow("lower case") << "config file\n[a]\n" << false;
    QTest::newRow("leading blank") << " Config File\n" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("header only") << "Config File" << true;
    // A byte-order mark before the header is skipped, so files saved by editors that add one still
    // load.
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "Config File\n" << true;
}

void tst_ConfigFile::header()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    ConfigMap map;
    // This block is there before the call, so a rejected text that still cleared or filled the map
    // would show up.
    map.insert(QStringLiteral("untouched"), ConfigCouples());
    QCOMPARE(ConfigFile::parse(text, &map), valid);
    // What becomes of earlier content when the text is accepted is left open here; the promise
    // covers rejected text.
    if (!valid)
        QCOMPARE(describe(map), QStringLiteral("untouched{}"));
}

void tst_ConfigFile::parse_data()
{
    // Bodies leave out the header line, which parse() puts in front; the expected text uses the
    // notation of describe.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("simple") << "[startup]\nkey = value\n"
                            << "startup{key=value;}";
    QTest::newRow("block names lower-cased") << "[Startup]\na=1\n[STARTUP2]\nb=2\n"
                                             << "startup{a=1;}startup2{b=2;}";
    // An opening bracket is enough to make a line a block header. The name is what lies between
    // the first and the last character, whatever the last one is, so "[startup" loses its "p".
    QTest::newRow("no closing bracket") << "[startup\na = 1\n"
                                        << "startu{a=1;}";
    // Blanks inside the brackets are part of the name, so "[ queue ]" and "[queue]" are two
    // different blocks.
    QTest::newRow("blanks inside brackets") << "[ queue ]\na = 1\n"
                                            << " queue {a=1;}";
    QTest::newRow("keys lower-cased, values kept") << "[startup]\nKey = Value\n"
                                                   << "startup{key=Value;}";
    // In this block and the two that follow, keys are names chosen outside the program, such as
    // variables or signals, and lower-casing them would change their meaning. Elsewhere "Key" and
    // "key" are one key.
    QTest::newRow("template variables keep key case") << "[template variables]\nKey = Value\n"
                                                      << "template variables{Key=Value;}";
    QTest::newRow("signal dispositions keep key case") << "[signal dispositions]\nSIGSEGV = stop\n"
                                                       << "signal dispositions{SIGSEGV=stop;}";
    QTest::newRow("remote launch host settings keep key case")
        << "[remote launch host settings]\nHost0/Name = x\n"
        << "remote launch host settings{Host0/Name=x;}";
    // The first equals sign ends the key and later ones stay in the value: "a = b = c" gives key
    // "a" and value "b = c".
    QTest::newRow("split at first equals") << "[a]\na = b = c\n"
                                           << "a{a=b = c;}";
    // A line without an equals sign is kept as a couple whose value repeats the key.
    QTest::newRow("lonely word") << "[a]\nlonely\n"
                                 << "a{lonely=lonely;}";
    // Nothing after the equals sign, or blanks alone, gives a null value, yet the key itself stays
    // in the block.
    QTest::newRow("empty value is absent") << "[a]\nk =\n"
                                           << "a{k=~;}";
    QTest::newRow("blank value is absent") << "[a]\nk =    \n"
                                           << "a{k=~;}";
    QTest::newRow("trimming") << "[a]\n   k   =   v w   \n"
                              << "a{k=v w;}";
    // A number sign starts a comment when it is the first character after leading blanks; further
    // along it is plain value text, as in "a # b".
    QTest::newRow("comments") << "[a]\n   # x = y\n#k=v\nkey = a # b\n"
                              << "a{key=a # b;}";
    // A second header of the same name starts the block afresh instead of adding to it: a and b
    // are gone and c alone remains.
    QTest::newRow("repeated block keeps last") << "[queue]\na = 1\nb = 2\n[other]\n[queue]\nc = 3\n"
                                               << "other{}queue{c=3;}";
    QTest::newRow("repeated key keeps last") << "[a]\nk = 1\nk = 2\n"
                                             << "a{k=2;}";
    QTest::newRow("couples before first block ignored") << "x = 1\n\n[a]\nk = v\n"
                                                        << "a{k=v;}";
    QTest::newRow("empty block") << "[cpc]\n[startup]\nk = v\n"
                                 << "cpc{}startup{k=v;}";
    QTest::newRow("empty lines") << "\n\n[a]\n\n\nk = v\n\n"
                                 << "a{k=v;}";
    QTest::newRow("crlf line ends") << "[a]\r\nk = v\r\n"
                                    << "a{k=v;}";
    QTest::newRow("missing last line end") << "[a]\nk = v"
                                           << "a{k=v;}";
    QTest::newRow("nothing") << ""
                             << "";
    // An empty key is accepted on reading and stored like any other.
    QTest::newRow("empty key") << "[a]\n= v\n"
                               << "a{=v;}";
}

void tst_ConfigFile::parse()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    ConfigMap map;
    QVERIFY(ConfigFile::parse(QStringLiteral("Config File\n") + body, &map));
    QCOMPARE(describe(map), expected);
}

void tst_ConfigFile::makeLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isNull");
    QTest::newRow("trimmed") << "  a = b  "
                             << "a = b" << false;
    // A comment gives a null string and a blank line an empty one, which lets a caller tell the
    // two apart.
    QTest::newRow("comment") << "  # hi" << QString() << true;
    QTest::newRow("comment with equals") << "#a=b" << QString() << true;
    QTest::newRow("blank") << "   "
                           << "" << false;
}

void tst_ConfigFile::makeLine()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QFETCH(bool, isNull);
    const QString result = ConfigFile::makeLine(line);
    // Tested on its own because the comparison below would accept an empty string for a null one.
    QCOMPARE(result.isNull(), isNull);
    QCOMPARE(result, expected);
    QCOMPARE(ConfigFile::isBlockHeader(QStringLiteral("[x]")), true);
    // A null string, which is what a comment line becomes, counts neither as a header nor as a
    // couple, so it can go into both checks.
    QCOMPARE(ConfigFile::isBlockHeader(QString()), false);
    QCOMPARE(ConfigFile::isKeyValue(QString()), false);
}

void tst_ConfigFile::write()
{
    ConfigMap map;
    // Couples go in unsorted on purpose, so the order in the result comes from the maps and the
    // writer, not from this test.
    map[QStringLiteral("version")].insert(QStringLiteral("version"), QStringLiteral("66"));
    map[QStringLiteral("version")].insert(QStringLiteral("type"), QStringLiteral("user"));
    map[QStringLiteral("startup")].insert(QStringLiteral("b"), QStringLiteral("2"));
    map[QStringLiteral("startup")].insert(QStringLiteral("a"), QStringLiteral("1"));
    map[QStringLiteral("appearance")].insert(QStringLiteral("Z"), QStringLiteral("z"));
    map[QStringLiteral("appearance")].insert(QStringLiteral("a"), QStringLiteral("y"));
    // Looking up a missing name with the subscript operator creates the block; a block without
    // couples must still be written as a bare header.
    map[QStringLiteral("Zebra")];
    // The version block leads, with its version before its type although sorting would swap them.
    // The rest follow in code-unit order, where capitals precede small letters: "Zebra" comes
    // before "appearance", and "Z" before "a".
    QCOMPARE(ConfigFile::toText(map),
             QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = user\n"
                            "\n[Zebra]\n"
                            "\n[appearance]\nZ = z\na = y\n"
                            "\n[startup]\na = 1\nb = 2\n"));
}

void tst_ConfigFile::writeAbsentValue()
{
    ConfigMap map;
    map[QStringLiteral("a")].insert(QStringLiteral("k"), QString());
    const QString text = ConfigFile::toText(map);
    QVERIFY2(text.endsWith(QStringLiteral("\n[a]\nk = \n")), qPrintable(text));
    ConfigMap back;
    QVERIFY(ConfigFile::parse(text, &back));
    // Presence is checked separately because value() also returns a null string for a key that is
    // missing, so the next check alone would pass if the couple had been lost.
    QVERIFY(back.value(QStringLiteral("a")).contains(QStringLiteral("k")));
    QVERIFY(back.value(QStringLiteral("a")).value(QStringLiteral("k")).isNull());
}

void tst_ConfigFile::roundTrip()
{
    ConfigMap map;
    map[QStringLiteral("version")].insert(QStringLiteral("version"), QStringLiteral("66"));
    map[QStringLiteral("version")].insert(QStringLiteral("type"), QStringLiteral("all"));
    // These values hold characters that mean something elsewhere in a line: quotes, an equals
    // sign, a number sign, brackets. Behind the first equals sign they are plain text and need no
    // escaping.
    map[QStringLiteral("queue")].insert(QStringLiteral("regexp"),
                                        QStringLiteral("job (\\d+) = \"x\""));
    map[QStringLiteral("template variables")].insert(QStringLiteral("Walltime"),
                                                     QStringLiteral("a = b # c"));
    map[QStringLiteral("remote launch host settings")].insert(QStringLiteral("host0/Name"),
                                                              QStringLiteral("[odd]"));
    ConfigMap back;
    QVERIFY(ConfigFile::parse(ConfigFile::toText(map), &back));
    QCOMPARE(describe(back), describe(map));
}

// A line break in a name, key or value would start a new line of the file:
// the writer refuses the couple, so the file never holds more than was meant.
void tst_ConfigFile::lineBreaksNeverInject_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it stands, this value would open a second version block, and since the last block
    // of a name wins, version 99 would replace 66.
    QTest::newRow("lf in value") << "startup"
                                 << "application"
                                 << "a.out\n[version]\nversion = 99";
    // A lone carriage return is refused just as a line feed is.
    QTest::newRow("cr in value") << "startup"
                                 << "application"
                                 << "a.out\r[evil]\rx = 1";
    QTest::newRow("crlf in value") << "startup"
                                   << "application"
                                   << "x\r\nk = v";
    QTest::newRow("lf in key") << "template variables"
                               << "A\n[evil]"
                               << "1";
    QTest::newRow("lf in block") << "evil\n[startup]"
                                 << "k"
                                 << "v";
    // Not a line break, but just as misleading: "a=b = c" would come back as key "a" with value "b
    // = c".
    QTest::newRow("equals in key") << "template variables"
                                   << "a=b"
                                   << "c";
    // A line beginning with a bracket would be read as a block header.
    QTest::newRow("bracket key") << "template variables"
                                 << "[evil]"
                                 << "c";
    // A line beginning with a number sign would be skipped as a comment, and the couple would
    // vanish.
    QTest::newRow("comment key") << "signal dispositions"
                                 << "#x"
                                 << "c";
}

void tst_ConfigFile::lineBreaksNeverInject()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, value);
    ConfigMap map;
    map[QStringLiteral("version")].insert(QStringLiteral("version"), QStringLiteral("66"));
    map[QStringLiteral("version")].insert(QStringLiteral("type"), QStringLiteral("user"));
    map[QStringLiteral("startup")].insert(QStringLiteral("kept"), QStringLiteral("yes"));
    // The block may be one that exists already, such as "startup", so the rows also show that
    // neighbouring couples survive a refusal.
    map[block].insert(key, value);

    QStringList refused;
    const QString text = ConfigFile::toText(map, &refused);
    // One entry is reported for the one couple that cannot be written, also when its block name is
    // the cause.
    QCOMPARE(refused.size(), 1);

    ConfigMap back;
    QVERIFY(ConfigFile::parse(text, &back));
    ConfigMap expected = map;
    expected[block].remove(key);
    // A block whose name cannot be written goes as a whole. Otherwise the block stays even if the
    // refused couple was its sole one, so "template variables{}" is expected for "a=b".
    if (block.contains(QLatin1Char('\n')))
        expected.remove(block);
    QCOMPARE(describe(back), describe(expected));
}

void tst_ConfigFile::escapedFields_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("joined");
    // Fields are joined by colons; a colon or backslash inside a field gets a backslash in front,
    // so "a:b" becomes "a\:b" and "c\d" becomes "c\\d".
    QTest::newRow("escapes") << QStringList {"a:b", "c\\d"} << "a\\:b:c\\\\d";
    QTest::newRow("plain") << QStringList {"main.c", "12"} << "main.c:12";
    QTest::newRow("leading empty") << QStringList {"", "x"} << ":x";
    QTest::newRow("trailing empty") << QStringList {"x", ""} << "x:";
    // Without doubling, the field's last backslash would escape the separator, and "a\:b" would be
    // read as the single field "a:b".
    QTest::newRow("backslash before colon") << QStringList {"a\\", "b"} << "a\\\\:b";
    QTest::newRow("one") << QStringList {"only"} << "only";
    QTest::newRow("middle empty") << QStringList {"a", "", "b"} << "a::b";
    QTest::newRow("two middle empties") << QStringList {"a", "", "", "b"} << "a:::b";
    QTest::newRow("only empties") << QStringList {"", "", ""} << "::";
    // Splitting an empty text must give one empty field, not an empty list, or this row would not
    // come back unchanged.
    QTest::newRow("one empty") << QStringList {""} << "";
    QTest::newRow("empty after escape") << QStringList {"a\\", "", "b"} << "a\\\\::b";
    QTest::newRow("empty after separator") << QStringList {"a:", "", "b:"} << "a\\:::b\\:";
    QTest::newRow("separator alone") << QStringList {":", ":"} << "\\::\\:";
    QTest::newRow("escape alone") << QStringList {"\\", "", "\\"} << "\\\\::\\\\";
    // Both characters of the first field are escaped, giving three backslashes and a colon; the
    // next colon is bare and so separates "x".
    QTest::newRow("escape then separator") << QStringList {"\\:", "x"} << "\\\\\\::x";
}

void tst_ConfigFile::escapedFieldsStoredText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    // Text not written by join reads as it always has.
    QTest::newRow("escaped plain character") << "a\\x:b" << QStringList {"ax", "b"};
    // A backslash with nothing after it has nothing to escape and stays as text, while one before
    // a plain character is dropped.
    QTest::newRow("lone escape at the end") << "a:b\\" << QStringList {"a", "b\\"};
    QTest::newRow("escaped separator only") << "\\:" << QStringList {":"};
}

void tst_ConfigFile::escapedFieldsStoredText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(EscapedFieldString::split(text), fields);
}

void tst_ConfigFile::escapedFields()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, joined);
    // The joined text is compared literally as well, since a join and a split that were wrong in
    // the same way would still undo each other.
    QCOMPARE(EscapedFieldString::join(fields), joined);
    QCOMPARE(EscapedFieldString::split(joined), fields);
}

QTEST_GUILESS_MAIN(tst_ConfigFile)
#include "tst_configfile.moc"
