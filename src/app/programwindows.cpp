/*
 * Pairs each list procedure's name with the function that creates its window.
 * MainFrame::runProgram receives this table when halvane-gui starts, so a window can be opened
 * only if its name is listed here.
 */
#include "programwindows.h"

#include "alarmgcu.h"
#include "all_settings.h"
#include "browseadresar.h"
#include "browsecards.h"
#include "browsegcu_pok.h"
#include "browselog_pokoje.h"
#include "browsepristupy.h"
#include "exportdochazky.h"
#include "historiezmen.h"
#include "kalendar.h"
#include "nastaveni.h"

MainFrame::Commands programWindows()
{
    // Each call builds a new table. A new window needs its header included above and one pair here
    // naming its start function, with the name spelt exactly as the procedure uses it.
    return {
        {QStringLiteral("BrowseLOG_POKOJE"), startBrowseLOG_POKOJE},
        {QStringLiteral("BrowseCARDS"), startBrowseCARDS},
        {QStringLiteral("BrowseGCU_POK"), startBrowseGCU_POK},
        {QStringLiteral("Nastaveni"), startNastaveni},
        {QStringLiteral("Kalendar"), startKalendar},
        {QStringLiteral("alarmGCU"), startalarmGCU},
        {QStringLiteral("all_settings"), startall_settings},
        {QStringLiteral("BrowseAdresar"), startBrowseAdresar},
        {QStringLiteral("BrowsePristupy"), startBrowsePristupy},
        {QStringLiteral("ExportDochazky"), startExportDochazky},
        {QStringLiteral("HistorieZmen"), startHistorieZmen},
    };
}
