#pragma once

#include "derived/RDrvdVariable.h"
#include "ui/RDialog.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;
class RCollection;
class RDataWindow;
class RDrvdVarQuestions;
class RView;

// The derived variables of the current view, added, edited and deleted in place: every change
// goes at once into the collection's derived-variable set and asks the affected data windows to
// reload. Cancel puts back copies of the set found at opening, under the same ids; OK without a
// change closes as Cancel. The group of kinds last added from is remembered in the collection's
// settings file (group "Recent", key "DerivedVarGroup").
class DlgDerivedVar : public RDialog
{
    Q_OBJECT

public:
    // The main window's questions complete new variables and ask reference values; the window's
    // services give the view, the file dialogs and the user directory. dataWindows: the current
    // view's data windows, borrowed.
    DlgDerivedVar(RDrvdVarQuestions* mainWindow, RCollection* collection, QList<RDataWindow*>* dataWindows);
    ~DlgDerivedVar() override;
    QString dialogName() const override { return QStringLiteral("DlgDerivedVar"); }

    // The tree of kinds by group, only the named group expanded.
    void setupChoices(const QString& group);
    // Refills the list of defined variables; Delete, Add and Edit start disabled.
    void updateControls();
    // The identification of the edits: true when a variable was chosen into *id.
    bool identifyVariable(QString label, int* id);
    bool isModified() const { return modified; }

public slots:
    void processAdd(QTreeWidgetItem* item);
    void processAddClicked();
    void processDelete();
    void processEdit();
    void processCIChoices(QTreeWidgetItem* item);
    void processLBDefined(int row);
    void processLoadFromView();
    // Without a change the rejected result; else every data window checks its axis variables.
    void accept() override;
    void reject() override;

private:
    // Each edit works on a copy of the variable and answers whether the copy changed; the copy
    // replaces the variable only then, so that an edit given up half-way changes nothing.
    bool editCarbonateFixedPair(RDrvdVariable& var);
    bool editCarbonateAnyPair(RDrvdVariable& var);
    bool editCarbonateConversion(RDrvdVariable& var);
    bool editExpression(RDrvdVariable& var);
    bool editAggregate(RDrvdVariable& var);
    bool editReferenceValues(RDrvdVariable& var, const QList<int>& questions);
    // The data variable of a key-variable role into the input slot; false (slot unchanged) when
    // none was identified.
    bool identifyInto(RDrvdVariable& var, int keyVarId, int slot);
    // Asks the windows showing the variable or its dependants to reload.
    void applyChange(int id);
    RView* currentView() const;

    struct Form
    {
        QGroupBox* GroupBox1 = nullptr;
        QListWidget* definedList = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* editButton = nullptr;
        QGroupBox* GroupBox1_2 = nullptr;
        QTreeWidget* choicesTree = nullptr;
        QPushButton* pbLoadFromView = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

    RDrvdVarQuestions* questions;
    RCollection* collection;
    QList<RDataWindow*>* dataWindows;
    // Copies of the variables found at opening, with their ids.
    std::vector<std::unique_ptr<RDrvdVariable>> backup;
    QList<int> backupIds;
    QList<int> rowIds;
    QString settingsTitle;
    QMap<QString, QList<DRVDVART::VarType>> groups;
    QHash<QTreeWidgetItem*, QString> itemGroups;
    // -1 for a group item.
    QHash<QTreeWidgetItem*, int> itemKinds;
    bool modified = false;
};
