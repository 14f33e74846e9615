/*
 * Builds the record form for one GCU_POK record: a single-tab sheet with four group boxes of
 * prompts and FieldEdit entries. Each entry is bound to its field and registered as a history
 * field. The entry lambda places the entry after the label's real width, so wider fonts push
 * entries right instead of overlapping them. Tab order and the first field start at the room's
 * identification number, not the top-left entry. entry(field) looks an entry up through the
 * bindings, and Uložit and Storno go to accept and reject.
 */
#include "updategcu_pok.h"

#include "fieldedit.h"
#include "images.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

UpdateGCU_POK::UpdateGCU_POK(DataContext &context, Request request, QWidget *parent)
    : RecordForm(QStringLiteral("UpdateGCU_POK"), context, request, TableId::GCU_POK, parent)
{
    setWindowTitle(QStringLiteral("Form GCU_POK"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(271, 229, false);
    setWallpaper(Images::loginWallpaper);  // "back_blue.jpg"

    m_sheet = new QTabWidget(this);
    auto *page = new QWidget;
    m_sheet->addTab(page, QStringLiteral("Obecné nastavení"));
    place(m_sheet, 4, 4, 263, 198);

    auto group = [&](const QString &title, int x, int y, int width, int height) {
        auto *g = new QGroupBox(title, page);
        place(g, x, y, width, height);
        return g;
    };
    // A prompt with its entry (and a hint after it) in a group, at dialog units of the group. The
    // prompt is as wide as its text needs where the window's font is wider than designed; the
    // entry and the hint follow it.
    auto entry = [&](QWidget *g, const QString &prompt, int field, const QString &picture, int x, int y,
                     int promptWidth, int entryWidth, const QString &hint = QString()) {
        auto *label = new QLabel(prompt, g);
        place(label, x, y + 2, promptWidth, 10);
        // The label only widens to its size hint, never narrows below the designed width.
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
        // geometry().right() is the last pixel, so +1 is the first pixel after the label; a gap of
        // 2 dialog units follows.
        const int entryX = label->geometry().right() + 1 + duX(2);
        auto *e = new FieldEdit(picture, g);
        // The entry is named after the table's field, so it can be found by field name.
        e->setObjectName(QString::fromLatin1(tableDef(TableId::GCU_POK).fields[size_t(field)].name));
        // Placing at x 0 only converts y, width and height from dialog units. The move then puts
        // the entry after its label.
        place(e, 0, y, entryWidth, 12);
        e->move(entryX, e->y());
        label->setBuddy(e);
        if (!hint.isEmpty()) {
            auto *h = new QLabel(hint, g);
            // Width 0 here only sets y and height. The hint then goes 3 dialog units after the
            // entry at its own text width.
            place(h, 0, y + 2, 0, 10);
            h->setGeometry(e->geometry().right() + 1 + duX(3), h->y(), h->sizeHint().width(), h->height());
        }
        // Binding ties the entry's text to the field in the record the form loads and saves.
        bind(e, field);
        setHistoryField(e);
        return e;
    };

    QGroupBox *obecne = group(QStringLiteral("Obecné"), 6, 4, 243, 46);
    FieldEdit *nazev = entry(obecne, QStringLiteral("Název čtečky:"), GCP::NAZEV, QStringLiteral("@s30"), 8, 12,
                             70, 124);
    FieldEdit *idPokoje = entry(obecne, QStringLiteral("Identifikační číslo:"), GCP::ID_POKOJE,
                                QStringLiteral("@n-14"), 8, 28, 70, 64);

    QGroupBox *nastaveni = group(QStringLiteral("Nastavení"), 6, 54, 243, 46);
    FieldEdit *idGcu = entry(nastaveni, QStringLiteral("Číslo GCU:"), GCP::ID_GCU, QStringLiteral("@n3"), 8, 12,
                             68, 24);
    FieldEdit *verze = entry(nastaveni, QStringLiteral("Verze GCU:"), GCP::VERZE_GCU, QStringLiteral("@n3"), 120, 12,
                             50, 24, QStringLiteral("(1,2)"));
    FieldEdit *smycka = entry(nastaveni, QStringLiteral("Pracovní smycka:"), GCP::SMYCKA, QStringLiteral("@n3"), 8,
                              28, 68, 24);
    FieldEdit *pouziti = entry(nastaveni, QStringLiteral("Použití:"), GCP::POUZITI, QStringLiteral("@n3"), 120, 28,
                               50, 24);

    QGroupBox *vystup = group(QStringLiteral("Výstup"), 6, 104, 130, 60);
    FieldEdit *zamek = entry(vystup, QStringLiteral("Zámek na výstupu:"), GCP::ZAMEK_NA_VYSTUPU,
                             QStringLiteral("@n3"), 6, 14, 74, 22);
    FieldEdit *zpozdeni = entry(vystup, QStringLiteral("Zpozdeni rele:"), GCP::ZPOZDENI_RELE, QStringLiteral("@n3"),
                                6, 32, 74, 22, QStringLiteral("(sec)"));

    QGroupBox *zvuk = group(QStringLiteral("Zvuk:"), 140, 104, 109, 60);
    FieldEdit *zvukError = entry(zvuk, QStringLiteral("Zvuk Error:"), GCP::POUZIVAT_ZVUK_ERROR,
                                 QStringLiteral("@n1"), 6, 12, 48, 16, QStringLiteral("(3)"));
    FieldEdit *zvukOk = entry(zvuk, QStringLiteral("Zvuk OK:"), GCP::POUZIVAT_ZVUK_OK, QStringLiteral("@n1"), 6, 27,
                              48, 16, QStringLiteral("(2)"));
    FieldEdit *delka = entry(zvuk, QStringLiteral("Délka zvuku:"), GCP::DELKA_ZVUKU, QStringLiteral("@n-4.0"), 6, 42,
                             48, 30, QStringLiteral("(20)"));

    m_save = new QPushButton(Images::icon(Images::Ok), QStringLiteral("Uložit"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setToolTip(QStringLiteral("Accept data and close the window"));
    // As the default button, Uložit is triggered by Enter.
    m_save->setDefault(true);
    place(m_save, 163, 207, 50, 16);
    m_storno = new QPushButton(Images::icon(Images::Storno), QStringLiteral("Storno"), this);
    m_storno->setObjectName(QStringLiteral("storno"));
    m_storno->setToolTip(QStringLiteral("Cancel operation"));
    place(m_storno, 217, 207, 50, 16);
    connect(m_save, &QPushButton::clicked, this, &RecordForm::accept);
    connect(m_storno, &QPushButton::clicked, this, &RecordForm::reject);

    // The tab order of the window, which starts at the room's identification number.
    const QList<QWidget *> order = {m_sheet, idPokoje, idGcu, verze, smycka, pouziti, delka, zvukOk,
                                    zvukError, zamek, zpozdeni, nazev, m_save, m_storno};
    setTabOrder(order);
    // The form opens with the cursor in the room's identification number, matching the tab order's
    // first entry.
    setFirstField(idPokoje);
}

FieldEdit *UpdateGCU_POK::entry(int field) const
{
    // Null when no control is bound to the field or the bound control is not a FieldEdit.
    return dynamic_cast<FieldEdit *>(controlFor(field));
}
