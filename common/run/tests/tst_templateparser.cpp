// Reading queue-submission templates and the tags the launch system fills.
#include "common/portal/portal.h"
#include "common/run/templatefillertags.h"
#include "common/run/templateparser.h"

#include <QtTest>

using Definition = QMap<QString, QString>;
// Lets a test data column hold the map. The alias is needed because the comma in QMap<QString,
// QString> would split the macro's argument in two.
Q_DECLARE_METATYPE(Definition)

class tst_TemplateParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void example();
    void loadFromFile();
    void loadMissingFile();
    void requiredTags_data();
    void requiredTags();
    void definitions_data();
    void definitions();
    void attributes_data();
    void attributes();
    void hostVariableDefault_data();
    void hostVariableDefault();
    void twoDefinitions();
    void splitQuoted_data();
    void splitQuoted();
    void badInput_data();
    void badInput();
    void supportedTags();
};

void tst_TemplateParser::initTestCase()
{
    // Qt Test runs this slot before the others, so the local portal exists before the first parser
    // is created.
    Portal::createLocalPortal(true);
    QVERIFY(Portal::getInstance());
}

namespace {

// The text mixes the kinds of line a template has: a ## comment, "# name: value" attributes, "#
// NAME_TAG: {...}" definitions and script lines that use the tags.
const char *const Example = "#!/bin/sh\n"
                            "## JOB_CLASS_TAG is the class of the job\n"
                            "# submit: llsubmit\n"
                            "# job regexp: (\\d+)\n"
                            "# cancel: llcancel JOB_ID_TAG\n"
                            "# JOB_CLASS_TAG: {type=text,label=Job class,default=general}\n"
                            "# ACCOUNT_TAG: {label=Account,optional}\n"
                            "echo class JOB_CLASS_TAG account ACCOUNT_TAG\n"
                            "AUTO_LAUNCH_TAG\n";

} // namespace

void tst_TemplateParser::example()
{
    // A host variable named like the tag would replace the written default "general", so it is
    // cleared before loading.
    qunsetenv("JOB_CLASS_TAG");
    TemplateParser parser;
    parser.loadBuffer(QString::fromLatin1(Example));
    QCOMPARE(parser.getAttribute("submit"), QString("llsubmit"));
    QCOMPARE(parser.getAttribute("job regexp"), QString("(\\d+)"));
    QCOMPARE(parser.getAttribute("cancel"), QString("llcancel JOB_ID_TAG"));
    QCOMPARE(parser.getTags().size(), 2);
    QCOMPARE(parser.getTags().at(0),
             (Definition {{"type", "text"}, {"label", "Job class"}, {"default", "general"},
                          {"tag", "JOB_CLASS_TAG"}}));
    // An item without = is kept with an empty value. The parser adds the "tag" key itself.
    QCOMPARE(parser.getTags().at(1),
             (Definition {{"label", "Account"}, {"optional", ""}, {"tag", "ACCOUNT_TAG"}}));
    // Tags come in order of first use. JOB_ID_TAG is first, from the value of the cancel
    // attribute; the earlier ## line mentions JOB_CLASS_TAG but does not count, or that tag would
    // lead. ACCOUNT_TAG is used by the echo line but left out because its definition says
    // optional.
    QCOMPARE(parser.getRequiredTags(),
             (QStringList {"JOB_ID_TAG", "JOB_CLASS_TAG", "AUTO_LAUNCH_TAG"}));
    // ACCOUNT_TAG has no default and so no entry at all, not an empty one.
    QCOMPARE(parser.getDefaults(), (Definition {{"JOB_CLASS_TAG", "general"}}));
    QVERIFY(parser.isAutoLaunchEnabled());
}

void tst_TemplateParser::loadFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.qtf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Example);
    // Closing writes out what QFile still buffers; a parser reading the path earlier could find
    // the file empty or cut short.
    file.close();
    TemplateParser parser;
    QVERIFY(parser.load(path));
    QCOMPARE(parser.getAttribute("submit"), QString("llsubmit"));
    QCOMPARE(parser.getRequiredTags().size(), 3);
}

