#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class RSearchBox;

// One or several items, each known by the caller's id. *chosenIds is read as the preselection
// and rewritten, in row order, on every change of the selection while the dialog is open, so
// after a cancel it holds the selection then; callers look at the result of exec.
class DlgSelectItems : public RDialog
{
    Q_OBJECT

public:
    // mode -1: one or more items; any other mode: one item.
    DlgSelectItems(QWidget* parent, const QString& title, const QStringList& items, const QList<int>& ids,
                   QList<int>* chosenIds, int mode);
    QString dialogName() const override { return QStringLiteral("DlgSelectItems"); }

    void setCurrentRow(int row);

public slots:
    void accept() override;
    void processAll();
    void processInvert();
    void retrieveSelections();

private:
    void connectSelection();

    QGroupBox* groupBox11 = nullptr;
    QLabel* tlSubtitle = nullptr;
    RSearchBox* searchBox = nullptr;
    QListWidget* listWidget = nullptr;
    QLabel* textLabel1 = nullptr;
    QPushButton* selectAllButton = nullptr;
    QPushButton* invertButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    QList<int> itemIds;
    QList<int>* chosenIds;
    int mode;
    QMetaObject::Connection selectionWatch;
};

// The main window's question for several items (mode -1) or one: true with the chosen ids in
// row order; a cancel leaves *chosenIds as it was.
bool selectItemsDlg(QWidget* parent, const QString& title, const QStringList& items, const QList<int>& ids,
                    QList<int>* chosenIds, int mode);
