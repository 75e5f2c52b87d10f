#include "ScriptedWindow.h"
#include "dialogs/views/DlgGOAnnotation.h"
#include "dialogs/views/DlgGOLegend.h"
#include "dialogs/views/DlgGOPath.h"
#include "dialogs/views/DlgGOSymbol.h"
#include "dialogs/views/DlgGOSymbolSet.h"
#include "dialogs/views/DlgGOUArrow.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "views/RView.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Changes the values of the dialog it is asked before answering; a built form that it accepts is
// ended by its OK button.
class ChangingWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (change)
            change(dialog);
        const bool accept = ScriptedWindow::answerDialog(dialog);
        // The OK buttons of the forms, by their names.
        if (accept && dialog.form()) {
            for (const char* ok : {"okButton", "PushButton5", "PBOK"}) {
                if (clickButton(*dialog.form(), ok))
                    break;
            }
        }
        return accept;
    }
    std::function<void(RScriptedDialog&)> change;
};

template<typename D> void on(RScriptedDialog& dialog, const std::function<void(D&)>& f)
{
    if (auto* d = dynamic_cast<D*>(&dialog))
        f(*d);
}

// Selects the combo's item of the text in a built form.
template<typename D> void choose(RScriptedDialog& dialog, const char* box, const QString& text)
{
    on<D>(dialog, [box, text](D& d) {
        auto* combo = d.template findChild<QComboBox*>(QLatin1String(box));
        combo->setCurrentIndex(combo->findText(text));
    });
}

// Sets the spin box of that name in a built form.
template<typename D> void spin(RScriptedDialog& dialog, const char* box, int value)
{
    on<D>(dialog, [box, value](D& d) { d.template findChild<QSpinBox*>(QLatin1String(box))->setValue(value); });
}

struct Case
{
    const char* name;
    std::function<RGObject*(RWindow*)> make;
    std::function<std::unique_ptr<RDialog>(RView*, const GOIdentifier&)> dialog;
    std::function<void(RScriptedDialog&)> change;
    // The value the change sets, read from the object.
    std::function<double(RGObject*)> changed;
    double before;
    double after;
};

const double xy[] = {1, 2};

const Case cases[] = {
    {"DlgGOAnnotation",
     [](RWindow* w) {
         return new RAnnotation(w, "a", 1, 2, 10, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, atUser, true, false,
                                true);
     },
     [](RView* v, const GOIdentifier& id) { return std::make_unique<DlgGOAnnotation>(nullptr, v, id, false, false); },
     [](RScriptedDialog& d) {
         on<DlgGOAnnotation>(d, [](DlgGOAnnotation& a) { a.form.cbTextColor->setCurrentIndex(6); });
     },
     [](RGObject* o) { return double(static_cast<RAnnotation*>(o)->textColor); }, 0, 6},
    {"DlgGOPath",
     [](RWindow* w) {
         return new RPath(w, otPolyline, ptDefault, xy, xy, 2, -1, -1, 12, lwMedium, lsSolid, false, tmNone, 3, tmNone,
                          3, true, true, true);
     },
     [](RView* v, const GOIdentifier& id) { return std::make_unique<DlgGOPath>(nullptr, v, id, false, 0); },
     [](RScriptedDialog& d) { choose<DlgGOPath>(d, "endTypeCB", "arrow head"); },
     [](RGObject* o) { return double(static_cast<RPath*>(o)->endType); }, -1, 0},
    {"DlgGOSymbol",
     [](RWindow* w) { return new RSymbol(w, 1, 2, stSquare, 4, 0, 0, lwVeryThin, lsSolid, true, true, true); },
     [](RView* v, const GOIdentifier& id) {
         return std::make_unique<DlgGOSymbol>(nullptr, v, id, false, false, false);
     },
     [](RScriptedDialog& d) { spin<DlgGOSymbol>(d, "symbolSize", 70); },
     [](RGObject* o) { return static_cast<RSymbol*>(o)->size; }, 4, 7},
    {"DlgGOSymbolSet",
     [](RWindow* w) {
         return new RSymbolSet(w, xy, xy, 2, stDot, 2, 0, 0, lwThin, lsSolid, -1, lwNone, lsSolid, false, "s", true,
                               true, false);
     },
     [](RView* v, const GOIdentifier& id) { return std::make_unique<DlgGOSymbolSet>(nullptr, v, id, false); },
     [](RScriptedDialog& d) { choose<DlgGOSymbolSet>(d, "LineColor", "3"); },
     [](RGObject* o) { return double(static_cast<RSymbolSet*>(o)->lineColor); }, -1, 3},
    {"DlgGOLegend", [](RWindow* w) { return w->legend(1); },
     [](RView* v, const GOIdentifier& id) { return std::make_unique<DlgGOLegend>(nullptr, v, id); },
     [](RScriptedDialog& d) { choose<DlgGOLegend>(d, "frameColorCB", "9"); },
     [](RGObject* o) { return double(static_cast<RLegend*>(o)->frameColor); }, 0, 9},
    {"DlgGOUArrow",
     [](RWindow* w) { return new RUnitArrow(w, 1, 1, 1, "1 m/s", 0, 10, 31, 0, lwVeryThin, true, false, true); },
     [](RView* v, const GOIdentifier& id) { return std::make_unique<DlgGOUArrow>(nullptr, v, id); },
     [](RScriptedDialog& d) { spin<DlgGOUArrow>(d, "arrowLength", 25); },
     [](RGObject* o) { return static_cast<RUnitArrow*>(o)->arrowLength; }, 1, 2.5},
};

} // namespace