void tst_TemplateParser::loadMissingFile()
{
    TemplateParser parser;
    // A failed load returns false and leaves the parser with empty lists, so callers can still
    // query it.
    QVERIFY(!parser.load("/nonexistent/dir/job.qtf"));
    QVERIFY(parser.getTags().isEmpty());
    QVERIFY(parser.getRequiredTags().isEmpty());
    // A directory is no template either.
    QTemporaryDir dir;
    QVERIFY(!parser.load(dir.path()));
}

void tst_TemplateParser::requiredTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<bool>("autoLaunch");

    // A definition describes a tag without using it, so on its own it makes nothing required. This
    // row and the next two check that for each way of starting the line.
    QTest::newRow("definition on a comment line") << "## A_TAG: {type=text}" << QStringList()
                                                  << false;
    QTest::newRow("definition after hash and blank") << "# A_TAG: {type=text}" << QStringList()
                                                     << false;
    // Without the blank the line starts like a directive such as #SBATCH, whose tags do count, yet
    // the defined tag must still not be required.
    QTest::newRow("definition without blank names itself") << "#A_TAG: {type=text}"
                                                           << QStringList() << false;
    // A repeated tag is listed once, at the place of its first use.
    QTest::newRow("same tag twice then another") << "run A_TAG A_TAG B_TAG"
                                                 << QStringList {"A_TAG", "B_TAG"} << false;
    // The x between the two names is a word character, so the run is read as one tag. The
    // supported tags list this joined name as an entry of its own.
    QTest::newRow("joined word is one tag")
        << "x NUM_NODES_TAGxPROCS_PER_NODE_TAG"
        << QStringList {"NUM_NODES_TAGxPROCS_PER_NODE_TAG"} << false;
    // _TAG has to end the word: A_TAGGED and B_TAGx both go on after it.
    QTest::newRow("_TAG inside a word is none") << "A_TAGGED B_TAGx" << QStringList() << false;
    QTest::newRow("auto launch in a comment") << "## AUTO_LAUNCH_TAG" << QStringList() << false;
    // A line of hash and blank is searched only in an attribute's value. This one has no colon, so
    // it is a comment, while "# start: AUTO_LAUNCH_TAG" below counts.
    QTest::newRow("auto launch on a hash-blank line without colon")
        << "# AUTO_LAUNCH_TAG here" << QStringList() << false;
    QTest::newRow("auto launch in a directive")
        << "#SBATCH AUTO_LAUNCH_TAG" << QStringList {"AUTO_LAUNCH_TAG"} << true;
    // Both spellings, AUTO_LAUNCH_TAG and AUTOMATIC_LAUNCH_TAG, switch automatic launch on, and
    // each stays in the required list under the name written.
    QTest::newRow("automatic launch in a script line")
        << "AUTOMATIC_LAUNCH_TAG" << QStringList {"AUTOMATIC_LAUNCH_TAG"} << true;
    QTest::newRow("auto launch in an attribute value")
        << "# start: AUTO_LAUNCH_TAG" << QStringList {"AUTO_LAUNCH_TAG"} << true;
    QTest::newRow("directive with tags")
        << "#SBATCH --nodes=NUM_NODES_TAG --ntasks=NUM_PROCS_TAG"
        << QStringList {"NUM_NODES_TAG", "NUM_PROCS_TAG"} << false;
    // The optional mark removes B_TAG from the required list even though the script line uses it.
    QTest::newRow("optional tag dropped")
        << "# B_TAG: {optional}\nrun A_TAG B_TAG" << QStringList {"A_TAG"} << false;
    // A tab after the hash is treated like a blank, not like the start of a directive.
    QTest::newRow("tab after hash not searched") << "#\tA_TAG" << QStringList() << false;
}

void tst_TemplateParser::requiredTags()
{
    QFETCH(QString, text);
    QFETCH(QStringList, required);
    QFETCH(bool, autoLaunch);
    TemplateParser parser;
    parser.loadBuffer(text);
    QCOMPARE(parser.getRequiredTags(), required);
    QCOMPARE(parser.isAutoLaunchEnabled(), autoLaunch);
}

