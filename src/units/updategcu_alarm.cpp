/*
 * The whole form is the entry table passed to EntrySheetForm: four GCU_ALARM fields, each with
 * prompt, field, picture and width.
 */
#include "updategcu_alarm.h"

Updategcu_alarm::Updategcu_alarm(DataContext &context, Request request, QWidget *parent)
    : EntrySheetForm(helpTopic(), context, request, TableId::GCU_ALARM, QStringLiteral("Form gcu_alarm"),
                     {
                         {QStringLiteral("&id:"), ALR::ID, QStringLiteral("@n-14"), 64},
                         {QStringLiteral("verze gcu:"), ALR::VERZE_GCU, QStringLiteral("@n3"), 24},
                         {QStringLiteral("cislo gcu:"), ALR::CISLO_GCU, QStringLiteral("@n3"), 24},
                         {QStringLiteral("alarm vystup:"), ALR::ALARM_VYSTUP, QStringLiteral("@n3"), 24},
                     },
                     parent)
{
}
