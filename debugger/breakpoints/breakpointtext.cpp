// Breakpoints written as one line of text, as the command line and the
// configuration give them. The grammar, elements separated by ',' (empty
// elements dropped; a comma cannot be escaped):
//   location [" if " condition] ["," start ":" every ":" stop] {"," variable}
// The last " if " splits location and condition. A location containing
// "<not a colon>:<digits>" is file:line (split at the last colon), else a
// function name or address. Each limit is "-" (keep the default) or an
// integer; the second element is limits only when it is nothing but the
// three (blanks allowed), so "arr(1:10:2)" stays a variable. Breakpoints
// take no variables; tracepoints need at least one.
#include "breakpoint.h"

#include <QRegularExpression>

#include <memory>

namespace {

bool fail(QString *errorText, const QString &reason)
{
    if (errorText)
        *errorText = reason;
    return false;
}

// Reads the limits when the element holds them; false with the reason when
// one is below its minimum. consumed tells whether the element was limits.
bool readHitCountLimits(const QString &element, Breakpoint &breakpoint, bool *consumed,
                        QString *errorText)
{
    // Anchored: a variable such as "arr(1:10:2)" holds the pattern too.
    static const QRegularExpression limits(
        QStringLiteral("^\\s*(-|-?\\d+)\\s*:\\s*(-|-?\\d+)\\s*:\\s*(-|-?\\d+)\\s*$"));
    const QRegularExpressionMatch match = limits.match(element);
    *consumed = match.hasMatch();
    if (!match.hasMatch())
        return true;
    int values[3] = {0, 1, 0};
    const int minimums[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        const QString captured = match.captured(i + 1);
        if (captured == QLatin1String("-"))
            continue;
        values[i] = captured.toInt();
        if (values[i] < minimums[i])
            return fail(
                errorText,
                Breakpoint::tr("illegal hit count limit %1 (must be >= %2) at position %3 "
                               "in %4")
                    .arg(captured, QString::number(minimums[i]), QString::number(i + 1), element));
    }
    breakpoint.setHitCountLimit(values[0], values[1], values[2]);
    return true;
}

} // namespace

Breakpoint *Breakpoint::create(const QString &text, SimpleBreakpoint::Type type, QString *errorText)
{
    QStringList elements = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (elements.isEmpty()) {
        fail(errorText, tr("has too few arguments"));
        return nullptr;
    }

    QString location = elements.takeFirst();
    QString condition;
    static const QLatin1String ifClause(" if ");
    const int ifAt = location.lastIndexOf(ifClause);
    if (ifAt >= 0) {
        condition = location.mid(ifAt + ifClause.size());
        location.truncate(ifAt);
        if (condition.isEmpty()) {
            fail(errorText, tr("if clause requires a condition"));
            return nullptr;
        }
    }

    static const QRegularExpression lineLocation(QStringLiteral("[^:]:\\d+"));
    QString file;
    int line = 0;
    QString function;
    if (lineLocation.match(location).hasMatch()) {
        const int colon = location.lastIndexOf(QLatin1Char(':'));
        file = location.left(colon);
        line = location.mid(colon + 1).toInt();
    } else {
        function = location;
    }

    std::unique_ptr<Breakpoint> breakpoint(new Breakpoint(file, line, function, condition, type));

    if (!elements.isEmpty()) {
        bool consumed = false;
        if (!readHitCountLimits(elements.first(), *breakpoint, &consumed, errorText))
            return nullptr;
        if (consumed)
            elements.removeFirst();
    }

    if (type == SimpleBreakpoint::BREAKPOINT && !elements.isEmpty()) {
        fail(errorText, tr("variables can't be specified for a breakpoint"));
        return nullptr;
    }
    if (type == SimpleBreakpoint::TRACEPOINT && elements.isEmpty()) {
        fail(errorText, tr("variables for tracepoint missing"));
        return nullptr;
    }
    static const QRegularExpression number(QStringLiteral("^(-|-?\\d+)$"));
    for (const QString &variable : qAsConst(elements)) {
        if (number.match(variable).hasMatch()) {
            fail(errorText, tr("invalid variable identifier %1").arg(variable));
            return nullptr;
        }
    }
    breakpoint->setVariables(elements);
    if (errorText)
        *errorText = tr("no error");
    return breakpoint.release();
}
