/*
 * Covers the making of new collections, both through newAppFile with its dialogs and through the
 * manager's create functions called directly. A scripted window supplies names, yes/no answers,
 * template rows and editor results, and records what was asked. The result is checked on disk:
 * stored() reopens the collection and returns its variable labels, field, type and key variables,
 * which are compared with the definition of the template used. createCollection takes the path by
 * reference and writes the final name back, so tests pass a variable and read it afterwards.
 */
#include "manager/RCollectionManager.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collection/AccessLock.h"
#include "collection/PCollection.h"
#include "collection/PGenCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RCollectionTemplates.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "dialogs/variables/DlgVarListEditor.h"
#include "util/FilePaths.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A main window answering File>New: file dialogs from a queue, the yes/no questions from a
// queue (their default when empty), the customisation editors as scripted.
class NewCollectionWindow : public ScriptedWindow
{
public:
    // The window installs itself as the global main window services, so code that does not go
    // through the manager also reaches these scripted answers.
    NewCollectionWindow() : manager(this)
    {
        widget = &main;
        RMainWindowServices::install(this);
    }
    ~NewCollectionWindow() override
    {
        // The collection is closed while the services are still installed, since closing may call
        // them; after that the global pointer is cleared so that it does not outlive the window.
        manager.closeCollection(true, true);
        RMainWindowServices::install(nullptr);
    }
    RCollectionManager* collectionManager() override { return &manager; }
    int yesNoQuery(const QString& title, const QString& text, bool*, int dflt, bool withCancel) override
    {
        questions << QStringLiteral("%1: %2 (%3)").arg(title, text).arg(withCancel);
        // Without a queued answer the question gets the default that its caller passed in.
        return answers.isEmpty() ? dflt : answers.takeFirst();
    }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString&) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                           .arg(caption)
                           .arg(mode)
                           .arg(filters, startDir, path)
                           .arg(overwrite);
        // Files are handed out in the order queued. File>New with a template file takes two: the
        // new collection's name, then the template.
        if (chosenPaths.isEmpty())
            return false;
        path = chosenPaths.takeFirst();
        return true;
    }
    // One scripted visit to a variable list editor. The defaults accept the dialog and report no
    // change.
    struct EditorAnswer
    {
        bool accept = true;
        // Copied to the dialog's change field. In the tests below 0 goes with an untouched list, 1
        // with edited properties and 2 with variables moved or removed.
        int change = 0;
        std::function<void(QELVarPtrList&)> edit;
    };
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (auto* editor = dynamic_cast<DlgVarListEditor*>(&dialog)) {
            asked << QStringLiteral("DlgVarListEditor: ") + editor->title;
            // The editors share one queue, so the answer for the meta variables has to come before
            // the one for the data variables.
            const EditorAnswer answer = editorAnswers.isEmpty() ? EditorAnswer() : editorAnswers.takeFirst();
            // The edit works directly on the dialog's own list. The change value is set apart from
            // it, so a test can report a change without making one.
            if (answer.edit)
                answer.edit(*editor->vars);
            editor->change = answer.change;
            return answer.accept;
        }
        if (dynamic_cast<DlgCollProperties*>(&dialog)) {
            asked << QStringLiteral("DlgCollProperties");
            return propertiesAccepted;
        }
        // Other dialogs, such as the template choice, are left to the scripts of the base class.
        return ScriptedWindow::answerDialog(dialog);
    }

    QStringList questions;
    QList<int> answers;
    QStringList fileDialogs;
    QStringList chosenPaths;
    QList<EditorAnswer> editorAnswers;
    bool propertiesAccepted = true;
    QWidget main;
    // Declared after the main widget, so it is destroyed before the widget.
    RCollectionManager manager;
};

// The template dialog's script: records the rows and the preset state, then chooses a row (OK)
// or cancels (row -1).
struct TemplateChoice
{
    QStringList rows;
    bool presetChecked = false;
    // Qt reports -1 when no row is current, so -2 shows that the script has not run.
    int presetRow = -2;
    // The queued function keeps a pointer to this object, so the TemplateChoice has to live until
    // the dialog has been answered.
    void script(NewCollectionWindow& window, int row)
    {
        window.dialogScripts["DlgSelectCollectionTemplate"] << [this, row](QDialog& d) {
            auto* list = d.findChild<QListWidget*>("listWidget");
            for (int i = 0; i < list->count(); ++i)
                rows << list->item(i)->text();
            // The preset state is read before a row is set, because changing the row can change
            // the check box as well.
            presetRow = list->currentRow();
            presetChecked = d.findChild<QCheckBox*>("mMoreQueriesCheckBox")->isChecked();
            if (row < 0)
                return ScriptedWindow::clickButton(d, "cancelButton") && false;
            // The row counts separators too, so it is a position in the list and not a template
            // number.
            list->setCurrentRow(row);
            ScriptedWindow::clickButton(d, "okButton");
            return true;
        };
    }
};

