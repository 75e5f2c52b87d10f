#pragma once

#include "ui/RDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class RCollection;
class RNetCdfFileReader;

// The index subset of one dimension: first index, increment and last index, with the
// coordinate values to pick them from. OK without a change closes as rejected; indexes outside
// the dimension are refused with a message and the dialog stays open.
class DlgNCSubsetDim : public RDialog
{
    Q_OBJECT

public:
    DlgNCSubsetDim(QWidget* parent, RCollection* collection, RNetCdfFileReader* reader, int dimension);
    QString dialogName() const override { return QStringLiteral("DlgNCSubsetDim"); }

public slots:
    void accept() override;
    void insertStartIndex();
    void insertEndIndex();
    void processAll();
    void updateButtons();

public:
    struct Form
    {
        QLabel* valuesLabel = nullptr;
        QLabel* firstLabel = nullptr;
        QLineEdit* firstEdit = nullptr;
        QPushButton* firstButton = nullptr;
        QLabel* incrementLabel = nullptr;
        QSpinBox* incrementBox = nullptr;
        QLabel* lastLabel = nullptr;
        QLineEdit* lastEdit = nullptr;
        QPushButton* lastButton = nullptr;
        QPushButton* allButton = nullptr;
        QListWidget* valueList = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

private:
    void buildForm();
    // The index of the list's row.
    int indexOfRow(int row) const;

    RCollection* collection;
    RNetCdfFileReader* reader;
    int dimension;
    int coordVar = -1;
    int step = 1;
};
