/*
 * Wraps a TemplateWidget in a window with OK and Cancel and passes loading, values and focus on to
 * it. The constructor gives the form the tags that the launch system fills, which has to come
 * before load() builds the rows. setValues() and setFocus() reach only rows that exist, so they
 * belong after load(). getValues() reads the form whichever button closed the dialog; the caller
 * decides by the result of exec().
 */
#include "common/run/templatedialog.h"

#include "common/run/templatefillertags.h"
#include "common/run/templatewidget.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

TemplateDialog::TemplateDialog(QWidget *parent, const char *name, bool modal,
                               Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(tr("Queue Parameters"));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    m_widget = new TemplateWidget(this);
    m_widget->setSupportedTags(TemplateFillerTags::getSupportedTags());
    layout->addWidget(m_widget);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setAutoDefault(true);
    ok->setDefault(true);
    buttons->addWidget(ok);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAutoDefault(true);
    cancel->setShortcut(QKeySequence(tr("Esc")));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The window starts at 400 by 320 or more, as the empty form asks for little.
    const QSize hint = minimumSizeHint();
    resize(qMax(hint.width(), 400), qMax(hint.height(), 320));
}

TemplateDialog::~TemplateDialog() = default;

bool TemplateDialog::load(const QString &path)
{
    const bool loaded = m_widget->load(path);
    // Sized for the empty form at construction: the rows, and the reason
    // when the file cannot be read, are shown whole.
    layout()->invalidate();
    // The window only grows here: at 400 by 320 with a hint of 520 by 300 it becomes 520 by 320.
    // The form bounds its part of the hint to a share of the screen.
    const QSize hint = sizeHint();
    resize(qMax(width(), hint.width()), qMax(height(), hint.height()));
    return loaded;
}

QMap<QString, QString> TemplateDialog::getValues() const
{
    return m_widget->getValues();
}

void TemplateDialog::setValues(const QMap<QString, QString> &values)
{
    m_widget->setValues(values);
}

// This overload hides QWidget::setFocus() for callers that hold a TemplateDialog. A tag without a
// row changes nothing.
void TemplateDialog::setFocus(const QString &tag)
{
    m_widget->setFocus(tag);
}
