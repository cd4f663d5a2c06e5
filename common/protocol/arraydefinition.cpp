/*
 * Turns a debugger's type text into an ArrayDefinition. parseArrayDefinition() drops everything up
 * to and including "type = " and hands the rest to a Parser, whose parse() picks one reader by the
 * closing characters: pointer, co-array, C array or Fortran array. The readers append their
 * dimensions through addDimension() straight to the caller's definition. A reader that fails
 * midway leaves there what it has already written, so the content counts only when the parse
 * returns true.
 */
#include "arraydefinition.h"

#include <QByteArray>
#include <QByteArrayList>

#include <climits>
#include <cstdlib>

namespace {

// The C library's reading of the leading digits, kept inside int.
int leadingInt(const QByteArray &text)
{
    // Text without digits gives 0. A number too large ends at INT_MAX, which is also
    // ArrayDefinition::unbounded, so "4294967296" reads as unbounded.
    const long long value = std::strtoll(text.constData(), nullptr, 10);
    return int(qBound<long long>(INT_MIN, value, INT_MAX));
}

class Parser
{
public:
    explicit Parser(ArrayDefinition &definition) : d(definition) {}

    bool parse(const QByteArray &t);

private:
    bool addDimension(int lower, int upper, bool distributed);
    bool readFortranList(const QByteArray &list, bool distributed);
    bool parsePointer(const QByteArray &t);
    bool parseCoArray(const QByteArray &t, int r, int s);
    bool parseCArray(const QByteArray &t, int s);
    bool parseFortran(const QByteArray &t, int r);