void tst_TemplateParser::definitions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<Definition>("definition");

    // Blanks beside = belong to the key or value, so "type " is a different key from "type" and
    // the value is " Queue". The blank after the comma is dropped, which leaves the second key as
    // "label".
    QTest::newRow("blanks around = stay")
        << "# Q_TAG: {type =integer, label= Queue}" << 1
        << Definition {{"type ", "integer"}, {"label", " Queue"}, {"tag", "Q_TAG"}};
    // The first closing brace ends the definition, quoted or not. The value is then "a with its
    // opening quote, as the partner that would let it be stripped is cut off.
    QTest::newRow("brace inside quotes ends it")
        << "# Q_TAG: {label=\"a}b\"}" << 1 << Definition {{"label", "\"a"}, {"tag", "Q_TAG"}};
    // A count of 0 means that the line defines nothing; the empty definition beside it is only a
    // filler and is not compared.
    QTest::newRow("dollar in name") << "# $Q_TAG: {label=x}" << 0 << Definition();
    QTest::newRow("no closing brace") << "# Q_TAG: {label=x" << 0 << Definition();
    // Of the words before the colon only the last names the tag; "the queue" is dropped.
    QTest::newRow("last word is the name")
        << "# the queue Q_TAG: {optional}" << 1
        << Definition {{"optional", ""}, {"tag", "Q_TAG"}};
    // The "tag" key is reserved for the parser: a written value gives way to the name before the
    // colon.
    QTest::newRow("written tag key replaced")
        << "# Q_TAG: {tag=OTHER}" << 1 << Definition {{"tag", "Q_TAG"}};
    // Quotes are removed from keys as well as values. The | stays in the text, as only commas
    // separate items here.
    QTest::newRow("quoted keys and values unquoted")
        << "# Q_TAG: {\"options\"=\"a|b\",values=1|2}" << 1
        << Definition {{"options", "a|b"}, {"values", "1|2"}, {"tag", "Q_TAG"}};
    QTest::newRow("later item wins") << "# Q_TAG: {label=a,label=b}" << 1
                                     << Definition {{"label", "b"}, {"tag", "Q_TAG"}};
    QTest::newRow("hash not in first column")
        << "  # Q_TAG: {label=x}" << 1 << Definition {{"label", "x"}, {"tag", "Q_TAG"}};
}

void tst_TemplateParser::definitions()
{
    QFETCH(QString, line);
    QFETCH(int, count);
    QFETCH(Definition, definition);
    // Keeps a Q_TAG variable of the host out of the definition compared below.
    qunsetenv("Q_TAG");
    TemplateParser parser;
    parser.loadBuffer(line);
    QCOMPARE(parser.getTags().size(), count);
    // constFirst() needs a list with at least one entry, so rows that expect no definition stop at
    // the count.
    if (count)
        QCOMPARE(parser.getTags().constFirst(), definition);
}

void tst_TemplateParser::attributes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "# submit: sbatch" << "submit" << "sbatch";
    QTest::newRow("quoted value") << "# display: \"squeue -u me\"" << "display" << "squeue -u me";
    // Names are matched with their case, so "Submit" does not answer for "submit". A missing
    // attribute is expected as a null string.
    QTest::newRow("case-sensitive name") << "# Submit: sbatch" << "submit" << QString();
    // The first colon ends the name. From "#SBATCH --time=1:00:00" this gives the name "SBATCH
    // --time=1" and the value "00:00", so a directive can also show up as an attribute.
    QTest::newRow("directive with a time")
        << "#SBATCH --time=1:00:00" << "SBATCH --time=1" << "00:00";
    QTest::newRow("missing") << "echo hi" << "submit" << QString();
    // A name needs at least one letter; "12" has none, so the line gives no attribute.
    QTest::newRow("no letter before colon") << "# 12: x" << "12" << QString();
    QTest::newRow("braces after colon are no attribute") << "# note: {x}" << "note" << QString();
    QTest::newRow("later replaces") << "# submit: a\n# submit: b" << "submit" << "b";
}

