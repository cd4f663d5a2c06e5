/*
 * Builds the dialog by hand and hands back whatever text the two fields hold when it closes.
 * Typing and the folder buttons both end in the same line edits, so one signal, textChanged,
 * drives the check that enables OK. Object names matter here: the help slot is connected through
 * them, while the other connections are made explicitly. Nothing checks that a named file exists.
 */
#include "profiler/analysis/gui/compareprofilesdialog.h"

#include "common/widgets/filedialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

CompareProfilesDialog::CompareProfilesDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CompareProfilesDialog"));
    resize(512, 102);
    setWindowTitle(tr("Compare Profile Files"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    const QIcon folder(QStringLiteral(":/fileSelector/folder-open.png"));
    // Captures folder by reference, so the lambda may only be called while the constructor runs.
    // It returns the edit and its button because the button is needed just once more, for its
    // connection.
    const auto row = [this, grid, &folder](int r, const QString &label, const char *labelName,
                                           const char *editName, const char *buttonName) {
        auto *text = new QLabel(label, this);
        text->setObjectName(QLatin1String(labelName));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        auto *button = new QPushButton(folder, QString(), this);
        button->setObjectName(QLatin1String(buttonName));
        // Push buttons in a QDialog are auto-default, so without this Enter in a field could open
        // a chooser instead of pressing OK.
        button->setAutoDefault(false);
        grid->addWidget(text, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(button, r, 2);
        return std::make_pair(edit, button);
    };
    const auto baseline = row(0, tr("Baseline:"), "mBaseLineLabel", "mBaselineProfileLineEdit",
                              "mSelectBaselineProfileButton");
    const auto current = row(1, tr("Current:"), "mCurrentLabel", "mCurrentProfileLineEdit",
                             "mSelectCurrentProfileButton");
    mBaselineProfileLineEdit = baseline.first;
    mCurrentProfileLineEdit = current.first;
    layout->addLayout(grid);
    mButtonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, Qt::Horizontal,
        this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    // Connects on_buttonBox_helpRequested by its name, so it must run after the button box exists
    // and is called "buttonBox".
    QMetaObject::connectSlotsByName(this);

    connect(baseline.second, &QPushButton::clicked, this,
            &CompareProfilesDialog::selectBaselineProfile);
    connect(current.second, &QPushButton::clicked, this,
            &CompareProfilesDialog::selectCurrentProfile);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mBaselineProfileLineEdit, &QLineEdit::textChanged, this,
            &CompareProfilesDialog::updateAcceptStatus);
    connect(mCurrentProfileLineEdit, &QLineEdit::textChanged, this,
            &CompareProfilesDialog::updateAcceptStatus);
    mBaselineProfileLineEdit->setFocus();
}

CompareProfilesDialog::~CompareProfilesDialog() = default;

QString CompareProfilesDialog::getBaselineProfile() const
{
    return mBaselineProfileLineEdit->text();
}

QString CompareProfilesDialog::getCurrentProfile() const
{
    return mCurrentProfileLineEdit->text();
}

void CompareProfilesDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral("lum/compare_lum_files/index.html#loading-two-profiles"));
}

// Compares the texts exactly: "a.lum" and "./a.lum" count as different even if they are one file.
void CompareProfilesDialog::updateAcceptStatus()
{
    mButtonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(mBaselineProfileLineEdit->text() != mCurrentProfileLineEdit->text());
}

void CompareProfilesDialog::selectBaselineProfile()
{
    // setText emits textChanged when the text differs, so a chosen file passes through
    // updateAcceptStatus just as a typed one does.
    mBaselineProfileLineEdit->setText(selectProfile());
}

void CompareProfilesDialog::selectCurrentProfile()
{
    mCurrentProfileLineEdit->setText(selectProfile());
}

// Shared by both folder buttons; the caller decides which field takes the result.
QString CompareProfilesDialog::selectProfile()
{
    return FileDialog::getSourceCodeFileName(this, tr("Load Profile Data"), QString(),
                                             tr("LUM Profile File (*.lum)"));
}
