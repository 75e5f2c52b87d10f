#pragma once

#include "ui/RDialog.h"
#include "ui/RSearchBox.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;

// One item of a searchable list. *index is read as the preset row (-1 none) and receives the
// chosen row when accepted; a cancel leaves it at its preset. The search finds every row whose
// text contains the search text, whatever the case, and steps through them with wrap-around.
class DlgSelectItem : public RDialog
{
    Q_OBJECT

public:
    // Centred over the parent (not null) in that size.
    DlgSelectItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int* index,
                  int width, int height);
    QString dialogName() const override { return QStringLiteral("DlgSelectItem"); }

    // Also enables OK for a row of 0 or more.
    void setCurrentRow(int row);

public slots:
    // A current row below 0 rejects, -1 written.
    void accept() override;
    void enableOK(bool on);
    void processClick(const QModelIndex& index);
    void findNextMatch();
    void findPreviousMatch();
    void performSearch(const QString& searchString);

protected:
    struct Form
    {
        QLabel* txtLabel = nullptr;
        RSearchBox* searchBox = nullptr;
        QListWidget* listWidget = nullptr;
        QHBoxLayout* buttonRow = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;

private:
    int* index;
    int presetRow = -1;
    RSearchMatches matches;
};

// How a new collection is defined: the template titles, with customised creation asked for in a
// check box. Rows 0 (a template file) and 1 (variables given by the user) force customisation;
// row 1 also locks it. *customize follows the box.
class DlgSelectCollectionTemplate : public DlgSelectItem
{
    Q_OBJECT

public:
    DlgSelectCollectionTemplate(QWidget* parent, const QStringList& templateTitles, int* index, bool* customize);
    QString dialogName() const override { return QStringLiteral("DlgSelectCollectionTemplate"); }

public slots:
    void toggleCheckState();
    void validateCheckState(int index);

private:
    bool* customize;
    QCheckBox* mMoreQueriesCheckBox = nullptr;
};

// The first row whose text contains the text (an empty text matches row 0); -1 when none does.
int itemID(const QString& text, QListWidget* list, Qt::CaseSensitivity sensitivity);

// The item question of the main window, the dialog run over the parent: true with the chosen row
// in *index, which a cancel leaves as it was.
bool selectItemDlg(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int* index,
                   int width, int height);
