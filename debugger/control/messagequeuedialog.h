#pragma once

#include "debugger/control/kivmessagequeuesystem.h"

#include <QDialog>
#include <QMap>
#include <QVariant>

#include <memory>

class GatherQueueDataDialog;
class MessageQueueTable;
class MessageQueueWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QShowEvent;

// The debugger's window on the MPI message queues of the job: the graph of
// the queues, the options (display mode, queues shown, rank numbering,
// communicator) and the table of queue entries. It starts a gather through
// the message queue system over the ranks its display mode calls for and
// fills the graph and the table from the merged result.
class MessageQueueDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageQueueDialog(QWidget *parent);
    ~MessageQueueDialog() override;

    void setMessageQueueLibraryFailed(bool failed);
    bool isMessageQueueLibraryFailed() const { return mLibraryFailed; }
    // The name of the current process group; empty without one.
    QString groupName() const;
    // Starts a gather over the ranks.
    void updateView(const ProcessRankSet &ranks);
    void showMessage(Message::MessageType type, bool shown);

    MessageQueueWidget *graph() const { return mMessageQueueWidget; }
    MessageQueueTable *table() const { return mTable; }
    GatherQueueDataDialog *waitWindow() const { return mWaitWindow; }
    const QMap<Message::MessageType, bool> &messageTypeVisibility() const { return *mVisibility; }

signals:
    void updateMessageQueues(const ProcessRankSet &ranks);
    void cancelMessageQueueRequest();
    void launchAssistant(QString page);

public slots:
    // Empties what the window shows.
    void clear();
    void updateView(const QStringList &communicators,
                    const QMap<QString, ProcessRankSet> &commRanks,
                    const MessageList &allMessages);
    void finishedUpdate();
    void currentGroupChanged();
    void updateViewClicked();
    void displayModeComboBoxChanged(int index);
    void toggleSend(bool b);
    void toggleReceive(bool b);
    void toggleUnexpected(bool b);
    void toggleShowOnlyRanksWithMessages(bool b);
    void showDiagramKeyDialog();
    void on_mCommListBox_currentTextChanged(const QString &currentText);
    void on_buttonBox_helpRequested();

    bool tableContains(const QString &type, int from, int to) const;
    QVariant tableData(int row, int column) const;
    bool communicatorsContains(const QString &name) const;
    void sortTableByColumn(int column);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupUi();
    void toggleQueue(Message::MessageType type, bool shown);

    std::unique_ptr<QMap<Message::MessageType, bool>> mVisibility;
    MessageQueueWidget *mMessageQueueWidget = nullptr;
    MessageQueueTable *mTable = nullptr;
    GatherQueueDataDialog *mWaitWindow = nullptr;
    QComboBox *mDisplayModeComboBox = nullptr;
    QCheckBox *mSendRadioButton = nullptr;
    QCheckBox *mReceiveRadioButton = nullptr;
    QCheckBox *mUnexpectedRadioButton = nullptr;
    QGroupBox *mRanksGroupBox = nullptr;
    QRadioButton *mLocalRanks = nullptr;
    QRadioButton *mGlobalRanks = nullptr;
    QCheckBox *mShowOnlyRanksWithMessagesCheckBox = nullptr;
    QListWidget *mCommListBox = nullptr;
    QPushButton *mDiagramKeyButton = nullptr;
    QPushButton *mUpdateButton = nullptr;
    bool mLibraryFailed = false;
    // Whether this window's gather holds process control locked out.
    bool mLockHeld = false;
};
