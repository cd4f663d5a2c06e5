#include "objectlooker.h"

#include "objectlookup.h"

ObjectLooker::ObjectLooker(QObject *parent)
    : QObject(parent)
{
}

void ObjectLooker::setObjectLookup(ObjectLookup *lookup)
{
    mLookup = lookup;
}

ObjectLookup *ObjectLooker::getObjectLookup() const
{
    return mLookup.data();
}
