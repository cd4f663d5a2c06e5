#pragma once

#include "debugger/variables/variabledragdata.h"

#include <QFlags>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>

class QDragMoveEvent;
class QDropEvent;

// The payload of dragged variables and expressions. It travels as plain text
// for any text target and, preferred when decoding, as the same text under a
// format of the program's own; a binary form with each variable's display
// settings goes beside them for the variable panes. Drop targets that take
// only expressions (line edits, the breakpoint views) read the text forms.
class VariableDrag : public QMimeData
{
    Q_OBJECT

public:
    // Accepted by canDecode and decode; the answer does not depend on them.
    enum DecodeOption { NoDecodeOption = 0 };
    Q_DECLARE_FLAGS(DecodeOptions, DecodeOption)

    static const QString VariableMimeType; // "application/vnd.text.variable"
    static const QString VariableMimeTypePersistentData; // "application/vnd.persistentdata.variable"

    // All three formats, from the records in order.
    explicit VariableDrag(const QList<VariableDragData> &variables);

    // "text/plain", then the two formats above.
    static QStringList mimeTypes();

    // The text form: each expression followed by a line feed.
    static QByteArray encodedData(const QStringList &expressions);
    static QByteArray encodedData(const QString &expression);
    // The binary form: the records one after another, with no count.
    static QByteArray encodedData(const QList<VariableDragData> &variables);

    // Whether the data is in one of the three formats.
    static bool canDecode(const QMimeData *data, DecodeOptions options = {});
    static bool canDecode(QDragMoveEvent *event, DecodeOptions options = {});
    // The expressions of the text form, one a line; the program's own format
    // wins over plain text.
    static QStringList decodedData(const QMimeData *data);
    // The records of the binary form, none when the data lacks it. Reading
    // stops before the first record that is not there whole, so a drop cut
    // short or made up elsewhere gives only its whole records.
    static QList<VariableDragData> decodedVariableDragData(const QMimeData *data);

    // A drop with no action decodes to nothing and counts as decoded; one in
    // no format of canDecode is refused (false) and leaves the list as it was.
    static bool decode(QDropEvent *event, QStringList &expressions, DecodeOptions options = {});
    // The first expression of the drop; the string keeps its value when the
    // drop carries none.
    static bool decode(QDropEvent *event, QString &expression, DecodeOptions options = {});
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VariableDrag::DecodeOptions)
