/*
 * Fills a combo box with the memory types the back ends report and tells which one is selected. A
 * request goes out on construction and on each refresh; its merged response rebuilds memoryTypes,
 * sorts it by display text and then refills the combo. From then on combo row i stands for
 * memoryTypes[i], so the two must change together. Until the first answer the combo holds one
 * placeholder row and the vector is empty.
 */
#include "common/widgets/memorytypeselectorwidget.h"

#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "debugger/values/memorytypesresponse.h"

#include "common/protocol/command.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace Ui {
// Creates the layout, label and combo as children of the given widget, which deletes them; this
// object only keeps pointers to them.
class MemoryTypeSelectorWidget
{
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QComboBox *combo = nullptr;

    void setupUi(QWidget *widget)
    {
        if (widget->objectName().isEmpty())
            widget->setObjectName(QStringLiteral("MemoryTypeSelectorWidget"));
        widget->resize(400, 300);
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        combo = new QComboBox(widget);
        // connectSlotsByName below uses this name to connect on_combo_currentIndexChanged, so
        // renaming only one of the two breaks the connection.
        combo->setObjectName(QStringLiteral("combo"));
        // Added before the slots are connected, so the index change from none to 0 is not
        // reported.
        combo->addItem(QString());
        horizontalLayout->addWidget(combo);
        widget->setWindowTitle(QCoreApplication::translate("MemoryTypeSelectorWidget", "Form"));
        label->setText(QCoreApplication::translate("MemoryTypeSelectorWidget", "Allocations from:"));
        combo->setItemText(
            0, QCoreApplication::translate("MemoryTypeSelectorWidget", "Fetching devices..."));
        QMetaObject::connectSlotsByName(widget);
    }
};
} // namespace Ui

MemoryTypeSelectorWidget::MemoryTypeSelectorWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MemoryTypeSelectorWidget)
{
    ui->setupUi(this);
    sendMemoryTypesRequest();
    Morphable::init();
}

// Defined here, where the Ui class is complete: unique_ptr needs the full type to delete it, and
// the header only declares it.
MemoryTypeSelectorWidget::~MemoryTypeSelectorWidget() = default;

void MemoryTypeSelectorWidget::refresh()
{
    sendMemoryTypesRequest();
}

void MemoryTypeSelectorWidget::sendMemoryTypesRequest()
{
    // Without a session nobody would answer, and the action would never be
    // completed and freed.
    if (!VSystem2::getVSystem2())
        return;
    auto *action = new Action();
    action->setTemplateResponse(new MemoryTypesResponse());
    // With this widget as the receiver, Qt drops the connection should the widget be destroyed
    // before the answer comes.
    connect(action, &Action::completeMergedResponse, this,
            &MemoryTypeSelectorWidget::populateMemoryTypes);
    // The session owns the action from here and deletes it when complete.
    VProcess::getMemDevices(VProcess::getAllRanks(), action);
}

void MemoryTypeSelectorWidget::populateMemoryTypes(Command *, Response *response)
{
    memoryTypes.clear();
    // Added whatever the response holds, so a null response or one of another type still leaves
    // the host to choose.
    memoryTypes.emplace_back(MemoryType::HOST, 0);
    if (const auto *types = dynamic_cast<const MemoryTypesResponse *>(response)) {
        for (const MemoryType &type : types->getMemoryTypes())
            memoryTypes.push_back(type);
    }
    // The order is that of the translated text, so GPU 10 comes before GPU 2.
    std::stable_sort(memoryTypes.begin(), memoryTypes.end(),
                     [](const MemoryType &a, const MemoryType &b) {
                         return displayStringFromMemoryType(a)
                             < displayStringFromMemoryType(b);
                     });
    updateCombos();
}

void MemoryTypeSelectorWidget::updateCombos()
{
    // This blocks the widget's own signals, not the combo's: the slot still runs while the list is
    // refilled, but its memoryTypeChanged reaches nobody.
    const QSignalBlocker blocker(this);
    const int current = ui->combo->currentIndex();
    const bool remembered = current >= 0 && size_t(current) < memoryTypes.size();
    const MemoryType previous = remembered ? memoryTypes[size_t(current)]
                                           : MemoryType(MemoryType::HOST, 0);
    ui->combo->clear();
    for (const MemoryType &type : memoryTypes) {
        ui->combo->addItem(displayStringFromMemoryType(type));
        if (remembered && type == previous)
            ui->combo->setCurrentIndex(ui->combo->count() - 1);
    }
}

MemoryType MemoryTypeSelectorWidget::memoryType() const
{
    const int index = ui->combo->currentIndex();
    // Before the first answer the placeholder row has index 0 while the vector is empty, so it is
    // the size test that yields the host.
    if (index < 0 || size_t(index) >= memoryTypes.size())
        return MemoryType(MemoryType::HOST, 0);
    return memoryTypes[size_t(index)];
}

void MemoryTypeSelectorWidget::setSelectedMemoryType(const QString &text)
{
    const int index = ui->combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A change of row made here runs the combo's slot too and so emits memoryTypeChanged.
    if (index >= 0)
        ui->combo->setCurrentIndex(index);
}

QStringList MemoryTypeSelectorWidget::memoryTypeDisplayStrings() const
{
    QStringList names;
    for (const MemoryType &type : memoryTypes)
        names << displayStringFromMemoryType(type);
    return names;
}

// This text labels, sorts and finds the entries, so changing it also changes their order and what
// setSelectedMemoryType accepts.
QString MemoryTypeSelectorWidget::displayStringFromMemoryType(MemoryType type)
{
    switch (type.kind()) {
    case MemoryType::HOST:
        return tr("Host");
    case MemoryType::GPU:
        return tr("GPU %1").arg(type.deviceID());
    case MemoryType::PMEM:
        return tr("PMDK");
    }
    return QString();
}

void MemoryTypeSelectorWidget::on_combo_currentIndexChanged(int)
{
    emit memoryTypeChanged();
}
