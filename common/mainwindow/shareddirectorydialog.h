/*
 * Declares a dialog that is filled through setError and setSharedDirectory before it is shown and
 * read through getSharedDirectory once accepted. Its widgets are children of the dialog and are
 * deleted with it, so the raw pointers below own nothing.
 */
#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// Asks for a directory mounted at the same place on every node of a job,
// or lets the user say there is none.
class SharedDirectoryDialog : public QDialog
{
    Q_OBJECT
public:
    SharedDirectoryDialog(QWidget *parent = nullptr, const char *name = nullptr,
                          bool modal = false, Qt::WindowFlags flags = {});
    ~SharedDirectoryDialog() override;

    void setError(const QString &error);
    void setSharedDirectory(const QString &directory);
    QString getSharedDirectory() const;

signals:
    // Asks the receiver to open the given help page; the dialog stays open meanwhile.
    void launchAssistant(const QString &page);

public slots:
    void pushButton5_clicked();
    void lineEdit1_textChanged(const QString &text);
    void pushButton4_clicked();
    void on_pushButton_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QVBoxLayout *vboxLayout = nullptr;
    QLabel *textLabel1 = nullptr;
    QHBoxLayout *hboxLayout = nullptr;
    QLineEdit *lineEdit1 = nullptr;
    QPushButton *pushButton5 = nullptr;
    QHBoxLayout *hboxLayout1 = nullptr;
    QPushButton *pushButton = nullptr;
    QPushButton *pushButton4 = nullptr;
    QSpacerItem *spacer = nullptr;
    QPushButton *buttonOk = nullptr;
    QPushButton *buttonCancel = nullptr;
    // Null until setError is first called, which is how retranslateUi tells the plain prompt from
    // the one with an error.
    QString mError;
};
