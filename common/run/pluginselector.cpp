#include "common/run/pluginselector.h"

#include "common/config/kivconfig.h"
#include "common/portal/portal.h"
#include "debugger/breakpoints/plugin.h"

#include <QDir>
#include <QListWidget>

PluginSelector::PluginSelector(QListWidget *list, QWidget *empty)
    : listWidget(list)
    , emptyWidget(empty)
{
    loadPlugins();
}

PluginSelector::~PluginSelector() = default;

void PluginSelector::loadPlugins()
{
    const KIVConfig *config = KIVConfig::getInstance();
    setSelectedPlugins(config ? config->getSelectedPlugins() : QStringList());
    const bool none = listWidget->count() == 0;
    if (emptyWidget)
        emptyWidget->setVisible(none);
    listWidget->setVisible(!none);
}

QStringList PluginSelector::getPluginFiles(const QString &directory) const
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return {};
    const RemoteDirectoryInfo listing = portal->getDirectoryInfo(directory);
    QStringList files;
    for (const QString &path :
         RemoteFileInfo::toAbsoluteFilePaths(listing.filterByExt(QStringLiteral("xml")))) {
        if (path.endsWith(QLatin1String(".xml")))
            files.append(path);
    }
    return files;
}

void PluginSelector::setSelectedPlugins(const QStringList &names)
{
    QStringList files;
    if (Portal *portal = Portal::getInstance()) {
        files = getPluginFiles(portal->kivPath() + QStringLiteral("/plugins"));
        const QString configDir = portal->info().configDir();
        if (!configDir.isEmpty())
            files += getPluginFiles(QDir(configDir).filePath(QStringLiteral("plugins")));
    }
    listWidget->clear();
    pluginsByItem.clear();
    for (const QString &file : files) {
        auto plugin = std::make_unique<Plugin>(file);
        if (!plugin->isValid())
            continue;
        auto *item = new QListWidgetItem(
            plugin->getName() + QStringLiteral(" - ") + plugin->getDescription(), listWidget);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(names.contains(plugin->getName()) ? Qt::Checked : Qt::Unchecked);
        pluginsByItem.append(qMakePair(item, plugin.get()));
        mKept.push_back(std::move(plugin));
    }
}

QList<Plugin *> PluginSelector::getSelectedPlugins() const
{
    QList<Plugin *> plugins;
    for (const auto &entry : pluginsByItem) {
        if (entry.first->checkState() == Qt::Checked)
            plugins.append(entry.second);
    }
    return plugins;
}

QStringList PluginSelector::getSelectedPluginNames() const
{
    QStringList names;
    for (const Plugin *plugin : getSelectedPlugins())
        names.append(plugin->getName());
    return names;
}

QString PluginSelector::getPreloads() const
{
    QString text;
    for (const Plugin *plugin : getSelectedPlugins()) {
        for (const QString &library : plugin->getPreloads())
            text += library + QLatin1Char(' ');
    }
    return text.trimmed();
}

QStringList PluginSelector::getEnvironmentList() const
{
    QStringList list;
    for (const Plugin *plugin : getSelectedPlugins())
        list += plugin->getEnvironment();
    return list;
}
