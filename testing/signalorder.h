#pragma once

// Records every signal an object emits, in order, as text: the signal's
// name, then its arguments in brackets: numbers and flags as written, null
// pointers as "null" and other pointers as "ptr", other types by their
// type name. Compare against a golden list written the same way:
//   "numSamplesChanged(0,0,-1,-1)", "profilerDataCleared()".
// Only the signals the object's own classes declare (not QObject's).

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVector>

class SignalOrder : public QObject
{
public:
    explicit SignalOrder(QObject *sender)
    {
        const QMetaObject *meta = sender->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            QMetaObject::connect(sender, i, this,
                                 QObject::staticMetaObject.methodCount() + mSignals.size(),
                                 Qt::DirectConnection);
            mSignals.append(method);
        }
    }

    QStringList entries;
    // The names of the entries alone.
    QStringList names() const
    {
        QStringList result;
        for (const QString &entry : entries)
            result << entry.left(entry.indexOf(QLatin1Char('(')));
        return result;
    }
    void clear() { entries.clear(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < mSignals.size())
            record(mSignals.at(id), arguments);
        return -1;
    }

private:
    void record(const QMetaMethod &method, void **arguments)
    {
        QStringList values;
        for (int i = 0; i < method.parameterCount(); ++i) {
            void *value = arguments[i + 1];
            const int type = method.parameterType(i);
            const QByteArray typeName = method.parameterTypes().at(i);
            if (type == QMetaType::Int)
                values << QString::number(*static_cast<int *>(value));
            else if (type == QMetaType::LongLong)
                values << QString::number(*static_cast<qlonglong *>(value));
            else if (type == QMetaType::Bool)
                values << (*static_cast<bool *>(value) ? QStringLiteral("true")
                                                       : QStringLiteral("false"));
            else if (type == QMetaType::Double)
                values << QString::number(*static_cast<double *>(value));
            else if (typeName.endsWith('*'))
                values << (*static_cast<void **>(value) ? QStringLiteral("ptr")
                                                        : QStringLiteral("null"));
            else
                values << QString::fromLatin1(typeName);
        }
        entries << QString::fromLatin1(method.name()) + QLatin1Char('(')
                + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    QVector<QMetaMethod> mSignals;
};
