#pragma once

#include "common/launch/defaultmetricdefinitionsreader.h"

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVector>

class MetricDefinitions;
class QMenu;
class QPoint;

// Fills and runs the run dialog's tree of optional metrics: one entry per
// metric group of the portal's host, one checkable entry per metric below,
// kept in line with each metric's enabled setting; a label describes the
// selected entry and a context menu restores the default or the
// start-of-session choice. The tree is rebuilt from the new host's
// definitions whenever the remote connection changes.
//
// A metric may belong to several groups: all its entries share one check
// state.
class MetricsEnabler : public QObject
{
    Q_OBJECT

public:
    class MetricGroupItem : public QTreeWidgetItem
    {
    public:
        MetricGroupItem(const QString &displayName, const QString &description);
        QString description() const { return mDescription; }

    private:
        QString mDescription;
    };

    class MetricItem : public QTreeWidgetItem
    {
    public:
        MetricItem(QTreeWidgetItem *group, const QString &text, const QString &description,
                   const QString &defaultFlag);
        QString description() const { return mDescription; }
        // The metric's enabled setting in its definition.
        QString defaultFlag() const { return mDefaultFlag; }
        // The setting a stored choice gave it, else the default.
        QString sessionFlag() const { return mSessionFlag; }
        void setSessionFlag(const QString &flag) { mSessionFlag = flag; }

    private:
        QString mDescription;
        QString mDefaultFlag;
        QString mSessionFlag;
    };

    // Takes over the three widgets, deleting them when it goes.
    MetricsEnabler(QTreeWidget *tree, QLabel *descriptionLabel, QPlainTextEdit *errorText);
    ~MetricsEnabler() override;

    // One id per checked (or unchecked) metric entry: a metric of two
    // groups is listed twice.
    QStringList getEnabledMetrics() const;
    QStringList getDisabledMetrics() const;
    // A stored choice; ids without an entry are ignored, and an "always"
    // metric is never disabled.
    void setEnabledMetrics(const QStringList &metrics);
    void setDisabledMetrics(const QStringList &metrics);

    void populateBlackLists();
    // Whether a load has given the tree any metric entry.
    bool hasEntries() const { return !mEntries.isEmpty(); }

    QTreeWidget *tree() const { return mTree; }
    QLabel *descriptionLabel() const { return mDescriptionLabel; }
    QPlainTextEdit *errorText() const { return mErrorText; }
    QMenu *contextMenu() const { return mContextMenu; }
    // The reader of the load in progress or last answered; null without a
    // portal.
    DefaultMetricDefinitionsReader *reader() const { return mReader; }

signals:
    // The tree was built from a load's definitions.
    void metricsListPopulated();

public slots:
    void loadMetricXMLs();
    void populateMetricsList(const MetricDefinitions &definitions);
    void loadXMLsFailed(const QString &message);
    void itemChanged(QTreeWidgetItem *item, int column);
    void updateDescriptionLabel();
    void restoreDefaults();
    void restoreSession();
    void displayContextMenu(const QPoint &point);

private:
    enum class Restore { Default, Session };
    void restore(Restore which);
    QStringList metricsInState(Qt::CheckState state) const;
    // The first entry of the id, in the order the entries were made.
    MetricItem *firstEntry(const QString &id) const;
    void connectTree(bool on);

    QPointer<QTreeWidget> mTree;
    QPointer<QLabel> mDescriptionLabel;
    QPointer<QPlainTextEdit> mErrorText;
    QMenu *mContextMenu = nullptr;
    QPointer<DefaultMetricDefinitionsReader> mReader;
    // Every metric entry with its id, and every entry of an id in the order
    // made, so that a change spreads without walking the tree.
    QHash<QTreeWidgetItem *, QString> mEntryIds;
    QHash<QString, QVector<MetricItem *>> mEntriesById;
    // The same entries in one run of memory, for the lists.
    struct Entry
    {
        MetricItem *item;
        QString id;
    };
    QVector<Entry> mEntries;
    // Group ids never shown.
    QSet<QString> mGroupBlackList;
    bool mTreeConnected = false;
};
