#include "sendsignaldialog.h"

#include "debugger/session/vprocessgroup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

struct NamedSignal
{
    const char *name;
    int number;
};

// The Linux numbers, which the back ends report for every target this
// debugger runs on.
const NamedSignal namedSignals[] = {
    {"SIGHUP", 1},   {"SIGINT", 2},    {"SIGQUIT", 3},  {"SIGILL", 4},   {"SIGTRAP", 5},
    {"SIGABRT", 6},  {"SIGBUS", 7},    {"SIGFPE", 8},   {"SIGKILL", 9},  {"SIGUSR1", 10},
    {"SIGSEGV", 11}, {"SIGUSR2", 12},  {"SIGPIPE", 13}, {"SIGALRM", 14}, {"SIGTERM", 15},
    {"SIGCHLD", 17}, {"SIGCONT", 18},  {"SIGSTOP", 19}, {"SIGTSTP", 20}, {"SIGTTIN", 21},
    {"SIGTTOU", 22}, {"SIGURG", 23},   {"SIGXCPU", 24}, {"SIGXFSZ", 25}, {"SIGVTALRM", 26},
    {"SIGPROF", 27}, {"SIGWINCH", 28}, {"SIGIO", 29},   {"SIGPWR", 30},  {"SIGSYS", 31},
};

const char defaultTarget[] = "target";

} // namespace

SendSignalDialog::SendSignalDialog(QWidget *parent, VProcessGroup *group)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SendSignalDialog"));
    setWindowTitle(group ? tr("Send Signal to %1").arg(group->getName()) : tr("Send Signal"));
    setModal(true);

    mSignal = new QComboBox(this);
    mSignal->setObjectName(QStringLiteral("signal"));
    mSignal->setEditable(true);
    for (const NamedSignal &named : namedSignals)
        mSignal->addItem(QStringLiteral("%1 (%2)").arg(QLatin1String(named.name)).arg(named.number),
                         named.number);
    mSignal->setCurrentIndex(mSignal->findData(15));

    mTarget = new QComboBox(this);
    mTarget->setObjectName(QStringLiteral("target"));
    mTarget->setEditable(true);
    mTarget->addItem(QLatin1String(defaultTarget));

    auto *form = new QFormLayout;
    form->addRow(tr("&Signal:"), mSignal);
    form->addRow(tr("&Target:"), mTarget);

    auto *buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Send"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { emit launchAssistant(QStringLiteral("send-signal")); });
    // Nothing to send until the text names a signal.
    connect(mSignal, &QComboBox::currentTextChanged, this, [this, buttons](const QString &text) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(signalNumber(text) > 0);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

SendSignalDialog::~SendSignalDialog() = default;

int SendSignalDialog::getSignal() const
{
    return signalNumber(mSignal->currentText());
}

QString SendSignalDialog::getTarget() const
{
    const QString target = mTarget->currentText().trimmed();
    return target.isEmpty() ? QLatin1String(defaultTarget) : target;
}

int SendSignalDialog::signalNumber(const QString &text)
{
    static const QRegularExpression form(
            QStringLiteral("^\\s*(?:(?:SIG)?([A-Za-z0-9]+))?\\s*(?:\\(\\s*(\\d+)\\s*\\))?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return 0;
    if (!match.captured(2).isEmpty()) {
        bool ok = false;
        const int number = match.captured(2).toInt(&ok);
        return ok && number > 0 && number < 65 ? number : 0;
    }
    const QString word = match.captured(1);
    bool ok = false;
    const int number = word.toInt(&ok);
    if (ok)
        return number > 0 && number < 65 ? number : 0;
    const QString name = QStringLiteral("SIG") + word.toUpper();
    for (const NamedSignal &named : namedSignals)
        if (name == QLatin1String(named.name))
            return named.number;
    return 0;
}
