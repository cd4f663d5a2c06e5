#include "common/mainwindow/welcomepage.h"

#include "common/startup/zorvanetool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDebuggerLink = QStringLiteral("tool:debugger");
const QString kProfilerLink = QStringLiteral("tool:profiler");

} // namespace

WelcomePage::WelcomePage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    mToolLinks = new QLabel(this);
    mToolLinks->setObjectName(QStringLiteral("toolLinks"));
    mToolLinks->setTextFormat(Qt::RichText);
    mToolLinks->setTextInteractionFlags(Qt::LinksAccessibleByMouse
                                        | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(mToolLinks);

    mActionArea = new QWidget(this);
    auto *actions = new QVBoxLayout(mActionArea);
    actions->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mActionArea);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    mOptionsButton = new QPushButton(tr("&Options"), this);
    mQuitButton = new QPushButton(tr("&Quit"), this);
    buttons->addWidget(mOptionsButton);
    buttons->addStretch(1);
    buttons->addWidget(mQuitButton);
    layout->addLayout(buttons);

    connect(mOptionsButton, &QPushButton::clicked, this, &WelcomePage::optionsClicked);
    connect(mQuitButton, &QPushButton::clicked, this, &WelcomePage::quitClicked);
    connect(mToolLinks, &QLabel::linkHovered, this, &WelcomePage::linkHovered);
    connect(mToolLinks, &QLabel::linkActivated, this, &WelcomePage::openLink);
}

WelcomePage::~WelcomePage() = default;

void WelcomePage::setTools(ZorvaneTool *debugger, ZorvaneTool *profiler)
{
    // Names are the tools' own texts: escaped, never markup.
    QStringList links;
    if (debugger)
        links << QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(kDebuggerLink, debugger->getFriendlyName().toHtmlEscaped());
    if (profiler)
        links << QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(kProfilerLink, profiler->getFriendlyName().toHtmlEscaped());
    mToolLinks->setText(links.join(QStringLiteral(" | ")));
}

QPushButton *WelcomePage::addActionButton(const QString &text)
{
    auto *button = new QPushButton(text, mActionArea);
    mActionArea->layout()->addWidget(button);
    mActionButtons.append(button);
    return button;
}

void WelcomePage::disableButtons()
{
    for (QPushButton *button : qAsConst(mActionButtons))
        button->setEnabled(false);
    mOptionsButton->setEnabled(false);
    mToolLinks->setEnabled(false);
}

void WelcomePage::enableButtons()
{
    for (QPushButton *button : qAsConst(mActionButtons))
        button->setEnabled(true);
    mOptionsButton->setEnabled(true);
    mToolLinks->setEnabled(true);
}

void WelcomePage::openLink(const QString &link)
{
    if (link == kDebuggerLink)
        emit switchToKIV();
    else if (link == kProfilerLink)
        emit switchToLUM();
}
