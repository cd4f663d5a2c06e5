#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>

// Writes a JSON document piece by piece in the indented form that
// QJsonDocument::toJson gives (four spaces a level, one member or element a
// line, shortest round-trip numbers, null for a number that is not
// finite), without holding the document as Qt values: Qt 5's JSON classes
// give a broken document past about 128 MB. Members are written in the
// order given, so callers give them in ascending order of key, as Qt sorts
// them.
class JsonStreamWriter
{
public:
    explicit JsonStreamWriter(QByteArray *out);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(const QString &name);

    void writeNull();
    void writeBool(bool value);
    void writeInteger(qint64 value);
    void writeDouble(double value);
    void writeString(const QString &text);
    void writeValue(const QJsonValue &value);
    // The members of the object in Qt's order (its keys ascending).
    void writeObject(const QJsonObject &object);
    void writeArray(const QJsonArray &array);
    void writeDoubles(const QVector<double> &values);

    // Closes the document: the newline after the outermost closing brace.
    void finish();

    static void appendDouble(QByteArray &out, double value);
    static void appendString(QByteArray &out, const QString &text);

private:
    void beforeValue();
    void close(char bracket);
    void newLine(int depth);

    QByteArray *mOut;
    int mDepth = 0;
    // Whether the innermost open object or array holds a member yet.
    QVector<bool> mHasMembers;
    bool mAfterKey = false;
};
