#include "ui/RDialog.h"

#include "app/RDerivedVarServices.h"

RDialog::RDialog(QWidget* parent) : QDialog(parent), RScriptedDialog(RDerivedVarServices::installed()) { }

int RDialog::exec()
{
    if (parentWindow)
        return RScriptedDialog::exec() ? QDialog::Accepted : QDialog::Rejected;
    return QDialog::exec();
}
