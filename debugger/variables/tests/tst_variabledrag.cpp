/*
 * Checks that variable rows survive the way into MIME data and out again, by direct encoding, in a
 * drag object, in a drop event and over the clipboard. Records built by hand are encoded by
 * VariableDrag as text lines or binary records, then decoded and compared field by field. The
 * binary layout is also spelled out apart from the encoder, so an encoder and decoder that changed
 * together would still be noticed. Cut or malformed bytes must still yield the whole records that
 * precede the damage.
 */
#include "debugger/variables/variabledrag.h"

#include "debugger/variables/variablemodel.h"

#include "variabletree.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QtTest>

#include <memory>

// Qt Test runs these private slots in the order declared. A slot ending in _data is not a test of
// its own: it fills the table for the slot without the suffix, which then runs once per row.
class tst_VariableDrag : public QObject
{
    Q_OBJECT

private slots:
    void encodedDataEndsEveryLine();
    void decodedData_data();
    void decodedData();
    void canDecode_data();
    void canDecode();
    void decodeTakesTheFirstExpression();
    void decodeWithoutActionLeavesTheString();
    void foreignDropIsRefused();

    void binaryFormFollowsTheRecordLayout();
    void threeRowsGiveThreeLinesAndThreeRecords();
    void recordsSurviveTheRoundTrip();
    void dragCarriesAllThreeFormats();
    void clipboardCarriesTheRecords();
    void clipboardTextFromAnotherProgram();
    void truncatedRecordsAreLeftOut();
    void hostileBinaryDrops_data();
    void hostileBinaryDrops();
    void oversizedStringIsNotRead();
    void binaryOnlyDropGivesNoText();
    void rowsOfAPaneGiveTheirSettings();
};

namespace {

std::unique_ptr<QMimeData> dataWith(const QString &format, const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, bytes);
    return data;
}

// The event keeps a plain pointer to the MIME data and does not own it, so the data must outlive
// the event.
std::unique_ptr<QDropEvent> dropOf(const QMimeData *data, Qt::DropAction action)
{
    auto event = std::make_unique<QDropEvent>(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction,
                                              data, Qt::LeftButton, Qt::NoModifier);
    event->setDropAction(action);
    return event;
}

VariableDragData record(const QString &expression, const QString &type, LanguageTag language,
                        ViewMode mode, int vector)
{
    VariableDragData data;
    data.setExpression(expression);
    data.setOverrideType(type);
    data.setOverrideLanguage(language);
    data.setViewMode(mode);
    data.setVectorElementCount(vector);
    return data;
}

// Builds a new list per call, so a test can compare decoded records with an untouched copy. The
// types are filled, null and empty in turn, a distinction the binary form has to keep, and the
// last vector count is negative.
QList<VariableDragData> threeRecords()
{
    return {record(QStringLiteral("a[i]"), QStringLiteral("long"), LanguageC, ViewModeHexadecimal, 0),
            record(QStringLiteral("*p"), QString(), LanguageAuto, ViewModeDefault, 10),
            record(QStringLiteral("x % y"), QStringLiteral(""), LanguageFortran, ViewModeAddress, -3)};
}

// Big-endian is the default byte order of QDataStream: be32(8) is 00 00 00 08. The array may start
// uninitialised because qToBigEndian fills its four bytes.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A string as a Qt data stream writes it, spelled out.
QByteArray streamedString(const QString &text)
{
    // A null string is a count of 0xFFFFFFFF with nothing behind it, while an empty one falls
    // through to a count of 0. This keeps the null type of the second record apart from the empty
    // type of the third.
    if (text.isNull())
        return be32(0xFFFFFFFF);
    // The count is in bytes, not characters: "*p" has two UTF-16 units and gives 4.
    QByteArray bytes = be32(quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// A record is two strings and three 32-bit integers with no length of its own, so the next record
// is found by reading this one to its end. The casts carry negative values as two's complement: -3
// becomes FFFFFFFD.
QByteArray streamedRecord(const VariableDragData &data)
{
    return streamedString(data.expression()) + streamedString(data.overrideType())
            + be32(quint32(data.overrideLanguage())) + be32(quint32(data.viewMode()))
            + be32(quint32(data.vectorElementCount()));
}

// A failing QCOMPARE returns from this helper, not from the calling test, which goes on with the
// failure recorded. The sizes are compared first so that at(i) stays in range for both lists.
void compareRecords(const QList<VariableDragData> &actual, const QList<VariableDragData> &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual.at(i).expression(), expected.at(i).expression());
        // QString treats null and empty as equal, so the comparison above cannot tell them apart
        // and the null flag needs its own check.
        QCOMPARE(actual.at(i).expression().isNull(), expected.at(i).expression().isNull());
        QCOMPARE(actual.at(i).overrideType(), expected.at(i).overrideType());
        QCOMPARE(actual.at(i).overrideType().isNull(), expected.at(i).overrideType().isNull());
        QCOMPARE(actual.at(i).overrideLanguage(), expected.at(i).overrideLanguage());
        QCOMPARE(actual.at(i).viewMode(), expected.at(i).viewMode());
        QCOMPARE(actual.at(i).vectorElementCount(), expected.at(i).vectorElementCount());
    }
}

} // namespace

