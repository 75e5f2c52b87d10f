#pragma once

#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

#include <QString>

#include <functional>
#include <vector>

class QFormLayout;
class RGObject;
class RView;
class RWindow;

// The shared frame of the graphics-object property dialogs: the values of the object at the
// identifier's index of its window's list as fields that the user, or the installed window, may
// change; accepting writes them into the object. A missing object, or one of another kind,
// rejects without asking.
class DlgGObject : public RDialog
{
public:
    DlgGObject(RView* view, const GOIdentifier& id, bool justCreated, const QString& title);

    // Accepted only with an object; the values are written into it before it returns.
    int exec() override;
    void accept() override;

    RView* view;
    GOIdentifier id;
    bool justCreated;
    // Not owned; null when the identifier names no object of the dialog's kind.
    RGObject* object = nullptr;
    // The window of the identifier; null when it names none.
    RWindow* window = nullptr;
    // The object's drawn-after-data, clipping and dragging flags.
    bool postData = false;
    bool clipping = false;
    bool dragging = false;

protected:
    // Keeps the object when it is of the kind and reads its flags.
    bool takeObject(int kind);
    bool takeObject(int firstKind, int lastKind);
    // Writes the values into the object.
    virtual void apply() = 0;

    // Editors of values; accepting the form reads them back.
    void addInt(const QString& label, int* value, int min, int max);
    void addDouble(const QString& label, double* value, double min, double max);
    void addText(const QString& label, QString* value);
    void addFlag(const QString& label, bool* value);
    // The three flags, with or without the dragging choice, then OK and Cancel.
    void finishForm(bool withDragging = true);
    // Copies the three flags into an object.
    void applyFlags(RGObject* target) const;

private:
    QFormLayout* form = nullptr;
    std::vector<std::function<void()>> readers;
};
