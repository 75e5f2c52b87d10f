#include "ui/DlgAbstractWizard.h"

#include <QPushButton>

namespace {

constexpr int buttonWidth = 75;
constexpr int buttonHeight = 26;

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, int left, int top, bool autoDefault)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, top, buttonWidth, buttonHeight);
    button->setAutoDefault(autoDefault);
    return button;
}

} // namespace

DlgAbstractWizard::DlgAbstractWizard(QWidget* parent, int width, int height) : RDialog(parent)
{
    resize(width, height);
    const int top = height - 36;
    helpButton = addButton(this, "helpButton", QStringLiteral("Help"), 10, top, false);
    backButton = addButton(this, "backButton", QStringLiteral("< Back"), width - 340, top, false);
    nextButton = addButton(this, "nextButton", QStringLiteral("Next >"), width - 255, top, true);
    finishButton = addButton(this, "finishButton", QStringLiteral("Finish"), width - 170, top, true);
    cancelButton = addButton(this, "cancelButton", QStringLiteral("Cancel"), width - 85, top, false);
    connect(backButton, &QPushButton::clicked, this, &DlgAbstractWizard::backButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(finishButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(nextButton, &QPushButton::clicked, this, &DlgAbstractWizard::nextButtonClicked);
}

void DlgAbstractWizard::setNumPages(int n)
{
    numPages = n;
    pageStack.append(createPage(0));
    switchPage(nullptr);
}

void DlgAbstractWizard::switchPage(QWidget* previous)
{
    if (previous)
        previous->hide();
    if (QWidget* top = pageStack.isEmpty() ? nullptr : pageStack.last()) {
        top->show();
        top->setFocus();
    }
    backButton->setEnabled(pageStack.size() > 1);
    // Only one of the two forward buttons is the default, so that Enter never skips a page.
    if (onLastPage()) {
        nextButton->setEnabled(false);
        nextButton->setDefault(false);
        finishButton->setDefault(true);
    } else {
        finishButton->setDefault(false);
        nextButton->setDefault(true);
        finishButton->setEnabled(false);
    }
}

void DlgAbstractWizard::setButtonEnabled(bool on)
{
    (onLastPage() ? finishButton : nextButton)->setEnabled(on);
}

void DlgAbstractWizard::nextButtonClicked()
{
    if (onLastPage())
        return;
    nextButton->setEnabled(true);
    finishButton->setEnabled(pageStack.size() == numPages - 1);
    QWidget* previous = pageStack.isEmpty() ? nullptr : pageStack.last();
    pageStack.append(createPage(pageStack.size()));
    switchPage(previous);
}

void DlgAbstractWizard::backButtonClicked()
{
    if (pageStack.size() <= 1)
        return;
    nextButton->setEnabled(true);
    finishButton->setEnabled(true);
    QWidget* page = pageStack.takeLast();
    switchPage(page);
    // Entering the page again builds it anew from its initial state.
    delete page;
}
