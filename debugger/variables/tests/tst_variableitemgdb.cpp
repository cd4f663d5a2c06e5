// The expressions that rows of variable panes build, evaluated by a real
// debugger on small programs with static data: each must print the member
// or element the row stands for.

#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"

#include "variabletree.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets the flags type be stored in a QVariant, which addColumn and QFETCH need for the "options"
// column. The macro has to stand at global scope, before the first use of the type in a data
// table.
Q_DECLARE_METATYPE(VariableItem::ExpressionOptions)

namespace {

// The initialisers are constants and addresses, so the values are in the program file itself.
// Values differ between objects, so a wrong expression shows: s.x is 11 but p->x is 21.
const char cxxProgram[] = R"(struct Base { int m; };
struct Derived : Base { int d; };
struct S { int x; int y; };
S s = {11, 12};
S target = {21, 22};
S *p = &target;
Derived obj = {{31}, 32};
int numbers[4] = {41, 42, 43, 44};
int *q = numbers;
int x = 51;
int main() { return s.x + p->x + obj.m + *q + x; }
)";

// reshape fills the first subscript fastest, and the values spell their own subscripts: a(i,j) is
// 10*i + j, so a(3,2) is 32, and b(i,j,k) is 100*i + 10*j + k, so b(2,1,2) is 212. A swapped
// subscript therefore prints a visibly different number.
const char fortranProgram[] = R"(module store
  implicit none
  type :: pair
     integer :: c
  end type pair
  integer :: a(3,2) = reshape([11, 21, 31, 12, 22, 32], [3, 2])
  integer :: b(2,2,2) = reshape([111, 211, 121, 221, 112, 212, 122, 222], [2, 2, 2])
  type(pair) :: t(3) = [pair(101), pair(102), pair(103)]
end module store
program main
  use store
  implicit none
  print *, a(1,1), b(1,1,1), t(1)%c
end program main
)";

struct Tool
{
    const char *program;
    const char *package;
};

// The path of the tool, or a reason to skip naming its package.
QString findTool(const Tool &tool, QString *skip)
{
    // An empty result means that the search path holds no such program. The skip text is written
    // in that case alone, so callers can tell a missing tool by a non-empty reason.
    const QString path = QStandardPaths::findExecutable(QLatin1String(tool.program));
    if (path.isEmpty())
        *skip = QStringLiteral("%1 is not installed (Debian package %2, scripts/install-deps)")
                    .arg(QLatin1String(tool.program), QLatin1String(tool.package));
    return path;
}

