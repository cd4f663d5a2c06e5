/*
 * Checks the authentication settings and the arithmetic behind the cookie handshake, without
 * opening a connection. Mode names are turned into modes and back, a mode is read from the
 * environment, and cookies are made, stored and joined with a port to form the secret. The SHA-256
 * code is compared with known digests and with Qt's own implementation, and the handshake digest
 * with one computed here through Qt. Tests that touch the environment go through setAuthMode,
 * which also drops cached values, and cleanup() undoes the setting after every test.
 */
#include "common/streams/sha256.h"
#include "common/streams/tcpauth.h"
#include "common/utils/suiteenv.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

#include <type_traits>

namespace {

// All of these are cleared before each setting, so a value inherited from the shell that runs the
// test cannot decide the mode.
const char *const authModeVariables[] = {"KIV_AUTH_MODE", "LUM_AUTH_MODE", "ZORVANE_AUTH_MODE",
                                         "STRIX_AUTH_MODE"};

// A null value leaves all the variables unset, whereas a value that is not null, even an empty
// one, is written to STRIX_AUTH_MODE.
void setAuthMode(const QByteArray &value)
{
    for (const char *name : authModeVariables)
        qunsetenv(name);
    if (!value.isNull())
        qputenv("STRIX_AUTH_MODE", value);
    // Without this a lookup could still answer with a value cached before the change.
    discardEnvCache();
}

// The digest worked out apart from the code under test.
QByteArray referenceResponse(const QByteArray &a, const QByteArray &b, const QByteArray &c)
{
    // The first 20 of the 32 digest bytes are kept, which gives 40 hex digits.
    return QCryptographicHash::hash(a + b + c, QCryptographicHash::Sha256).left(20).toHex();
}

} // namespace

class TestTcpAuth : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // no mode leaks into the next.
    void cleanup() { setAuthMode(QByteArray()); }

    void modeFromString_data();
    void modeFromString();
    void unknownModeFallsBack();
    void offIsWarnedAbout();
    void modeNames();
    void fromEnv_data();
    void fromEnv();
    void defaultModeAuthenticates();
    void cookies();
    void cookieHandling();
    void cramSecret_data();
    void cramSecret();
    void sha256KnownVectors_data();
    void sha256KnownVectors();
    void sha256EveryLength();
    void cramResponse_data();
    void cramResponse();
};

void TestTcpAuth::modeFromString_data()
{
    QTest::addColumn<QString>("text");
    // The mode travels as an int, so the enum need not be known to Qt's meta-type system.
    QTest::addColumn<int>("mode");
    QTest::newRow("cram") << "cram" << int(TcpAuth::Cram);
    QTest::newRow("cram-port") << "cram-port" << int(TcpAuth::CramPort);
    QTest::newRow("capitals") << "CRAM-PORT" << int(TcpAuth::CramPort);
    QTest::newRow("mixed case") << "Cram" << int(TcpAuth::Cram);
    QTest::newRow("tls-psk") << "tls-psk" << int(TcpAuth::TlsPsk);
    QTest::newRow("TLS-PSK") << "TLS-PSK" << int(TcpAuth::TlsPsk);
}

void TestTcpAuth::modeFromString()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QCOMPARE(int(TcpAuth::modeFromString(text)), mode);
}

void TestTcpAuth::unknownModeFallsBack()
{
    // The expected message has to be announced before the call, and the test fails if it never
    // comes. It quotes the rejected text as it was given, with its capitals.
    QTest::ignoreMessage(QtWarningMsg,
                         "Invalid authentication mode 'Kerberos' - accepted modes: off, cram, "
                         "cram-port, tls-psk. Falling back to 'cram-port'.");
    QCOMPARE(TcpAuth::modeFromString("Kerberos"), TcpAuth::DefaultAuthMode);
    QTest::ignoreMessage(QtWarningMsg,
                         "Invalid authentication mode '' - accepted modes: off, cram, "
                         "cram-port, tls-psk. Falling back to 'cram-port'.");
    QCOMPARE(TcpAuth::modeFromString(""), TcpAuth::DefaultAuthMode);
}

