#pragma once

// The main of a scene test: its application made as the program's start-up
// makes it for a run for pictures, a widget application whose OpenGL
// contexts are shared, as in a run with a user, in the environment and the
// look of such a run. Unlike QTEST_MAIN, it does not fix the resolution at
// 96 dots per inch: the pictures' own resolution holds, as in the program,
// so the tests' pictures are the program's own on any platform.

#include "screenshots/screenshots.h"

#include <QApplication>
#include <QtTest>

#define SCENE_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        Screenshots::prepareEnvironment();                                                         \
        Screenshots::prepareLook();                                                                \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
