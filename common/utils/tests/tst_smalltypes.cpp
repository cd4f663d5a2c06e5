/*
 * Checks three small types: the packing of a file index and a line number into one 64-bit code,
 * the names of the languages, and the index entry with its type names, stream form and debug text.
 * Most checks are pairs of a data slot and a test slot, and where a conversion has an inverse, the
 * result is turned back as well. Expected enum values are written as plain numbers, so renumbering
 * an enum makes rows fail. Logged messages are collected in g_messages, which lets the index tests
 * require either silence or a given count.
 */
#include "common/utils/fileandlineencoding.h"
#include "common/utils/indexentry.h"
#include "common/utils/language.h"

#include <QDataStream>
#include <QtTest>

namespace {

QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages.append(text);
}

IndexEntry makeEntry(const QString &file, const QString &name, int line, IndexEntry::Type type)
{
    IndexEntry entry;
    entry.file = file;
    entry.name = name;
    entry.line = line;
    entry.type = type;
    return entry;
}

// The temporary QDebug is destroyed at the end of its statement, so the text is complete before it
// is read. Trimming removes the blank that QDebug can leave after an item.
QString debugText(const IndexEntry &entry)
{
    QString text;
    QDebug(&text) << entry;
    return text.trimmed();
}

} // namespace

class TestSmallTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void fileListReplaced();
    void fileBeyondPackingRoom();

    void languageNames_data();
    void languageNames();
    void internalStringToLanguage_data();
    void internalStringToLanguage();

    void indexTypeNames_data();
    void indexTypeNames();
    void unknownIndexTypeLogged();
    void indexEntryStreamRoundTrip_data();
    void indexEntryStreamRoundTrip();
    void indexEntryDebugForm();
    void indexEntryTravelsInVariants();
};

void TestSmallTypes::initTestCase()
{
    // Installed once and kept for the whole run; init() only empties the list, so counts start
    // from 0 in each row.
    qInstallMessageHandler(recordMessage);
}

void TestSmallTypes::init()
{
    g_messages.clear();
}

void TestSmallTypes::encode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<qint64>("code");

    QTest::newRow("fourth file") << "d.c" << 12 << qint64(12000003);
    QTest::newRow("first file") << "a.c" << 1 << qint64(1000000);
    // b.c stands at index 1 and again at 4, and the later one wins: 5 * 1000000 + 4.
    QTest::newRow("listed twice: last index") << "b.c" << 5 << qint64(5000004);
    // Lines start at 1 for encoding; 0 and negative numbers give the error code even when the file
    // is listed.
    QTest::newRow("line 0") << "a.c" << 0 << FileAndLineEncoding::INVALID_LINE_NUMBER;
    QTest::newRow("negative line") << "a.c" << -4 << FileAndLineEncoding::INVALID_LINE_NUMBER;
    QTest::newRow("not listed") << "e.c" << 3 << FileAndLineEncoding::FILE_NOT_FOUND;
    QTest::newRow("case matters") << "A.c" << 3 << FileAndLineEncoding::FILE_NOT_FOUND;
    // The largest int still fits, because the product is formed in 64 bits.
    QTest::newRow("large line") << "c.c" << 2147483647 << qint64(2147483647000002);
}

void TestSmallTypes::encode()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(qint64, code);

    FileAndLineEncoding encoding;
    encoding.setFileList({"a.c", "b.c", "c.c", "d.c", "b.c"});
    QCOMPARE(encoding.encodeFileAndLine(file, line), code);
    // A negative code reports an error and holds no file or line to get back.
    if (code >= 0) {
        QCOMPARE(FileAndLineEncoding::decodeLine(code), line);
        QCOMPARE(encoding.decodeFile(code), file);
    }
}

void TestSmallTypes::decode_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");

    QTest::newRow("valid") << FileAndLineEncoding::encodeFileAndLine(3, 12) << "d.c" << 12;
    // Both error codes decode to an empty file name and line -3, a value that differs from either
    // code.
    QTest::newRow("file not found") << qint64(-1) << "" << -3;
    QTest::newRow("invalid line") << qint64(-2) << "" << -3;
    // Index 4 is one past the end of the four files, so the name is empty, but the line part 7 is
    // still returned.
    QTest::newRow("index beyond list") << qint64(7000004) << "" << 7;
    QTest::newRow("line 0") << qint64(2) << "c.c" << 0;
}

