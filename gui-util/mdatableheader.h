#pragma once

#include "kivutilgui_global.h"
#include "sectionmap.h"

#include <QWidget>

#include <vector>

class MDATable;

// The row header (left) or column header (top) of an MDATable. One band
// ("line") per array dimension folded into the axis; line 0 varies fastest
// and lies next to the cells. Positions are clamped to the toolkit's 32-bit
// coordinates.
class KIVUTILGUI_EXPORT MDATableHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(qint64 count READ count WRITE setCount)
    Q_PROPERTY(int offset READ offset WRITE setOffset)

public:
    // Largest content coordinate: 32768 below the largest int.
    static constexpr qint64 MaxCoordinate = 2147450879;
    // Largest section size: the room the clamp leaves below the largest int,
    // so that a section's far edge is still an int.
    static constexpr int MaxSectionSize = 32767;

    MDATableHeader(MDATable *table, QWidget *parent = nullptr, const char *name = nullptr);
    MDATableHeader(qint64 count, MDATable *table, QWidget *parent = nullptr, const char *name = nullptr);
    ~MDATableHeader() override;

    Qt::Orientation orientation() const { return orient; }
    void setOrientation(Qt::Orientation orientation);

    qint64 count() const { return sectionCount; }
    void setCount(qint64 count);

    int numLines() const { return int(lines.size()); }
    void setNumLines(int n);
    void setLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max);

    int sectionSize() const { return secSize; }
    void resizeSections(int size);

    int offset() const { return off; }

    int fixedExtent() const { return fixedExt; }

    qint64 sectionPos(qint64 section) const;
    qint64 sectionAt(qint64 pixel) const;
    qint64 headerWidth() const;

    bool isSectionValid(qint64 section) const { return section >= 0 && section < sectionCount; }
    bool isSectionValid(qint64 a, qint64 b) const { return isSectionValid(a) && isSectionValid(b); }
    bool isSectionHidden(qint64 section) const { return map.isSectionHidden(section); }
    bool isSectionHidden(qint64 first, qint64 last) const { return map.isSectionHidden(first, last); }
    void hideSection(qint64 section);
    void showSection(qint64 section);
    void hideSections(qint64 first, qint64 last);
    void showSections(qint64 first, qint64 last);
    const SectionMap &sectionMap() const { return map; }

    void clear();

    QSize sizeHint() const override;

public slots:
    void setOffset(int pos);

signals:
    void sectionSizeChanged();
    void clicked(int section);
    void pressed(int section);
    void released(int section);
    void fixedExtentChanged(int newSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void updateSpans();
    QRect sRect(int line, qint64 first, qint64 last) const;
    QRect sRect(qint64 section) const;
    QRect nameRect(int line) const;
    void paintSection(QPainter *painter, qint64 first, qint64 last, const QRect &rect, const QString &label);
    void paintName(QPainter *painter, const QRect &rect, const QString &name);
    // The styled frame of the sections first..last of count (a name is the only section of one).
    void paintFrame(QPainter *painter, const QRect &rect, qint64 first, qint64 last, qint64 count);
    void paintSectionLabel(QPainter *painter, const QRect &rect, const QString &text);

private:
    struct Line
    {
        QString name;
        qint64 min = 0;
        qint64 max = 0;
        qint64 span = 0;
    };

    void init(qint64 count, const char *name);
    int bandStart(int line) const;
    int length() const;
    void updateFrom(qint64 section);

    MDATable *table;
    int secSize = 20;
    std::vector<Line> lines;
    bool spansReady = false;
    int fixedExt = 0;
    int nameWidth = 0;
    int nameRowHeight = 0;
    qint64 sectionCount = 0;
    int off = 0;
    Qt::Orientation orient = Qt::Horizontal;
    SectionMap map;
};
