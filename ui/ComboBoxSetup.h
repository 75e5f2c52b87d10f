#pragma once

#include "collection/QELCollection.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "derived/RDrvdVariable.h"
#include "drawing/RProjector.h"
#include "gobjects/RPath.h"
#include "science/OceanCarbonate.h"
#include "science/OceanCarbonateSystem.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class RColorScale;

// The program's choice lists, each filled in one place. Every function clears the box first (except
// the five marked as appending, which callers give an empty box), inserts plain text items, selects
// the item of the current value or else item 0, and, where it returns a list, returns the value of
// each item in item order, by which a dialog maps the chosen row back to a value.

// Optionally "(automatic)" (-2), then optionally "(none)" (-1), then one colour swatch per palette
// position first..last, its text the position when numbered, else empty. Returns the colour ids.
QList<int> setupColorCB(QComboBox* box, const RColorScale* colorScale, int first, int last, int withNone,
                        int withAutomatic, int numbered, int currentId);
// The enumerator names in declaration order; these four append.
QList<QELCollection::DataField> setupDataFieldCB(QComboBox* box, QELCollection::DataField current);
QList<QELCollection::DataType> setupDataTypeCB(QComboBox* box, QELCollection::DataType current);
QList<QELQualityFlagSet::QFSetID> setupQFSchemaCB(QComboBox* box, QELQualityFlagSet::QFSetID current);
// The storable types only: "NCSTRING" and "UNKNOWN" are never offered.
QList<QELVariable::ValueType> setupValueTypeCB(QComboBox* box, QELVariable::ValueType current);

// Two-digit texts; the value is brought into range first (day and month count from 1).
void setupDayCB(QComboBox* box, int day);
void setupHourCB(QComboBox* box, int hour);
void setupMinuteCB(QComboBox* box, int minute);
// The month names of the "C" locale, short ("Jan") or long ("January").
void setupMonthCB(QComboBox* box, int month, bool shortNames);

// The coordinates of a graphics object: "Canvas", and with a window index of 0 or more its window
// ("Map" for 0, else "Window %1"), selected when coordinates is 0 or more.
void setupGOCoordCB(QComboBox* box, int windowIndex, int coordinates);
// "Canvas", "Map", "Window 1" .. "Window <windowCount>"; owner -1 is the canvas, 0 the map.
void setupGOOwnerCB(QComboBox* box, int owner, int windowCount);
// The data-window highlight styles 0 curve, 1 dots, 2 both, 3 none.
void setupHighlightCB(QComboBox* box, int style);
// Optionally "(none)" first; index counts it when present.
void setupLineStyleCB(QComboBox* box, int withNone, int index);
void setupLineWidthCB(QComboBox* box, int withNone, int index);
void setupSymbolCB(QComboBox* box, int withNone, int index);
// Appends.
QList<RPathTerminalType> setupTerminalTypeCB(QComboBox* box, RPathTerminalType current);
// The axis scalings, the stretched ends named for the axis ("left"/"right" for x, else "bottom"/"top").
QList<RProjector::ProjectionType> setupProjectionCB(QComboBox* box, RProjector::AxisID axis,
                                                    RProjector::ProjectionType current);

// The settings of the carbonate-system calculations.
QList<SalinityType> setupSalinityCB(QComboBox* box, SalinityType current);
QList<QEL::CO2EquConstants> setupOCSEquConstsCB(QComboBox* box, QEL::CO2EquConstants current);
QList<QEL::pH_Scale> setupOCSpHScaleCB(QComboBox* box, QEL::pH_Scale current);
// The input pairs that suit the derived kind; the box stays empty, nothing selected, for a kind
// without carbonate inputs.
QList<OCSInputType> setupOCSInputCB(QComboBox* box, DRVDVART::VarType kind, OCSInputType current);
// The choices XCHOICE0 .. XCHOICE2 (pressure) or XCHOICE0 .. XCHOICE3 (temperature); any other value
// is a constant, written into the last item's text, which is selected.
QList<double> setupOCSpressCB(QComboBox* box, double pressure);
QList<double> setupOCStempCB(QComboBox* box, double temperature);

// The base names of the palette files. Selects the current palette (a file name reduced to its base
// name), else the default palette "qel" whose index goes to defaultIndex (0 without it), else item 0.
// Returns the number of items.
int setupPaletteCB(QComboBox* box, const QStringList& paletteFiles, const QString& currentPalette,
                   int& defaultIndex);
// The palettes a palette choice offers: the built-in one first, unless a file of its name stands
// in for it, then the files.
QStringList paletteChoices(const QStringList& paletteFiles);

// A stored colour id that the list does not offer (a palette position past its last item, or beyond
// the palette) is appended as one more numbered item, a swatch where the palette has the position,
// and selected, so that OK keeps the colour. Negative and offered ids change nothing.
void keepStoredColor(QComboBox* box, QList<int>& ids, const RColorScale* colorScale, int currentId);
