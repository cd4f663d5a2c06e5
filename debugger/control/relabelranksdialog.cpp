#include "debugger/control/relabelranksdialog.h"

#include "common/config/nomenclature.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

RelabelRanksDialog::RelabelRanksDialog(const QString &expression, QWidget *parent)
    : QDialog(parent)
    , mExpression(expression)
{
    setupUi();
    const QString ranks = Nomenclature::rank(false, true, false, true);
    const QString processes = Nomenclature::process(false, true, false, true);
    setWindowTitle(tr("Relabel %0")
                           .replace(QLatin1String("%0"),
                                    Nomenclature::rank(true, true, false, true)));
    // Each placeholder in one pass, so that an expression holding "%1"
    // stays as written.
    label->setText(tr("In the previous session you chose new %0 for the %1 using the "
                      "expression:\n%2\n\nYou can relabel the %1 now using the same expression "
                      "this session, or leave them as they are.\n\nYou may have to run your "
                      "program a bit before the expression is valid. You can use the "
                      "Cross-Process Comparison window to relabel the %0 at any point and your "
                      "previous groups, breakpoints, etc. will be restored.")
                           .replace(QLatin1String("%2"), QLatin1String("%3"))
                           .replace(QLatin1String("%1"), QLatin1String("%2"))
                           .replace(QLatin1String("%0"), QLatin1String("%1"))
                           .arg(ranks, processes,
                                expression.isEmpty() ? tr("<unknown>") : expression));
    ignorePushButton->setText(
            tr("&Leave the %0\nas they are").replace(QLatin1String("%0"), ranks));
    autoPushButton->setEnabled(!expression.isEmpty());
}

RelabelRanksDialog::~RelabelRanksDialog() = default;

void RelabelRanksDialog::setupUi()
{
    setObjectName(QStringLiteral("RelabelRanksDialog"));
    resize(723, 212);
    auto *top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout_2"));
    top->setSpacing(18);
    top->setSizeConstraint(QLayout::SetFixedSize);
    const int side = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    top->setContentsMargins(side, 9, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 18);

    auto *first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout_2"));
    first->setSpacing(0);
    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setPixmap(QPixmap(QStringLiteral(":/ranks/ranks.png")));
    iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    first->addWidget(iconLabel, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->addSpacing(9);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(label);
    first->addLayout(column);
    top->addLayout(first);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto button = [this, buttons](const char *name, const QString &text, bool wide) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        if (wide)
            b->setMinimumWidth(200);
        buttons->addWidget(b);
        return b;
    };
    helpPushButton = button("helpPushButton", tr("&Help"), false);
    autoPushButton = button("autoPushButton", tr("&Relabel using the\nsame expression"), true);
    cpcPushButton =
            button("cpcPushButton", tr("&Open the Cross-Process\nComparison Window"), true);
    ignorePushButton = button("ignorePushButton", QString(), true);
    top->addLayout(buttons);

    connect(helpPushButton, &QPushButton::clicked, this,
            &RelabelRanksDialog::on_helpPushButton_clicked);
    connect(autoPushButton, &QPushButton::clicked, this,
            &RelabelRanksDialog::on_autoPushButton_clicked);
    connect(cpcPushButton, &QPushButton::clicked, this,
            &RelabelRanksDialog::on_cpcPushButton_clicked);
    connect(ignorePushButton, &QPushButton::clicked, this,
            &RelabelRanksDialog::on_ignorePushButton_clicked);
}

void RelabelRanksDialog::choose(Choice choice)
{
    mChoice = choice;
    accept();
}

void RelabelRanksDialog::on_autoPushButton_clicked()
{
    choose(Relabel);
}

void RelabelRanksDialog::on_cpcPushButton_clicked()
{
    choose(OpenComparison);
}

void RelabelRanksDialog::on_ignorePushButton_clicked()
{
    choose(Leave);
}

void RelabelRanksDialog::on_helpPushButton_clicked()
{
    emit launchAssistant(QStringLiteral("kiv/variables_and_data/assign_mpi_ranks.html#assign-mpi-ranks"));
}
