#pragma once

#include <QDialog>
#include <QItemSelection>

class QListView;
class RemoteLaunchSettings;
class QPushButton;
class RemoteLaunchOptions;
class RemoteLaunchSettingsModel;

// Manages the saved remote connections: lists them, adds, edits, duplicates
// and removes them through the options dialog, and reorders them. The list
// is a working copy, stored whole when the dialog closes (however it is
// closed: there is nothing to cancel). Only editing or removing the
// connection in use acts at once, after asking.
class RemoteConnectionsDialog : public QDialog
{
    Q_OBJECT

public:
    enum Direction { Up = -1, Down = 1 };

    explicit RemoteConnectionsDialog(QWidget *parent = nullptr);
    ~RemoteConnectionsDialog() override;

    void swapItem(Direction direction);
    void select(const QModelIndex &index);

    RemoteLaunchSettingsModel *model() const { return mModel; }
    QListView *listView() const { return mListView; }
    QPushButton *addButton() const { return mAddButton; }
    QPushButton *editButton() const { return mEditButton; }
    QPushButton *duplicateButton() const { return mDuplicateButton; }
    QPushButton *removeButton() const { return mRemoveButton; }
    QPushButton *upButton() const { return mUpButton; }
    QPushButton *downButton() const { return mDownButton; }
    QPushButton *closeButton() const { return mCloseButton; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void accept() override;
    void reject() override;
    void on_addButton_clicked();
    void on_editButton_clicked();
    void on_duplicateButton_clicked();
    void on_removeButton_clicked();
    void on_closeButton_clicked();
    void on_upButton_clicked();
    void on_downButton_clicked();
    void hostSelectionChanged(const QItemSelection &current, const QItemSelection &previous);

private:
    void buildForm();
    // Runs the options dialog on the setting; true when it was accepted,
    // with the edited setting in `result`.
    bool runOptions(const RemoteLaunchSettings &setting, RemoteLaunchSettings *result);
    void updateButtons();

    RemoteLaunchSettingsModel *mModel = nullptr;
    QListView *mListView = nullptr;
    QPushButton *mAddButton = nullptr;
    QPushButton *mEditButton = nullptr;
    QPushButton *mDuplicateButton = nullptr;
    QPushButton *mRemoveButton = nullptr;
    QPushButton *mUpButton = nullptr;
    QPushButton *mDownButton = nullptr;
    QPushButton *mCloseButton = nullptr;
};
