/*
 * Builds a small dialog that shows two version texts, a sentence chosen from their precomputed
 * difference and a link to a download page. The constructor does the work: it receives both
 * versions as text and the difference as a number, so no version is parsed here. The labels come
 * from one helper that fixes the text format of each. Activating the link does not open anything
 * by itself; the code that creates the dialog has to connect the link label.
 */
#include "dialogs/settings/DlgCheckVersion.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment,
                 Qt::TextFormat format)
{
    // The label gets its format before its text, so the text is not examined by Qt's automatic
    // markup detection. The object name lets other code find the label, for example to connect the
    // link.
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(format);
    label->setText(text);
    label->setAlignment(alignment);
    return label;
}

} // namespace

DlgCheckVersion::DlgCheckVersion(QWidget* parent, const QString& thisVersion, const QString& latestVersion,
                                 int versionDiff)
    : RDialog(parent)
{
    setWindowTitle(QStringLiteral("Check for Updates"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The latest version comes from a downloaded file: shown as it is, never as markup.
    auto* grid = new QGridLayout;
    grid->addWidget(addLabel(this, "tlThis", QStringLiteral("Your version is:"), right, Qt::PlainText), 0, 0);
    grid->addWidget(addLabel(this, "verThis", thisVersion, left, Qt::PlainText), 0, 1);
    grid->addWidget(addLabel(this, "tlLatest", QStringLiteral("Latest version is:"), right, Qt::PlainText), 1, 0);
    grid->addWidget(addLabel(this, "verLatest", latestVersion, left, Qt::PlainText), 1, 1);
    grid->setColumnStretch(1, 1);

    QString verdict;
    // This test must come first: the marker is a large negative number and would otherwise end in
    // the last branch, which reports an up-to-date program. With 5.7.2 running and 5.8.0 as the
    // latest the difference is 50800 - 50702 = 98, so a newer version is reported; 0 and ordinary
    // negative values mean there is none.
    if (versionDiff == unknownVersionDiff)
        verdict = QStringLiteral("The latest version could not be determined.");
    else if (versionDiff > 0)
        verdict = QStringLiteral("A newer QEL version is available for download.");
    else
        verdict = QStringLiteral("You already have the latest QEL version installed.");
    auto* message = addLabel(this, "tlMsg", verdict, Qt::AlignCenter, Qt::PlainText);
    message->setWordWrap(true);
    // Wide enough for every verdict on one line; the dialog's size is fixed.
    message->setMinimumWidth(message->fontMetrics().horizontalAdvance(
                                 QStringLiteral("You already have the latest QEL version installed."))
                             + 24);
    auto* web = addLabel(this, "tlWeb",
                         QStringLiteral("<a href=\"%1\"><span style=\"font-size:10pt; text-decoration: underline; "
                                        "color:#0000ff;\">Click here to go to the QEL website</span></a>")
                             .arg(downloadPageUrl().toHtmlEscaped()),
                         Qt::AlignCenter, Qt::RichText);
    // These flags make the link usable with mouse and keyboard. The label emits linkActivated and
    // leaves opening the page to whoever is connected.
    web->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("pbClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(message);
    layout->addWidget(web);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog follows the layout's size hint and cannot be resized by the user, which is why
    // the message label needs its own minimum width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString DlgCheckVersion::downloadPageUrl()
{
    QString site = QCoreApplication::organizationDomain();
    // All trailing slashes are cut, so a domain stored with or without them gives exactly one
    // slash before the path.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/en/software/download/");
}
