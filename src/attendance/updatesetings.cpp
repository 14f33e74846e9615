/*
 * Edits one record of the shift boundaries by handing the generic entry-sheet form four rows. Each
 * row is a prompt, a SETINGS field, an entry picture and a width, and their order matches the
 * header's entry(0) to entry(3) accessors.
 */
#include "updatesetings.h"

UpdateSETINGS::UpdateSETINGS(DataContext &context, Request request, QWidget *parent)
    : EntrySheetForm(helpTopic(), context, request, TableId::SETINGS, QStringLiteral("Form SETINGS"),
                     {
                         {QStringLiteral("&id:"), SET::ID, QStringLiteral("@n-14"), 64},
                         {QStringLiteral("ranni do:"), SET::RANNI_DO, QStringLiteral("@T7"), 40},
                         {QStringLiteral("odpoledni do:"), SET::ODPOLEDNI_DO, QStringLiteral("@T7"), 40},
                         {QStringLiteral("nocni do:"), SET::NOCNI_DO, QStringLiteral("@T7"), 40},
                     },
                     parent)
{
}
