#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The build command and its working directory, set by the user.
class BuildConfigDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit BuildConfigDialog(QWidget *parent);

    BuildConfigDialog *setBuildCommand(const QString &command);
    BuildConfigDialog *setWorkingDir(const QString &directory);
    QString buildCommand() const;
    QString workingDir() const;

    // A file chosen as the command: named so that "sh -c" in the working
    // directory runs it; an empty working directory becomes the file's.
    void applyChosenCommandFile(const QString &file);
    // The text as one shell word.
    static QString shellQuoted(const QString &text);

signals:
    void requestBuildConfiguration(const QString &command, const QString &workingDir);

public slots:
    void openCommandFileDialog();
    void openWorkingDirFileDialog();
    void onApplyClicked();
    void onCancelClicked();

private:
    QLineEdit *m_buildCommand;
    QLineEdit *m_workingDir;
    QToolButton *m_commandButton;
    QToolButton *m_workingDirButton;
    QLabel *m_errorMessage;
    QPushButton *m_applyButton;
    QPushButton *m_cancelButton;
};
