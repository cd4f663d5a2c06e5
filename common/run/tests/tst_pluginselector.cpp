#include "common/run/pluginselector.h"
#include "debugger/breakpoints/plugin.h"
#include "testing/installedportal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// This host, with its installation and configuration directories in a
// temporary directory; plug-in files are read through its real utilities.
class PluginHost
{
public:
    PluginHost()
    {
        QDir(mDir.path()).mkpath(QStringLiteral("install/plugins"));
        QDir(mDir.path()).mkpath(QStringLiteral("config/plugins"));
    }

    QString installPlugins() const { return mDir.filePath(QStringLiteral("install/plugins")); }
    QString userPlugins() const { return mDir.filePath(QStringLiteral("config/plugins")); }

    static void write(const QString &directory, const QString &name, const QByteArray &text)
    {
        QFile file(QDir(directory).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private:
    QTemporaryDir mDir;
    InstalledPortal mPortal {mDir.filePath(QStringLiteral("install")),
                             mDir.filePath(QStringLiteral("config")), mDir.path()};
};

QStringList entries(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

} // namespace

class TestPluginSelector : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noPluginShowsTheEmptyWidget();
    void listsValidPluginsOfBothDirectories();
    void entriesAreCheckable();
    void selectionByNameChecksEveryMatch();
    void queriesOfCheckedPlugins();
    void pluginsOutliveARescan();
    void onlyXmlFilesAreRead();

private:
    std::unique_ptr<PluginHost> mHost;
    std::unique_ptr<QWidget> mWindow;
    QListWidget *mList = nullptr;
    QLabel *mEmpty = nullptr;
};

void TestPluginSelector::init()
{
    mHost = std::make_unique<PluginHost>();
    mWindow = std::make_unique<QWidget>();
    mList = new QListWidget(mWindow.get());
    mEmpty = new QLabel(QStringLiteral("No plug-ins"), mWindow.get());
    mWindow->show();
}

void TestPluginSelector::cleanup()
{
    mWindow.reset();
    mHost.reset();
}

void TestPluginSelector::noPluginShowsTheEmptyWidget()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("broken.xml"), "<plugin name='a'");
    PluginSelector selector(mList, mEmpty);
    QCOMPARE(mList->count(), 0);
    QVERIFY(mEmpty->isVisible());
    QVERIFY(!mList->isVisible());
}

void TestPluginSelector::listsValidPluginsOfBothDirectories()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("a.xml"),
                      "<plugin name='A' description='B'/>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("comment.xml"),
                      "<!-- first --><plugin name='C'/>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("noname.xml"), "<plugin/>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("text.xml"), "not xml");
    PluginHost::write(mHost->userPlugins(), QStringLiteral("u.xml"), "<plugin name='U'/>");
    PluginSelector selector(mList, mEmpty);
    QStringList shown = entries(*mList);
    QCOMPARE(shown.size(), 2);
    // The installation's plug-ins come before the user's.
    QCOMPARE(shown.at(0), QStringLiteral("A - B"));
    QCOMPARE(shown.at(1), QStringLiteral("U - "));
    QVERIFY(mList->isVisible());
    QVERIFY(!mEmpty->isVisible());
}

void TestPluginSelector::entriesAreCheckable()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("a.xml"), "<plugin name='A'/>");
    PluginSelector selector(mList, mEmpty);
    QCOMPARE(mList->count(), 1);
    QListWidgetItem *item = mList->item(0);
    QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(item->checkState(), Qt::Unchecked);
}

void TestPluginSelector::selectionByNameChecksEveryMatch()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("a.xml"), "<plugin name='A'/>");
    PluginHost::write(mHost->userPlugins(), QStringLiteral("a2.xml"), "<plugin name='A'/>");
    PluginHost::write(mHost->userPlugins(), QStringLiteral("b.xml"), "<plugin name='b'/>");
    PluginSelector selector(mList, mEmpty);
    selector.setSelectedPlugins({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("none")});
    QCOMPARE(mList->count(), 3);
    QCOMPARE(selector.getSelectedPluginNames(), (QStringList {"A", "A"}));
    selector.setSelectedPlugins({});
    QVERIFY(selector.getSelectedPlugins().isEmpty());
}

void TestPluginSelector::queriesOfCheckedPlugins()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("a.xml"),
                      "<plugin name='a'><preload name='liba.so'/>"
                      "<environment name='A' value='1'/></plugin>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("b.xml"),
                      "<plugin name='b'><preload name='libb.so'/>"
                      "<environment name='B' value='x=y'/></plugin>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("c.xml"),
                      "<plugin name='c'><preload name='libc.so'/></plugin>");
    PluginSelector selector(mList, mEmpty);
    selector.setSelectedPlugins({QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(selector.getPreloads(), QStringLiteral("liba.so libb.so"));
    QCOMPARE(selector.getEnvironmentList(), (QStringList {"A=1", "B=x=y"}));
    QCOMPARE(selector.getSelectedPlugins().size(), 2);
    QCOMPARE(selector.getSelectedPlugins().at(1)->getName(), QStringLiteral("b"));

    // A tick by the user counts like one by name.
    mList->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(selector.getSelectedPluginNames(), (QStringList {"a", "b", "c"}));
}

void TestPluginSelector::pluginsOutliveARescan()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("a.xml"), "<plugin name='a'/>");
    PluginSelector selector(mList, mEmpty);
    selector.setSelectedPlugins({QStringLiteral("a")});
    const QList<Plugin *> held = selector.getSelectedPlugins();
    QCOMPARE(held.size(), 1);
    QVERIFY(QFile::remove(QDir(mHost->installPlugins()).filePath(QStringLiteral("a.xml"))));
    selector.loadPlugins();
    QCOMPARE(mList->count(), 0);
    // A session's plug-in manager may still hold it.
    QCOMPARE(held.first()->getName(), QStringLiteral("a"));
}

void TestPluginSelector::onlyXmlFilesAreRead()
{
    PluginHost::write(mHost->installPlugins(), QStringLiteral("a.XML"), "<plugin name='a'/>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("b.xml.bak"), "<plugin name='b'/>");
    PluginHost::write(mHost->installPlugins(), QStringLiteral("c.xml"), "<plugin name='c'/>");
    PluginSelector selector(mList, mEmpty);
    QCOMPARE(selector.getPluginFiles(mHost->installPlugins()),
             (QStringList {QDir(mHost->installPlugins()).filePath(QStringLiteral("c.xml"))}));
    QCOMPARE(entries(*mList), (QStringList {"c - "}));
}

QTEST_MAIN(TestPluginSelector)
#include "tst_pluginselector.moc"