void TestSmallTypes::decode()
{
    QFETCH(qint64, code);
    QFETCH(QString, file);
    QFETCH(int, line);

    const QStringList files {"a.c", "b.c", "c.c", "d.c"};
    QCOMPARE(FileAndLineEncoding::decodeFile(code, files), file);
    QCOMPARE(FileAndLineEncoding::decodeLine(code), line);
}

void TestSmallTypes::fileListReplaced()
{
    FileAndLineEncoding encoding;
    encoding.setFileList({"a.c", "b.c"});
    QVERIFY(encoding.containsFile("b.c"));
    encoding.setFileList({"c.c"});
    QCOMPARE(encoding.getFileList(), QStringList {"c.c"});
    QVERIFY(!encoding.containsFile("b.c"));
    QCOMPARE(encoding.encodeFileAndLine("b.c", 3), FileAndLineEncoding::FILE_NOT_FOUND);
    QCOMPARE(encoding.encodeFileAndLine("c.c", 3), qint64(3000000));
}

void TestSmallTypes::fileBeyondPackingRoom()
{
    // Index 1000000 has no room of its own: its code would name file 0.
    QStringList files;
    // Indexes 0 to 1000000 take 1000001 names, and each name is its own index in text form.
    files.reserve(1000001);
    for (int i = 0; i <= 1000000; ++i)
        files << QString::number(i);
    FileAndLineEncoding encoding;
    encoding.setFileList(files);
    // The last index with room: 2 * 1000000 + 999999 = 2999999.
    QCOMPARE(encoding.encodeFileAndLine("999999", 2), qint64(2999999));
    QCOMPARE(encoding.decodeFile(2999999), QString("999999"));
    QCOMPARE(encoding.encodeFileAndLine("1000000", 2), FileAndLineEncoding::FILE_NOT_FOUND);
}

void TestSmallTypes::languageNames_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("internal");
    QTest::addColumn<QString>("display");

    QTest::newRow("auto") << 0 << "auto"
                          << "Auto";
    QTest::newRow("c") << 1 << "c"
                       << "C";
    QTest::newRow("c++") << 2 << "c++"
                         << "C++";
    QTest::newRow("fortran") << 3 << "fortran"
                             << "Fortran";
    QTest::newRow("python") << 4 << "python"
                            << "Python";
    // Value 5 is a language of its own with a name, whereas numbers outside 0 to 5 give empty
    // strings.
    QTest::newRow("unknown") << 5 << "unknown"
                             << "Unknown";
    QTest::newRow("outside") << 6 << ""
                             << "";
    QTest::newRow("negative") << -1 << ""
                              << "";
}

void TestSmallTypes::languageNames()
{
    QFETCH(int, language);
    QFETCH(QString, internal);
    QFETCH(QString, display);

    const LanguageTag tag = LanguageTag(language);
    QCOMPARE(Language::languageToInternalString(tag), internal);
    QCOMPARE(Language::languageToDisplayText(tag), display);
    // Numbers outside the range cannot make the way back: their empty name would be read as 0,
    // "auto", by the internal lookup and as 5 by the display lookup.
    if (language >= 0 && language <= 5) {
        QCOMPARE(int(Language::internalStringToLanguage(internal)), language);
        QCOMPARE(int(Language::displayTextToLanguage(display)), language);
    }
}

void TestSmallTypes::internalStringToLanguage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("internal");
    QTest::addColumn<int>("display");

    QTest::newRow("upper case") << "C++" << 2 << 2;
    QTest::newRow("mixed case") << "Fortran" << 3 << 3;
    // The internal lookup ignores case and finds 3; the display lookup wants the exact "Fortran"
    // and falls back to 5, unknown.
    QTest::newRow("display is exact") << "FORTRAN" << 3 << 5;
    // Empty text means "auto" as an internal string but is unknown as a display text.
    QTest::newRow("empty") << "" << 0 << 5;
    QTest::newRow("other") << "rust" << 5 << 5;
}

void TestSmallTypes::internalStringToLanguage()
{
    QFETCH(QString, text);
    QFETCH(int, internal);
    QFETCH(int, display);
    QCOMPARE(int(Language::internalStringToLanguage(text)), internal);
    QCOMPARE(int(Language::displayTextToLanguage(text)), display);
}

