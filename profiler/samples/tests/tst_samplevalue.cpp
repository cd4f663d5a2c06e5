/*
 * Checks SampleValue, a tagged value that is Empty, unsigned, signed or double, in arithmetic,
 * comparison, conversion, text, base64 and file form. Tables of hand-written rows state the rules
 * one by one. A separate model of the operators works on bare tags and bits, and the long tests
 * run both over edge values, seeded random operands and running totals, comparing type, payload
 * and number of warnings. Those tests share one global warning counter, which has to be zeroed
 * before the operators under test and is fed only while a message handler is installed.
 */
#include "profiler/samples/samplevalue.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace {

SampleValue u(quint64 v)
{
    return SampleValue(qulonglong(v));
}

SampleValue s(qint64 v)
{
    return SampleValue(qlonglong(v));
}

// Makes a value with an unknown tag by reading a stream of one tag byte, with no payload behind
// it, so it does not suit the number tags 1 to 3. Tags above 127 pass through qint8 as negative
// numbers but keep their byte: 253 is written as -3 and reads back as 253.
SampleValue invalid(int tag)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint8(tag);
    QDataStream in(bytes);
    return SampleValue::fromBase64(in);
}

// Type and payload, for checks that == cannot make (Empty, NaN).
void verifySame(const SampleValue &actual, const SampleValue &expected)
{
    // A failed check returns from this helper alone; the test function that called it carries on
    // with its next statement.
    QCOMPARE(actual.getDataType(), expected.getDataType());
    if (expected.isDouble() && std::isnan(expected.to_double()))
        QVERIFY(std::isnan(actual.to_double()));
    else if (!expected.empty())
        QCOMPARE(actual.toFullString(), expected.toFullString());
}

} // namespace

class tst_SampleValue : public QObject
{
    Q_OBJECT

private slots:
    void arithmetic_data();
    void arithmetic();
    void builtinOperands();
    void invalidTags();
    void everyPair();
    void randomRuns_data();
    void randomRuns();
    void tightLoops_data();
    void tightLoops();
    void comparisons_data();
    void comparisons();
    void conversions();
    void text_data();
    void text();
    void fromString_data();
    void fromString();
    void base64();
    void base64Damaged();
    void files();
    void helpers();
    void overflowCheckedMultiply_data();
    void overflowCheckedMultiply();
};

void tst_SampleValue::arithmetic_data()
{
    QTest::addColumn<SampleValue>("a");
    QTest::addColumn<QChar>("op");
    QTest::addColumn<SampleValue>("b");
    QTest::addColumn<SampleValue>("result");

    const SampleValue e;
    // 7 - 9 must give -2, so a difference is signed even when both operands are unsigned; sums and
    // products of two unsigned values keep their type.
    QTest::newRow("u - u is signed") << u(7) << QChar('-') << u(9) << s(-2);
    QTest::newRow("u + u stays unsigned") << u(7) << QChar('+') << u(9) << u(16);
    QTest::newRow("u / u is a double") << u(7) << QChar('/') << u(2) << SampleValue(3.5);
    // 2^64 - 1 plus 3 is 2^64 + 2, of which the low 64 bits leave 2.
    QTest::newRow("u + u wraps") << u(~quint64(0)) << QChar('+') << u(3) << u(2);
    QTest::newRow("u + s is signed") << u(7) << QChar('+') << s(-9) << s(-2);
    QTest::newRow("u * s is signed") << u(7) << QChar('*') << s(-2) << s(-14);
    QTest::newRow("s * u is signed") << s(7) << QChar('*') << u(2) << s(14);
    QTest::newRow("u * d is a double")
        << u(3) << QChar('*') << SampleValue(0.5) << SampleValue(1.5);
    QTest::newRow("d - s") << SampleValue(1.5) << QChar('-') << s(2) << SampleValue(-0.5);
    // Both operands become doubles before dividing, so a zero divisor gives infinity or NaN
    // instead of an integer division trap.
    QTest::newRow("s / 0 is infinite")
        << s(1) << QChar('/') << u(0) << SampleValue(std::numeric_limits<double>::infinity());
    QTest::newRow("0 / 0 is NaN") << u(0) << QChar('/') << u(0) << SampleValue(qQNaN());
    // Empty is not a plain zero. On the left it takes the right operand under + and its negation
    // under -, but stays Empty under * and /. On the right it leaves the left value and type as
    // they are, even for a division.
    QTest::newRow("empty + u") << e << QChar('+') << u(5) << u(5);
    QTest::newRow("empty + d") << e << QChar('+') << SampleValue(2.5) << SampleValue(2.5);
    QTest::newRow("empty - u") << e << QChar('-') << u(5) << s(-5);
    QTest::newRow("empty - d") << e << QChar('-') << SampleValue(2.5) << SampleValue(-2.5);
    QTest::newRow("empty * u") << e << QChar('*') << u(5) << e;
    QTest::newRow("empty / u") << e << QChar('/') << u(5) << e;
    QTest::newRow("empty + empty") << e << QChar('+') << e << e;
    QTest::newRow("u + empty") << u(5) << QChar('+') << e << u(5);
    QTest::newRow("s - empty") << s(-5) << QChar('-') << e << s(-5);
    QTest::newRow("d * empty") << SampleValue(2.0) << QChar('*') << e << SampleValue(2.0);
    QTest::newRow("u / empty") << u(5) << QChar('/') << e << u(5);
}

void tst_SampleValue::arithmetic()
{
    QFETCH(SampleValue, a);
    QFETCH(QChar, op);
    QFETCH(SampleValue, b);
    QFETCH(SampleValue, result);

    SampleValue compound = a;
    SampleValue twoOperand;
    switch (op.toLatin1()) {
    case '+':
        compound += b;
        twoOperand = a + b;
        break;
    case '-':
        compound -= b;
        twoOperand = a - b;
        break;
    case '*':
        compound *= b;
        twoOperand = a * b;
        break;
    default:
        compound /= b;
        twoOperand = a / b;
        break;
    }
    verifySame(compound, result);
    verifySame(twoOperand, result);
}

