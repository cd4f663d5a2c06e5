/*
 * Splits lines, makes challenges and compares responses for both ends of the handshake; no state
 * is kept here, so callers hold the unread bytes.
 */
#include "cramhandshake_p.h"

#include "common/streams/tcpauth.h"
#include "common/utils/suiteenv.h"

namespace cramhandshake {

LineResult takeLine(const QByteArray &buffer, QString *line, QByteArray *rest)
{
    const int end = buffer.indexOf('\n');
    // 1024 bytes without a line feed still give NoLine, 1025 give OversizedLine.
    if (end < 0)
        return buffer.size() > MaxLineLength ? OversizedLine : NoLine;
    if (end > MaxLineLength)
        return OversizedLine;
    // The text stops at a NUL but rest starts after the line feed: ab, NUL, cd, line feed, X gives
    // "ab" and "X".
    const int nul = buffer.indexOf('\0');
    const int textEnd = nul >= 0 && nul < end ? nul : end;
    *line = QString::fromUtf8(buffer.constData(), textEnd);
    *rest = buffer.mid(end + 1);
    return Line;
}

QStringList words(const QString &line)
{
    return line.split(QLatin1Char(' '));
}

bool sameResponse(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QByteArray makeChallenge()
{
    return makeCookie(32).toLatin1();
}

bool tracing()
{
    return suiteEnvFlag("DEBUG_CRAM");
}

} // namespace cramhandshake
