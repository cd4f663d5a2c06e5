#pragma once

#include "common/mainwindow/viewerdata.h"

#include <QColor>
#include <QDockWidget>
#include <QString>
#include <QTimer>

class ElidedLabel;
class ProcessSpinBox;
class QComboBox;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class RawOutputResponse;

// The dock in which the user types a command in the back-end debugger's own
// language and sends it, unchanged, to the debuggers of the processes in
// focus; it then shows what each process's debugger answered, one process
// at a time. Answers are kept per rank until clear(); a burst of them
// brings the process choice and the shown output up to date once, a short
// while after the last. The dock's contents are built when it is first
// shown or first used (buildContents()).
class KIVRawCommand : public QDockWidget
{
    Q_OBJECT

public:
    explicit KIVRawCommand(QWidget *parent = nullptr);
    ~KIVRawCommand() override;

    // The colours of the command's echo and of the error channel's lines.
    static QColor echoColour() { return QColor(90, 120, 145); }
    static QColor errorColour() { return QColor(176, 64, 64); }
    // How long after the last answer the shown output is brought up to date.
    static constexpr int UpdateDelayMs = 200;

public slots:
    void commandOutput(RawOutputResponse *outputResponse);
    void setCommandText(const QString &processOrGroupName = QString(),
                        const QString &command = QString());
    void displayOutput(int rank);
    void disable();
    void setCommand(const QString &cmd);
    void sendCommand();
    void clear();
    QString getOutput();
    void selectCurrentProcess();
    void updateOutputSelect();
    void showOutputContextMenu(const QPoint &p);
    // Builds the command row, the process choice and the output, once.
    void buildContents();

private:
    QComboBox *mCommandBox = nullptr;
    QPlainTextEdit *mOutputText = nullptr;
    QPushButton *mSendButton = nullptr;
    ElidedLabel *mCommandLabel = nullptr;
    ProcessSpinBox *mProcessSpinBox = nullptr;
    QWidget *mProcessRow = nullptr;
    QString mLastCommand;
    ViewerData mOutput;
    QTimer mUpdateTimer;
};