void tst_SampleValue::builtinOperands()
{
    verifySame(u(7) - 9, s(-2));
    // The literal's type counts as the right operand's tag: 9u is unsigned and leaves 16 unsigned,
    // whereas the int 9 makes the same sum signed.
    verifySame(u(7) + 9u, u(16));
    verifySame(u(7) + 9, s(16));
    verifySame(u(7) * 2ull, u(14));
    verifySame(u(7) / 2, SampleValue(3.5));
    verifySame(s(7) + 1.5, SampleValue(8.5));
    // An Empty left operand stays Empty with a built-in right one.
    verifySame(SampleValue() + 5, SampleValue());
    verifySame(SampleValue() - 5, SampleValue());
    SampleValue v = u(1);
    v += 2u;
    v *= 3ll;
    verifySame(v, s(9));
    verifySame(-u(5), s(-5));
    verifySame(-SampleValue(), SampleValue());
    verifySame(-SampleValue(1.5), SampleValue(-1.5));
}

void tst_SampleValue::invalidTags()
{
    const SampleValue bad = invalid(7);
    QCOMPARE(bad.getDataType(), 7);
    // ignoreMessage() consumes one matching message and fails the test if it never comes, so each
    // call here states that an operation after it warns. Statements without one are expected to
    // stay silent.
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    SampleValue x = bad;
    x += u(1);
    QCOMPARE(x.getDataType(), 7);

    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    SampleValue y = u(4);
    y -= bad;
    verifySame(y, u(4));
    // Multiplication leaves a non-empty left operand alone without a word.
    y *= bad;
    verifySame(y, u(4));

    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    SampleValue z;
    // Adding to Empty returns the right operand whole, so even the unknown tag 7 is taken over,
    // with a warning.
    z += bad;
    QCOMPARE(z.getDataType(), 7);

    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    // An unknown tag on the left warns and compares unequal even to itself. On the right it is
    // unequal without a warning.
    QVERIFY(!(bad == bad));
    QVERIFY(!(u(1) == bad));
    QVERIFY(u(1) != bad);
    QCOMPARE(bad.toFullString(), QStringLiteral("<unknown>"));
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    verifySame(-bad, SampleValue());
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    QVERIFY(!bad.isIdentical(bad));
}

namespace {

// The rules of the operators spelt out case by case, on a value's tag and
// payload bits, to check the dispatch of the inline code against.
struct Plain
{
    int tag;
    // The payload as it lies in memory: two's complement for a signed value, the bytes of the
    // double for a double. -1 and 2^64 - 1 have equal bits and differ by tag alone. It is 0 for
    // Empty and unknown tags.
    quint64 bits;
};

// The tag decides how the bits are read, so ~0 gives -1.0 as Int64 and about 1.8e19 as UInt64.
// memcpy moves the bits because a pointer cast would break the aliasing rules.
double plainNumber(const Plain &v)
{
    double d;
    std::memcpy(&d, &v.bits, sizeof d);
    return v.tag == SampleValue::Double ? d
        : v.tag == SampleValue::Int64   ? double(qint64(v.bits))
                                        : double(v.bits);
}

Plain plainDouble(double d)
{
    Plain r {SampleValue::Double, 0};
    std::memcpy(&r.bits, &d, sizeof d);
    return r;
}

bool validPlain(const Plain &v)
{
    return v.tag >= 0 && v.tag <= 3;
}

// The result and the number of warnings.
Plain plainApply(char op, Plain a, const Plain &b, int *warnings)
{
    // The left tag is looked at first, so two invalid operands give one warning and the left one
    // back.
    if (!validPlain(a)) {
        ++*warnings;
        return a;
    }
    if (!validPlain(b)) {
        // + and - warn about an invalid right operand, * and / pass over it in silence. In either
        // case the left value stands, except that Empty + b takes b as it is.
        if (op == '+' || op == '-')
            ++*warnings;
        return a.tag == SampleValue::Empty && op == '+' ? b : a;
    }
    // This has to come before the test for an Empty left operand: Empty - Empty is Empty, and
    // would otherwise reach the negation below and turn into a signed 0.
    if (b.tag == SampleValue::Empty)
        return a;
    if (a.tag == SampleValue::Empty) {
        if (op == '+')
            return b;
        if (op != '-')
            return a;
        if (b.tag == SampleValue::Double)
            return plainDouble(-plainNumber(b));
        // Negation on unsigned bits is defined for every input: 0 - 5 gives 2^64 - 5, which reads
        // as -5 once tagged Int64. An unsigned b changes type here as well.
        return Plain {SampleValue::Int64, quint64(0) - b.bits};
    }
    if (op == '/' || a.tag == SampleValue::Double || b.tag == SampleValue::Double) {
        const double x = plainNumber(a);
        const double y = plainNumber(b);
        return plainDouble(op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y);
    }
    // Unsigned arithmetic wraps modulo 2^64 and gives the same low 64 bits as signed arithmetic,
    // without the undefined behaviour of signed overflow. 7 * -2 is 7 * (2^64 - 2), whose low bits
    // are 2^64 - 14, or -14 as Int64.
    const quint64 r = op == '+' ? a.bits + b.bits : op == '-' ? a.bits - b.bits : a.bits * b.bits;
    // A difference is signed, and so is a result with a signed right operand; otherwise the left
    // tag stands, which makes s(7) * u(2) signed and u(7) + u(9) unsigned.
    const bool signedResult = op == '-' || b.tag == SampleValue::Int64;
    return Plain {signedResult ? int(SampleValue::Int64) : a.tag, r};
}

// -1 less, 0 equal, 1 greater, 2 unordered.
int plainOrder(const Plain &a, const Plain &b, int *warnings)
{
    // One comparison warns at most once, and just for the left side. This test comes first so that
    // an invalid left value warns even against Empty.
    if (!validPlain(a)) {
        ++*warnings;
        return 2;
    }
    if (a.tag == SampleValue::Empty || b.tag == SampleValue::Empty || !validPlain(b))
        return 2;
    if (a.tag == SampleValue::Double || b.tag == SampleValue::Double) {
        const double x = plainNumber(a);
        const double y = plainNumber(b);
        return x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
    }
    // Signs are settled before bits, since an unsigned 2^63 and a signed -2^63 have the same bits.
    // With equal signs the bits order correctly as unsigned numbers: -3 is 2^64 - 3 and -2 is 2^64
    // - 2, so -3 is less.
    const bool xNegative = a.tag == SampleValue::Int64 && qint64(a.bits) < 0;
    const bool yNegative = b.tag == SampleValue::Int64 && qint64(b.bits) < 0;
    if (xNegative != yNegative)
        return xNegative ? -1 : 1;
    return a.bits < b.bits ? -1 : a.bits > b.bits ? 1 : 0;
}

SampleValue fromPlain(const Plain &v)
{
    switch (v.tag) {
    case SampleValue::Empty:
        return SampleValue();
    case SampleValue::UInt64:
        return SampleValue(qulonglong(v.bits));
    case SampleValue::Int64:
        return SampleValue(qlonglong(v.bits));
    case SampleValue::Double:
        return SampleValue(plainNumber(v));
    default:
        return invalid(v.tag);
    }
}

// Shared by the handler and the tests. A test that reads it must zero it right before the
// operations it measures, or warnings from earlier steps are counted too.
int unsupportedWarnings = 0;

// While installed it replaces QTest's own handler, so other messages are neither printed nor
// matched by ignoreMessage().
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message == QLatin1String("unsupported datatype"))
        ++unsupportedWarnings;
}

