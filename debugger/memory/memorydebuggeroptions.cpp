/*
 * Shows the memory-debugging settings in a dialog and copies them from and to KIVConfig. The
 * constructor builds the form, fills the level and library tables and loads the values through the
 * setters; nothing is written back until accept runs applySettings. The level slider and the
 * checks edit drive each other: moving the slider rewrites the text, and typing moves the slider
 * to Custom. The threshold's unit, range and value also depend on one another, so the unit is set
 * before the value. Object names are part of the logic, because texts, tool tips and several slots
 * are found by them.
 */
#include "debugger/memory/memorydebuggeroptions.h"

#include "common/config/kivconfig.h"
#include "common/config/memorythreshold.h"
#include "common/startup/apply/guardpageoptions.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/rankswidget.h"
#include "common/widgets/windowscrollarea.h"
#include "debugger/memory/memorydebugger.h"
#include "debugger/session/actorbase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Decimal units, used both to divide a stored threshold for display and to multiply it back in
// applySettings, so the two directions must share them.
const qint64 Megabyte = 1000000;
const qint64 Gigabyte = 1000000000;
// The largest count the threshold's spin box shows in megabytes or
// gigabytes; a percentage stops at 99.
const int LargestCount = 999999999;
const int LargestPercentage = 99;

// These serve both as the combo box's item texts and as the keys the code compares with.
// Translating only the items would make the comparisons fail and leave a megabyte or gigabyte
// count unscaled.
const char PercentUnit[] = "percent";
const char MegabyteUnit[] = "megabytes";
const char GigabyteUnit[] = "gigabytes";

const char HelpPage[] = "kiv/memory_debugging_kiv/memory_debugging_options.html"
                        "#memory-debugging-options";
const char ChecksPage[] = "kiv/memory_debugging_kiv/memory_debugging_options.html"
                          "#available-checks";

// The slider's last position, after the five fixed levels at 0 to 4. It must match the index of
// "custom" in the key list in init.
const int CustomPosition = 5;

// A horizontal row of the widgets, closed by a stretch when asked.
QHBoxLayout *row(const char *name, std::initializer_list<QWidget *> widgets, bool stretch)
{
    // The layout starts without a parent, so the caller must add it to another layout, which then
    // owns it. The widgets already have their parents.
    auto *layout = new QHBoxLayout;
    layout->setObjectName(QLatin1String(name));
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch();
    return layout;
}

// Hands back the widget with its own type, so that creating and naming fit in one expression. It
// serves layouts as well as widgets.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

MemoryDebuggerOptions::MemoryDebuggerOptions(const ProcessRankSet &validRanks, QWidget *parent,
                                             bool cudaEnabled, bool preloadSupported)
    : QDialog(parent)
    , mCudaEnabled(cudaEnabled)
    , mPreloadSupported(preloadSupported)
    , mValidRanks(validRanks)
{
    // init picks these labels by index, so their order is fixed and they must be in place before
    // it runs.
    for (const char *label : {QT_TRANSLATE_NOOP("QObject", "Recommended"),
                              QT_TRANSLATE_NOOP("QObject", "C/Fortran, no threads"),
                              QT_TRANSLATE_NOOP("QObject", "C/Fortran, threads"),
                              QT_TRANSLATE_NOOP("QObject", "C++, no threads"),
                              QT_TRANSLATE_NOOP("QObject", "C++, threads")})
        mLibraryLabels << QCoreApplication::translate("QObject", label);
    setupUi();
    setAllToolTips();
    init();
    // The valid ranks go in before setSubset below, which asks the widget whether the subset is
    // valid.
    setValidRanks(validRanks);

    // Without a configuration the dialog still opens, showing the form's own defaults.
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    setSelected(config->getMemoryDebuggingSetting());
    setInterval(config->getMemoryDebuggingInterval());
    setPreload(config->getMemoryDebuggingPreload());
    mMemThresholdEnabled->setChecked(config->isMemoryDebuggingThresholdEnabled());
    // The unit goes first: it sets the spin box's upper limit and decides how setMemoryThreshold
    // divides the value. In the other order a large count would be read in the old unit and cut to
    // the old limit.
    setMemoryThresholdType(config->getMemoryDebuggingThreshold());
    setMemoryThreshold(config->getMemoryDebuggingThreshold());
    setGuardPageOptions(config->getMemoryDebuggingGuardPageOptions());
    mBacktraceCheckBox->setChecked(config->isMemoryDebuggingBacktracesEnabled());
    setSubset(config->getMemoryDebuggingSubset());
}

MemoryDebuggerOptions::~MemoryDebuggerOptions() = default;

