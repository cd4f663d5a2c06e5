#include "testobject.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

TestObject::TestObject(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("TestObjectImpl"));
}

TestObject::~TestObject() = default;

void TestObject::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool TestObject::testMethod1(char a, char b, char c)
{
    return command(this, "testMethod1", false, Q_ARG(char, a), Q_ARG(char, b), Q_ARG(char, c));
}

Maybe<QString> TestObject::testMethod2(const QString &s)
{
    return query<QString>(this, "testMethod2", "QString", Q_ARG(QString, s));
}

Maybe<QString> TestObject::getTestString()
{
    return query<QString>(this, "getTestString", "QString");
}

bool TestObject::canIHaveStringPlease()
{
    return command(this, "canIHaveStringPlease", false);
}

Maybe<QString> TestObject::join(int one, int two, int three, int four, int five, int six,
                                int seven, int eight, int nine, int ten)
{
    return query<QString>(this, "join", "QString", Q_ARG(int, one), Q_ARG(int, two),
                          Q_ARG(int, three), Q_ARG(int, four), Q_ARG(int, five), Q_ARG(int, six),
                          Q_ARG(int, seven), Q_ARG(int, eight), Q_ARG(int, nine),
                          Q_ARG(int, ten));
}

bool TestObject::joinStateful(int one, int two, int three, int four, int five, int six,
                              int seven, int eight, int nine, int ten)
{
    return command(this, "joinStateful", false, Q_ARG(int, one), Q_ARG(int, two),
                   Q_ARG(int, three), Q_ARG(int, four), Q_ARG(int, five), Q_ARG(int, six),
                   Q_ARG(int, seven), Q_ARG(int, eight), Q_ARG(int, nine), Q_ARG(int, ten));
}

Maybe<QString> TestObject::getLastJoinResult()
{
    return query<QString>(this, "getLastJoinResult", "QString");
}