// Counts the "unsupported datatype" warnings while it lives.
struct Counting
{
    // Installed when the object is made and put back in the destructor, so the old handler returns
    // even when a failing QVERIFY2 leaves the test function early.
    QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    ~Counting() { qInstallMessageHandler(previous); }
};

} // namespace

// Every pair of edge values, of every tag, through every operator: the
// inline dispatch gives the results, types and warnings of the rules.
void tst_SampleValue::everyPair()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const quint64 top = quint64(1) << 63;
    QVector<Plain> values {{SampleValue::Empty, 0}, {7, 0}, {253, 0}, {4, 0}};
    for (quint64 v : {quint64(0), quint64(1), quint64(5), top - 1, top, top + 1, ~quint64(0)})
        values.append(Plain {SampleValue::UInt64, v});
    for (qint64 v : {qint64(0), qint64(-1), qint64(5), qint64(-5),
                     std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        values.append(Plain {SampleValue::Int64, quint64(v)});
    // Besides the usual specials these are 2^63, 2^64 and -2^63, the bounds at which doubles leave
    // the integer ranges, and -0.0, whose sign shows in products and quotients.
    for (double v : {0.0, -0.0, 5.0, -5.0, 0.5, 9.2233720368547758e18, 1.8446744073709552e19,
                     -9.2233720368547758e18, inf, -inf, nan})
        values.append(plainDouble(v));

    Counting counting;
    for (const Plain &a : qAsConst(values)) {
        for (const Plain &b : qAsConst(values)) {
            const QByteArray pair = QByteArray::number(a.tag) + ':' + QByteArray::number(a.bits)
                + " and " + QByteArray::number(b.tag) + ':' + QByteArray::number(b.bits);
            const SampleValue x = fromPlain(a);
            const SampleValue y = fromPlain(b);
            for (char op : {'+', '-', '*', '/'}) {
                int expectedWarnings = 0;
                const Plain expected = plainApply(op, a, b, &expectedWarnings);
                unsupportedWarnings = 0;
                SampleValue r = x;
                switch (op) {
                case '+':
                    r += y;
                    break;
                case '-':
                    r -= y;
                    break;
                case '*':
                    r *= y;
                    break;
                default:
                    r /= y;
                    break;
                }
                const QByteArray where = pair + ' ' + op;
                QVERIFY2(unsupportedWarnings == expectedWarnings, where.constData());
                QVERIFY2(r.getDataType() == expected.tag, where.constData());
                if (expected.tag == SampleValue::Double) {
                    const double e = plainNumber(expected);
                    const double d = r.to_double();
                    // A NaN may carry any payload. Other doubles are compared by bytes, because ==
                    // would let 0.0 pass for -0.0.
                    if (std::isnan(e))
                        QVERIFY2(std::isnan(d), where.constData());
                    else
                        QVERIFY2(std::memcmp(&d, &e, sizeof d) == 0, where.constData());
                } else if (validPlain(expected) && expected.tag != SampleValue::Empty) {
                    QVERIFY2(r.toFullString() == fromPlain(expected).toFullString(),
                             where.constData());
                }
            }
            int expectedWarnings = 0;
            const int order = plainOrder(a, b, &expectedWarnings);
            unsupportedWarnings = 0;
            const bool answers[] = {x == y, x != y, x<y, x> y, x <= y, x >= y};
            // plainOrder() counts the warning of one comparison and six operators have run. != and
            // <= must therefore not warn twice by being built from two checked comparisons.
            QVERIFY2(unsupportedWarnings == 6 * expectedWarnings, pair.constData());
            // Unordered is 2, so >= is spelt out as 0 or 1: order >= 0 would also accept NaN and
            // Empty. Of the six answers just != is true for an unordered pair.
            const bool expectedAnswers[] = {order == 0, order != 0, order == -1,
                                            order == 1, order <= 0, order == 0 || order == 1};
            for (int k = 0; k < 6; ++k)
                QVERIFY2(answers[k] == expectedAnswers[k],
                         (pair + " " + QByteArray::number(k)).constData());
        }
    }
}

namespace {

// A value of any tag, numbers mostly, with payloads near the edges of the
// conversions (the top bit of an unsigned, exact and rounded doubles) as
// often as anywhere else.
Plain randomPlain(QRandomGenerator &random)
{
    // 2^53 + 1 is the first integer a double cannot hold. From 2^63 on doubles lie 2048 apart, so
    // 2^63 + 1025 sits just past the midpoint and rounds up to 2^63 + 2048; cutting it off instead
    // shows as another double.
    static const quint64 edges[] = {0,
                                    1,
                                    2,
                                    (quint64(1) << 53) + 1,
                                    (quint64(1) << 63) - 1,
                                    quint64(1) << 63,
                                    (quint64(1) << 63) + 1025,
                                    ~quint64(0)};
    // Of 20 draws, on average 6 each go to unsigned, signed and double, one to Empty and one to an
    // unknown tag from 4 to 253. Nine in ten operands are therefore numbers.
    const quint32 pick = random.bounded(20u);
    const int tag = pick < 6 ? int(SampleValue::UInt64)
        : pick < 12          ? int(SampleValue::Int64)
        : pick < 18          ? int(SampleValue::Double)
        : pick < 19          ? int(SampleValue::Empty)
                             : 4 + int(random.bounded(250u));
    if (tag == SampleValue::Empty || tag > SampleValue::Double)
        return Plain {tag, 0};
    quint64 bits = 0;
    switch (random.bounded(4u)) {
    case 0:
        bits = edges[random.bounded(quint32(sizeof edges / sizeof *edges))];
        break;
    case 1:
        bits = random.generate64();
        break;
    default:
        // Small numbers, so that sums and products stay in range and meet
        // each other in comparisons.
        bits = random.bounded(64u);
        // Negation wraps, so 5 becomes 2^64 - 5: that is -5 for a signed tag and a value near the
        // top for an unsigned one.
        if (random.bounded(2u))
            bits = quint64(0) - bits;
        break;
    }
    if (tag != SampleValue::Double)
        return Plain {tag, bits};
    // Doubles from the same integers, halves, or raw bits (NaNs and
    // infinities among them).
    switch (random.bounded(3u)) {
    case 0:
        return plainDouble(double(qint64(bits)));
    case 1:
        return plainDouble(double(qint64(bits)) + 0.5);
    default:
        return Plain {tag, random.generate64()};
    }
}

// The value matches the rules' result: its tag, and its payload for numbers
// (any NaN for a NaN).
bool sameAsPlain(const SampleValue &value, const Plain &expected)
{
    if (value.getDataType() != expected.tag)
        return false;
    if (expected.tag == SampleValue::Double) {
        const double e = plainNumber(expected);
        const double d = value.to_double();
        return std::isnan(e) ? std::isnan(d) : std::memcmp(&d, &e, sizeof d) == 0;
    }
    if (validPlain(expected) && expected.tag != SampleValue::Empty)
        return value.toFullString() == fromPlain(expected).toFullString();
    return true;
}

// Prints the raw bits in decimal, not the value, so a failing operand can be entered as a Plain
// just as the message shows it.
QByteArray describe(const Plain &v)
{
    return QByteArray::number(v.tag) + ':' + QByteArray::number(v.bits);
}

} // namespace

void tst_SampleValue::randomRuns_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");

    QTest::newRow("seed 1") << 1u << 4000;
    QTest::newRow("seed 2") << 2u << 4000;
    QTest::newRow("seed 77") << 77u << 4000;
    QTest::newRow("seed 20261221") << 20261221u << 4000;
}

