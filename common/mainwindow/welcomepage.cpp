/*
 * Builds the start page, wires its buttons and keeps their state up to date. setupUi() creates
 * widgets and layouts and ends with retranslateUi(), which fills in the texts; init() then applies
 * colours, connects signals and sets the first state, so it needs the finished widgets. The
 * buttonsEnabled flag and the backend support reported by the portal decide what can be clicked,
 * and updateButtonsEnabled() combines them. The host selector is refilled whenever
 * RemoteLaunchUiLogic reports a change. The shortcuts of the two tool tiles are settled last, when
 * the page shows.
 */
#include "common/mainwindow/welcomepage.h"

#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/simpleoutputview.h"
#include "common/mainwindow/viewer.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/startup/branding.h"
#include "common/startup/pngpixmap.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/fixedheightproxywidget.h"
#include "common/widgets/flatbutton.h"
#include "common/widgets/linklabel.h"
#include "common/widgets/sidebarwidget.h"
#include "gui-util/flatcommandlinkbutton.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// The logos live in the compiled-in resources of a static library.
static void initWelcomePageResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the unnamed one below. Without the call the linker may drop a static library's resources,
    // and the logos would not load.
    Q_INIT_RESOURCE(resources);
}

namespace {

const QColor kPressedColour(0xdc, 0xdc, 0xdc);

// The button gets no text here: retranslateUi() supplies it, so that a language change can replace
// it. The layout only places the button, the parent owns it.
FlatCommandLinkButton *commandButton(QWidget *parent, const char *name, QVBoxLayout *layout)
{
    auto *button = new FlatCommandLinkButton(parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

// The button is checkable so that setTools() can mark the current tool's tile. Its size is fixed
// to its own hint with a height of at least 60, and the icon may take up to 191 by 90.
FlatButton *toolButton(QWidget *parent, const char *name, const char *icon, QVBoxLayout *layout)
{
    auto *button = new FlatButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumHeight(60);
    button->setIcon(QIcon(pngPixmap(QLatin1String(icon))));
    button->setIconSize(QSize(191, 90));
    button->setCheckable(true);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}

} // namespace

// gui may be null: the uses of mGui below test it first, and the page then has an empty host
// selector and no session output to clone.
WelcomePage::WelcomePage(MainGUI *gui, QWidget *parent) : QWidget(parent), mGui(gui)
{
    // Has to come first, because setupUi() already loads logos from the resources.
    initWelcomePageResources();
    setupUi();
    init();
}

WelcomePage::~WelcomePage() = default;

// Widgets are children of the page, the side bar or the proxy, and a layout added to another one
// belongs to it, so nothing here is deleted by hand. Members hold what later methods need; the
// other layouts stay local.
void WelcomePage::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WelcomePage"));
    resize(1024, 768);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    verticalLayout_4->addLayout(horizontalLayout);

    // Left: the side bar with the logo, the tool buttons and the links.
    sideBar = new SideBarWidget(this);
    sideBar->setObjectName(QStringLiteral("sideBar"));
    sideBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    sideBar->setMinimumWidth(191);
    sideBar->setMaximumWidth(150);
    auto *verticalLayout_3 = new QVBoxLayout(sideBar);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(sideBar);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(pngPixmap(QStringLiteral(":/logos/logo-strix.png")));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalLayout_3->addWidget(label);
    verticalLayout_3->addItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Fixed));
    kivButton = toolButton(sideBar, "kivButton", ":/logos/logo-kiv.png", verticalLayout_3);
    lumButton = toolButton(sideBar, "lumButton", ":/logos/logo-lum.png", verticalLayout_3);
    // The expanding spacer takes the spare height and so pushes the links to the bottom of the
    // bar.
    verticalLayout_3->addItem(
        new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    int left, top, right, bottom;
    verticalLayout_2->getContentsMargins(&left, &top, &right, &bottom);
    verticalLayout_2->setContentsMargins(6, top, right, bottom);
    supportLabel = new LinkLabel(sideBar);
    supportLabel->setObjectName(QStringLiteral("supportLabel"));
    supportLabel->setTextFormat(Qt::RichText);
    supportLabel->setOpenExternalLinks(false);
    verticalLayout_2->addWidget(supportLabel);
    homePageLabel = new LinkLabel(sideBar);
    homePageLabel->setObjectName(QStringLiteral("homePageLabel"));
    homePageLabel->setTextFormat(Qt::RichText);
    verticalLayout_2->addWidget(homePageLabel);
    verticalLayout_3->addLayout(verticalLayout_2);
    label_2 = new QLabel(sideBar);
    label_2->setObjectName(QStringLiteral("label_2"));
    verticalLayout_3->addWidget(label_2);
    horizontalLayout->addWidget(sideBar);

    horizontalLayout->addItem(new QSpacerItem(75, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    // Right: the column of work buttons, the selector and Quit.
    auto *verticalLayout_10 = new QVBoxLayout;
    verticalLayout_10->setObjectName(QStringLiteral("verticalLayout_10"));
    verticalLayout_10->setSpacing(0);
    verticalLayout_10->addItem(
        new QSpacerItem(20, 120, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *horizontalLayout_12 = new QHBoxLayout;
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setSpacing(0);
    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    runButton = commandButton(this, "runButton", verticalLayout);
    profileButton = commandButton(this, "profileButton", verticalLayout);
    attachButton = commandButton(this, "attachButton", verticalLayout);
    coreButton = commandButton(this, "coreButton", verticalLayout);
    loadProfileFileButton = commandButton(this, "loadProfileFileButton", verticalLayout);
    compareProfileFilesButton = commandButton(this, "compareProfileFilesButton", verticalLayout);
    manualLaunchButton = commandButton(this, "manualLaunchButton", verticalLayout);
    optionsButton = commandButton(this, "optionsButton", verticalLayout);
    verticalLayout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    remoteLaunchLabel = new QLabel(this);
    remoteLaunchLabel->setObjectName(QStringLiteral("remoteLaunchLabel"));
    verticalLayout->addWidget(remoteLaunchLabel);
    connectedTo = new QComboBox(this);
    connectedTo->setObjectName(QStringLiteral("connectedTo"));
    verticalLayout->addWidget(connectedTo);
    verticalLayout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    quitButton = commandButton(this, "quitButton", verticalLayout);
    horizontalLayout_12->addLayout(verticalLayout);
    horizontalLayout_12->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_10->addLayout(horizontalLayout_12);

    auto *horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(6);
    // The outer layout sees only the proxy. The button inside it is placed by geometry, and init()
    // hands it to the proxy with setWidget().
    showPreviousOutputProxyWidget = new FixedHeightProxyWidget(this);
    showPreviousOutputProxyWidget->setObjectName(QStringLiteral("showPreviousOutputProxyWidget"));
    showPreviousOutput = new QPushButton(showPreviousOutputProxyWidget);
    showPreviousOutput->setObjectName(QStringLiteral("showPreviousOutput"));
    showPreviousOutput->setGeometry(0, 0, 160, 25);
    horizontalLayout_4->addWidget(showPreviousOutputProxyWidget);
    horizontalLayout_4->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_10->addLayout(horizontalLayout_4);
    verticalLayout_10->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed));
    verticalLayout_10->addItem(
        new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_10);

    // Each call puts its second widget right after its first, so the calls have to run along the
    // chain from runButton to connectedTo.
    setTabOrder(runButton, profileButton);
    setTabOrder(profileButton, attachButton);
    setTabOrder(attachButton, coreButton);
    setTabOrder(coreButton, loadProfileFileButton);
    setTabOrder(loadProfileFileButton, optionsButton);
    setTabOrder(optionsButton, connectedTo);

    retranslateUi();
}

// Runs at construction and again after a language change, so it creates no widgets and can be
// repeated. It also gives the tiles the mnemonics of their texts again, which yieldTileMnemonics()
// may have to take away afterwards.
void WelcomePage::retranslateUi()
{
    setWindowTitle(tr("Welcome"));
    kivButton->setText(tr("Zorvane\n&KIV"));
    lumButton->setText(tr("Zorvane\n&LUM"));
    runButton->setText(tr("&RUN"));
    runButton->setDescription(tr("Run and debug a program."));
    // setText() replaces a button's shortcut by the mnemonic found in its text, so an explicit
    // shortcut has to be set after the text.
    runButton->setShortcut(QKeySequence(tr("Alt+R")));
    profileButton->setText(tr("&PROFILE"));
    profileButton->setDescription(tr("Profile a program."));
    attachButton->setText(tr("&ATTACH"));
    attachButton->setDescription(tr("Attach to an already running program."));
    coreButton->setText(tr("O&PEN CORE"));
    coreButton->setDescription(tr("Open a core file from a previous run."));
    coreButton->setShortcut(QKeySequence(tr("Alt+P")));
    loadProfileFileButton->setText(tr("&LOAD PROFILE DATA FILE"));
    loadProfileFileButton->setDescription(tr("Load a profile data file from a previous run."));
    compareProfileFilesButton->setText(tr("COMP&ARE PROFILE DATA FILES"));
    compareProfileFilesButton->setDescription(tr("Load two profile data files for comparison."));
    manualLaunchButton->setText(tr("MANUAL &LAUNCH (ADVANCED)"));
    manualLaunchButton->setDescription(tr("Manually launch the backend yourself."));
    optionsButton->setText(tr("&OPTIONS"));
    remoteLaunchLabel->setText(tr("Remote Launch:"));
    quitButton->setText(tr("&QUIT"));
    quitButton->setShortcut(QKeySequence(tr("Alt+Q")));
    showPreviousOutput->setText(tr("Show Previous Session Output"));
    const QString link = QStringLiteral(
        "<p><a href=\"%1\"><span style=\"text-decoration: underline; color:#58595b;\">%2</span>"
        "</a></p>");
    supportLabel->setText(link.arg(QStringLiteral("mailto:%1")
                                       .arg(QLatin1String(Branding::SupportEmailAddress)),
                                   tr("Support")));
    const QString site = QLatin1String(Branding::OrganizationURL);
    homePageLabel->setText(link.arg(QStringLiteral("https://") + site, site));
    label->setText(QString());
    label_2->setText(QString());
    // Setting a label's text discards its previous content, so the logo has to be set after the
    // text and not before.
    label->setPixmap(pngPixmap(QStringLiteral(":/logos/logo-strix.png")));
}

// init() colours these buttons and yieldTileMnemonics() checks them for clashes. A new command
// button has to be added here too, or it keeps its default colours and a tile may share its key.
QList<FlatCommandLinkButton *> WelcomePage::commandButtons() const
{
    return {runButton,    profileButton, loadProfileFileButton, compareProfileFilesButton,
            attachButton, coreButton,    quitButton,            optionsButton,
            manualLaunchButton};
}

void WelcomePage::init()
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    const QPalette palette = welcomePagePalette();
    setPalette(palette);

    sideBar->setBackgroundColour(Qt::white);
    sideBar->setLineColour(QColor(0x66, 0x66, 0x66));
    for (FlatButton *button : {kivButton, lumButton}) {
        button->setPalette(palette);
        button->setSunkenColour(Qt::white);
        button->setPressedColour(kPressedColour);
    }
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QColor accent = tool ? tool->toolAccentColour() : QColor();
    for (FlatCommandLinkButton *button : commandButtons()) {
        button->setDescriptionColour(accent);
        button->setHoverColour(kPressedColour);
        button->setSunkenColour(kPressedColour);
        button->setIcon(QIcon());
    }

    connect(runButton, &QPushButton::clicked, this, &WelcomePage::runClicked);
    connect(profileButton, &QPushButton::clicked, this, &WelcomePage::profileClicked);
    connect(attachButton, &QPushButton::clicked, this, &WelcomePage::attachClicked);
    connect(coreButton, &QPushButton::clicked, this, &WelcomePage::coreClicked);
    connect(manualLaunchButton, &QPushButton::clicked, this, &WelcomePage::manualLaunchClicked);
    connect(loadProfileFileButton, &QPushButton::clicked, this,
            &WelcomePage::loadProfileFileClicked);
    connect(compareProfileFilesButton, &QPushButton::clicked, this,
            &WelcomePage::compareProfileFilesClicked);
    connect(quitButton, &QPushButton::clicked, this, &WelcomePage::quitClicked);
    connect(optionsButton, &QPushButton::clicked, this, &WelcomePage::optionsClicked);
    connect(kivButton, &QToolButton::clicked, this, &WelcomePage::switchToKIV);
    connect(lumButton, &QToolButton::clicked, this, &WelcomePage::switchToLUM);
    connect(supportLabel, &QLabel::linkHovered, this, &WelcomePage::linkHovered);
    connect(homePageLabel, &QLabel::linkHovered, this, &WelcomePage::linkHovered);
    connect(showPreviousOutput, &QPushButton::clicked, this,
            &WelcomePage::on_showPreviousOutput_clicked);
    // The two sources differ in effect: a changed connection only re-evaluates the buttons, while
    // a change in the host logic also refills the selector through setupConnectedTo().
    if (RemoteLaunchManager *manager = RemoteLaunchManager::getInstance())
        connect(manager, &RemoteLaunchManager::connectionChanged, this,
                &WelcomePage::connectionChanged);
    if (RemoteLaunchUiLogic *logic = mGui ? mGui->getRemoteLaunchUiLogic() : nullptr)
        connect(logic, &RemoteLaunchUiLogic::changed, this, &WelcomePage::setupConnectedTo);

    setupConnectedTo();

    showPreviousOutputProxyWidget->setWidget(showPreviousOutput);
    runButton->setFocus();
    updateButtonsEnabled();
}

// Starts from the application's palette and overrides the roles the page depends on, so that its
// white background keeps dark text even under a dark desktop theme.
QPalette WelcomePage::welcomePagePalette()
{
    QPalette palette = QApplication::palette();
    const QColor text(0x31, 0x36, 0x3b);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, Qt::lightGray);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0xef, 0xf0, 0xf1));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xae, 0xc0, 0xd2));
    palette.setColor(QPalette::Light, QColor(0xf7, 0xfa, 0xfc));
    palette.setColor(QPalette::Midlight, QColor(0xf4, 0xf4, 0xf5));
    palette.setColor(QPalette::Dark, QColor(0xd3, 0xd4, 0xd6));
    palette.setColor(QPalette::Mid, QColor(0xe4, 0xe5, 0xe7));
    palette.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group writes all groups, so the grey for disabled widgets has to be set
    // after the calls above or they would overwrite it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, Qt::gray);
    return palette;
}