void TestSmallTypes::indexTypeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");

    QTest::newRow("file") << "file" << 0 << "File";
    // Reading a type name ignores case, while writing one gives the title form, so "NAMESPACE"
    // comes back as "Namespace".
    QTest::newRow("title case in") << "Function" << 1 << "Function";
    QTest::newRow("upper case in") << "NAMESPACE" << 11 << "Namespace";
    QTest::newRow("two words") << "Debugger Expression" << 17 << "Debugger Expression";
    QTest::newRow("typedef") << "typedef" << 7 << "Typedef";
    QTest::newRow("import") << "import" << 16 << "Import";
}

void TestSmallTypes::indexTypeNames()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, title);

    QCOMPARE(int(IndexEntry::typeFromString(text)), type);
    QCOMPARE(IndexEntry::typeToString(IndexEntry::Type(type)), title);
    // The title form must be readable again, since the stream stores the type as this text.
    QCOMPARE(int(IndexEntry::typeFromString(title)), type);
    QCOMPARE(g_messages, QStringList());
}

void TestSmallTypes::unknownIndexTypeLogged()
{
    // An unrecognized name is not an error for the caller: it yields TypeUnknown and one message
    // that quotes the text.
    QCOMPARE(IndexEntry::typeFromString("gadget"), IndexEntry::TypeUnknown);
    QCOMPARE(g_messages.size(), 1);
    QVERIFY(g_messages.first().contains("Unknown type string:"));
    QVERIFY(g_messages.first().contains("gadget"));

    // "unknown" is a name of its own, and is reported too.
    QCOMPARE(IndexEntry::typeFromString("unknown"), IndexEntry::TypeUnknown);
    QCOMPARE(g_messages.size(), 2);
    QCOMPARE(IndexEntry::typeToString(IndexEntry::TypeUnknown), QString("Unknown"));
    // A number without a type gives an empty string, not "Unknown".
    QCOMPARE(IndexEntry::typeToString(IndexEntry::Type(19)), QString());
}

void TestSmallTypes::indexEntryStreamRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("type");

    QTest::newRow("function") << "/src/a.c"
                              << "solve" << 42 << 1;
    QTest::newRow("file entry") << "/src/a.c"
                                << "/src/a.c" << 0 << 0;
    QTest::newRow("expression") << "m.f90"
                                << "a(i, j)" << 7 << 17;
    // Characters outside ASCII in both strings must survive the stream unchanged.
    QTest::newRow("unicode") << "/s/\u00e9.py"
                             << "\u03bb" << 3 << 13;
}

void TestSmallTypes::indexEntryStreamRoundTrip()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, line);
    QFETCH(int, type);

    const IndexEntry entry = makeEntry(file, name, line, IndexEntry::Type(type));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << entry;
    }

    // Reads the bytes field by field to pin down the layout: file, name, a 32-bit line, then the
    // type as text. Entries that were saved stay readable when the enum is renumbered, but not
    // when a title is changed.
    QDataStream layout(bytes);
    QString f, n, t;
    qint32 l;
    layout >> f >> n >> l >> t;
    QCOMPARE(t, IndexEntry::typeToString(IndexEntry::Type(type)));

    QDataStream in(bytes);
    IndexEntry back;
    in >> back;
    // Reading past the end would set the status, so this shows that operator>> takes no more than
    // operator<< wrote.
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back.file, file);
    QCOMPARE(back.name, name);
    QCOMPARE(back.line, line);
    QCOMPARE(int(back.type), type);
    QCOMPARE(g_messages, QStringList());
}

void TestSmallTypes::indexEntryDebugForm()
{
    QCOMPARE(debugText(makeEntry("/a.c", "main", 3, IndexEntry::TypeFunction)),
             QString("IndexEntry(main,/a.c,3,Function)"));
    // An entry left at its defaults prints without any fields.
    QCOMPARE(debugText(IndexEntry()), QString("IndexEntry()"));
}

void TestSmallTypes::indexEntryTravelsInVariants()
{
    IndexEntry::registerMetaType();
    // The second call is deliberate: registering again must leave the type usable.
    IndexEntry::registerMetaType();
    QVERIFY(QMetaType::type("IndexEntry") != QMetaType::UnknownType);

    const IndexEntry entry = makeEntry("/a.c", "main", 3, IndexEntry::TypeFunction);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A variant finds the stream operators of a custom type through the meta-type system, so
        // this depends on the registration above and not just on operator<< being declared.
        out << QVariant::fromValue(entry);
    }
    QVariant back;
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(back.value<IndexEntry>().name, QString("main"));
    QCOMPARE(back.value<IndexEntry>().type, IndexEntry::TypeFunction);
}

QTEST_GUILESS_MAIN(TestSmallTypes)
#include "tst_smalltypes.moc"