// Builds the widgets by hand. Each widget that is looked up later gets its object name here, and
// the last two calls depend on those names.
void MemoryDebuggerOptions::setupUi()
{
    setObjectName(QStringLiteral("MemoryDebuggerOptions"));
    resize(556, 520);
    setSizeGripEnabled(true);
    auto *outer = named(new QVBoxLayout(this), "verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scrollArea = named(new WindowScrollArea(this), "scrollArea");
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::ClickFocus);
    scrollArea->setWidgetResizable(true);
    auto *contents = named(new QWidget, "scrollAreaWidgetContents");
    auto *column = named(new QVBoxLayout(contents), "verticalLayout_3");
    column->setSpacing(6);

    mPreload = named(new QCheckBox(contents), "mPreload");
    mPreload->setChecked(true);
    mLibraryTypeTextLabel = named(new QLabel(contents), "mLibraryTypeTextLabel");
    mLibraryType = named(new QComboBox(contents), "mLibraryType");
    mLibraryTypeTextLabel->setBuddy(mLibraryType);
    column->addLayout(row("hboxLayout", {mPreload, mLibraryTypeTextLabel, mLibraryType}, true));
    mPreloadNoteLabel = named(new QLabel(contents), "mPreloadNoteLabel");
    mPreloadNoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mPreloadNoteLabel->setWordWrap(true);
    column->addWidget(mPreloadNoteLabel);

    auto *levels = named(new QGroupBox(contents), "buttonGroup2");
    auto *levelsLayout = named(new QVBoxLayout(levels), "verticalLayout_4");
    auto *labels = named(new QHBoxLayout, "horizontalLayout_4");
    for (const char *name : {"labelFast", "labelBetweenFastBalanced", "labelBalanced",
                             "labelBetweenBalancedThorough", "labelThorough", "labelCustom"}) {
        auto *label = named(new QLabel(levels), name);
        labels->addWidget(label);
    }
    levelsLayout->addLayout(labels);
    levelSlider = named(new QSlider(Qt::Horizontal, levels), "levelSlider");
    levelSlider->setRange(0, CustomPosition);
    levelSlider->setPageStep(1);
    levelSlider->setTickPosition(QSlider::TicksAbove);
    levelsLayout->addWidget(levelSlider);
    auto *checksLabel = named(new QLabel(levels), "labelEnabledChecks");
    mAdvancedOptionsEdit = named(new QLineEdit(levels), "mAdvancedOptionsEdit");
    mAdvancedOptionsEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    checksLabel->setBuddy(mAdvancedOptionsEdit);
    auto *moreDetails = named(new QLabel(levels), "moreDetails");
    levelsLayout->addLayout(
            row("horizontalLayout_5", {checksLabel, mAdvancedOptionsEdit, moreDetails}, false));
    column->addWidget(levels);

    auto *guards = named(new QGroupBox(contents), "groupBox4");
    auto *guardsLayout = named(new QVBoxLayout(guards), "verticalLayout");
    mGuardPagesEnabled = named(new QCheckBox(guards), "mGuardPagesEnabled");
    guardsLayout->addLayout(row("hboxLayout1", {mGuardPagesEnabled}, true));
    mGuardPageCountLabel = named(new QLabel(guards), "mGuardPageCountLabel");
    mGuardPageCount = named(new QSpinBox(guards), "mGuardPageCount");
    mGuardPageCount->setRange(1, 99999);
    mGuardPageCount->setValue(1);
    mGuardPageCountLabel->setBuddy(mGuardPageCount);
    mGuardPageLocationLabel = named(new QLabel(guards), "mGuardPageLocationLabel");
    mGuardPageLocation = named(new QComboBox(guards), "mGuardPageLocation");
    // Two empty entries that retranslateUi fills in. The index carries the meaning: 0 is after the
    // block and 1 is before it, as the guard page getter and setter expect.
    mGuardPageLocation->addItems({QString(), QString()});
    mGuardPageLocationLabel->setBuddy(mGuardPageLocation);
    guardsLayout->addLayout(row("horizontalLayout_3",
                                {mGuardPageCountLabel, mGuardPageCount, mGuardPageLocationLabel,
                                 mGuardPageLocation},
                                true));
    // The check box starts unchecked and toggled reports only changes, so the dependent controls
    // have to be disabled by hand once.
    for (QWidget *widget : std::initializer_list<QWidget *>{
                 mGuardPageCountLabel, mGuardPageCount, mGuardPageLocationLabel,
                 mGuardPageLocation})
        widget->setEnabled(false);
    column->addWidget(guards);

    auto *advanced = named(new QGroupBox(contents), "groupBox5");
    auto *advancedLayout = named(new QVBoxLayout(advanced), "vboxLayout");
    mMemThresholdEnabled = named(new QCheckBox(advanced), "mMemThresholdEnabled");
    mMemThreshold = named(new QSpinBox(advanced), "mMemThreshold");
    // Percent is the first unit and so the current one, and the unit's change slot is not
    // connected yet, so the matching range is set directly.
    mMemThreshold->setRange(1, LargestPercentage);
    mMemThreshold->setValue(90);
    mMemThreshold->setEnabled(false);
    comboBoxMemThresholdFormat = named(new QComboBox(advanced), "comboBoxMemThresholdFormat");
    comboBoxMemThresholdFormat->setEditable(false);
    comboBoxMemThresholdFormat->addItems({QString::fromLatin1(PercentUnit),
                                          QString::fromLatin1(MegabyteUnit),
                                          QString::fromLatin1(GigabyteUnit)});
    comboBoxMemThresholdFormat->setEnabled(false);
    advancedLayout->addLayout(row("hLayoutMemThreshold",
                                  {mMemThresholdEnabled, mMemThreshold, comboBoxMemThresholdFormat},
                                  true));
    mSpecifyInterval = named(new QCheckBox(advanced), "mSpecifyInterval");
    mInterval = named(new QSpinBox(advanced), "mInterval");
    mInterval->setRange(1, 99999);
    mInterval->setValue(100);
    mInterval->setEnabled(false);
    auto *operations = named(new QLabel(advanced), "labelHeapOperations");
    operations->setBuddy(mInterval);
    advancedLayout->addLayout(row("hboxLayout2", {mSpecifyInterval, mInterval, operations}, true));
    mBacktraceCheckBox = named(new QCheckBox(advanced), "mBacktraceCheckBox");
    mBacktraceCheckBox->setChecked(true);
    advancedLayout->addLayout(row("hboxLayout3", {mBacktraceCheckBox}, true));
    mSubsetCheckBox = named(new QCheckBox(advanced), "mSubsetCheckBox");
    advancedLayout->addLayout(row("horizontalLayout_2", {mSubsetCheckBox}, true));
    mSubsetWidget = named(new RanksWidget(advanced), "mSubsetWidget");
    mSubsetWidget->setEnabled(false);
    mSubsetWidget->setMinimumWidth(20);
    advancedLayout->addWidget(mSubsetWidget);
    column->addWidget(advanced);
    column->addStretch();

    // The buttons stay below the scroll area, so that they are in the window
    // even where the screen is too short for the settings.
    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                   | QDialogButtonBox::Help,
                                           this),
                      "buttonBox");
    // This makes the contents, created without a parent, a descendant of the dialog. It must come
    // before retranslateUi and connectSlotsByName, which search the dialog's descendants and would
    // otherwise not find the controls.
    scrollArea->setWidget(contents);
    outer->addWidget(scrollArea);
    QHBoxLayout *buttons = row("horizontalLayout", {buttonBox}, false);
    // The button row takes over the column's side and bottom margins, so it lines up with the
    // group boxes although it sits outside the scroll area.
    const QMargins margins = column->contentsMargins();
    buttons->setContentsMargins(margins.left(), column->spacing(), margins.right(),
                                margins.bottom());
    outer->addLayout(buttons);
    mScrollArea = scrollArea;

    // The form's fixed links: dependent controls follow their check boxes.
    connect(mSpecifyInterval, &QCheckBox::toggled, mInterval, &QWidget::setEnabled);
    connect(mMemThresholdEnabled, &QCheckBox::toggled, mMemThreshold, &QWidget::setEnabled);
    connect(mMemThresholdEnabled, &QCheckBox::toggled, comboBoxMemThresholdFormat,
            &QWidget::setEnabled);
    connect(mPreload, &QCheckBox::toggled, mLibraryType, &QWidget::setEnabled);
    connect(mPreload, &QCheckBox::toggled, mLibraryTypeTextLabel, &QWidget::setEnabled);
    for (QWidget *widget : std::initializer_list<QWidget *>{
                 mGuardPageCount, mGuardPageLocation, mGuardPageCountLabel,
                 mGuardPageLocationLabel})
        connect(mGuardPagesEnabled, &QCheckBox::toggled, widget, &QWidget::setEnabled);
    connect(mSubsetCheckBox, &QCheckBox::toggled, mSubsetWidget, &QWidget::setEnabled);
    connect(mLibraryType, QOverload<int>::of(&QComboBox::activated), this,
            &MemoryDebuggerOptions::recalculate);

    setTabOrder(mPreload, mLibraryType);
    setTabOrder(mLibraryType, mGuardPagesEnabled);
    setTabOrder(mGuardPagesEnabled, mGuardPageCount);
    setTabOrder(mGuardPageCount, mSpecifyInterval);
    setTabOrder(mSpecifyInterval, mInterval);
    setTabOrder(mInterval, mMemThresholdEnabled);
    setTabOrder(mMemThresholdEnabled, mMemThreshold);
    retranslateUi();
    // Connects the slots named on_<object name>_<signal>, such as on_levelSlider_valueChanged. It
    // comes last because the objects must exist and be named by then; renaming an object or a slot
    // cuts the link without a compile error. From here on, a change to the checks text counts as
    // an edit unless signals are blocked.
    QMetaObject::connectSlotsByName(this);
}

