/*
 * Sets up a plain browse window over the GCU_ALARM table. design() fills in the layout, the browse
 * key, four numeric columns and the record form type Updategcu_alarm. The alarmGCU constructor
 * passes that design, with the table and the procedure name, to PlainBrowseWindow.
 */
#include "alarmgcu.h"

#include "updategcu_alarm.h"

namespace {

PlainBrowseWindow::Design design()
{
    PlainBrowseWindow::Design d;
    d.title = QStringLiteral("Browse the gcu_alarm file");
    d.widthDu = 204;
    d.heightDu = 198;
    d.tabCaption = QStringLiteral("&1) Keyid");
    d.statusText = QStringLiteral("Browsing the gcu_alarm file");
    d.key = ALR::Keyid;
    // Each column gets the same two alignments; only the field, header, width and picture differ.
    auto column = [](int field, const QString &header, int width, const QString &picture) {
        return BrowseColumn::ofField(field, header, width, Qt::AlignRight, Qt::AlignHCenter, picture);
    };
    d.columns = {
        column(ALR::ID, QStringLiteral("id"), 64, QStringLiteral("n-14")),
        column(ALR::VERZE_GCU, QStringLiteral("verze gcu"), 40, QStringLiteral("n3")),
        column(ALR::CISLO_GCU, QStringLiteral("cislo gcu"), 40, QStringLiteral("n3")),
        column(ALR::ALARM_VYSTUP, QStringLiteral("alarm vystup"), 52, QStringLiteral("n3")),
    };
    d.form = BrowseList::formOf<Updategcu_alarm>();
    return d;
}

} // namespace

alarmGCU::alarmGCU(DataContext &context, QWidget *parent)
    : PlainBrowseWindow(QStringLiteral("alarmGCU"), context, TableId::GCU_ALARM, design(), parent)
{
}

// Has the WindowFactory shape, so Shell::startProcedure can call it with a fresh context, which
// the window then adopts.
ProcedureWindow *startalarmGCU(DataContext &context)
{
    return new alarmGCU(context);
}
