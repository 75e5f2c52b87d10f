#include "ui/TextQuery.h"

#include "util/host/RMainWindowServices.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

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
    // The title names what is asked for (a variable's whole name): the box is wide enough to show
    // it beside the title bar's buttons.
    const QFontMetrics titleMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int buttonsRoom = 4 * titleMetrics.height() + 40;
    setMinimumWidth(std::max(minimumSizeHint().width(), titleMetrics.horizontalAdvance(title) + buttonsRoom));
}

QString TextQuery::text() const
{
    return edit->text();
}

void TextQuery::setEchoMode(int echoMode)
{
    edit->setEchoMode(QLineEdit::EchoMode(echoMode));
}

static_assert(int(QLineEdit::Normal) == RMainWindowServices::EchoNormal
                  && int(QLineEdit::NoEcho) == RMainWindowServices::EchoNone
                  && int(QLineEdit::Password) == RMainWindowServices::EchoPassword
                  && int(QLineEdit::PasswordEchoOnEdit) == RMainWindowServices::EchoPasswordOnEdit,
              "the window's echo modes are those of QLineEdit");
