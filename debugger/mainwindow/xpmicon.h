#pragma once

#include <QIcon>

// An icon of a compiled-in XPM picture that decodes the picture when it is
// first drawn or measured, not when it is made: the process-control actions
// are made with the window, while their tool bars and menus first show
// after the welcome page. Every answer is the one QIcon(QPixmap(xpm)) gives.
QIcon xpmIcon(const char *const *xpm);
