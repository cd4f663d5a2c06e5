#pragma once

#include <QByteArray>
#include <QString>

// How the two ends of a TCP message stream prove that they share the session
// cookie, and the cookie itself. Copied freely.
//
// The cookie is a secret: it is never logged nor written to a trace.
class TcpAuth
{
public:
    // Stored and sent to peers by number: only grows at the end.
    enum Mode {
        Off = 0,      // handshake runs, answers are not compared
        Cram = 1,     // challenge-response, secret = cookie
        CramPort = 2, // challenge-response, secret = cookie + listening port
        TlsPsk = 3,   // not available here: always refused
    };

    // The mode of fresh streams and servers and the fallback of
    // modeFromString(). TLS-PSK has no transport in this system, so the
    // built-in value is the strongest mode there is, cram-port. A constant:
    // only the AUTH_MODE setting chooses another mode.
    static constexpr Mode DefaultAuthMode = CramPort;

    // The diagnostic of every stream or connection refused for tls-psk.
    static const QString TlsPskUnavailable;

    explicit TcpAuth(Mode mode = DefaultAuthMode);

    // false: mode off. true: the AUTH_MODE setting, or DefaultAuthMode when
    // it is not set. The cookie is empty either way.
    static TcpAuth fromEnv(bool enforce);

    static Mode modeFromString(const QString &text);
    static QString modeToString(Mode mode);

    Mode mode() const { return m_mode; }
    bool isEnforced() const { return m_mode != Off; }

    // A fresh random cookie (64 hex digits); not stored.
    QString makeTcpCookie() const;
    void setCookie(const QString &cookie);
    QByteArray cookie() const { return m_cookie; }
    void clearCookie();

    // The cookie, in cram-port mode followed by the port in decimal.
    QByteArray cramSecret(unsigned short port) const;

    // 40 lowercase hex digits: the first 20 bytes of SHA-256(a + b + c).
    static QByteArray calculateCramResponse(const QByteArray &a, const QByteArray &b,
                                            const QByteArray &c);

private:
    Mode m_mode;
    QByteArray m_cookie;
};

// 2 * count lowercase hex digits from count bytes of /dev/urandom. Ends the
// process when the random device cannot be read: there is no safe fallback.
QString makeCookie(int count);