// Label, kind and value type of each variable; the storage names the range of the primary
// variable after it, so those two are known by their kind only.
QStringList labels(const QELVarPtrList& vars)
{
    QStringList texts;
    for (const QELVariable* v : vars) {
        // For these two kinds the label is left empty, but the kind and value type still go into
        // the text, so their place in the list is compared as well.
        const bool range = v->type() == QELVariable::METAPRIMVARMIN || v->type() == QELVariable::METAPRIMVARMAX;
        texts << (range ? QString() : v->fullLabel()) + QStringLiteral("/%1/%2").arg(int(v->type())).arg(int(v->valueType()));
    }
    return texts;
}

// The definition and key-variable associations of a collection on disk.
struct Stored
{
    QStringList meta;
    QStringList data;
    // The -1 in field and type marks a collection that could not be opened, so such a result is
    // not mistaken for a stored definition.
    QELCollection::DataField field = QELCollection::DataField(-1);
    QELCollection::DataType type = QELCollection::DataType(-1);
    QMap<KeyVarID, int> keys;
};

// Reads a collection back through an object of its own, independent of the manager. If it cannot
// be opened, the expectation fails and the lists stay empty.
Stored stored(const QString& path)
{
    Stored s;
    RCollection c(path, QString(), nullptr);
    // Statuses up to and including CollReadOnly are accepted, so a collection that opens read-only
    // passes.
    EXPECT_LE(c.open(QEL::ReadOnly), QEL::CollReadOnly) << qPrintable(path);
    if (!c.isOpen())
        return s;
    const QELCollectionInfo info = c.collectionInfo();
    s.meta = labels(info.metaVars());
    s.data = labels(info.dataVars());
    s.field = info.dataField();
    s.type = info.dataType();
    // The settings path and the variable count are taken while the collection is open, because the
    // key variables are read from the settings file after it is closed.
    const QString settings = c.settingsFilePath();
    const int count = info.dataVarCount();
    c.close();
    s.keys = RKeyVarInfo(settings, count).associatedVarIdsByKeyvarIds();
    return s;
}

// Makes the folders above the file as needed. It returns void because ASSERT_TRUE can be used only
// in functions without a return value.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing copy fails a comparison with real
// content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A spreadsheet exchange file as the program writes it, the line ends as given.
QByteArray exchangeFile(const char* lineEnd)
{
    // Adjacent literals form one line, so the long variable entries get a line end after the
    // second literal and none in between.
    const char* lines[] = {
        "//<Encoding>UTF-8</Encoding>",
        "//<Version>QEL Spreadsheet V4.6.4</Version>",
        "//<DataField>Ocean</DataField>",
        "//<DataType>Profiles</DataType>",
        "//<MissingValueIndicators>-1e10</MissingValueIndicators>",
        "//<MetaVariable>label=\"Cruise\" var_type=\"METACRUISE\" value_type=\"INDEXED_TEXT\" qf_schema=\"QEL\" "
        "significant_digits=\"0\" comment=\"\"</MetaVariable>",
        "//<MetaVariable>label=\"Station\" var_type=\"METASTATION\" value_type=\"TEXT:21\" qf_schema=\"QEL\" "
        "significant_digits=\"0\" comment=\"\"</MetaVariable>",
        "//<DataVariable>label=\"Depth [m]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"1\" "
        "is_primary_variable=\"T\" comment=\"\"</DataVariable>",
        "//<DataVariable>label=\"Oxygen [umol/kg]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"2\" "
        "is_primary_variable=\"F\" comment=\"\"</DataVariable>",
        "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
        "Depth [m]\tQF\tOxygen [umol/kg]\tQF",
        "AR07\t1\tC\t2001-05-17T12:00:00\t-30.500\t60.250\t10\t0\t250.5\t0",
    };
    QByteArray bytes;
    for (const char* line : lines)
        bytes += QByteArray(line) + lineEnd;
    return bytes;
}