// Either tool may be null, which leaves that tile's line colour as it was and unchecks the tile.
void WelcomePage::setTools(ZorvaneTool *debugger, ZorvaneTool *profiler)
{
    if (debugger)
        kivButton->setLineColour(debugger->toolAccentColour());
    if (profiler)
        lumButton->setLineColour(profiler->toolAccentColour());
    const ZorvaneTool *current = ZorvaneTool::currentTool();
    // The null test matters: with no current tool and no debugger, comparing the two null pointers
    // would check the tile.
    kivButton->setChecked(debugger && current == debugger);
    lumButton->setChecked(profiler && current == profiler);
}

void WelcomePage::enableShowPreviousOutputButton()
{
    showPreviousOutput->show();
}

void WelcomePage::disableShowPreviousOutputButton()
{
    showPreviousOutput->hide();
}

// Starting or attaching to a program needs both the flag and a backend; profile files, options,
// quitting and the host selector need the flag only. With the flag set and no portal yet,
// runButton is off and connectedTo is on, so the user can still choose another host.
void WelcomePage::updateButtonsEnabled()
{
    bool ready = buttonsEnabled;
    if (ready) {
        // The host is asked only once the portal's objects exist.
        const Portal *portal = Portal::getInstance();
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        // The order of the tests counts: hasBackendSupport() is asked only after portal and
        // utils() have proved non-null. Without a current tool the name passed is a null string.
        ready = portal && portal->utils()
            && portal->hasBackendSupport(tool ? tool->getCanonicalName() : QString());
    }
    for (QWidget *button : {static_cast<QWidget *>(runButton), static_cast<QWidget *>(profileButton),
                            static_cast<QWidget *>(attachButton), static_cast<QWidget *>(coreButton),
                            static_cast<QWidget *>(manualLaunchButton)})
        button->setEnabled(ready);
    for (QWidget *widget :
         {static_cast<QWidget *>(loadProfileFileButton),
          static_cast<QWidget *>(compareProfileFilesButton), static_cast<QWidget *>(optionsButton),
          static_cast<QWidget *>(quitButton), static_cast<QWidget *>(connectedTo)})
        widget->setEnabled(buttonsEnabled);
}

