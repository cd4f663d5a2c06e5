#pragma once

#include <QObject>
#include <QPointer>

class ObjectLookup;

// Base of the objects that live in an ObjectLookup; knows its registry so
// that it can find its fellow objects by id.
class ObjectLooker : public QObject
{
    Q_OBJECT

public:
    explicit ObjectLooker(QObject *parent = nullptr);

    void setObjectLookup(ObjectLookup *lookup);
    ObjectLookup *getObjectLookup() const;

private:
    QPointer<ObjectLookup> mLookup;
};
