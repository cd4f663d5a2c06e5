#pragma once

#include <QDialog>

class QLabel;
class QSpinBox;

// For which program, on how many nodes, processes and cores the profile's
// data is shown; the user picks the cores per process, and the advice says
// from the recorded and the apparently configured cores whether that choice
// may need changing. Filled by its owner, run once, read and deleted.
class ProcessesAndCoresDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProcessesAndCoresDialog(QWidget *parent = nullptr);
    ~ProcessesAndCoresDialog() override;

    void setTarget(const QString &path);
    // Refreshes the process row only: the cores per process come later.
    void setNumProcesses(qint64 count);
    // 0 or less: a profile too old to have recorded it.
    void setNumNodes(int count);
    // Raises the maximum first when it is below the value.
    void setCoresPerProcess(int cores);
    void setMaxCoresPerProcess(int maximum);
    // Takes effect at the next advice refresh.
    void setAverageCoresPerProcess(double average);
    void setGuessedCoresPerProcess(int guess);
    void setMaxCoresPerNode(int logical, int physical);
    int getCoresPerProcess() const;

signals:
    void launchAssistant(const QString &file);

public slots:
    void updateNumTotalCores();
    void helpPushButton_clicked();

private:
    void updateAdviceText();

    QLabel *mTextHeaderAndTarget = nullptr;
    QLabel *mTextNodesValue = nullptr;
    QLabel *mTextNodesLabel = nullptr;
    QLabel *mTextProcessesValue = nullptr;
    QLabel *mTextProcessesLabel = nullptr;
    QLabel *mTextCoresValue = nullptr;
    QLabel *mTextCoresLabel = nullptr;
    QLabel *mTextCoresPerProcessLabel = nullptr;
    QLabel *mTextGuess = nullptr;
    QSpinBox *mSpinCoresPerProc = nullptr;

    qint64 mNumProcesses = 1;
    int mMaxCoresPerProcess = 1;
    int mGuessedCoresPerProcess = 1;
    double mAverageCoresPerProcess = 1.0;
    int mLogicalCoresPerNode = 0;
    int mPhysicalCoresPerNode = 0;
};
