/*
 * Asks the user for one line of text and adds it to a collection's log. addLogFileComment() checks
 * the collection first, runs the dialog and passes on what extendedExec() returns. An empty text
 * is the sole sign that there is nothing to write, so the dialog needs no separate result for
 * Cancel.
 */
#include "dialogs/settings/DlgLogComment.h"

#include "collection/QELCollection.h"
#include "util/TextRecords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int lineEditWidth = 380;

} // namespace

DlgLogComment::DlgLogComment(QWidget* parent) : RDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Log File Comment"));
    auto* label = new QLabel(QStringLiteral("&Comment:"), this);
    label->setObjectName(QStringLiteral("label"));
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumWidth(lineEditWidth);
    label->setBuddy(lineEdit);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    // Enter in the line edit presses the default button, so a comment can be typed and confirmed
    // without the mouse.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(lineEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addLayout(buttons);
    lineEdit->setFocus(Qt::OtherFocusReason);
}

QString DlgLogComment::extendedExec()
{
    // The text can still be read after exec() has closed the dialog, as the line edit lives as
    // long as the dialog object. Accepting an empty line gives the same result as Cancel.
    return exec() == QDialog::Accepted ? lineEdit->text() : QString();
}

void addLogFileComment(QELCollection* collection)
{
    if (!collection || !collection->isOpen())
        return;
    DlgLogComment dialog(nullptr);
    const QString comment = dialog.extendedExec();
    // Blanks stay as typed; a pasted tab or line break would add fields or whole lines to the log.
    if (!comment.isEmpty())
        collection->writeLogRecord(QStringLiteral("USERCOMMENT"), singleLineField(comment));
}
