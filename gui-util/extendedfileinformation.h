#pragma once

#include "gui-util/kivutilgui_global.h"

#include <QFileInfo>
#include <QIcon>
#include <QString>

// What the file system model keeps per entry: the display type that the icon
// provider gives, an icon (left empty by the gatherer: rows are drawn by kind)
// and the file information itself.
class KIVUTILGUI_EXPORT ExtendedFileInformation
{
public:
    ExtendedFileInformation() = default;
    explicit ExtendedFileInformation(const QFileInfo &info) : fileInfo(info) {}

    QString displayType;
    QIcon icon;
    QFileInfo fileInfo;
};
