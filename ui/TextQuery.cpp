#include "ui/TextQuery.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TextQuery::TextQuery(const QString& title, const QString& label, const QString& text) : RDialog(nullptr)
{
    setWindowTitle(title);
    edit = new QLineEdit(text, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(edit);
    layout->addWidget(buttons);
}

QString TextQuery::text() const
{
    return edit->text();
}
