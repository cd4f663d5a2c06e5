#pragma once

#include "common/utils/processlistitem.h"

#include <QList>

class QDataStream;

// The processes to attach to.
using AttachList = QList<ProcessListItem>;

// Stream form: the number of entries (32-bit signed), then each entry in
// its own stream form. A list that cannot be read completely is read as
// empty, with the stream's error status set.
QDataStream &operator<<(QDataStream &stream, const AttachList &list);
QDataStream &operator>>(QDataStream &stream, AttachList &list);
