#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

// The closing row of a form: a button of its own at the left (Help, or another), a stretch, OK
// as the default button and Cancel, named "okButton" and "cancelButton" for the scripted answers.
// Without a left name the row has no left button.
struct ButtonRow
{
    QHBoxLayout* layout = nullptr;
    QPushButton* left = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

inline ButtonRow leftOkCancelRow(QWidget* parent, const QString& leftText, const char* leftName,
                                 const QString& okText = QStringLiteral("OK"),
                                 const QString& cancelText = QStringLiteral("Cancel"))
{
    ButtonRow row;
    row.layout = new QHBoxLayout;
    const auto add = [parent, &row](const QString& text, const char* name, bool isDefault) {
        auto* button = new QPushButton(text, parent);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        row.layout->addWidget(button);
        return button;
    };
    if (leftName)
        row.left = add(leftText, leftName, false);
    row.layout->addStretch();
    row.ok = add(okText, "okButton", true);
    row.cancel = add(cancelText, "cancelButton", false);
    return row;
}

// The row without a left button.
inline ButtonRow okCancelRow(QWidget* parent, const QString& okText = QStringLiteral("OK"),
                             const QString& cancelText = QStringLiteral("Cancel"))
{
    return leftOkCancelRow(parent, QString(), nullptr, okText, cancelText);
}

// The sunken line above a closing row, named "line".
inline QFrame* sunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Below a sunken line, OK and Cancel at the right, answering the dialog's accept and reject.
inline ButtonRow separatedOkCancelRow(QDialog* dialog, QBoxLayout* layout)
{
    layout->addWidget(sunkenLine(dialog));
    const ButtonRow row = okCancelRow(dialog);
    layout->addLayout(row.layout);
    QObject::connect(row.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}
