#pragma once

#include <QDialog>
#include <QString>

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

signals:
    void launchAssistant(QString page);
    void compareAcrossProcesses(const QString &expression);

private:
    QLineEdit *mArrayExpression = nullptr;
    QPushButton *closeButton = nullptr;
};