class NewCollectionTest : public ::testing::Test
{
protected:
    // Declared before the window and so destroyed after it: the collection is closed before its
    // folder is deleted.
    QTemporaryDir dir;
    NewCollectionWindow window;
    RCollectionManager& manager = window.manager;

    QString userTemplates() { return window.userDirectory() + "templates/collections/"; }
    QString openSome()
    {
        const QString path = dir.filePath("open.qel");
        QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(13);
        // createCollection may change its argument, so it works on a copy and path keeps the name
        // that is opened below.
        QString made = path;
        EXPECT_EQ(manager.createCollection(made, &info, false), QEL::NoErr);
        EXPECT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
        return path;
    }
    // A user template: the definition of a built-in template, its associations in the ".kvs" file.
    void writeUserTemplate(const QString& name, CollectionTemplate from, const QMap<KeyVarID, int>& keys)
    {
        QDir().mkpath(userTemplates());
        QString path = userTemplates() + name + ".qel";
        QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(from);
        // The associations are removed from the definition, so that key variables found later can
        // come only from the ".kvs" file.
        info.clearKeyVarAssocs();
        ASSERT_EQ(manager.createCollection(path, &info, false), QEL::NoErr);
        // The settings file has the template's base name and lies beside it: "t.qel" goes with
        // "t.kvs".
        RKeyVarInfo kvs(userTemplates() + name + ".kvs", info.dataVarCount());
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            kvs.setVarID(it.key(), it.value());
        kvs.save();
    }
};

// These rows look like entries of the list but choose no template.
const QString standardSeparator = QStringLiteral("------standard templates------------");
const QString userSeparator = QStringLiteral("------user templates-----------------");

} // namespace

TEST_F(NewCollectionTest, ChoiceListHoldsTheStandardAndTheUserTemplates)
{
    // The round without user templates has to come first, since the files written in the second
    // one stay in the user directory.
    for (bool withUser : {false, true}) {
        if (withUser) {
            // Empty files are enough, because the list needs only their names. "b" is written
            // before "a" to show that the names are sorted, and the text file must not appear.
            writeFile(userTemplates() + "b.qel", "");
            writeFile(userTemplates() + "a.qel", "");
            writeFile(userTemplates() + "notes.txt", "");
        }
        window.fileDialogs.clear();
        window.chosenPaths << dir.filePath("new");
        TemplateChoice choice;
        // The dialog is cancelled after its rows are recorded, so the test creates no collection.
        choice.script(window, -1);
        EXPECT_TRUE(manager.newAppFile().isEmpty());
        ASSERT_EQ(window.fileDialogs.size(), 1);
        // The proposed name holds the current date and time, so it is matched by a pattern. The
        // directory is escaped, since characters in it could otherwise act as pattern signs.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(
                                           "Create New Collection \\| 3 \\| Collection Files \\(\\*\\.qel\\) \\| "
                                           + QRegularExpression::escape(window.userDirectory())
                                           + "data/ \\| QEL_COLLECTION_\\(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\) "
                                             "\\| 0"))
                        .match(window.fileDialogs.first())
                        .hasMatch())
            << qPrintable(window.fileDialogs.first());
        // There are 20 standard rows: two before the separator, the separator itself and 17 behind
        // it. Two user templates add their own separator and two names, 20 + 3 = 23.
        ASSERT_EQ(choice.rows.size(), withUser ? 23 : 20) << withUser;
        EXPECT_EQ(choice.rows.at(0), manager.collectionTemplateTitle(0));
        EXPECT_EQ(choice.rows.at(1), manager.collectionTemplateTitle(1));
        EXPECT_EQ(choice.rows.at(2), standardSeparator);
        // Row and template number do not keep a fixed distance: row 3 is template 2, while row 19
        // is template 20. A row must therefore be looked up and not computed.
        EXPECT_EQ(choice.rows.at(3), manager.collectionTemplateTitle(2));
        EXPECT_EQ(choice.rows.at(17), "WOCE WHP Bottle");
        EXPECT_EQ(choice.rows.at(19), manager.collectionTemplateTitle(20));
        EXPECT_EQ(choice.rows.contains(userSeparator), withUser);
        if (withUser) {
            EXPECT_EQ(choice.rows.mid(20), QStringList({userSeparator, "a", "b"}));
        }
        // The first row is preselected and the customisation box is checked when the dialog opens.
        EXPECT_EQ(choice.presetRow, 0);
        EXPECT_TRUE(choice.presetChecked);
    }
}

