/*
 * Decides by regular expressions on an object path whether a stack frame belongs to the
 * interpreter. Debugging and profiling each have their own list, which starts with the custom
 * expressions from the settings and continues with built-in library patterns. Both public
 * functions build their list on first use and pass it to the same matching function.
 */
#include "pythonpsveditingutils.h"

#include "pythoninterpreterobjects_p.h"

#include "common/utils/suiteenv.h"

namespace {

// May match nothing, so "libc" covers both "libc.so.6" and "libc-2.31.so", but not "libcrypt.so",
// whose "r" fits neither this part nor the suffix.
const char *const versionPart = "[0-9\\.\\-]*";
const char *const soSuffix = "\\.so";

// The pattern is not anchored, so it is found anywhere in a full path and whatever follows ".so"
// is ignored.
QRegularExpression library(const char *name, const char *beforeSuffix = "")
{
    return QRegularExpression(QLatin1String(name) + QLatin1String(versionPart)
                              + QLatin1String(beforeSuffix) + QLatin1String(soSuffix));
}

// Colon-separated; every part, an empty one included, is one expression.
QVector<QRegularExpression> customExpressions()
{
    QVector<QRegularExpression> expressions;
    const QString custom = suiteEnvText("PYTHON_CUSTOM_LIBRARY_REGEXES", QString());
    if (custom.isEmpty())
        return expressions;
    // An empty part becomes an empty expression, which matches every path: "a::b" therefore marks
    // all objects as interpreter objects.
    const QStringList parts = custom.split(QLatin1Char(':'));
    for (const QString &part : parts)
        expressions.append(QRegularExpression(part));
    return expressions;
}

} // namespace

QVector<QRegularExpression> PythonInterpreterObjects::debuggingExpressions()
{
    QVector<QRegularExpression> expressions = customExpressions();
    // For "libpython3.7m.so.1.0" the version part takes "3.7", the flag letters take "m" and the
    // suffix takes ".so".
    expressions << library("libc") << library("libpthread") << library("libpython", "[dmu]{0,3}");
    // A flag that is on when none of its variables is set.
    const QString hide = suiteEnvText("HIDE_PYTRACE");
    if (hide.isNull() || suiteenv::convertFlag(hide.toLocal8Bit()))
        expressions << library("strixpythondebugging", "(_tracerefs)?");
    return expressions;
}

QVector<QRegularExpression> PythonInterpreterObjects::profilingExpressions()
{
    // Unlike the debugging list, this one does not depend on HIDE_PYTRACE.
    QVector<QRegularExpression> expressions = customExpressions();
    expressions << QRegularExpression(QStringLiteral("ld-linux.*.so")) << library("libc")
                << library("libdl") << library("libexpat") << library("libm")
                << library("libpthread") << library("libutil") << library("libz")
                << library("linux-vdso") << library("libpython", "[dmu]{0,3}");
    return expressions;
}

bool PythonInterpreterObjects::matches(const QString &objectPath,
                                       const QVector<QRegularExpression> &expressions)
{
    if (objectPath.isEmpty())
        return true;
    // Tested before the file type, so with an empty list even an executable is not counted as
    // interpreter machinery; only an empty path still is.
    if (expressions.isEmpty())
        return false;
    // Executables and anything else that is not a shared library count as
    // interpreter machinery.
    static const QRegularExpression sharedLibrary(QStringLiteral("\\.so[0-9\\.]*$"));
    if (!sharedLibrary.match(objectPath).hasMatch())
        return true;
    for (const QRegularExpression &expression : expressions) {
        if (expression.match(objectPath).hasMatch())
            return true;
    }
    return false;
}

bool PythonPSVEditingUtils::isPythonInterpreterObjectForDebugging(const QString &objectPath)
{
    // Built once; later changes of the settings do not apply.
    static const QVector<QRegularExpression> expressions =
        PythonInterpreterObjects::debuggingExpressions();
    return PythonInterpreterObjects::matches(objectPath, expressions);
}

bool PythonPSVEditingUtils::isPythonInterpreterObjectForProfiling(const QString &objectPath)
{
    static const QVector<QRegularExpression> expressions =
        PythonInterpreterObjects::profilingExpressions();
    return PythonInterpreterObjects::matches(objectPath, expressions);
}
