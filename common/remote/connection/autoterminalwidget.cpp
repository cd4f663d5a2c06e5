/*
 * Wraps a terminal view under a toggle button and opens it when its text asks the user something.
 * Each text change runs through a count of prompt words; a count above the highest seen so far is
 * announced with newPrompt and then shows the terminal. A one-shot timer can show it too, when an
 * owner asks for a delayed reveal. Button, prompt and timer end in the same show and hide slots,
 * which keep label, flag and signal in step.
 */
#include "common/remote/connection/autoterminalwidget.h"

#include "gui-util/terminalwidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct PromptWord
{
    const char *word;
    Qt::CaseSensitivity sensitivity;
};

// "PIN" in lower case is too common in ordinary output to count, and so is
// the site's one-time-password word, which its servers always capitalise.
constexpr PromptWord kPromptWords[] = {
    {"password", Qt::CaseInsensitive},   {"passcode", Qt::CaseInsensitive},
    {"passphrase", Qt::CaseInsensitive}, {"enter pass", Qt::CaseInsensitive},
    {"PIN", Qt::CaseSensitive},          {"token", Qt::CaseInsensitive},
    {"y/n", Qt::CaseInsensitive},        {"yes/no", Qt::CaseInsensitive},
    {"code:", Qt::CaseInsensitive},      {"login as", Qt::CaseInsensitive},
    {"Verification", Qt::CaseSensitive},
};

constexpr int kRevealDelayMs = 2000;

} // namespace

AutoTerminalWidget::AutoTerminalWidget(QWidget *parent)
    : QWidget(parent)
    , mToggleButton(new QPushButton(this))
    , mTerminalView(new TerminalWidget(this))
{
    mToggleButton->setAutoDefault(false);
    mToggleButton->setDefault(false);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(mToggleButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttonRow);
    layout->addWidget(mTerminalView);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    mRevealTimer.setSingleShot(true);
    mRevealTimer.setInterval(kRevealDelayMs);
    connect(&mRevealTimer, &QTimer::timeout, this, &AutoTerminalWidget::showTerminal);

    connect(mToggleButton, &QPushButton::clicked, this, &AutoTerminalWidget::toggleTerminal);
    connect(mTerminalView, &TerminalWidget::textChanged, this,
            &AutoTerminalWidget::checkForPasswordPrompt);
    connect(mTerminalView, &TerminalWidget::returnPressed, this,
            &AutoTerminalWidget::returnPressed);
    // Sets the button's text, the flag and the view's visibility together, so the pane starts in
    // one consistent state.
    hideTerminal();
}

AutoTerminalWidget::~AutoTerminalWidget() = default;

void AutoTerminalWidget::setTerminal(Terminal *terminal)
{
    mTerminalView->setTerminal(terminal);
}

void AutoTerminalWidget::reset()
{
    // Stopped first, or a reveal still pending would reopen the pane that is hidden next.
    mRevealTimer.stop();
    hideTerminal();
    mTerminalView->clear();
    mHighestPromptCount = 0;
}

void AutoTerminalWidget::stop()
{
    mRevealTimer.stop();
}

void AutoTerminalWidget::showTerminalLater()
{
    // Starting a running timer restarts it, so a second call puts the reveal off by another full
    // delay.
    mRevealTimer.start();
}

int AutoTerminalWidget::countPrompts(const QString &text)
{
    // Overlapping words count separately: "Enter passphrase" gives 2, for "passphrase" and "enter
    // pass". That does no harm, as callers only compare totals.
    int count = 0;
    for (const PromptWord &prompt : kPromptWords)
        count += text.count(QLatin1String(prompt.word), prompt.sensitivity);
    return count;
}

void AutoTerminalWidget::showTerminal()
{
    mTerminalView->show();
    mTerminalView->setFocus();
    mToggleButton->setText(tr("<< Hide Terminal"));
    mTerminalShown = true;
    emit visibilityChanged(true);
}

void AutoTerminalWidget::hideTerminal()
{
    mTerminalView->hide();
    mToggleButton->setText(tr("Show Terminal >>"));
    mTerminalShown = false;
    emit visibilityChanged(false);
}

void AutoTerminalWidget::toggleTerminal()
{
    if (mTerminalShown)
        hideTerminal();
    else
        showTerminal();
}

void AutoTerminalWidget::checkForPasswordPrompt()
{
    // The whole text is counted each time. With one "Password:" on screen the count stays 1 while
    // other output arrives, and a second one raises it to 2 and opens the pane again, even if the
    // user had hidden it.
    const int count = countPrompts(mTerminalView->toPlainText());
    if (count <= mHighestPromptCount)
        return;
    // Raised before the signal goes out, so that a further text change with the same prompts is
    // not reported twice.
    mHighestPromptCount = count;
    emit newPrompt();
    showTerminal();
}

// Wide enough for the terminal's columns even while the view is hidden, so
// that showing it never makes the dialog jump sideways.
QSize AutoTerminalWidget::sizeHint() const
{
    // The base hint comes from the layout, which leaves hidden widgets out, so the view is asked
    // directly and the margins are added by hand.
    QSize size = QWidget::sizeHint();
    const QMargins margins = layout()->contentsMargins();
    size.setWidth(qMax(size.width(),
                       margins.left() + margins.right() + mTerminalView->sizeHint().width()));
    return size;
}

QSize AutoTerminalWidget::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    size.setWidth(qMax(size.width(), margins.left() + margins.right()
                                         + mTerminalView->minimumSizeHint().width()));
    return size;
}
