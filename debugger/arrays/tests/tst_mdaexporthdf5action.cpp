/*
 * Sends base64 runs of ints through the HDF5 export and reads the result back with the HDF5 C API.
 * A case opens the file, sets the element type, executes one or more answers and deletes the
 * action, which must come before reading. Runs that do not fit make the action fail for good and
 * take the file with them. Refused types and failing runs raise message boxes, whose answers are
 * arranged beforehand.
 */
#include "common/protocol/arrayresponse.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdaexporthdf5action.h"
#include "debugger/arrays/mdarrayactor.h"

#include <QTemporaryDir>
#include <QtTest>

#include <hdf5.h>

// The HDF5 export: one dataset named after the expression, in the memory
// order of the array, and no file at all when a run cannot be written.
class TestMDAExportHDF5Action : public QObject
{
    Q_OBJECT
private slots:
    void datasetNames_data();
    void datasetNames();
    void fortranArrayKeepsItsMemoryOrder();
    void runsInPiecesFillTheirPositions();
    void badRunsRemoveTheFile_data();
    void badRunsRemoveTheFile();
    void unwritablePathCannotBeOpened();
    void typesThatAreNotBasicAreRefused();
};

namespace {

// Encodes the raw bytes in this machine's own order, which is what H5T_NATIVE_INT describes. Three
// ints become 12 bytes and 16 characters.
QString base64Of(const QVector<int> &values)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(values.constData()),
                   int(values.size() * sizeof(int)))
            .toBase64());
}

ArrayExpression expressionOf(const QString &text, const QVector<long long> &lows,
                             const QVector<long long> &highs, bool columnMajor)
{
    QStringList replacees;
    QVector<int> axes;
    for (int i = 0; i < lows.size(); ++i) {
        // Names the indices i, j, k and so on by position; the bounds lists must be equally long.
        replacees << QString(QChar('i' + i));
        axes << (i == 0 ? 0 : 1);
    }
    return ArrayExpression(text, replacees, 0, lows, highs, {}, {}, {}, {}, axes, columnMajor);
}

// The dataset's dimensions and its values as ints; empty when it cannot be
// read.
bool readBack(const QString &file, const QString &name, QVector<hsize_t> &dims,
              QVector<int> &values)
{
    // Every identifier opened here is closed again. By default HDF5 keeps a file open while any
    // object in it is, which could disturb a later use of the same file.
    const hid_t handle = H5Fopen(QFile::encodeName(file).constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (handle < 0)
        return false;
    const hid_t dataset = H5Dopen2(handle, name.toLatin1().constData(), H5P_DEFAULT);
    bool ok = dataset >= 0;
    if (ok) {
        const hid_t space = H5Dget_space(dataset);
        const int rank = H5Sget_simple_extent_ndims(space);
        dims.resize(rank);
        H5Sget_simple_extent_dims(space, dims.data(), nullptr);
        // H5Dread writes straight into this memory and does not know its length, so it must be
        // sized from the dataspace first. The same holds for dims and the rank.
        values.resize(int(H5Sget_simple_extent_npoints(space)));
        // H5T_NATIVE_INT is the type wanted in memory; the library converts from whatever integer
        // type the file stores.
        ok = H5Dread(dataset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0;
        H5Sclose(space);
        H5Dclose(dataset);
    }
    H5Fclose(handle);
    return ok;
}

} // namespace

void TestMDAExportHDF5Action::datasetNames_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "a[$i][$j]" << "a[$i][$j]";
    // A slash separates groups in an HDF5 path, so left in place it would make a[$i] a group
    // instead of part of the name.
    QTest::newRow("division") << "a[$i]/2" << "a[$i]_2";
    QTest::newRow("two slashes") << "x/y/z" << "x_y_z";
}

void TestMDAExportHDF5Action::datasetNames()
{
    QFETCH(QString, expression);
    QFETCH(QString, name);
    QCOMPARE(MDAExportHDF5Action::datasetName(expression), name);
}

void TestMDAExportHDF5Action::fortranArrayKeepsItsMemoryOrder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.hdf5"));
    MDArrayActor actor(nullptr, QString());
    // b(1:3, 1:4), column-major; the answer's subscripts are in memory
    // order, the last dimension first.
    auto *action = new MDAExportHDF5Action(
        &actor, expressionOf(QStringLiteral("b($i,$j)/2"), {1, 1}, {3, 4}, true));
    QVERIFY(action->open(file));
    // The qualified call runs the base class version, which only records the type. The action's
    // own setType is the one that refuses types with a message.
    QVERIFY(action->MDAExportAction::setType(QStringLiteral("integer")));
    ArrayResponse response;
    response.setZColumnMajor(true);
    // In memory order the box is 4 by 3, since the array's second dimension comes first: twelve
    // values.
    ArrayBlock block(0, {0, 0}, {3, 2});
    QVector<int> values;
    for (int i = 0; i < 12; ++i)
        values << i * 10;
    block.addElements({0, 0}, {3, 2}, base64Of(values), false);
    response.addBlock(block);
    action->execute(nullptr, &response);
    QVERIFY(!action->hasFailed());
    delete action;

    QVector<hsize_t> dims;
    QVector<int> read;
    QVERIFY(readBack(file, QStringLiteral("b($i,$j)_2"), dims, read));
    // Bounds of 3 and 4 are stored as 4 by 3, and the values keep the sequence in which they
    // arrived; nothing is transposed.
    QCOMPARE(dims, (QVector<hsize_t>{4, 3}));
    QCOMPARE(read, values);
}

