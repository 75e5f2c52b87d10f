#pragma once

#include "ui/RDialog.h"

#include <QStringList>

class QGroupBox;
class QListWidget;
class QPushButton;
class RCollection;

// The patch files that make up a new patches variable: the collection's ".ptc" files on the
// right, the chosen ones on the left in the order they were added, a file possibly more than
// once. The caller's list is emptied on opening and edited in place; it counts only after OK,
// which with no name chosen ends as a cancel.
class DlgComposePatches : public RDialog
{
    Q_OBJECT

public:
    DlgComposePatches(QWidget* parent, RCollection* collection, QStringList& chosen);
    QString dialogName() const override { return QStringLiteral("DlgComposePatches"); }

    // The chosen names shown again, and no choice left selected.
    void updateControls();

public slots:
    // Appends the current choice.
    void processAdd();
    // Removes the current chosen name.
    void processDelete();
    void accept() override;

private:
    struct Form
    {
        QGroupBox* GroupBox1 = nullptr;
        QListWidget* ListBox1 = nullptr;
        QPushButton* PushButton5 = nullptr;
        QPushButton* PushButton4 = nullptr;
        QGroupBox* GroupBox1_2 = nullptr;
        QListWidget* ListBox2 = nullptr;
        QPushButton* PushButton3 = nullptr;
        QPushButton* PushButton1 = nullptr;
        QPushButton* PushButton2 = nullptr;
    };
    Form form;
    QStringList& chosen;
};
