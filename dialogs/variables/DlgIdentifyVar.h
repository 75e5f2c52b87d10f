#pragma once

#include "ui/RDialog.h"
#include "ui/RSearchBox.h"

#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class RCollection;

// Which data variable of the collection plays the role of the label, chosen from a searchable
// list of the stored and derived variables. On entry *id holds the id to preselect (any other
// value preselects the first row containing the label); when the dialog closes it holds the
// chosen id (accepted), -1 (cancelled, closed, or accepted without a row) or -2 ("Not
// Available"; both rejected).
class DlgIdentifyVar : public RDialog
{
    Q_OBJECT

public:
    // The dialog's widget parent is the window's main widget.
    DlgIdentifyVar(RMainWindowServices* parent, RCollection* collection, const QString& title, const QString& label,
                   int* id);
    QString dialogName() const override { return QStringLiteral("DlgIdentifyVar"); }

    // Makes the row current (-1: none) and selects it; OK is enabled exactly for a row of 0 or
    // more. Every change of the list's current row, by keyboard too, comes here.
    void setCurrentRow(int row);
    int currentRow() const { return current; }
    int initialRow() const { return initial; }
    // The variable id of each row.
    const QList<int>& rowIds() const { return ids; }

public slots:
    void accept() override;
    void reject() override;
    void processClick(const QModelIndex& index);
    void processDoubleClick(const QModelIndex& index);
    void processNotAvailable();
    void performSearch(const QString& searchString);
    void findNextMatch();
    void findPreviousMatch();

private:
    struct Form
    {
        QLabel* txtLabel = nullptr;
        RSearchBox* searchBox = nullptr;
        QListWidget* listWidget = nullptr;
        QPushButton* notAvailableButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    int* id;
    QList<int> ids;
    int initial = -1;
    int current = -1;
    RSearchMatches matches;
};
