#pragma once

#include "ui/ButtonRow.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;

// The closing row of the scans' set-up and result forms: OK, named "PBOK", and Cancel by the name given.
ButtonRow scanOkCancelRow(QWidget* parent, const char* cancelName);

// The question about one item of a scan's processing (an outlier, a group of duplicate stations):
// the description on top, the dialog's own choices below it, then Apply, Apply to All, Keep and
// Cancel. Each button writes the choices and the position back (retrieve), then the scope 2, 3, 1
// or 0, and closes as accepted: the decision is the scope. Escape and closing the window are
// Cancel. The dialog opens at the position given.
class ScanDecisionDialog : public RDialog
{
    Q_OBJECT

public:
    // As the base runs it, except that in batch mode, where nobody decides, it ends rejected
    // unshown and writes nothing.
    int exec() override;
    // Writes the position; the dialogs add their choices.
    virtual void retrieve();

    int* applyTo;
    int* x;
    int* y;
    QString text;

public slots:
    void processApply();
    void processApplyToAll();
    void processKeep();
    // Cancel, Escape and closing the window.
    void reject() override;

protected:
    ScanDecisionDialog(QWidget* parent, const QString& title, int* applyTo, int* x, int* y, const QString& text);
    // The choices' grid between the description and the buttons.
    QGridLayout* choices() const { return choiceGrid; }
    // The tab order: the choices given, then the four buttons.
    void orderTabs(const QList<QWidget*>& controls);

    QLabel* tlInfo = nullptr;
    QPushButton* pbApply = nullptr;
    QPushButton* pbApplyToAll = nullptr;
    QPushButton* pbKeep = nullptr;
    QPushButton* pbCancel = nullptr;

private:
    void decide(int scope);

    QGridLayout* choiceGrid = nullptr;
};

// What to do with the items a scan found: the caller's message, whether to view the list and
// whether to inspect the items one by one; OK writes both (the second only when given), Cancel
// writes nothing. Without an inspect flag, or when not enabled, the inspect box is disabled.
class ScanResultsDialog : public RDialog
{
    Q_OBJECT

public:
    void accept() override;

    QString text;
    bool* viewList;
    bool* inspect;

protected:
    ScanResultsDialog(QWidget* parent, const QString& title, const QString& text, const QString& viewText,
                      const QString& inspectText, bool* viewList, bool* inspect, bool inspectEnabled);

    QLabel* textLabel1 = nullptr;
    QCheckBox* checkBox1 = nullptr;
    QCheckBox* checkBox2 = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;
};