// Bypasses both conditions and leaves buttonsEnabled untouched, so the next updateButtonsEnabled()
// decides afresh. The two profile file buttons keep their state.
void WelcomePage::enableButtonsForKIVScreenshot()
{
    for (QWidget *widget :
         {static_cast<QWidget *>(runButton), static_cast<QWidget *>(profileButton),
          static_cast<QWidget *>(attachButton), static_cast<QWidget *>(coreButton),
          static_cast<QWidget *>(connectedTo), static_cast<QWidget *>(optionsButton),
          static_cast<QWidget *>(quitButton), static_cast<QWidget *>(manualLaunchButton)})
        widget->setEnabled(true);
}

void WelcomePage::enableButtons()
{
    setButtonsEnabled(true);
}

void WelcomePage::disableButtons()
{
    setButtonsEnabled(false);
    // mPreviousOutput is null until its button has been clicked once. The view is hidden and
    // emptied but kept, so the next click reuses it.
    if (mPreviousOutput) {
        mPreviousOutput->hide();
        mPreviousOutput->clear();
    }
}

// The flag is stored first because updateButtonsEnabled() reads it. It lasts beyond this call:
// while it is false, a connectionChanged() cannot enable the buttons.
void WelcomePage::setButtonsEnabled(bool enabled)
{
    buttonsEnabled = enabled;
    updateButtonsEnabled();
}

