#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>

// A registry of objects under integer ids, owned by the registry. Ids only
// grow and are never handed out twice.
class ObjectLookup : public QObject
{
    Q_OBJECT

public:
    ObjectLookup();
    ~ObjectLookup() override;

    // The id the object was registered under, or -1.
    int addObject(QObject *object);
    // The registered object, or null when there is none under the id or it
    // has been deleted meanwhile. Lends the object; the registry keeps it.
    QObject *getObject(int id) const;
    // Takes the object out of the registry; it then belongs to the caller.
    QObject *takeObject(int id);

private:
    // Guarded, so that an object deleted behind the registry's back is
    // neither handed out nor deleted a second time.
    QMap<int, QPointer<QObject>> mObjects;
    int mNextId = 0;
};