void TestMDAExportHDF5Action::runsInPiecesFillTheirPositions()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.hdf5"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportHDF5Action(
        &actor, expressionOf(QStringLiteral("a"), {0, 0}, {2, 9}, false));
    QVERIFY(action->open(file));
    QVERIFY(action->MDAExportAction::setType(QStringLiteral("int")));
    // Three runs of one block, the middle one from [0, 8] to [2, 1], and
    // from two answers.
    QVector<int> first;
    // Each value equals its offset in the 3 by 10 array. The middle run goes from 0 * 10 + 8 = 8
    // to 2 * 10 + 1 = 21, fourteen values, and the last from 22 to 29.
    QVector<int> middle;
    QVector<int> last;
    for (int i = 0; i < 8; ++i)
        first << i;
    for (int i = 8; i < 22; ++i)
        middle << i;
    for (int i = 22; i < 30; ++i)
        last << i;
    ArrayResponse one;
    ArrayBlock block(0, {0, 0}, {2, 9});
    block.addElements({0, 0}, {0, 7}, base64Of(first), false);
    block.addElements({0, 8}, {2, 1}, base64Of(middle), false);
    one.addBlock(block);
    action->execute(nullptr, &one);
    ArrayResponse two;
    ArrayBlock rest(1, {0, 0}, {2, 9});
    rest.addElements({2, 2}, {2, 9}, base64Of(last), false);
    two.addBlock(rest);
    // A second execute adds to the same dataset, so the file has to stay open between answers.
    action->execute(nullptr, &two);
    QVERIFY(!action->hasFailed());
    delete action;
    QVector<hsize_t> dims;
    QVector<int> read;
    QVERIFY(readBack(file, QStringLiteral("a"), dims, read));
    QVector<int> all = first + middle + last;
    // As values and offsets agree, a run written to the wrong place breaks the sequence.
    QCOMPARE(read, all);
}

void TestMDAExportHDF5Action::badRunsRemoveTheFile_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QVector<unsigned long long>>("end");
    // The run from {0, 0} to {0, 3} needs four values; this row brings three and the next one
    // five.
    QTest::newRow("too few values") << base64Of({1, 2, 3}) << QVector<unsigned long long>{0, 3};
    QTest::newRow("too many values") << base64Of({1, 2, 3, 4, 5})
                                     << QVector<unsigned long long>{0, 3};
    // Four base64 characters carry at most three bytes, fewer than the four of an int.
    QTest::newRow("part of a value") << QStringLiteral("AQID") << QVector<unsigned long long>{0, 0};
    QTest::newRow("malformed base64") << QStringLiteral("@@@@!!") << QVector<unsigned long long>{0, 0};
    // The array is 2 by 4, so its last position is {1, 3}.
    QTest::newRow("end outside the array") << base64Of({1, 2}) << QVector<unsigned long long>{9, 9};
}

void TestMDAExportHDF5Action::badRunsRemoveTheFile()
{
    QFETCH(QString, data);
    QFETCH(QVector<unsigned long long>, end);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.hdf5"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportHDF5Action(
        &actor, expressionOf(QStringLiteral("a"), {0, 0}, {1, 3}, false));
    QVERIFY(action->open(file));
    QVERIFY(action->MDAExportAction::setType(QStringLiteral("int")));
    ArrayResponse response;
    ArrayBlock block(0, {0, 0}, {1, 3});
    block.addElements({0, 0}, end, data, false);
    response.addBlock(block);
    QString title;
    answerNextModal<QMessageBox>(this, [&title](QMessageBox *box) {
        title = box->windowTitle();
        box->accept();
    });
    action->execute(nullptr, &response);
    QVERIFY(action->hasFailed());
    // Gone while the action still exists, so the failure itself removes the file and not the
    // destructor.
    QVERIFY(!QFile::exists(file));
    // A later, sound answer is not written into a new file.
    ArrayResponse later;
    // Fills the whole array with eight fitting values, so only the earlier failure can be the
    // reason that nothing is written.
    ArrayBlock good(0, {0, 0}, {1, 3});
    good.addElements({0, 0}, {1, 3}, base64Of({1, 2, 3, 4, 5, 6, 7, 8}), false);
    later.addBlock(good);
    action->execute(nullptr, &later);
    delete action;
    QVERIFY(!QFile::exists(file));
    QTRY_COMPARE(title, QStringLiteral("Export Error"));
}

void TestMDAExportHDF5Action::unwritablePathCannotBeOpened()
{
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportHDF5Action(
        &actor, expressionOf(QStringLiteral("a"), {0}, {3}, false));
    QVERIFY(!action->open(QStringLiteral("/nonexistent-directory/a.hdf5")));
    // An action whose file was never opened must still be deletable.
    delete action;
}

void TestMDAExportHDF5Action::typesThatAreNotBasicAreRefused()
{
    QTemporaryDir dir;
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportHDF5Action(
        &actor, expressionOf(QStringLiteral("a"), {0}, {3}, false));
    QVERIFY(action->open(dir.filePath(QStringLiteral("p.hdf5"))));
    QString title;
    QString text;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // Returns false and leads to the box, in contrast to the base class version, which accepts a
    // pointer type and marks it as not basic.
    QVERIFY(!action->setType(QStringLiteral("struct node *")));
    QTRY_COMPARE(title, QStringLiteral("HDF5 Export Error"));
    QCOMPARE(text, QStringLiteral("HDF5 export only supports basic types like int, double, "
                                  "INTEGER, REAL, etc."));
    delete action;
}

QTEST_MAIN(TestMDAExportHDF5Action)
#include "tst_mdaexporthdf5action.moc"