void tst_VariableDrag::encodedDataEndsEveryLine()
{
    QCOMPARE(VariableDrag::encodedData(QStringList{QStringLiteral("a[i]"), QStringLiteral("*p")}),
             QByteArray("a[i]\n*p\n"));
    QCOMPARE(VariableDrag::encodedData(QStringLiteral("x")), QByteArray("x\n"));
    // The order counts here. The extra parentheses stop the preprocessor from splitting the braced
    // list at its commas.
    QCOMPARE(VariableDrag::mimeTypes(),
             (QStringList{QStringLiteral("text/plain"), QStringLiteral("application/vnd.text.variable"),
                          QStringLiteral("application/vnd.persistentdata.variable")}));
}

void tst_VariableDrag::decodedData_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expressions");
    QTest::newRow("line feeds") << "text/plain" << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("carriage returns") << "text/plain" << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty line inside")
            << "application/vnd.text.variable" << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
    QTest::newRow("no bytes") << "text/plain" << QByteArray() << QStringList{};
    // The length 6 is given because the literal holds zero bytes, at which the constructor without
    // a length would stop. The text decoder must not take the binary form for an expression.
    QTest::newRow("only the binary form")
            << "application/vnd.persistentdata.variable" << QByteArray("\0\0\0\2\0x", 6)
            << QStringList{};
}

void tst_VariableDrag::decodedData()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expressions);
    QCOMPARE(VariableDrag::decodedData(dataWith(format, bytes).get()), expressions);
}

void tst_VariableDrag::canDecode_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("variable") << "application/vnd.text.variable" << true;
    QTest::newRow("plain text") << "text/plain" << true;
    QTest::newRow("persistent data") << "application/vnd.persistentdata.variable" << true;
    QTest::newRow("file list") << "text/uri-list" << false;
    QTest::newRow("process list") << "text/vnd.kiv-process-list" << false;
}

void tst_VariableDrag::canDecode()
{
    QFETCH(QString, format);
    QFETCH(bool, decodes);
    // The rows carry the same bytes, which are no whole binary record, so the answer depends on
    // the format name and not on the contents.
    QCOMPARE(VariableDrag::canDecode(dataWith(format, "x\n").get()), decodes);
    QVERIFY(!VariableDrag::canDecode(static_cast<const QMimeData *>(nullptr)));
}

void tst_VariableDrag::decodeTakesTheFirstExpression()
{
    // Both text forms: the program's own is preferred.
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), "plain\n");
    // The two formats hold different text, which shows which one was read. The second line must be
    // dropped, since the target takes one expression.
    data.setData(VariableDrag::VariableMimeType, "arr[3]\nother\n");
    auto event = dropOf(&data, Qt::CopyAction);
    QString expression = QStringLiteral("old");
    QVERIFY(VariableDrag::decode(event.get(), expression));
    QCOMPARE(expression, QStringLiteral("arr[3]"));
}

void tst_VariableDrag::decodeWithoutActionLeavesTheString()
{
    auto data = dataWith(QStringLiteral("text/plain"), "x\n");
    auto event = dropOf(data.get(), Qt::IgnoreAction);
    QString expression = QStringLiteral("old");
    // The result says that the format is understood, not that the string was set: with
    // IgnoreAction it is true and the old text stays.
    QVERIFY(VariableDrag::decode(event.get(), expression));
    QCOMPARE(expression, QStringLiteral("old"));
}

