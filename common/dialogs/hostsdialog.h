#pragma once

#include "common/dialogs/sessionquestions.h"
#include "common/launch/hostinfomap.h"

#include <QDialog>

#include <memory>

class QMenu;
class QPoint;

namespace Ui {
class HostsDialog;
}

// Edits the hosts that the attach dialog scans: one checkable row per host,
// added by name, removed, renamed in place or imported from a file of one
// host name per line (read on the portal host). Read-only, with a warning
// line, when the user may not write the nodes file. Never writes a file.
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
    void importHostFile(const QString &fileName);
    void setChecked(bool checked);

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
    void appendHost(const QString &name);

    std::unique_ptr<Ui::HostsDialog> ui;
    QMenu *mContextMenu = nullptr; // owned by the host list
    SessionQuestions mQuestions;
};
