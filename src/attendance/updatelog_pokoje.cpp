/*
 * Edits one attendance log entry. The constructor builds two tabs of entries bound to LOG_POKOJE
 * fields, plus a hidden holder code and a read-only person name. openTables opens the people table
 * around the form's own tables, and formOpened shows the booked person's code and the name read
 * from ADR_DAT. beforeSave writes the caller's person into LPO:DRZITEL on an insert only, so the
 * person's code is never typed; bookedPerson decides it from the request.
 */
#include "updatelog_pokoje.h"

#include "datacontext.h"
#include "eventcodes.h"
#include "fieldcombo.h"
#include "fielddateedit.h"
#include "fieldedit.h"
#include "filemanager.h"
#include "images.h"
#include "relationmanager.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

UpdateLOG_POKOJE::UpdateLOG_POKOJE(DataContext &context, Request request, qint32 personKod, QWidget *parent)
    : RecordForm(QStringLiteral("UpdateLOG_POKOJE"), context, request, TableId::LOG_POKOJE, parent)
    , m_personKod(personKod)
{
    setWindowTitle(QStringLiteral("Form LOG_POKOJE"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(197, 134, false);
    setWallpaper(Images::loginWallpaper);

    // The sheet is placed as designed; every other control keeps at least the height its font
    // needs.
    auto label = [&](QWidget *page, const QString &text, int x, int y, int width) {
        auto *l = new QLabel(text, page);
        placeLine(l, x, y, width, 10);
        return l;
    };

    m_tabs = new QTabWidget(this);
    place(m_tabs, 4, 4, 189, 106);
    auto *general = new QWidget;
    auto *extended = new QWidget;
    m_tabs->addTab(general, QStringLiteral("Obecné"));
    m_tabs->addTab(extended, QStringLiteral("Rozšířené"));

    // The holder and the name are not bound to record fields, so the form fills them itself in
    // formOpened.
    m_holder = new FieldEdit(QStringLiteral("@n-14"), general);
    m_holder->setObjectName(QStringLiteral("GLO:TiskDrzitel"));
    m_holder->setDisplayOnly(true);
    m_holder->hide();

    label(general, QStringLiteral("Uživatel:"), 8, 8, 42);
    m_userName = new FieldEdit(QStringLiteral("@s52"), general);
    m_userName->setObjectName(QStringLiteral("ADR:NAZEV"));
    m_userName->setDisplayOnly(true);
    placeLine(m_userName, 52, 7, 130, 11);

    QLabel *actionLabel = label(general, QStringLiteral("Akce:"), 8, 24, 42);
    m_action = new FieldCombo(general);
    m_action->setObjectName(QStringLiteral("LOC:DATAEDIT"));
    // Each entry pairs an action's text with its code, in the order EventCodes gives; binding the
    // list to LPO:DATA below stores the chosen code.
    for (const int code : EventCodes::attendanceEntryOrder())
        m_action->addEntry(EventCodes::attendanceText(code), code);
    placeLine(m_action, 52, 22, 84, 12);
    // Keeps the popup list at least 80 dialog units wide, whatever width the combo box itself
    // gets.
    m_action->view()->setMinimumWidth(duX(80));
    actionLabel->setBuddy(m_action);

    QLabel *dateLabel = label(general, QStringLiteral("Datum:"), 8, 41, 42);
    m_date = new FieldDateEdit(general);
    m_date->setObjectName(QStringLiteral("LPO:DATUM"));
    m_date->calendarButton()->setObjectName(QStringLiteral("?CALENDAR"));
    placeLine(m_date, 52, 39, 124, 13);
    dateLabel->setBuddy(m_date);

    QLabel *timeLabel = label(general, QStringLiteral("Čas:"), 8, 58, 42);
    m_time = new FieldEdit(QStringLiteral("@T7"), general);
    m_time->setObjectName(QStringLiteral("LPO:CAS"));
    placeLine(m_time, 52, 56, 40, 12);
    timeLabel->setBuddy(m_time);

    QLabel *cardLabel = label(extended, QStringLiteral("Karta:"), 8, 8, 42);
    m_card = new FieldEdit(QStringLiteral("@s16"), extended);
    m_card->setObjectName(QStringLiteral("LPO:KARTA"));
    placeLine(m_card, 52, 6, 80, 12);
    cardLabel->setBuddy(m_card);

    QLabel *noteLabel = label(extended, QStringLiteral("Poznamka:"), 8, 24, 42);
    m_note = new FieldEdit(QStringLiteral("@s127"), extended);
    m_note->setObjectName(QStringLiteral("LPO:POZNAMKA"));
    placeLine(m_note, 52, 22, 130, 12);
    noteLabel->setBuddy(m_note);

    m_save = new QPushButton(Images::icon(Images::Ok), QStringLiteral("Uložit"), this);
    m_save->setObjectName(QStringLiteral("ok"));
    m_save->setToolTip(QStringLiteral("Accept data and close the window"));
    m_save->setDefault(true);
    placeLine(m_save, 88, 114, 50, 16);
    connect(m_save, &QPushButton::clicked, this, &RecordForm::accept);

    m_cancel = new QPushButton(Images::icon(Images::Storno), QStringLiteral("Storno"), this);
    m_cancel->setObjectName(QStringLiteral("storno"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    placeLine(m_cancel, 142, 114, 50, 16);
    connect(m_cancel, &QPushButton::clicked, this, &RecordForm::reject);

    // Only these five entries are bound; LPO:DRZITEL has no entry and is set in beforeSave.
    bind(m_action, LPO::DATA);
    bind(m_date, LPO::DATUM);
    bind(m_time, LPO::CAS);
    bind(m_card, LPO::KARTA);
    bind(m_note, LPO::POZNAMKA);
    setHistoryField(m_date);
    setHistoryField(m_time);
    setHistoryField(m_card);
    setHistoryField(m_note);

    // The date entry and its calendar button are separate stops; the display-only holder and name
    // are left out.
    setTabOrder({m_action, m_date->entry(), m_date->calendarButton(), m_time, m_card, m_note, m_save, m_cancel});
}

UpdateLOG_POKOJE::~UpdateLOG_POKOJE() = default;

qint32 UpdateLOG_POKOJE::bookedPerson() const
{
    // An insert has no stored holder yet, so it uses the caller's person; any other request reads
    // LPO:DRZITEL from the record, narrowed to 32 bits.
    if (request() == Request::Insert)
        return m_personKod;
    return qint32(record().integer(LPO::DRZITEL));
}

void UpdateLOG_POKOJE::openTables()
{
    // ADR_DAT is opened before the form's own tables and closed after them, so it stays open for
    // as long as they are.
    context().relation(TableId::ADR_DAT).open();
    RecordForm::openTables();
}

void UpdateLOG_POKOJE::closeTables()
{
    RecordForm::closeTables();
    context().relation(TableId::ADR_DAT).close();
}

QString UpdateLOG_POKOJE::personName(qint32 kod)
{
    FileManager &people = context().file(TableId::ADR_DAT);
    PageRequest request = PageRequest::forKey(people.def(), ADR::KeyKod);
    request.where = {{ADR::KOD, Condition::Eq, qlonglong(kod)}};
    request.limit = 1;
    std::vector<Record> rows;
    // Reads into a local vector at most one row found by ADR:KOD. A failed read is reported and
    // gives a blank name, like a missing person.
    const StoreResult r = people.readPage(request, &rows);
    if (!r.ok()) {
        reportFailure(r, people.def(), true);
        return QString();
    }
    return rows.empty() ? QString() : rows.front().text(ADR::NAZEV);
}

void UpdateLOG_POKOJE::formOpened()
{
    const qint32 person = bookedPerson();
    m_holder->setFieldValue(qlonglong(person));
    m_userName->setFieldValue(personName(person));
    // Opens on the general tab.
    m_tabs->setCurrentIndex(0);
}

void UpdateLOG_POKOJE::beforeSave()
{
    // A change keeps the person of the record; only a new entry is booked to the caller's person.
    if (request() == Request::Insert)
        record().setInteger(LPO::DRZITEL, m_personKod);
}
