#pragma once

#include "common/utils/objectlooker.h"

#include <QString>

// Exercises the portal itself: calls with and without arguments and
// results, a result kept in the object, and signals of several shapes.
class TestObjectImpl : public ObjectLooker
{
    Q_OBJECT

public:
    TestObjectImpl() = default;

signals:
    void testSignal1();
    void testSignal2(QString);
    void testSignal3(QString, int, int, int, char);
    void haveMyString(QString);

public slots:
    virtual void testMethod1(char a, char b, char c);
    QString testMethod2(QString s);
    QString getTestString();
    // Answers through haveMyString only.
    void canIHaveStringPlease();
    QString join(int one, int two, int three, int four, int five, int six, int seven, int eight,
                 int nine, int ten);
    void joinStateful(int one, int two, int three, int four, int five, int six, int seven,
                      int eight, int nine, int ten);
    QString getLastJoinResult();

private:
    QString mLastJoinResult;
};
