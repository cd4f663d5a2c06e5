/*
 * Shows one process in a legend as a check box with a colour swatch, and reports each change of
 * its state through clicked() together with the process number.
 */
#include "debugger/arrays/graph3d/legenditem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

LegendItem::LegendItem(QWidget *parent, int pid, const QColor &colour)
    : QWidget(parent)
    , m_checkBox(new QCheckBox(this))
    , m_pid(pid)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_checkBox);
    QSizePolicy policy = m_checkBox->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    m_checkBox->setSizePolicy(policy);

    const int side = qMax(2, qMin(m_checkBox->iconSize().height(),
                                  QFontMetrics(m_checkBox->font()).height()));
    QPixmap swatch(side, side);
    swatch.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap becomes an icon. The outline reaches
        // one pixel past the given size, so a side of 16 paints pixels 0 to 14.
        QPainter painter(&swatch);
        painter.setPen(Qt::black);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.drawRect(0, 0, side - 2, side - 2);
    }
    m_checkBox->setIcon(QIcon(swatch));

    // Checked before the connection is made, so construction emits no clicked().
    m_checkBox->setChecked(true);
    m_text = tr("Process %0").arg(pid);
    m_checkBox->setText(m_text);
    connect(m_checkBox, &QCheckBox::toggled, this, &LegendItem::toggled);
    show();
    adjustSize();
}

void LegendItem::setChecked(bool c)
{
    // A real change of state also emits clicked() through toggled(); setting the current state
    // again emits nothing.
    m_checkBox->setChecked(c);
}

void LegendItem::toggled(bool b)
{
    emit clicked(m_pid, b);
}
