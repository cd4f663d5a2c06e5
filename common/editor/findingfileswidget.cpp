/*
 * Shows one HTML page in a text browser that fills the widget: the built-in help text at first, or
 * whatever setText() puts in its place. The page is assembled by defaultText() from a translated
 * template whose numbered markers stand for styling and for the support address. The browser opens
 * no link by itself; an activated one comes to achorClicked(), which hands it to the desktop or
 * sends it out as a signal.
 */
#include "findingfileswidget.h"

#include "common/startup/branding.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The markers keep repeated markup out of the translated text. %1 opens a paragraph and %2 a list
// item, whose closing tags are in the template; %3 opens code, %4 opens italics, and %5 closes
// either of them. So "%3-g%5" becomes "-g" in a fixed-width font. A translation may move the
// markers but has to keep each %3 or %4 paired with a %5.
QString defaultText()
{
    const QString code = QStringLiteral("<span style=\" font-family:'Courier New,courier';\">");
    const QString italic = QStringLiteral("<span style=\" font-style:italic;\">");
    const QString end = QStringLiteral("</span>");
    const QString para = QStringLiteral(
        "<p style=\" margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\">");
    const QString item = QStringLiteral(
        "<li style=\" margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\">");
    // The address is filled in after translation, so translators never see it.
    const QString text = QCoreApplication::translate(
        "FindingFilesWidget",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
        "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-family:'Ubuntu'; font-size:11pt; "
        "font-weight:400; font-style:normal;\">\n"
        "%1<span style=\" font-size:x-large; font-weight:600;\">Missing debugging "
        "information</span></p>\n"
        "%1Normally KIV will start a program and display the source file it's currently "
        "running in. This time, that hasn't been possible. There are a few possible "
        "explanations for this:</p>\n"
        "<ol style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; "
        "-qt-list-indent: 1;\">"
        "%2Did you compile your application with debugging support? Normally this means "
        "passing an extra %3-g%5 flag to the compiler.</li>\n"
        "%2If your program is written in Fortran, try opening your source code from the file "
        "browser on the left and choosing %4Run To Here%5 (from the right-click context menu) "
        "inside your program block. Some compilers create a C %3main%5 function and KIV might "
        "currently be inside that, not your Fortran one.</li>\n"
        "%2Look at the list of source files on the left. If it is empty, KIV couldn't find "
        "their correct location. You can tell it where to look by right-clicking on the "
        "%4Sources%5 folder and choosing %4Add/View Source Directory(s)%5. Once you've added "
        "your source directories, right-click and choose %4Scan For More Files%5.</li>\n"
        "%2If your source files are visible on the left, choose the one with your %3main%5 "
        "function in it, or one that calls %3MPI_Init%5 and put a breakpoint after the "
        "%3MPI_Init%5 call if you're using MPI, or on a line that all processes will be able "
        "to reach, and click on %4Run%5.</li></ol>\n"
        "%1Should you see this every time you try to debug a program, please contact "
        "<a href=\"%6\"><span style=\" text-decoration: underline; color:#0000ff;\">support"
        "</span></a> with the following information:</p>\n"
        "<ul style=\"margin-top: 0px; margin-bottom: 0px; margin-left: 0px; margin-right: 0px; "
        "-qt-list-indent: 1;\">"
        "%2your compiler name and version</li>\n"
        "%2your system architecture</li>\n"
        "%2your system's OS and version</li>\n"
        "%2a KIV log file<br />You can generate a KIV log file by starting KIV with these "
        "parameters:<br />%3kiv --debug --log kiv.logfile%5</li></ul>\n"
        "%1Happy Debugging!</p>\n"
        "%1Tavrel</p></body></html>");
    // The arguments fill %1 to %6 in turn, so their order here must match the template. One call
    // replaces all the markers in a single pass; chained calls would search the inserted text for
    // markers again. The mailto: scheme makes the address an absolute link, which is why
    // achorClicked() gives it to the desktop.
    return text.arg(para, item, code, italic, end,
                    QStringLiteral("mailto:") + QLatin1String(Branding::SupportEmailAddress));
}

} // namespace

FindingFilesWidget::FindingFilesWidget(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FindingFilesWidget"));
    resize(622, 571);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    m_textBrowser->setOpenExternalLinks(true);
    // Every activated link arrives as anchorClicked; the browser follows none.
    m_textBrowser->setOpenLinks(false);
    verticalLayout->addWidget(m_textBrowser);
    // Needs the browser to exist, as it writes the page into it.
    retranslateUi();
    connect(m_textBrowser, &QTextBrowser::anchorClicked, this, &FindingFilesWidget::achorClicked);
}

void FindingFilesWidget::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("FindingFilesWidget", "Form"));
    // Puts the built-in text back, so a call after setText() would discard that text.
    m_textBrowser->setHtml(defaultText());
}

// The browser itself decides whether the text is HTML or plain. getText() gives back plain text
// only, so markup does not survive the round trip: an x set in bold comes back as just "x".
void FindingFilesWidget::setText(const QString &text)
{
    m_textBrowser->setText(text);
}

QString FindingFilesWidget::getText() const
{
    return m_textBrowser->toPlainText();
}

// A link is relative when it has no scheme: "page.html" is emitted as
// launchAssistant("page.html"), while a mailto: link is opened by the desktop.
void FindingFilesWidget::achorClicked(const QUrl &link)
{
    if (!link.isRelative())
        QDesktopServices::openUrl(link);
    else
        emit launchAssistant(link.toString());
}
