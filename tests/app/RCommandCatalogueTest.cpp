#include "EnablingTerms.h"
#include "MenuWindowFixture.h"

#include "app/RCommandCatalogue.h"
#include "app/RMainWindowEnabling.h"
#include "app/RMenu.h"
#include "datawindows/RDataWindow.h"
#include "util/AppStatus.h"

#include <QAction>

#include <set>

using ActionEnabling::States;
using ActionEnabling::Terms;

namespace {

QString named(const Commands::Row& row)
{
    return QStringLiteral("%1 %2").arg(int(row.id)).arg(Commands::text(row));
}

// Snapshots between which every rule sets its commands at least once: nothing open, a ready
// collection over a data window with a data variable current, and over the map with a meta
// variable current.
std::vector<Terms> ruleSnapshots()
{
    Terms none;
    none.status = AppStatus::NoCollection;
    Terms data = readyTerms();
    overDataWindow(data);
    data.varKind = RVarIdentifier::DataVar;
    Terms meta = readyTerms();
    meta.varKind = RVarIdentifier::MetaVar;
    return {none, data, meta};
}

// The ids some rule enables, disables, shows or hides.
std::set<int> ruledIds()
{
    std::set<int> ids;
    for (const Terms& t : ruleSnapshots()) {
        const States s = ActionEnabling::allRules(t);
        for (int id = 0; id < Commands::slotCount; ++id)
            if (s.enabled(id) >= 0 || s.visible(id) >= 0)
                ids.insert(id);
    }
    return ids;
}

// The ids of the actions in every menu and context menu of the window, submenus included.
std::set<int> menuIds(const RMainWindow& w)
{
    std::set<int> ids;
    for (int slot = 0; slot < RMainWindow::menuSlots; ++slot)
        if (const RMenu* m = w.menu(slot))
            for (const QAction* a : m->actions())
                if (!a->isSeparator() && !a->menu())
                    ids.insert(a->data().toInt());
    return ids;
}

// One line per command and rule it breaks.
QStringList catalogueFaults(const RMainWindow& w)
{
    QStringList faults;
    const std::set<int> ruled = ruledIds();
    const std::set<int> placed = menuIds(w);
    std::set<int> rows;
    for (const Commands::Row& row : Commands::rows()) {
        const int id = int(row.id);
        const QString name = named(row);
        if (!rows.insert(id).second)
            faults << name + ": a second row";
        if (!Commands::isSingleId(id))
            faults << name + ": an id the dispatcher's ranges take, or no slot";
        const bool noOperation = row.flags & Commands::NoOperation;
        if (w.hasCommandHandler(row.id) == noOperation)
            faults << name + (noOperation ? ": marked no operation, but has a handler" : ": no handler");
        const bool noMenu = row.flags & Commands::NoMenu;
        if (placed.count(id) == (noMenu ? 1u : 0u))
            faults << name + (noMenu ? ": marked in no menu, but in one" : ": in no menu or context menu");
        const bool always = row.flags & Commands::AlwaysEnabled;
        if (ruled.count(id) == (always ? 1u : 0u))
            faults << name + (always ? ": marked always enabled, but a rule switches it" : ": no enabling rule");
    }
    for (int id = 0; id < Commands::slotCount; ++id) {
        if (w.hasCommandHandler(CommandId(id)) && !rows.count(id))
            faults << QStringLiteral("%1: a handler without a row").arg(id);
        if (ruled.count(id) && !rows.count(id))
            faults << QStringLiteral("%1: a rule for an id without a row").arg(id);
    }
    return faults;
}

} // namespace

TEST(CommandCatalogue, RangesLieInsideTheSlotsApart)
{
    for (const CommandRange& range : Commands::dispatcherRanges) {
        EXPECT_GE(range.first, 1) << range.first;
        EXPECT_LT(range.last, Commands::slotCount) << range.last;
        EXPECT_LE(range.first, range.last) << range.first;
        for (const CommandRange& other : Commands::dispatcherRanges)
            if (&other != &range)
                EXPECT_TRUE(range.last < other.first || other.last < range.first) << range.first << " " << other.first;
    }
    const struct
    {
        int id;
        bool single;
    } cases[] = {{0, false},   {1, true},    {431, true},  {432, false}, {489, false}, {490, true},
                 {509, true},  {510, false}, {539, false}, {599, true},  {600, false}, {619, false},
                 {700, false}, {750, false}, {800, true},  {801, false}, {820, false}, {821, true},
                 {829, true},  {830, false}, {849, false}, {899, true},  {900, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Commands::isSingleId(c.id), c.single) << c.id;
}

TEST(CommandCatalogue, RowsFindTheirCommands)
{
    const Commands::Row* open = Commands::row(CommandId::Open);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(Commands::text(*open), QString::fromUtf8("&Open\u2026"));
    EXPECT_EQ(Commands::keySequences(*open), QList<QKeySequence> {QKeySequence(QKeySequence::Open)});
    const Commands::Row* properties = Commands::row(CommandId::DataVariableProperties);
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->flags & Commands::Bold);
    EXPECT_EQ(Commands::keySequences(*properties),
              (QList<QKeySequence> {QKeySequence(Qt::ALT | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)}));
    EXPECT_EQ(Commands::row(CommandId(248)), nullptr);

    // The ids between two commands are those with rows, in id order.
    const std::vector<CommandId> objects {CommandId::AddSymbol, CommandId::AddSymbolSet};
    EXPECT_EQ(Commands::idsBetween(CommandId::AddSymbol, CommandId::AddSymbolSet), objects);
    EXPECT_EQ(Commands::idsBetween(CommandId::LayoutFullScreenMap, CommandId::LayoutFromViewFile).size(), 21u);
}

// Every command has a handler or is marked as doing nothing, a place in a menu or context menu or a
// mark that it has none, and an enabling rule or the mark that it is always enabled; no id of the
// dispatcher's ranges is in the table.
TEST_F(MenuWindowTest, EveryCommandHasAHandlerAPlaceAndARule)
{
    // With the optional parts their commands are in the menus too; an open view puts "Undo All
    // Changes" into the undo menu.
    MenuWindow* w = start(true);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(open(w, makeCollection("catalogue.qel", {3, 4})), nullptr);
    const QStringList faults = catalogueFaults(*w);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    // A fault is named with its command and its rule.
    w->setCommandHandler(CommandId::Exit, {});
    w->setCommandHandler(CommandId::PaletteEditor, [] {});
    EXPECT_EQ(catalogueFaults(*w).join('\n').toStdString(),
              "10 Exit: no handler\n418 Palette Editor: marked no operation, but has a handler");
}
