#pragma once

#include <algorithm>
#include <ostream>
#include <string>

// Where a token of a CPU metric selection lies: lines and columns from
// 1, columns counting bytes, the end one column past the last character.
namespace cpumetric_yy {

struct position
{
    const std::string *filename = nullptr;
    int line = 1;
    int column = 1;

    void lines(int count)
    {
        if (count) {
            line += count;
            column = 1;
        }
    }
    void columns(int count) { column = std::max(1, column + count); }
};

struct location
{
    position begin;
    position end;

    location() = default;
    explicit location(const std::string *file)
    {
        begin.filename = end.filename = file;
    }

    void step() { begin = end; }
    void columns(int count) { end.columns(count); }
    void lines(int count) { end.lines(count); }
};

std::ostream &operator<<(std::ostream &out, const position &where);
// "1.5" for one character, "1.1-6" for six, "1.2-3.4" across lines, with
// the file names when there are any.
std::ostream &operator<<(std::ostream &out, const location &where);
std::string toString(const location &where);

} // namespace cpumetric_yy