// Leaving File>New early gives an empty path and no file, yet the collection that was open is
// closed in each of these cases.
TEST_F(NewCollectionTest, SeparatorsAndCancelsCreateNothingAndLeaveNoCollectionOpen)
{
    // One user template is needed for the second separator, which then stands at row 20.
    writeFile(userTemplates() + "a.qel", "");
    const struct
    {
        const char* what;
        bool nameChosen;
        int row;
    } cases[] = {
        {"name dialog cancelled", false, 0},
        {"template dialog cancelled", true, -1},
        {"standard separator", true, 2},
        {"user separator", true, 20},
    };
    for (const auto& c : cases) {
        openSome();
        ASSERT_TRUE(manager.isCollectionOpen());
        if (c.nameChosen)
            window.chosenPaths << dir.filePath("target");
        TemplateChoice choice;
        // When the name dialog is cancelled the template dialog does not follow, so no script is
        // queued for it.
        if (c.nameChosen)
            choice.script(window, c.row);
        EXPECT_TRUE(manager.newAppFile().isEmpty()) << c.what;
        EXPECT_FALSE(manager.isCollectionOpen()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("target.qel"))) << c.what;
        EXPECT_TRUE(window.errorBoxes.isEmpty()) << c.what;
        // An empty queue proves that the template dialog was really shown and used up its script.
        EXPECT_TRUE(window.dialogScripts["DlgSelectCollectionTemplate"].isEmpty()) << c.what;
    }
}

TEST_F(NewCollectionTest, CancelOfTheOtherViewsQuestionKeepsTheCollectionOpen)
{
    openSome();
    RView* other = manager.appendView(QStringLiteral("$FullScreenMap$"), "other", true);
    other->setModified(true);
    // The other view has to be in the background, so that the question about it is separate from
    // the current view. The order of the tabs is not assumed: whichever end is not "other" is
    // selected.
    manager.selectView(window.tabTexts().first() == "other" ? window.tabTexts().last() : window.tabTexts().first());
    window.viewSaveAnswers << RMainWindowServices::Cancel;
    EXPECT_TRUE(manager.newAppFile().isEmpty());
    EXPECT_TRUE(manager.isCollectionOpen());
    // The question about the views comes before the name dialog, so a cancel there leaves
    // everything as it was.
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    EXPECT_EQ(window.asked.filter("views:").size(), 1);
}

TEST_F(NewCollectionTest, BuiltInTemplateRowCreatesItsDefinitionAndTheCallerOpensIt)
{
    window.chosenPaths << dir.filePath("bottle");
    TemplateChoice choice;
    // Row 17 is template 18 in the numbering of collectionInfoFor, which is used for the
    // comparison below.
    choice.script(window, 17);
    const QString path = manager.newAppFile();
    // The name was given as "bottle"; the returned path has the extension added.
    EXPECT_EQ(path, dir.filePath("bottle.qel"));
    // The row's template takes the customisation off.
    EXPECT_TRUE(window.asked.filter("DlgVarListEditor").isEmpty());

    const QELCollectionInfo expected = RCollectionTemplates::collectionInfoFor(18);
    const Stored made = stored(path);
    EXPECT_EQ(made.meta, labels(expected.metaVars()));
    EXPECT_EQ(made.data, labels(expected.dataVars()));
    EXPECT_EQ(made.field, expected.dataField());
    EXPECT_EQ(made.type, expected.dataType());
    // The built-in template carries its key variables in the definition, and they have to arrive
    // in the new collection's settings.
    EXPECT_EQ(made.keys, expected.keyVarAssocs());

    // What the File>New command does with the result.
    EXPECT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
    EXPECT_EQ(manager.collection()->filePath(), path);
}

// A user template keeps its key variables outside the collection file. The two associations
// written here must turn up in the new collection, although the template's own definition had them
// cleared.
TEST_F(NewCollectionTest, UserTemplateRowTakesTheKeyVariablesOfItsSettingsFile)
{
    const QMap<KeyVarID, int> keys = {{KeyVarID(1), 0}, {KeyVarID(2), 1}};
    writeUserTemplate("t", 13, keys);
    window.chosenPaths << dir.filePath("fromUser");
    TemplateChoice choice;
    // The user separator is row 20, so the single user template is row 21.
    choice.script(window, 21);
    const QString path = manager.newAppFile();
    ASSERT_EQ(path, dir.filePath("fromUser.qel"));
    EXPECT_EQ(choice.rows.value(21), "t");
    const Stored made = stored(path);
    EXPECT_EQ(made.data, labels(RCollectionTemplates::collectionInfoFor(13).dataVars()));
    EXPECT_EQ(made.keys, keys);
}

