/*
 * Checks how type names as a debugger prints them, in C, UPC and Fortran spellings, become HDF5
 * memory types. A table of names feeds one comparison, and a small switch turns the tag in each
 * row into an HDF5 identifier while the test runs. Further checks take the complex types apart
 * through the HDF5 C API and set the type of one action twice. No application object is created.
 */
#include "debugger/arrays/mdaexportaction.h"

#include <QtTest>

#include <hdf5.h>

// The element types the array exports write, from the debugger's names.
class TestMDAExportAction : public QObject
{
    Q_OBJECT
private slots:
    void typeNames_data();
    void typeNames();
    void complexTypesAreCompounds();
    void setTypeKeepsTheText();
};

namespace {

// Tags stand in for the HDF5 types because the H5T_NATIVE macros open the library and read its
// variables, so they are no compile-time constants and could not be enumerators or case labels.
enum Expected { NotBasic, Int, UInt, Short, UShort, SChar, UChar, Long, ULong, LLong, ULLong,
                Float, Double, LDouble, CFloat, CDouble, CLDouble };

// NotBasic has no case and drops out of the switch to the sentinel. A tag added to the enum
// without a case here would do the same, and since the parameter is a plain int the compiler would
// not point it out.
long long expectedType(int expected)
{
    switch (expected) {
    case Int: return H5T_NATIVE_INT;
    case UInt: return H5T_NATIVE_UINT;
    case Short: return H5T_NATIVE_SHORT;
    case UShort: return H5T_NATIVE_USHORT;
    case SChar: return H5T_NATIVE_SCHAR;
    case UChar: return H5T_NATIVE_UCHAR;
    case Long: return H5T_NATIVE_LONG;
    case ULong: return H5T_NATIVE_ULONG;
    case LLong: return H5T_NATIVE_LLONG;
    case ULLong: return H5T_NATIVE_ULLONG;
    case Float: return H5T_NATIVE_FLOAT;
    case Double: return H5T_NATIVE_DOUBLE;
    case LDouble: return H5T_NATIVE_LDOUBLE;
    case CFloat: return MDAExportAction::complexFloatType();
    case CDouble: return MDAExportAction::complexDoubleType();
    case CLDouble: return MDAExportAction::complexLongDoubleType();
    }
    return MDAExportAction::notBasic;
}

} // namespace

void TestMDAExportAction::typeNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("expected");
    QTest::newRow("int") << "int" << int(Int);
    // The brackets of a UPC layout qualifier are no array bounds: the element type after them
    // counts. Brackets after the type, as in int[10], make the name not basic.
    QTest::newRow("upc shared") << "shared [4] strict int" << int(Int);
    QTest::newRow("upc shared any block") << "shared [*] relaxed double" << int(Double);
    QTest::newRow("reference") << "int &" << int(Int);
    QTest::newRow("pointer") << "int *" << int(NotBasic);
    QTest::newRow("c array") << "int[10]" << int(NotBasic);
    QTest::newRow("pointer to array") << "char (*)[4]" << int(NotBasic);
    QTest::newRow("fortran pointer") << "INTEGER, POINTER" << int(NotBasic);
    QTest::newRow("derived pointer") << "Type(node_ptr)" << int(NotBasic);
    QTest::newRow("logical") << "logical" << int(NotBasic);
    QTest::newRow("real kind 8") << "real(kind=8)" << int(Double);
    QTest::newRow("double precision") << "double precision" << int(Double);
    QTest::newRow("character") << "character*10" << int(SChar);
    // For integers the number is a size in bytes: 8 gives long long and 2 gives short.
    QTest::newRow("integer*8") << "integer*8" << int(LLong);
    QTest::newRow("integer(kind=2)") << "integer(kind=2)" << int(Short);
    QTest::newRow("plain integer") << "integer" << int(Int);
    QTest::newRow("real*4") << "REAL*4" << int(Float);
    QTest::newRow("real(16)") << "real(16)" << int(LDouble);
    // The number picks the type of each part, as it does for real: 16 gives two long doubles, and
    // 4 in the row below gives two floats.
    QTest::newRow("complex kind 16") << "COMPLEX(KIND=16)" << int(CLDouble);
    QTest::newRow("complex*4") << "complex*4" << int(CFloat);
    QTest::newRow("plain complex") << "complex" << int(CDouble);
    QTest::newRow("c complex float") << "complex float" << int(CFloat);
    QTest::newRow("c complex long double") << "complex long double" << int(CLDouble);
    QTest::newRow("unsigned int") << "unsigned int" << int(UInt);
    QTest::newRow("short") << "short" << int(Short);
    QTest::newRow("unsigned short int") << "unsigned short int" << int(UShort);
    QTest::newRow("signed char") << "signed char" << int(SChar);
    QTest::newRow("unsigned char") << "unsigned char" << int(UChar);
    QTest::newRow("long") << "long" << int(Long);
    QTest::newRow("unsigned long") << "unsigned long" << int(ULong);
    QTest::newRow("long long int") << "long long int" << int(LLong);
    QTest::newRow("unsigned long long") << "unsigned long long" << int(ULLong);
    QTest::newRow("float") << "float" << int(Float);
    QTest::newRow("double") << "double" << int(Double);
    QTest::newRow("long double") << "long double" << int(LDouble);
    // The debugger's own word order keeps each width and sign.
    QTest::newRow("long unsigned int") << "long unsigned int" << int(ULong);
    QTest::newRow("short unsigned int") << "short unsigned int" << int(UShort);
    QTest::newRow("long long unsigned int") << "long long unsigned int" << int(ULLong);
    QTest::newRow("const long long int") << "const long long int" << int(LLong);
    QTest::newRow("const short int") << "const short int" << int(Short);
    QTest::newRow("const long long") << "const long long" << int(LLong);
    QTest::newRow("volatile unsigned char") << "volatile unsigned char" << int(UChar);
    QTest::newRow("const long double") << "const long double" << int(LDouble);
    QTest::newRow("const int reference") << "const int &" << int(Int);
    // A name that is no built-in type still counts as int when it contains that word.
    QTest::newRow("typedef with int") << "myint_t" << int(Int);
    QTest::newRow("empty") << "" << int(NotBasic);
}

