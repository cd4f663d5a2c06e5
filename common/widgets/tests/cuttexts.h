#pragma once

// What a tree view cuts of its texts, for the tests of views whose columns
// give way where the view is narrow.

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTreeView>
#include <QVariant>
#include <QtTest>

namespace cuttexts {

// The texts of the visible columns that their sections cut: the headers, and
// the cells of the rows in view but those of the column of pictures.
inline QStringList cutTexts(const QTreeView &view, int pictureColumn)
{
    QStringList cut;
    const QHeaderView *head = view.header();
    const QAbstractItemModel *model = view.model();
    // The delegate's margins each side of a text.
    const int margins
        = 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
    for (int column = 0; column < head->count(); ++column) {
        if (!view.isColumnHidden(column)
            && head->sectionSize(column) < head->sectionSizeHint(column))
            cut << model->headerData(column, Qt::Horizontal).toString();
    }
    for (QModelIndex row = view.indexAt(QPoint(1, 1)); row.isValid(); row = view.indexBelow(row)) {
        if (view.visualRect(row).top() >= view.viewport()->height())
            break;
        for (int column = 0; column < head->count(); ++column) {
            if (column == pictureColumn || view.isColumnHidden(column))
                continue;
            const QModelIndex cell = row.siblingAtColumn(column);
            const QString text = cell.data().toString();
            const QVariant font = cell.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view.font());
            if (metrics.horizontalAdvance(text) + margins > view.visualRect(cell).width())
                cut << text;
        }
    }
    return cut;
}

// Shows the view, its rows as the test laid them out, with room for every
// column's text but not for every sample width, and checks that no text is
// cut and that the stretched column still takes what the others leave.
inline void checkNarrowViewCutsNoText(QTreeView &view, int pictureColumn, int stretchedColumn)
{
    const QHeaderView *head = view.header();
    const QAbstractItemView &base = view;
    int samples = 0;
    int texts = 0;
    for (int column = 0; column < head->count(); ++column) {
        const int width = view.columnWidth(column);
        const int text = qMax(base.sizeHintForColumn(column), head->sectionSizeHint(column));
        samples += head->sectionResizeMode(column) == QHeaderView::Stretch ? text : width;
        texts += column == pictureColumn ? width : text;
    }
    const int width = texts + 2 * view.frameWidth() + 40;
    QVERIFY2(width < samples, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(samples)));
    view.resize(width, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto cut = [&view, pictureColumn] { return cutTexts(view, pictureColumn); };
    QTRY_VERIFY2(cut().isEmpty(), qPrintable(cut().join(QLatin1Char('|'))));
    QCOMPARE(head->sectionResizeMode(stretchedColumn), QHeaderView::Stretch);
    int sections = 0;
    for (int column = 0; column < head->count(); ++column)
        sections += view.columnWidth(column);
    QCOMPARE(sections, view.viewport()->width());
}

} // namespace cuttexts
