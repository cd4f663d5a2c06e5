#include "objectlookup.h"

#include <QVector>

ObjectLookup::ObjectLookup()
    : QObject(nullptr)
{
}

ObjectLookup::~ObjectLookup()
{
    QVector<QPointer<QObject>> objects;
    objects.reserve(mObjects.size());
    for (auto it = mObjects.cbegin(); it != mObjects.cend(); ++it)
        objects.append(it.value());
    // Highest id first; a guard also drops objects that an earlier deletion
    // took with it (a child registered on its own).
    for (int i = objects.size() - 1; i >= 0; --i)
        delete objects.at(i).data();
    mObjects.clear();
}

int ObjectLookup::addObject(QObject *object)
{
    const int id = mNextId++;
    if (mObjects.contains(id))
        return -1;
    mObjects.insert(id, object);
    return id;
}

QObject *ObjectLookup::getObject(int id) const
{
    return mObjects.value(id).data();
}

QObject *ObjectLookup::takeObject(int id)
{
    auto it = mObjects.find(id);
    if (it == mObjects.end())
        return nullptr;
    QObject *object = it.value().data();
    mObjects.erase(it);
    return object;
}