TEST_F(NewCollectionTest, FailedCreationIsShownAsNewCollection)
{
    const QString broken = dir.filePath("broken.txt");
    writeFile(broken, "no header at all\n1\t2\n");
    // Two paths are queued: "x" answers the name dialog and the broken file answers the template
    // file dialog that row 0 brings up.
    window.chosenPaths << dir.filePath("x") << broken;
    TemplateChoice choice;
    choice.script(window, 0);
    window.editorAnswers.clear();
    EXPECT_TRUE(manager.newAppFile().isEmpty());
    // The message names the target without ".qel" and not the template file that failed.
    EXPECT_EQ(window.errorBoxes,
              QStringList {QString("New Collection: %1 %2").arg(int(QEL::CollCreateErr)).arg(dir.filePath("x"))});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.qel")));
}

// The first creation meets no existing file and asks nothing. After that the target exists, and
// each answer leads to its own result: No picks a free name, Cancel leaves the collection alone
// and Yes replaces it.
TEST_F(NewCollectionTest, ExistingTargetQuestionAndUniqueNames)
{
    const QString target = dir.filePath("x.qel");
    QString path = dir.filePath("x");
    QELCollectionInfo first = RCollectionTemplates::collectionInfoFor(13);
    ASSERT_EQ(manager.createCollection(path, &first, false), QEL::NoErr);
    EXPECT_EQ(path, target);
    EXPECT_TRUE(window.questions.isEmpty());

    // The "(1)" at the end is the window's note that the question offers Cancel as well.
    const QString question
        = QString("Create Collection: Collection %1\nalready exists! Delete it?\n\nPress \"Yes\" to delete the existing "
                  "collection, \"No\" to proceed with an automatically generated unique name or \"Cancel\" to "
                  "abort. (1)")
              .arg(shortPath(target, 60, true));
    const struct
    {
        int answer;
        QEL::Status status;
        const char* made;
    } cases[] = {
        {RMainWindowServices::No, QEL::NoErr, "x(1).qel"},
        {RMainWindowServices::No, QEL::NoErr, "x(2).qel"},
        {RMainWindowServices::Cancel, QEL::UserAbort, "x.qel"},
        {RMainWindowServices::Yes, QEL::NoErr, "x.qel"},
    };
    for (const auto& c : cases) {
        window.questions.clear();
        window.answers << c.answer;
        // The path is reset, since the round before may have changed it to a numbered name.
        path = target;
        QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(19);
        EXPECT_EQ(manager.createCollection(path, &info, false), c.status) << c.made;
        EXPECT_EQ(window.questions, QStringList {question}) << c.made;
        EXPECT_EQ(path, dir.filePath(c.made)) << c.made;
        // True for a new numbered collection as well as for a replaced one: both hold definition
        // 19, and after the cancel x.qel still holds 13.
        const bool replaced = c.status == QEL::NoErr;
        EXPECT_EQ(stored(path).data, labels(RCollectionTemplates::collectionInfoFor(replaced ? 19 : 13).dataVars()))
            << c.made;
    }
}

