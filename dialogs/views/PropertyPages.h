#pragma once

class QDialog;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The frame of the property dialogs: a page widget above OK and Cancel, showing the page of page
// (kept within the pages there are).
QTabWidget* addPropertyPages(QDialog* dialog, const int* page);
// The page shown goes to page; a dialog answered without being shown leaves page as it was.
void takeShownPage(const QTabWidget* pages, int* page);

// The named frame of the window and map properties dialogs: the tab widget "tabWidget" above a
// row of "buttonHelp" ("Help") at the left and "buttonOk" ("OK", the default button) and
// "buttonCancel" ("Cancel") at the right, with a size grip. OK runs the dialog's (overridden)
// accept and Cancel its reject; the help button is the caller's to connect. The pages are the
// caller's to add.
struct PropertyFrame
{
    QVBoxLayout* layout = nullptr;
    QTabWidget* tabWidget = nullptr;
    QPushButton* buttonHelp = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;
};
PropertyFrame addPropertyFrame(QDialog* dialog);
// Shows the tab of page; tab 0 when page is null or names no tab.
void showPropertyPage(QTabWidget* pages, const int* page);