void MemoryDebuggerOptions::retranslateUi()
{
    setWindowTitle(tr("Memory Debugging Options"));
    mPreload->setText(tr("&Preload the memory debugging library"));
    mLibraryTypeTextLabel->setText(tr("&Language:"));
    // The lookups here are used without a null test, so the names must match those given in
    // setupUi exactly.
    findChild<QGroupBox *>(QStringLiteral("buttonGroup2"))->setTitle(tr("Heap Debugging"));
    findChild<QLabel *>(QStringLiteral("labelFast"))->setText(tr("Fast"));
    findChild<QLabel *>(QStringLiteral("labelBalanced"))->setText(tr("Balanced"));
    findChild<QLabel *>(QStringLiteral("labelThorough"))->setText(tr("Thorough"));
    auto *custom = findChild<QLabel *>(QStringLiteral("labelCustom"));
    custom->setText(tr("Custom"));
    custom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const char *name : {"labelBetweenFastBalanced", "labelBalanced",
                             "labelBetweenBalancedThorough", "labelThorough"})
        findChild<QLabel *>(QLatin1String(name))->setAlignment(Qt::AlignCenter);
    findChild<QLabel *>(QStringLiteral("labelEnabledChecks"))->setText(tr("&Enabled Checks: "));
    findChild<QLabel *>(QStringLiteral("moreDetails"))
            ->setText(tr("<a href=\"#checks\">More Information</a>"));
    findChild<QGroupBox *>(QStringLiteral("groupBox4"))
            ->setTitle(tr("Heap Overflow/Underflow Detection"));
    mGuardPagesEnabled->setText(tr("&Add guard pages to detect out of bounds heap access"));
    mGuardPageCountLabel->setText(tr("&Guard pages:"));
    mGuardPageLocationLabel->setText(tr("A&dd guard pages:"));
    mGuardPageLocation->setItemText(0, tr("After"));
    mGuardPageLocation->setItemText(1, tr("Before"));
    findChild<QGroupBox *>(QStringLiteral("groupBox5"))->setTitle(tr("Advanced"));
    mMemThresholdEnabled->setText(tr("Set node memory threshold at"));
    mSpecifyInterval->setText(tr("&Check heap consistency every"));
    findChild<QLabel *>(QStringLiteral("labelHeapOperations"))->setText(tr("heap ope&rations"));
    mBacktraceCheckBox->setText(tr("Store stack &backtraces for memory allocations"));
    mSubsetCheckBox->setText(tr("&Only enable for these processes: "));
    // Fills in a bare note only while there is none, so a language change does not wipe out the
    // longer note from setPreload.
    if (mPreloadNoteLabel->text().isEmpty())
        mPreloadNoteLabel->setText(tr("<b>Note: </b>"));
}

