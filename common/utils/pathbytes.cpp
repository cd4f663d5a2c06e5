#include "common/utils/pathbytes.h"

#include <QFile>

QByteArray pathToBytes(const QString &path)
{
#ifdef Q_OS_MACOS
    return path.normalized(QString::NormalizationForm_D).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QString pathFromBytes(const QByteArray &bytes)
{
#ifdef Q_OS_MACOS
    return QString::fromUtf8(bytes).normalized(QString::NormalizationForm_C);
#else
    return QFile::decodeName(bytes);
#endif
}

QString pathFromEnvironment(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return QString();
    return pathFromBytes(qgetenv(name));
}