TEST_F(NewCollectionTest, TargetInUseIsRefusedWithoutWriting)
{
    // The folder names are long enough for the message to shorten the path to 60 characters, which
    // the comparison of sizes below confirms.
    const QString longDir = dir.filePath("a-rather-long-folder-name/with-another-long-folder-below-it/");
    QDir().mkpath(longDir);
    QString path = longDir + "inuse";
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(13);
    ASSERT_EQ(manager.createCollection(path, &info, false), QEL::NoErr);
    const QByteArray before = readFile(path);

    QString dirPart;
    QString base;
    QString ext;
    decomposePathEx(path, dirPart, base, ext);
    // A second lock object leaves an access record in the collection's base directory, which makes
    // the collection count as in use.
    AccessLock other(PCollection::baseDirectory(QELCF5, dirPart, base), 4711);
    other.writeAccessRecord();

    // The refusal is the same in both modes; batch mode leaves out the message box.
    for (bool batch : {false, true}) {
        window.batch = batch;
        window.boxes.clear();
        QString again = path;
        QELCollectionInfo replacement = RCollectionTemplates::collectionInfoFor(19);
        // Customisation is requested, but the check for use comes first, so the editors are not
        // reached.
        EXPECT_EQ(manager.createCollection(again, &replacement, true), QEL::UserAbort);
        const QString shown = shortPath(path, 60, true);
        EXPECT_LT(shown.size(), path.size());
        EXPECT_EQ(window.boxes,
                  batch ? QStringList()
                        : QStringList {QString("Create Collection: Collection %1\nis in use!\n\nImport will be "
                                               "aborted. (2)")
                                           .arg(shown)});
        EXPECT_TRUE(window.questions.isEmpty());
        // The bytes are compared with those read before, and no numbered collection is made as a
        // way out.
        EXPECT_EQ(readFile(path), before);
        EXPECT_FALSE(QFileInfo::exists(longDir + "inuse(1).qel"));
    }
}

// The existing collection holds definition 13. In batch mode the second call replaces it with 19
// under the same name, and neither the question about the existing file nor the requested
// customisation appears.
TEST_F(NewCollectionTest, BatchModeReplacesUnaskedAndShowsNoCustomisation)
{
    QString path = dir.filePath("b");
    QELCollectionInfo first = RCollectionTemplates::collectionInfoFor(13);
    ASSERT_EQ(manager.createCollection(path, &first, false), QEL::NoErr);
    window.batch = true;
    QELCollectionInfo second = RCollectionTemplates::collectionInfoFor(19);
    EXPECT_EQ(manager.createCollection(path, &second, true), QEL::NoErr);
    EXPECT_EQ(path, dir.filePath("b.qel"));
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_TRUE(window.asked.isEmpty());
    window.batch = false;
    EXPECT_EQ(stored(path).data, labels(RCollectionTemplates::collectionInfoFor(19).dataVars()));
}

