#pragma once

#include "common/utils/indexentry.h"
#include "debugger/session/action.h"

#include <QDialog>
#include <QVector>

class Position;
class ProjectFilesIndex;
class QDialogButtonBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class FindFileOrFunction;

// The question "where is this function?" sent to the debugger for the
// dialog; the busy cursor shows while it is outstanding. Owned by the
// debugging session.
class FindFileOrFunctionAction : public Action
{
public:
    explicit FindFileOrFunctionAction(FindFileOrFunction *dialog);
    ~FindFileOrFunctionAction() override;
    void execute(Command *command, Response *response) override;

private:
    friend class FindFileOrFunction;
    FindFileOrFunction *mDialog;
};

// "Find Files Or Functions": looks a text up as a file or symbol in the
// index while the debugger is asked where a function of that name lies,
// lists the matches and jumps at once when they leave no doubt.
//
// Hidden columns of a row: 3 the line, 4 the file's debugger path.
class FindFileOrFunction : public QDialog
{
    Q_OBJECT

public:
    FindFileOrFunction(ProjectFilesIndex *index, QWidget *parent);
    ~FindFileOrFunction() override;

    void finishSearch(const Position &position);
    int populate(const QVector<IndexEntry> &entries);
    QString searchText() const { return mSearchText; }
    bool isWaiting() const { return mPending != nullptr; }
    QTreeWidget *treeWidget() const { return mTreeWidget; }
    QLabel *statusLabel() const { return mLabel; }
    QLabel *indexingLabel() const { return mIndexingInProgressLabel; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }

signals:
    void requestJumpTo(const QString &path, int line);
    void launchAssistant(const QString &page);

public slots:
    void search();
    void setSearchText(const QString &text);
    void setIndexingInProgressWarning(bool indexing);
    void itemActivated(QTreeWidgetItem *item, int column);
    void helpPushButton_clicked();
    void showPushButton_clicked();

private:
    friend class FindFileOrFunctionAction;
    // The session deletes the action; it tells the dialog first.
    void actionGone(FindFileOrFunctionAction *action);

    ProjectFilesIndex *mIndex;
    QString mSearchText;
    FindFileOrFunctionAction *mPending = nullptr;
    QLabel *mLabel;
    QTreeWidget *mTreeWidget;
    QLabel *mIndexingInProgressLabel;
    QDialogButtonBox *mButtonBox;
};
