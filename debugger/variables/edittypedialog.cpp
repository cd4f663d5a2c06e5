/*
 * Lets the user override the type of a variable and choose its language. The type setters pass a
 * type through mungeFortranType() before showing it and newTypeName() takes the name out again, so
 * the name and the Fortran mode must be set before a type. Two stored texts answer different
 * questions: mOldTypeName tells whether the field still holds the reported type, mNewTypeBaseline
 * whether it differs from what setNewTypeName() put there. The reported type may come before or
 * after the override, as setOldTypeName() fills only an empty field.
 */
#include "edittypedialog.h"

#include "common/utils/htmlutil.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fittinglineedit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char HelpPage[] = "kiv/variables_and_data/viewing_array_data.html#view-array-data";

// The languages a row can be set to; Python and Unknown are not offered.
const LanguageTag OfferedLanguages[] = {LanguageAuto, LanguageC, LanguageCxx, LanguageFortran};

} // namespace

void Ui::EditTypeDialog::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("EditTypeDialog"));
    dialog->resize(392, 163);
    dialog->setMaximumSize(32767, 32767);
    dialog->setSizeGripEnabled(true);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    textLabel1 = new QLabel(dialog);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    gridLayout->addWidget(textLabel1, 0, 0);
    variableTextLabel = new ElidedLabel(dialog);
    variableTextLabel->setObjectName(QStringLiteral("variableTextLabel"));
    variableTextLabel->setWordWrap(true);
    // Names and types are code: "vector<int>" is no markup.
    variableTextLabel->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(variableTextLabel, 0, 1, 1, 2);

    textLabel2 = new QLabel(dialog);
    textLabel2->setObjectName(QStringLiteral("textLabel2"));
    gridLayout->addWidget(textLabel2, 1, 0);
    oldTypeTextLabel = new QLabel(dialog);
    oldTypeTextLabel->setObjectName(QStringLiteral("oldTypeTextLabel"));
    oldTypeTextLabel->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(oldTypeTextLabel, 1, 1, 1, 2);

    textLabel3 = new QLabel(dialog);
    textLabel3->setObjectName(QStringLiteral("textLabel3"));
    gridLayout->addWidget(textLabel3, 2, 0);
    // Wide enough for the type it holds, so that the dialog opens with it
    // whole.
    newTypeLineEdit = new FittingLineEdit(dialog);
    newTypeLineEdit->setObjectName(QStringLiteral("newTypeLineEdit"));
    gridLayout->addWidget(newTypeLineEdit, 2, 1);
    resetPushButton = new QPushButton(dialog);
    resetPushButton->setObjectName(QStringLiteral("resetPushButton"));
    resetPushButton->setEnabled(false);
    // Push buttons in a dialog are auto-default, so without this the Enter key could trigger Reset
    // instead of OK.
    resetPushButton->setAutoDefault(false);
    gridLayout->addWidget(resetPushButton, 2, 2);

    textLabel1_2 = new QLabel(dialog);
    textLabel1_2->setObjectName(QStringLiteral("textLabel1_2"));
    gridLayout->addWidget(textLabel1_2, 3, 0);
    languageLayout = new QHBoxLayout();
    languageLayout->setObjectName(QStringLiteral("languageLayout"));
    languageComboBox = new QComboBox(dialog);
    languageComboBox->setObjectName(QStringLiteral("languageComboBox"));
    languageLayout->addWidget(languageComboBox);
    // The expanding spacer takes the spare width, so the box keeps its natural size on the left.
    languageLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(languageLayout, 3, 1, 1, 2);
    vboxLayout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                  | QDialogButtonBox::Help);
    vboxLayout->addWidget(buttonBox);

    // The buddies let the Alt shortcuts of the labels reach the fields; both widgets of a pair
    // must exist by now.
    textLabel3->setBuddy(newTypeLineEdit);
    textLabel1_2->setBuddy(languageComboBox);
    QWidget::setTabOrder(newTypeLineEdit, resetPushButton);
    QWidget::setTabOrder(resetPushButton, languageComboBox);
    retranslateUi(dialog);
}

