#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QCheckBox;

// One process in the visualisation window's legend: a check box with a
// swatch of the process's colour that shows or hides its surfaces.
class LegendItem : public QWidget
{
    Q_OBJECT

public:
    LegendItem(QWidget *parent, int pid, const QColor &colour);

    QString getText() const { return m_text; }
    int getPid() const { return m_pid; }
    QCheckBox *checkBox() const { return m_checkBox; }

signals:
    void clicked(int pid, bool checked);

public slots:
    void setChecked(bool c);
    void toggled(bool b);

private:
    QCheckBox *m_checkBox;
    int m_pid;
    QString m_text;
};