void WelcomePage::connectionChanged()
{
    updateButtonsEnabled();
}

// Not called for changes made by setupConnectedTo(), which disconnects it while refilling. The
// index is passed on unchanged, so positions in the box have to match those in logic->items().
void WelcomePage::connectedToIndexChanged(int index)
{
    if (RemoteLaunchUiLogic *logic = mGui ? mGui->getRemoteLaunchUiLogic() : nullptr)
        logic->clicked(index);
}

void WelcomePage::setupConnectedTo()
{
    // clear() and the first addItem() can both change the current index, the latter to 0. With the
    // slot still connected, a refill would call logic->clicked() as if the user had chosen a host.
    disconnect(connectedTo, qOverload<int>(&QComboBox::currentIndexChanged), this,
               &WelcomePage::connectedToIndexChanged);
    RemoteLaunchUiLogic *logic = mGui ? mGui->getRemoteLaunchUiLogic() : nullptr;
    const int current = logic ? logic->currentItem() : -1;
    updateButtonsEnabled();
    connectedTo->clear();
    if (logic) {
        const QStringList items = logic->items();
        for (const QString &item : items) {
            // A null item becomes a separator, which takes an index of its own. For "A", null, "B"
            // the box holds A at 0, the separator at 1 and B at 2, just as in the list; skipping
            // the null would shift B to 1 and select the wrong entry.
            if (item.isNull())
                connectedTo->insertSeparator(connectedTo->count());
            else
                connectedTo->addItem(item);
        }
    }
    // Without logic the index is -1, which selects nothing. It is set before connecting again, so
    // that the selection is not reported back as a choice by the user.
    connectedTo->setCurrentIndex(current);
    connect(connectedTo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &WelcomePage::connectedToIndexChanged);
}

