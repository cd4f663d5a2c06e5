// The application-wide style and font that the configuration store applies
// at start-up, through the style hooks start-up gives it.
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/projectfiles/proxystyle.h"
#include "common/startup/app/confighookinstaller.h"
#include "common/utils/suiteenv.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Replaces any earlier content. True only when the whole content was accepted; the file is closed
// on return, so its bytes are written out before a caller reads it back.
bool writeText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// Looks through one proxy, whose own object name says nothing of the style it wraps. The style
// factory names its styles in lower case, hence "fusion" where a setting says "Fusion".
QString baseStyleName()
{
    QStyle *style = QApplication::style();
    if (auto *proxy = qobject_cast<QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->objectName();
}

} // namespace

// Each test, and each data row, gets a new store over an emptied directory. The application's
// style, font and palette outlive the store, so the tests that compare style names install
// "windows" first.
class TestApplicationStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void style_data();
    void style();
    void noStyleSetting_data();
    void noStyleSetting();
    void toolTipColours_data();
    void toolTipColours();
    void globalFont();
    void settingsFromFile();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Members go in reverse order: the store first, then the directory its files are in, then the
    // globals.
    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

void TestApplicationStyle::initTestCase()
{
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    Portal::testOnly_updateInfo();
    // Installed once, before init() makes the first store, because the stores reach the
    // application's style through these hooks.
    installConfigHooks();
}

void TestApplicationStyle::init()
{
    QVERIFY(m_dir.isValid());
    m_config = std::make_unique<KIVConfig>(path(QStringLiteral("system.config")),
                                           path(QStringLiteral("user.config")));
}

// Runs after each data row too. The store goes before its files do, and the local configuration
// directory is emptied as well, so no row finds settings a previous one left.
void TestApplicationStyle::cleanup()
{
    m_config.reset();
    for (const QString &entry : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(path(entry));
    for (const QString &entry : QDir(m_globals->localConfigDir()).entryList(QDir::Files))
        QFile::remove(QDir(m_globals->localConfigDir()).filePath(entry));
}

void TestApplicationStyle::style_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warned");

    QTest::newRow("known") << "Fusion"
                           << "fusion" << false;
    // Yields "windows" only because style() installs that style before it sets the defaults.
    QTest::newRow("platform's") << "Default"
                                << "windows" << false;
    // One capital Q in front is dropped: "QFusion" is looked up as "Fusion". The next row keeps
    // its "q", matches no style and leaves "windows" in place.
    QTest::newRow("Q prefix") << "QFusion"
                              << "fusion" << false;
    QTest::newRow("lower-case q is no prefix") << "qFusion"
                                               << "windows" << true;
    QTest::newRow("unknown") << "Plaid"
                             << "windows" << true;
}

void TestApplicationStyle::style()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(bool, warned);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    // "Default" stands for the style the application had when the defaults
    // were set.
    m_config->setUserDefaults();
    m_config->setStyle(name);
    // Has to be announced before the call that warns; the test also fails if the message never
    // comes. It quotes the name as it was set.
    if (warned)
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Warning: unrecognised style \"%1\"").arg(name)));
    m_config->applyStyleSettings();
    QCOMPARE(baseStyleName(), expected);
    // A recognised name, "Default" included, ends up wrapped in the program's proxy; an
    // unrecognised one leaves the bare "windows" style installed above.
    QCOMPARE(qobject_cast<ProxyStyle *>(QApplication::style()) != nullptr, !warned);
}

// The off words count in any case, and other text, such as "please", switches styling off. A null
// value stands for a variable that is not set at all.
void TestApplicationStyle::noStyleSetting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("applied");
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("0") << QByteArray("0") << true;
    QTest::newRow("off") << QByteArray("off") << true;
    QTest::newRow("No") << QByteArray("No") << true;
    QTest::newRow("DISABLED") << QByteArray("DISABLED") << true;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
    QTest::newRow("anything") << QByteArray("please") << false;
}