// Random operands of mixed tags through every operator and comparison, and
// running values that take each operand in turn as a merge's totals do, all
// against the rules: the fast paths of the inline code give the results,
// types and warnings of the plain model.
void tst_SampleValue::randomRuns()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);

    QRandomGenerator random(seed);
    Counting counting;
    const char ops[] = {'+', '-', '*', '/'};
    // One running value per operator.
    Plain plainRunning[4];
    // running[k] and plainRunning[k] hold the same value in two forms and must be changed
    // together, or later steps compare unrelated totals.
    SampleValue running[4];
    for (int k = 0; k < 4; ++k) {
        plainRunning[k] = randomPlain(random);
        running[k] = fromPlain(plainRunning[k]);
    }
    for (int step = 0; step < steps; ++step) {
        const Plain a = randomPlain(random);
        const Plain b = randomPlain(random);
        const SampleValue x = fromPlain(a);
        const SampleValue y = fromPlain(b);
        const QByteArray pair = describe(a) + " and " + describe(b);
        for (int k = 0; k < 4; ++k) {
            const char op = ops[k];
            int expectedWarnings = 0;
            const Plain expected = plainApply(op, a, b, &expectedWarnings);
            unsupportedWarnings = 0;
            const SampleValue r = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
            const QByteArray where = pair + ' ' + op;
            QVERIFY2(unsupportedWarnings == expectedWarnings, where.constData());
            QVERIFY2(sameAsPlain(r, expected), where.constData());

            // Running values stay numbers mostly: an invalid or Empty one
            // starts again from the operand.
            if (!validPlain(plainRunning[k]) || plainRunning[k].tag == SampleValue::Empty) {
                // The operand may itself be Empty or invalid; it is then applied to itself once
                // and replaced again at the next step.
                plainRunning[k] = a;
                running[k] = x;
            }
            int runningWarnings = 0;
            const Plain next = plainApply(op, plainRunning[k], a, &runningWarnings);
            const QByteArray run = "running " + describe(plainRunning[k]) + ' ' + op + ' '
                + describe(a) + " at step " + QByteArray::number(step);
            unsupportedWarnings = 0;
            switch (op) {
            case '+':
                running[k] += x;
                break;
            case '-':
                running[k] -= x;
                break;
            case '*':
                running[k] *= x;
                break;
            default:
                running[k] /= x;
                break;
            }
            QVERIFY2(unsupportedWarnings == runningWarnings, run.constData());
            QVERIFY2(sameAsPlain(running[k], next), run.constData());
            // The model advances after the check, and each step is checked, so a failure names the
            // first step at which the two part.
            plainRunning[k] = next;
        }
        int expectedWarnings = 0;
        const int order = plainOrder(a, b, &expectedWarnings);
        unsupportedWarnings = 0;
        const bool answers[] = {x == y, x != y, x<y, x> y, x <= y, x >= y};
        QVERIFY2(unsupportedWarnings == 6 * expectedWarnings, pair.constData());
        const bool expectedAnswers[] = {order == 0, order != 0, order == -1,
                                        order == 1, order <= 0, order == 0 || order == 1};
        for (int k = 0; k < 6; ++k)
            QVERIFY2(answers[k] == expectedAnswers[k],
                     (pair + " test " + QByteArray::number(k)).constData());
    }
}

