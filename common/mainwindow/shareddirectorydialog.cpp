/*
 * Builds a small dialog around one line of text, the directory, and keeps its buttons in step with
 * that text. Typing, browsing and setSharedDirectory all change the line edit, whose textChanged
 * signal decides whether OK is enabled. The result is read back with getSharedDirectory after the
 * dialog is accepted; an accepted dialog with an empty text means the user has no shared
 * directory. Help is passed on as a signal and not opened here.
 */
#include "common/mainwindow/shareddirectorydialog.h"

#include "common/config/nomenclature.h"
#include "common/widgets/filedialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

SharedDirectoryDialog::SharedDirectoryDialog(QWidget *parent, const char *name, bool modal,
                                             Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    resize(711, 110);
    setSizeGripEnabled(false);

    vboxLayout = new QVBoxLayout(this);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);

    textLabel1 = new QLabel(this);
    textLabel1->setObjectName(QStringLiteral("textLabel1"));
    textLabel1->setWordWrap(false);
    vboxLayout->addWidget(textLabel1);

    // Made without a parent: addLayout on the outer layout takes ownership of it further down, and
    // the same goes for the button row.
    hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    lineEdit1 = new QLineEdit(this);
    lineEdit1->setObjectName(QStringLiteral("lineEdit1"));
    hboxLayout->addWidget(lineEdit1);
    pushButton5 = new QPushButton(this);
    pushButton5->setObjectName(QStringLiteral("pushButton5"));
    pushButton5->setIcon(QIcon(QStringLiteral(":/folder.png")));
    hboxLayout->addWidget(pushButton5);
    vboxLayout->addLayout(hboxLayout);

    hboxLayout1 = new QHBoxLayout;
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    pushButton = new QPushButton(this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    hboxLayout1->addWidget(pushButton);
    pushButton4 = new QPushButton(this);
    pushButton4->setObjectName(QStringLiteral("pushButton4"));
    hboxLayout1->addWidget(pushButton4);
    // Takes up the spare width, which pushes OK and Cancel to the right edge.
    spacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hboxLayout1->addItem(spacer);
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setDefault(true);
    // The line edit starts empty, and textChanged only fires on a change, so the matching state
    // has to be set by hand.
    buttonOk->setEnabled(false);
    hboxLayout1->addWidget(buttonOk);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    hboxLayout1->addWidget(buttonCancel);
    vboxLayout->addLayout(hboxLayout1);

    connect(lineEdit1, &QLineEdit::textChanged, this,
            &SharedDirectoryDialog::lineEdit1_textChanged);
    connect(pushButton5, &QPushButton::clicked, this, &SharedDirectoryDialog::pushButton5_clicked);
    connect(pushButton, &QPushButton::clicked, this, &SharedDirectoryDialog::on_pushButton_clicked);
    connect(pushButton4, &QPushButton::clicked, this, &SharedDirectoryDialog::pushButton4_clicked);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it writes to the label and buttons created above.
    retranslateUi();
}

SharedDirectoryDialog::~SharedDirectoryDialog() = default;

void SharedDirectoryDialog::retranslateUi()
{
    setWindowTitle(tr("Shared Directory Configuration"));
    if (mError.isNull())
        textLabel1->setText(tr("Select a directory which is mounted at the same place on all the "
                               "nodes you want to run MPI programs on."));
    else
        setError(mError);
    pushButton->setText(tr("&Help"));
    pushButton4->setText(tr("I &don't have a shared directory"));
    pushButton4->setShortcut(QKeySequence(tr("Alt+D")));
    buttonOk->setText(tr("&OK"));
    buttonCancel->setText(tr("&Cancel"));
}

void SharedDirectoryDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void SharedDirectoryDialog::setError(const QString &error)
{
    // Kept so that retranslateUi can rebuild the label later.
    mError = error;
    // Both arguments go in through one arg call. Chained calls would also replace a %2 that
    // happened to stand inside the error text.
    textLabel1->setText(tr("%1\nSelect a directory which is mounted at the same place on all the "
                           "nodes you want to run %2 programs on.")
                                .arg(error, Nomenclature::paradigm(false, true)));
}

void SharedDirectoryDialog::setSharedDirectory(const QString &directory)
{
    // Emits textChanged when the text differs, so OK follows without further work here.
    lineEdit1->setText(directory);
}

QString SharedDirectoryDialog::getSharedDirectory() const
{
    return lineEdit1->text();
}

void SharedDirectoryDialog::lineEdit1_textChanged(const QString &text)
{
    buttonOk->setEnabled(!text.isEmpty());
}

void SharedDirectoryDialog::pushButton5_clicked()
{
    const QString directory =
            FileDialog::getRemoteExistingDirectory(this, QString(), lineEdit1->text());
    // An empty result leaves the typed directory as it was.
    if (!directory.isEmpty())
        lineEdit1->setText(directory);
}

// The answer for users without a shared directory. Clearing the text disables OK, so the dialog is
// accepted directly; the caller then reads an empty directory.
void SharedDirectoryDialog::pushButton4_clicked()
{
    lineEdit1->clear();
    accept();
}

// Connected by hand in the constructor. The name also fits Qt's connectSlotsByName pattern for the
// object pushButton, so calling that function as well would run this slot twice.
void SharedDirectoryDialog::on_pushButton_clicked()
{
    emit launchAssistant(QStringLiteral("general_troubleshooting_appendix/starting_a_program/"
                                        "no_shared_home_directory.html#no-shared-home-directory"));
}