// The view is created on the first click, at 600 by 300 or larger, and reused afterwards. Each
// click clones the output again while a viewer exists; without one the view opens with what it
// already holds.
void WelcomePage::on_showPreviousOutput_clicked()
{
    const KIVOutputView *dock = mGui ? mGui->getDockOutputView() : nullptr;
    const Viewer *viewer = dock ? dock->getViewer() : nullptr;
    if (!mPreviousOutput) {
        mPreviousOutput = new SimpleOutputView(this);
        mPreviousOutput->resize(mPreviousOutput->sizeHint().expandedTo(QSize(600, 300)));
    }
    if (viewer)
        mPreviousOutput->cloneViewerFrom(*viewer);
    if (mPreviousOutput->isHidden())
        mPreviousOutput->show();
    else
        mPreviousOutput->raise();
}

void WelcomePage::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Return counts only without modifiers. Enter also counts with the keypad flag, which Qt sets
    // for the key on the numeric keypad. Shift+Return is therefore ignored here and passes on to
    // the parent.
    const bool handled = (key == Qt::Key_Return || key == Qt::Key_Enter)
        && (modifiers == Qt::NoModifier
            || (key == Qt::Key_Enter && (modifiers & Qt::KeypadModifier)));
    if (!handled) {
        event->ignore();
        return;
    }
    // A visible runButton decides alone: if it is disabled, the key is swallowed and profileButton
    // is not tried. The profile button gets its turn only while runButton is not visible.
    if (runButton->isVisible()) {
        if (runButton->isEnabled())
            runButton->click();
    } else if (profileButton->isVisible() && profileButton->isEnabled()) {
        profileButton->click();
    }
    event->accept();
}

void WelcomePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The new texts bring back the tiles' own mnemonics, so clashes have to be settled again.
        // A page that is not visible leaves that to showEvent().
        retranslateUi();
        if (isVisible())
            yieldTileMnemonics();
    }
    QWidget::changeEvent(event);
}

void WelcomePage::showEvent(QShowEvent *event)
{
    // The variants hide commands after the page is built: which letters
    // collide is known once it shows.
    yieldTileMnemonics();
    QWidget::showEvent(event);
}

// A tool's tile and a command of the page that share a mnemonic make the key
// ambiguous, and its first press only focuses the tile ("&LUM" beside
// "MANUAL &LAUNCH"): the page's own command keeps the key.
void WelcomePage::yieldTileMnemonics()
{
    // With the English texts, "&LUM" gives Alt+L and so does "MANUAL &LAUNCH": while that command
    // is not hidden, the tile ends with an empty shortcut. "&KIV" gives Alt+K, which no command
    // uses, and keeps it.
    for (FlatButton *tile : {kivButton, lumButton}) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(tile->text());
        bool taken = false;
        // isHidden() tells whether the button itself was hidden; isVisible() would also be false
        // while the page is not on screen.
        for (const FlatCommandLinkButton *button : commandButtons())
            taken = taken
                || (!button->isHidden() && QKeySequence::mnemonic(button->text()) == mnemonic);
        // The mnemonic is written back when it is free, which restores a key that an earlier call
        // took away, for instance once the clashing command has been hidden.
        tile->setShortcut(taken ? QKeySequence() : mnemonic);
    }
}
