/*
 * Builds the commit dialog by hand, with a status view, a message box and two buttons, and records
 * what the user decides. A decision is stored in m_userChoice and then announced through
 * userChoiceMade. Neither button slot closes the dialog, so hiding it is up to the receiver of
 * that signal. The text change slot keeps the commit button in step with the message.
 */
#include "common/vcs/ui/commitdialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The form's texts keep the form's own translation context.
QString formText(const char *text)
{
    // A text without a translation comes back unchanged.
    return QCoreApplication::translate("CommitDialog", text);
}

} // namespace

CommitDialog::CommitDialog(const QString &statusText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CommitDialog"));
    resize(400, 300);
    setWindowTitle(formText("Commit Changes"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *statusLabel = new QLabel(formText("Modified Files:"), this);
    statusLabel->setObjectName(QStringLiteral("label"));
    m_status = new QTextBrowser(this);
    m_status->setObjectName(QStringLiteral("mStatusTextBrowser"));
    m_status->setReadOnly(true);
    // The status is the back end's plain text, not markup.
    m_status->setPlainText(statusText);
    statusLabel->setBuddy(m_status);

    auto *messageLabel = new QLabel(formText("&Commit Message:"), this);
    messageLabel->setObjectName(QStringLiteral("label_2"));
    m_messageEdit = new QPlainTextEdit(this);
    m_messageEdit->setObjectName(QStringLiteral("mCommitMessageTextEdit"));
    // The ampersand makes C the label's mnemonic, and the buddy is the widget that gets the focus
    // when it is used.
    messageLabel->setBuddy(m_messageEdit);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    // Added before the buttons, the expanding spacer pushes both of them to the right edge.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_commitButton = new QPushButton(formText("Commit"), this);
    m_commitButton->setObjectName(QStringLiteral("mCommitButton"));
    m_commitButton->setDefault(true);
    m_cancelButton = new QPushButton(formText("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("mCancelButton"));
    buttons->addWidget(m_commitButton);
    buttons->addWidget(m_cancelButton);

    layout->addWidget(statusLabel);
    layout->addWidget(m_status);
    layout->addWidget(messageLabel);
    layout->addWidget(m_messageEdit);
    layout->addLayout(buttons);

    // textChanged does not fire for the initially empty box, so the starting state is set by hand.
    m_commitButton->setEnabled(false);
    connect(m_commitButton, &QPushButton::clicked, this, &CommitDialog::onCommitButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &CommitDialog::onCancelButtonClicked);
    // Escape and closing the window end in rejected without a click, and they have to count as a
    // cancel too.
    connect(this, &QDialog::rejected, this, &CommitDialog::onCancelButtonClicked);
    connect(m_messageEdit, &QPlainTextEdit::textChanged, this,
            &CommitDialog::onCommitMessageTextEditTextChanged);
    m_messageEdit->setFocus();
}

CommitDialog::~CommitDialog() = default;

void CommitDialog::onCommitButtonClicked()
{
    // Stored before the signal goes out, because a receiver may read commitMessage() straight from
    // its slot.
    m_commitMessage = m_messageEdit->toPlainText();
    m_userChoice = Commit;
    emit userChoiceMade();
}

void CommitDialog::onCancelButtonClicked()
{
    m_userChoice = Cancel;
    emit userChoiceMade();
}

void CommitDialog::onCommitMessageTextEditTextChanged()
{
    // Only a message of no characters blocks the commit; a single space already enables the
    // button.
    m_commitButton->setEnabled(!m_messageEdit->toPlainText().isEmpty());
}
