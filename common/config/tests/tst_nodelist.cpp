// The node list file with its "-disabled" companion, read and written
// through the (local) portal, and the application-wide style and font.
#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "common/projectfiles/proxystyle.h"
#include "common/utils/suiteenv.h"

#include "testing/zorvaneglobalsfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool writeText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// The file's content, or "<none>" when it does not exist.
QByteArray readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<none>");
    return file.readAll();
}

QString describe(const HostInfoMap &nodes)
{
    QStringList parts;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        parts << (it.value() ? QString() : QStringLiteral("-")) + it.key();
    return parts.join(QLatin1Char(' '));
}

HostInfoMap nodesFrom(const QString &description)
{
    HostInfoMap nodes;
    for (const QString &part : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1Char('-')))
            nodes.insert(part.mid(1), false);
        else
            nodes.insert(part, true);
    }
    return nodes;
}

QString baseStyleName()
{
    QStyle *style = QApplication::style();
    if (auto *proxy = qobject_cast<QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->objectName();
}

} // namespace

class TestNodeList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readBothFiles_data();
    void readBothFiles();
    void writeThenReadAgain();
    void writeWithoutFile_data();
    void writeWithoutFile();
    void longHostNames();
    void emptyFileNameKeepsList();
    void fileNamedInConfiguration_data();
    void fileNamedInConfiguration();
    void unreadableFiles();
    void failedDisabledWriteLeavesMainFile();
    void fileNameMadeAbsolute();
    void variablesExpanded();
    void countsAndNodeInformation();
    void changesAnnounced();
    void defaults();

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

    std::unique_ptr<ZorvaneGlobalsFixture> m_globals;
    QTemporaryDir m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

void TestNodeList::initTestCase()
{
    m_globals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_globals->isValid());
    Portal::testOnly_updateInfo();
    QCOMPARE(Portal::getInstance()->info().configDir(), m_globals->localConfigDir());
}

void TestNodeList::init()
{
    QVERIFY(m_dir.isValid());
    m_config = std::make_unique<KIVConfig>(path(QStringLiteral("system.config")),
                                           path(QStringLiteral("user.config")));
}

void TestNodeList::cleanup()
{
    m_config.reset();
    const QDir::Filters all = QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &entry : QDir(m_dir.path()).entryList(all)) {
        const QFileInfo info(path(entry));
        if (info.isDir() && !info.isSymLink())
            QDir(path(entry)).removeRecursively();
        else
            QFile::remove(path(entry));
    }
    for (const QString &entry : QDir(m_globals->localConfigDir()).entryList(QDir::Files))
        QFile::remove(QDir(m_globals->localConfigDir()).filePath(entry));
}

void TestNodeList::readBothFiles_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("disabled");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one disabled") << QByteArray("a\n\nb") << QByteArray("b") << "a -b";
    QTest::newRow("no companion") << QByteArray("a\nb\n") << QByteArray() << "a b";
    QTest::newRow("disabled host not in main file") << QByteArray("a") << QByteArray("z\n") << "a";
    QTest::newRow("lines not trimmed") << QByteArray(" a\nb \n") << QByteArray("b ") << " a -b ";
    QTest::newRow("empty main file") << QByteArray("") << QByteArray("a") << "";
}

void TestNodeList::readBothFiles()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, disabled);
    QFETCH(QString, expected);

    QVERIFY(writeText(path(QStringLiteral("nodes")), main));
    if (!disabled.isNull())
        QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), disabled));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), expected);
}

void TestNodeList::writeThenReadAgain()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\n\nb"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "b"));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a -b"));

    m_config->writeNodeList();
    QCOMPARE(readText(path(QStringLiteral("nodes"))), QByteArray("a"));
    QCOMPARE(readText(path(QStringLiteral("nodes-disabled"))), QByteArray("b"));

    // The main file never lists a disabled host, so it drops out.
    m_config->readNodeList();
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a"));

    m_config->setNodeMap(nodesFrom(QStringLiteral("c -d e -f")));
    QCOMPARE(readText(path(QStringLiteral("nodes"))), QByteArray("c\ne"));
    QCOMPARE(readText(path(QStringLiteral("nodes-disabled"))), QByteArray("d\nf"));
}

void TestNodeList::writeWithoutFile_data()
{
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("disabled");

    QTest::newRow("localhost alone") << "localhost" << QByteArray("<none>") << QByteArray("<none>");
    QTest::newRow("localhost disabled")
        << "-localhost" << QByteArray("") << QByteArray("localhost");
    QTest::newRow("empty") << "" << QByteArray("") << QByteArray("");
    QTest::newRow("other host") << "n1" << QByteArray("n1") << QByteArray("");
    QTest::newRow("localhost and another")
        << "localhost n1" << QByteArray("localhost\nn1") << QByteArray("");
}