void tst_VariableDrag::foreignDropIsRefused()
{
    auto data = dataWith(QStringLiteral("text/uri-list"), "file:///etc/passwd\n");
    auto event = dropOf(data.get(), Qt::CopyAction);
    QStringList expressions{QStringLiteral("kept")};
    QVERIFY(!VariableDrag::decode(event.get(), expressions));
    QCOMPARE(expressions, QStringList{QStringLiteral("kept")});
}

void tst_VariableDrag::binaryFormFollowsTheRecordLayout()
{
    const QList<VariableDragData> records = threeRecords();
    QByteArray expected;
    for (const VariableDragData &data : records)
        expected += streamedRecord(data);
    // Records follow each other with no count in front, so the expected bytes are a plain
    // concatenation and an empty list gives no bytes at all.
    QCOMPARE(VariableDrag::encodedData(records), expected);

    // The second record's null type and default view mode, byte by byte.
    const QByteArray second = streamedRecord(records.at(1));
    // Ties the helper to fixed bytes: a count of 4, the two units of *p, the null marker, 0 for
    // LanguageAuto, -1 for ViewModeDefault and 10 for the vector count. Renumbering either enum
    // value would fail here.
    QCOMPARE(second.toHex(),
             QByteArray("00000004" "002a0070" "ffffffff" "00000000" "ffffffff" "0000000a"));
    QCOMPARE(VariableDrag::encodedData(QList<VariableDragData>{records.at(1)}), second);
    QCOMPARE(VariableDrag::encodedData(QList<VariableDragData>{}), QByteArray());
}

void tst_VariableDrag::threeRowsGiveThreeLinesAndThreeRecords()
{
    const VariableDrag drag(threeRecords());
    QCOMPARE(drag.formats(), VariableDrag::mimeTypes());
    const QByteArray lines("a[i]\n*p\nx % y\n");
    QCOMPARE(drag.data(QStringLiteral("text/plain")), lines);
    QCOMPARE(drag.data(VariableDrag::VariableMimeType), lines);
    QCOMPARE(drag.data(VariableDrag::VariableMimeTypePersistentData),
             VariableDrag::encodedData(threeRecords()));
    QCOMPARE(VariableDrag::decodedData(&drag),
             (QStringList{QStringLiteral("a[i]"), QStringLiteral("*p"), QStringLiteral("x % y")}));
    compareRecords(VariableDrag::decodedVariableDragData(&drag), threeRecords());
}

void tst_VariableDrag::recordsSurviveTheRoundTrip()
{
    QList<VariableDragData> records = threeRecords();
    records.append(record(QString(), QString(), LanguageUnknown, ViewModeRaw, 1000000000));
    // A line feed does no harm in the binary form, where a byte count and not a line ending closes
    // the string.
    records.append(record(QStringLiteral("line\nbreak \u00e9\u4e2d"), QStringLiteral("char *"),
                          LanguagePython, ViewModeBinary, 2));
    QMimeData data;
    data.setData(VariableDrag::VariableMimeTypePersistentData, VariableDrag::encodedData(records));
    compareRecords(VariableDrag::decodedVariableDragData(&data), records);
    // In the text form, only the line feed splits an expression in two.
    const VariableDrag split(records.mid(4));
    QCOMPARE(VariableDrag::decodedData(&split),
             (QStringList{QStringLiteral("line"), QStringLiteral("break \u00e9\u4e2d")}));
}

void tst_VariableDrag::dragCarriesAllThreeFormats()
{
    QWidget source;
    auto *drag = new QDrag(&source);
    // QDrag takes over the MIME data and is itself a child of the source widget, so nothing is
    // deleted by hand. The drag is never started; its data is read directly.
    drag->setMimeData(new VariableDrag(threeRecords()));
    const QMimeData *carried = drag->mimeData();
    QVERIFY(carried);
    QVERIFY(VariableDrag::canDecode(carried));
    QCOMPARE(carried->text(), QStringLiteral("a[i]\n*p\nx % y\n"));
    compareRecords(VariableDrag::decodedVariableDragData(carried), threeRecords());

    // Dropped on a target that takes one expression.
    auto event = dropOf(carried, Qt::CopyAction);
    QString expression;
    QVERIFY(VariableDrag::decode(event.get(), expression));
    QCOMPARE(expression, QStringLiteral("a[i]"));
}

