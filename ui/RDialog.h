#pragma once

#include "ui/RScriptedDialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCursor;
class QListWidget;
class QPushButton;

// Base of the program's dialogs. While one exists the canvas shows no current-station highlight,
// the main window counts it among its open dialogs and a busy cursor is covered by an arrow; all
// is undone when the object is destroyed, not when it is hidden. Run modally, it is answered
// through the installed window when there is one (tests, batch runs, the main window).
class RDialog : public QDialog, public RScriptedDialog
{
    Q_OBJECT

public:
    explicit RDialog(QWidget* parent);
    ~RDialog() override;

    QDialog* form() override { return this; }
    // Rejected unshown in batch mode; with a window, its answer sets the form and ends it by its
    // buttons; one that leaves it open ends it as accepted for true (the results as the answer
    // set them) and by reject for false. Else QDialog::exec. Returns result().
    int exec() override;

    // The main window found at construction; null without one.
    RMainWindowServices* appWin() const { return parentWindow; }
    // That size, centred over the reference (not null).
    void centeredResize(QWidget* reference, int width, int height);
    // The button opens the help for the topic ("IDH_..."), also by the standard help key; hidden
    // without a main window.
    void enableHelp(QPushButton* button, const QString& topic);
    // Minimum and maximum size become the present size.
    void freezeSize();

public slots:
    void showHelp();

protected:
    // Widened to its title, which the window manager's bar would otherwise cut.
    void showEvent(QShowEvent* event) override;
    // The form of a choice among items: the list, the first item current, above OK and Cancel.
    QListWidget* addChoiceList(const QStringList& items);

private:
    // True when this dialog switched the highlight off and switches it on again.
    bool highlightSuspended = false;
    // The override cursor found at construction, which an arrow covers; null when none.
    const QCursor* coveredBusyCursor = nullptr;
    QString helpTopic;
    // The count as found; on destruction the count is lowered by one rather than set back to it,
    // since a modeless dialog may go before a modal one opened after it.
    int savedOpenDialogCount = 0;
};