void TestNodeList::writeWithoutFile()
{
    QFETCH(QString, nodes);
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, disabled);

    QVERIFY(m_config->getNodeListFile(false).isEmpty());
    const QDir configDir(m_globals->localConfigDir());
    m_config->setNodeMap(nodesFrom(nodes));
    const bool written = main != "<none>";
    QCOMPARE(m_config->getNodeListFile(false),
             written ? configDir.filePath(QStringLiteral("nodes")) : QString());
    QCOMPARE(readText(configDir.filePath(QStringLiteral("nodes"))), main);
    QCOMPARE(readText(configDir.filePath(QStringLiteral("nodes-disabled"))), disabled);
}

void TestNodeList::longHostNames()
{
    const QByteArray longName(300, 'h');
    QVERIFY(writeText(path(QStringLiteral("nodes")), longName + "\nshort"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), longName));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    const QString kept = QString::fromLatin1(longName.left(255));
    QCOMPARE(m_config->nodeMap.size(), 2);
    QVERIFY(m_config->nodeMap.contains(kept));
    // The disabled file's line is cut the same way, so it still matches.
    QCOMPARE(m_config->nodeMap.value(kept), false);
}

void TestNodeList::emptyFileNameKeepsList()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb"));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a b"));
    m_config->setNodeListFile(QString());
    QVERIFY(m_config->getNodeListFile(false).isEmpty());
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a b"));
}

void TestNodeList::fileNamedInConfiguration_data()
{
    QTest::addColumn<QString>("block");
    QTest::newRow("attach") << "attach";
    QTest::newRow("startup of older files") << "startup";
}

// Reading the key reads the list at once.
void TestNodeList::fileNamedInConfiguration()
{
    QFETCH(QString, block);
    QVERIFY(writeText(path(QStringLiteral("nodes")), "n1\nn2\nn3"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "n2"));
    const QString file = path(QStringLiteral("system.config"));
    const QString text = QStringLiteral("Config File\n\n[version]\nversion = 66\ntype = system\n\n"
                                        "[%1]\nnode list file = %2\n")
                             .arg(block, path(QStringLiteral("nodes")));
    QVERIFY(writeText(file, text.toUtf8()));
    KIVConfig::Level level = m_config->systemLevel();
    level.fileName = file;
    QVERIFY(m_config->readFile(level));
    QCOMPARE(m_config->getNodeListFile(false), path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("n1 -n2 n3"));
    QCOMPARE(m_config->enabledNodeCount(), 2);
}

void TestNodeList::unreadableFiles()
{
    m_config->setNodeMap(nodesFrom(QStringLiteral("a b")));
    m_config->setNodeListFile(path(QStringLiteral("missing")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("localhost"));

    // A companion that cannot be read counts as no disabled hosts.
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("nodes-disabled")));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("a b"));
}

void TestNodeList::failedDisabledWriteLeavesMainFile()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "old"));
    // A companion that links into a missing directory cannot be written.
    QVERIFY(QFile::link(path(QStringLiteral("nowhere/nodes-disabled")),
                        path(QStringLiteral("nodes-disabled"))));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    m_config->setNodeMap(nodesFrom(QStringLiteral("new -gone")));
    QCOMPARE(readText(path(QStringLiteral("nodes"))), QByteArray("old"));
}

void TestNodeList::fileNameMadeAbsolute()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a"));
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_config->setNodeListFile(QStringLiteral("nodes"));
    const QString absolute = m_config->getNodeListFile(false);
    m_config->setNodeListFile(QStringLiteral("missing"));
    const QString asGiven = m_config->getNodeListFile(false);
    QVERIFY(QDir::setCurrent(saved));
    QCOMPARE(absolute, QFileInfo(path(QStringLiteral("nodes"))).absoluteFilePath());
    QCOMPARE(asGiven, QStringLiteral("missing"));
}

void TestNodeList::variablesExpanded()
{
    qputenv("STRIX_TEST_NODES_DIR", m_dir.path().toLocal8Bit());
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "a"));
    m_config->setNodeListFile(QStringLiteral("$STRIX_TEST_NODES_DIR/nodes"));
    QCOMPARE(m_config->getNodeListFile(false), QStringLiteral("$STRIX_TEST_NODES_DIR/nodes"));
    QCOMPARE(m_config->getNodeListFile(true), path(QStringLiteral("nodes")));
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("-a b"));
    m_config->setNodeMap(nodesFrom(QStringLiteral("c")));
    QCOMPARE(readText(path(QStringLiteral("nodes"))), QByteArray("c"));
    qunsetenv("STRIX_TEST_NODES_DIR");
}

