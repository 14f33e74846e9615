#pragma once

#include "entrysheetform.h"

// `Updategcu_alarm`: one alarm output (GCU_ALARM): the record number ALR:ID, proposed for a
// new record as the next free number and editable (a number used already is refused by the
// unique key), the unit's version and number and the output used as the alarm output. No value
// is checked against the door units. Ctrl+H works in every entry; "&Help" opens the help of the
// topic "Updategcu_alarm".
class Updategcu_alarm : public EntrySheetForm
{
    Q_OBJECT

public:
    Updategcu_alarm(DataContext &context, Request request, QWidget *parent = nullptr);

    static QString helpTopic() { return QStringLiteral("Updategcu_alarm"); }

    FieldEdit *idEntry() const { return entry(0); }
    FieldEdit *verzeEntry() const { return entry(1); }
    FieldEdit *cisloEntry() const { return entry(2); }
    FieldEdit *vystupEntry() const { return entry(3); }
};
