#pragma once

#include "collection/QELVarPtrList.h"
#include "ui/RDialog.h"

#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class RCollection;

// The ordered editor of a variable list, which it edits in place. *changeKind receives the change
// level: 0 nothing, 1 only descriptive properties, above 1 a change that rewrites the stored data
// (variables added, deleted or moved, value type, byte length or scheme). Cancel restores the
// list as it came, as fresh copies, and writes 0.
class DlgVarListEditor : public RDialog
{
    Q_OBJECT

public:
    // A list that belongs to no collection yet (collection null): every variable is an error-variable
    // candidate, nothing is preselected and the select-empty button is hidden.
    DlgVarListEditor(RMainWindowServices* parent, RCollection* collection, const QString& title, int* changeKind,
                     QELVarPtrList* vars);
    // count: the leading variables that may serve as error variables (negative: all); context: only
    // the properties can be edited, nothing added, deleted or moved; currentIndex: the variable id
    // whose row is current first (negative: none); setEditable: the select-empty button is shown.
    DlgVarListEditor(RMainWindowServices* parent, RCollection* collection, const QString& title, int* changeKind,
                     QELVarPtrList* vars, int count, bool context, int currentIndex, bool setEditable);
    ~DlgVarListEditor() override;
    QString dialogName() const override { return QStringLiteral("DlgVarListEditor"); }
    // Writes the level when accepted also for an answer that set change itself.
    int exec() override;

    void updateControls();

public slots:
    void accept() override;
    void reject() override;
    void processTop();
    void processUp();
    void processDown();
    void processBottom();
    void processNew();
    bool processEdit();
    void processDelete();
    void processSelectEmpty();
    void processListBox();
    void refreshList(int row);

public:
    // The arguments as given.
    RCollection* collection;
    QString title;
    int* changeKind;
    QELVarPtrList* vars;
    int count = -1;
    bool context = false;
    int currentIndex = -1;
    bool setEditable = false;
    // The change level so far.
    int change = 0;

private:
    struct Form
    {
        QListWidget* varList = nullptr;
        QPushButton* topButton = nullptr;
        QPushButton* upButton = nullptr;
        QPushButton* downButton = nullptr;
        QPushButton* bottomButton = nullptr;
        QPushButton* newButton = nullptr;
        QPushButton* editButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* selectEmptyButton = nullptr;
        QLabel* definedLabel = nullptr;
        QLabel* selectedLabel = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    // The current row r moved to row to: the error references corrected by correct(list, r).
    void move(int to, void (*correct)(QList<QELVariable*>*, int));
    void defineManually();
    void selectFromCollection();
    bool isMetaList() const { return metaList; }

    Form form;
    std::vector<std::unique_ptr<QELVariable>> backups;
    int candidateCount = 0;
    bool metaList = false;
    int currentRow = -1;
    int selectedCount = 0;
};
