/*
 * Checks how a Position is built, shown as text, classified by its names, stored and passed on.
 * Table-driven tests pair a _data slot with the slot of the same name, which builds or fetches a
 * position for each row. Positions compare their strings by storage in the interning test, so
 * detached() supplies copies that cannot share by accident. For the debug output, recordMessage()
 * stands in as message handler and collects the text in g_messages.
 */
#include "common/utils/position.h"

#include <QtTest>

namespace {

// Global because a Qt message handler is a plain function and gets no pointer to the test object.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages.append(text);
}

// A copy that shares no data with the original.
QString detached(const QString &text)
{
    // This constructor copies the characters, whereas an ordinary QString copy would share them
    // and make the pointer checks pass without interning.
    return QString(text.constData(), text.size());
}

} // namespace

class TestPosition : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void displayName_data();
    void displayName();
    void isDmalloc_data();
    void isDmalloc();
    void isFabricatedPython_data();
    void isFabricatedPython();
    void namesAreInterned();
    void debugForm();
    void travelsInVariants();
};

void TestPosition::defaults()
{
    const Position position;
    QVERIFY(position.function.isEmpty());
    QVERIFY(position.file.isEmpty());
    // Line and column use -1 for unknown, while a missing address is 0.
    QCOMPARE(position.line, -1);
    QCOMPARE(position.column, -1);
    QCOMPARE(position.address, 0ULL);

    const Position withFile(QString("/src/a.c"), 4, 2);
    QCOMPARE(withFile.file.toString(), QString("/src/a.c"));
    QCOMPARE(withFile.line, 4);
    QCOMPARE(withFile.column, 2);
    QCOMPARE(withFile.address, 0ULL);
    QVERIFY(withFile.function.isEmpty());
}

void TestPosition::displayName_data()
{
    QTest::addColumn<Position>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("withAddress");

    QTest::newRow("default") << Position() << "<unknown stack frame>"
                             << "<unknown stack frame>";
    QTest::newRow("file, line 0") << Position(QString("/src/a.c"), 0, -1) << "(a.c)"
                                  << "(a.c)";
    QTest::newRow("file and line") << Position(QString("/src/a.c"), 7, -1) << "(a.c:7)"
                                   << "(a.c:7)";
    // A single string is taken as the function, not as the file.
    QTest::newRow("function") << Position(QString("main")) << "main"
                              << "main";
    // Only the last part of the path is shown. The column never appears, and address 0 adds
    // nothing even to the long form.
    QTest::newRow("all") << Position("main", QString("src/solver.c"), 42, 3, 0)
                         << "main (solver.c:42)"
                         << "main (solver.c:42)";
    QTest::newRow("negative line")
        << Position("main", QString("solver.c"), -1, 3, 0) << "main (solver.c)"
        << "main (solver.c)";
    // 255 is ff in hexadecimal, padded with zeros to 16 digits.
    QTest::newRow("address") << Position("f", PathString("/a/b.f90"), 9, 1, 255) << "f (b.f90:9)"
                             << "f (b.f90:9) at 0x00000000000000ff";
    // This value does not fit a signed 64-bit number, so the address must be formatted as
    // unsigned.
    QTest::newRow("largest address")
        << Position("f", QString(), 0, -1, 0xfedcba9876543210ULL) << "f"
        << "f at 0xfedcba9876543210";
    // An address alone does not name a frame: the placeholder stays and the address, 16 or
    // hexadecimal 10, follows it.
    QTest::newRow("address only") << Position(QString(), QString(), 0, -1, 16)
                                  << "<unknown stack frame>"
                                  << "<unknown stack frame> at 0x0000000000000010";
}

void TestPosition::displayName()
{
    QFETCH(Position, position);
    QFETCH(QString, name);
    QFETCH(QString, withAddress);
    QCOMPARE(position.displayName(), name);
    QCOMPARE(position.displayNameWithAddress(), withAddress);
}

void TestPosition::isDmalloc_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dmalloc");

    // The word must begin the function name, with at most a leading underscore as in the next row;
    // further inside it does not count.
    QTest::newRow("prefix inside") << "my_dmalloc"
                                   << "" << false;
    QTest::newRow("underscore prefix") << "_dmalloc_free"
                                       << "" << true;
    QTest::newRow("prefix") << "dmalloc_verify"
                            << "/x/y.c" << true;
    QTest::newRow("case matters") << "Dmalloc"
                                  << "" << false;
    // The file name alone is enough, even without a function.
    QTest::newRow("allocator file") << ""
                                    << "/x/malloc.c" << true;
    QTest::newRow("bare allocator file") << "free"
                                         << "malloc.c" << true;
    // The whole file name has to match, so malloc.cpp fails although it starts with malloc.c.
    QTest::newRow("other file") << "free"
                                << "/x/malloc.cpp" << false;
    QTest::newRow("nothing") << ""
                             << "" << false;
}

void TestPosition::isDmalloc()
{
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(bool, dmalloc);
    QCOMPARE(Position(function, file, 1, -1, 0).isDmalloc(), dmalloc);
}

void TestPosition::isFabricatedPython_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("fabricated");

    QTest::newRow("mark") << "foo [PYTHON_FRAME]" << true;
    // The mark is matched with its case.
    QTest::newRow("lower case") << "[python_frame]" << false;
    QTest::newRow("plain") << "PyEval_EvalFrame" << false;
}

void TestPosition::isFabricatedPython()
{
    QFETCH(QString, function);
    QFETCH(bool, fabricated);
    QCOMPARE(Position(function).isFabricatedPython(), fabricated);
}

void TestPosition::namesAreInterned()
{
    const QString function = "solve_linear_system";
    const QString file = "/home/user/src/solver.c";
    const Position a(detached(function), detached(file), 1, -1, 0);
    const Position b(detached(function), detached(file), 2, -1, 0);
    QCOMPARE(a.function, function);
    // Equal pointers from separately copied strings mean that both positions use one stored copy.
    QCOMPARE(a.function.constData(), b.function.constData());
    QCOMPARE(a.file.toString().constData(), b.file.toString().constData());

    // A path given as a path string is shared as it comes.
    const PathString path(detached(file));
    const Position c(path, 3, -1);
    // The same text is already interned by the positions above, yet the pointer is the caller's
    // own: no lookup takes place for a PathString.
    QCOMPARE(c.file.toString().constData(), path.toString().constData());
}

void TestPosition::debugForm()
{
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    g_messages.clear();
    // The temporary QDebug sends its text when the statement ends, so the message is recorded
    // before the old handler returns.
    qDebug() << Position("main", QString("/src/a.c"), 3, 2, 16);
    // Restored before the comparison, so that a failure report is not swallowed by the recorder.
    qInstallMessageHandler(previous);
    // Unlike the display name, this form gives the full path, the column and a decimal address.
    QCOMPARE(g_messages,
             QStringList {"Position (function = main, file name = /src/a.c, line number = 3, "
                          "address = 16, column number = 2)"});
}

void TestPosition::travelsInVariants()
{
    const Position position("main", QString("/src/a.c"), 3, 2, 16);
    const QVariant variant = QVariant::fromValue(position);
    QCOMPARE(variant.value<Position>().displayNameWithAddress(), position.displayNameWithAddress());
    // Lookup by name works only for types registered at run time, which a successful fromValue()
    // alone would not show for the list.
    QVERIFY(QMetaType::type("Position") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<Position>") != QMetaType::UnknownType);
}

QTEST_GUILESS_MAIN(TestPosition)
#include "tst_position.moc"
