#pragma once

#include "ui/RScriptedDialog.h"
#include "ui/RSearchBox.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;

// The variable of one axis of a data window, chosen from a searchable list, and whether the axis
// runs reversed. On entry *row holds the current choice (-1 for none) and *reversed the axis's
// flag. OK writes the current row and the state of "Reverse range" into both and ends Rejected
// when no row is current; Cancel writes nothing. "Reverse range" shows the axis's flag while the
// caller's row is current and is cleared for any other row the dialog makes current.
class DlgSelectAxisVar : public QDialog, public RScriptedDialog
{
    Q_OBJECT

public:
    // The window answers the dialog and parents it; the label is shown above the list after "&".
    DlgSelectAxisVar(RMainWindowServices* mainWindow, const QString& label, const QList<QString>& labels, int* row,
                     bool* reversed);
    QString dialogName() const override { return QStringLiteral("DlgSelectAxisVar"); }
    QDialog* form() override { return this; }
    // Rejected unshown without a window or in batch mode; otherwise answered by the window, which
    // ends it by its buttons. An answer that leaves it open counts as OK for true, else as Cancel.
    int exec() override;

    void setCurrentRow(int row);
    void updateReversedBox();

public slots:
    void accept() override;
    void varListClicked();
    void performSearch(const QString& searchString);
    void findNextMatch();
    void findPreviousMatch();

private:
    struct Form
    {
        QLabel* txtLabel = nullptr;
        RSearchBox* searchBox = nullptr;
        QListWidget* listWidget = nullptr;
        QCheckBox* cbReverse_2 = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form ui;
    int* row;
    bool* reversed;
    // The caller's row and flag as they came in.
    int callerRow;
    bool callerReversed;
    RSearchMatches matches;
};
