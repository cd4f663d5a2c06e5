#pragma once

#include "common/dialogs/sessiondialogforms.h"
#include "common/dialogs/sessionquestions.h"

#include <QDialog>
#include <QStringList>

// "Open Core Files": one executable and one or more core files, all on the
// portal host. Checks that the cores exist and are not older than the
// executable, then hands both on through openCores. Shown, not exec'd, and
// kept for the life of the main window.
class CoreDialog : public QDialog, public Ui::MultipleCoreDialog
{
    Q_OBJECT

public:
    explicit CoreDialog(QWidget *parent = nullptr);
    ~CoreDialog() override;

    void setAppName(const QString &name);
    void setCoreNames(const QStringList &names);
    void addCoreNames(const QStringList &names);
    // True when every core exists and is not older than the executable, or
    // when the user chose to use them anyway.
    bool checkCores(const QStringList &coreFiles);
    // Advisory: warns about an executable that cannot be started.
    void checkParams();
    void setRunning(bool running);

    SessionQuestions &questions() { return mQuestions; }

public slots:
    void selectCores();
    void selectApplication();
    void deleteItems();
    void appChanged(const QString &text);
    void selectionChanged();
    void accept() override;
    void on_buttonBox_helpRequested();

signals:
    void openCores(const QString &executable, const QStringList &cores);
    void launchAssistant(const QString &page);
    void showing();
    void hiding();

protected:
    bool event(QEvent *event) override;

private:
    QStringList coreNames() const;
    void setOkFromList();
    void warn(const QString &text);
    QString directoryOf(const QString &path) const;

    SessionQuestions mQuestions;
};
