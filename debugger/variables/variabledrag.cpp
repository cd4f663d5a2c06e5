#include "variabledrag.h"

#include <QDataStream>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTextStream>

const QString VariableDrag::VariableMimeType = QStringLiteral("application/vnd.text.variable");
const QString VariableDrag::VariableMimeTypePersistentData =
        QStringLiteral("application/vnd.persistentdata.variable");

namespace {
const QString PlainText = QStringLiteral("text/plain");
}

VariableDrag::VariableDrag(const QList<VariableDragData> &variables)
{
    QStringList expressions;
    expressions.reserve(variables.size());
    for (const VariableDragData &variable : variables)
        expressions.append(variable.expression());
    const QByteArray text = encodedData(expressions);
    setData(PlainText, text);
    setData(VariableMimeType, text);
    setData(VariableMimeTypePersistentData, encodedData(variables));
}

QStringList VariableDrag::mimeTypes()
{
    return {PlainText, VariableMimeType, VariableMimeTypePersistentData};
}

QByteArray VariableDrag::encodedData(const QStringList &expressions)
{
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    for (const QString &expression : expressions)
        stream << expression << '\n';
    stream.flush();
    return bytes;
}

QByteArray VariableDrag::encodedData(const QString &expression)
{
    return encodedData(QStringList{expression});
}

QByteArray VariableDrag::encodedData(const QList<VariableDragData> &variables)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const VariableDragData &variable : variables)
        stream << variable;
    return bytes;
}

bool VariableDrag::canDecode(const QMimeData *data, DecodeOptions)
{
    return data
            && (data->hasFormat(VariableMimeType) || data->hasFormat(PlainText)
                || data->hasFormat(VariableMimeTypePersistentData));
}

bool VariableDrag::canDecode(QDragMoveEvent *event, DecodeOptions options)
{
    return event && canDecode(event->mimeData(), options);
}

QStringList VariableDrag::decodedData(const QMimeData *data)
{
    QStringList expressions;
    if (!data)
        return expressions;
    QByteArray bytes = data->hasFormat(VariableMimeType) ? data->data(VariableMimeType)
                                                         : data->data(PlainText);
    QTextStream stream(&bytes, QIODevice::ReadOnly);
    QString line;
    // readLineInto ends a line at "\n" and at "\r\n", and gives no entry
    // after a final line end.
    while (stream.readLineInto(&line))
        expressions.append(line);
    return expressions;
}

QList<VariableDragData> VariableDrag::decodedVariableDragData(const QMimeData *data)
{
    QList<VariableDragData> variables;
    if (!data || !data->hasFormat(VariableMimeTypePersistentData))
        return variables;
    const QByteArray bytes = data->data(VariableMimeTypePersistentData);
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        VariableDragData variable;
        stream >> variable;
        if (stream.status() != QDataStream::Ok) {
            qWarning("A dropped variable record is cut short; the drop keeps the %d before it.",
                     variables.size());
            break;
        }
        variables.append(variable);
    }
    return variables;
}

bool VariableDrag::decode(QDropEvent *event, QStringList &expressions, DecodeOptions options)
{
    if (!event)
        return false;
    if (event->dropAction() == Qt::IgnoreAction)
        return true;
    if (!canDecode(event->mimeData(), options))
        return false;
    expressions = decodedData(event->mimeData());
    return true;
}

bool VariableDrag::decode(QDropEvent *event, QString &expression, DecodeOptions options)
{
    QStringList expressions;
    const bool decoded = decode(event, expressions, options);
    if (decoded && !expressions.isEmpty())
        expression = expressions.first();
    return decoded;
}
