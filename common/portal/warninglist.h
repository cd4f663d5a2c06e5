#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// Warnings for one source file: a line number (from 1) and a message each.
// Stream form: an unsigned 32-bit count, then each line (qint32) and message.
using WarningList = QList<QPair<int, QString>>;
