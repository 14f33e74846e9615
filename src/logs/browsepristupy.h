#pragma once

#include "peoplewindow.h"

// The access window (procedure BrowsePristupy): the people of ADR_DAT on the left, and on the
// right every log row of the highlighted person, whatever its event code, with the access texts,
// in the order of date and entry number (the program's index LPO:KeyOsoba_Datum_Id, read within
// the person), narrowed by the period tabs. The unit name comes from GCU_POK by the row's
// reader; a reader that matches no unit shows an empty "Misto". No colours.
//
// Highlighting a person refills the list and sets GLO:TiskDrzitel. The entry buttons run the
// attendance entry form UpdateLOG_POKOJE; a new entry is booked to the person highlighted here.
class BrowsePristupy : public PeopleWindow
{
    Q_OBJECT

public:
    explicit BrowsePristupy(DataContext &context, QWidget *parent = nullptr);
    ~BrowsePristupy() override;

    BrowseList *list() const { return entryList(); }

protected:
    bool useLists() override;
    void refillForPerson() override;
};

// Starts the access window from the frame ("Přístupy"); the window takes ownership of the context.
ProcedureWindow *startBrowsePristupy(DataContext &context);
