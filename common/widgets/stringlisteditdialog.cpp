/*
 * Edits a list of strings held in a QStringListModel, which the list view shows and changes in
 * place. Button clicks and the Delete key change the model; signals from the model and the
 * selection then set which buttons are enabled, so the slots that change rows do not touch the
 * buttons. The button slots are bound by object name in setupUi, before the constructor makes the
 * model. The destructor unhooks the dialog from the view and the model before the form goes.
 */
#include "common/widgets/stringlisteditdialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace Ui {
// The base call has to come first, as it writes the editor's text to the model; only then does the
// current row show whether it was left empty. Removing it emits rowsRemoved, which updates the
// dialog's Clear button.
void StringListView::commitData(QWidget *editor)
{
    QListView::commitData(editor);
    const QModelIndex index = currentIndex();
    if (index.isValid() && index.data(Qt::DisplayRole).toString().isEmpty())
        model()->removeRow(index.row(), index.parent());
}

// Holds the form's pointers only: the widgets and layouts are owned through their Qt parents.
class StringListEditDialog
{
public:
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    StringListView *listView = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *addPushButton = nullptr;
    QPushButton *removePushButton = nullptr;
    QPushButton *clearPushButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("StringListEditDialog"));
        dialog->resize(400, 300);
        verticalLayout_2 = new QVBoxLayout(dialog);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        listView = new StringListView(dialog);
        listView->setObjectName(QStringLiteral("listView"));
        horizontalLayout->addWidget(listView);
        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        addPushButton = new QPushButton(dialog);
        addPushButton->setObjectName(QStringLiteral("addPushButton"));
        verticalLayout->addWidget(addPushButton);
        removePushButton = new QPushButton(dialog);
        removePushButton->setObjectName(QStringLiteral("removePushButton"));
        verticalLayout->addWidget(removePushButton);
        clearPushButton = new QPushButton(dialog);
        clearPushButton->setObjectName(QStringLiteral("clearPushButton"));
        verticalLayout->addWidget(clearPushButton);
        // Takes up the spare height, keeping the buttons at the top.
        verticalLayout->addItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout);
        verticalLayout_2->addLayout(horizontalLayout);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        verticalLayout_2->addWidget(buttonBox);
        retranslateUi(dialog);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        // Binds the dialog's on_..._clicked slots by matching object names, so the buttons must
        // exist and be named by now; renaming addPushButton without its slot would leave the
        // button without effect.
        QMetaObject::connectSlotsByName(dialog);
    }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("StringListEditDialog", "Dialog"));
        addPushButton->setText(QCoreApplication::translate("StringListEditDialog", "&Add..."));
        removePushButton->setText(QCoreApplication::translate("StringListEditDialog", "&Remove"));
        clearPushButton->setText(QCoreApplication::translate("StringListEditDialog", "&Clear"));
    }
};
} // namespace Ui

StringListEditDialog::StringListEditDialog(const QStringList &list, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::StringListEditDialog)
{
    ui->setupUi(this);
    model = new QStringListModel(this);
    // setModel gives the view a new selection model, so the connection to selectionModel() can
    // only be made after it.
    ui->listView->setModel(model);
    ui->listView->installEventFilter(this);
    connect(ui->listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StringListEditDialog::selectionChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            &StringListEditDialog::rowsInsertedOrRemoved);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            &StringListEditDialog::rowsInsertedOrRemoved);
    connect(model, &QAbstractItemModel::modelReset, this,
            &StringListEditDialog::rowsInsertedOrRemoved);
    // Nothing is selected yet. Clear is enabled by the modelReset that setStringList emits if the
    // list has entries, which is why the connections come before that call.
    ui->removePushButton->setEnabled(false);
    ui->clearPushButton->setEnabled(false);
    setStringList(list);
}

StringListEditDialog::~StringListEditDialog()
{
    // The form's pointers go before the widgets do, and an editor still open
    // commits (and may remove a row) while they go.
    ui->listView->removeEventFilter(this);
    disconnect(ui->listView->selectionModel(), nullptr, this, nullptr);
    disconnect(model, nullptr, this, nullptr);
}

QStringList StringListEditDialog::stringList() const
{
    return model->stringList();
}

void StringListEditDialog::setStringList(const QStringList &list)
{
    model->setStringList(list);
}

void StringListEditDialog::on_addPushButton_clicked()
{
    const int rows = model->rowCount();
    // An empty entry is already waiting to be filled.
    if (rows > 0 && model->index(rows - 1).data().toString().isEmpty())
        return;
    model->insertRow(rows);
    const QModelIndex index = model->index(rows);
    // The new row, index 3 when there were 3 rows, becomes current before it is edited, since
    // commitData looks at the current row to drop an empty entry.
    ui->listView->setCurrentIndex(index);
    ui->listView->edit(index);
}

void StringListEditDialog::on_removePushButton_clicked()
{
    // The Delete key can lead here with no row selected, so the list may be empty.
    const QModelIndexList selected = ui->listView->selectionModel()->selectedRows(0);
    if (!selected.isEmpty())
        model->removeRow(selected.first().row());
}

void StringListEditDialog::on_clearPushButton_clicked()
{
    // Resets the model, and modelReset then disables the Clear button.
    model->setStringList(QStringList());
}

void StringListEditDialog::selectionChanged()
{
    ui->removePushButton->setEnabled(ui->listView->selectionModel()->hasSelection());
}

void StringListEditDialog::rowsInsertedOrRemoved()
{
    ui->clearPushButton->setEnabled(model->rowCount() > 0);
}

bool StringListEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which holds only for key events. Returning true keeps
    // the view from handling Delete as well; other events pass on to it.
    if (watched == ui->listView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        on_removePushButton_clicked();
        return true;
    }
    return false;
}
