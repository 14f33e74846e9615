#pragma once

#include <QtGlobal>

// What a window is asked to do, given to its constructor: a list passes it to the form it
// starts (insert, change, delete, view); a window started from the frame has none. The values
// are those of the program's request kinds.
enum class Request : quint8 {
    None = 0,
    Insert = 1,
    Change = 2,
    Delete = 3,
    Select = 4,
    View = 6,
};

// How a window ended, given with ProcedureWindow::finished(): completed (a record saved or
// deleted, "Uložit" or "&OK") or cancelled (given up, closed).
enum class Response : quint8 {
    None = 0,
    Completed = 1,
    Cancelled = 2,
};
