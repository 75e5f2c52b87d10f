#pragma once

#include "collection/QELVariable.h"
#include "util/CNVINFO.h"

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

// Asks for the default value of a meta variable, the prompt worded for its role. True when confirmed,
// value then the entered text (which may be empty); false and value unchanged when cancelled.
bool queryDefaultValue(QWidget* parent, QELVariable::VarType varType, QString& value);

// One conversion of the list for source >> target, the preset entry current; the chosen index, -1
// when cancelled.
int selectConversion(QWidget* parent, const QString& source, const QString& target, const QList<CNVINFO>* list,
                     int preset);
// As selectConversion, with the factor and offset of the chosen conversion; for the general linear
// conversion (code 1) the user enters them, the caller's values preset. -1 when either question is
// cancelled, factor and offset then as the linear conversion dialog left them.
int selectLinearConversion(QWidget* parent, const QString& source, const QString& target,
                           const QList<CNVINFO>* list, int preset, double& factor, double& offset);

// The value with 6 significant digits, rounded to decimals where that keeps a digit; an empty field
// for the missing-value markers -1e10 and 1e10.
void showNumber(double value, int decimals, QLineEdit* edit);
void showNumber(int value, QLineEdit* edit);

// The error-variable references inside a variable list, kept right after the list itself was changed
// at index n: removed, moved to the front or the end, exchanged with the one above or below. The list
// is given in its new order; references below 0 stay; a null list does nothing.
void updateErrorVarIDs_Delete(QList<QELVariable*>* variables, int n);
void updateErrorVarIDs_Top(QList<QELVariable*>* variables, int n);
void updateErrorVarIDs_Bottom(QList<QELVariable*>* variables, int n);
void updateErrorVarIDs_Up(QList<QELVariable*>* variables, int n);
void updateErrorVarIDs_Down(QList<QELVariable*>* variables, int n);