void TestTcpAuth::offIsWarnedAbout()
{
    // Still available for peers that rely on it, but never silently.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("switched off"));
    QCOMPARE(TcpAuth::modeFromString("OFF"), TcpAuth::Off);
}

void TestTcpAuth::modeNames()
{
    QCOMPARE(TcpAuth::modeToString(TcpAuth::Off), QString("off"));
    QCOMPARE(TcpAuth::modeToString(TcpAuth::Cram), QString("cram"));
    QCOMPARE(TcpAuth::modeToString(TcpAuth::CramPort), QString("cram-port"));
    QCOMPARE(TcpAuth::modeToString(TcpAuth::TlsPsk), QString("tls-psk"));
    // Values outside the enum, one past the last mode and one below the first, must give a name
    // and not read beyond a table.
    QCOMPARE(TcpAuth::modeToString(TcpAuth::Mode(4)), QString("unknown"));
    QCOMPARE(TcpAuth::modeToString(TcpAuth::Mode(-1)), QString("unknown"));
    QVERIFY(!TcpAuth(TcpAuth::Off).isEnforced());
    QVERIFY(TcpAuth(TcpAuth::Cram).isEnforced());
}

void TestTcpAuth::fromEnv_data()
{
    QTest::addColumn<bool>("enforce");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("mode");
    // When authentication is not enforced the variable is not consulted: the result is Off
    // although cram is set.
    QTest::newRow("not enforced") << false << QByteArray("cram") << int(TcpAuth::Off);
    // The null QByteArray makes setAuthMode leave the variable unset, so this row shows the
    // default.
    QTest::newRow("unset") << true << QByteArray() << int(TcpAuth::CramPort);
    QTest::newRow("cram") << true << QByteArray("cram") << int(TcpAuth::Cram);
    QTest::newRow("capitals") << true << QByteArray("CRAM-PORT") << int(TcpAuth::CramPort);
}

void TestTcpAuth::fromEnv()
{
    QFETCH(bool, enforce);
    QFETCH(QByteArray, setting);
    QFETCH(int, mode);
    setAuthMode(setting);
    const TcpAuth auth = TcpAuth::fromEnv(enforce);
    QCOMPARE(int(auth.mode()), mode);
    // Only the mode comes from the environment; the cookie has to be set separately.
    QVERIFY(auth.cookie().isEmpty());
}

void TestTcpAuth::defaultModeAuthenticates()
{
    // Without a TLS transport the default must still check the cookie, and
    // no code can lower it at run time.
    QCOMPARE(TcpAuth::DefaultAuthMode, TcpAuth::CramPort);
    // decltype of the member keeps its const, so this fails as soon as somebody makes the default
    // assignable.
    QVERIFY(std::is_const<decltype(TcpAuth::DefaultAuthMode)>::value);
    QCOMPARE(TcpAuth().mode(), TcpAuth::CramPort);
    QVERIFY(TcpAuth().cookie().isEmpty());
}

void TestTcpAuth::cookies()
{
    // Each byte of a cookie is written as two lower-case hex digits, so 64 digits stand for 32
    // bytes, and makeCookie(3) below gives 6 characters.
    const QRegularExpression hex("^[0-9a-f]{64}$");
    const QString one = TcpAuth().makeTcpCookie();
    const QString two = TcpAuth().makeTcpCookie();
    QVERIFY2(hex.match(one).hasMatch(), qPrintable(one));
    QVERIFY2(hex.match(two).hasMatch(), qPrintable(two));
    QVERIFY(one != two);
    QCOMPARE(makeCookie(3).size(), 6);
    QCOMPARE(makeCookie(0), QString(""));
}

void TestTcpAuth::cookieHandling()
{
    TcpAuth auth(TcpAuth::Cram);
    const QString cookie = auth.makeTcpCookie();
    QVERIFY(auth.cookie().isEmpty()); // made, not stored
    auth.setCookie(cookie);
    QCOMPARE(auth.cookie(), cookie.toLatin1());
    // A copy carries its own cookie: clearing it must leave the one in auth in place.
    TcpAuth copy = auth;
    copy.clearCookie();
    QVERIFY(copy.cookie().isEmpty());
    QCOMPARE(auth.cookie(), cookie.toLatin1());
}

