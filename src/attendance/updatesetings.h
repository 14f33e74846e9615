#pragma once

#include "entrysheetform.h"

// `UpdateSETINGS`: one record of the shift boundaries (SETINGS): its number SET:ID, typed by
// the user (a number used already is refused by the unique key), and the three boundaries
// typed as times. The values are stored as typed; only record 1 counts, from the next start
// of the program. Ctrl+H works in every entry; "&Help" opens the help of the topic
// "UpdateSETINGS".
class UpdateSETINGS : public EntrySheetForm
{
    Q_OBJECT

public:
    UpdateSETINGS(DataContext &context, Request request, QWidget *parent = nullptr);

    static QString helpTopic() { return QStringLiteral("UpdateSETINGS"); }

    FieldEdit *idEntry() const { return entry(0); }
    FieldEdit *ranniEntry() const { return entry(1); }
    FieldEdit *odpoledniEntry() const { return entry(2); }
    FieldEdit *nocniEntry() const { return entry(3); }
};
