#pragma once

#include <QGenericArgument>
#include <QLatin1String>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class Portal;

// The base of every proxy: a front-end object that stands for one object
// behind a portal (its Impl), calls the Impl's methods by name through the
// portal and re-emits the Impl's signals when the portal hands them back.
//
// A proxy binds itself to its Impl in its constructor (bindToImpl: the
// portal creates the Impl and gives its id; -1 when there is none) and
// checks the id and the portal before each call. The Impl is destroyed with
// the proxy while the portal lives.
class PortalObject : public QObject
{
    Q_OBJECT

public:
    PortalObject(Portal *portal, QObject *parent);
    ~PortalObject() override;

    int objectId() const { return mObjectId; }
    // Whether an Impl stands behind the proxy: the portal gave it an id and
    // still lives. A proxy whose class the portal does not provide (its
    // program is not installed there) stays usable, but no call it makes
    // can reach anything.
    bool isBound() const;
    QString implClassName() const { return mImplClassName; }
    // Null once the portal object has been destroyed.
    Portal *portal() const;

    // Hands a relayed signal of the Impl to relaySignal.
    void dispatchSignal(const QString &signature, QVariantList &arguments);

    // Emits the proxy's own signal whose normalized signature equals
    // `signature`; a signature the proxy does not declare is ignored.
    virtual void relaySignal(const QString &signature, const QVariantList &arguments) = 0;

public slots:
    // The portal's invoke with this proxy's object id. An error of the
    // program raised by the call (an ExceptionBase thrown by pointer)
    // reaches the caller as a new Exception thrown by pointer.
    bool invoke(const QLatin1String &slot, bool async, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument());
    bool invoke(const QLatin1String &slot, QGenericReturnArgument r,
                QGenericArgument a0 = QGenericArgument(), QGenericArgument a1 = QGenericArgument(),
                QGenericArgument a2 = QGenericArgument(), QGenericArgument a3 = QGenericArgument(),
                QGenericArgument a4 = QGenericArgument(), QGenericArgument a5 = QGenericArgument(),
                QGenericArgument a6 = QGenericArgument(), QGenericArgument a7 = QGenericArgument(),
                QGenericArgument a8 = QGenericArgument(), QGenericArgument a9 = QGenericArgument());

protected:
    // Sets the Impl class name and asks the portal to create the Impl; an id
    // below -1 (class not registered, id clash) is logged as a warning.
    void bindToImpl(const QString &implClassName);

    // What most relays do: finds the signal of this object's class (or of a
    // base between it and PortalObject) with exactly that normalized signature and emits it with
    // the arguments converted to its parameter types; a value that cannot be
    // converted gives the parameter's default value. False, and nothing
    // emitted, when no signal matches or fewer values came than the signal
    // has parameters.
    bool relayToSignal(const QString &signature, const QVariantList &arguments);

private:
    QPointer<Portal> mPortal;
    QString mImplClassName;
    int mObjectId = -1;
};