void MemoryDebuggerOptions::setAllToolTips()
{
    // A name that is not found is skipped, unlike in retranslateUi, so a misspelt one just leaves
    // its widget without a tip.
    auto tip = [this](std::initializer_list<const char *> names, const QString &text) {
        for (const char *name : names) {
            if (auto *widget = findChild<QWidget *>(QLatin1String(name)))
                widget->setToolTip(text);
        }
    };
    tip({"mPreload"}, tr("Automatically load the memory debugging library"));
    tip({"mLibraryTypeTextLabel", "mLibraryType"}, tr("Select the programming language"));
    tip({"buttonGroup2"}, tr("Select the heap debugging level"));
    tip({"labelFast"}, tr("Perform basic checks for fast debugging"));
    tip({"labelBetweenFastBalanced"}, tr("Fast/Balanced debugging"));
    tip({"labelBalanced"}, tr("Fairly fast debugging that catches most errors"));
    tip({"labelBetweenBalancedThorough"}, tr("Slower debugging that catches most errors"));
    tip({"labelThorough"}, tr("Fairly slow debugging time that catches errors earlier"));
    tip({"labelCustom"}, tr("Set custom debug level"));
    tip({"labelEnabledChecks", "mAdvancedOptionsEdit"}, tr("Settings enabled for each debug level"));
    tip({"groupBox4"}, tr("Detect out-of-bounds heap access"));
    tip({"mGuardPageCountLabel", "mGuardPageCount"}, tr("Select the number of guard pages"));
    tip({"mGuardPageLocationLabel", "mGuardPageLocation"},
        tr("Add guard pages before or after an allocated block"));
    static const QString thresholdTip =
            tr("Enable node memory threshold debugging and specify threshold");
    tip({"mMemThresholdEnabled", "mMemThreshold"}, thresholdTip);
    tip({"comboBoxMemThresholdFormat"}, tr("Select the unit of the threshold"));
    tip({"mSpecifyInterval", "mInterval", "labelHeapOperations"},
        tr("Enable heap consistency checking and specify the frequency"));
    tip({"mBacktraceCheckBox"},
        tr("<p>Enable stack backtraces in the View Pointer Details and Current Memory Usage "
           "windows, support for custom allocators, and cumulative allocation totals</p>"));
    tip({"mSubsetCheckBox"}, tr("Enable memory debugging only for the specified MPI ranks"));
}

