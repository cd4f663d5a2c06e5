#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

// Names the two profile files to compare, a baseline and a current one; it
// only collects the paths. OK is off while both name the same file.
class CompareProfilesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CompareProfilesDialog(QWidget *parent = nullptr);
    ~CompareProfilesDialog() override;

    QString getBaselineProfile() const;
    QString getCurrentProfile() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void on_buttonBox_helpRequested();
    void updateAcceptStatus();
    // A cancelled chooser empties the field.
    void selectBaselineProfile();
    void selectCurrentProfile();

private:
    QString selectProfile();

    QLineEdit *mBaselineProfileLineEdit = nullptr;
    QLineEdit *mCurrentProfileLineEdit = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
};
