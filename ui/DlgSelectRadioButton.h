#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// One item shown as a radio button per text. *index is read as the preset, clamped to the
// items, and receives the chosen index when accepted.
class DlgSelectRadioButton : public RDialog
{
    Q_OBJECT

public:
    // Centred over the parent (not null) in that size; at least one item.
    DlgSelectRadioButton(QWidget* parent, const QString& title, const QStringList& items, int* index, int width,
                         int height);
    QString dialogName() const override { return QStringLiteral("DlgSelectRadioButton"); }

    // The first checked button; 0 when none is checked.
    int selectedIdx() const;

public slots:
    void accept() override;
    void reject() override;

private:
    void removeButtons();

    int* index;
    int itemCount;
    QGroupBox* groupBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QList<QRadioButton*> buttons;
    QWidget* inner = nullptr;
    QVBoxLayout* innerLayout = nullptr;
};
