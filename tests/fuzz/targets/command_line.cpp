// Command files read and parsed as a run reads them, without a window: the file made readable
// (lone carriage returns, UTF-16), each line read and prepared (variables substituted, comment
// cut), its command chosen with no collection, a read-only one without view and a writable one
// with its view, and its arguments split as the commands split them. "set_var" lines set the
// variables of the lines after them, a "delete_stations_matching" block's value lines are read
// up to its end, and a line the run stops at ends the file, as in a run.
#include "FuzzTarget.h"

#include "app/BatchLanguage.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace {

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The fields as the commands read them: texts, whole numbers and numbers.
int splitArguments(const QString& arguments, const char* separator)
{
    const batch::Fields fields(arguments, separator);
    check(fields.size() >= 0 && fields.size() <= batch::maxFields);
    int numbers = 0;
    for (int i = 0; i <= fields.size(); ++i) {
        int whole = 0;
        float number = 0;
        numbers += int(fields.integer(i, whole)) + int(fields.number(i, number));
        check(i < fields.size() || fields.trimmed(i).isEmpty());
    }
    return numbers;
}

// What a line comes to in each state; the command of the writable state with a view.
int parsedLine(const QString& line, QString& arguments)
{
    const QString searched = batch::keywordSearchText(line);
    check(searched.size() == line.size());
    const bool states[][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
    batch::Choice choice;
    for (const auto& state : states) {
        choice = batch::chosenCommand(line, state[0], state[1]);
        if (choice.command < 0)
            continue;
        const char* word = batch::keywords[choice.command].word;
        const int length = int(std::strlen(word));
        check(choice.argumentsAt >= length && choice.argumentsAt <= line.size());
        check(searched.mid(choice.argumentsAt - length, length) == QLatin1String(word));
    }
    if (choice.command >= 0)
        arguments = line.mid(choice.argumentsAt);
    return choice.command;
}

} // namespace

QUELARA_FUZZ_TARGET(command_line)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("run.cmd"), input);
    QStringList copies;
    QString failure;
    const QString readPath = batch::readableFile(path, scratch.path(QString()), copies, failure);
    check(readPath.isEmpty() == !failure.isEmpty());
    if (readPath.isEmpty()) {
        fuzz::note(QStringLiteral("not read: %1").arg(failure));
        return;
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(QFile::encodeName(readPath).constData(), "rb"),
                                                     &std::fclose);
    if (!file)
        return;
    QHash<QString, QString> vars;
    QString line;
    QString notes;
    int lines = 0;
    while (batch::readLine(file.get(), line)) {
        ++lines;
        check(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')) && !line.contains(QChar(0)));
        if (!batch::preparedLine(line, vars)) {
            notes += QStringLiteral(" long");
            break;
        }
        check(line.size() <= batch::maxLineLength && !line.contains(QLatin1Char('#')));
        QString arguments;
        const int command = parsedLine(line, arguments);
        notes += QStringLiteral(" %1").arg(command);
        if (command < 0)
            continue;
        if (command == batch::DeleteStationsMatching) {
            // The block's value lines are read as they are, up to its end.
            int values = 0;
            while (batch::readLine(file.get(), line)) {
                ++lines;
                if (line.contains(QLatin1String("delete_stations_end")))
                    break;
                values += line.split(QLatin1Char('\t')).size();
            }
            notes += QStringLiteral("/%1").arg(values);
            continue;
        }
        if (command == batch::SetVar) {
            QString key, value, why;
            if (!batch::variableAssignment(arguments, key, value, why)) {
                check(!why.isEmpty());
                notes += QStringLiteral(" refused");
                break;
            }
            check(key.startsWith(QLatin1Char('%')) && key.endsWith(QLatin1Char('%')) && key.size() > 2);
            vars.insert(key, value);
        }
        // "set_var" splits at "=", every other command at commas.
        notes += QStringLiteral("/%1").arg(splitArguments(arguments, command == batch::SetVar ? "=" : ","));
        notes += QStringLiteral("/") + batch::trimmedText(arguments.left(20));
    }
    fuzz::note(QStringLiteral("%1 lines, %2 variables:%3").arg(lines).arg(vars.size()).arg(notes));
}