struct Run
{
    // Stays false when the program did not start or ran out of time. Test it before exitCode,
    // which says nothing about success in those cases.
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends, for at most 30 seconds to start and 60 to finish. The working
// directory lets build() name the source by its bare file name.
Run run(const QString &program, const QStringList &arguments, const QString &directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // Error messages arrive in the same text as normal output, so a failed compilation or a gdb
    // error can be shown from output alone.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.finished = process.waitForStarted(30000) && process.waitForFinished(60000);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// The row's expression as the back end takes it: a leading "[Language]"
// chooses the language to evaluate in.
QStringList gdbCommands(const QString &expression)
{
    // The class in the first group stops at the first "]". "[C]/x (*(q))@4" gives "C" and "/x
    // (*(q))@4", while "numbers[2]" does not start with a bracket and is printed whole.
    static const QRegularExpression language(QStringLiteral("^\\[([^\\]]*)\\](.*)$"));
    const QRegularExpressionMatch match = language.match(expression);
    if (!match.hasMatch())
        return {QStringLiteral("print ") + expression};
    // The language must be set before the print, since gdb carries out its commands in the order
    // given. The example above becomes "set language c" and "print /x (*(q))@4".
    return {QStringLiteral("set language ") + match.captured(1).toLower(),
            QStringLiteral("print ") + match.captured(2)};
}

// The value gdb printed for its first print command, or the whole output.
QString printedValue(const QString &output)
{
    // The multiline option lets the anchors match at any line, because breakpoint messages can
    // come before the value. "$1" is gdb's history number for the first value printed.
    static const QRegularExpression value(QStringLiteral("^\\$1 = (.*)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = value.match(output);
    // Returning the whole output when there is no value puts gdb's own error message into the
    // failed comparison.
    return match.hasMatch() ? match.captured(1).trimmed() : output;
}

// Walks down from the invisible root by zero-based rows: "0/1/2" is the third child of the second
// child of the first top-level row. An empty path gives an invalid index, which evaluate()
// rejects.
QModelIndex indexAt(const VariableModel &model, const QString &path)
{
    QModelIndex index;
    for (const QString &row : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        index = model.index(row.toInt(), 0, index);
    return index;
}

} // namespace

class tst_VariableItemGdb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cxx_data();
    void cxx();
    void fortran_data();
    void fortran();

private:
    void addColumns();
    void evaluate(const QString &language, const QString &program,
                  const QStringList &startCommands);
    QString build(const Tool &compiler, const QString &source, const QByteArray &text,
                  QString *skip);

    // Holds the sources and the built programs, and deletes them when the test object goes, so it
    // has to outlive every gdb run.
    QTemporaryDir m_dir;
    QString m_gdb;
    QString m_cxxProgram;
    QString m_fortranProgram;
    // The three skip texts are empty unless something is missing. An empty program path together
    // with an empty skip text means that compilation failed.
    QString m_gdbSkip;
    QString m_cxxSkip;
    QString m_fortranSkip;
};

// Has three outcomes: the path of the binary; an empty path with a reason in skip, when the
// compiler is missing or the source cannot be written; or an empty path with skip untouched, when
// compilation fails.
QString tst_VariableItemGdb::build(const Tool &compiler, const QString &source,
                                   const QByteArray &text, QString *skip)
{
    const QString path = findTool(compiler, skip);
    if (path.isEmpty())
        return QString();
    QFile file(m_dir.filePath(source));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        *skip = QStringLiteral("cannot write %1").arg(file.fileName());
        return QString();
    }
    // Flushes the buffered text to disk. Without this the compiler, a separate process, could read
    // an incomplete source.
    file.close();
    const QString binary = m_dir.filePath(QFileInfo(source).completeBaseName());
    // Not position independent, so that the pointers in the data hold
    // their targets' addresses before the program runs.
    const Run built = run(path,
                          {QStringLiteral("-g"), QStringLiteral("-O0"), QStringLiteral("-no-pie"),
                           source, QStringLiteral("-o"), binary},
                          m_dir.path());
    if (!built.finished || built.exitCode != 0) {
        // No skip reason is set here, so initTestCase() reports a failure rather than letting the
        // tests be skipped.
        qWarning("%s failed: %s", compiler.program, qPrintable(built.output));
        return QString();
    }
    return binary;
}

void tst_VariableItemGdb::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_gdb = findTool({"gdb", "gdb"}, &m_gdbSkip);
    m_cxxProgram = build({"g++", "g++"}, QStringLiteral("cxxstatics.cpp"), cxxProgram, &m_cxxSkip);
    m_fortranProgram = build({"gfortran", "gfortran"}, QStringLiteral("fortranstatics.f90"),
                             fortranProgram, &m_fortranSkip);
    // A missing compiler passes this check and skips its tests later; a compiler that rejects the
    // program fails here, and Qt Test then runs none of the test functions.
    QVERIFY2(!m_cxxProgram.isEmpty() || !m_cxxSkip.isEmpty(), "the C++ program did not build");
    QVERIFY2(!m_fortranProgram.isEmpty() || !m_fortranSkip.isEmpty(),
             "the Fortran program did not build");
}

// Both data functions call this first, so the names and types match what evaluate() fetches.
// "settings" holds key=value pairs parted by semicolons, with the keys type, mode, vector and
// lang.
void tst_VariableItemGdb::addColumns()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<VariableItem::ExpressionOptions>("options");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("printed");
}

// Builds the expression from a model, compares it with the expected text, then has gdb evaluate
// it. A failed check or a skip returns from this function alone, so callers must do nothing after
// it.
void tst_VariableItemGdb::evaluate(const QString &language, const QString &program,
                                   const QStringList &startCommands)
{
    QFETCH(QString, tree);
    QFETCH(QString, path);
    QFETCH(QString, settings);
    QFETCH(VariableItem::ExpressionOptions, options);

    VariableModel model;
    model.populate(variabletree::answer(tree, language));
    const QModelIndex index = indexAt(model, path);
    QVERIFY(index.isValid());
    for (const QString &setting : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = setting.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a value may itself contain that sign or spaces:
        // "type=static int" gives "type" and "static int".
        const QString value = setting.section(QLatin1Char('='), 1);
        if (key == QLatin1String("type"))
            model.setOverrideType(index, value);
        else if (key == QLatin1String("mode"))
            model.setViewMode(index, ViewMode(value.toInt()));
        else if (key == QLatin1String("vector"))
            model.setVectorElementCount(index, value.toInt());
        else if (key == QLatin1String("lang"))
            model.setOverrideLanguage(index, LanguageTag(value.toInt()));
    }
    const QString expression = model.variableItem(index).expression(options);
    // A wrong expression ends the row here, before gdb is started.
    QTEST(expression, "expression");

    // -batch makes gdb exit after its commands without asking for confirmation, and -nx ignores
    // init files, whose settings could change how values are printed.
    QStringList arguments {QStringLiteral("-batch"), QStringLiteral("-nx")};
    // Start commands come first, so that the program has stopped before the print. Every command
    // is an argument of its own and needs no shell quoting.
    for (const QString &command : startCommands + gdbCommands(expression))
        arguments << QStringLiteral("-ex") << command;
    arguments << program;
    const Run gdb = run(m_gdb, arguments, m_dir.path());
    QVERIFY2(gdb.finished, qPrintable(gdb.output));
    // gdb prints this text when the program stops at the breakpoint. Its absence means the program
    // never got there, so the row is skipped instead of failing on a value that could not be read.
    if (!startCommands.isEmpty() && !gdb.output.contains(QLatin1String("Breakpoint 1,")))
        QSKIP(qPrintable(QStringLiteral("gdb cannot run programs here: ") + gdb.output));
    QTEST(printedValue(gdb.output), "printed");
}

