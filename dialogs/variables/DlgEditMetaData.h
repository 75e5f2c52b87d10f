#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QELVariable;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QTableWidget;
class RCollection;
class RMainWindowServices;
class RStation;

// Edits the meta values and flags of the collection's work station, which holds the station
// stationId: one row per meta variable but the accession number and the primary range. OK
// checks every changed row, applies them all, writes the meta data and one change record; a row
// that cannot be stored, a cancelled question or a failed write leaves the dialog open with
// nothing stored. A read-only collection shows the values only.
class DlgEditMetaData : public RDialog
{
    Q_OBJECT

public:
    DlgEditMetaData(RMainWindowServices* parent, RCollection* collection, int stationId);
    QString dialogName() const override { return QStringLiteral("DlgEditMetaData"); }

    // The column widths for the table's present width.
    void updateSize();

public slots:
    void accept() override;
    void processQFChange();
    // Cell clicks need nothing: the flag button works on the current row.
    void processEnable() { }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row
    {
        QELVariable* var = nullptr;
        QString oldText;
        char oldFlag = 0;
    };
    // An applied edit of a shared text, undone when the write fails.
    struct SharedRename
    {
        QELVariable* var;
        QString oldText;
        QString newText;
    };
    QString rowLabel(int row) const;
    char cellFlag(int row) const;
    // The work station as stored, the shared texts renamed back.
    void restore(const QList<SharedRename>& renamed);

    struct Form
    {
        QTableWidget* tbl = nullptr;
        QLabel* readOnlyLabel = nullptr;
        QPushButton* cqfButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

    RCollection* collection;
    int stationId;
    RStation* station = nullptr;
    bool readOnly = false;
    QList<Row> rows;
};