void MemoryDebuggerOptions::init()
{
    mLibraryType->clear();
    // The item data is the library name that getPreload returns and the configuration stores. The
    // first and last entries share one name, so they differ on screen but not in what is stored.
    // With CUDA the first entry is the sole choice.
    mLibraryType->addItem(mLibraryLabels.at(0), QStringLiteral("dmallocthcxx"));
    if (!mCudaEnabled) {
        mLibraryType->addItem(mLibraryLabels.at(1), QStringLiteral("dmalloc"));
        mLibraryType->addItem(mLibraryLabels.at(2), QStringLiteral("dmallocth"));
        mLibraryType->addItem(mLibraryLabels.at(3), QStringLiteral("dmallocxx"));
        mLibraryType->addItem(mLibraryLabels.at(4), QStringLiteral("dmallocthcxx"));
    }
    // The index in this list is the slider position. The two maps hold it in both directions:
    // position 2 gives "low" for getSelected, and "low" gives 2 for setSelected.
    const QStringList keys = {QStringLiteral("none"), QStringLiteral("runtime"),
                              QStringLiteral("low"),  QStringLiteral("medium"),
                              QStringLiteral("high"), QStringLiteral("custom")};
    mLevelKeys.clear();
    mLevelPositions.clear();
    for (int position = 0; position < keys.size(); ++position) {
        mLevelKeys.insert(position, keys.at(position));
        mLevelPositions.insert(keys.at(position), position);
    }
    if (isSessionRunning()) {
        mPreload->setEnabled(false);
        mLibraryType->setEnabled(false);
    }
    // The unique connection type keeps a second run of init from making accept or reject run twice
    // per click.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &MemoryDebuggerOptions::accept,
            Qt::UniqueConnection);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &MemoryDebuggerOptions::reject,
            Qt::UniqueConnection);
}

bool MemoryDebuggerOptions::isSessionRunning()
{
    return ActorBase::isSessionRunning();
}

// True when the subset may name ranks outside the valid set: brisk launch mode is on and no
// session is running yet. Without a configuration it is false.
bool MemoryDebuggerOptions::ranksFree()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->briskLaunchMode && !isSessionRunning();
}

void MemoryDebuggerOptions::setValidRanks(const ProcessRankSet &ranks)
{
    mValidRanks = ranks;
    // Whether to ignore the valid ranks is decided anew on each call, since it depends on the
    // session state at that moment.
    mSubsetWidget->setIgnoreValidRanks(ranksFree());
    mSubsetWidget->setValidRanks(ranks);
}

void MemoryDebuggerOptions::setSelected(const QString &level)
{
    // Accepts "custom" with or without a colon; without one the checks text becomes empty.
    if (level.startsWith(QLatin1String("custom"))) {
        levelSlider->setValue(CustomPosition);
        const int colon = level.indexOf(QLatin1Char(':'));
        // The text is set with signals blocked so that loading a stored level is not taken for
        // typing.
        mAdvancedOptionsEdit->blockSignals(true);
        mAdvancedOptionsEdit->setText(colon < 0 ? QString() : level.mid(colon + 1));
        mAdvancedOptionsEdit->blockSignals(false);
    } else {
        // An unknown key falls back to position 0, the "none" level.
        levelSlider->setValue(mLevelPositions.value(level, 0));
    }
    // Needed even though moving the slider also recalculates: setting the position it already has
    // emits nothing. Loading "none" into a new dialog, whose slider starts at 0, would otherwise
    // leave the checks text empty.
    recalculate();
}

