#include "debugger/arrays/hdf5library.h"

#include <QtTest>

// The HDF5 library loaded on first use: the program's own library gives the
// same native types as the headers' macros; a missing file or a library
// without HDF5 is refused with its reason and the next file is tried.
class TestHdf5Library : public QObject
{
    Q_OBJECT
private slots:
    void programsLibraryGivesTheNativeTypes();
    void refusedFiles_data();
    void refusedFiles();
    void laterFileIsTried();
};

void TestHdf5Library::programsLibraryGivesTheNativeTypes()
{
    const Hdf5Library *library = Hdf5Library::instance();
    QVERIFY2(library, qPrintable(Hdf5Library::loadError()));
    // This test links HDF5 itself: the loaded library is the same one.
    QCOMPARE(library->nativeINT, H5T_NATIVE_INT);
    QCOMPARE(library->nativeULLONG, H5T_NATIVE_ULLONG);
    QCOMPARE(library->nativeLDOUBLE, H5T_NATIVE_LDOUBLE);
    QCOMPARE(library->H5Tget_size(library->nativeDOUBLE), sizeof(double));
}

void TestHdf5Library::refusedFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("reason");
    QTest::newRow("none") << QStringList() << "no library file is known";
    QTest::newRow("empty name") << QStringList {QString()} << "no library file is known";
    QTest::newRow("missing file") << QStringList {"/nonexistent/libhdf5.so.1"}
                                  << "/nonexistent/libhdf5.so.1";
    QTest::newRow("not HDF5") << QStringList {"libz.so.1"} << "has no H5open";
}

void TestHdf5Library::refusedFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, reason);
    Hdf5Library library;
    QString error;
    QVERIFY(!library.load(files, error));
    QVERIFY2(error.startsWith("The HDF5 library cannot be loaded"), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!library.H5Fcreate);
    QCOMPARE(library.nativeINT, hid_t(-1));
}

void TestHdf5Library::laterFileIsTried()
{
    Hdf5Library library;
    QString error;
    QVERIFY(library.load({"/nonexistent/libhdf5.so.1", STRIX_HDF5_TEST_FILE}, error));
    QVERIFY(error.isEmpty());
    QCOMPARE(library.nativeFLOAT, H5T_NATIVE_FLOAT);
}

QTEST_MAIN(TestHdf5Library)
#include "tst_hdf5library.moc"
