// Expressions as typed into the expression and macro editors: the infix text translated, then it
// and its translation checked and compiled as postfix text, as the editors' Validate does.
#include "FuzzTarget.h"

#include "derived/RInfix2PostfixConverter.h"
#include "derived/RMacro.h"

QUELARA_FUZZ_TARGET(typed_expression)
{
    const QString text = QString::fromUtf8(input);
    const QString postfix = RInfix2PostfixConverter::translate(text);
    for (const QString& expression : {text, postfix}) {
        QEL::Status status = QEL::NoErr;
        QString message;
        RMacro macro(QString(), QString(), QString(), expression, 2, QStringList(), status, message);
        long long undefined = 0;
        RMacro::findUndefinedInput(expression, 2, &undefined);
    }
}
