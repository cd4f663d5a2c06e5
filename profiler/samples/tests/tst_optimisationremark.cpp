/*
 * Checks how an optimisation remark becomes names, image tags, HTML, rich text, debug text and
 * binary data, and how a map of remarks survives a trip through QDataStream. The helpers remark(),
 * at() and written() build the inputs, so the tests differ mainly in the message parts they pass.
 * Expected results are literal strings and byte positions, so a change to the markup or the stream
 * layout has to be repeated here. The tests share no state, and their order does not matter.
 */
#include "profiler/samples/optimisationremark.h"

#include <QtTest>

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class tst_OptimisationRemark : public QObject
{
    Q_OBJECT

private slots:
    void kindNames_data();
    void kindNames();
    void undefinedHasNullName();
    void remarkTypes();
    void images();
    void newRemark();
    void messageHtml_data();
    void messageHtml();
    void richTextEscapes();
    void textForms();
    void streamRoundTrip();
    void mapKeepsRunOrder();
    void damagedStreams_data();
    void damagedStreams();
    void variants();
};

namespace {

// The fixed location does more than fill the field: damagedStreams_data() counts the seven
// characters of "src/a.c" to find the byte it overwrites. A file name of another length would move
// that byte.
OptimisationRemark remark(RemarkKind kind, const QVariantList &message)
{
    OptimisationRemark r;
    r.kind = kind;
    r.location = Location {QStringLiteral("src/a.c"), 12, 3};
    r.message = message;
    r.passes = {QStringLiteral("loop-vectorize"), QStringLiteral("inline")};
    r.identifiers = {QStringLiteral("i")};
    return r;
}

QVariant at(const QString &file, int line, int column)
{
    return QVariant::fromValue(Location {file, line, column});
}

// Keeps the default QDataStream byte order, which is big-endian. The damaged rows rely on it when
// they treat the first byte of a count as its highest one.
QByteArray written(const OptimisationRemarksMap &map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << map;
    return bytes;
}

} // namespace

void tst_OptimisationRemark::kindNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RemarkKind>("kind");

    QTest::newRow("Failed") << "Failed" << RemarkKind::Failed;
    QTest::newRow("Success") << "Success" << RemarkKind::Success;
    QTest::newRow("Information") << "Information" << RemarkKind::Information;
    QTest::newRow("lower case") << "failed" << RemarkKind::Undefined;
    QTest::newRow("leading space") << " Failed" << RemarkKind::Undefined;
    QTest::newRow("empty") << "" << RemarkKind::Undefined;
    QTest::newRow("null") << QString() << RemarkKind::Undefined;
}

void tst_OptimisationRemark::kindNames()
{
    QFETCH(QString, text);
    QFETCH(RemarkKind, kind);
    QCOMPARE(OptimisationRemark::stringToRemarkKind(text), kind);
    // Several texts map to Undefined, which has no name to convert back to, so the reverse
    // direction is checked for the three real kinds only.
    if (kind != RemarkKind::Undefined)
        QCOMPARE(OptimisationRemark::remarkKindToString(kind), text);
}

void tst_OptimisationRemark::undefinedHasNullName()
{
    QVERIFY(OptimisationRemark::remarkKindToString(RemarkKind::Undefined).isNull());
    QVERIFY(OptimisationRemark::remarkKindToString(static_cast<RemarkKind>(42)).isNull());
}

void tst_OptimisationRemark::remarkTypes()
{
    const QVector<RemarkKind> expected {RemarkKind::Failed, RemarkKind::Success,
                                        RemarkKind::Information};
    QCOMPARE(OptimisationRemark::remarkTypes(), expected);
}

void tst_OptimisationRemark::images()
{
    // Resources in a static library are not registered by themselves. Without this call the file
    // checks at the end could fail although the image tags are right.
    Q_INIT_RESOURCE(remarks);
    QCOMPARE(OptimisationRemark::remarkKindToImage(RemarkKind::Failed),
             QStringLiteral("<img src=':/no.png'>"));
    QCOMPARE(OptimisationRemark::remarkKindToImage(RemarkKind::Success),
             QStringLiteral("<img src=':/ok.png'>"));
    QCOMPARE(OptimisationRemark::remarkKindToImage(RemarkKind::Information),
             QStringLiteral("<img src=':/info.png'>"));
    QVERIFY(OptimisationRemark::remarkKindToImage(RemarkKind::Undefined).isEmpty());
    QVERIFY(OptimisationRemark::remarkKindToImage(static_cast<RemarkKind>(-1)).isEmpty());
    for (const char *file : {":/no.png", ":/ok.png", ":/info.png"})
        QVERIFY2(QFile::exists(QString::fromLatin1(file)), file);
}

void tst_OptimisationRemark::newRemark()
{
    const OptimisationRemark r;
    QCOMPARE(r.kind, RemarkKind::Undefined);
    QVERIFY(r.location.file.isEmpty());
    QCOMPARE(r.location.line, -1);
    QCOMPARE(r.location.column, -1);
    QVERIFY(r.message.isEmpty() && r.passes.isEmpty() && r.identifiers.isEmpty());
    // The lookup is by string, so it succeeds only if the type was registered under exactly this
    // spelling.
    QVERIFY(QMetaType::type("Location") != QMetaType::UnknownType);
    QCOMPARE(QMetaType::type("RemarkKind"), qMetaTypeId<RemarkKind>());
    QVERIFY(QMetaType::type("OptimisationRemarksMap") != QMetaType::UnknownType);
}

