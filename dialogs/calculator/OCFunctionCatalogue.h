#pragma once

#include "dialogs/calculator/OCFunctions.h"
#include "science/OceanCarbonateSystem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One function of the ocean calculator's catalogue, held by value.
struct OCFunctionInfo
{
    // The derived-variable kind (DRVDVART::VarType) computing the same quantity, -1 for none; not unique.
    int id;
    // In label markup, unit in brackets.
    QString name;
    QString description;
    // Calculator input rows (0..26) in the order their values are passed to the function.
    QList<int> inputIds;
    // Null for an entry that is never listed nor evaluated.
    OCFunction function;
};

// The main list has fixed positions: a stored selection is a position in it.
constexpr int ocFunctionCount = 67;
constexpr int ocCarbonQuantityCount = 11;
// The pairs a calculator offers, OCSAlkDic .. OCSPco2Ph; index k of a carbonate list is pair k.
constexpr int ocCarbonPairCount = 9;

// One list per carbonate quantity, in the order Alkalinity, CO2*, CO3--, DIC, fCO2, HCO3-, Omega_A,
// Omega_C, pCO2, pH, Revelle Factor.
using OCCarbonFunctionLists = std::array<QList<OCFunctionInfo>, ocCarbonQuantityCount>;

// The pair whose carbonate entries the catalogue uses: pair 0 for a value the calculator does not offer
// (an edited settings file, or the single-member pairs 9 and 10).
int ocCataloguePair(OCSInputType carbonInputType);

// The eleven carbonate lists, nine entries each; an entry of a quantity that is itself a member of the
// pair has no function.
OCCarbonFunctionLists ocCarbonFunctionLists();

// The main list: the practical-salinity variants for salinityType 0, the absolute ones for any other
// value, and at the carbonate positions the entries of the catalogue pair of carbonInputType.
QList<OCFunctionInfo> ocFunctionList(SalinityType salinityType, OCSInputType carbonInputType,
                                     const OCCarbonFunctionLists& carbonLists);

// Writes the catalogue pair's entry of every carbonate quantity over the first entry of the main list
// that carries the quantity's id.
void ocInstallCarbonEntries(QList<OCFunctionInfo>& functionList, const OCCarbonFunctionLists& carbonLists,
                            OCSInputType carbonInputType);

// The rows of the function list: one per entry with a function, in list order.
struct OCFunctionRows
{
    // Names rendered as plain text.
    QStringList texts;
    // The position in the main list of each row's entry.
    QList<int> functionIndex;
};
OCFunctionRows ocFunctionRows(const QList<OCFunctionInfo>& functionList);