QString MemoryDebuggerOptions::getSelected() const
{
    // At the custom position the level is the text itself, so "basic" becomes "custom:basic" and
    // an empty edit gives just "custom:".
    if (levelSlider->value() == CustomPosition)
        return QStringLiteral("custom:") + mAdvancedOptionsEdit->text();
    return mLevelKeys.value(levelSlider->value());
}

void MemoryDebuggerOptions::recalculate()
{
    const QString selected = getSelected();
    // A custom level has no table text to show, and rewriting the edit would destroy what the user
    // typed. Moving from a fixed level to Custom therefore leaves that level's checks in place as
    // a starting point.
    if (selected.startsWith(QLatin1String("custom:")))
        return;
    // Without the block, the new text would reach on_mAdvancedOptionsEdit_textChanged, which would
    // push the slider to Custom each time a fixed level is chosen.
    mAdvancedOptionsEdit->blockSignals(true);
    mAdvancedOptionsEdit->setText(MemoryDebugger::optionsForLevel(selected));
    mAdvancedOptionsEdit->blockSignals(false);
}

void MemoryDebuggerOptions::on_levelSlider_valueChanged(int)
{
    recalculate();
}

void MemoryDebuggerOptions::on_mAdvancedOptionsEdit_textChanged(const QString &)
{
    // The slider's change then runs recalculate, which returns at once for a custom level, so the
    // typed text survives.
    levelSlider->setValue(CustomPosition);
}

// A negative interval means no check and leaves the last count in the disabled box. From 0 up the
// check is on, with the spin box holding the count within 1 to 99999.
void MemoryDebuggerOptions::setInterval(int interval)
{
    mSpecifyInterval->setChecked(interval >= 0);
    mInterval->setEnabled(interval >= 0);
    if (interval >= 0)
        mInterval->setValue(interval);
}

int MemoryDebuggerOptions::getInterval() const
{
    return mSpecifyInterval->isChecked() ? mInterval->value() : -1;
}

// Shows the stored library, where an empty name means no preloading. With a session running the
// controls show the state but are locked; getPreload reads the check mark and not the enabled
// state, so accepting still stores the same library.
void MemoryDebuggerOptions::setPreload(const QString &library)
{
    const bool running = isSessionRunning();
    if (mPreloadSupported) {
        mPreload->setChecked(!library.isEmpty());
        mPreload->setEnabled(!running);
        const bool chooses = !running && mPreload->isChecked();
        mLibraryType->setEnabled(chooses);
        mLibraryTypeTextLabel->setEnabled(chooses);
        mPreloadNoteLabel->setText(
                tr("<b>Note:</b> Preloading only works for programs linked against shared "
                   "libraries. If your program is statically linked, you must relink it against "
                   "the dmalloc library manually."));
        // The first match wins, so "dmallocthcxx" shows as the recommended entry and not as the
        // last one. An empty or unknown name also lands on entry 0.
        int index = 0;
        for (int i = 0; i < mLibraryType->count(); ++i) {
            if (mLibraryType->itemData(i).toString() == library) {
                index = i;
                break;
            }
        }
        mLibraryType->setCurrentIndex(index);
        // Setting the index in code does not emit activated, the signal that calls recalculate
        // when the user picks an entry.
        recalculate();
        return;
    }
    // Where preloading is not supported the box is cleared whatever library was passed in, so
    // getPreload returns an empty name.
    mPreload->setChecked(false);
    mPreload->setEnabled(false);
    mLibraryType->setEnabled(false);
    mLibraryTypeTextLabel->setEnabled(false);
    KIVConfig *config = KIVConfig::getInstance();
    const QString mpi = config ? config->getMPIVersionInfo().getDisplayName() : QString();
    mPreloadNoteLabel->setText(
            tr("<p><b>Note:</b> Preloading is not supported with %1. You must manually link your "
               "program against the dmalloc library. Please see the user guide for details.</p>")
                    .arg(HtmlUtil::h(mpi)));
}

QString MemoryDebuggerOptions::getPreload() const
{
    return mPreload->isChecked() ? mLibraryType->currentData().toString() : QString();
}

void MemoryDebuggerOptions::setMemoryThresholdEnabled(bool enabled)
{
    mMemThresholdEnabled->setChecked(enabled);
}

bool MemoryDebuggerOptions::getMemoryThresholdEnabled() const
{
    return mMemThresholdEnabled->isChecked();
}

