/*
 * Checks how FileTypes sorts files into kinds: by name alone, by contents, under the environment
 * flags that force an answer, and by single lines of Fortran. Most tests are tables, with a _data
 * function giving the rows and its partner making one comparison per row. Files to be read are
 * written into one temporary directory shared by the whole run. The flags are process-wide and
 * cached, so they are cleared before each test and the cache is dropped at each change. The last
 * tests compare icons with the pictures in the resources.
 */
#include "common/projectfiles/filetypes.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

const char *const SuiteFlags[] = {
    "FORCE_C_INCLUDES", "FORCE_CPLUSPLUS_INCLUDES", "FORCE_UPC_INCLUDES",
    "FORCE_FIXED_FORMAT_FORTRAN_INCLUDES", "FORCE_FREE_FORMAT_FORTRAN_INCLUDES",
    "FORCE_FORTRAN_INCLUDES", "FORCE_FIXED_FORMAT_PARSER", "FORCE_FREE_FORMAT_PARSER",
    "FORCE_CAF", "FORCE_NO_CAF"};

// Removes each flag under all four prefixes, so that neither an earlier test nor the shell that
// started the run can force a result.
void clearSuiteFlags()
{
    for (const char *flag : SuiteFlags) {
        for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
            qunsetenv((QByteArray(prefix) + flag).constData());
    }
    // Without this, answers cached before the change could outlive the variables.
    discardEnvCache();
}

// Sets the flag under one prefix only; clearSuiteFlags covers that prefix, so init undoes it
// before the next test.
void setSuiteFlag(const char *flag)
{
    qputenv((QByteArray("KIV_") + flag).constData(), "1");
    discardEnvCache();
}

} // namespace

class tst_FileTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Qt Test calls init before every row of a table as well as before every plain test, so a flag
    // left set by a failed test goes no further.
    void init() { clearSuiteFlags(); }
    void cleanupTestCase() { clearSuiteFlags(); }
    void byName_data();
    void byName();
    void headerNeedsReadingOrFlag();
    void byContents_data();
    void byContents();
    void largeFiles_data();
    void largeFiles();
    void nonAsciiBlankInLabel();
    void parserFlags();
    void coarrayFlags();
    void unreadableFile();
    void lineFortran90_data();
    void lineFortran90();
    void isHeader_data();
    void isHeader();
    void iconsComeFromOneInstance();
    void iconOfAFile_data();
    void iconOfAFile();

private:
    QString write(const QString &name, const QByteArray &contents);

    QTemporaryDir m_dir;
};

// Returns a null string when the file cannot be opened or fully written, which callers check with
// isEmpty. The file is closed on return, so buffered bytes are on disk before anything reads them.
QString tst_FileTypes::write(const QString &name, const QByteArray &contents)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return path;
}

// Kinds are stored as int because QCOMPARE needs both sides to have the same type, and
// checkFileType is compared as an int.
void tst_FileTypes::byName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow("main.c") << "main.c" << int(FileTypes::CSource);
    // Differs from the row above only in case: a capital C means C++.
    QTest::newRow("main.C") << "main.C" << int(FileTypes::CppSource);
    QTest::newRow("main.cc") << "main.cc" << int(FileTypes::CppSource);
    QTest::newRow("prog.F90") << "prog.F90" << int(FileTypes::FreeFormFortran);
    QTest::newRow("prog.f77") << "prog.f77" << int(FileTypes::FixedFormFortran);
    QTest::newRow("kernel.cu") << "kernel.cu" << int(FileTypes::CppSource);
    QTest::newRow("kernel.cl") << "kernel.cl" << int(FileTypes::CppSource);
    QTest::newRow("App.java") << "App.java" << int(FileTypes::JavaLikeSource);
    QTest::newRow("x.cs") << "x.cs" << int(FileTypes::JavaLikeSource);
    QTest::newRow("start.S") << "start.S" << int(FileTypes::AssemblerSource);
    QTest::newRow("notes.txt") << "notes.txt" << int(FileTypes::PlainText);
    QTest::newRow("tool.py") << "tool.py" << int(FileTypes::PythonSource);
    QTest::newRow("x.upc") << "x.upc" << int(FileTypes::UpcSource);
    QTest::newRow("data.xyz") << "data.xyz" << int(FileTypes::OtherFile);
    // No extension here, so the c++ include directory in the path has to decide.
    QTest::newRow("c++ include") << "/usr/include/c++/11/vector" << int(FileTypes::CppSource);
    QTest::newRow("no extension") << "/home/u/Makefile" << int(FileTypes::OtherFile);
    // The dot belongs to the directory and must not be taken for the start of an extension.
    QTest::newRow("dotted directory") << "/usr/include/x.d/thing" << int(FileTypes::OtherFile);
    QTest::newRow("x.F unread") << "x.F" << int(FileTypes::FixedFormFortran);
    QTest::newRow("x.caf unread") << "x.caf" << int(FileTypes::FixedFormCoarrayFortran);
    QTest::newRow("empty") << "" << int(FileTypes::OtherFile);
}

