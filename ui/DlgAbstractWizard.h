#pragma once

#include "ui/RDialog.h"

#include <QList>

class QPushButton;
class QWidget;

// The base of the multi-page wizards: Help, "< Back", "Next >", "Finish" and "Cancel" along the
// bottom edge and a stack of pages above them. A page is created by the subclass when the user moves
// forward to it and deleted when the user moves back from it, so whatever must survive Back and Next
// lives in the subclass, not in the page widgets.
class DlgAbstractWizard : public RDialog
{
    Q_OBJECT

public:
    // The dialog's size in pixels; no page yet.
    DlgAbstractWizard(QWidget* parent, int width, int height);

    // The number of pages (at least 1); creates page 0 and shows it. Called once by the subclass's
    // constructor.
    void setNumPages(int n);
    // A new page widget for the index, a child of the wizard laid out above the button row. Page k is
    // created with index k, the number of pages on the stack at the call.
    virtual QWidget* createPage(int index) = 0;
    // Hides the previous page (may be null), shows the top page and updates the buttons.
    void switchPage(QWidget* previous);
    // The forward button of the page shown: Finish on the last page, Next on any other.
    void setButtonEnabled(bool on);

    QPushButton* cancelButton = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* finishButton = nullptr;

public slots:
    void backButtonClicked();
    void nextButtonClicked();

protected:
    // Page 0 first; the last entry is the page shown.
    QList<QWidget*> pageStack;
    int numPages = 0;

private:
    bool onLastPage() const { return pageStack.size() >= numPages; }
};
