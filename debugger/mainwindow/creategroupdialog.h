#pragma once

#include "common/utils/compactset.h"
#include "common/widgets/fixedheightdialog.h"

#include <QString>
#include <QValidator>

#include <memory>

namespace Ui {
class CreateGroupDialog;
}

// Keeps process group names unique: a name is acceptable while no group
// but the one being edited carries exactly that name (case-sensitive). A
// taken name is only intermediate, never invalid, so the user may type
// through it; fix-up numbers it until it is free.
class GroupNameValidator : public QValidator
{
public:
    explicit GroupNameValidator(QObject *parent = nullptr)
        : QValidator(parent)
    {
    }

    // The name of the group being edited, which stays acceptable; empty
    // while a new group is made.
    void setEditedName(const QString &name) { mEditedName = name; }
    QString editedName() const { return mEditedName; }

    bool isFree(const QString &name) const;

    State validate(QString &input, int &pos) const override;
    // A taken name N becomes "N 2", or "N 3" and so on, the first one free.
    void fixup(QString &input) const override;

private:
    QString mEditedName;
};

// The modal dialog in which the user names a new process group and picks
// its ranks, or changes an existing group's ranks. It creates nothing: the
// caller reads getRanksSelected() and getGroupName() once it was accepted.
class CreateGroupDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    CreateGroupDialog(QWidget *parent, const QString &proposedName);
    ~CreateGroupDialog() override;

    // The ranks to show, limited to the valid ranks.
    void setRanks(const CompactSet<int> &ranks, const CompactSet<int> &validRanks);
    // The new group is a subgroup of the named one.
    void setFromText(const QString &groupName);
    // The dialog changes the named group, whose own name stays acceptable.
    void setEditing(const QString &oldName);

    // Empty when the rank text does not parse.
    CompactSet<int> getRanksSelected() const;
    // Empty when the name is taken.
    QString getGroupName() const;

signals:
    void launchAssistant(QString page);

public slots:
    void checkRanksValid();
    void on_mAcceptButton_clicked();
    void on_mCancelButton_clicked();
    void on_pushButton_clicked();

private:
    std::unique_ptr<Ui::CreateGroupDialog> ui;
};
