#pragma once

#include <QRegularExpression>
#include <QString>
#include <QVector>

// The pieces behind PythonPSVEditingUtils, apart so that tests can build the
// lists under different settings (the public functions build them once).
namespace PythonInterpreterObjects {

QVector<QRegularExpression> debuggingExpressions();
QVector<QRegularExpression> profilingExpressions();
bool matches(const QString &objectPath, const QVector<QRegularExpression> &expressions);

} // namespace PythonInterpreterObjects