TEST(GObjectDialogs, AcceptedChangesReachTheObject)
{
    const struct
    {
        const char* what;
        bool accept;
        bool batch;
        bool asked;
    } modes[] = {
        {"accepted", true, false, true},
        {"rejected", false, false, true},
        {"batch runs ask nothing", true, true, false},
    };
    for (const Case& c : cases) {
        for (const auto& m : modes) {
            ChangingWindow window;
            window.batch = m.batch;
            window.change = c.change;
            if (m.accept)
                window.acceptedDialogs << c.name;
            RMainWindowServices::install(&window);
            RView view(nullptr, nullptr);
            RWindow* canvas = view.window(-1, true);
            RGObject* object = c.make(canvas);
            if (!canvas->gObjList.contains(object))
                canvas->gObjList.prepend(object);
            const bool expectChange = m.accept && !m.batch;
            EXPECT_EQ(c.dialog(&view, GOIdentifier(-1, 0, -1))->exec(),
                      expectChange ? QDialog::Accepted : QDialog::Rejected)
                << c.name << " " << m.what;
            EXPECT_EQ(c.changed(object), expectChange ? c.after : c.before) << c.name << " " << m.what;
            EXPECT_EQ(window.asked, m.asked ? QStringList {c.name} : QStringList()) << c.name << " " << m.what;
            RMainWindowServices::install(nullptr);
        }
    }
}

TEST(GObjectDialogs, NoObjectOfTheKindRejectsWithoutAsking)
{
    ChangingWindow window;
    for (const Case& c : cases)
        window.acceptedDialogs << c.name;
    RMainWindowServices::install(&window);
    RView view(nullptr, nullptr);
    RWindow* canvas = view.window(-1, true);
    // A symbol set stands where every dialog but its own looks.
    canvas->gObjList << cases[3].make(canvas);
    for (const Case& c : cases) {
        if (QString(c.name) == "DlgGOLegend")
            continue;
        if (QString(c.name) != "DlgGOSymbolSet") {
            EXPECT_EQ(c.dialog(&view, GOIdentifier(-1, 0, -1))->exec(), QDialog::Rejected) << c.name;
        }
        // A unit arrow's dialog without a clicked arrow edits the window's template.
        if (QString(c.name) != "DlgGOUArrow") {
            EXPECT_EQ(c.dialog(&view, GOIdentifier(-1, 4, -1))->exec(), QDialog::Rejected) << c.name;
        }
        EXPECT_EQ(c.dialog(&view, GOIdentifier(5, 0, -1))->exec(), QDialog::Rejected) << c.name;
    }
    EXPECT_TRUE(window.asked.isEmpty());
    RMainWindowServices::install(nullptr);
}

TEST(GObjectDialogs, LegendAndUnitArrowChangesReachTheirTemplates)
{
    ChangingWindow window;
    window.acceptedDialogs << "DlgGOLegend"
                           << "DlgGOUArrow";
    window.change = [](RScriptedDialog& d) {
        choose<DlgGOLegend>(d, "textColorCB", "4");
        spin<DlgGOUArrow>(d, "fontSize", 14);
    };
    RMainWindowServices::install(&window);
    RView view(nullptr, nullptr);
    RWindow* canvas = view.window(-1, true);
    // Without a legend shown the template alone takes the change.
    EXPECT_EQ(DlgGOLegend(nullptr, &view, GOIdentifier(-1, 0, -1)).exec(), QDialog::Accepted);
    EXPECT_EQ(canvas->legendTemplate->textColor, 4);
    auto* arrow = new RUnitArrow(canvas, 1, 1, 1, "1 m/s", 0, 10, 31, 0, lwVeryThin, true, false, true);
    canvas->gObjList << arrow;
    EXPECT_EQ(DlgGOUArrow(nullptr, &view, GOIdentifier(-1, 0, -1)).exec(), QDialog::Accepted);
    EXPECT_EQ(arrow->fontSize, 14);
    EXPECT_EQ(canvas->unitArrowTemplate->fontSize, 14);
    RMainWindowServices::install(nullptr);
}

TEST(GObjectDialogs, TheFormWritesWhatWasEntered)
{
    RView view(nullptr, nullptr);
    RWindow* canvas = view.window(-1, true);
    auto* symbol = new RSymbol(canvas, 1, 2, stSquare, 4, 0, 0, lwVeryThin, lsSolid, true, true, true);
    canvas->gObjList << symbol;
    DlgGOSymbol dialog(nullptr, &view, GOIdentifier(-1, 0, -1), false, true, true);
    QTimer::singleShot(0, [&dialog] {
        dialog.findChild<QComboBox*>("CBType")->setCurrentIndex(stStar);
        dialog.findChild<QSpinBox*>("symbolSize")->setValue(65);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text().remove('&') == "OK")
                button->click();
        }
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(symbol->symbolType, stStar);
    EXPECT_EQ(symbol->size, 6.5);
    // Position fixed: it stays.
    EXPECT_EQ(QPointF(symbol->x, symbol->y), QPointF(1, 2));
}