void tst_FileTypes::byName()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    // With true as second argument the name alone decides; these files need not exist.
    QCOMPARE(FileTypes::checkFileType(path, true), kind);
}

// A .h name does not tell the language, so without reading the answer is OtherFile until a flag
// names one.
void tst_FileTypes::headerNeedsReadingOrFlag()
{
    QCOMPARE(FileTypes::checkFileType(QStringLiteral("/src/a.h"), true), int(FileTypes::OtherFile));
    setSuiteFlag("FORCE_C_INCLUDES");
    QCOMPARE(FileTypes::checkFileType(QStringLiteral("/src/a.h"), true), int(FileTypes::CSource));
    // The C flag has to go first, so that the next answer rests on the UPC flag alone.
    clearSuiteFlags();
    setSuiteFlag("FORCE_UPC_INCLUDES");
    QCOMPARE(FileTypes::guessIncludeFileType(QStringLiteral("/src/a.h"), true),
             int(FileTypes::UpcSource));
}

void tst_FileTypes::byContents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("kind");
    QTest::newRow("c header") << "c.h" << QByteArray("int a;\nint b;\nvoid f(void);\n")
                              << int(FileTypes::CSource);
    QTest::newRow("c++ header") << "cpp.h" << QByteArray("class A {\n  int a;\n};\n")
                                << int(FileTypes::CppSource);
    QTest::newRow("scope operator") << "scope.h" << QByteArray("int a = std::max(1, 2);\n")
                                    << int(FileTypes::CppSource);
    // Holds a C++ class as well as a UPC word; UPC has to win.
    QTest::newRow("upc header") << "upc.h" << QByteArray("class A {\n  int MYTHREAD;\n};\n")
                                << int(FileTypes::UpcSource);
    QTest::newRow("glibcxx") << "g.h" << QByteArray("#define _GLIBCXX_X 1\n")
                             << int(FileTypes::CppSource);
    QTest::newRow("fortran include") << "f.h"
                                     << QByteArray("      INTEGER A\n      REAL B\n      COMMON /X/ A, B\n")
                                     << int(FileTypes::FixedFormFortran);
    QTest::newRow("extension-less c++") << "vector"
                                        << QByteArray("template<class T> class vector;\n")
                                        << int(FileTypes::CppSource);
    QTest::newRow("fixed form") << "fixed.f"
                                << QByteArray("      PROGRAM P\n  100 CONTINUE\n      END\n")
                                << int(FileTypes::FixedFormFortran);
    // Laid out in fixed-form columns, yet the USE statement alone makes it free form.
    QTest::newRow("use mpi") << "mpi.f"
                             << QByteArray("      PROGRAM P\n      USE MPI\n      END\n")
                             << int(FileTypes::FreeFormFortran);
    QTest::newRow("no indented line") << "flush.f" << QByteArray("program p\nend\n")
                                      << int(FileTypes::FreeFormFortran);
    // Fixed form keeps columns 1 to 5 for a numeric label. Here they hold " abcd", so the line can
    // only be free form; the next two rows try a sign, which is accepted, and a letter after
    // digits, which is not.
    QTest::newRow("letters as label") << "label.f" << QByteArray(" abcd = 1\n")
                                      << int(FileTypes::FreeFormFortran);
    QTest::newRow("signed label") << "signed.f" << QByteArray(" +12  X = 1\n")
                                  << int(FileTypes::FixedFormFortran);
    QTest::newRow("digits then letter") << "mixed.f" << QByteArray(" 12a  X = 1\n")
                                        << int(FileTypes::FreeFormFortran);
    QTest::newRow("coarray") << "caf.f" << QByteArray("      REAL A[*]\n      END\n")
                             << int(FileTypes::FixedFormCoarrayFortran);
    QTest::newRow("coarray colon") << "colon.f" << QByteArray("      REAL, CODIMENSION[:] :: A\n")
                                   << int(FileTypes::FixedFormCoarrayFortran);
    QTest::newRow("coarray comma") << "comma.f" << QByteArray("      REAL A[2,*]\n")
                                   << int(FileTypes::FixedFormCoarrayFortran);
    QTest::newRow("coarray comma space") << "space.f" << QByteArray("      REAL A[2, *]\n")
                                         << int(FileTypes::FixedFormCoarrayFortran);
    // Plain indexes in brackets, with neither a star nor a colon, do not make a coarray.
    QTest::newRow("other brackets") << "brackets.f" << QByteArray("      X = A[1] + B[2, 3]\n")
                                    << int(FileTypes::FixedFormFortran);
    // Brackets in a .f90 file leave the kind unchanged, while the .caf row below is a coarray kind
    // without any brackets.
    QTest::newRow("f90 with coarray") << "caf.f90" << QByteArray("real :: a[*]\n")
                                      << int(FileTypes::FreeFormFortran);
    QTest::newRow("caf always coarray") << "plain.caf" << QByteArray("program p\nend\n")
                                        << int(FileTypes::FreeFormCoarrayFortran);
    // An empty file falls back to fixed form, unlike the file of bare line breaks in
    // largeFiles_data.
    QTest::newRow("empty fortran") << "empty.f" << QByteArray() << int(FileTypes::FixedFormFortran);
    // The length is given because the array would otherwise end at the first NUL. The literal is
    // split because E is a hex digit and would be read as part of the escape before it.
    QTest::newRow("binary header") << "bin.h" << QByteArray("\x7f" "ELF\x01\x00\x00\xff\xfe", 9)
                                   << int(FileTypes::FreeFormFortran);
}

