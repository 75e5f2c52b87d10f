#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>
#include <QVector>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextDocument;
class RCollection;

// The definition of an expression derived variable: label, units, digits, the ordered inputs
// (data variables of the collection) and the postfix expression, which names input n as "#n".
// Everything the caller passes is the caller's and must outlive the editor. Add and Delete change
// the input vector at once, also when the editor is cancelled later; the other results are
// written by OK and Save As, and read by the caller only after an accepted run.
class DlgExpression : public RDialog
{
    Q_OBJECT

public:
    // saveAsMacro, when given, becomes true by Save As and is never cleared.
    DlgExpression(QWidget* parent, RCollection* collection, QString& label, QString& units, int& digits,
                  QString& expression, QVector<int>* inputIds, bool* saveAsMacro = nullptr);
    ~DlgExpression() override;
    QString dialogName() const override { return QStringLiteral("DlgExpression"); }

    // The data-variable ids of the Choices rows.
    const QList<int>& choiceIds() const { return ids; }

public slots:
    void accept() override;
    void getInfixExpr();
    void processAdd();
    void processDelete();
    void processLBChoices(int row);
    void processLBDefined(int row);
    void processSaveAs();
    // False for an empty text (silently) and for an invalid one (with a warning box).
    bool processValidate(bool noMsgBoxIfOk = false);

private:
    bool retrieveMacro();
    void updateControls();

    struct Form
    {
        QLineEdit* labelEdit = nullptr;
        QLineEdit* unitsEdit = nullptr;
        QSpinBox* digitsSpinBox = nullptr;
        QListWidget* definedList = nullptr;
        QListWidget* choicesList = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPlainTextEdit* expressionEdit = nullptr;
        QPushButton* validateButton = nullptr;
        QPushButton* infixButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* saveAsButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    QWidget* boxParent;
    RCollection* collection;
    QString& label;
    QString& units;
    int& digits;
    QString& expression;
    QVector<int>* inputIds;
    // Stands in for a caller that passes no input vector.
    QVector<int> ownInputs;
    bool* saveAsMacro;
    QList<int> ids;
    QTextDocument* document = nullptr;
};