void tst_SampleValue::tightLoops_data()
{
    QTest::addColumn<quint32>("seed");
    // The tags the operands are drawn from: every tag, or numbers of one kind.
    QTest::addColumn<QString>("kind");

    QTest::newRow("mixed, seed 3") << 3u << "mixed";
    QTest::newRow("mixed, seed 41") << 41u << "mixed";
    QTest::newRow("integers, seed 5") << 5u << "integers";
    QTest::newRow("unsigned, seed 8") << 8u << "unsigned";
    QTest::newRow("doubles, seed 13") << 13u << "doubles";
}

// Running totals, differences, products, quotients and maxima over an array
// of operands in one loop without calls between the steps, as merges run
// them, so that the running values stay in registers from step to step:
// every step's values, comparisons and the warnings match the rules.
void tst_SampleValue::tightLoops()
{
    QFETCH(quint32, seed);
    QFETCH(QString, kind);

    QRandomGenerator random(seed);
    const int count = 4096;
    QVector<Plain> plain;
    QVector<SampleValue> values;
    while (plain.size() < count) {
        const Plain p = randomPlain(random);
        const bool wanted = kind == QLatin1String("mixed")
            || (kind == QLatin1String("integers")
                && (p.tag == SampleValue::UInt64 || p.tag == SampleValue::Int64))
            || (kind == QLatin1String("unsigned") && p.tag == SampleValue::UInt64)
            || (kind == QLatin1String("doubles") && p.tag == SampleValue::Double);
        if (!wanted)
            continue;
        plain.append(p);
        values.append(fromPlain(p));
    }

    enum { Sum, Difference, Product, Quotient, Largest, Runs };
    QVector<SampleValue> steps[Runs];
    for (QVector<SampleValue> &run : steps)
        run.resize(count);
    QVector<char> less(count);
    QVector<char> equal(count);
    {
        Counting counting;
        unsupportedWarnings = 0;
        // Plain pointers, so that nothing but the operators runs in the loop.
        const SampleValue *operands = values.constData();
        SampleValue *sums = steps[Sum].data();
        SampleValue *differences = steps[Difference].data();
        SampleValue *products = steps[Product].data();
        SampleValue *quotients = steps[Quotient].data();
        SampleValue *maxima = steps[Largest].data();
        char *lessThanNext = less.data();
        char *equalToNext = equal.data();
        // These starting values must equal those of the model's running array further down.
        SampleValue sum = u(0);
        SampleValue difference = u(0);
        SampleValue product = u(1);
        SampleValue quotient = u(1);
        SampleValue largest = operands[0];
        for (int i = 0; i < count; ++i) {
            const SampleValue &x = operands[i];
            sum += x;
            difference -= x;
            product *= x;
            quotient /= x;
            // Nothing compares greater than a NaN, Empty or invalid value, so if the first operand
            // is one of these it stays the maximum to the end. The model does the same.
            if (x > largest)
                largest = x;
            // The modulo wraps the last partners to the front: with 4096 operands, the last step
            // compares number 4095 with numbers 6 and 0.
            lessThanNext[i] = x < operands[(i + 7) % count];
            equalToNext[i] = x == operands[(i + 1) % count];
            sums[i] = sum;
            differences[i] = difference;
            products[i] = product;
            quotients[i] = quotient;
            maxima[i] = largest;
        }
    }

    // Warnings are summed over the whole run, since the loop above does not read the counter
    // between steps. The model must therefore evaluate the same operators as often: four
    // assignments and three comparisons per operand.
    int expectedWarnings = 0;
    Plain running[Runs] = {{SampleValue::UInt64, 0},
                           {SampleValue::UInt64, 0},
                           {SampleValue::UInt64, 1},
                           {SampleValue::UInt64, 1},
                           plain[0]};
    for (int i = 0; i < count; ++i) {
        const Plain &a = plain[i];
        running[Sum] = plainApply('+', running[Sum], a, &expectedWarnings);
        running[Difference] = plainApply('-', running[Difference], a, &expectedWarnings);
        running[Product] = plainApply('*', running[Product], a, &expectedWarnings);
        running[Quotient] = plainApply('/', running[Quotient], a, &expectedWarnings);
        if (plainOrder(a, running[Largest], &expectedWarnings) == 1)
            running[Largest] = a;
        const QByteArray where
            = kind.toLatin1() + " step " + QByteArray::number(i) + " with " + describe(a);
        for (int run = 0; run < Runs; ++run)
            QVERIFY2(sameAsPlain(steps[run][i], running[run]),
                     (where + " run " + QByteArray::number(run)).constData());
        QVERIFY2(bool(less[i]) == (plainOrder(a, plain[(i + 7) % count], &expectedWarnings) == -1),
                 where.constData());
        QVERIFY2(bool(equal[i]) == (plainOrder(a, plain[(i + 1) % count], &expectedWarnings) == 0),
                 where.constData());
    }
    QCOMPARE(unsupportedWarnings, expectedWarnings);
}

