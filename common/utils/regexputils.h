#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Filling the replacement variables ("$i") of array expressions with values.
namespace RegExpUtils {

// Positions of the '$' of every reference to `name` ("$name" not followed
// by a further name character), in increasing order.
QVector<int> findLocations(const QString &expression, const QString &name);

// Appends one expression per value from..to (inclusive), each reference to
// `name` replaced by "(value)", then "$$" unescaped to "$".
void fillExpression(QStringList &out, const QString &expression, const QString &name,
                    long long from, long long to);

// Every combination of values, the last name varying fastest. Replaces `out`
// unless the result is empty. "$$" is unescaped once, after all names are
// filled, so an escaped dollar never turns into a reference.
void fillExpressions(QStringList &out, const QStringList &expressions, const QStringList &names,
                     const QVector<long long> &froms, const QVector<long long> &tos);

} // namespace RegExpUtils
