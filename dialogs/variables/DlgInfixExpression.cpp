/*
 * Takes an infix expression as text and returns its postfix translation through the caller's
 * pointer. Each edit runs a trial translation that switches the OK button, and accept translates
 * the text once more and stores the result before closing.
 */
#include "dialogs/variables/DlgInfixExpression.h"

#include "derived/RInfix2PostfixConverter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DlgInfixExpression::DlgInfixExpression(QWidget* parent, QString* postfix) : RDialog(parent), postfix(postfix)
{
    setObjectName(QStringLiteral("DlgInfixExpression"));
    setWindowTitle(QStringLiteral("Infix Expression"));
    resize(600, 269);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto* caption = new QLabel(QStringLiteral("Expression in Infix Notation"), this);
    caption->setObjectName(QStringLiteral("exprLabel"));
    layout->addWidget(caption);
    form.exprEdit = new QPlainTextEdit(this);
    form.exprEdit->setObjectName(QStringLiteral("exprEdit"));
    form.exprEdit->setTabChangesFocus(true);
    caption->setBuddy(form.exprEdit);
    layout->addWidget(form.exprEdit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the button has to be switched
    // off by hand.
    form.okButton->setEnabled(false);
    buttons->addWidget(form.okButton);
    form.cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Keeps Enter from pressing Cancel when that button has the focus; OK stays the default
    // button.
    form.cancelButton->setAutoDefault(false);
    buttons->addWidget(form.cancelButton);
    layout->addLayout(buttons);

    connect(form.exprEdit, &QPlainTextEdit::textChanged, this, &DlgInfixExpression::onExprChanged);
    connect(form.okButton, &QPushButton::clicked, this, &DlgInfixExpression::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgInfixExpression::reject);
    form.exprEdit->setFocus();
}

void DlgInfixExpression::onExprChanged()
{
    const QString text = form.exprEdit->toPlainText();
    // Blanks, tabs and line breaks alone translate to nothing worth keeping.
    const bool blank = text.trimmed().isEmpty();
    // The blank test comes first, so the converter is not run on white space. An empty translation
    // stands for a text that cannot be translated.
    form.okButton->setEnabled(!blank && !RInfix2PostfixConverter::translate(text).isEmpty());
}

void DlgInfixExpression::accept()
{
    // The text is read and translated anew, so the result does not depend on what onExprChanged
    // saw last.
    const QString text = form.exprEdit->toPlainText();
    const QString translation = text.trimmed().isEmpty() ? QString() : RInfix2PostfixConverter::translate(text);
    // The button is disabled then, but a keyboard's or a script's accept must not bring back nothing.
    if (translation.isEmpty())
        return;
    // The caller's string is written only here, after the translation has succeeded; a null
    // pointer is allowed and drops the result.
    if (postfix)
        *postfix = translation;
    RDialog::accept();
}
