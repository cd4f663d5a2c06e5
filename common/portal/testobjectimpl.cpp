#include "testobjectimpl.h"

#include <QStringList>

void TestObjectImpl::testMethod1(char, char, char)
{
}

QString TestObjectImpl::testMethod2(QString)
{
    return QString();
}

QString TestObjectImpl::getTestString()
{
    return QStringLiteral("The test string is this.");
}

void TestObjectImpl::canIHaveStringPlease()
{
    emit haveMyString(QStringLiteral("TestObjectImpl's string."));
}

QString TestObjectImpl::join(int one, int two, int three, int four, int five, int six, int seven,
                             int eight, int nine, int ten)
{
    QStringList numbers;
    for (int n : {one, two, three, four, five, six, seven, eight, nine, ten})
        numbers.append(QString::number(n));
    return numbers.join(QLatin1Char(' '));
}

void TestObjectImpl::joinStateful(int one, int two, int three, int four, int five, int six,
                                  int seven, int eight, int nine, int ten)
{
    mLastJoinResult = join(one, two, three, four, five, six, seven, eight, nine, ten);
}

QString TestObjectImpl::getLastJoinResult()
{
    return mLastJoinResult;
}
