#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class RCollection;

// Associates the collection's stored data variables with the key variables of the field, kept in
// the settings group "Key Variables". OK writes every association at once, reloads the
// collection's key-variable information and deletes the derived variables that depend on a
// variable whose association changed; *changed receives whether any were deleted. Nothing is
// written before OK, and nothing at all for a collection this run has not opened read-write.
class DlgIdentifyKeyVars : public RDialog
{
    Q_OBJECT

public:
    DlgIdentifyKeyVars(RMainWindowServices* parent, RCollection* collection, bool* changed);
    QString dialogName() const override { return QStringLiteral("DlgIdentifyKeyVars"); }

    RCollection* collection;
    bool* changed;

public slots:
    void accept() override;
    void decorateListBoxesItems();
    void updateButtons();

protected slots:
    void processAssociate();
    void processUnavailable();
    void processUndo();
    void processUndoAll();
    void kvSelectionUpdate();
    void cvSelectionUpdate();

private:
    // Key associations below 0.
    enum { notIdentified = -1, notAvailable = -2 };
    struct Form
    {
        QListWidget* keyList = nullptr;
        QListWidget* collList = nullptr;
        QPushButton* associateButton = nullptr;
        QPushButton* unavailableButton = nullptr;
        QPushButton* undoButton = nullptr;
        QPushButton* undoAllButton = nullptr;
        QLabel* readOnlyLabel = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();
    // The labels and stored values of the group, or the catalogue's when it has none.
    void readAssociations(QStringList& keys, QList<int>& values) const;
    // A key variable's value as the group stores it: a data-variable id, -1 or -2.
    int storedValue(int key) const;
    // The collection variable's association after an undo: the first other key variable still
    // associated with it, else -1.
    void reassociate(int collRow);
    void setCurrentWithoutHandler(QListWidget* list, int row);

    Form form;
    bool writable = false;
    QStringList labels;
    QList<int> collIds;
    // Per key variable: the row of its collection variable, notIdentified or notAvailable.
    QList<int> keyAssoc;
    // Per collection variable: the key variable associated with it, else -1.
    QList<int> collAssoc;
    // The stored values as the dialog opened, by which OK finds the real changes.
    QList<int> openingValues;
};
