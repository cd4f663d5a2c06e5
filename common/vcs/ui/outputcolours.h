#pragma once

#include <QColor>

// The colours of a program's streams, one set for every output view: the
// build output here and the program output of the main window (Viewer),
// which stands above and takes them from here.
namespace OutputColours {

constexpr QRgb StandardOutput = 0xff202020; // (32, 32, 32)
constexpr QRgb StandardInput = 0xff5a7891;  // (90, 120, 145)
constexpr QRgb StandardError = 0xffb01010;  // (176, 16, 16)

} // namespace OutputColours
