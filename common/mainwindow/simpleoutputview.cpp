/*
 * Shows a Viewer above a Close button and can swap it for a copy of another one. mViewer is the
 * widget on show and is replaced by each cloneViewerFrom, so a pointer taken earlier from viewer()
 * is no longer valid afterwards.
 */
#include "common/mainwindow/simpleoutputview.h"

#include "common/mainwindow/viewer.h"

#include <QDialogButtonBox>
#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

SimpleOutputView::SimpleOutputView(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Program Output"));
    mLayout = new QVBoxLayout(this);
    mViewer = new Viewer(this);
    mLayout->addWidget(mViewer);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    mLayout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so it arrives here.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Morphable::init();
}

SimpleOutputView::~SimpleOutputView() = default;

void SimpleOutputView::cloneViewerFrom(const Viewer &viewer)
{
    mLayout->removeWidget(mViewer);
    delete mViewer;
    mViewer = new Viewer(viewer);
    // The copy starts on the source's document; give it a document of its
    // own with the same text and colours.
    auto *document = new QTextDocument(mViewer);
    // A plain text edit refuses a document without this kind of layout, so it must be in place
    // before setDocument.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(viewer.document()->defaultFont());
    QTextCursor(document).insertFragment(QTextDocumentFragment(viewer.document()));
    document->setUndoRedoEnabled(false);
    mViewer->setDocument(document);
    mViewer->setParent(this);
    mLayout->insertWidget(0, mViewer);
    // A child added to a window already on screen stays hidden until shown.
    mViewer->show();
}

void SimpleOutputView::clear()
{
    mViewer->clear();
}