void Ui::EditTypeDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("EditTypeDialog", "Edit Type / Language"));
    textLabel1->setText(QCoreApplication::translate("EditTypeDialog", "Variable:"));
    textLabel2->setText(QCoreApplication::translate("EditTypeDialog", "Original Type:"));
    textLabel3->setText(QCoreApplication::translate("EditTypeDialog", "&New Type:"));
    resetPushButton->setText(QCoreApplication::translate("EditTypeDialog", "&Reset"));
    // Has to follow setText, which replaces the shortcut with the one taken from the ampersand in
    // the text.
    resetPushButton->setShortcut(
        QKeySequence(QCoreApplication::translate("EditTypeDialog", "Alt+R")));
    textLabel1_2->setText(QCoreApplication::translate("EditTypeDialog", "&Language:"));
}

EditTypeDialog::EditTypeDialog(QWidget *parent, const char *name)
    : FixedHeightDialog(parent)
{
    // A given name survives setupUi(), which sets "EditTypeDialog" only when the object name is
    // still empty.
    if (name)
        setObjectName(QLatin1String(name));
    setupUi(this);
    setupLanguageComboBox();
    newTypeLineEdit->setFocus();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected by hand: setupUi() does not call connectSlotsByName, so the slot's on_ name
    // connects nothing by itself.
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &EditTypeDialog::on_buttonBox_helpRequested);
    connect(resetPushButton, &QPushButton::clicked, this, &EditTypeDialog::reset);
    connect(newTypeLineEdit, &QLineEdit::textChanged, this, &EditTypeDialog::newTypeNameChanged);
}

EditTypeDialog::~EditTypeDialog()
{
    // A type answer still on its way must reach no deleted dialog.
    ActorBase::cancel();
}

QString EditTypeDialog::variableName() const
{
    return variableTextLabel->text();
}

void EditTypeDialog::setVariableName(const QString &name)
{
    variableTextLabel->setText(name);
    // The label can elide a long name, so the tooltip carries it whole.
    variableTextLabel->setToolTip(HtmlUtil::para(tr("Variable: %1").arg(name)));
}

void EditTypeDialog::setExpression(bool expression)
{
    textLabel1->setText(expression ? tr("Expression:") : tr("Variable:"));
}

void EditTypeDialog::setTopLevelItem(bool topLevel)
{
    // A disabled box still holds its entry, so getLanguage() goes on returning it for a nested
    // row.
    languageComboBox->setEnabled(topLevel);
    textLabel1_2->setEnabled(topLevel);
    const QString tip
        = topLevel ? QString() : tr("The language can only be set for top-level items in a view");
    languageComboBox->setToolTip(tip);
    textLabel1_2->setToolTip(tip);
}

void EditTypeDialog::setFortranMode(bool fortran)
{
    // Texts already shown are not converted; the mode takes effect in later calls.
    mFortranMode = fortran;
}

QString EditTypeDialog::mungeFortranType(const QString &type, const QString &name)
{
    if (!mFortranMode)
        return type;
    // The first opening bracket splits the type, provided the text also ends in a closing one. For
    // x, "integer(10)" becomes "integer" + " " + "x" + "(10)", while "integer (10)" already has
    // its space and gets no second one.
    const int bracket = type.indexOf(QLatin1Char('('));
    if (type.endsWith(QLatin1Char(')')) && bracket >= 0) {
        const QString head = type.left(bracket);
        const QString space = head.endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral(" ");
        return head + space + name + type.mid(bracket);
    }
    return type + QLatin1Char(' ') + name;
}

QString EditTypeDialog::unmungeFortranType(const QString &text, const QString &name)
{
    if (!mFortranMode)
        return text;
    // Matches the name as a whole word, with its special characters escaped. For n, "integer
    // n(10)" loses the n at position 8, not the one inside "integer", and leaves "integer (10)".
    // When the user has already deleted the name, the text comes back unchanged.
    const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(name)
                                  + QStringLiteral("\\b"));
    const QRegularExpressionMatch match = word.match(text);
    if (!match.hasMatch())
        return text;
    return QString(text).remove(match.capturedStart(), match.capturedLength());
}