void MemoryDebuggerOptions::setMemoryThresholdType(qint64 threshold)
{
    const char *unit = isThresholdPercentage(threshold) ? PercentUnit
            : isThresholdGigabyte(threshold)             ? GigabyteUnit
                                                         : MegabyteUnit;
    // Choosing an item that differs from the current one also runs the unit's change slot, which
    // adjusts the spin box's range before a value is set.
    comboBoxMemThresholdFormat->setCurrentText(QString::fromLatin1(unit));
}

void MemoryDebuggerOptions::setMemoryThreshold(qint64 threshold)
{
    // Reads the unit from the combo box and not from the threshold, so setMemoryThresholdType must
    // have run for the same value. In gigabytes, 8000000000 shows as 8; the division drops a
    // remainder, so 1500000 in megabytes shows as 1.
    const QString unit = comboBoxMemThresholdFormat->currentText();
    qint64 value = threshold;
    if (unit == QLatin1String(MegabyteUnit))
        value = threshold / Megabyte;
    else if (unit == QLatin1String(GigabyteUnit))
        value = threshold / Gigabyte;
    // The spin box keeps the value within its range; a value beyond an int
    // is as far out of it as the largest int.
    const int shown = value < 0 ? 0 : int(std::min<qint64>(value, std::numeric_limits<int>::max()));
    mMemThreshold->setEnabled(mMemThresholdEnabled->isChecked());
    mMemThreshold->setValue(shown);
}

int MemoryDebuggerOptions::getMemoryThreshold() const
{
    return mMemThreshold->value();
}

void MemoryDebuggerOptions::on_comboBoxMemThresholdFormat_currentTextChanged(const QString &unit)
{
    if (unit == QLatin1String(PercentUnit)) {
        // This must come before the lower maximum is set, which would itself cut the value to 99.
        // Going from 2500 megabytes to percent thus gives the configured percentage, or 90 without
        // a configuration, while 8 gigabytes becomes 8 percent.
        if (mMemThreshold->value() >= 100) {
            const KIVConfig *config = KIVConfig::getInstance();
            mMemThreshold->setValue(
                    int(config ? config->getMemoryDebuggingPercentageThreshold() : 90));
        }
        mMemThreshold->setMaximum(LargestPercentage);
    } else {
        mMemThreshold->setMaximum(LargestCount);
    }
    mMemThreshold->setMinimum(1);
}

void MemoryDebuggerOptions::setGuardPageOptions(const QString &options)
{
    const GuardPageOptions guard = parseGuardPageOptions(options);
    mGuardPagesEnabled->setChecked(guard.enabled);
    mGuardPageLocation->setCurrentIndex(guard.after ? 0 : 1);
    mGuardPageCount->setValue(guard.pages);
}

QString MemoryDebuggerOptions::getGuardPageOptions() const
{
    // Off is stored as an empty string, for which MemoryDebugger adds no guard page item. One page
    // after the block gives "check-guard-top,guard-pages=1".
    if (!mGuardPagesEnabled->isChecked())
        return QString();
    return (mGuardPageLocation->currentIndex() != 0 ? QStringLiteral("check-guard-bottom")
                                                    : QStringLiteral("check-guard-top"))
            + QStringLiteral(",guard-pages=") + mGuardPageCount->text();
}

void MemoryDebuggerOptions::setBacktracesEnabled(bool enabled)
{
    mBacktraceCheckBox->setChecked(enabled);
}

bool MemoryDebuggerOptions::getBacktracesEnabled() const
{
    return mBacktraceCheckBox->isChecked();
}

void MemoryDebuggerOptions::setSubset(ProcessRankSet subset)
{
    const bool all = subset == KIVConfig::AllRanks;
    mSubsetCheckBox->setChecked(!all);
    // With no restriction and the ranks still free, the disabled field shows rank 0 as a starting
    // value in place of the all-ranks set.
    mSubsetWidget->setRanks(all && ranksFree() ? ProcessRankSet(0) : subset);
    // A stored subset that does not fit the present ranks is replaced by all ranks with the box
    // unchecked, so the dialog does not open on an invalid entry.
    if (!mSubsetWidget->isValid()) {
        mSubsetWidget->setRanks(KIVConfig::AllRanks);
        mSubsetCheckBox->setChecked(false);
    }
}

ProcessRankSet MemoryDebuggerOptions::getSubset() const
{
    if (!mSubsetCheckBox->isChecked())
        return KIVConfig::AllRanks;
    bool parsed = false;
    const ProcessRankSet ranks = mSubsetWidget->ranks(&parsed);
    // A choice that differs from the valid ranks is returned as it stands. With valid ranks 0 to
    // 3, entering 0 to 3 gives AllRanks, so the setting is not tied to that count. While the ranks
    // are free, a parsed entry keeps its literal meaning.
    if (ranks != mSubsetWidget->validRanks())
        return ranks;
    // Every valid rank is all ranks, unless the ranks are not known yet.
    return ranksFree() && parsed ? ranks : KIVConfig::AllRanks;
}

