/*
 * Builds the dialog's widgets in code, ties them to a CpuMetricConfigDialogModel and moves the
 * user's choice into and out of the configuration. The widgets hold no selection of their own:
 * clicks, keys and filter text go to the model, and its signals bring back the host, category,
 * message, button state and command line. Construction runs in a fixed order, with widgets first,
 * then the model, then the connections, and finally the model's init(), whose signals fill the
 * view. The free functions at the end wrap this for a caller, from reading the configuration and
 * probes to storing an accepted result.
 */
#include "profiler/metrics/ui/cpumetricconfigdialog.h"

#include "profiler/metrics/ui/cpumetricconfigdialogmodel.h"
#include "profiler/metrics/ui/htmlitemdelegate.h"
#include "profiler/metrics/ui/keypresslistener.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/portalutils.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Plain pointers to the dialog's widgets. Form owns none of them: each has the dialog or one of
// its frames as parent and is deleted by Qt along with it.
struct CpuMetricConfigDialog::Form
{
    QLabel *probesLabel = nullptr;
    QComboBox *availableTargetHostCombobox = nullptr;
    QLabel *messageLabel = nullptr;
    QFrame *filterFrame = nullptr;
    QLabel *fromCategoryLabel = nullptr;
    QComboBox *categoryFilter = nullptr;
    QLineEdit *availableEventFilterEdit = nullptr;
    QPushButton *clearNameFilterButton = nullptr;
    QFrame *availableEventListFrame = nullptr;
    QLabel *avaiableEventLabel = nullptr;
    QListView *availableEventList = nullptr;
    QToolButton *addSelectedEventButton = nullptr;
    QToolButton *removeSelectedEventButton = nullptr;
    QLabel *selectedEventLabel = nullptr;
    QListView *selectedEventList = nullptr;
    QLabel *cmdLineLabel = nullptr;
    QLineEdit *cmdLineEdit = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    void setupUi(QDialog *dialog);
};

namespace {

// Returns the widget it was given, with its static type, so that creating, naming and assigning
// fit in one expression. Lookups by object name, such as findChild() or style sheet selectors,
// depend on these names.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Form is not a QObject and has no tr() of its own. The context is fixed to the dialog's class
// name so that these texts are looked up with the dialog's other translations.
QString trDialog(const char *text)
{
    return QCoreApplication::translate("CpuMetricConfigDialog", text);
}

} // namespace

