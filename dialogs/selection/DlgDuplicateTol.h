#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QELVariable;
class QPushButton;
class RCollection;
class RConfig;

// The duplicate scan's set-up: the longitude and latitude tolerances [degrees], the time
// tolerance [hours], the meta variables whose values must agree (compareIds) and those written to
// the output file (outputIds). The constructor sets the outputs to what the collection's settings
// file holds (appending to the lists); OK replaces them by the form's values and saves them there.
class DlgDuplicateTol : public RDialog
{
public:
    DlgDuplicateTol(QWidget* parent, RCollection* collection, QList<int>* compareIds, QList<int>* outputIds,
                    double* longitude, double* latitude, double* time);
    QString dialogName() const override { return QStringLiteral("DlgDuplicateTol"); }
    void accept() override;
    void checksSelectionChanged();
    void outputSelectionChanged();

    // The settings group and its keys.
    static const QString settingsGroup;
    static const QString lonKey;
    static const QString latKey;
    static const QString timeKey;
    static const QString checkIdsKey;
    static const QString outputIdsKey;
    // A saved id list of the selected group: {0} when the key is absent, none when its value is
    // empty; parts that are no decimal integer are dropped.
    static QList<int> savedIds(const RConfig& settings, const QString& key);

    RCollection* collection;
    QList<int>* compareIds;
    QList<int>* outputIds;
    double* longitude;
    double* latitude;
    double* time;

private:
    void buildForm();
    // Appends a row per variable, selected when its id is saved; the saved ids that are listed
    // go to ids, in the saved order.
    void fillList(QListWidget* list, QList<int>& rowIds, const QList<QELVariable*>& vars, const QList<int>& saved,
                  QList<int>* ids);

    // The meta-variable id of each row of the two lists.
    QList<int> checkRowIds;
    QList<int> outputRowIds;
    QGroupBox* gbChecks = nullptr;
    QLabel* label = nullptr;
    QLabel* tlTolerances = nullptr;
    QLabel* tlLon = nullptr;
    QDoubleSpinBox* sbLon = nullptr;
    QLabel* tlLat = nullptr;
    QDoubleSpinBox* sbLat = nullptr;
    QLabel* tlTime = nullptr;
    QDoubleSpinBox* sbTime = nullptr;
    QListWidget* lwMetaVars = nullptr;
    QLabel* tlChecksMsg = nullptr;
    QGroupBox* gbOutput = nullptr;
    QLabel* tlOut = nullptr;
    QListWidget* lwMetaVarsOut = nullptr;
    QLabel* tlOutputMsg = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;
};
