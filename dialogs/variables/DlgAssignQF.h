#pragma once

#include "collection/QELQualityFlagSet.h"
#include "ui/RDialog.h"

#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The choice of one flag of a scheme for the values the text names, with the condition fields
// when asked: 0 any old flag, 1 only an old flag equal to the comparison flag, 2 only one that
// differs. On OK the three results receive positions in the scheme's order (the flag -1 when no
// row is current); the caller turns them into flags with qfVal. A cancel leaves them as they came.
class DlgAssignQF : public RDialog
{
    Q_OBJECT

public:
    // preset: the scheme position shown first, -1 for none. condition may be null.
    DlgAssignQF(QWidget* parent, const QString& text, const QELQualityFlagSet& scheme, int preset, int* newFlag,
                int* condition, int* compareFlag, bool showConditions);
    QString dialogName() const override { return QStringLiteral("DlgAssignQF"); }

    // What the dialog was opened with, for the window that answers it.
    QString text;
    QELQualityFlagSet scheme;
    int preset;
    int* newFlag;
    int* condition;
    int* compareFlag;
    bool showConditions;

public slots:
    void accept() override;
    // OK comes on with the first change of the list's selection and stays on.
    void enableOKButton();
    // The comparison flag matters only for the conditions "equal" and "not equal".
    void enableCB(int index);

private:
    struct Form
    {
        QLabel* tlNewQF = nullptr;
        QLabel* tlVarName = nullptr;
        QListWidget* lwFlags = nullptr;
        QLabel* tlSmplSpec = nullptr;
        QComboBox* cbLogic = nullptr;
        QComboBox* cbValue = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
};