void tst_SampleValue::comparisons_data()
{
    QTest::addColumn<SampleValue>("a");
    QTest::addColumn<SampleValue>("b");
    // The order of a and b: "<", "=", ">" or "none" (every test false).
    QTest::addColumn<QString>("order");

    const SampleValue nan(qQNaN());
    QTest::newRow("empty, empty") << SampleValue() << SampleValue() << "none";
    QTest::newRow("empty, u") << SampleValue() << u(0) << "none";
    QTest::newRow("u, empty") << u(0) << SampleValue() << "none";
    QTest::newRow("s -1 < u 0") << s(-1) << u(0) << "<";
    QTest::newRow("u 2^63 > s 2^63-1")
        << u(quint64(1) << 63) << s(std::numeric_limits<qint64>::max()) << ">";
    QTest::newRow("u 2^63 vs s -2^63, same bits")
        << u(quint64(1) << 63) << s(std::numeric_limits<qint64>::min()) << ">";
    QTest::newRow("u 5 = s 5") << u(5) << s(5) << "=";
    QTest::newRow("s -3 < s -2") << s(-3) << s(-2) << "<";
    QTest::newRow("u 2 = d 2.0") << u(2) << SampleValue(2.0) << "=";
    QTest::newRow("d 2.5 > s 2") << SampleValue(2.5) << s(2) << ">";
    QTest::newRow("NaN, NaN") << nan << nan << "none";
    QTest::newRow("NaN, u") << nan << u(1) << "none";
}

void tst_SampleValue::comparisons()
{
    QFETCH(SampleValue, a);
    QFETCH(SampleValue, b);
    QFETCH(QString, order);

    QCOMPARE(a == b, order == "=");
    // For "none" this is the one test that is true, as with a NaN in plain C++.
    QCOMPARE(a != b, order != "=");
    QCOMPARE(a < b, order == "<");
    QCOMPARE(a > b, order == ">");
    QCOMPARE(a <= b, order == "<" || order == "=");
    QCOMPARE(a >= b, order == ">" || order == "=");
}

void tst_SampleValue::conversions()
{
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    QVERIFY(std::isnan(SampleValue().to_double()));
    QTest::ignoreMessage(QtWarningMsg, "invalid type conversion");
    QCOMPARE(SampleValue(1.0).to_int(), 0);
    QTest::ignoreMessage(QtWarningMsg, "type conversion would overflow");
    // An integer out of the target's range gives 0 with a warning, not its wrapped bits: 2^63 is
    // one past the largest qint64, 2^31 one past the largest int.
    QCOMPARE(u(quint64(1) << 63).to_int64_t(), qint64(0));
    QTest::ignoreMessage(QtWarningMsg, "type conversion would overflow");
    QCOMPARE(s(-1).to_uint64_t(), quint64(0));
    QTest::ignoreMessage(QtWarningMsg, "type conversion would overflow");
    QCOMPARE(u(quint64(1) << 31).to_int(), 0);
    // Conversion to an integer cuts towards zero: -2.7 becomes -2, not -3.
    QCOMPARE(SampleValue(-2.7).to_int64_t(), qint64(-2));
    QCOMPARE(SampleValue(2.7).to_uint64_t(), quint64(2));
    QCOMPARE(s(-7).to_int(), -7);
    // A double past the range has no integer; it saturates rather than
    // making an undefined conversion.
    QTest::ignoreMessage(QtWarningMsg, "type conversion would overflow");
    QCOMPARE(SampleValue(1e300).to_int64_t(), std::numeric_limits<qint64>::max());
    QTest::ignoreMessage(QtWarningMsg, "type conversion would overflow");
    QCOMPARE(SampleValue(qQNaN()).to_uint64_t(), quint64(0));

    QCOMPARE(u(3).to_QVariant().userType(), int(QMetaType::ULongLong));
    QCOMPARE(s(3).to_QVariant().userType(), int(QMetaType::LongLong));
    // The constructor widens int and uint variants to the 64-bit types, whereas from_QVariant()
    // turns an int variant down and gives Empty.
    verifySame(SampleValue(QVariant(int(-4))), s(-4));
    verifySame(SampleValue(QVariant(uint(4))), u(4));
    verifySame(SampleValue(QVariant(2.5)), SampleValue(2.5));
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    verifySame(SampleValue(QVariant(QStringLiteral("1"))), SampleValue());
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    verifySame(SampleValue::from_QVariant(QVariant(int(4))), SampleValue());
    verifySame(SampleValue::from_QVariant(QVariant(qulonglong(4))), u(4));

    SampleValue d = s(-3);
    d.convertToDouble();
    verifySame(d, SampleValue(-3.0));
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    // convertToDouble() makes 0.0 of an Empty value, while to_double() above answers NaN for one;
    // both warn.
    SampleValue e;
    e.convertToDouble();
    verifySame(e, SampleValue(0.0));
}