void tst_FileTypes::byContents()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(int, kind);
    const QString path = write(name, contents);
    // Stops here if the file was not written, so that a disk problem does not look like a wrong
    // kind.
    QVERIFY(!path.isEmpty());
    QCOMPARE(FileTypes::checkFileType(path, false), kind);
}

namespace {

// Fixed-form lines up to the given size, so that what follows starts there.
QByteArray fixedFormUpTo(int size)
{
    const QByteArray line("      X(I) = Y(I) + 1\n");
    QByteArray text;
    while (text.size() + line.size() <= size)
        text += line;
    text += QByteArray(size - text.size() - 1, 'C') + '\n'; // a comment line
    return text;
}

// The boundary rows place their text around multiples of this size, so they test a split only
// where the reader cuts at the same places.
constexpr int Piece = 256 * 1024;

} // namespace

void tst_FileTypes::largeFiles_data()
{
    // Large files are read in pieces; what lies across a piece boundary,
    // after a NUL or beyond ASCII must count as in a whole-file read.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("kind");
    QTest::newRow("fixed form") << fixedFormUpTo(3 * Piece) + "  100 CONTINUE\n"
                                << int(FileTypes::FixedFormFortran);
    // Starting 8 bytes before the boundary, six blanks and "US" end the first piece and the E
    // opens the second.
    QTest::newRow("construct across a boundary")
        << fixedFormUpTo(Piece - 8) + "      USE MPI\n      END\n" << int(FileTypes::FreeFormFortran);
    // The blank and the a end the first piece and the b opens the second, so the label field
    // itself is split.
    QTest::newRow("label across a boundary")
        << fixedFormUpTo(Piece - 2) + " ab  X = 1\n" << int(FileTypes::FreeFormFortran);
    // Thirteen bytes reach up to the opening bracket; the star is the first byte of the next
    // piece.
    QTest::newRow("coarray across a boundary")
        << fixedFormUpTo(Piece - 13) + "      REAL A[*]\n" << int(FileTypes::FixedFormCoarrayFortran);
    // Whole pieces hold no line break here, and the statement after the long line must still be
    // found.
    QTest::newRow("line longer than a piece")
        << "      X = " + QByteArray(4 * Piece, 'Y') + "\n      USE MPI\n"
        << int(FileTypes::FreeFormFortran);
    // No line break ever ends the statement, so the rest left at the end of the file has to be
    // examined too.
    QTest::newRow("long last line without a break")
        << fixedFormUpTo(Piece) + "      USE MPI" + QByteArray(Piece, ' ')
        << int(FileTypes::FreeFormFortran);
    // The USE statement would give free form, but text after a NUL does not count. The NUL is
    // added as an array of one byte because a plain literal would end at it and add nothing.
    QTest::newRow("construct after a NUL")
        << fixedFormUpTo(Piece) + QByteArray(1, '\0') + "      USE MPI\n"
        << int(FileTypes::FixedFormFortran);
    // The coarray is in the first piece and the free-form statement beyond the second; the kind
    // needs both, so finding one must not end the search.
    QTest::newRow("coarray then construct")
        << "      REAL A[:]\n" + fixedFormUpTo(2 * Piece) + "      MODULE M\n"
        << int(FileTypes::FreeFormCoarrayFortran);
    QTest::newRow("non-ASCII before the construct")
        << "      X = '\xc3\xa9'\n" + fixedFormUpTo(Piece) + "      USE MPI\n"
        << int(FileTypes::FreeFormFortran);
    QTest::newRow("non-ASCII after the construct")
        << fixedFormUpTo(Piece) + "      USE MPI\n      X = '\xc3\xa9'\n"
        << int(FileTypes::FreeFormFortran);
    QTest::newRow("non-ASCII in fixed form")
        << fixedFormUpTo(Piece) + "      X = '\xc3\xa9'\n" << int(FileTypes::FixedFormFortran);
    // The carriage return before each line break must not disturb the reading of the label or the
    // statement.
    QTest::newRow("carriage returns")
        << QByteArray("      X = 1\r\n  10 CONTINUE\r\n") << int(FileTypes::FixedFormFortran);
    QTest::newRow("only line breaks") << QByteArray("\n\n\n") << int(FileTypes::FreeFormFortran);
    // The length keeps the leading NUL, and its ten bytes include the literal's own closing one.
    // The letters after the NUL would mean free form if they counted.
    QTest::newRow("NUL first") << QByteArray("\0 ab = 1\n", 10) << int(FileTypes::FixedFormFortran);
}

