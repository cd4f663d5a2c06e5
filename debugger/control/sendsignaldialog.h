#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;
class VProcessGroup;

// Asks which Unix signal to send, and whether to the debugged processes or
// to their back-end debuggers. It only collects the choice: the opener sends.
class SendSignalDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    SendSignalDialog(QWidget *parent, VProcessGroup *group);
    ~SendSignalDialog() override;

    // The number of the chosen item, or the spin box's value for "Other".
    int getSignal() const;
    // "process" or "debugger".
    QString getTarget() const { return target; }

signals:
    void launchAssistant(QString page);

public slots:
    void on_signalCombo_currentIndexChanged(int index);
    void on_sendToProcessesButton_clicked();
    void on_sendToDebuggersButton_clicked();
    void on_cancelButton_clicked();
    void on_helpPushButton_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUi();
    void labelTarget(VProcessGroup *group);
    void fillSignals();

    QString target = QStringLiteral("process");
    QComboBox *signalCombo = nullptr;
    QSpinBox *signalSpin = nullptr;
    QLabel *groupLabel = nullptr;
    QPushButton *helpPushButton = nullptr;
    QPushButton *sendToDebuggersButton = nullptr;
    QPushButton *sendToProcessesButton = nullptr;
    QPushButton *cancelButton = nullptr;
};
