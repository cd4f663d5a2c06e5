#pragma once

#include <QDialog>

class QLabel;

// The debugger's window on the MPI message queues of the job. It follows
// the current process group and says when the message-queue library of the
// back end could not be loaded.
class MessageQueueDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageQueueDialog(QWidget *parent);
    ~MessageQueueDialog() override;

    void setMessageQueueLibraryFailed(bool failed);
    bool isMessageQueueLibraryFailed() const { return mLibraryFailed; }
    // The group whose queues the window shows; empty without one.
    QString groupName() const { return mGroupName; }

signals:
    void launchAssistant(QString page);

public slots:
    // Empties what the window shows.
    void clear();
    void currentGroupChanged();
    void on_buttonBox_helpRequested();

private:
    QLabel *mGroupLabel = nullptr;
    QLabel *mLibraryLabel = nullptr;
    QString mGroupName;
    bool mLibraryFailed = false;
};
