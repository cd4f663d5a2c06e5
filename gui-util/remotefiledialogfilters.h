#pragma once

#include "gui-util/kivutilgui_global.h"

#include <QString>
#include <QStringList>

// Name-filter texts of the file dialog: "Images (*.png *.jpg)", several of
// them separated by ";;" or by newlines.
KIVUTILGUI_EXPORT QStringList qt_make_filter_list(const QString &filter);
KIVUTILGUI_EXPORT QStringList qt_clean_filter_list(const QString &filter);
KIVUTILGUI_EXPORT QStringList qt_strip_filters(const QStringList &filters);
// Expands a leading "~" or "~user" on the local machine.
KIVUTILGUI_EXPORT QString qt_tildeExpansion(const QString &path, bool *expanded = nullptr);
