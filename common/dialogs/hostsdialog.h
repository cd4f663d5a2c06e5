#pragma once

#include "common/dialogs/sessionquestions.h"
#include "common/launch/hostinfomap.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QLabel;
class QMenu;
class QPoint;
class QTreeWidgetItem;

namespace Ui {
class HostsDialog;
}

// Edits the hosts that the attach dialog scans: one checkable row per host,
// added by name, removed, renamed in place or imported from a file of one
// host name per line (read on the portal host); names that a command line
// would split are refused. Read-only, with a warning line, when the user
// may not write the nodes file; with a hosts file the user named, only the
// ticks change here. Never writes a file.
class HostsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HostsDialog(QWidget *parent = nullptr);
    ~HostsDialog() override;

    // Appends a row per entry, in table order; existing rows stay.
    void setHosts(const HostInfoMap &hosts);
    // One entry per row; of two rows with one name the later one decides.
    HostInfoMap hosts() const;
    bool canWriteNodesFile() const;
    // Why the hosts cannot be stored, in a sentence; empty when they can.
    QString nodesFileProblem() const;
    void importHostFile(const QString &fileName);
    void setChecked(bool checked);
    // Why the text cannot name a host; empty when it can.
    static QString hostNameProblem(const QString &name);

    SessionQuestions &questions() { return mQuestions; }

public slots:
    void addHost();
    void deleteHost();
    void importHosts();
    void check();
    void uncheck();
    void hostSelectionChanged();
    void displayContextMenu(const QPoint &point);
    void on_buttonBox_helpRequested();

signals:
    void launchAssistant(const QString &page);

private:
    void initHostList();
    void initContextMenu();
    void addUsersFileNote();
    void updateUsersFileNote();
    void appendHost(const QString &name, bool checked);
    void hostRenamed(QTreeWidgetItem *item, int column);
    bool isRemovable(const QTreeWidgetItem *item) const;
    void refuse(const QString &title, const QString &text);

    std::unique_ptr<Ui::HostsDialog> ui;
    QMenu *mContextMenu = nullptr; // owned by the host list
    SessionQuestions mQuestions;
    // The hosts come from a file the user named and keeps: they are ticked
    // here, but added, renamed and removed in that file.
    bool mUsersFile = false;
    QSet<QString> mFileHosts;
    QLabel *mUsersFileNote = nullptr;
};
