#pragma once

#include "common/utils/language.h"
#include "common/widgets/fixedheightdialog.h"
#include "debugger/session/actorbase.h"

#include <QString>

class ElidedLabel;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Ui {

// The widget tree of the type and language dialog, with its object names,
// texts, shortcut and buddies; retranslateUi sets the texts again after a
// language change.
class EditTypeDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *vboxLayout = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *textLabel1 = nullptr;
    ElidedLabel *variableTextLabel = nullptr;
    QLabel *textLabel2 = nullptr;
    QLabel *oldTypeTextLabel = nullptr;
    QLabel *textLabel3 = nullptr;
    QLineEdit *newTypeLineEdit = nullptr;
    QPushButton *resetPushButton = nullptr;
    QLabel *textLabel1_2 = nullptr;
    QHBoxLayout *languageLayout = nullptr;
    QComboBox *languageComboBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

} // namespace Ui

// Changes the type through which a variable is shown and, for a top-level
// row, the language in which it is evaluated. The opener fills it, asks the
// back end for the type the debugger reports through an action registered
// with this dialog (so destroying the dialog cancels it) and reads
// newTypeName() and getLanguage() once the dialog was accepted.
//
// Fortran declares array bounds after the name ("integer x(10)"), so in
// Fortran mode types are shown in that form and taken back from it.
class EditTypeDialog : public FixedHeightDialog, public Ui::EditTypeDialog, public ActorBase
{
    Q_OBJECT

public:
    EditTypeDialog(QWidget *parent, const char *name);
    ~EditTypeDialog() override;

    // Set first: the other setters read the name back from the form.
    void setVariableName(const QString &name);
    // Whether the row is an expression rather than a variable.
    void setExpression(bool expression);
    // Only a top-level row takes a language.
    void setTopLevelItem(bool topLevel);
    virtual void setFortranMode(bool fortran);
    bool fortranMode() const { return mFortranMode; }

    // A language the box does not offer (Python, Unknown) changes nothing.
    void setLanguage(LanguageTag language);
    LanguageTag getLanguage() const;

    // The row's current type override; empty when it has none.
    void setNewTypeName(const QString &type);
    // The type the debugger reports for the expression.
    void setOldTypeName(const QString &type);
    // Null when the field still shows the reported type (no override).
    QString newTypeName() const;

    // In Fortran mode: "real(kind=8)" of x becomes "real x(kind=8)", and
    // "integer" of n "integer n". Unchanged otherwise.
    virtual QString mungeFortranType(const QString &type, const QString &name);
    // In Fortran mode: the first whole-word match of the name is removed,
    // and nothing else (the space before it stays).
    virtual QString unmungeFortranType(const QString &text, const QString &name);

signals:
    void launchAssistant(QString helpPage);

public slots:
    // Back to the reported type and the automatic language.
    void reset();
    void newTypeNameChanged();
    void on_buttonBox_helpRequested();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupLanguageComboBox();
    // At least as wide as the size hint; the height is the base class's.
    void widenToHint();
    bool modified() const;
    QString variableName() const;

    bool mFortranMode = false;
    // The entry setLanguage or reset selected last.
    int mLanguageIndex = 0;
    // The field's text just after setNewTypeName.
    QString mNewTypeBaseline;
    // The reported type as shown.
    QString mOldTypeName;
};