// Only cram-port adds the port, in decimal, straight after the cookie with no separator or
// padding: port 7 gives c00k1e7. The row with 65535 would show a port treated as a signed 16-bit
// number, which would come out as -1.
void TestTcpAuth::cramSecret_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("secret");
    QTest::newRow("cram ignores the port") << int(TcpAuth::Cram) << 4242 << QByteArray("c00k1e");
    QTest::newRow("cram-port") << int(TcpAuth::CramPort) << 4242 << QByteArray("c00k1e4242");
    QTest::newRow("cram-port, port 7") << int(TcpAuth::CramPort) << 7 << QByteArray("c00k1e7");
    QTest::newRow("cram-port, port 0") << int(TcpAuth::CramPort) << 0 << QByteArray("c00k1e0");
    QTest::newRow("cram-port, largest")
        << int(TcpAuth::CramPort) << 65535 << QByteArray("c00k1e65535");
    QTest::newRow("off") << int(TcpAuth::Off) << 4242 << QByteArray("c00k1e");
}

void TestTcpAuth::cramSecret()
{
    QFETCH(int, mode);
    QFETCH(int, port);
    QFETCH(QByteArray, secret);
    TcpAuth auth{TcpAuth::Mode(mode)};
    auth.setCookie("c00k1e");
    QCOMPARE(auth.cramSecret((unsigned short)port), secret);
}

void TestTcpAuth::sha256KnownVectors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    // FIPS 180-4 examples.
    QTest::newRow("empty") << QByteArray("")
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The message has 56 bytes. With the padding byte and the 8-byte length it needs 65, one more
    // than a block holds, so the padding spills into a second block.
    QTest::newRow("two blocks")
        << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
        << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

void TestTcpAuth::sha256KnownVectors()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    // The context goes through init, update and final in this order, and only then does
    // SHA256_digest copy the 32 bytes out.
    SHA256_ctx ctx;
    SHA256_init(&ctx);
    SHA256_update(&ctx, input.constData(), uint32_t(input.size()));
    SHA256_final(&ctx);
    uint8_t out[32];
    SHA256_digest(&ctx, out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 32).toHex(), digest);
}

void TestTcpAuth::sha256EveryLength()
{
    // Every padding case around the block boundaries, fed in uneven pieces.
    QByteArray input;
    for (int length = 0; length <= 200; ++length) {
        SHA256_ctx ctx;
        SHA256_init(&ctx);
        int fed = 0;
        // Pieces grow by one byte each and the last is cut to fit: a length of 5 is fed as 1, 2
        // and 2. This makes updates end at many different offsets within a block. For length 0 no
        // update is made at all.
        for (int piece = 1; fed < length; ++piece) {
            const int n = qMin(piece, length - fed);
            SHA256_update(&ctx, input.constData() + fed, uint32_t(n));
            fed += n;
        }
        SHA256_final(&ctx);
        uint8_t out[32];
        SHA256_digest(&ctx, out);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), 32),
                 QCryptographicHash::hash(input, QCryptographicHash::Sha256));
        // The byte is added after the comparison, so at the top of each round input holds exactly
        // length bytes.
        input.append(char('a' + length % 26));
    }
}

// In the empty row a and b are equal, and swapping them changes nothing, so cramResponse skips its
// order check there. The 500-byte secret makes the hash run over several blocks.
void TestTcpAuth::cramResponse_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QByteArray>("c");
    QTest::newRow("challenges and cookie")
        << QByteArray("5f1c9a7e5f1c9a7e5f1c9a7e5f1c9a7e5f1c9a7e5f1c9a7e5f1c9a7e5f1c9a7e")
        << QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")
        << QByteArray("secretcookie12345");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("long secret") << QByteArray("x") << QByteArray("y") << QByteArray(500, 'z');
}

void TestTcpAuth::cramResponse()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(QByteArray, c);
    const QByteArray response = TcpAuth::calculateCramResponse(a, b, c);
    QCOMPARE(response.size(), 40);
    QCOMPARE(response, referenceResponse(a, b, c));
    // The order of the challenges matters.
    if (a != b)
        QVERIFY(TcpAuth::calculateCramResponse(b, a, c) != response);
}

QTEST_GUILESS_MAIN(TestTcpAuth)
#include "tst_tcpauth.moc"
