#include "debugger/arrays/mdarrayviewer.h"

#include "gui-util/mdatable.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MDArrayViewer::MDArrayViewer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MDArrayViewer"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Multi-Dimensional Array Viewer"));
    resize(600, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mArrayExpression = new QLineEdit(this);
    mArrayExpression->setObjectName(QStringLiteral("mArrayExpression"));
    layout->addWidget(mArrayExpression);
    mDataTable = new MDATable(this);
    mDataTable->setObjectName(QStringLiteral("dataTable"));
    layout->addWidget(mDataTable, 100);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("hboxLayout1"));
    buttons->addStretch(1);
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setShortcut(QKeySequence(tr("Alt+C")));
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

MDArrayViewer::~MDArrayViewer() = default;

void MDArrayViewer::setExpressionText(const QString &text)
{
    mArrayExpression->setText(text);
}

QString MDArrayViewer::expressionText() const
{
    return mArrayExpression->text();
}