void EditTypeDialog::setOldTypeName(const QString &type)
{
    const QString shown = mungeFortranType(type, variableName());
    oldTypeTextLabel->setText(shown);
    // An override, or text typed before the answer came, is left alone.
    if (newTypeLineEdit->text().isEmpty())
        newTypeLineEdit->setText(shown);
    mOldTypeName = shown;
    // The reported type often arrives after the dialog opened.
    if (isVisible())
        widenToHint();
}

void EditTypeDialog::setNewTypeName(const QString &type)
{
    // An empty type means no override: the field takes the reported type, or stays empty until
    // setOldTypeName() fills it. The label's text is already in Fortran form and must not get the
    // name a second time.
    newTypeLineEdit->setText(type.isEmpty() ? oldTypeTextLabel->text()
                                            : mungeFortranType(type, variableName()));
    mNewTypeBaseline = newTypeLineEdit->text();
}

QString EditTypeDialog::newTypeName() const
{
    const QString text = newTypeLineEdit->text();
    // Both texts are in the shown form, so they are compared before the name is taken out.
    if (text == mOldTypeName)
        return QString();
    // The cast is needed because unmungeFortranType() is not const. The implementation here
    // changes no member, and an overriding one must not either.
    return const_cast<EditTypeDialog *>(this)->unmungeFortranType(text, variableName());
}

bool EditTypeDialog::modified() const
{
    return newTypeLineEdit->text() != mNewTypeBaseline
        || mLanguageIndex != languageComboBox->currentIndex();
}

void EditTypeDialog::newTypeNameChanged()
{
    resetPushButton->setEnabled(modified());
}

void EditTypeDialog::widenToHint()
{
    // The field's hint has just grown: the inner grid forgets its cached
    // hint only when the layout is activated.
    if (layout())
        layout()->activate();
    // The dialog only grows: with a hint of 600 a width of 392 becomes 600, while a width of 700
    // stays.
    const int wanted = sizeHint().width();
    if (width() < wanted)
        resize(wanted, height());
}

void EditTypeDialog::showEvent(QShowEvent *event)
{
    // The form's initial size is too narrow for a long type in a large font.
    if (!event->spontaneous())
        widenToHint();
    // The base class comes last, so that it handles the event with the final width.
    FixedHeightDialog::showEvent(event);
}

void EditTypeDialog::reset()
{
    // The field now equals mOldTypeName, so newTypeName() returns null and accepting the dialog
    // means no override.
    newTypeLineEdit->setText(oldTypeTextLabel->text());
    setLanguage(LanguageAuto);
    mLanguageIndex = 0;
}

void EditTypeDialog::setupLanguageComboBox()
{
    // Emptied first because a language change fills the box again. The entries follow
    // OfferedLanguages, and reset() relies on LanguageAuto being entry 0.
    languageComboBox->clear();
    for (const LanguageTag language : OfferedLanguages)
        languageComboBox->addItem(Language::languageToDisplayText(language), int(language));
}

void EditTypeDialog::setLanguage(LanguageTag language)
{
    // Looks for the whole text, case included; a miss returns before the box or mLanguageIndex
    // changes.
    const int index = languageComboBox->findText(Language::languageToDisplayText(language),
                                                 Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    languageComboBox->setCurrentIndex(index);
    mLanguageIndex = index;
}

LanguageTag EditTypeDialog::getLanguage() const
{
    // The tag is derived from the shown text, which is why changeEvent() rebuilds the entries
    // after a language change.
    return Language::displayTextToLanguage(languageComboBox->currentText());
}

void EditTypeDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QLatin1String(HelpPage));
}

void EditTypeDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi(this);
        // The entries come back in the same order: keep the user's choice.
        const int current = languageComboBox->currentIndex();
        setupLanguageComboBox();
        // Refilling has left the box on entry 0. mLanguageIndex stays valid, since the order is
        // fixed.
        languageComboBox->setCurrentIndex(current);
    }
    FixedHeightDialog::changeEvent(event);
}
