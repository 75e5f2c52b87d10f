// Macro files (".mac"), read and compiled as the derived-variable dialogs do.
#include "FuzzTarget.h"

#include "derived/RMacro.h"

QUELARA_FUZZ_TARGET(macro_file)
{
    fuzz::Scratch scratch;
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(scratch.write(QStringLiteral("in.mac"), input), status, message);
}
