// The variable entries of another collection's description file, as the variable list editor
// offers them for new variables.
#include "FuzzTarget.h"

#include "dialogs/variables/DescribedVariables.h"

#include <memory>

QUELARA_FUZZ_TARGET(collection_description_variables)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("other.qel"), input);
    for (bool meta : {false, true}) {
        for (const DescribedVariable& d : describedVariables(path, meta)) {
            if (!d.readable)
                continue;
            const std::unique_ptr<QELVariable> v(d.newVariable());
            // What is offered is what the new variable gets.
            if (v->nameLabel() != d.name || v->varID() != -1 || v->valueType() != d.valueType)
                __builtin_trap();
            v->fullLabel(false, true);
        }
    }
}
