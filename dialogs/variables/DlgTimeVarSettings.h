#pragma once

#include "ui/RDialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The unit and origin date of a derived time variable: "Time [<unit> since <year> - <month> -
// <day>]". OK refuses an origin that is no date; a field that does not read as an integer keeps
// the value the caller passed in.
class DlgTimeVarSettings : public RDialog
{
    Q_OBJECT

public:
    // unit: 0 years, 1 days, 2 hours; all four are in-out values of the caller.
    DlgTimeVarSettings(RMainWindowServices* parent, int* unit, int* year, int* month, int* day);
    QString dialogName() const override { return QStringLiteral("DlgTimeVarSettings"); }

public slots:
    void accept() override;

private:
    struct Form
    {
        QComboBox* unitComboBox = nullptr;
        QLineEdit* yearEdit = nullptr;
        QLineEdit* monthEdit = nullptr;
        QLineEdit* dayEdit = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    int* unit;
    int* year;
    int* month;
    int* day;
};
