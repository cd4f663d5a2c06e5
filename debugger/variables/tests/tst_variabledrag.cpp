#include "debugger/variables/variabledrag.h"

#include <QDropEvent>
#include <QMimeData>
#include <QtTest>

#include <memory>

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
};

namespace {

std::unique_ptr<QMimeData> dataWith(const QString &format, const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, bytes);
    return data;
}

std::unique_ptr<QDropEvent> dropOf(const QMimeData *data, Qt::DropAction action)
{
    auto event = std::make_unique<QDropEvent>(QPointF(1, 1), Qt::CopyAction | Qt::MoveAction,
                                              data, Qt::LeftButton, Qt::NoModifier);
    event->setDropAction(action);
    return event;
}

} // namespace

void tst_VariableDrag::encodedDataEndsEveryLine()
{
    QCOMPARE(VariableDrag::encodedData(QStringList{QStringLiteral("a[i]"), QStringLiteral("*p")}),
             QByteArray("a[i]\n*p\n"));
    QCOMPARE(VariableDrag::encodedData(QStringLiteral("x")), QByteArray("x\n"));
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
    QCOMPARE(VariableDrag::canDecode(dataWith(format, "x\n").get()), decodes);
    QVERIFY(!VariableDrag::canDecode(static_cast<const QMimeData *>(nullptr)));
}

void tst_VariableDrag::decodeTakesTheFirstExpression()
{
    // Both text forms: the program's own is preferred.
    QMimeData data;
    data.setData(QStringLiteral("text/plain"), "plain\n");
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

QTEST_MAIN(tst_VariableDrag)
#include "tst_variabledrag.moc"
