#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace TextEditor {

// Objects that belong together and find each other: an editor widget and
// its find support. The aggregate does not own its components; it goes away
// with the first of them.
class Aggregate : public QObject
{
    Q_OBJECT

public:
    explicit Aggregate(QObject *parent = nullptr);
    ~Aggregate() override;

    // False when the component is in an aggregate already.
    bool add(QObject *component);
    void remove(QObject *component);

    template<typename T>
    T *component() const
    {
        for (const QPointer<QObject> &object : m_components) {
            if (T *found = qobject_cast<T *>(object.data()))
                return found;
        }
        return nullptr;
    }

    // The aggregate that holds the object, or null.
    static Aggregate *parentAggregate(const QObject *object);

private:
    QList<QPointer<QObject>> m_components;
};

} // namespace TextEditor