void tst_OptimisationRemark::messageHtml_data()
{
    QTest::addColumn<QVariantList>("message");
    QTest::addColumn<QString>("html");

    QTest::newRow("line 0") << QVariantList {"see", at("p", 0, -1)}
                            << "see <a href=\"p:0:0\">p</a>";
    QTest::newRow("line 7") << QVariantList {at("a.c", 7, 2), ", here"}
                            << "<a href=\"a.c:7:2\">a.c:7</a>, here";
    QTest::newRow("white space collapses")
        << QVariantList {"  loop \n\n  not", "\tvectorized ,  why  "} << "loop not vectorized, why";
    QTest::newRow("quote closes up") << QVariantList {"call to", at("f.c", 3, 1), "' inlined"}
                                     << "call to <a href=\"f.c:3:1\">f.c:3</a>' inlined";
    QTest::newRow("no escaping") << QVariantList {"std::vector<int> & co"}
                                 << "std::vector<int> & co";
    // Text parts are joined with no space between them, so "cost" and 42 give "cost42".
    QTest::newRow("numbers are text") << QVariantList {"cost", 42} << "cost42";
}

void tst_OptimisationRemark::messageHtml()
{
    QFETCH(QVariantList, message);
    QFETCH(QString, html);
    QCOMPARE(remark(RemarkKind::Failed, message).messageHtml(), html);
}

void tst_OptimisationRemark::richTextEscapes()
{
    const OptimisationRemark r
        = remark(RemarkKind::Information, {"std::vector<int> & co in", at("x<y>\"z.c", 4, 1)});
    // The double quote is escaped inside the href, where it would end the attribute, but stays
    // plain in the link text.
    QCOMPARE(r.messageRichText(),
             QStringLiteral("std::vector&lt;int&gt; &amp; co in <a "
                            "href=\"x&lt;y&gt;&quot;z.c:4:1\">x&lt;y&gt;\"z.c:4</a>"));
    // Well-formed markup whose text is the message as written.
    QXmlStreamReader reader("<p>" + r.messageRichText() + "</p>");
    QString shown;
    // atEnd() also becomes true after a parse error, so the loop cannot hang on bad markup, but
    // hasError() must be checked afterwards.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters)
            shown += reader.text();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(shown, QStringLiteral("std::vector<int> & co in x<y>\"z.c:4"));
}

void tst_OptimisationRemark::textForms()
{
    QString text;
    QDebug(&text) << RemarkKind::Success;
    QCOMPARE(text, QStringLiteral("\"Success\" "));
    QStringList list;
    list << RemarkKind::Failed << RemarkKind::Information;
    QCOMPARE(list, QStringList({"Failed", "Information"}));
}

void tst_OptimisationRemark::streamRoundTrip()
{
    const OptimisationRemark r = remark(RemarkKind::Success, {"in", at("b.c", 9, 4), "done"});
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << r;
    }
    QDataStream in(bytes);
    OptimisationRemark back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, r);
    QCOMPARE(back.message.at(1).value<Location>(), (Location {"b.c", 9, 4}));
}

void tst_OptimisationRemark::mapKeepsRunOrder()
{
    OptimisationRemarksMap map;
    // Entries with equal keys are listed newest first, so inserting them again in stream order
    // could reverse them. Four remarks under one key make such a reversal visible.
    for (int i = 0; i < 4; ++i)
        map.insert(7, remark(RemarkKind::Information, {QStringLiteral("seven %1").arg(i)}));
    map.insert(3, remark(RemarkKind::Failed, {"three"}));
    QDataStream in(written(map));
    OptimisationRemarksMap back;
    // A leftover entry shows that reading replaces the content of the map instead of adding to it.
    back.insert(99, OptimisationRemark());
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back.size(), 5);
    QVERIFY(!back.contains(99));
    QCOMPARE(back.values(7), map.values(7));
    QCOMPARE(back.values(3), map.values(3));
}

void tst_OptimisationRemark::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");

    OptimisationRemarksMap map;
    map.insert(1, remark(RemarkKind::Failed, {"a", at("x.c", 1, 1)}));
    map.insert(2, remark(RemarkKind::Success, {"b"}));
    const QByteArray good = written(map);
    QTest::newRow("cut in the last entry") << good.left(good.size() - 3);
    QTest::newRow("cut after the count") << good.left(4);
    QByteArray huge = good;
    // The count of 2 becomes 0x7f000002, far more entries than the remaining bytes can hold.
    huge[0] = char(0x7f);
    QTest::newRow("count past the bytes") << huge;
    QByteArray parts = written(OptimisationRemarksMap {{1, remark(RemarkKind::Failed, {})}});
    // The message count of the only remark, after count, key, kind and location.
    const int at = 4 + 4 + 4 + 4 + 2 * 7 + 4 + 4;
    parts[at] = char(0x7f);
    QTest::newRow("part count past the bytes") << parts;
}

void tst_OptimisationRemark::damagedStreams()
{
    QFETCH(QByteArray, bytes);
    QDataStream in(bytes);
    OptimisationRemarksMap back;
    // The old entry must go even when reading fails, so a caller never sees stale or half-read
    // remarks.
    back.insert(5, OptimisationRemark());
    in >> back;
    QVERIFY(in.status() != QDataStream::Ok);
    QVERIFY(back.isEmpty());
}

void tst_OptimisationRemark::variants()
{
    const OptimisationRemark r = remark(RemarkKind::Failed, {"v"});
    const QVariant v = QVariant::fromValue(r);
    QCOMPARE(QString::fromLatin1(v.typeName()), QStringLiteral("OptimisationRemark"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A QVariant stores a custom type by name and needs its stream operators registered, which
        // a plain remark written directly does not.
        out << v;
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    QCOMPARE(back.value<OptimisationRemark>(), r);
}

// The guiless main creates only a QCoreApplication, so no display is needed. The moc output is
// included below because the QObject class is defined in a source file.
QTEST_GUILESS_MAIN(tst_OptimisationRemark)
#include "tst_optimisationremark.moc"
