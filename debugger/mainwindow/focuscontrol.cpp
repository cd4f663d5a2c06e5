/*
 * Keeps a row of radio buttons, a submenu and the program-wide focus mode showing the same choice.
 * A click in either place reaches setFocus, which updates both sets of controls and, when the mode
 * differs from mFocus, emits focusChanged. FocusControl answers in changeFocus by handing the mode
 * to Morphable, and a mode coming from there arrives in morphToFocus and goes through setFocus
 * again. The loop ends there, because the mode then equals mFocus and nothing is emitted.
 */
#include "focuscontrol.h"

#include "common/config/nomenclature.h"
#include "common/utils/singleton.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

FocusControlBase::FocusControlBase(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QLatin1String(name));
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FocusControlBase"));
    resize(389, 33);
    setWindowTitle(tr("Focus Control"));

    hboxLayout = new QHBoxLayout(this);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(6);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    hboxLayout1->setSpacing(6);
    hboxLayout1->setContentsMargins(0, 0, 0, 0);
    textLabel1 = new QLabel(tr("Focus on current:"), this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    textLabel1->setWordWrap(false);
    hboxLayout1->addWidget(textLabel1);
    groupRadioButton = new QRadioButton(tr("Group"), this);
    groupRadioButton->setObjectName(QStringLiteral("groupRadioButton"));
    groupRadioButton->setChecked(true);
    hboxLayout1->addWidget(groupRadioButton);
    processRadioButton = new QRadioButton(tr("Process"), this);
    processRadioButton->setObjectName(QStringLiteral("processRadioButton"));
    hboxLayout1->addWidget(processRadioButton);
    threadRadioButton = new QRadioButton(tr("Thread"), this);
    threadRadioButton->setObjectName(QStringLiteral("threadRadioButton"));
    hboxLayout1->addWidget(threadRadioButton);
    hboxLayout->addLayout(hboxLayout1);

    invisibleButtonGroup = new QButtonGroup(this);
    invisibleButtonGroup->setObjectName(QStringLiteral("invisibleButtonGroup"));
    invisibleButtonGroup->setExclusive(true);
    // The ids are the FocusMode values themselves, so buttonClicked(int) can cast an id straight
    // back to a mode.
    invisibleButtonGroup->addButton(groupRadioButton, FocusGroup);
    invisibleButtonGroup->addButton(processRadioButton, FocusProcess);
    invisibleButtonGroup->addButton(threadRadioButton, FocusThread);

    mFocusMenu = new QMenu(this);
    mFocusMenu->setTitle(tr("&Focus On Current"));
    // The entries must be added in FocusMode order, because buttonClicked(QAction *) turns an
    // entry's position into a mode. They belong to no exclusive action group; setFocus is what
    // keeps a single one checked.
    mGroupAction = mFocusMenu->addAction(tr("&Group"));
    mProcessAction = mFocusMenu->addAction(tr("&Process"));
    mThreadAction = mFocusMenu->addAction(tr("&Thread"));
    for (QAction *action : {mGroupAction, mProcessAction, mThreadAction})
        action->setCheckable(true);
    mGroupAction->setChecked(true);

    connect(mFocusMenu, &QMenu::triggered, this,
            qOverload<QAction *>(&FocusControlBase::buttonClicked));
    connect(Singleton<Nomenclature>::instance(), &Nomenclature::changed, this,
            &FocusControlBase::nomenclatureChanged);
    connect(invisibleButtonGroup, &QButtonGroup::idClicked, this,
            qOverload<int>(&FocusControlBase::buttonClicked));
    // Replaces the provisional Process and Thread texts with the wording now in force.
    nomenclatureChanged();
}

FocusControlBase::~FocusControlBase() = default;

QAction *FocusControlBase::addTo(QMenu *menu)
{
    mFocusMenu->setTitle(tr("&Focus On Current"));
    // addMenu does not take ownership, so the submenu stays a child of this widget and goes away
    // with it.
    return menu->addMenu(mFocusMenu);
}

void FocusControlBase::setFocus(FocusMode focus)
{
    // All six controls are set before the comparison. Choosing the entry that is already checked
    // makes Qt uncheck it, and this sets it back even though the mode has not changed. setChecked
    // emits neither clicked nor triggered, so buttonClicked is not entered again. In the exclusive
    // button group, unchecking the checked button has no effect; checking the new one clears the
    // old.
    groupRadioButton->setChecked(focus == FocusGroup);
    processRadioButton->setChecked(focus == FocusProcess);
    threadRadioButton->setChecked(focus == FocusThread);
    mGroupAction->setChecked(focus == FocusGroup);
    mProcessAction->setChecked(focus == FocusProcess);
    mThreadAction->setChecked(focus == FocusThread);
    if (focus == mFocus)
        return;
    mFocus = focus;
    emit focusChanged(focus);
}

void FocusControlBase::setThreadModeEnabled(bool on)
{
    threadRadioButton->setEnabled(on);
    mThreadAction->setEnabled(on);
    threadRadioButton->setToolTip(Morphable::getSchedulerLockingTooltip());
}

void FocusControlBase::showGroupOption(bool show)
{
    groupRadioButton->setVisible(show);
    mGroupAction->setVisible(show);
}

void FocusControlBase::buttonClicked(QAction *action)
{
    const int position = mFocusMenu->actions().indexOf(action);
    if (position >= FocusGroup && position <= FocusThread)
        setFocus(FocusMode(position));
}

void FocusControlBase::nomenclatureChanged()
{
    const QString process = Nomenclature::process(true, false, false, true);
    const QString thread = Nomenclature::thread(true, false, false, true);
    mProcessAction->setText(tr("&%1").arg(process));
    processRadioButton->setText(tr("%1").arg(process));
    mThreadAction->setText(tr("&%1").arg(thread));
    threadRadioButton->setText(tr("%1").arg(thread));
}

void FocusControlBase::buttonClicked(int id)
{
    if (id >= FocusGroup && id <= FocusThread)
        setFocus(FocusMode(id));
}

FocusControl::FocusControl(QWidget *parent)
    : FocusControlBase(parent, "Focus Control")
{
    init();
    // Connected after init, so a focusChanged emitted while init runs is not passed on to
    // changeFocus.
    connect(this, &FocusControlBase::focusChanged, this, &FocusControl::changeFocus);
}

FocusControl::~FocusControl() = default;

void FocusControl::changeFocus(FocusMode mode)
{
    // A mode that arrived by broadcast is already the program's: setting it
    // again would log it twice and broadcast it once more.
    if (mode == Morphable::getFocusMode())
        return;
    Morphable::setFocusMode(mode);
}

void FocusControl::morphToGroup(bool groupMode)
{
    showGroupOption(groupMode);
}

void FocusControl::morphToFocus(FocusMode mode)
{
    setFocus(mode);
}

void FocusControl::morphToSchedulerLockingSupported(bool supported)
{
    setThreadModeEnabled(supported);
    // Disabling the two thread controls alone would leave Thread selected, so the program-wide
    // mode falls back to Process when single threads cannot be stepped.
    if (!supported && Morphable::getFocusMode() == FocusThread)
        Morphable::setFocusMode(FocusProcess);
}
