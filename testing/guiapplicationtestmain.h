#pragma once

// The main of a test that needs fonts, palettes or icons, and so a GUI
// application, but makes no widget: QTEST_MAIN would make a widget application.
// Run by hand with no platform chosen, it takes the offscreen one that CTest
// gives it, so that it needs no display; a platform chosen is kept.

#include <QGuiApplication>
#include <QtTest>

#define GUI_APPLICATION_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QGuiApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
