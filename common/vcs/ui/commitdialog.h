#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// Shows the repository's status and takes the commit message. Modal, but
// shown without a nested event loop: the choice arrives as userChoiceMade.
class CommitDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { Commit = 0, Cancel = 1 };

    CommitDialog(const QString &statusText, QWidget *parent);
    ~CommitDialog() override;

    int userChoice() const { return m_userChoice; }
    const QString &commitMessage() const { return m_commitMessage; }

signals:
    void userChoiceMade();

public slots:
    void onCommitButtonClicked();
    void onCancelButtonClicked();
    void onCommitMessageTextEditTextChanged();

private:
    int m_userChoice = Cancel;
    QString m_commitMessage;
    QTextBrowser *m_status;
    QPlainTextEdit *m_messageEdit;
    QPushButton *m_commitButton;
    QPushButton *m_cancelButton;
};
