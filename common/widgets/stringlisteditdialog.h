#pragma once

#include <QDialog>
#include <QListView>
#include <QStringList>

#include <memory>

class QDialogButtonBox;
class QPushButton;
class QStringListModel;

namespace Ui {
// A list view that drops an entry left empty after editing.
class StringListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected slots:
    void commitData(QWidget *editor) override;
};

class StringListEditDialog;
} // namespace Ui

// Edits a list of strings: one entry per row, add, remove and clear, Ok and
// Cancel. The caller reads stringList() once the dialog was accepted.
class StringListEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StringListEditDialog(const QStringList &list, QWidget *parent = nullptr);
    ~StringListEditDialog() override;

    QStringList stringList() const;
    void setStringList(const QStringList &list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_addPushButton_clicked();
    void on_removePushButton_clicked();
    void on_clearPushButton_clicked();
    void selectionChanged();
    void rowsInsertedOrRemoved();

private:
    std::unique_ptr<Ui::StringListEditDialog> ui;
    QStringListModel *model;
};
