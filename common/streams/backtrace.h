#pragma once

#include <QString>

// The text printed where a stack back-trace would go.
class Backtrace
{
public:
    static QString backtrace();
};
