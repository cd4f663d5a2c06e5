#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Plugin;
class QListWidget;
class QListWidgetItem;
class QWidget;

// The run dialog's check list of the debugger plug-ins found in the
// installation's and the user's "plugins" directories on the host that
// runs the job. The plug-ins live as long as the selector, also after a
// later scan has dropped them from the list.
class PluginSelector
{
public:
    PluginSelector(QListWidget *list, QWidget *emptyWidget);
    ~PluginSelector();

    PluginSelector(const PluginSelector &) = delete;
    PluginSelector &operator=(const PluginSelector &) = delete;

    // Rescans, ticks the configured plug-ins and shows the list, or the
    // empty widget when no plug-in was found.
    void loadPlugins();
    // Rescans and ticks the plug-ins with these names.
    void setSelectedPlugins(const QStringList &names);
    // The ".xml" files of the directory, as absolute paths.
    QStringList getPluginFiles(const QString &directory) const;

    QList<Plugin *> getSelectedPlugins() const;
    QStringList getSelectedPluginNames() const;
    // The preloads of the ticked plug-ins, blank-separated.
    QString getPreloads() const;
    QStringList getEnvironmentList() const;

private:
    QListWidget *listWidget;
    QWidget *emptyWidget;
    QList<QPair<QListWidgetItem *, Plugin *>> pluginsByItem;
    std::vector<std::unique_ptr<Plugin>> mKept;
};
