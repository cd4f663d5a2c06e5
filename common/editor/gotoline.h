#pragma once

#include "common/widgets/fixedheightdialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog that asks for a line number. Each window makes one and
// only hides it after every answer, so the field keeps the last text.
class GotoLine : public FixedHeightDialog
{
    Q_OBJECT

public:
    GotoLine(QWidget *parent, const char *name, const QString &caption, const QString &goText);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *goButton() const { return m_goButton; }

signals:
    void gotoLine(int line);

public slots:
    // A line above 0 replaces the field's text; the text is selected either way.
    void showAndRaise(int line);
    void showAndRaise() { showAndRaise(0); }
    void clear();

protected:
    void changeEvent(QEvent *event) override;
    // The refusal of a line number; a seam so that tests can hear it.
    virtual void beep();

private slots:
    virtual void goClicked();

private:
    void retranslateUi();

    const QString m_caption;
    const QString m_goText;
    QLabel *m_label;
    QLineEdit *m_lineEdit;
    QPushButton *m_goButton;
    QPushButton *m_cancelButton;
};
