#pragma once

#include "ScriptedWindow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

// A window for the expression and macro editors: every message box is recorded with its
// informative text, and the save dialog is answered from a queue (an empty name cancels it).
class EditorWindow : public ScriptedWindow
{
public:
    EditorWindow() { RMainWindowServices::install(this); }
    ~EditorWindow() override { RMainWindowServices::install(nullptr); }

    int runStandardDialog(QDialog& dialog) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            shown << Box {box->windowTitle(), box->text(), box->informativeText(), box->icon()};
        return ScriptedWindow::runStandardDialog(dialog);
    }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString&) override
    {
        asked << QStringLiteral("file: %1|%2|%3|%4|%5|%6")
                     .arg(caption)
                     .arg(mode)
                     .arg(filters, startDir, path)
                     .arg(overwriteQuestion);
        const QString chosen = savePaths.isEmpty() ? QString() : savePaths.takeFirst();
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    }
    // Answers the next message box with its button of that standard kind.
    void answerBox(QMessageBox::StandardButton button)
    {
        standardScripts << [button](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                if (QAbstractButton* b = box->button(button))
                    b->click();
        };
    }

    struct Box
    {
        QString title, text, informative;
        QMessageBox::Icon icon;
    };
    QList<Box> shown;
    QStringList savePaths;
};

template<class T> T* child(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline QPushButton* buttonOf(QWidget& form, const char* name)
{
    return child<QPushButton>(form, name);
}
