/*
 * Builds the card form: a basic and an extended tab of controls bound to card fields, a
 * display-only card number above the tabs, and Save and Cancel buttons wired to accept and reject.
 * The controls are bound in the same order as the explicit tab order. Opening the form's tables
 * also opens the people relation and the STATE file and fills the holder list; closing them shuts
 * those two again in reverse order. Pressing Save raises the change signal and ignores its
 * outcome.
 */
#include "updatecards.h"

#include "cardholdercombo.h"
#include "changesignal.h"
#include "datacontext.h"
#include "fieldcheck.h"
#include "fieldedit.h"
#include "images.h"
#include "relationmanager.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

UpdateCARDS::UpdateCARDS(DataContext &context, Request request, QWidget *parent)
    : RecordForm(QStringLiteral("UpdateCARDS"), context, request, TableId::CARDS, parent)
{
    setWindowTitle(QStringLiteral("Form CARDS"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(358, 175, false);
    setWallpaper(Images::loginWallpaper);  // "back_blue.jpg"

    // Every control keeps at least the height its font needs.
    auto label = [&](QWidget *page, const QString &text, int x, int y, int width) {
        auto *l = new QLabel(text, page);
        placeLine(l, x, y, width, 10);
        return l;
    };
    auto edit = [&](QWidget *page, const QString &picture, int field, int x, int y, int width) {
        auto *e = new FieldEdit(picture, page);
        placeLine(e, x, y, width, 12);
        bind(e, field);
        return e;
    };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("CurrentTab"));
    placeLine(m_tabs, 4, 4, 350, 148);
    auto *basic = new QWidget;
    auto *extended = new QWidget;
    m_tabs->addTab(basic, QStringLiteral(" Základní  "));
    m_tabs->addTab(extended, QStringLiteral(" Rozšížené  "));

    // Bound in the tab order of the form, so the RFID code is its first field.
    QLabel *rfidLabel = label(basic, QStringLiteral("Kod RFID:"), 8, 38, 56);
    m_rfid = edit(basic, QStringLiteral("@s16"), CAR::KOD_RFID, 66, 37, 88);
    rfidLabel->setBuddy(m_rfid);
    m_rfid->setObjectName(QStringLiteral("KOD_RFID"));

    QLabel *holderLabel = label(basic, QStringLiteral("Držitel:"), 8, 6, 60);
    // The holder combo reads people through the context's ADR_DAT file; it is bound after the RFID
    // edit and before the room number, matching the tab order.
    m_holder = new CardHolderCombo(context.file(TableId::ADR_DAT), basic);
    holderLabel->setBuddy(m_holder);
    m_holder->setObjectName(QStringLiteral("DRZITEL"));
    placeLine(m_holder, 8, 17, 240, 13);
    bind(m_holder, CAR::DRZITEL);

    m_active = new FieldCheck(QStringLiteral(" Karta aktivní"), basic);
    m_active->setObjectName(QStringLiteral("STAV_KARTY"));
    placeLine(m_active, 8, 56, 100, 10);
    m_allEntrances = new FieldCheck(QStringLiteral(" Všechny vchody"), basic);
    m_allEntrances->setObjectName(QStringLiteral("VSECHNY_POKOJE"));
    placeLine(m_allEntrances, 8, 72, 100, 10);
    QLabel *roomLabel = label(basic, QStringLiteral("Cislo pokoje:"), 128, 72, 56);
    m_roomNumber = edit(basic, QStringLiteral("@n-7.0"), CAR::CISLO_POKOJE, 186, 71, 50);
    roomLabel->setBuddy(m_roomNumber);
    m_roomNumber->setObjectName(QStringLiteral("CISLO_POKOJE"));
    m_roomNumber->setAlignment(Qt::AlignRight);

    QLabel *noteLabel = label(basic, QStringLiteral("Poznamka:"), 8, 90, 60);
    m_note = edit(basic, QStringLiteral("@s127"), CAR::POZNAMKA, 8, 101, 330);
    noteLabel->setBuddy(m_note);
    m_note->setObjectName(QStringLiteral("POZNAMKA"));
    // The two checkboxes are bound only here, after the note, and not where they are created, so
    // the binding order still follows the tab order: RFID, holder, room, note, then active and all
    // entrances.
    bind(m_active, CAR::STAV_KARTY);
    bind(m_allEntrances, CAR::VSECHNY_POKOJE);

    QLabel *timeValidityLabel = label(extended, QStringLiteral("Casova platnost:"), 8, 10, 70);
    QLabel *validityDateLabel = label(extended, QStringLiteral("Datum platnosti:"), 8, 28, 70);
    QLabel *validityTimeLabel = label(extended, QStringLiteral("Cas platnosti:"), 8, 46, 70);
    QLabel *categoryLabel = label(extended, QStringLiteral("Kategorie:"), 180, 10, 50);
    QLabel *kindLabel = label(extended, QStringLiteral("Druh:"), 180, 28, 50);
    // The extended tab's edits are created and bound in tab order: category, time validity, kind,
    // validity date, validity time; the labels above are matched to them only through setBuddy.
    m_category = edit(extended, QStringLiteral("@n-14"), CAR::KATEGORIE, 232, 9, 70);
    m_category->setObjectName(QStringLiteral("KATEGORIE"));
    m_timeValidity = edit(extended, QStringLiteral("@n3"), CAR::CASOVA_PLATNOST, 80, 9, 40);
    m_timeValidity->setObjectName(QStringLiteral("CASOVA_PLATNOST"));
    m_kind = edit(extended, QStringLiteral("@n-14"), CAR::DRUH, 232, 27, 70);
    m_kind->setObjectName(QStringLiteral("DRUH"));
    m_validityDate = edit(extended, QStringLiteral("@n-14"), CAR::DATUM_PLATNOSTI, 80, 27, 70);
    m_validityDate->setObjectName(QStringLiteral("DATUM_PLATNOSTI"));
    m_validityTime = edit(extended, QStringLiteral("@T8"), CAR::CAS_PLATNOSTI, 80, 45, 50);
    m_validityTime->setObjectName(QStringLiteral("CAS_PLATNOSTI"));
    // Right alignment covers the four numeric edits; the time edit keeps the default alignment.
    for (FieldEdit *e : {m_category, m_timeValidity, m_kind, m_validityDate})
        e->setAlignment(Qt::AlignRight);
    timeValidityLabel->setBuddy(m_timeValidity);
    validityDateLabel->setBuddy(m_validityDate);
    validityTimeLabel->setBuddy(m_validityTime);
    categoryLabel->setBuddy(m_category);
    kindLabel->setBuddy(m_kind);

    // The card number, display-only, level with the tab captions at the top right.
    m_cardNumber = new FieldEdit(QStringLiteral("@N-_14"), this);
    m_cardNumber->setObjectName(QStringLiteral("ID"));
    m_cardNumber->setDisplayOnly(true);
    m_cardNumber->setAlignment(Qt::AlignRight);
    placeLine(m_cardNumber, 270, 4, 80, 10);
    // The card number is bound last, after every editable field, and has no place in the tab
    // order.
    bind(m_cardNumber, CAR::ID);

    m_save = new QPushButton(QStringLiteral("Uložit"), this);
    m_save->setObjectName(QStringLiteral("OK"));
    m_save->setToolTip(QStringLiteral("Accept data and close the window"));
    placeLine(m_save, 246, 156, 52, 15);
    connect(m_save, &QPushButton::clicked, this, &RecordForm::accept);
    m_cancel = new QPushButton(QStringLiteral("Storno"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    placeLine(m_cancel, 302, 156, 52, 15);
    connect(m_cancel, &QPushButton::clicked, this, &RecordForm::reject);

    // The tab order runs through the basic tab, then the extended tab, then Save and Cancel; the
    // holder comes between RFID and room number even though it sits above both on the page.
    const QList<QWidget *> order = {m_rfid,     m_holder,       m_roomNumber, m_note, m_active,       m_allEntrances,
                                    m_category, m_timeValidity, m_kind,       m_validityDate, m_validityTime,
                                    m_save,     m_cancel};
    setTabOrder(order);

    // Every bound control except the holder and the card number is registered with
    // setHistoryField.
    for (BoundControl *c : std::initializer_list<BoundControl *>{m_rfid, m_roomNumber, m_note, m_active, m_allEntrances,
                                                                 m_category, m_timeValidity, m_kind, m_validityDate,
                                                                 m_validityTime})
        setHistoryField(c);
}

UpdateCARDS::~UpdateCARDS() = default;

void UpdateCARDS::openTables()
{
    // The base tables open first; the people relation must be open before fillPeople reads the
    // address book.
    RecordForm::openTables();
    context().relation(TableId::ADR_DAT).open();
    context().file(TableId::STATE).open();
    // Before the record reaches the screen, so the holder's row is selected at once.
    m_holder->fillPeople();
}

void UpdateCARDS::closeTables()
{
    // Closed in the reverse of the opening order, with the base tables last.
    context().file(TableId::STATE).close();
    context().relation(TableId::ADR_DAT).close();
    RecordForm::closeTables();
}

void UpdateCARDS::savePressed()
{
    // Not checked and not reported: a signal that could not be written does not stop the save.
    raiseChangeSignal(context(), nullptr);
}
