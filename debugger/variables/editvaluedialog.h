#pragma once

#include "common/widgets/fixedheightdialog.h"

#include <QString>

#include <memory>

class VProcess;

namespace Ui {
class EditValue;
}

// Sets a new value of a variable in the debugged program: in one process,
// or in every process of a process group ("All"). OK pauses what must be
// paused (the user is asked), sends the value and closes; valueSet tells
// the opener whether a value went out. The answer is not awaited.
class EditValueDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit EditValueDialog(QWidget *parent);
    ~EditValueDialog() override;

    void setExpression(const QString &expression);
    QString expression() const { return mExpression; }
    // With sanitise, the decorations the debugger prints after a value (a
    // quoted character or string, a text in angle brackets) are cut off.
    void setValue(const QString &value, bool sanitise);
    QString editedValue() const;

    // False until okClicked sent a new value.
    bool valueSet = false;

signals:
    void launchAssistant(QString helpPage);

public slots:
    void okClicked();
    // The spin box offers the members of the group at that index.
    void on_processGroupsComboBox_activated(int index);
    void on_buttonBox_helpRequested();

private:
    void applyNomenclature();
    // The expression as the back end takes it: language tags become one
    // leading "$".
    QString expressionToSend() const;
    bool setInGroup(const QString &expression, const QString &value);
    bool setInProcess(const QString &expression, const QString &value);
    void showNotSet(const QString &reason);

    std::unique_ptr<Ui::EditValue> ui;
    QString mExpression;
};