void MemoryDebuggerOptions::applySettings()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    const QString unit = comboBoxMemThresholdFormat->currentText();
    // The product needs 64 bits: the largest count, 999999999 gigabytes, is just under 10 to the
    // 18th, which a qint64 holds and an int does not. A percentage is stored unscaled.
    qint64 threshold = mMemThreshold->value();
    if (unit == QLatin1String(MegabyteUnit))
        threshold *= Megabyte;
    else if (unit == QLatin1String(GigabyteUnit))
        threshold *= Gigabyte;
    config->setMemoryDebuggingSetting(getSelected());
    config->setMemoryDebuggingInterval(getInterval());
    config->setMemoryDebuggingPreload(getPreload());
    config->setMemoryDebuggingGuardPageOptions(getGuardPageOptions());
    config->setMemoryDebuggingBacktracesEnabled(getBacktracesEnabled());
    config->setMemoryDebuggingSubset(getSubset());
    // The on/off state and the value are stored separately, so a threshold that is switched off
    // keeps its number for the next time.
    config->setMemoryDebuggingThresholdEnabled(getMemoryThresholdEnabled());
    config->setMemoryDebuggingThreshold(threshold);
}

void MemoryDebuggerOptions::postConfigChanged()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    // The signal goes out from the event loop, after the current handler has returned. The lambda
    // holds the configuration and not the dialog, so the dialog may be gone by then, and with the
    // configuration as context the call is dropped if that is destroyed first.
    QTimer::singleShot(0, config, [config] { emit config->changed(); });
}

void MemoryDebuggerOptions::accept()
{
    // The settings are stored before the dialog closes, so code that continues after it already
    // sees the new values.
    applySettings();
    postConfigChanged();
    QDialog::accept();
}

void MemoryDebuggerOptions::reject()
{
    // Cancelling stores nothing, but listeners are still told to read the configuration again.
    postConfigChanged();
    QDialog::reject();
}

void MemoryDebuggerOptions::on_moreDetails_linkActivated(const QString &link)
{
    // "#checks" is the target of the link text set in retranslateUi, and the two must stay the
    // same.
    if (link == QLatin1String("#checks"))
        emit launchAssistant(QString::fromLatin1(ChecksPage));
}

void MemoryDebuggerOptions::on_buttonBox_helpRequested()
{
    emit launchAssistant(QString::fromLatin1(HelpPage));
}

// Sizes the dialog to its contents within the screen. A hint of 600 by 900 on an available area of
// 1280 by 720, with a scroll bar 15 wide, gives 615 by 720.
void MemoryDebuggerOptions::adjustSize()
{
    // The scroll area hears of a change of its content's hint (a combo box
    // that widened to its items when it was first shown) only when the
    // content is resized: bring both hints up to date first.
    if (QLayout *contents = mScrollArea->widget()->layout())
        contents->activate();
    mScrollArea->updateGeometry();
    if (QLayout *outer = layout())
        outer->activate();
    const QSize minimum = minimumSizeHint();
    const QSize hint = sizeHint();
    const QScreen *screen = this->screen();
    // With no screen known, the hint itself is the limit, so nothing is cut.
    const QSize available = screen ? screen->availableSize() : hint;
    int width = std::min(hint.width(), available.width());
    const int height = std::min(hint.height(), available.height());
    // A screen too short for the settings makes them scroll: widen by the
    // scroll bar so that they do not also scroll sideways.
    if (height < hint.height())
        width = std::min(hint.width() + mScrollArea->verticalScrollBar()->sizeHint().width(),
                         available.width());
    // The minimum size has the last word, even where it is larger than the available area.
    resize(std::max(minimum.width(), width), std::max(minimum.height(), height));
}

bool MemoryDebuggerOptions::event(QEvent *event)
{
    // Sizes the dialog on the first layout request only, which replaces the size given in setupUi
    // and leaves later resizing by the user alone. The flag is set before adjustSize so that a
    // layout request raised by the resizing cannot start it again.
    if (event->type() == QEvent::LayoutRequest && !mResizedOnce) {
        mResizedOnce = true;
        adjustSize();
    }
    return QDialog::event(event);
}

void MemoryDebuggerOptions::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Texts and tool tips are set again in place; the widgets, their values and their
        // connections stay as they are.
        retranslateUi();
        setAllToolTips();
    }
    QDialog::changeEvent(event);
}