void tst_TemplateParser::attributes()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, value);
    TemplateParser parser;
    parser.loadBuffer(line);
    QCOMPARE(parser.getAttribute(name), value);
    // QString counts null and empty as equal, so the comparison above cannot tell a missing
    // attribute from an empty one. This line does.
    QCOMPARE(parser.getAttribute(name).isNull(), value.isNull());
}

void tst_TemplateParser::hostVariableDefault_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unset keeps the written default") << false << "" << "general";
    QTest::newRow("set replaces it") << true << "express" << "express";
    // A variable that is set but empty still replaces the written default; only an unset one
    // leaves "general" in place.
    QTest::newRow("set empty gives empty") << true << "" << "";
}

void tst_TemplateParser::hostVariableDefault()
{
    QFETCH(bool, set);
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    if (set)
        qputenv("JOB_CLASS_TAG", variable.toUtf8());
    else
        qunsetenv("JOB_CLASS_TAG");
    TemplateParser parser;
    parser.loadBuffer("# JOB_CLASS_TAG: {default=general}");
    // Cleared before getDefaults() is called, so the value must have been taken while loading.
    // Clearing it also keeps it from later tests.
    qunsetenv("JOB_CLASS_TAG");
    // The fallback "none" separates a default that is present but empty from one that has no
    // entry.
    QCOMPARE(parser.getDefaults().value("JOB_CLASS_TAG", "none"), expected);
}

void tst_TemplateParser::twoDefinitions()
{
    TemplateParser parser;
    parser.loadBuffer("# X_TAG: {default=1}\n# X_TAG: {default=2}\n# Y_TAG: {label=y}");
    // Both definitions of X_TAG stay in the list, which makes three with Y_TAG. The defaults are a
    // map with one entry per tag, so there the later 2 replaces 1.
    QCOMPARE(parser.getTags().size(), 3);
    QCOMPARE(parser.getDefaults(), (Definition {{"X_TAG", "2"}}));
}

void tst_TemplateParser::splitQuoted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("empty") << "" << QStringList();
    // Blanks around an item are trimmed.
    QTest::newRow("plain") << "a, b ,c" << QStringList {"a", "b", "c"};
    QTest::newRow("inner empty kept") << "a,,b" << QStringList {"a", "", "b"};
    QTest::newRow("leading separator") << ",a" << QStringList {"", "a"};
    // Only an empty last part is dropped: "a," gives one item, while ",a" gives two and "a,,b"
    // three.
    QTest::newRow("trailing separator") << "a," << QStringList {"a"};
    // Quotes protect the separator inside them but stay in the item; splitting does not remove
    // them.
    QTest::newRow("quoted separator") << "\"a,b\",c" << QStringList {"\"a,b\"", "c"};
    // A quote that is never closed protects everything up to the end of the text.
    QTest::newRow("unclosed quote") << "\"a,b" << QStringList {"\"a,b"};
}

void tst_TemplateParser::splitQuoted()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(TemplateParser::splitQuoted(QLatin1Char(','), text), items);
}

void tst_TemplateParser::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("unbalanced braces") << QByteArray("# A_TAG: {{{label=x\n# B_TAG: }}{\n}{");
    QTest::newRow("unbalanced quotes") << QByteArray("# A_TAG: {label=\"x,y}\n\"\"\"\n# s: \"");
    QByteArray binary;
    // 131 is odd, so each run of 256 steps yields every byte value once, line breaks and zero
    // included; 4096 bytes are 16 such runs. The first three are 7, 138 and 13. The formula makes
    // the same bytes each time, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 131 + 7) % 256));
    QTest::newRow("binary") << binary;
    QTest::newRow("only hashes and colons") << QByteArray("#:\n#\n:#:{}\n# :{");
}

void tst_TemplateParser::badInput()
{
    QFETCH(QByteArray, bytes);
    TemplateParser parser;
    // Latin-1 has a character for every byte value, so the binary row is not altered by
    // replacement characters as it could be in UTF-8.
    parser.loadBuffer(QString::fromLatin1(bytes));
    // No line of these is a use of a tag, nor gives one a default.
    QCOMPARE(parser.getRequiredTags(), QStringList());
    QVERIFY(parser.getDefaults().isEmpty());
    QVERIFY(!parser.isAutoLaunchEnabled());
    // What follows the bad lines still reads as written.
    parser.loadBuffer(QStringLiteral("# NODES_TAG: {default=4}\nsrun -N NODES_TAG prog\n"));
    // The same parser is loaded a second time, and the exact comparisons would also show anything
    // left over from the first text.
    QCOMPARE(parser.getRequiredTags(), QStringList {QStringLiteral("NODES_TAG")});
    QCOMPARE(parser.getDefaults(), (QMap<QString, QString> {{"NODES_TAG", "4"}}));
}

