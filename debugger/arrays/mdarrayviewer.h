#pragma once

#include <QDialog>
#include <QString>

class MDATable;
class QLineEdit;
class QPushButton;

// The window of the multi-dimensional array viewer. It owns no evaluation
// logic: its controller (MDArrayActor) makes it, shows it and closes it.
class MDArrayViewer : public QDialog
{
    Q_OBJECT

public:
    explicit MDArrayViewer(QWidget *parent);
    ~MDArrayViewer() override;

    void setExpressionText(const QString &text);
    QString expressionText() const;
    // The sparse table of the evaluated slice.
    MDATable *getDataTable() const { return mDataTable; }
    // Whether the table holds the data of the current evaluation.
    void setDataComplete(bool complete) { mDataComplete = complete; }
    bool isDataComplete() const { return mDataComplete; }

signals:
    void launchAssistant(QString page);
    void compareAcrossProcesses(const QString &expression);

private:
    QLineEdit *mArrayExpression = nullptr;
    QPushButton *closeButton = nullptr;
    MDATable *mDataTable = nullptr;
    bool mDataComplete = false;
};
