#pragma once

class QDialog;
class QTabWidget;

// The frame of the property dialogs: a page widget above OK and Cancel, showing the page of page
// (kept within the pages there are).
QTabWidget* addPropertyPages(QDialog* dialog, const int* page);
// The page shown goes to page; a dialog answered without being shown leaves page as it was.
void takeShownPage(const QTabWidget* pages, int* page);
