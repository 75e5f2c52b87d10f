#pragma once

#include "ui/RDialog.h"

#include <QString>

#include <memory>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextDocument;
class RMacro;

// Creation and editing of one macro file: label, units, digits, comments, named inputs and the
// postfix expression, which names input n as "#n". It never accepts: Save As writes the file from
// inside, Close (also Escape and the window's close control) asks about unsaved changes.
class DlgMacroEditor : public RDialog
{
    Q_OBJECT

public:
    // isNew false: the file at path is read; what the reader leaves is shown, without a message.
    DlgMacroEditor(QWidget* parent, const QString& path, bool isNew);
    ~DlgMacroEditor() override;
    QString dialogName() const override { return QStringLiteral("DlgMacroEditor"); }

    // The file the editor stands for; it follows a completed Save As.
    QString path() const { return filePath; }
    const RMacro& macro() const { return *currentMacro; }

public slots:
    void getInfixExpr();
    void processAdd();
    void processDelete();
    void processLBChoices();
    void processLBDefined();
    void processModified();
    // True when the macro was written.
    bool processSave();
    bool processValidate(bool noMsgBoxIfOk = false);
    // Closes unless the user cancels or a wanted save does not complete.
    void reject() override;

private:
    bool fileSaveAs();
    bool retrieveMacro();
    void showMacro();
    void showInpVar();
    void showTitle();

    struct Form
    {
        QLineEdit* labelEdit = nullptr;
        QLineEdit* unitsEdit = nullptr;
        QSpinBox* digitsSpinBox = nullptr;
        QPlainTextEdit* commentsEdit = nullptr;
        QListWidget* definedList = nullptr;
        QLineEdit* newInputEdit = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPlainTextEdit* expressionEdit = nullptr;
        QPushButton* validateButton = nullptr;
        QPushButton* infixButton = nullptr;
        QPushButton* helpButton = nullptr;
        QPushButton* saveAsButton = nullptr;
        QPushButton* closeButton = nullptr;
    };
    Form form;
    QWidget* boxParent;
    QString filePath;
    bool isNew;
    std::unique_ptr<RMacro> currentMacro;
    QTextDocument* commentsDocument = nullptr;
    QTextDocument* expressionDocument = nullptr;
};