void TestApplicationStyle::noStyleSetting()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, applied);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    if (value.isNull())
        qunsetenv("STRIX_NO_STYLE");
    else
        qputenv("STRIX_NO_STYLE", value);
    discardEnvCache();
    m_config->setStyle(QStringLiteral("Fusion"));
    m_config->applyStyleSettings();
    // Undone before the comparison, since a failing QCOMPARE returns at once and would leave the
    // variable set for later tests.
    qunsetenv("STRIX_NO_STYLE");
    discardEnvCache();
    QCOMPARE(baseStyleName(), applied ? QStringLiteral("fusion") : QStringLiteral("windows"));
}

// The base turns black only when text and base are both light. White on 200 becomes black and
// white on 100 stays; text of 128 on 120 stays too, although the two are close, as 128 does not
// yet count as light.
void TestApplicationStyle::toolTipColours_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("light on nearly as light")
        << QColor(Qt::white) << QColor(200, 200, 200) << QColor(Qt::black);
    QTest::newRow("light on light") << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("light on dark")
        << QColor(Qt::white) << QColor(100, 100, 100) << QColor(100, 100, 100);
    QTest::newRow("text of value 128")
        << QColor(128, 128, 128) << QColor(120, 120, 120) << QColor(120, 120, 120);
    QTest::newRow("dark on light")
        << QColor(Qt::black) << QColor(255, 255, 220) << QColor(255, 255, 220);
}

void TestApplicationStyle::toolTipColours()
{
    QFETCH(QColor, text);
    QFETCH(QColor, base);
    QFETCH(QColor, expected);

    QPalette palette = QApplication::palette();
    // Both groups are set, as both are checked below; the palette has to be in place before the
    // style is applied.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::ToolTipBase, base);
    }
    QApplication::setPalette(palette);
    m_config->setStyle(QStringLiteral("Fusion"));
    m_config->applyStyleSettings();
    const QPalette after = QApplication::palette();
    QCOMPARE(after.color(QPalette::Active, QPalette::ToolTipBase), expected);
    QCOMPARE(after.color(QPalette::Inactive, QPalette::ToolTipBase), expected);
}

void TestApplicationStyle::globalFont()
{
    const QFont original = m_config->applicationFont();
    m_config->setOverrideSystemFontSettings(true);
    m_config->setGlobalFontName(QStringLiteral("Serif"));
    m_config->setGlobalFontSize(17);
    m_config->applyGlobalFontSettings();
    QCOMPARE(QApplication::font().family(), QStringLiteral("Serif"));
    QCOMPARE(QApplication::font().pointSize(), 17);
    QCOMPARE(QApplication::font().weight(), int(QFont::Normal));
    QVERIFY(!QApplication::font().italic());

    // The name and size stay set; switching the override off is enough to bring the original font
    // back.
    m_config->setOverrideSystemFontSettings(false);
    m_config->applyGlobalFontSettings();
    QCOMPARE(QApplication::font(), original);
}

// The keys of "appearance" reach the application through the two appliers.
void TestApplicationStyle::settingsFromFile()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    const QString file = path(QStringLiteral("user.config"));
    QVERIFY(writeText(file,
                      "Config File\n\n[version]\nversion = 66\ntype = user\n\n"
                      "[appearance]\nstyle = QFusion\noverride font = yes\n"
                      "family = Monospace\nsize = 11\n"));
    // A copy of the store's user level, pointed at the file just written. The store was made
    // before that file existed, so it is read explicitly here.
    KIVConfig::Level level = m_config->userLevel();
    level.fileName = file;
    QVERIFY(m_config->readFile(level));
    m_config->applyStyleSettings();
    m_config->applyGlobalFontSettings();
    QCOMPARE(baseStyleName(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("Monospace"));
    QCOMPARE(QApplication::font().pointSize(), 11);
    // Puts the application's font back, which would otherwise outlast this store.
    QApplication::setFont(m_config->applicationFont());
}

// Makes the QApplication that styles, fonts and palettes need.
QTEST_MAIN(TestApplicationStyle)
#include "tst_applicationstyle.moc"
