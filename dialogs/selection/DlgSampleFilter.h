#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELSampleFilter.h"
#include "ui/RDialog.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QELVariable;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class RCollection;
class RView;

// The sample filter of a data window, the isosurface variables or an export: ranges of numeric
// variables, wildcard patterns of text variables and accepted quality flags. The dialog edits the
// caller's filter in place while it is open (switching the variable of a page stores what was
// shown); Cancel writes back the filter as it came.
class DlgSampleFilter : public RDialog
{
    Q_OBJECT

public:
    // rangePage and qualityPage enable the two pages; the dialog opens on the quality page when
    // it is enabled. The view (may be null) receives the filter when it is applied globally.
    DlgSampleFilter(RMainWindowServices* parent, QELSampleFilter* filter, RCollection* collection, RView* view,
                    const QString& title, bool rangePage, bool qualityPage);
    QString dialogName() const override { return QStringLiteral("DlgSampleFilter"); }
    // 1 only when accepted with a changed filter or window; otherwise the filter is as it came
    // and 0.
    int exec() override;

    // The variables the pages list: the stored data variables, then the derived ones computed
    // sample by sample.
    static QList<int> filterVarIds(const RCollection* collection);
    // The patterns of a wildcard field, split at " || " with empty parts dropped.
    static QStringList splitWildcards(const QString& text);
    // 128 bits by character code: the flags of the scheme as selected (entry i for flag index
    // i, missing entries unselected), every other character accepted.
    static QBitArray flagBits(const QELQualityFlagSet& scheme, const QList<bool>& selected);
    // Stores the accepted flags for every listed variable of that scheme, or for all when they
    // accept every flag; flags are never translated. The number of variables whose entry changed.
    static int applyQualityToAll(QELSampleFilter& filter, const RCollection* collection, const QList<int>& varIds,
                                 const QELQualityFlagSet& scheme, const QBitArray& bits);

    // Fill a page's variable list and summary.
    void updateRList();
    void updateQList();
    // Show the current variable's criterion.
    void updateRangeFields();
    void updateQfList();
    // The range page's criterion of the current range variable: a field the user edited gives
    // its value (open when empty or not a number), an unedited one what the filter holds.
    void retrieveRFilter(double& lower, double& upper, QStringList& wildcards) const;
    // The accepted flags as selected in qfList, for the scheme of the variable of that row.
    QBitArray retrieveQFilter(int row) const;
    // Store a criterion for the variable of that row (range or wildcards by its kind); true, and
    // the changed mark set, when the filter changed.
    bool setRFilter(int row, double lower, double upper, const QStringList& wildcards);
    bool setQFilter(int row, const QBitArray& flags);

    void accept() override;
    void reject() override;

public slots:
    void newRVar(int row);
    void newQVar(int row);
    void relaxRange();
    void relaxRanges();
    void relaxQuality();
    void applyQFtoAll();

public:
    QELSampleFilter* filter;
    RCollection* collection;
    RView* view;
    QString title;
    bool rangePage;
    bool qualityPage;
    // Entry i is the variable of row i of both pages.
    QList<int> varIds;
    // Rows of the variables shown; -1 while none.
    int currentRVar = -1;
    int currentQVar = -1;
    // Set by every store that changed the filter and by a window that took a changed filter.
    bool changed = false;

    QTabWidget* tabWidget = nullptr;
    QComboBox* cbVariables1 = nullptr;
    QLabel* label1 = nullptr;
    QLineEdit* rangeLower = nullptr;
    QLabel* TextLabel15 = nullptr;
    QLineEdit* rangeUpper = nullptr;
    QLabel* tlWildcards = nullptr;
    QLineEdit* leWildcards = nullptr;
    QPushButton* relaxThisRange = nullptr;
    QPushButton* relaxAllRange = nullptr;
    QComboBox* cbVariables2 = nullptr;
    QListWidget* qfList = nullptr;
    QPushButton* relaxQf = nullptr;
    QPushButton* applyToAllQf = nullptr;
    QLabel* rangeVarLabel = nullptr;
    QLabel* qfVarLabel = nullptr;
    QCheckBox* cbApplyAll = nullptr;
    QPushButton* buttonHelp = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

private:
    void buildForm();
    const QELVariable* variableAt(int row) const;
    // Stores the range page's criterion for the current range variable.
    bool storeRange();
    // A row's label with its "* " marker when marked.
    QString rowText(int row, bool marked) const;

    QELSampleFilter saved;
};