void tst_VariableDrag::clipboardCarriesTheRecords()
{
    QClipboard *clipboard = QApplication::clipboard();
    // The clipboard takes ownership of the object. The pointer from mimeData() belongs to it too
    // and must not be used after clear(), which keeps these records from the tests that follow.
    clipboard->setMimeData(new VariableDrag(threeRecords()));
    const QMimeData *pasted = clipboard->mimeData();
    QVERIFY(pasted);
    QCOMPARE(clipboard->text(), QStringLiteral("a[i]\n*p\nx % y\n"));
    QCOMPARE(VariableDrag::decodedData(pasted).size(), 3);
    compareRecords(VariableDrag::decodedVariableDragData(pasted), threeRecords());
    clipboard->clear();
}

void tst_VariableDrag::clipboardTextFromAnotherProgram()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("first\r\nsecond[2]\r\n\r\nlast"));
    const QMimeData *pasted = clipboard->mimeData();
    QVERIFY(VariableDrag::canDecode(pasted));
    QCOMPARE(VariableDrag::decodedData(pasted),
             (QStringList{QStringLiteral("first"), QStringLiteral("second[2]"), QString(""),
                          QStringLiteral("last")}));
    QVERIFY(VariableDrag::decodedVariableDragData(pasted).isEmpty());

    auto event = dropOf(pasted, Qt::CopyAction);
    QString expression;
    QVERIFY(VariableDrag::decode(event.get(), expression));
    QCOMPARE(expression, QStringLiteral("first"));
    clipboard->clear();
}

void tst_VariableDrag::truncatedRecordsAreLeftOut()
{
    const QList<VariableDragData> records = threeRecords();
    const QByteArray whole = VariableDrag::encodedData(records);
    // The boundaries come from the layout spelled out above: the records take 36, 24 and 30 bytes,
    // so a cut at 59 keeps one record and a cut at 60 keeps two.
    const int firstEnd = streamedRecord(records.at(0)).size();
    const int secondEnd = firstEnd + streamedRecord(records.at(1)).size();
    // Every cut gives exactly the records that lie wholly before it.
    for (int cut = 0; cut < whole.size(); ++cut) {
        QMimeData data;
        data.setData(VariableDrag::VariableMimeTypePersistentData, whole.left(cut));
        const int expected = cut < firstEnd ? 0 : cut < secondEnd ? 1 : 2;
        // A cut on a record boundary looks like a shorter but complete list, so no warning is
        // expected there. Elsewhere one must come, because an announced message that does not
        // arrive fails the test.
        if (cut != 0 && cut != firstEnd && cut != secondEnd)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cut short")));
        const QList<VariableDragData> decoded = VariableDrag::decodedVariableDragData(&data);
        QVERIFY2(decoded.size() == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        compareRecords(decoded, records.mid(0, expected));
    }
}

void tst_VariableDrag::hostileBinaryDrops_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records");
    const QByteArray good = streamedRecord(record(QStringLiteral("ok"), QString(), LanguageC,
                                                  ViewModeFloat, 0));
    QTest::newRow("huge expression count") << be32(0x7FFFFFFE) + QByteArray("\0a\0b") << 0;
    QTest::newRow("huge type count after a record")
            << good + streamedString(QStringLiteral("e")) + be32(0xFFFFFFF0) << 1;
    // An odd count cannot be UTF-16 text. The good record behind it is not looked for, as its
    // start is no longer known.
    QTest::newRow("odd byte count") << be32(3) + QByteArray("\0a\0", 3) + good << 0;
    QTest::newRow("a lone byte") << QByteArray("\x01", 1) << 0;
    // The first four characters are read as a count, 0x615B695D, with just four bytes left behind
    // it.
    QTest::newRow("text in the binary format") << QByteArray("a[i]\n*p\n") << 0;
    QTest::newRow("two whole records and a stray count") << good + good + be32(8) << 2;
}

