/*
 * Ties QObjects together through a dynamic property: add() stores the aggregate in each component,
 * and parentAggregate() reads it back from whichever component the caller has.
 */
#include "aggregate.h"

#include <QVariant>

namespace TextEditor {

namespace {
// The aggregate of a component is kept on the component itself, so no
// process-wide table is needed.
const char AggregateProperty[] = "_strix_aggregate";
} // namespace

Aggregate::Aggregate(QObject *parent)
    : QObject(parent)
{
}

Aggregate::~Aggregate()
{
    // Clears the property on components still alive, or parentAggregate() would hand out a deleted
    // aggregate.
    for (const QPointer<QObject> &object : qAsConst(m_components)) {
        if (object)
            object->setProperty(AggregateProperty, QVariant());
    }
}

bool Aggregate::add(QObject *component)
{
    if (!component || parentAggregate(component))
        return false;
    m_components.append(component);
    component->setProperty(AggregateProperty, QVariant::fromValue<QObject *>(this));
    connect(component, &QObject::destroyed, this, [this]() { deleteLater(); });
    return true;
}

void Aggregate::remove(QObject *component)
{
    for (int i = 0; i < m_components.size(); ++i) {
        if (m_components.at(i) == component) {
            m_components.removeAt(i);
            component->setProperty(AggregateProperty, QVariant());
            // Without this, a component that was removed would still take the aggregate with it
            // when destroyed.
            disconnect(component, nullptr, this, nullptr);
            return;
        }
    }
}

Aggregate *Aggregate::parentAggregate(const QObject *object)
{
    if (!object)
        return nullptr;
    return qobject_cast<Aggregate *>(object->property(AggregateProperty).value<QObject *>());
}

} // namespace TextEditor
