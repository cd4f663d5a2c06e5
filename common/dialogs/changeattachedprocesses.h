#pragma once

#include "common/dialogs/sessiondialogforms.h"
#include "common/run/jobdata.h"
#include "common/utils/attachlist.h"
#include "common/utils/compactset.h"

#include <QDialog>

// Changes which ranks of the attached job the session is attached to: shows
// the whole job (the configuration's entire-job attach list), the ranks
// attached now, and a rank editor for the ranks to attach from now on.
// Changes nothing outside its widgets; the owner reads the two results.
class ChangeAttachedProcesses : public QDialog, public Ui::ChangeAttachedProcesses
{
    Q_OBJECT

public:
    explicit ChangeAttachedProcesses(QWidget *parent = nullptr, const char *name = nullptr,
                                     bool modal = false, Qt::WindowFlags flags = {});
    ~ChangeAttachedProcesses() override;

    // The job's entries of the chosen ranks, in job order.
    AttachList newAttachList() const;
    // The chosen ranks that are in the session now.
    CompactSet<int> processesToSuspend() const;

public slots:
    void updateAttachButton();
    void on_mAttachButton_clicked();
    void on_mCancelButton_clicked();
    void on_helpPushButton_clicked();

signals:
    void launchAssistant(const QString &page);

private:
    JobData mJob;
};
