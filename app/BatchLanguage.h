#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdio>

// The language of command files without a window: the keywords and when each is considered, the
// reading of a line, its variables and comment, the choice of its command and the split of its
// arguments. A run of a file (app/RMainWindowBatch.cpp) carries the commands out.
namespace batch {

// When a keyword is considered.
enum Need { Always, ReadWrite, ViewOpen };

enum Command {
    OpenCollection,
    OpenDataFile,
    CreateCollection,
    DeleteCollection,
    SaveView,
    LoadView,
    LoadCfg,
    SetBaseDirectory,
    SetVar,
    SetAnnotationStyle,
    SetAxisFullRanges,
    SetAxisRange,
    CreateAnnotation,
    ExportGraphics,
    Export3dData,
    ExportIsoanimation,
    ExportData,
    ImportData,
    Quit,
    DeleteStationsMatching,
    CommandCount
};

struct Keyword
{
    const char* word;
    Need need;
};

// Searched in this order; the first found whose condition holds is the command.
extern const Keyword keywords[CommandCount];

constexpr int maxFields = 20;
// Longest line, its variables substituted, and longest value of a variable: far beyond any path or
// text, and a value that doubles itself line by line reaches it in a few lines, not all memory.
constexpr int maxLineLength = 1 << 20;

// Trims a field in place as command files always have: leading blanks and control characters
// go (characters beyond ASCII stay: command files are UTF-8), then trailing blanks, and the
// trailing zeros of a number. Returns the field's start.
char* trimField(char* text);
QString trimmedText(const QString& text);

// The argument text trimmed and split at a separator into at most 20 fields, empty ones kept.
class Fields
{
public:
    Fields(const QString& arguments, const char* separator);
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;
    int size() const { return count; }
    QString trimmed(int i) const;
    bool integer(int i, int& value) const;
    bool number(int i, float& value) const;

private:
    QByteArray bytes;
    char* fields[maxFields] = {};
    int count = 0;
};

// The line with the text between its first double quote and the next blanked, so that no
// keyword is found inside an annotation's text.
QString keywordSearchText(const QString& line);

// The file as a run reads it: the file itself, or a copy in folder with line feeds for its lone
// carriage returns, and in UTF-8 when it is UTF-16 (copies gets each copy made, for the caller
// to remove). Empty when it cannot be read or copied, failure then telling why in the user's words.
QString readableFile(const QString& path, const QString& folder, QStringList& copies, QString& failure);

// One whole line of a command file without its line end (a line feed, a lone carriage return or
// a zero byte ends its text), UTF-8 or else Latin-1; false at the end of the file.
bool readLine(FILE* file, QString& line);

// The line as it is carried out: its variables substituted, then its comment cut. False, the
// line unchanged, when the substitution would make it longer than maxLineLength.
bool preparedLine(QString& line, const QHash<QString, QString>& variables);

// The command a prepared line asks for, in a state of the program.
struct Choice
{
    // -1 for none.
    int command = -1;
    // Where the arguments begin, after the keyword.
    int argumentsAt = -1;
    // The first keyword found whose condition did not hold; -1 for none.
    int passedOver = -1;
};
Choice chosenCommand(const QString& line, bool collectionReadWrite, bool viewOpen);

// The arguments of "set_var": NAME = value. The key the lines name it by ("%NAME%") and its value;
// false with why in the user's words.
bool variableAssignment(const QString& arguments, QString& key, QString& value, QString& why);

} // namespace batch
