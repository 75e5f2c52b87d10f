#pragma once

#include "ui/RDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RCollection;
class RCoverageChecker;

// The good-coverage criteria of the open collection's checker. OK stores what changed in the
// checker and, when this run may write the collection, in its settings file; OK without a change
// closes as rejected.
class DlgGoodCovCriteria : public RDialog
{
    Q_OBJECT

public:
    // The collection gives the primary variable's label and whether its settings may be written.
    DlgGoodCovCriteria(RMainWindowServices* parent, RCoverageChecker* checker, RCollection* collection);
    QString dialogName() const override { return QStringLiteral("DlgGoodCovCriteria"); }

public slots:
    void dfltSettings();
    void accept() override;

private:
    struct Form
    {
        QLabel* textLabel = nullptr;
        QSpinBox* minValsSpinBox = nullptr;
        QSpinBox* minPercSpinBox = nullptr;
        QLineEdit* gapAtMinEdit = nullptr;
        QLineEdit* gapSlopeEdit = nullptr;
        QLineEdit* gapUpperLimitEdit = nullptr;
        QLabel* primaryVarLabel = nullptr;
        QPushButton* defaultButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    RCoverageChecker* checker;
    RCollection* coll;
};