void tst_TemplateParser::supportedTags()
{
    const QStringList tags = TemplateFillerTags::getSupportedTags();
    QCOMPARE(tags.size(), 33);
    // A set drops duplicates, so an equal size proves that no tag is listed twice.
    QCOMPARE(QSet<QString>(tags.begin(), tags.end()).size(), 33);
    QCOMPARE(tags.first(), QString("AUTOMATIC_LAUNCH_TAG"));
    QCOMPARE(tags.last(), TemplateFillerTags::TAG_SUITE_MPIRUN());
    QCOMPARE(TemplateFillerTags::TAG_SUITEPATH(), QString("STRIX_TOOLS_PATH_TAG"));
    QCOMPARE(TemplateFillerTags::TAG_SUITE_DEBUGGER(), QString("STRIX_BACKEND_TAG"));
    QCOMPARE(TemplateFillerTags::TAG_SUITE_DEBUGGER_ARGUMENTS(),
             QString("STRIX_BACKEND_ARGUMENTS_TAG"));
    QCOMPARE(TemplateFillerTags::TAG_SUITE_CLIENT(), QString("STRIX_CLIENT_TAG"));
    QCOMPARE(TemplateFillerTags::TAG_SUITE_MPIRUN(), QString("STRIX_MPIRUN_TAG"));
    // Positions count from 0, so this is the 23rd entry. The checks on the first, last and this
    // entry fix the order too: a tag added before this one shifts it.
    QCOMPARE(tags.at(22), QString("NUM_NODES_TAGxPROCS_PER_NODE_TAG"));
    // The tag doubles as the failure message, so a failing run names the one that is absent from
    // the list.
    for (const char *tag :
         {TemplateFillerTags::TAG_PROGRAM, TemplateFillerTags::TAG_ARGS,
          TemplateFillerTags::TAG_NUMTHREADS, TemplateFillerTags::TAG_OMPNUMTHREADS,
          TemplateFillerTags::TAG_NUMPROCS, TemplateFillerTags::TAG_NUMPROCSPLUSONE,
          TemplateFillerTags::TAG_NUMNODES, TemplateFillerTags::TAG_NUMNODESPLUSONE,
          TemplateFillerTags::TAG_PROCSPERNODE, TemplateFillerTags::TAG_PROCSPERNODEPLUSONE,
          TemplateFillerTags::TAG_JOBID, TemplateFillerTags::TAG_MPI,
          TemplateFillerTags::TAG_MPIRUN, TemplateFillerTags::TAG_MPI_ARGUMENTS,
          TemplateFillerTags::TAG_EXTRA_MPI_ARGUMENTS, TemplateFillerTags::TAG_AUTO_MPI_ARGUMENTS,
          TemplateFillerTags::TAG_WORKING_DIRECTORY, TemplateFillerTags::TAG_INPUT_FILE,
          TemplateFillerTags::TAG_AUTO_LAUNCH, TemplateFillerTags::TAG_AUTOMATIC_LAUNCH,
          TemplateFillerTags::TAG_DEBUG_STARTER, TemplateFillerTags::TAG_KIVPATH,
          TemplateFillerTags::TAG_KIV_DEBUGGER, TemplateFillerTags::TAG_KIV_DEBUGGER_ARGUMENTS,
          TemplateFillerTags::TAG_KIV_CLIENT, TemplateFillerTags::TAG_KIV_MPIRUN,
          TemplateFillerTags::TAG_BSUB_SUBMIT})
        QVERIFY2(tags.contains(QLatin1String(tag)), tag);
}

QTEST_MAIN(tst_TemplateParser)
#include "tst_templateparser.moc"