void tst_SampleValue::text_data()
{
    QTest::addColumn<SampleValue>("value");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("sf3");
    QTest::addColumn<QString>("dp2");

    QTest::newRow("empty") << SampleValue() << "<undefined>"
                           << "<undefined>"
                           << "<undefined>";
    QTest::newRow("unsigned") << u(1234567) << "1234567"
                              << "1234567"
                              << "1234567";
    QTest::newRow("signed") << s(-12) << "-12"
                            << "-12"
                            << "-12";
    QTest::newRow("double 2.0") << SampleValue(2.0) << "2"
                                << "2"
                                << "2.00";
    QTest::newRow("double 1e20") << SampleValue(1e20) << "1e+20"
                                 << "1e+20"
                                 << "100,000,000,000,000,000,000.00";
    // Three significant figures turn to exponent form once the exponent reaches 3, so 1234.5
    // becomes 1.23e+03; two decimal places add thousands separators instead.
    QTest::newRow("double 1234.5") << SampleValue(1234.5) << "1234.5"
                                   << "1.23e+03"
                                   << "1,234.50";
    QTest::newRow("double 1e-05") << SampleValue(1e-05) << "1e-05"
                                  << "1e-05"
                                  << "0.00";
}

void tst_SampleValue::text()
{
    QFETCH(SampleValue, value);
    QFETCH(QString, full);
    QFETCH(QString, sf3);
    QFETCH(QString, dp2);
    QCOMPARE(value.toFullString(), full);
    QCOMPARE(value.toStringSf(3), sf3);
    QCOMPARE(value.toStringDp(2), dp2);
    QCOMPARE(value.toDebugString(), full + " of type " + QString::number(value.getDataType()));
    // toString() is for values that are not doubles: for a double it warns and returns an empty
    // string.
    if (value.isDouble()) {
        QTest::ignoreMessage(QtWarningMsg, "invalid type conversion");
        QCOMPARE(value.toString(), QString());
    } else {
        QCOMPARE(value.toString(), full);
    }
    std::ostringstream out;
    out << value;
    QCOMPARE(QString::fromStdString(out.str()), full);
}

void tst_SampleValue::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SampleValue>("value");

    // The text alone selects the type: a dot, an exponent, inf or nan makes a double, otherwise a
    // leading minus makes a signed value, and other digits are unsigned.
    QTest::newRow("unsigned") << "42" << u(42);
    QTest::newRow("signed") << "-42" << s(-42);
    QTest::newRow("double") << "2.5" << SampleValue(2.5);
    QTest::newRow("integral double loses its type") << "2" << u(2);
    QTest::newRow("negative integral double") << "-2" << s(-2);
    QTest::newRow("undefined") << "<undefined>" << SampleValue();
    // Unreadable text becomes 0, not the leading 12; it still has the type its characters suggest,
    // so "a.b" gives the double 0.0.
    QTest::newRow("garbage") << "12abc" << u(0);
    QTest::newRow("empty text") << "" << u(0);
    QTest::newRow("garbage with a dot") << "a.b" << SampleValue(0.0);
    // Exponent forms and special values read back as the doubles they were.
    QTest::newRow("exponent") << "1e+20" << SampleValue(1e20);
    QTest::newRow("negative exponent") << "1e-05" << SampleValue(1e-05);
    QTest::newRow("negative with exponent") << "-3e-07" << SampleValue(-3e-07);
    QTest::newRow("infinity") << "inf" << SampleValue(std::numeric_limits<double>::infinity());
    QTest::newRow("minus infinity")
        << "-inf" << SampleValue(-std::numeric_limits<double>::infinity());
    QTest::newRow("nan") << "nan" << SampleValue(qQNaN());
}

void tst_SampleValue::fromString()
{
    QFETCH(QString, text);
    QFETCH(SampleValue, value);
    verifySame(SampleValue::fromString(text), value);
    verifySame(SampleValue::fromString(QStringRef(&text)), value);
    // What full text forms write reads back the same.
    if (value.isDouble() && !std::isnan(value.to_double()) && !text.contains('.'))
        verifySame(SampleValue::fromString(value.toFullString()), value);
}

void tst_SampleValue::base64()
{
    const QList<SampleValue> values {SampleValue(), u(~quint64(0)), s(-5), SampleValue(-0.25)};
    for (const SampleValue &v : values) {
        const QString text = v.toBase64();
        // An Empty value is one tag byte, which base64 pads to 4 characters; the others are nine
        // bytes, tag and payload, which fill 12 exactly.
        QCOMPARE(text.size(), v.empty() ? 4 : 12);
        bool ok = false;
        const SampleValue back = SampleValue::fromBase64(text, &ok);
        QVERIFY(ok);
        QVERIFY(back.isIdentical(v));
    }
    // Tag 1 and the big-endian payload 5.
    QCOMPARE(QByteArray::fromBase64(u(5).toBase64().toLatin1()),
             QByteArray::fromHex("010000000000000005"));
}

void tst_SampleValue::base64Damaged()
{
    // Each call starts with ok as true, so false shows that the call wrote it. The unknown tag is
    // still delivered in the value.
    bool ok = true;
    const SampleValue seven
        = SampleValue::fromBase64(QString::fromLatin1(QByteArray("\x07", 1).toBase64()), &ok);
    QVERIFY(!ok);
    QCOMPARE(seven.getDataType(), 7);

    ok = true;
    const SampleValue high
        = SampleValue::fromBase64(QString::fromLatin1(QByteArray("\xff", 1).toBase64()), &ok);
    QVERIFY(!ok);
    QCOMPARE(high.getDataType(), 255);

    ok = true;
    SampleValue::fromBase64(QString::fromLatin1(QByteArray("\x01\x00\x00", 3).toBase64()), &ok);
    QVERIFY(!ok);
    ok = true;
    SampleValue::fromBase64(QString(), &ok);
    QVERIFY(!ok);
    ok = true;
    SampleValue::fromBase64(QStringLiteral("!!!garbage***"), &ok);
    QVERIFY(!ok);
}

