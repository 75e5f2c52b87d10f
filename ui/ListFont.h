#pragma once

#include <QFont>

// The font of the program's lists and tables: "MS Shell Dlg 2" at 8 points. Where that family
// does not exist, it stands, from the first call on, for the platform's sans-serif font.
QFont listFont();
