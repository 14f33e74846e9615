/*
 * Builds the form that edits one ADR_DAT record: a tab widget with two pages, framed boxes of
 * captioned entries, a display-only code above the tabs, and the save and cancel buttons. Each
 * entry is bound to its ADR field through RecordForm::bind, so reading and writing the record is
 * left to the base class. The STATE table is opened and closed together with the form's own
 * tables, and savePressed raises the change signal through the data context.
 */
#include "updateadr_dat.h"

#include "changesignal.h"
#include "datacontext.h"
#include "fieldedit.h"
#include "images.h"
#include "passwordedit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

UpdateADR_DAT::UpdateADR_DAT(DataContext &context, Request request, QWidget *parent)
    : RecordForm(QStringLiteral("UpdateADR_DAT"), context, request, TableId::ADR_DAT, parent)
{
    setWindowTitle(QStringLiteral("Položka adresáře"));
    setWindowIcon(Images::icon(Images::Program));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setDesignedSize(357, 182, false);
    setWallpaper(Images::loginWallpaper);  // "back_blue.jpg"

    // The boxes are placed as designed; every other control keeps at least the height its font
    // needs.
    auto box = [&](QWidget *page, int x, int y, int width, int height) {
        auto *f = new QFrame(page);
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Sunken);
        place(f, x, y, width, height);
        return f;
    };
    auto label = [&](QWidget *parent, const QString &text, int x, int y, int width) {
        auto *l = new QLabel(text, parent);
        placeLine(l, x, y, width, 10);
        return l;
    };
    auto setUp = [&](FieldEdit *e, int field, const char *name, int x, int y, int width) {
        e->setObjectName(QString::fromLatin1(name));
        placeLine(e, x, y, width, 12);
        bind(e, field);
        setHistoryField(e);
        return e;
    };
    // Makes a FieldEdit from its picture string and hands it to setUp. The password entry cannot
    // use this helper because it needs its own class.
    auto edit = [&](QWidget *parent, const QString &picture, int field, const char *name, int x, int y, int width) {
        return setUp(new FieldEdit(picture, parent), field, name, x, y, width);
    };

    // The tab widget covers the designed 357 by 182 area from 3,3 to 353,163, which leaves the
    // strip below it for the two buttons at y 166.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("CurrentTab"));
    placeLine(m_tabs, 3, 3, 350, 160);
    // Both pages are made without a parent; addTab makes the tab widget their owner.
    auto *basic = new QWidget;
    auto *extended = new QWidget;
    m_tabs->addTab(basic, QStringLiteral("Základní údaje"));
    m_tabs->addTab(extended, QStringLiteral("Rozšířěné"));

    // Four boxes without captions: address, number and password, telephones, note.
    QFrame *address = box(basic, 4, 4, 214, 80);
    // The boxes form two columns (x 4 and 222) in two rows (y 4 and 88). The upper row is 80 units
    // high for the four address lines and the lower one 54 for the three telephone lines.
    QFrame *identity = box(basic, 222, 4, 116, 80);
    QFrame *phones = box(basic, 4, 88, 214, 54);
    QFrame *notes = box(basic, 222, 88, 116, 54);

    QLabel *nameLabel = label(address, QStringLiteral("Jméno a příjmení:"), 6, 7, 68);
    QLabel *streetLabel = label(address, QStringLiteral("Ulice:"), 6, 23, 64);
    QLabel *townLabel = label(address, QStringLiteral("Město:"), 6, 39, 64);
    QLabel *postcodeLabel = label(address, QStringLiteral("psč:"), 150, 39, 16);
    QLabel *countryLabel = label(address, QStringLiteral("Stát:"), 6, 55, 64);
    QLabel *personalNumberLabel = label(identity, QStringLiteral("Osobní číslo:"), 6, 7, 100);
    QLabel *passwordLabel = label(identity, QStringLiteral("Heslo:"), 6, 37, 100);
    QLabel *telephoneLabel = label(phones, QStringLiteral("Telefon:"), 6, 7, 64);
    QLabel *mobileLabel = label(phones, QStringLiteral("Mobil:"), 6, 23, 64);
    QLabel *faxLabel = label(phones, QStringLiteral("Fax:"), 6, 39, 64);
    QLabel *noteLabel = label(notes, QStringLiteral("Poznámka:"), 6, 5, 100);
    // The GSM prompt and its entry are all that the second page holds.
    QLabel *gsmLabel = label(extended, QStringLiteral("GSM:"), 8, 11, 30);

    // Made in the order the form declares them, which is the order of the Tab key.
    m_country = edit(address, QStringLiteral("@s30"), ADR::STAT, "STAT", 75, 54, 132);
    m_name = edit(address, QStringLiteral("@s52"), ADR::NAZEV, "NAZEV", 75, 6, 132);
    m_personalNumber = edit(identity, QStringLiteral("@n-14"), ADR::OSOBNI_CISLO, "OSOBNI_CISLO", 6, 17, 104);
    m_personalNumber->setAlignment(Qt::AlignRight);
    // Blank unless a new password is typed, which is stored as its hash.
    m_password = setUp(new PasswordEdit(identity), ADR::PASS, "PASS", 6, 47, 104);
    m_street = edit(address, QStringLiteral("@S45"), ADR::ULICE, "ULICE", 75, 22, 132);
    // Town and postcode share the line at y 38. The town entry ends at 145, and the postcode
    // prompt and entry follow at 150 and 167, ending at 207 inside the 214-wide box.
    m_town = edit(address, QStringLiteral("@s30"), ADR::MESTO, "MESTO", 75, 38, 70);
    m_postcode = edit(address, QStringLiteral("@s6"), ADR::PSC, "PSC", 167, 38, 40);
    m_mobile = edit(phones, QStringLiteral("@s20"), ADR::MOBIL, "MOBIL", 75, 22, 100);
    m_telephone = edit(phones, QStringLiteral("@s20"), ADR::TELEFON1, "TELEFON1", 75, 6, 100);
    m_note = edit(notes, QStringLiteral("@s128"), ADR::POZNAMKA2, "POZNAMKA2", 6, 16, 104);
    m_fax = edit(phones, QStringLiteral("@s20"), ADR::FAX, "FAX", 75, 38, 100);
    // Only the personal number and the code are right-aligned; "GSM:" keeps the entry's own.
    m_gsm = edit(extended, QStringLiteral("@n3"), ADR::GSM, "GSM", 40, 10, 30);
    // Focus starts in the country entry, the first of the Tab order below, even though it is drawn
    // at the bottom of the address box.
    setFirstField(m_country);
    // Each prompt names its entry, in the form's messages too.
    const std::initializer_list<std::pair<QLabel *, FieldEdit *>> prompts = {
        {nameLabel, m_name},         {streetLabel, m_street},   {townLabel, m_town},
        {postcodeLabel, m_postcode}, {countryLabel, m_country}, {personalNumberLabel, m_personalNumber},
        {passwordLabel, m_password}, {telephoneLabel, m_telephone}, {mobileLabel, m_mobile},
        {faxLabel, m_fax},           {noteLabel, m_note},       {gsmLabel, m_gsm}};
    for (const auto &[prompt, entry] : prompts)
        prompt->setBuddy(entry);

    // The person's code, display-only, level with the tab captions at the top right.
    m_code = new FieldEdit(QStringLiteral("@N4"), this);
    m_code->setObjectName(QStringLiteral("KOD"));
    // Being display-only, the code is shown but never written back to the record.
    m_code->setDisplayOnly(true);
    m_code->setAlignment(Qt::AlignRight);
    placeLine(m_code, 290, 3, 60, 10);
    // Bound like the entries, but left out of the Tab order list below.
    bind(m_code, ADR::KOD);

    m_save = new QPushButton(Images::icon(Images::Ok), QStringLiteral("Uložit"), this);
    m_save->setObjectName(QStringLiteral("OK"));
    m_save->setToolTip(QStringLiteral("Accept data and close the window"));
    placeLine(m_save, 245, 166, 52, 14);
    // Save and cancel go straight to RecordForm's accept and reject slots; this class adds nothing
    // between the click and them.
    connect(m_save, &QPushButton::clicked, this, &RecordForm::accept);
    m_cancel = new QPushButton(Images::icon(Images::Storno), QStringLiteral("Storno"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    placeLine(m_cancel, 301, 166, 52, 14);
    connect(m_cancel, &QPushButton::clicked, this, &RecordForm::reject);

    // This is the same sequence in which the entries were made, followed by the two buttons; the
    // display-only code is not in it.
    const QList<QWidget *> order = {m_country, m_name,  m_personalNumber, m_password, m_street,
                                    m_town,    m_postcode, m_mobile,      m_telephone, m_note,
                                    m_fax,     m_gsm,   m_save,           m_cancel};
    setTabOrder(order);
}

UpdateADR_DAT::~UpdateADR_DAT() = default;

// STATE is opened after the base class's tables and closed before them, so it stays open for as
// long as the form's own tables are.
void UpdateADR_DAT::openTables()
{
    RecordForm::openTables();
    context().file(TableId::STATE).open();
}

void UpdateADR_DAT::closeTables()
{
    context().file(TableId::STATE).close();
    RecordForm::closeTables();
}

// Overrides RecordForm's save hook. The only work done here is raising the change signal through
// the data context, with nullptr in place of a record.
void UpdateADR_DAT::savePressed()
{
    // Not checked and not reported: a signal that could not be written does not stop the save.
    raiseChangeSignal(context(), nullptr);
}
