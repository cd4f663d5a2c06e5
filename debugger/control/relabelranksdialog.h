#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// Asks, when a session whose ranks had been relabelled starts again, whether
// to relabel the new ranks with the saved expression, open the cross-process
// comparison to relabel them by hand, or leave them. It only collects the
// choice: the main window acts on it.
class RelabelRanksDialog : public QDialog
{
    Q_OBJECT

public:
    // What the user chose; closing the dialog any other way leaves Leave.
    enum Choice { Leave = 0, Relabel = 1, OpenComparison = 2 };

    RelabelRanksDialog(const QString &expression, QWidget *parent);
    ~RelabelRanksDialog() override;

    QString expression() const { return mExpression; }
    // The choice (0, 1 or 2); hides QDialog::result on purpose.
    int result() const { return mChoice; }

signals:
    void launchAssistant(QString page);

public slots:
    void on_autoPushButton_clicked();
    void on_cpcPushButton_clicked();
    void on_ignorePushButton_clicked();
    void on_helpPushButton_clicked();

private:
    void setupUi();
    void choose(Choice choice);

    QString mExpression;
    int mChoice = Leave;
    QLabel *label = nullptr;
    QPushButton *helpPushButton = nullptr;
    QPushButton *autoPushButton = nullptr;
    QPushButton *cpcPushButton = nullptr;
    QPushButton *ignorePushButton = nullptr;
};
