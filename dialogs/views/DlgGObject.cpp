/*
 * Gives property dialogs a common form whose fields are bound to variables. A derived dialog takes
 * its object, adds a field for each value and finishes the form; each field leaves behind a reader
 * that copies the widget into its variable. accept runs the readers, and exec then calls apply to
 * move the variables into the object, so cancelling changes neither.
 */
#include "dialogs/views/DlgGObject.h"

#include "dialogs/views/GObjectPlacement.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

DlgGObject::DlgGObject(RView* owner, const GOIdentifier& identifier, bool isNew, const QString& title)
    : RDialog(nullptr), view(owner), id(identifier), justCreated(isNew)
{
    setWindowTitle(title);
    form = new QFormLayout(this);
    if (view)
        window = view->window(id.windowNumber, true);
}

bool DlgGObject::takeObject(int kind)
{
    return takeObject(kind, kind);
}

bool DlgGObject::takeObject(int firstKind, int lastKind)
{
    RGObject* found = listedGObject(view, id, firstKind, lastKind);
    if (!found)
        return false;
    // Set only on success, so after a failed call object stays null and exec rejects.
    object = found;
    postData = object->postData;
    clipping = object->clipping;
    dragging = object->dragging;
    return true;
}

int DlgGObject::exec()
{
    if (!object)
        return QDialog::Rejected;
    const int result = RDialog::exec();
    if (result == QDialog::Accepted)
        apply();
    return result;
}

void DlgGObject::accept()
{
    for (const auto& read : readers)
        read();
    QDialog::accept();
}

void DlgGObject::addInt(const QString& label, int* value, int min, int max)
{
    auto* box = new QSpinBox(this);
    // The range comes first because the box clamps the value to it; otherwise the default limit of
    // 99 would cut larger values.
    box->setRange(min, max);
    box->setValue(*value);
    form->addRow(label, box);
    // The reader keeps the pointer, so the variable must live as long as the dialog can be
    // accepted.
    readers.emplace_back([box, value] { *value = box->value(); });
}

void DlgGObject::addDouble(const QString& label, double* value, double min, double max)
{
    auto* box = new QDoubleSpinBox(this);
    // Set before the value, which would otherwise be rounded to the default two decimals.
    box->setDecimals(6);
    box->setRange(min, max);
    box->setValue(*value);
    form->addRow(label, box);
    readers.emplace_back([box, value] { *value = box->value(); });
}

void DlgGObject::addText(const QString& label, QString* value)
{
    auto* edit = new QLineEdit(*value, this);
    form->addRow(label, edit);
    readers.emplace_back([edit, value] { *value = edit->text(); });
}

void DlgGObject::addFlag(const QString& label, bool* value)
{
    auto* box = new QCheckBox(label, this);
    box->setChecked(*value);
    form->addRow(box);
    readers.emplace_back([box, value] { *value = box->isChecked(); });
}

void DlgGObject::finishForm(bool withDragging)
{
    // The boxes start from the members, so takeObject has to run before this.
    addFlag(QStringLiteral("Post-data plot"), &postData);
    addFlag(QStringLiteral("Clip to window"), &clipping);
    if (withDragging)
        addFlag(QStringLiteral("Allow dragging"), &dragging);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void DlgGObject::applyFlags(RGObject* target) const
{
    target->postData = postData;
    target->clipping = clipping;
    target->dragging = dragging;
}