    ArrayDefinition &d;
};

// Appends at the current dimension count, so a definition that already holds dimensions is
// extended. A 31st dimension fails, and the parse with it.
bool Parser::addDimension(int lower, int upper, bool distributed)
{
    const int i = int(d.dimensionCount());
    if (i >= ArrayDefinition::maxDimensions)
        return false; // more than the table holds
    d.dimension(i).lowerBound = lower;
    d.dimension(i).upperBound = upper;
    d.dimension(i).distributed = distributed;
    d.setDimensionCount(unsigned(i + 1));
    return true;
}

// "10,0:3,*,2:*": without a colon an item is an upper bound above 1.
bool Parser::readFortranList(const QByteArray &list, bool distributed)
{
    d.setArrayType(ArrayDefinition::Fortran);
    if (list.isEmpty())
        return true;
    // The list "10,0:3,*,2:*" gives 1..10, 0..3, 1..unbounded and 2..unbounded. An empty list has
    // returned above: no dimension, but still Fortran.
    for (const QByteArray &item : list.split(',')) {
        const int colon = item.indexOf(':');
        int lower = 1;
        int upper;
        if (colon >= 0) {
            lower = leadingInt(item.left(colon));
            upper = item.mid(colon + 1).startsWith('*') ? ArrayDefinition::unbounded
                                                        : leadingInt(item.mid(colon + 1));
        } else {
            upper = item.startsWith('*') ? ArrayDefinition::unbounded : leadingInt(item);
        }
        if (!addDimension(lower, upper, distributed))
            return false;
    }
    return true;
}

// "double **"
bool Parser::parsePointer(const QByteArray &t)
{
    // Each trailing star becomes one dimension from 0 without an end: "double **" gives two, with
    // the base type "double".
    int stars = 0;
    while (stars < t.size() && t.at(t.size() - 1 - stars) == '*')
        ++stars;
    d.setBaseType(QString::fromLocal8Bit(t.left(t.size() - stars)).trimmed());
    d.setArrayType(ArrayDefinition::CPointer);
    for (int i = 0; i < stars; ++i) {
        if (!addDimension(0, ArrayDefinition::unbounded, false))
            return false;
    }
    return true;
}

// "integer(kind=4) (1:10)[2,*]": the bracketed list holds the codimensions.
bool Parser::parseCoArray(const QByteArray &t, int r, int s)
{
    int searchFrom = 0;
    const int l = t.lastIndexOf('(');
    if (l >= 0) {
        if (r < 0 || l > r)
            return false;
        // The last "(" opens the ordinary dimensions, so a "(kind=4)" in front of it stays in the
        // base type.
        d.setBaseType(QString::fromLocal8Bit(t.left(l)).trimmed());
        if (!readFortranList(t.mid(l + 1, r - l - 1), false))
            return false;
        searchFrom = r + 1;
    }
    const int b = t.indexOf('[', searchFrom);
    if (b < 0 || b > s)
        return false;
    if (!readFortranList(t.mid(b + 1, s - b - 1), true))
        return false;
    // Without a parenthesized list the base type is still empty here, and the text before the
    // bracket supplies it.
    if (d.baseType().isEmpty())
        d.setBaseType(QString::fromLocal8Bit(t.left(b)).trimmed());
    return true;
}

// "int [10][20]": the trailing run of bracket groups, each [n] is 0..n-1.
bool Parser::parseCArray(const QByteArray &t, int s)
{
    // Walks back from the last group as long as only white space separates it from another "]".
    // For "int [10][20]" runStart goes from 8 to 4; the groups are then read left to right as 0..9
    // and 0..19.
    int runStart = t.lastIndexOf('[', s);
    if (runStart < 0)
        return false;
    for (;;) {
        int j = runStart - 1;
        while (j >= 0 && (t.at(j) == ' ' || t.at(j) == '\t' || t.at(j) == '\n'))
            --j;
        if (j < 0)
            return false;
        if (t.at(j) != ']')
            break;
        const int previous = t.lastIndexOf('[', j);
        if (previous < 0)
            return false;
        runStart = previous;
    }

    int pos = runStart;
    while (pos >= 0 && pos <= s) {
        const int close = t.indexOf(']', pos);
        if (close < 0)
            return false;
        // [n] ends at n - 1; a size of the smallest int has no smaller end.
        const int size = leadingInt(t.mid(pos + 1, close - pos - 1));
        if (!addDimension(0, size == INT_MIN ? INT_MIN : size - 1, false))
            return false;
        if (close >= s)
            break;
        pos = t.indexOf('[', close);
    }
    d.setArrayType(ArrayDefinition::C);
    d.setBaseType(QString::fromLocal8Bit(t.left(runStart)).trimmed());
    return true;
}

// "real(kind=8) (10,0:3)"
bool Parser::parseFortran(const QByteArray &t, int r)
{
    const int l = t.lastIndexOf('(');
    if (l < 0 || l > r)
        return false;
    // In "real(kind=8)" the last parenthesis belongs to the type itself, so that text is no array
    // and is refused.
    const QByteArray tail = t.mid(l);
    if (tail.contains("(anonymous namespace)") || tail.contains("kind"))
        return false;
    if (!readFortranList(t.mid(l + 1, r - l - 1), false))
        return false;
    d.setBaseType(QString::fromLocal8Bit(t.left(l)).trimmed());
    return true;
}

bool Parser::parse(const QByteArray &t)
{
    // The trailing star is tested first. After that, "*]" behind the last ")" means a co-array,
    // another "]" behind it a C array, and a ")" behind the last "]" a Fortran list. Plain "int"
    // has neither and fails.
    if (t.endsWith('*'))
        return parsePointer(t);
    const int r = t.lastIndexOf(')');
    const int s = t.lastIndexOf(']');
    if (s >= 0 && s > r && s > 0 && t.at(s - 1) == '*')
        return parseCoArray(t, r, s);
    if (r < 0 || s > r)
        return s >= 0 && parseCArray(t, s);
    return parseFortran(t, r);
}

} // namespace

ArrayDefinition::ArrayDefinition(const QString &description)
{
    QString text = description;
    if (!text.contains(QLatin1String("type = ")))
        text.prepend(QLatin1String("type = "));
    m_valid = parseArrayDefinition(*this, text.toLocal8Bit().constData());
}

int ArrayDefinition::lowerBoundForDepth(int k) const
{
    // Computed in 64 bits so that the unsigned counts cannot wrap. With 2 dimensions and depth 0,
    // k = 1 gives entry 1 and k = 2 gives entry 0.
    const long long index = (long long)m_dimensionCount + m_depth - k;
    if (index < 0 || index >= maxDimensions)
        return 0;
    return m_dimensions[index].lowerBound;
}

bool parseArrayDefinition(ArrayDefinition &definition, const char *description)
{
    if (!description)
        return false;
    const QByteArray text(description);
    const int at = text.indexOf("type = ");
    if (at < 0)
        return false;
    Parser parser(definition);
    const bool ok = parser.parse(text.mid(at + 7));
    if (ok)
        definition.m_valid = true;
    return ok;
}

ArrayDefinition *parseArrayDefinition(const char *description)
{
    auto *definition = new ArrayDefinition;
    if (!parseArrayDefinition(*definition, description)) {
        delete definition;
        return nullptr;
    }
    return definition;
}
