#include "position.h"

#include "platform/kiv-util/internstringcache.h"

#include <QDebug>
#include <QDebugStateSaver>
#include <QHashFunctions>

namespace {

// Positions travel in queued signals and variants.
[[maybe_unused]] const int registered = [] {
    qRegisterMetaType<Position>("Position");
    qRegisterMetaType<QList<Position>>("QList<Position>");
    return 0;
}();

} // namespace

Position::Position(const QString &function)
    : function(InternStringCache::intern(function))
{
}

Position::Position(const PathString &file, int line, int column)
    : file(file)
    , line(line)
    , column(column)
{
}

Position::Position(const QString &file, int line, int column)
    : file(InternStringCache::intern(file))
    , line(line)
    , column(column)
{
}

Position::Position(const QString &function, const PathString &file, int line, int column,
                   unsigned long long address)
    : function(InternStringCache::intern(function))
    , file(file)
    , line(line)
    , column(column)
    , address(address)
{
}

Position::Position(const QString &function, const QString &file, int line, int column,
                   unsigned long long address)
    : function(InternStringCache::intern(function))
    , file(InternStringCache::intern(file))
    , line(line)
    , column(column)
    , address(address)
{
}

QString Position::displayName() const
{
    if (function.isEmpty() && file.isEmpty())
        return QStringLiteral("<unknown stack frame>");
    QString text = function;
    if (!function.isEmpty() && !file.isEmpty())
        text += QLatin1Char(' ');
    if (!file.isEmpty()) {
        text += QLatin1Char('(') + file.fileName();
        if (line > 0)
            text += QLatin1Char(':') + QString::number(line);
        text += QLatin1Char(')');
    }
    return text;
}

QString Position::displayNameWithAddress() const
{
    if (address == 0)
        return displayName();
    return displayName() + QStringLiteral(" at 0x%1").arg(address, 16, 16, QLatin1Char('0'));
}

bool Position::isDmalloc() const
{
    if (function.startsWith(QLatin1String("dmalloc"))
        || function.startsWith(QLatin1String("_dmalloc")))
        return true;
    return !file.isEmpty() && file.fileName() == QLatin1String("malloc.c");
}

bool Position::isFabricatedPython() const
{
    return function.contains(QLatin1String("[PYTHON_"));
}

QDebug operator<<(QDebug debug, const Position &position)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Position (function = " << position.function
                              << ", file name = " << position.file.toString()
                              << ", line number = " << position.line
                              << ", address = " << position.address
                              << ", column number = " << position.column << ")";
    return debug;
}

uint qHash(const Position &position, uint seed)
{
    const quint64 sum = quint64(qint64(position.line)) + quint64(qint64(position.column))
            + quint64(position.address);
    return ::qHash(position.function, 0) ^ ::qHash(position.file.toString(), 0)
            ^ ::qHash(sum, 0) ^ seed;
}
