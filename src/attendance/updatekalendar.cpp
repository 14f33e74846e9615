/*
 * Edits one month of the work calendar in a record form. The constructor lays out a single tab of
 * labelled entries bound to the KALENDAR fields, with OK and Cancel buttons. The form calls
 * validate before saving; it refuses values outside their ranges and a second record for the same
 * year and month. Each refusal names its field through refuseValue and returns false, so the save
 * does not happen.
 */
#include "updatekalendar.h"

#include "datacontext.h"
#include "errorreporter.h"
#include "fieldedit.h"
#include "filemanager.h"
#include "images.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

UpdateKalendar::UpdateKalendar(DataContext &context, Request request, QWidget *parent)
    : RecordForm(QStringLiteral("UpdateKalendar"), context, request, TableId::KALENDAR, parent)
{
    setWindowTitle(QStringLiteral("Form Kalendar"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(203, 160, false);
    setWallpaper(Images::loginWallpaper);  // "back_blue.jpg"

    m_sheet = new QTabWidget(this);
    auto *page = new QWidget;
    m_sheet->addTab(page, QStringLiteral("&1) General"));
    place(m_sheet, 4, 4, 195, 130);

    int row = 0;
    // Builds one labelled entry on the page and binds it to its field. The lambda captures row by
    // reference and advances it after each call, so the call order sets the layout, each row 15
    // dialog units below the last: the third call puts its label at y 38 and its entry at y 36.
    auto entry = [&](const QString &prompt, int field, const QString &picture, int widthDu) {
        auto *label = new QLabel(prompt, page);
        place(label, 8, 8 + row * 15, 52, 10);
        auto *e = new FieldEdit(picture, page);
        place(e, 64, 6 + row * 15, widthDu, 12);
        label->setBuddy(e);
        bind(e, field);
        ++row;
        return e;
    };
    m_kod = entry(QStringLiteral("&id:"), KAL::KOD, QStringLiteral("@n-14"), 64);
    // The code is only shown, not typed, and it is left out of the history fields and of the tab
    // order below.
    m_kod->setDisplayOnly(true);
    m_nazev = entry(QStringLiteral("nazev:"), KAL::NAZEV, QStringLiteral("@s30"), 120);
    m_dnu = entry(QStringLiteral("prac dni:"), KAL::PRACOVNICH_DNU, QStringLiteral("@n-14"), 64);
    m_hodin = entry(QStringLiteral("prac hodin:"), KAL::PRACOVNICH_HODIN, QStringLiteral("@n-14"), 64);
    m_mesic = entry(QStringLiteral("Mesic:"), KAL::MESIC, QStringLiteral("@n-3.0"), 24);
    m_rok = entry(QStringLiteral("Rok:"), KAL::ROK, QStringLiteral("@n-6.0"), 36);
    for (FieldEdit *e : {m_nazev, m_dnu, m_hodin, m_mesic, m_rok})
        setHistoryField(e);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setToolTip(QStringLiteral("Accept data and close the window"));
    m_ok->setDefault(true);
    place(m_ok, 100, 140, 48, 15);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    place(m_cancel, 151, 140, 48, 15);
    connect(m_ok, &QPushButton::clicked, this, &RecordForm::accept);
    connect(m_cancel, &QPushButton::clicked, this, &RecordForm::reject);

    setTabOrder({m_sheet, m_nazev, m_dnu, m_hodin, m_mesic, m_rok, m_ok, m_cancel});
}

bool UpdateKalendar::validate()
{
    FileManager &fm = file();
    // The monthly computation takes a month by its year and month and owes 8 hours for each
    // working day; a value no month can have would silently take another month or none.
    if (request() == Request::Change && !fm.changedSinceRead())
        return true;
    const Record &r = fm.record();
    const qint64 dnu = r.integer(KAL::PRACOVNICH_DNU);
    if (dnu < 1 || dnu > 31)
        return refuseValue(KAL::PRACOVNICH_DNU, QStringLiteral("počet pracovních dnů musí být od 1 do 31"));
    if (r.integer(KAL::PRACOVNICH_HODIN) < 0)
        return refuseValue(KAL::PRACOVNICH_HODIN, QStringLiteral("počet pracovních hodin nesmí být záporný"));
    const qint64 mesic = r.integer(KAL::MESIC);
    if (mesic < 1 || mesic > 12)
        return refuseValue(KAL::MESIC, QStringLiteral("měsíc musí být od 1 do 12"));
    const qint64 rok = r.integer(KAL::ROK);
    // A year typed as 10 is below FirstYear 1801 and is refused with a message naming 1801 and
    // 2099; 2010 passes.
    if (rok < FirstYear || rok > LastYear)
        return refuseValue(KAL::ROK, QStringLiteral("rok se zadává celý, čtyřmístný, od %1 do %2 (například 2010, ne 10)")
                                         .arg(FirstYear)
                                         .arg(LastYear));

    // One record per year and month: another one would be silently ignored by the report.
    std::vector<Record> others;
    // Looks for any other record with the same year and month, leaving this one out by its own
    // KAL:KOD so that a change of an existing month does not find itself. One row is enough to
    // refuse, hence the limit of 1.
    PageRequest query = PageRequest::forKey(fm.def(), KAL::KeyKod);
    query.limit = 1;
    query.where = {{KAL::ROK, Condition::Eq, QVariant::fromValue<qint64>(rok)},
                   {KAL::MESIC, Condition::Eq, QVariant::fromValue<qint64>(mesic)},
                   {KAL::KOD, Condition::Ne, QVariant::fromValue<qint64>(r.integer(KAL::KOD))}};
    const StoreResult read = fm.readPage(query, &others);
    // A failed read is reported and the form stays open with focus on its first field; returning
    // false keeps the record unsaved.
    if (!read.ok()) {
        reportFailure(read, fm.def(), true);
        focusFirstField();
        return false;
    }
    if (!others.empty()) {
        return refuseValue(KAL::MESIC, QStringLiteral("pro měsíc %1/%2 už v kalendáři je záznam s id %3; "
                                                      "každý měsíc roku smí mít jen jeden záznam")
                          .arg(mesic)
                          .arg(rok)
                          .arg(others.front().integer(KAL::KOD)));
    }
    return true;
}
