// The array viewer's inputs from a back end: array answers (windows, visible
// sets, blocks and runs of values), array type descriptions, and the bounds
// the back end evaluated for an array expression. An answer read is written
// back, must read back to the same text, and is merged with itself; its
// runs are expanded into values as the viewer does. The expression is set up with the
// answer's bounds and asked for what the viewer asks.
//
// Input: the text of an array answer, a zero byte, the text of an array
// expression (also read as a type description), a zero byte, then one byte
// for the number of distributed dimensions, one whose low bit asks for
// column-major order, and one display axis per dimension.

#include "fuzzsupport.h"

#include "common/protocol/arraydefinition.h"
#include "common/protocol/arrayexpression.h"
#include "common/protocol/arrayresponse.h"
#include "common/utils/mdautils.h"

#include <cstring>
#include <limits>

namespace {

// Splits off the text up to the next zero byte (or the end).
QByteArray takeField(const char *&data, const char *end)
{
    const char *zero = static_cast<const char *>(memchr(data, 0, size_t(end - data)));
    const char *stop = zero ? zero : end;
    const QByteArray field(data, int(stop - data));
    data = zero ? zero + 1 : end;
    return field;
}

constexpr int expandLimit = 1 << 16;

void expandRuns(const ArrayResponse &answer)
{
    answer.boundingBoxFrom();
    answer.boundingBoxTo();
    answer.isMergable();
    for (const ArrayBlock &block : answer.blocks()) {
        for (const ArrayElements &run : block.elements()) {
            // A run without values may stand for tens of millions of
            // elements, which is allowed; expanding such a run costs the
            // fuzzer a second and finds nothing a small one does not.
            if (run.emptyBlockSize() > expandLimit)
                continue;
            run.toStringList();
            run.toString();
        }
    }
}

// False when the text is no array answer.
bool readAnswer(const QString &text, ArrayResponse *answer)
{
    if (!answer->fromString(text) || answer->isNull())
        return false;
    expandRuns(*answer);
    const QString written = answer->toString();
    ArrayResponse again;
    if (!again.fromString(written) || again.isNull())
        fuzz::fail(QStringLiteral("a written array answer reads back"), written);
    const QString rewritten = again.toString();
    fuzz::check(rewritten == written, "an array answer reads back to the same answer", written,
                rewritten);

    ArrayResponse copy;
    copy.fromString(text);
    if (answer->merge(nullptr, &copy)) {
        expandRuns(*answer);
        answer->toString();
    }
    return true;
}

void describeType(const QString &text)
{
    const ArrayDefinition definition(text);
    definition.isValid();
    definition.baseType();
    const int count
        = int(qMin<unsigned>(definition.dimensionCount(), ArrayDefinition::maxDimensions));
    for (int i = 0; i < count; ++i)
        definition.dimension(i);
    for (unsigned k = 0; k <= definition.dimensionCount() + definition.depth() + 1 && k < 64; ++k)
        definition.lowerBoundForDepth(int(k));
}

QVector<unsigned long long> toUnsigned(const QVector<long long> &values)
{
    QVector<unsigned long long> out;
    for (long long v : values)
        out.append((unsigned long long)v);
    return out;
}

void askExpression(const QString &text, const QByteArray &settings, const ArrayResponse &answer)
{
    // Few dimensions keep the work per input small; the viewer shows three.
    const QStringList replacees = ArrayExpression::parseReplacees(text).mid(0, 8);
    const int dims = replacees.size();
    const int distributed = settings.isEmpty() ? 0 : uchar(settings.at(0)) % (dims + 1);
    const bool columnMajor = settings.size() > 1 && (settings.at(1) & 1);
    QVector<long long> lowers, uppers;
    QVector<int> axes;
    for (int i = 0; i < dims; ++i) {
        lowers.append(0);
        uppers.append(3);
        axes.append(settings.size() > 2 + i ? uchar(settings.at(2 + i)) % 4 : i % 3);
    }
    ArrayExpression expression(text, replacees, distributed, lowers, uppers, {}, {}, QString(),
                               QString(), axes, columnMajor);

    // Bounds the back end evaluated replace the expression's own.
    QVector<long long> evaluatedLowers, evaluatedUppers;
    answer.evaluatedBounds(evaluatedLowers, evaluatedUppers);
    if (!evaluatedLowers.isEmpty() || !evaluatedUppers.isEmpty())
        expression.loadEvaluatedBounds(answer);
    if (!answer.originSubscript().isEmpty())
        expression.resolveExpressions(answer.originSubscript(), answer.extents());

    expression.isDefined();
    expression.getMaxAxisCount();
    expression.getExplicitlyWrittenDistributedReplacees();
    expression.getDistDimLenProduct();
    expression.getNormalDimLenProduct();
    expression.getNormalDimensionLengthsString();
    expression.getDistributedDimensionLengthsString();
    expression.checkForSameAxis(0, expression.getDimensionCount(), -1);
    expression.toString();
    const QVector<long long> mins = expression.getZMins();
    const QVector<long long> maxs = expression.getZMaxs();
    expression.coordsToExpression(mins);
    for (int offset : {0, 1, 2, 5, 13, 1 << 20, std::numeric_limits<int>::max()})
        expression.offsetToExpression(offset);
    expression.coordsToOffset(mins.value(0), mins.value(1), mins.value(2));
    expression.coordsToOffset(maxs.value(0), maxs.value(1), maxs.value(2));
    const QVector<long long> positions = expression.forwardProjection(mins, 3);
    expression.inverseProjection(toUnsigned(positions));
    expression.inverseProjection(toUnsigned(maxs));
    QStringList filled;
    expression.fillExpressions(filled);

    QString base;
    QList<MDAUtils::DimInfo> found;
    int subscripts = 0;
    bool reversed = false;
    MDAUtils::parseExpressionForArrayData(text, replacees, axes, distributed, columnMajor, base,
                                          found, subscripts, reversed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *at = reinterpret_cast<const char *>(data);
    const char *end = at + size;
    const QString answerText = QString::fromUtf8(takeField(at, end));
    const QString expressionText = QString::fromUtf8(takeField(at, end));
    const QByteArray settings(at, int(end - at));

    ArrayResponse answer;
    const bool read = readAnswer(answerText, &answer);
    describeType(expressionText);
    // An answer that cannot be read is dropped, its bounds with it.
    askExpression(expressionText, settings, read ? answer : ArrayResponse());
    return 0;
}
