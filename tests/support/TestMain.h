#pragma once

#include "platform/Application.h"

#include <QTest>

// QTEST_MAIN with our own application object, so its notify() (hook, exception display) runs.
#define QUILLOW_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                         \
    {                                                                                                       \
        platform::Application app(argc, argv);                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                           \
        TestObject tc;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                          \
        return QTest::qExec(&tc, argc, argv);                                                               \
    }