void tst_FileTypes::largeFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, kind);
    // Names the file after its row, so "fixed form" is written to fixed-form.f and each row has
    // its own file.
    const QString path = write(QString::fromLatin1(QTest::currentDataTag()).replace(
                                   QLatin1Char(' '), QLatin1Char('-'))
                                   + QStringLiteral(".f"),
                               contents);
    QVERIFY(!path.isEmpty());
    QCOMPARE(FileTypes::checkFileType(path, false), kind);
}

void tst_FileTypes::nonAsciiBlankInLabel()
{
    // Decoded as UTF-8, a no-break space is blank and the label is "1".
    QTextCodec *before = QTextCodec::codecForLocale();
    // The locale codec is global to the process, so the old one is kept above and put back below.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Decoded, the five label columns are blank, no-break space, blank, 1, blank, and the X stands
    // in column 7. Taken as bytes, the no-break space would be two characters and shift the rest
    // by one.
    const QString path =
        write(QStringLiteral("nbsp.f"), fixedFormUpTo(Piece) + " \xc2\xa0 1  X = 1\n");
    const int kind = FileTypes::checkFileType(path, false);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // UTF-8 set for the tests that follow.
    QTextCodec::setCodecForLocale(before);
    QCOMPARE(kind, int(FileTypes::FixedFormFortran));
}

void tst_FileTypes::parserFlags()
{
    // The USE statement would make this free form, so a fixed-form answer can only come from the
    // flag.
    const QString path = write(QStringLiteral("flags.f"),
                               QByteArray("      PROGRAM P\n      USE MPI\n      END\n"));
    setSuiteFlag("FORCE_FIXED_FORMAT_PARSER");
    setSuiteFlag("FORCE_FREE_FORMAT_PARSER");
    // With both flags set, fixed form wins.
    QCOMPARE(FileTypes::checkFileType(path, false), int(FileTypes::FixedFormFortran));
    clearSuiteFlags();
    setSuiteFlag("FORCE_FREE_FORMAT_PARSER");
    QCOMPARE(FileTypes::checkFileType(QStringLiteral("x.for"), true), int(FileTypes::FreeFormFortran));
}

void tst_FileTypes::coarrayFlags()
{
    // The brackets would give the coarray kind, so this shows that the flag overrides the
    // contents; FORCE_CAF below works on the name alone.
    const QString path = write(QStringLiteral("nocaf.f"), QByteArray("      REAL A[*]\n"));
    setSuiteFlag("FORCE_NO_CAF");
    QCOMPARE(FileTypes::checkFileType(path, false), int(FileTypes::FixedFormFortran));
    clearSuiteFlags();
    setSuiteFlag("FORCE_CAF");
    QCOMPARE(FileTypes::checkFileType(QStringLiteral("x.f"), true),
             int(FileTypes::FixedFormCoarrayFortran));
}

