/*
 * Turns an authentication setting into a mode, keeps the session cookie and computes the values a
 * challenge-response handshake compares. fromEnv() reads the setting and leaves its parsing to
 * modeFromString(). The mode then decides in cramSecret() what is added to the cookie, while
 * calculateCramResponse() and makeCookie() use no state of the object.
 */
#include "tcpauth.h"

#include "common/streams/sha256.h"
#include "common/utils/suiteenv.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

const QString TcpAuth::TlsPskUnavailable = QStringLiteral("TLS-PSK requested when it is unavailable!");

namespace {

// In the order of the Mode values.
const QStringList &acceptedModes()
{
    // A position in this list is cast to Mode and back, so a new mode needs its text at the index
    // equal to its number.
    static const QStringList modes = {QStringLiteral("off"), QStringLiteral("cram"),
                                      QStringLiteral("cram-port"), QStringLiteral("tls-psk")};
    return modes;
}

} // namespace

TcpAuth::TcpAuth(Mode mode)
    : m_mode(mode)
{
}

TcpAuth TcpAuth::fromEnv(bool enforce)
{
    if (!enforce)
        return TcpAuth(Off);
    const QString text = suiteEnvText("AUTH_MODE");
    // Only a null text takes the default silently; an empty one matches no mode and gets the
    // default with a warning.
    return TcpAuth(text.isNull() ? DefaultAuthMode : modeFromString(text));
}

TcpAuth::Mode TcpAuth::modeFromString(const QString &text)
{
    const QStringList &modes = acceptedModes();
    // Case does not matter: "CRAM-Port" is found at index 2, which is CramPort. Unknown text gives
    // -1.
    const int index = modes.indexOf(text.toLower());
    if (index < 0) {
        qWarning("Invalid authentication mode '%s' - accepted modes: %s. Falling back to '%s'.",
                 qUtf8Printable(text), qUtf8Printable(modes.join(QLatin1String(", "))),
                 qUtf8Printable(modeToString(DefaultAuthMode)));
        return DefaultAuthMode;
    }
    if (index == Off)
        qWarning("Authentication of TCP connections is switched off (authentication mode 'off'): "
                 "any program that can reach the port may connect.");
    return Mode(index);
}

QString TcpAuth::modeToString(Mode mode)
{
    const QStringList &modes = acceptedModes();
    // A number outside the list, such as 4, must not reach at().
    if (mode < 0 || mode >= modes.size())
        return QStringLiteral("unknown");
    return modes.at(mode);
}

QString TcpAuth::makeTcpCookie() const
{
    return makeCookie(32);
}

void TcpAuth::setCookie(const QString &cookie)
{
    m_cookie = cookie.toLatin1();
}

void TcpAuth::clearCookie()
{
    m_cookie.clear();
}

QByteArray TcpAuth::cramSecret(unsigned short port) const
{
    QByteArray secret = m_cookie;
    // With cookie "ab" and port 8080 the secret is "ab8080", so an answer computed for one port
    // does not fit another.
    if (m_mode == CramPort)
        secret += QByteArray::number(port);
    return secret;
}

QByteArray TcpAuth::calculateCramResponse(const QByteArray &a, const QByteArray &b,
                                          const QByteArray &c)
{
    SHA256_ctx ctx;
    SHA256_init(&ctx);
    SHA256_update(&ctx, a.constData(), uint32_t(a.size()));
    SHA256_update(&ctx, b.constData(), uint32_t(b.size()));
    SHA256_update(&ctx, c.constData(), uint32_t(c.size()));
    SHA256_final(&ctx);
    // The first five words of the final state, eight hex digits each.
    char text[41];
    // Each call writes eight digits and a terminating zero, which the next call overwrites. The
    // last zero lands in text[40], hence 41 bytes for 40 digits.
    for (int i = 0; i < 5; ++i)
        std::snprintf(text + 8 * i, 9, "%08x", unsigned(ctx.state[i]));
    return QByteArray(text, 40);
}

QString makeCookie(int count)
{
    static const char device[] = "/dev/urandom";
    QFile file(QString::fromLatin1(device));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCritical("Unable to open %s to create secure cookie", device);
        std::exit(1);
    }
    QByteArray bytes;
    // read() may return fewer bytes than asked for, so the loop requests the remainder until count
    // bytes are there.
    while (bytes.size() < count) {
        const QByteArray more = file.read(count - bytes.size());
        if (more.isEmpty()) {
            // A short read would give a guessable cookie.
            qCritical("Unable to open %s to create secure cookie", device);
            std::exit(1);
        }
        bytes += more;
    }
    return QString::fromLatin1(bytes.toHex());
}
