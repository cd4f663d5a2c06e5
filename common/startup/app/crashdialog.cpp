#include "common/startup/app/crashdialog.h"

#include "debugger/logbook/boxes/offlineboxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

CrashDialog::CrashDialog(const QString &toolName, int signalNumber, QWidget *parent)
    : m_box(new QMessageBox(parent))
{
    m_box->setIcon(QMessageBox::Critical);
    m_box->setWindowTitle(tr("Crash"));
    m_box->setText(crashText(toolName, signalDescription(signalNumber)));
    m_restartButton = m_box->addButton(tr("&Restart"), QMessageBox::DestructiveRole);
    QPushButton *exit = m_box->addButton(tr("E&xit"), QMessageBox::RejectRole);
    m_exitButton = exit;
    m_box->setDefaultButton(exit);
    m_box->setEscapeButton(exit);
    connect(m_box.get(), &QMessageBox::finished, this, &CrashDialog::boxFinished);
}

CrashDialog::~CrashDialog() = default;

QString CrashDialog::crashText(const QString &toolName, const QString &signalDescription)
{
    // The full text goes on with "You can try to continue but %1 may not
    // function correctly."; without a way to continue only its first line
    // is shown.
    return tr("We're sorry - something has gone wrong with %1: %2\n"
              "You can try to continue but %1 may not function correctly.")
        .arg(toolName, signalDescription)
        .section(QLatin1Char('\n'), 0, 0);
}

QString CrashDialog::signalDescription(int signalNumber)
{
    const char *description = ::strsignal(signalNumber);
    return description ? QString::fromLocal8Bit(description) : QString::number(signalNumber);
}

QMessageBox *CrashDialog::box() const
{
    return m_box.get();
}

QAbstractButton *CrashDialog::restartButton() const
{
    return m_restartButton;
}

QAbstractButton *CrashDialog::exitButton() const
{
    return m_exitButton;
}

void CrashDialog::open()
{
    // A run without a user closes the box unanswered, which counts as Exit:
    // nobody is there to want the program back.
    OfflineBoxes::answer(m_box.get(), 1, 500);
    m_box->open();
}

void CrashDialog::boxFinished()
{
    if (m_answered)
        return;
    m_answered = true;
    const bool restart = m_restartButton && m_box->clickedButton() == m_restartButton;
    emit answered(restart ? Restart : Exit);
}
