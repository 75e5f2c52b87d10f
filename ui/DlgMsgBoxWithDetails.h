#pragma once

#include "ui/RDialog.h"

#include <QString>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextBrowser;

// A message whose Details button shows a text file in the viewer; with an Undo button that
// rejects it. Accepted for OK, rejected for Undo or Escape.
class DlgMsgBoxWithDetails : public RDialog
{
    Q_OBJECT

public:
    DlgMsgBoxWithDetails(QWidget* parent, const QString& title, const QString& message, const QString& detailsFilePath,
                         bool withUndo);
    ~DlgMsgBoxWithDetails() override;
    QString dialogName() const override { return QStringLiteral("DlgMsgBoxWithDetails"); }

public slots:
    void openEditor();
    void toggleDetails(bool visible);

private:
    QString detailsFilePath;
    QLabel* messageText;
    QPushButton* buttonDetails;
    QDialogButtonBox* buttonBox;
    QTextBrowser* detailsText;
    QPushButton* undoButton = nullptr;
};
