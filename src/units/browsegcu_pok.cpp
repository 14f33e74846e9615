/*
 * Describes the plain browse window over GCU_POK as a Design value, and the constructor only hands
 * it to PlainBrowseWindow. The Design sets the title, a size in dialog units, the tab caption and
 * status text, blue wallpaper, the sort key, eleven columns with their edit pictures, and the form
 * its buttons open.
 */
#include "browsegcu_pok.h"

#include "updategcu_pok.h"

namespace {

PlainBrowseWindow::Design design()
{
    PlainBrowseWindow::Design d;
    d.title = QStringLiteral("Browse the GCU_POK file");
    d.widthDu = 358;
    d.heightDu = 198;
    d.tabCaption = QStringLiteral("Nastavení GCU");
    d.statusText = QStringLiteral("Browsing the GCU_POK file");
    d.blueWallpaper = true;
    // The key gives the list its order and the field its locator steps on.
    d.key = GCP::PRIMARY;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Qt::Alignment left = Qt::AlignLeft;  // the list's own header alignment
    // Each column gives field, heading, width, two alignments and picture. The Výstup column
    // passes one further argument, 0.
    d.columns = {
        BrowseColumn::ofField(GCP::ID_GCU, QStringLiteral("Č. GCU"), 29, centre, Qt::AlignRight, QStringLiteral("n3")),
        BrowseColumn::ofField(GCP::NAZEV, QStringLiteral("Název GCU"), 120, left, left, QStringLiteral("s30")),
        BrowseColumn::ofField(GCP::ID_POKOJE, QStringLiteral("ID pokoje"), 69, left, left, QStringLiteral("n-14")),
        BrowseColumn::ofField(GCP::ZAMEK_NA_VYSTUPU, QStringLiteral("Výstup"), 30, centre, left, QStringLiteral("n3"), 0),
        BrowseColumn::ofField(GCP::ZPOZDENI_RELE, QStringLiteral("Zpoždění"), 40, centre, centre, QStringLiteral("n3")),
        BrowseColumn::ofField(GCP::SMYCKA, QStringLiteral("Smycka"), 28, centre, centre, QStringLiteral("n3")),
        BrowseColumn::ofField(GCP::VERZE_GCU, QStringLiteral("Verze GCU"), 40, centre, centre, QStringLiteral("n3")),
        BrowseColumn::ofField(GCP::POUZIVAT_ZVUK_OK, QStringLiteral("Zvuk OK"), 36, centre, centre, QStringLiteral("n1")),
        BrowseColumn::ofField(GCP::POUZIVAT_ZVUK_ERROR, QStringLiteral("Zvuk Error"), 43, centre, centre,
                              QStringLiteral("n1")),
        BrowseColumn::ofField(GCP::DELKA_ZVUKU, QStringLiteral("Delka zvuku"), 48, centre, centre,
                              QStringLiteral("n-4.0")),
        BrowseColumn::ofField(GCP::POUZITI, QStringLiteral("pouziti"), 12, centre, centre, QStringLiteral("n3")),
    };
    // The browse window's record buttons open UpdateGCU_POK on the chosen record.
    d.form = BrowseList::formOf<UpdateGCU_POK>();
    return d;
}

} // namespace

BrowseGCU_POK::BrowseGCU_POK(DataContext &context, QWidget *parent)
    : PlainBrowseWindow(QStringLiteral("BrowseGCU_POK"), context, TableId::GCU_POK, design(), parent)
{
}

ProcedureWindow *startBrowseGCU_POK(DataContext &context)
{
    return new BrowseGCU_POK(context);
}