void TestMDAExportAction::typeNames()
{
    QFETCH(QString, type);
    QFETCH(int, expected);
    // Identifiers are compared, not layouts. Where long and long long are both 8 bytes, answering
    // H5T_NATIVE_LONG for integer*8 would still fail.
    QCOMPARE(MDAExportAction::hdf5TypeForName(type), expectedType(expected));
}

void TestMDAExportAction::complexTypesAreCompounds()
{
    // The long double size is computed because it differs between platforms; where one takes 16
    // bytes, the compound has 32 and its imaginary part starts at 16.
    const struct
    {
        long long type;
        size_t size;
        hid_t part;
    } cases[] = {
        {MDAExportAction::complexFloatType(), 8, H5T_NATIVE_FLOAT},
        {MDAExportAction::complexDoubleType(), 16, H5T_NATIVE_DOUBLE},
        {MDAExportAction::complexLongDoubleType(), 2 * sizeof(long double), H5T_NATIVE_LDOUBLE},
    };
    for (const auto &c : cases) {
        QVERIFY(c.type >= 0);
        QVERIFY(MDAExportAction::isComplexType(c.type));
        QCOMPARE(H5Tget_class(c.type), H5T_COMPOUND);
        QCOMPARE(H5Tget_size(c.type), c.size);
        QCOMPARE(H5Tget_nmembers(c.type), 2);
        // HDF5 allocates the returned names, so they go back through H5free_memory and not through
        // free or delete.
        char *real = H5Tget_member_name(c.type, 0);
        char *imaginary = H5Tget_member_name(c.type, 1);
        QCOMPARE(QByteArray(real), QByteArray("real"));
        QCOMPARE(QByteArray(imaginary), QByteArray("imaginary"));
        H5free_memory(real);
        H5free_memory(imaginary);
        // Half the size as offset means no padding between the parts: for the float pair, 8 / 2 =
        // 4.
        QCOMPARE(H5Tget_member_offset(c.type, 1), c.size / 2);
        // The member type is a new identifier that the caller must close. H5Tequal gives a
        // negative number on error, hence the test for more than zero.
        const hid_t member = H5Tget_member_type(c.type, 1);
        QVERIFY(H5Tequal(member, c.part) > 0);
        H5Tclose(member);
    }
    QVERIFY(!MDAExportAction::isComplexType(H5T_NATIVE_DOUBLE));
    QVERIFY(!MDAExportAction::isComplexType(MDAExportAction::notBasic));
}

void TestMDAExportAction::setTypeKeepsTheText()
{
    Actor actor;
    MDAExportAction action(&actor);
    QCOMPARE(action.hdf5Type(), MDAExportAction::notBasic);
    QVERIFY(action.setType(QStringLiteral("long unsigned int")));
    QCOMPARE(action.typeText(), QStringLiteral("long unsigned int"));
    QCOMPARE(action.hdf5Type(), static_cast<long long>(H5T_NATIVE_ULONG));
    // Setting a pointer type succeeds, yet the earlier unsigned long is replaced by the sentinel.
    // The return value therefore does not tell whether the type is basic; hdf5Type does.
    QVERIFY(action.setType(QStringLiteral("int *")));
    QCOMPARE(action.hdf5Type(), MDAExportAction::notBasic);
}

QTEST_APPLESS_MAIN(TestMDAExportAction)
#include "tst_mdaexportaction.moc"
