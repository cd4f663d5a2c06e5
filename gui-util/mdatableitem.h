#pragma once

#include "kivutilgui_global.h"

#include <QPalette>
#include <QSize>
#include <QString>

class MDATable;
class QPainter;
class QRect;

// One filled cell of an MDATable. The table owns its items.
class KIVUTILGUI_EXPORT MDATableItem
{
public:
    explicit MDATableItem(MDATable *table);
    MDATableItem(MDATable *table, const QString &text);
    virtual ~MDATableItem();

    virtual QString text() const;
    virtual void setText(const QString &text);
    virtual int alignment() const;
    virtual QString key() const;
    virtual QSize sizeHint() const;
    virtual void setRow(qint64 row);
    virtual void setCol(qint64 column);
    virtual void paint(QPainter *painter, const QPalette &palette, const QRect &cellRect, bool selected);
    virtual void setEnabled(bool enabled);
    virtual int rtti() const;

    qint64 row() const { return itemRow; }
    qint64 col() const { return itemColumn; }
    bool isEnabled() const { return enabled; }

    static int RTTI;

private:
    friend class MDATable;

    QString itemText;
    MDATable *itemTable = nullptr;
    bool enabled = true;
    qint64 itemRow = -1;
    qint64 itemColumn = -1;

    Q_DISABLE_COPY(MDATableItem)
};