void tst_VariableDrag::hostileBinaryDrops()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QMimeData data;
    data.setData(VariableDrag::VariableMimeTypePersistentData, bytes);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cut short")));
    const QList<VariableDragData> decoded = VariableDrag::decodedVariableDragData(&data);
    QCOMPARE(decoded.size(), records);
    for (const VariableDragData &variable : decoded)
        QCOMPARE(variable.expression(), QStringLiteral("ok"));
}

void tst_VariableDrag::oversizedStringIsNotRead()
{
    // The count is left on the stream: no string of that size was made.
    const QByteArray bytes = be32(0x40000000) + QByteArray(64, 'x');
    QDataStream stream(bytes);
    VariableDragData data = record(QStringLiteral("kept"), QStringLiteral("int"), LanguageC,
                                   ViewModeOctal, 4);
    stream >> data;
    // The stream announces 0x40000000 bytes, 1 GiB, but holds 64. Position 0 means that not even
    // the four bytes of the count were consumed, and the record must keep its former fields.
    QCOMPARE(stream.status(), QDataStream::ReadPastEnd);
    QCOMPARE(stream.device()->pos(), qint64(0));
    compareRecords({data}, {record(QStringLiteral("kept"), QStringLiteral("int"), LanguageC,
                                   ViewModeOctal, 4)});
}

void tst_VariableDrag::binaryOnlyDropGivesNoText()
{
    QMimeData data;
    data.setData(VariableDrag::VariableMimeTypePersistentData, VariableDrag::encodedData(threeRecords()));
    auto event = dropOf(&data, Qt::CopyAction);
    QStringList expressions{QStringLiteral("old")};
    // Both calls succeed because the format is accepted, but no text comes out of it. A list is
    // replaced by the empty result, while a single string has no first expression to take and
    // keeps its value.
    QVERIFY(VariableDrag::decode(event.get(), expressions));
    QVERIFY(expressions.isEmpty());
    QString expression = QStringLiteral("old");
    QVERIFY(VariableDrag::decode(event.get(), expression));
    QCOMPARE(expression, QStringLiteral("old"));
}

void tst_VariableDrag::rowsOfAPaneGiveTheirSettings()
{
    VariableModel model;
    model.populate(variabletree::answer(QStringLiteral("s{x=1,y=2},n=7")));
    // The rows are s with the members x and y, then n, so index(1, 0, s) is y and index(1, 0) is
    // n. Settings on different rows show which of them reach another row.
    const QModelIndex s = model.index(0, 0);
    const QModelIndex y = model.index(1, 0, s);
    const QModelIndex n = model.index(1, 0);
    model.setOverrideLanguage(s, LanguageCxx);
    model.setOverrideType(y, QStringLiteral("long"));
    model.setViewMode(y, ViewModeHexadecimal);
    model.setVectorElementCount(n, 4);

    QList<VariableDragData> rows;
    for (const QModelIndex &index : {s, y, n})
        rows.append(VariableDragData(model.variableItem(index)));
    // The plain expression: no cast, no format, whatever the settings.
    QCOMPARE(rows.at(1).expression(), QStringLiteral("s.y"));
    QCOMPARE(rows.at(1).expression(), model.variableItem(y).expression());
    QCOMPARE(rows.at(0).overrideLanguage(), LanguageCxx);
    // The member takes its language from the structure it belongs to.
    QCOMPARE(rows.at(1).overrideLanguage(), LanguageCxx);
    QCOMPARE(rows.at(1).overrideType(), QStringLiteral("long"));
    QCOMPARE(rows.at(1).viewMode(), ViewModeHexadecimal);
    QCOMPARE(rows.at(2).vectorElementCount(), 4);
    QCOMPARE(rows.at(2).viewMode(), ViewModeDefault);

    const VariableDrag drag(rows);
    QCOMPARE(VariableDrag::decodedData(&drag),
             (QStringList{rows.at(0).expression(), rows.at(1).expression(), rows.at(2).expression()}));
    compareRecords(VariableDrag::decodedVariableDragData(&drag), rows);
}

// QTEST_MAIN supplies main() with a QApplication, which the widget, drag and clipboard tests need.
// The moc include follows because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_VariableDrag)
#include "tst_variabledrag.moc"
