#pragma once

#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"

#include <QString>

// The proxy of "TestObjectImpl", a fixture that exercises the call
// mechanism itself (ten arguments, char arguments, signals of five
// arguments). No feature of the front end creates one.
class TestObject : public PortalObject
{
    Q_OBJECT

public:
    TestObject(Portal *portal, QObject *parent);
    ~TestObject() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool testMethod1(char a, char b, char c);
    virtual Maybe<QString> testMethod2(const QString &s);
    virtual Maybe<QString> getTestString();
    virtual bool canIHaveStringPlease();
    virtual Maybe<QString> join(int one, int two, int three, int four, int five, int six,
                                int seven, int eight, int nine, int ten);
    virtual bool joinStateful(int one, int two, int three, int four, int five, int six,
                              int seven, int eight, int nine, int ten);
    virtual Maybe<QString> getLastJoinResult();

signals:
    void testSignal1();
    void testSignal2(const QString &text);
    void testSignal3(const QString &text, int a, int b, int c, char d);
    void haveMyString(const QString &text);
};
