#pragma once

#include <QDialog>

class QItemSelection;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Edits the settings' ordered build directories, one entry each, on its own
// copy: the list is stored when the dialog closes, however it is closed.
class EditBuildDirectoriesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditBuildDirectoriesDialog(QWidget *parent = nullptr);
    ~EditBuildDirectoriesDialog() override;

    void select(QListWidgetItem *item);

public slots:
    void accept() override;
    // Escape and the window's close button store the list as Close does.
    void reject() override;

private slots:
    void on_addButton_clicked();
    void on_editButton_clicked();
    void on_duplicateButton_clicked();
    void on_removeButton_clicked();
    void on_closeButton_clicked();
    void on_upButton_clicked();
    void on_downButton_clicked();
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

private:
    enum Direction { Up = -1, Down = 1 };

    void move(Direction direction);
    QString chooseDirectory(const QString &start);

    QListWidget *mList = nullptr;
    QPushButton *mEditButton = nullptr;
    QPushButton *mDuplicateButton = nullptr;
    QPushButton *mRemoveButton = nullptr;
    QPushButton *mUpButton = nullptr;
    QPushButton *mDownButton = nullptr;
};