void tst_FileTypes::unreadableFile()
{
    // The name says Fortran, but a file that should be read and cannot be gives OtherFile, not the
    // fixed form that an empty file gets.
    const QString missing = m_dir.filePath(QStringLiteral("missing.f"));
    QCOMPARE(FileTypes::checkFileType(missing, false), int(FileTypes::OtherFile));
    QCOMPARE(FileTypes::checkFileType(m_dir.filePath(QStringLiteral("missing.h")), false),
             int(FileTypes::OtherFile));
    QCOMPARE(FileTypes::guessFortranFileType(QString(), false, false), int(FileTypes::OtherFile));
}

void tst_FileTypes::lineFortran90_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("free");
    QTest::newRow("use") << "      USE MPI" << true;
    QTest::newRow("use lower case") << "use mpi" << true;
    // The keyword needs something after it: USE and END TYPE alone could be ordinary names, while
    // "end type point" counts.
    QTest::newRow("use alone") << "USE" << false;
    QTest::newRow("end type alone") << "END TYPE" << false;
    QTest::newRow("end type name") << "end type point" << true;
    QTest::newRow("select case") << "SELECT CASE (i)" << true;
    QTest::newRow("module") << "module m" << true;
    QTest::newRow("allocatable") << "real, allocatable :: a(:)" << true;
    // Keywords inside either kind of quotes or after an exclamation mark are text, not statements.
    QTest::newRow("in string") << "print *, \"use mpi\"" << false;
    QTest::newRow("in quotes") << "x = 'module m'" << false;
    QTest::newRow("in comment") << "x = 1 ! use mpi" << false;
    QTest::newRow("plain") << "      X = Y + 1" << false;
}

void tst_FileTypes::lineFortran90()
{
    QFETCH(QString, line);
    QFETCH(bool, free);
    QCOMPARE(FileTypes::isLineFortran90(line), free);
}

void tst_FileTypes::isHeader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("header");
    // The include directory outweighs the .c extension, which is no header elsewhere, as the a.c
    // row shows.
    QTest::newRow("include dir") << "/usr/include/stdio.c" << true;
    QTest::newRow("a.hpp") << "a.hpp" << true;
    // Extensions are matched with their case, so this is no header although a.hpp is.
    QTest::newRow("a.HPP") << "a.HPP" << false;
    QTest::newRow("a.cuinc") << "a.cuinc" << true;
    QTest::newRow("Makefile") << "Makefile" << false;
    QTest::newRow("c++ dir") << "/usr/include/c++/11/vector" << true;
    QTest::newRow("a.c") << "/src/a.c" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_FileTypes::isHeader()
{
    QFETCH(QString, path);
    QFETCH(bool, header);
    QCOMPARE(FileTypes::isHeader(path), header);
}

void tst_FileTypes::iconsComeFromOneInstance()
{
    FileTypes *types = Singleton<FileTypes>::instance();
    QVERIFY(types);
    // Compares pointers: a second call must return the same object, not an equal one.
    QCOMPARE(Singleton<FileTypes>::instance(), types);
}

void tst_FileTypes::iconOfAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("image");
    QTest::newRow("header") << "a.h" << "source-h";
    QTest::newRow("fortran") << "a.f90" << "source-f";
    QTest::newRow("c") << "a.c" << "source-c";
    QTest::newRow("c++") << "a.cpp" << "source-cpp";
    QTest::newRow("upc") << "a.upc" << "source-upc";
    QTest::newRow("python") << "a.py" << "source-py";
    QTest::newRow("other") << "a.txt" << "source";
}

void tst_FileTypes::iconOfAFile()
{
    QFETCH(QString, path);
    QFETCH(QString, image);
    const QPixmap icon = Singleton<FileTypes>::instance()->getIcon(path, true);
    QCOMPARE(icon.size(), QSize(16, 16));
    const QPixmap expected(QStringLiteral(":/fileSelector/%1.png").arg(image));
    // A missing resource would give a null pixmap and leave nothing valid to compare with.
    QVERIFY(!expected.isNull());
    // Pixmaps have no comparison of their contents, so both are turned into images, which compare
    // by pixel.
    QCOMPARE(icon.toImage(), expected.toImage());
    // Each kind has a picture of its own, so a wrong pick shows.
    if (image != QLatin1String("source"))
        QVERIFY(icon.toImage() != Singleton<FileTypes>::instance()->sourcePixmap.toImage());
}

// Creates the application object before the tests run, which the pixmaps in the icon tests need.
QTEST_MAIN(tst_FileTypes)
#include "tst_filetypes.moc"