void tst_VariableItemGdb::cxx_data()
{
    const VariableItem::ExpressionOptions include = VariableItem::IncludeItemSettings;
    const VariableItem::ExpressionOptions doubled
        = VariableItem::IncludeItemSettings | VariableItem::ParenthesiseLastCast;
    addColumns();
    QTest::newRow("member") << "s{x=11,y=12}"
                            << "0/1"
                            << "" << include << "s.y"
                            << "12";
    // The address 0x10 is just tree text and does not enter the expression. gdb follows the
    // pointer stored in the program, which leads to target, hence 21.
    QTest::newRow("member of the pointee") << "p=0x10{*p{x=21,y=22}}"
                                           << "0/0/0"
                                           << "" << include << "(*(p)).x"
                                           << "21";
    QTest::newRow("member of the base class") << "obj{<Base>{m=31},d=32}"
                                              << "0/0/0"
                                              << "" << include << "((Base)(obj)).m"
                                              << "31";
    QTest::newRow("base class") << "obj{<Base>{m=31},d=32}"
                                << "0/0"
                                << "" << include << "(Base)(obj)"
                                << "{m = 31}";
    QTest::newRow("base class doubled") << "obj{<Base>{m=31},d=32}"
                                        << "0/0"
                                        << "" << doubled << "((Base)(obj))"
                                        << "{m = 31}";
    QTest::newRow("element") << "numbers{[0]=41,[1]=42,[2]=43,[3]=44}"
                             << "0/2"
                             << "" << include << "numbers[2]"
                             << "43";
    // The prefix switches gdb to C, and "@4" reads four ints from where q points: 41 to 44, which
    // are 0x29 to 0x2c.
    QTest::newRow("vector in hexadecimal in C")
        << "q=0x10{*q=41}"
        << "0"
        << "mode=1;vector=4;lang=1" << include << "[C]/x (*(q))@4"
        << "{0x29, 0x2a, 0x2b, 0x2c}";
    QTest::newRow("static type override") << "x=51"
                                          << "0"
                                          << "type=static int" << include << "(int)(x)"
                                          << "51";
}

void tst_VariableItemGdb::cxx()
{
    if (!m_gdbSkip.isEmpty())
        QSKIP(qPrintable(m_gdbSkip));
    if (!m_cxxSkip.isEmpty())
        QSKIP(qPrintable(m_cxxSkip));
    // Static data is read from the program file; nothing runs.
    evaluate(QStringLiteral("c++"), m_cxxProgram, {});
}

void tst_VariableItemGdb::fortran_data()
{
    const VariableItem::ExpressionOptions include = VariableItem::IncludeItemSettings;
    // The outer level of the tree is the last subscript, so paths run opposite to Fortran's order:
    // "0/1/2" goes through [2] and then [3], and must give a(3,2).
    const QString a = QStringLiteral("a{[1]{[1]=11,[2]=21,[3]=31},[2]{[1]=12,[2]=22,[3]=32}}");
    addColumns();
    QTest::newRow("element of a matrix") << a << "0/1/2"
                                         << "" << include << "a(3,2)"
                                         << "32";
    QTest::newRow("column of a matrix") << a << "0/1"
                                        << "" << include << "a(:,2)"
                                        << "(12, 22, 32)";
    // The zeros show that the tree's values play no part in the result. Its shape yields the
    // expression, and the numbers come from the program.
    QTest::newRow("plane of a cube")
        << "b{[1]{[1]{[1]=0,[2]=0},[2]{[1]=0,[2]=0}},[2]{[1]{[1]=0,[2]=0},[2]{[1]=0,[2]=0}}}"
        << "0/1"
        << "" << include << "b(:,:,2)"
        << "((112, 212) (122, 222))";
    QTest::newRow("component of an element") << "t{[1]{c=101},[2]{c=102},[3]{c=103}}"
                                             << "0/1/0"
                                             << "" << include << "t(2)%c"
                                             << "102";
    // The root is already a section, so the element's subscript replaces the colon: the third
    // element of a(:,1) is a(3,1).
    QTest::newRow("element of an evaluated column") << "a(:,1){[1]=11,[2]=21,[3]=31}"
                                                    << "0/2"
                                                    << "" << include << "a(3,1)"
                                                    << "31";
}

// MAIN__ is gfortran's symbol for the main program. Stopping there brings the module's variables
// into scope, which the C++ rows do not need.
void tst_VariableItemGdb::fortran()
{
    if (!m_gdbSkip.isEmpty())
        QSKIP(qPrintable(m_gdbSkip));
    if (!m_fortranSkip.isEmpty())
        QSKIP(qPrintable(m_fortranSkip));
    // Module variables are in scope only inside the program.
    evaluate(QStringLiteral("fortran"), m_fortranProgram,
             {QStringLiteral("break MAIN__"), QStringLiteral("run")});
}

QTEST_MAIN(tst_VariableItemGdb)
#include "tst_variableitemgdb.moc"
