/*
 * Shows the prompt and prints the typed line once the user accepts. The exit status starts at 1
 * and only okSlot() changes it, so Cancel and closing the window both leave 1.
 */
#include "passprompt/askpassqt.h"

#include "ui_askpassqt.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

AskPassQt::AskPassQt(const QString &prompt, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::AskPassQt>())
{
    m_ui->setupUi(this);
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &AskPassQt::okSlot);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QWidget::close);

    // The prompt may come from the server: shown as plain text (the form's
    // text format) so that markup in it cannot hide or restyle what is asked.
    if (!prompt.isNull())
        m_ui->tlText->setText(prompt);
    // The match is case-sensitive: "(yes/no/[fingerprint])" shows the typing, "(YES/NO)" does not.
    if (prompt.contains(QLatin1String("yes/no")))
        m_ui->lePasswd->setEchoMode(QLineEdit::Normal);
}

AskPassQt::~AskPassQt() = default;

void AskPassQt::quitWithStatus()
{
    // This does not return to the event loop, so the code after exec() in main() is not reached
    // from here.
    std::exit(m_exitStatus);
}

void AskPassQt::okSlot()
{
    QByteArray answer = m_ui->lePasswd->text().toLocal8Bit();
    answer.append('\n');
    std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    std::fflush(stdout);
    // Set before close(), which can lead to quitWithStatus() reading it.
    m_exitStatus = 0;
    close();
}

// setupUi() connects this slot by its name, so it has to match the object name "buttons".
void AskPassQt::on_buttons_helpRequested()
{
    QMessageBox::information(
        this, tr("Help"),
        tr("This window shows prompts from OpenSSH when connecting to a remote system."),
        QMessageBox::Ok);
}

void AskPassQt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