void tst_SampleValue::files()
{
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const QList<SampleValue> values {SampleValue(), u(9), s(-9), SampleValue(0.5)};
    // What is written stays in the pipe's buffer until the loop below reads it, in the same order
    // and from the same thread, so the data must stay small enough not to block the writer.
    for (const SampleValue &v : values)
        QCOMPARE(v.writeToFile(fds[1]), 0);
    // The write reports failure, yet its tag does reach the pipe: the read after the loop gets the
    // tag 9 back and fails in turn with EIO.
    QCOMPARE(invalid(9).writeToFile(fds[1]), -1);
    QCOMPARE(errno, EINVAL);
    for (const SampleValue &v : values) {
        SampleValue back;
        QCOMPARE(back.readFromFile(fds[0]), 0);
        QVERIFY(back.isIdentical(v));
    }
    SampleValue back;
    QCOMPARE(back.readFromFile(fds[0]), -1);
    QCOMPARE(errno, EIO);
    QCOMPARE(back.getDataType(), 9);
    // A tag with its payload cut off.
    const qint32 tag = SampleValue::UInt64;
    QCOMPARE(::write(fds[1], &tag, sizeof tag), ssize_t(sizeof tag));
    ::close(fds[1]);
    // The write end has to be closed by now. The read then meets the end of the data and fails;
    // with an open writer it would block waiting for the payload.
    QCOMPARE(back.readFromFile(fds[0]), -1);
    ::close(fds[0]);
}

void tst_SampleValue::helpers()
{
    // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and the result is signed; an
    // unsigned value comes back as it is.
    verifySame(SampleValue::round(SampleValue(2.5)), s(2));
    verifySame(SampleValue::round(SampleValue(3.5)), s(4));
    verifySame(SampleValue::round(SampleValue(-2.5)), s(-2));
    verifySame(SampleValue::round(u(5)), u(5));
    verifySame(SampleValue::sqrt(u(16)), SampleValue(4.0));
    verifySame(SampleValue::sqrt(s(-1)), SampleValue(qQNaN()));
    QTest::ignoreMessage(QtWarningMsg, "unsupported datatype");
    verifySame(SampleValue::sqrt(SampleValue()), SampleValue(qQNaN()));

    // A comparison with Empty is false, so the first argument wins: max() gives Empty or 3
    // depending on the order. coalesce() is the one to pick the value that is not Empty.
    verifySame(SampleValue::max(SampleValue(), u(3)), SampleValue());
    verifySame(SampleValue::max(u(3), SampleValue()), u(3));
    verifySame(SampleValue::max(u(3), s(4)), s(4));
    verifySame(SampleValue::min(u(3), s(-4)), s(-4));
    verifySame(SampleValue::coalesce(SampleValue(), u(3)), u(3));
    verifySame(SampleValue::coalesce(s(1), u(3)), s(1));

    QVERIFY(SampleValue().isIdentical(SampleValue()));
    QVERIFY(!(SampleValue() == SampleValue()));
    // Identical means the same type and equal values, with Empty matching Empty. It is not a
    // comparison of bits: 0.0 matches -0.0, and a NaN does not match itself.
    QVERIFY(SampleValue(0.0).isIdentical(SampleValue(-0.0)));
    QVERIFY(!SampleValue(qQNaN()).isIdentical(SampleValue(qQNaN())));
    QVERIFY(!u(5).isIdentical(s(5)));
}

void tst_SampleValue::overflowCheckedMultiply_data()
{
    QTest::addColumn<SampleValue>("a");
    QTest::addColumn<SampleValue>("b");
    QTest::addColumn<SampleValue>("product");

    QTest::newRow("2^32 * 2^32") << u(quint64(1) << 32) << u(quint64(1) << 32)
                                 << SampleValue(18446744073709551616.0);
    // A zero first factor takes the double path too, even though 0 would fit.
    QTest::newRow("0 * 5") << u(0) << u(5) << SampleValue(0.0);
    QTest::newRow("-3 * 4") << s(-3) << u(4) << s(-12);
    QTest::newRow("3 * 4") << u(3) << u(4) << u(12);
    // The order of the factors matters: a signed first factor keeps -12 as an integer, an unsigned
    // one with a negative second factor gives a double.
    QTest::newRow("u * negative") << u(3) << s(-4) << SampleValue(-12.0);
    QTest::newRow("2^31 squared") << s(qint64(1) << 31) << s(qint64(1) << 31) << s(qint64(1) << 62);
    // Three times 2^62 exceeds 2^63 - 1, the bound that applies for a signed first factor.
    QTest::newRow("2^62 * 3") << s(qint64(1) << 62) << u(3)
                              << SampleValue(3.0 * 4611686018427387904.0);
    // The exact product, (2^32 + 1)(2^32 - 1) = 2^64 - 1, would still fit, but as a double it
    // rounds to 2^64, and that estimate is enough to give up the integer.
    QTest::newRow("2^64 - 1 estimated as 2^64")
        << u(4294967297ull) << u(4294967295ull) << SampleValue(18446744073709551616.0);
    // The estimate rounds to just below 2^64, while the exact product is 47
    // past it: the product must not wrap to 47.
    QTest::newRow("estimate below, product past 2^64")
        << u(376464164769582687ull) << u(49) << SampleValue(376464164769582687.0 * 49.0);
    QTest::newRow("double a") << SampleValue(1.5) << u(2) << SampleValue(3.0);
    QTest::newRow("empty a") << SampleValue() << u(2) << SampleValue();
}

void tst_SampleValue::overflowCheckedMultiply()
{
    QFETCH(SampleValue, a);
    QFETCH(SampleValue, b);
    QFETCH(SampleValue, product);
    verifySame(SampleValue::overflowCheckedMultiply(a, b), product);
}

QTEST_APPLESS_MAIN(tst_SampleValue)
#include "tst_samplevalue.moc"
