#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers shared by the two ends of the challenge-response handshake.
//
// The stream-level handshake, three lines of UTF-8 ending in a line feed:
//   client: <client challenge>[ <host name or "-">[ <client type>]]
//   server: H(server challenge, client challenge) <server challenge>[ <host name>]
//   client: H(client challenge, server challenge)
// where H(x, y) = TcpAuth::calculateCramResponse(x, y, secret) and the secret
// is the session cookie (followed by the listening port in cram-port mode).
// Framed messages follow in both directions; the server speaks first.
namespace cramhandshake {

// No line of the handshake comes near this; a peer that sends more without a
// line feed is not speaking the protocol.
constexpr int MaxLineLength = 1024;

enum LineResult { NoLine, Line, OversizedLine };

// Splits the first line off buffer: NoLine while no line feed is there,
// OversizedLine once the line is, or has grown, longer than MaxLineLength.
LineResult takeLine(const QByteArray &buffer, QString *line, QByteArray *rest);

// Words at each space, empty ones kept.
QStringList words(const QString &line);

// Compares without stopping at the first difference.
bool sameResponse(const QByteArray &a, const QByteArray &b);

// A fresh random challenge, 64 hex digits.
QByteArray makeChallenge();

// The DEBUG_CRAM setting: trace each step (never the cookie).
bool tracing();

} // namespace cramhandshake