void CpuMetricConfigDialog::Form::setupUi(QDialog *dialog)
{
    dialog->setWindowTitle(trDialog("Configure Perf Metrics"));
    dialog->resize(800, 600);
    dialog->setMinimumSize(800, 600);
    dialog->setSizeGripEnabled(true);
    // Constructed with the dialog, this layout becomes the dialog's own. The row layouts are
    // created without a parent and pass to it through addLayout().
    auto *rows = new QVBoxLayout(dialog);

    auto *hostRow = new QHBoxLayout;
    probesLabel = named(new QLabel(trDialog("Target Host:"), dialog), "probesLabel");
    availableTargetHostCombobox = named(new QComboBox(dialog), "availableTargetHostCombobox");
    messageLabel = named(new QLabel(dialog), "messageLabel");
    messageLabel->setWordWrap(true);
    messageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    hostRow->addWidget(probesLabel);
    hostRow->addWidget(availableTargetHostCombobox);
    hostRow->addWidget(messageLabel);
    rows->addLayout(hostRow);

    filterFrame = named(new QFrame(dialog), "filterFrame");
    filterFrame->setFrameShape(QFrame::NoFrame);
    auto *filterRow = new QHBoxLayout(filterFrame);
    // The frame is nested in the dialog's layout, which has margins already. A second set would
    // indent this row against the others.
    filterRow->setContentsMargins(0, 0, 0, 0);
    fromCategoryLabel = named(new QLabel(trDialog("Filter available events:"), filterFrame), "fromCategoryLabel");
    categoryFilter = named(new QComboBox(filterFrame), "categoryFilter");
    categoryFilter->setToolTip(trDialog("Filter by event category"));
    availableEventFilterEdit = named(new QLineEdit(filterFrame), "availableEventFilterEdit");
    availableEventFilterEdit->setToolTip(trDialog("Filter by name"));
    availableEventFilterEdit->setPlaceholderText(trDialog("Filter by event name"));
    clearNameFilterButton = named(new QPushButton(filterFrame), "clearNameFilterButton");
    clearNameFilterButton->setFlat(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and such a button takes
    // over Enter while it has the focus. Switched off, Enter here still goes to the default Ok
    // button.
    clearNameFilterButton->setAutoDefault(false);
    auto *nameFilter = new QHBoxLayout;
    nameFilter->setSpacing(0);
    nameFilter->addWidget(availableEventFilterEdit);
    nameFilter->addWidget(clearNameFilterButton);
    filterRow->addWidget(fromCategoryLabel);
    filterRow->addWidget(categoryFilter);
    filterRow->addLayout(nameFilter);
    rows->addWidget(filterFrame);

    auto *listsRow = new QHBoxLayout;
    availableEventListFrame = named(new QFrame(dialog), "availableEventListFrame");
    availableEventListFrame->setFrameShape(QFrame::NoFrame);
    auto *availableColumn = new QVBoxLayout(availableEventListFrame);
    availableColumn->setContentsMargins(0, 0, 0, 0);
    avaiableEventLabel = named(new QLabel(trDialog("Available Events"), availableEventListFrame),
                               "avaiableEventLabel");
    availableEventList = named(new QListView(availableEventListFrame), "availableEventList");
    // A double click in this list adds the event, so it must not open an editor as well.
    availableEventList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    availableEventList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    availableColumn->addWidget(avaiableEventLabel);
    availableColumn->addWidget(availableEventList);

    auto *buttons = new QVBoxLayout;
    addSelectedEventButton = named(new QToolButton(dialog), "addSelectedEventButton");
    addSelectedEventButton->setText(trDialog(">>"));
    addSelectedEventButton->setToolTip(trDialog("Add selected event"));
    removeSelectedEventButton = named(new QToolButton(dialog), "removeSelectedEventButton");
    removeSelectedEventButton->setText(trDialog("<<"));
    removeSelectedEventButton->setToolTip(trDialog("Remove selected events"));
    for (QToolButton *button : {addSelectedEventButton, removeSelectedEventButton})
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Equal expanding spacers above and below keep the two buttons at mid-height between the
    // lists.
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttons->addWidget(addSelectedEventButton);
    buttons->addWidget(removeSelectedEventButton);
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *selectedColumn = new QVBoxLayout;
    selectedEventLabel = named(new QLabel(trDialog("Selected Events"), dialog), "selectedEventLabel");
    selectedEventList = named(new QListView(dialog), "selectedEventList");
    selectedEventList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selectedColumn->addWidget(selectedEventLabel);
    selectedColumn->addWidget(selectedEventList);
    listsRow->addWidget(availableEventListFrame);
    listsRow->addLayout(buttons);
    listsRow->addLayout(selectedColumn);
    rows->addLayout(listsRow);

    auto *commandRow = new QHBoxLayout;
    cmdLineLabel = named(new QLabel(trDialog("Command Line:"), dialog), "cmdLineLabel");
    cmdLineEdit = named(new QLineEdit(dialog), "cmdLineEdit");
    // The text comes from the model and is never read back. Read-only still lets the user select
    // and copy it.
    cmdLineEdit->setReadOnly(true);
    commandRow->addWidget(cmdLineLabel);
    commandRow->addWidget(cmdLineEdit);
    rows->addLayout(commandRow);

    auto *buttonRow = new QHBoxLayout;
    helpButton = named(new QPushButton(trDialog("Help"), dialog), "helpButton");
    okButton = named(new QPushButton(trDialog("Ok"), dialog), "okButton");
    cancelButton = named(new QPushButton(trDialog("Cancel"), dialog), "cancelButton");
    // Enter outside the lists accepts the choice: without a default the
    // dialog would make the first button after the focus, Help, the one
    // Enter presses.
    okButton->setDefault(true);
    buttonRow->addWidget(helpButton);
    buttonRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    rows->addLayout(buttonRow);

    // Each list is followed by the button that acts on it. This differs from the order of
    // creation, which Qt would use otherwise. The 12 widgets are linked in 11 pairs, so the loop
    // starts at 1 and looks back.
    QWidget *order[] = {availableTargetHostCombobox, categoryFilter, availableEventFilterEdit,
                        clearNameFilterButton,       availableEventList, addSelectedEventButton,
                        selectedEventList,           removeSelectedEventButton, cmdLineEdit,
                        helpButton,                  okButton,           cancelButton};
    for (size_t i = 1; i < sizeof order / sizeof *order; ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    // Clearing the field emits textChanged like typing does, so the model's name filter is reset
    // without a connection of its own.
    QObject::connect(clearNameFilterButton, &QPushButton::clicked, availableEventFilterEdit, &QLineEdit::clear);
}

CpuMetricConfigDialog::CpuMetricConfigDialog(const CpuMetricConfigDialogParam &params, QWidget *parent)
    : QDialog(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    m_model = new CpuMetricConfigDialogModel(params, this);

    // A view does not take ownership of its delegate, so each one gets the view as its parent. The
    // delegate is needed because the item model supplies its display text as HTML.
    m_form->availableEventList->setItemDelegate(new HtmlItemDelegate(m_form->availableEventList));
    m_form->selectedEventList->setItemDelegate(new HtmlItemDelegate(m_form->selectedEventList));
    m_form->okButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_form->cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_form->helpButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_form->clearNameFilterButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // The dialog does not show help itself but passes the click on as its own signal. Without a
    // receiver the button does nothing.
    connect(m_form->helpButton, &QPushButton::clicked, this, &CpuMetricConfigDialog::helpRequested);

    // Already selected events are disabled in the list: make that visible
    // where the platform draws disabled text like enabled text.
    const QPalette application = QApplication::palette();
    if (application.color(QPalette::Disabled, QPalette::Text) == application.color(QPalette::Active, QPalette::Text)) {
        // Works on a copy and changes one colour, so the rest of the palette remains as inherited.
        QPalette own = palette();
        own.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
        setPalette(own);
    }

    setupModel();
    m_form->availableEventList->setFocus();
}

// Defined here and not in the header because unique_ptr needs the complete Form to delete it, and
// the header only declares that type.
CpuMetricConfigDialog::~CpuMetricConfigDialog() = default;

void CpuMetricConfigDialog::setupModel()
{
    Form &f = *m_form;
    // The models are attached before the selectors' signals are connected. A combo box picks an
    // entry by itself when it gets a filled model, and that pick must not reach the model as a
    // choice of the user's.
    f.availableTargetHostCombobox->setModel(m_model->availableTargetHostsModel());
    f.categoryFilter->setModel(m_model->categoryFilterModel());
    f.availableEventList->setModel(m_model->availableEventsModel());
    // Must follow setModel(), which gives the view a new selection model of its own. The model
    // reads the selection from this shared object when events are added, so without this line it
    // would find nothing selected.
    f.availableEventList->setSelectionModel(m_model->availableEventsSelectionModel());
    f.selectedEventList->setModel(m_model->selectedEventsModel());
    f.selectedEventList->setSelectionModel(m_model->selectedEventsSelectionModel());

    // The host selector reports only real changes: an index it shows
    // already is chosen here, so that the host's lists are filled.
    connect(m_model, &CpuMetricConfigDialogModel::updateSelectedHost, this, [this](int index) {
        if (m_form->availableTargetHostCombobox->currentIndex() == index)
            m_model->setSelectedHost(index);
        else
            m_form->availableTargetHostCombobox->setCurrentIndex(index);
    });
    connect(m_model, &CpuMetricConfigDialogModel::updateSelectedCategoryFilter, f.categoryFilter,
            &QComboBox::setCurrentIndex);
    connect(m_model, &CpuMetricConfigDialogModel::updateMessage, f.messageLabel, &QLabel::setText);
    connect(m_model, &CpuMetricConfigDialogModel::updateViewActionsEnabled, f.addSelectedEventButton,
            &QWidget::setEnabled);
    connect(m_model, &CpuMetricConfigDialogModel::updateViewActionsEnabled, f.removeSelectedEventButton,
            &QWidget::setEnabled);
    connect(m_model, &CpuMetricConfigDialogModel::updateViewCommandLine, f.cmdLineEdit, &QLineEdit::setText);

    connect(f.availableTargetHostCombobox, qOverload<int>(&QComboBox::currentIndexChanged), m_model,
            &CpuMetricConfigDialogModel::setSelectedHost);
    // The model filters by category name and not by position, so the index is turned into the
    // entry's text first.
    connect(f.categoryFilter, qOverload<int>(&QComboBox::currentIndexChanged), m_model,
            [this](int index) { m_model->setCategoryFilter(m_form->categoryFilter->itemText(index)); });
    connect(f.addSelectedEventButton, &QToolButton::clicked, m_model, &CpuMetricConfigDialogModel::addSelectedEvents);
    // The signal carries the clicked index, which the slot does not take and Qt drops. What is
    // added is the current selection, and the double click has normally made the clicked row part
    // of it.
    connect(f.availableEventList, &QListView::doubleClicked, m_model, &CpuMetricConfigDialogModel::addSelectedEvents);
    connect(f.availableEventFilterEdit, &QLineEdit::textChanged, m_model, &CpuMetricConfigDialogModel::setFilter);
    connect(f.removeSelectedEventButton, &QToolButton::clicked, m_model,
            &CpuMetricConfigDialogModel::removeSelectedEvents);
    connect(f.selectedEventList, &QListView::doubleClicked, m_model,
            &CpuMetricConfigDialogModel::removeSelectedEvents);

    // Return is the key of the main block and Enter that of the keypad, so both are listed. The
    // Right arrow points towards the selected list, as Left does towards the available one in the
    // second listener.
    auto *addKeys = new KeyPressListener({Qt::Key_Right, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}, this);
    // The keys click the button and do not call the model directly. click() does nothing on a
    // disabled button, so the keys stop working together with the button when the model disables
    // the actions.
    connect(addKeys, qOverload<>(&KeyPressListener::keyPressed), f.addSelectedEventButton, &QToolButton::click);
    f.availableEventList->installEventFilter(addKeys);
    auto *removeKeys = new KeyPressListener(
        {Qt::Key_Delete, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}, this);
    connect(removeKeys, qOverload<>(&KeyPressListener::keyPressed), f.removeSelectedEventButton,
            &QToolButton::click);
    f.selectedEventList->installEventFilter(removeKeys);

    // The model has run init() once in its constructor, when nothing was connected and its signals
    // were lost. This second run must stay last, since it delivers the message, the host and,
    // through the host, the lists and the command line.
    m_model->init();
}

// Returns a copy of the model's current parameters, which follow each edit. They hold changes even
// after a cancelled dialog, so the caller must look at the dialog's result before using them.
CpuMetricConfigDialogParam CpuMetricConfigDialog::params() const
{
    return m_model->params();
}

// Fills in the events directory only. The probes, the host and its metrics are left for the caller
// to add.
CpuMetricConfigDialogParam CpuMetricConfigDialog::getInitialParam(const QString &metricsDir)
{
    CpuMetricConfigDialogParam params;
    params.eventsRootDir = PmuEvent::Factory::getEventsRootDirFromMetricsDir(metricsDir);
    return params;
}

CpuMetricConfigDialogParam cpuMetricConfigParam(const LUMConfig &config, const PmuProbeResult &probes,
                                                const QString &metricsDir)
{
    CpuMetricConfigDialogParam params = CpuMetricConfigDialog::getInitialParam(metricsDir);
    params.probeResult = probes;
    params.selectedTargetHost = config.getTargetHostProbeFile();
    // The configuration holds one metrics text, which is filed under the configured host. Hosts
    // the user switches to in the dialog have no entry until events are added or removed for them.
    params.perfMetricsByHost.insert(params.selectedTargetHost, config.getPerfMetricsString());
    return params;
}

bool storeCpuMetricConfig(const CpuMetricConfigDialogParam &params, KIVConfig &config)
{
    LUMConfig *lum = config.getLUMConfig();
    // Checked before anything is set, so a configuration without this part is left untouched.
    if (!lum)
        return false;
    lum->setTargetHostProbeFile(params.selectedTargetHost);
    // The configuration keeps the host as the path of its probe file, and the CPU id is looked up
    // from the probe with that path. Both must come from the same selection to fit together.
    lum->setTargetHostCpuId(params.probeResult.getProbeWithFileName(params.selectedTargetHost).cpuId());
    lum->setPerfMetricsString(params.perfMetricsForSelectedHost());
    return config.writeSettings();
}

bool configureCpuMetrics(PortalUtils &utils, KIVConfig &config, const std::function<void()> &showHelp)
{
    const Maybe<PmuProbeResult> probes = utils.getPmuProbes();
    LUMConfig *lum = config.getLUMConfig();
    // Both conditions are tested before the dialog is built, because the probes' value and the
    // pointer are used to prepare its parameters.
    if (!probes.isValid() || !lum)
        return false;
    CpuMetricConfigDialog dialog(
        cpuMetricConfigParam(*lum, probes.value(), Singleton<ZorvaneGlobals>::instance()->metricsPath()), nullptr);
    // Calling an empty std::function throws, so without a handler the signal is left unconnected.
    if (showHelp)
        QObject::connect(&dialog, &CpuMetricConfigDialog::helpRequested, &dialog, showHelp);
    // Cancel and closing the window both end here, before anything has been written to the
    // configuration.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is a local object and outlives exec(), so its parameters can still be read after
    // the window has closed.
    return storeCpuMetricConfig(dialog.params(), config);
}