// The editors come in a fixed order: meta variables, data variables, properties. A rejection stops
// the sequence and creates nothing. Key variables point to data variables by their ids, so a
// reported change to the data variables clears them, while a change to the meta variables leaves
// them in place.
TEST_F(NewCollectionTest, CustomisationEditsTheDefinitionAndDropsKeysOnDataChanges)
{
    // NODC SD2: seven key variables.
    const QELCollectionInfo sd2 = RCollectionTemplates::collectionInfoFor(12);
    // Without key variables in the template, keeping and dropping them would look the same.
    ASSERT_GT(sd2.keyVarAssocCount(), 0);
    using Answer = NewCollectionWindow::EditorAnswer;
    // The list holds plain pointers, so the variable taken out has to be deleted here.
    const auto dropLast = [](QELVarPtrList& vars) { delete vars.takeLast(); };
    const struct
    {
        const char* what;
        Answer meta;
        Answer data;
        bool properties;
        QEL::Status status;
        QStringList asked;
        bool keysKept;
        int metaDropped;
    } cases[] = {
        {"nothing changed", {true, 0, {}}, {true, 0, {}}, true, QEL::NoErr,
         {"DlgVarListEditor: Meta Variables", "DlgVarListEditor: Data Variables", "DlgCollProperties"}, true, 0},
        {"meta variables edited only", {true, 2, dropLast}, {true, 0, {}}, true, QEL::NoErr,
         {"DlgVarListEditor: Meta Variables", "DlgVarListEditor: Data Variables", "DlgCollProperties"}, true, 1},
        {"a data variable's properties", {true, 0, {}}, {true, 1, {}}, true, QEL::NoErr,
         {"DlgVarListEditor: Meta Variables", "DlgVarListEditor: Data Variables", "DlgCollProperties"}, false, 0},
        {"data variables moved", {true, 0, {}}, {true, 2, {}}, true, QEL::NoErr,
         {"DlgVarListEditor: Meta Variables", "DlgVarListEditor: Data Variables", "DlgCollProperties"}, false, 0},
        {"meta editor rejected", {false, 0, {}}, {true, 0, {}}, true, QEL::UserAbort,
         {"DlgVarListEditor: Meta Variables"}, true, 0},
        {"data editor rejected", {true, 0, {}}, {false, 0, {}}, true, QEL::UserAbort,
         {"DlgVarListEditor: Meta Variables", "DlgVarListEditor: Data Variables"}, true, 0},
        {"properties rejected", {true, 0, {}}, {true, 0, {}}, false, QEL::UserAbort,
         {"DlgVarListEditor: Meta Variables", "DlgVarListEditor: Data Variables", "DlgCollProperties"}, true, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        window.asked.clear();
        // The queue is set anew for each case, because a rejected first editor leaves the second
        // answer unused.
        window.editorAnswers = {c.meta, c.data};
        window.propertiesAccepted = c.properties;
        // Each case gets its own name, so the question about an existing collection does not come
        // up.
        QString path = dir.filePath(QString("custom%1").arg(n++));
        QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(12);
        EXPECT_EQ(manager.createCollection(path, &info, true), c.status) << c.what;
        EXPECT_EQ(window.asked, c.asked) << c.what;
        if (c.status != QEL::NoErr) {
            EXPECT_FALSE(QFileInfo::exists(path)) << c.what;
            continue;
        }
        const Stored made = stored(path);
        // Only the row that removes a meta variable expects one fewer than the template has.
        EXPECT_EQ(made.meta.size(), sd2.metaVarCount() - c.metaDropped) << c.what;
        const QMap<KeyVarID, int> keys = c.keysKept ? sd2.keyVarAssocs() : QMap<KeyVarID, int>();
        EXPECT_EQ(made.keys, keys) << c.what;
    }
}

// The target exists and customisation is requested, so a question or an editor would appear if the
// definition were checked too late. Template 0 has no valid definition, and a null pointer is
// treated the same way.
TEST_F(NewCollectionTest, InvalidDefinitionAsksNothing)
{
    const QString existing = dir.filePath("e.qel");
    QString path = existing;
    QELCollectionInfo good = RCollectionTemplates::collectionInfoFor(13);
    ASSERT_EQ(manager.createCollection(path, &good, false), QEL::NoErr);
    QELCollectionInfo empty = RCollectionTemplates::collectionInfoFor(0);
    ASSERT_FALSE(empty.isValid());
    // The path is set again because the creation above was free to change it.
    path = existing;
    EXPECT_EQ(manager.createCollection(path, &empty, true), QEL::CollCreateErr);
    EXPECT_EQ(manager.createCollection(path, nullptr, true), QEL::CollCreateErr);
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_TRUE(window.asked.isEmpty());
}

// The template uses bare carriage returns. It is converted to "\r\n" in a copy with "_" in front
// of its name, in the template's own folder, and the original stays unchanged.
TEST_F(NewCollectionTest, SpreadsheetTemplateWithCarriageReturnsIsReadThroughAConvertedCopy)
{
    const struct
    {
        const char* what;
        bool copyNameTaken;
        const char* copy;
    } cases[] = {{"free copy name", false, "_tmpl.txt"}, {"copy name taken", true, "_tmpl(1).txt"}};
    int n = 0;
    for (const auto& c : cases) {
        // A folder for each case, so the copy made in the first does not make the name taken in
        // the second.
        QTemporaryDir folder;
        const QString templatePath = folder.filePath("tmpl.txt");
        writeFile(templatePath, exchangeFile("\r"));
        if (c.copyNameTaken)
            writeFile(folder.filePath("_tmpl.txt"), "the user's own file");
        window.fileDialogs.clear();
        window.chosenPaths << templatePath;
        QString path = dir.filePath(QString("sheet%1").arg(n++));
        EXPECT_EQ(manager.createCollectionByFileTemplate(path, false), QEL::NoErr) << c.what;
        EXPECT_EQ(window.fileDialogs,
                  QStringList {"Select Template File | 0 | Supported Files (*.txt *.qel *.var);;All Files (*) | "
                               + dir.filePath(QString("sheet%1").arg(n - 1)) + " |  | 0"})
            << c.what;
        const Stored made = stored(path);
        // The labels also carry kind and value type, so they are searched for the variable's name
        // and unit instead of being compared whole.
        EXPECT_TRUE(made.data.filter("Depth [m]").size() == 1 && made.data.filter("Oxygen [umol/kg]").size() == 1)
            << c.what << " " << qPrintable(made.data.join(", "));
        EXPECT_TRUE(made.meta.filter("Cruise").size() == 1) << c.what;
        EXPECT_EQ(readFile(folder.filePath(c.copy)), exchangeFile("\r\n")) << c.what;
        EXPECT_EQ(readFile(templatePath), exchangeFile("\r")) << c.what;
        // The file that already had the copy's name keeps its content; the copy moves on to
        // "_tmpl(1).txt".
        if (c.copyNameTaken) {
            EXPECT_EQ(readFile(folder.filePath("_tmpl.txt")), "the user's own file");
        }
    }
}

// A template file can also be a collection (".qel") or a generic collection (".var"). In both
// cases the new collection has to have the data variables of the file it was made from.
TEST_F(NewCollectionTest, CollectionAndGenericTemplateFilesGiveTheirDefinition)
{
    QString qel = dir.filePath("def");
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(14);
    ASSERT_EQ(manager.createCollection(qel, &info, false), QEL::NoErr);
    const QString var = dir.filePath("g.var");
    {
        // Closed at the end of this block, so the file is complete before it is used as a
        // template.
        PGenCollection generic(var);
        QELVariable depth("Depth", "m", QELVariable::BASIC, 1, QELVariable::FLOAT);
        QELVariable temp("Temperature", "degC", QELVariable::BASIC, 3, QELVariable::FLOAT);
        ASSERT_EQ(generic.create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
        generic.close();
    }
    for (const QString& file : {qel, var}) {
        window.chosenPaths << file;
        // The suffix keeps the two targets apart: "from_qel" and "from_var".
        QString path = dir.filePath("from_" + QFileInfo(file).suffix());
        EXPECT_EQ(manager.createCollectionByFileTemplate(path, false), QEL::NoErr) << qPrintable(file);
        EXPECT_EQ(stored(path).data, stored(file).data) << qPrintable(file);
    }
    // No file picked.
    QString path = dir.filePath("none");
    // The queue of paths is empty by now, so the dialog is cancelled; that gives UserAbort and not
    // a creation error.
    EXPECT_EQ(manager.createCollectionByFileTemplate(path, false), QEL::UserAbort);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.qel")));
}

TEST_F(NewCollectionTest, TemplateCollectionAndBuiltInTemplateOperations)
{
    QString source = dir.filePath("src");
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(15);
    ASSERT_EQ(manager.createCollection(source, &info, false), QEL::NoErr);
    QString copy = dir.filePath("copy");
    // source was changed to the full name by the creation above, so it can be passed on as the
    // template's path.
    EXPECT_EQ(manager.createCollectionByTemplateCollection(copy, source, false), QEL::NoErr);
    EXPECT_EQ(stored(copy).data, stored(source).data);
    QString missing = dir.filePath("nothing");
    // A template that does not exist is an error of the creation, unlike a template dialog the
    // user cancels.
    EXPECT_EQ(manager.createCollectionByTemplateCollection(missing, dir.filePath("absent.qel"), false),
              QEL::CollCreateErr);
    QString built = dir.filePath("built");
    // The template is given by its number here; no list row is involved.
    EXPECT_EQ(manager.createCollectionByCollectionTemplate(built, 20, false), QEL::NoErr);
    EXPECT_EQ(stored(built).data, labels(RCollectionTemplates::collectionInfoFor(20).dataVars()));
}

// Row 1 makes customisation compulsory. The editors use their default answers and accept the lists
// unchanged, so the stored data variables are those of template 1.
TEST_F(NewCollectionTest, ManualDefinitionRowIsAlwaysCustomised)
{
    window.chosenPaths << dir.filePath("manual");
    window.dialogScripts["DlgSelectCollectionTemplate"] << [](QDialog& d) {
        auto* box = d.findChild<QCheckBox*>("mMoreQueriesCheckBox");
        // The row is set before the box is examined, because choosing the row is what disables it.
        d.findChild<QListWidget*>("listWidget")->setCurrentRow(1);
        // Locked on: the user cannot take it off.
        EXPECT_FALSE(box->isEnabled());
        ScriptedWindow::clickButton(d, "okButton");
        return true;
    };
    const QString path = manager.newAppFile();
    EXPECT_EQ(path, dir.filePath("manual.qel"));
    // Filtering by "Dlg" leaves the dialogs in order: the template choice first, then the three
    // customisation steps.
    EXPECT_EQ(window.asked.filter("Dlg"), QStringList({"DlgSelectCollectionTemplate",
                                                       "DlgVarListEditor: Meta Variables",
                                                       "DlgVarListEditor: Data Variables", "DlgCollProperties"}));
    EXPECT_EQ(stored(path).data, labels(RCollectionTemplates::collectionInfoFor(1).dataVars()));
}