void TestNodeList::countsAndNodeInformation()
{
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a\nb\nc"));
    QVERIFY(writeText(path(QStringLiteral("nodes-disabled")), "b"));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    QCOMPARE(m_config->enabledNodeCount(), 2);
    m_config->setNodeMap(HostInfoMap());
    QCOMPARE(m_config->enabledNodeCount(), 0);

    m_config->nodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("12.1"));
    QCOMPARE(m_config->getNodeOs(), QStringLiteral("Linux"));
    QCOMPARE(m_config->getKIVDebuggerVersion(), QStringLiteral("12.1"));
    m_config->nodeInfoAvailable(QString(), QStringLiteral("12.2"));
    m_config->nodeInfoAvailable(QStringLiteral("FreeBSD"), QString());
    QCOMPARE(m_config->getNodeOs(), QStringLiteral("FreeBSD"));
    QCOMPARE(m_config->getKIVDebuggerVersion(), QStringLiteral("12.2"));
}

void TestNodeList::changesAnnounced()
{
    QSignalSpy changed(m_config.get(), &KIVConfig::changed);
    QCoreApplication::processEvents();
    changed.clear();
    QVERIFY(writeText(path(QStringLiteral("nodes")), "a"));
    m_config->setNodeListFile(path(QStringLiteral("nodes")));
    m_config->setNodeMap(nodesFrom(QStringLiteral("b")));
    QCOMPARE(changed.count(), 0); // later, from the event loop, once
    QTRY_COMPARE(changed.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);

    m_config->nodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("1"));
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
}

void TestNodeList::defaults()
{
    m_config->setNodeMap(nodesFrom(QStringLiteral("a -b")));
    QVERIFY(!m_config->getNodeListFile(false).isEmpty());
    m_config->setSystemDefaults();
    QCOMPARE(describe(m_config->nodeMap), QStringLiteral("localhost"));
    QVERIFY(m_config->getNodeListFile(false).isEmpty());
}

void TestNodeList::style_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warned");

    QTest::newRow("known") << "Fusion"
                           << "fusion" << false;
    QTest::newRow("platform's") << "Default"
                                << "windows" << false;
    QTest::newRow("Q prefix") << "QFusion"
                              << "fusion" << false;
    QTest::newRow("lower-case q is no prefix") << "qFusion"
                                               << "windows" << true;
    QTest::newRow("unknown") << "Plaid"
                             << "windows" << true;
}

void TestNodeList::style()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(bool, warned);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    // "Default" stands for the style the application had when the defaults
    // were set.
    m_config->setUserDefaults();
    m_config->setStyle(name);
    if (warned)
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Warning: unrecognised style \"%1\"").arg(name)));
    m_config->applyStyleSettings();
    QCOMPARE(baseStyleName(), expected);
    QCOMPARE(qobject_cast<ProxyStyle *>(QApplication::style()) != nullptr, !warned);
}

void TestNodeList::noStyleSetting_data()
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

void TestNodeList::noStyleSetting()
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
    qunsetenv("STRIX_NO_STYLE");
    discardEnvCache();
    QCOMPARE(baseStyleName(), applied ? QStringLiteral("fusion") : QStringLiteral("windows"));
}

void TestNodeList::toolTipColours_data()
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

void TestNodeList::toolTipColours()
{
    QFETCH(QColor, text);
    QFETCH(QColor, base);
    QFETCH(QColor, expected);

    QPalette palette = QApplication::palette();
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

void TestNodeList::globalFont()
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

    m_config->setOverrideSystemFontSettings(false);
    m_config->applyGlobalFontSettings();
    QCOMPARE(QApplication::font(), original);
}

// The keys of "appearance" reach the application through the two appliers.
void TestNodeList::settingsFromFile()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("windows")));
    const QString file = path(QStringLiteral("user.config"));
    QVERIFY(writeText(file,
                      "Config File\n\n[version]\nversion = 66\ntype = user\n\n"
                      "[appearance]\nstyle = QFusion\noverride font = yes\n"
                      "family = Monospace\nsize = 11\n"));
    KIVConfig::Level level = m_config->userLevel();
    level.fileName = file;
    QVERIFY(m_config->readFile(level));
    m_config->applyStyleSettings();
    m_config->applyGlobalFontSettings();
    QCOMPARE(baseStyleName(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("Monospace"));
    QCOMPARE(QApplication::font().pointSize(), 11);
    QApplication::setFont(m_config->applicationFont());
}

QTEST_MAIN(TestNodeList)
#include "tst_nodelist.moc"
