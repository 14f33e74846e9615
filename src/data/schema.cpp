/*
 * Builds the one fixed set of table definitions and the relations between them, and answers
 * questions about a definition. Short helpers turn a name and a size into a field or key
 * definition, and makeTables lists the nine tables. tables() builds that list once, on first use,
 * and keeps it for the rest of the run. tableDef, allTables and the TableDef methods all read from
 * that single list. allRelations is a separate static list that links fields of these tables by
 * their enum indexes.
 */
#include "schema.h"

namespace {

// Each helper fills a FieldDef. B and L have fixed sizes of 1 and 4; S and C take the length; D
// takes the byte size and an optional decimals count.
FieldDef B(const char *n) { return {n, FieldType::Byte, 1, 0}; }
FieldDef L(const char *n) { return {n, FieldType::Long, 4, 0}; }
FieldDef S(const char *n, int len) { return {n, FieldType::String, len, 0}; }
FieldDef C(const char *n, int len) { return {n, FieldType::CString, len, 0}; }
FieldDef D(const char *n, int bytes, int dec = 0) { return {n, FieldType::Decimal, bytes, dec}; }
// Returns the copy marked secret; ADR:PASS is the only field built with it, so ADR_DAT is the only
// table whose hasSecretField() is true.
FieldDef secret(FieldDef f)
{
    f.secret = true;
    return f;
}

// The flags follow the order unique, primary, opt, autoNumber; nocase keeps its default of true
// for every key built here.
KeyDef K(const char *label, const char *ext, std::vector<int> f, bool unique, bool primary, bool opt,
         bool autoNumber = false)
{
    KeyDef k{label, ext, std::move(f)};
    k.unique = unique;
    k.primary = primary;
    k.opt = opt;
    k.autoNumber = autoNumber;
    return k;
}

// Tables are pushed in the order of the TableId enum because tableDef() indexes this vector by
// that enum, so a table added or moved here must match its enum position. Fields and keys likewise
// follow each table's Field and Key enums: CAR::Primary is 1 because CAR:Primary is the second
// key.
std::vector<TableDef> makeTables()
{
    std::vector<TableDef> t;
    t.push_back({TableId::GCU_ALARM, "GCU_ALARM", "ALR", "GCU_ALAR",
                 {L("ID"), B("VERZE_GCU"), B("CISLO_GCU"), B("ALARM_VYSTUP")},
                 {K("ALR:Keyid", nullptr, {ALR::ID}, true, true, true, true)},
                 {}});
    t.push_back({TableId::SETINGS, "SETINGS", "SET", "SETINGS",
                 {L("ID"), L("RANNI_DO"), L("ODPOLEDNI_DO"), L("NOCNI_DO")},
                 {K("SET:PRIMARY", nullptr, {SET::ID}, true, true, true)},
                 {}});
    t.push_back({TableId::KALENDAR, "KALENDAR", "KAL", "Kalendar",
                 {L("KOD"), D("MESIC", 2), D("ROK", 3), L("PRACOVNICH_DNU"), L("PRACOVNICH_HODIN"), S("NAZEV", 30)},
                 {K("KAL:KeyMesic", "KAL_KEYMESIC", {KAL::MESIC, KAL::KOD}, false, false, true),
                  K("KAL:KeyKod", "KAL_KEYKOD", {KAL::KOD}, true, true, true, true),
                  K("KAL:KeyNazev", "KAL_KEYNAZEV", {KAL::NAZEV, KAL::KOD}, false, false, true)},
                 {}});
    {
        TableDef cards{TableId::CARDS, "CARDS", "CAR", "databze_karet",
                       {L("ID"), S("KOD", 16), S("KOD_RFID", 16), L("KATEGORIE"), L("DRUH"), L("DRZITEL"),
                        B("STAV_KARTY"), B("CASOVA_PLATNOST"), L("DATUM_PLATNOSTI"), L("CAS_PLATNOSTI"),
                        B("VJEZD_OBJEKT"), D("VJEZD_OBJEKT_POCET", 3), B("VYJEZD_OBJEKT"), B("VJEZD_PARKOVISTE"),
                        D("VJEZD_PARKOVISTE_POCET", 3), B("VJEZD_HOTEL"), D("VJEZD_HOTEL_POCET", 3),
                        B("CASOVA_PLATNOST_BAZEN"), D("BAZEN_POCET", 3), B("OMEZENI_BAZEN"), D("SAUNA_POCET", 3),
                        D("SOLARIUM_POCET", 3), B("SOLARIUM_CAS"), B("MASAZ_PROGRAM"), D("MASAZ_POCET", 3),
                        B("MASAZ_CAS"), C("POZNAMKA", 128), B("POSUVNE_DVERE"), D("POSUVNE_DVERE_POCET", 3),
                        B("POSUVNE_DVERE_JIDELNA"), D("POSUVNE_DVERE_JIDELNA_POCET", 3), D("CISLO_POKOJE", 3),
                        B("VSECHNY_POKOJE"), D("SOLNA_JESKYNE_POCET", 3), B("SOLNA_JESKYNE_CAS"),
                        D("SOLARNI_LOUKA_POCET", 3), B("SOLARNI_LOUKA_CAS"), D("MC_HYDROMASAZ_POCET", 3),
                        B("MC_HYDROMASAZ_CAS"), D("MC_AQUARIUS_POCET", 3), B("MC_AQUARIUS_CAS"),
                        D("MC_PERLICKA_POCET", 3), B("MC_PERLICKA_CAS"), D("MC_FAMENTERA_POCET", 3),
                        B("MC_FAMENTERA_CAS"), D("MC_FLOATING_POCET", 3), B("MC_FLOATING_CAS"),
                        B("CASOVA_PLATNOST_BALNEA")},
                       {K("CAR:KeyRFID", "CarRFID", {CAR::KOD_RFID}, false, false, true),
                        K("CAR:Primary", "CarPrimary", {CAR::ID}, true, true, false),
                        K("CAR:KeyKod", "CarKod", {CAR::KOD}, false, false, true),
                        K("CAR:KeyDruh", "CarDruh", {CAR::DRUH, CAR::ID}, false, false, true),
                        K("CAR:KeyKategorie", "CarKategorie", {CAR::KATEGORIE, CAR::ID}, false, false, true),
                        K("CAR:KeyDrzitel", "CarDrzitel", {CAR::DRZITEL, CAR::ID}, false, false, true)},
                       {}};
        // Its primary key is neither optional nor auto-numbered, so autoNumberKey() gives -1 for
        // CARDS.
        cards.rowIdField = CAR::ID;
        cards.storeAssignsId = true;
        cards.textOrder = TextOrder::NoCase;
        t.push_back(std::move(cards));
    }
    t.push_back({TableId::KAT_DAT, "KAT_DAT", "DAT", "kategorie",
                 {L("KOD"), S("KATEGORIE", 20), D("CENA", 4, 2)},
                 {K("DAT:KeyNazev", "DatNazev", {DAT::KATEGORIE, DAT::KOD}, false, false, true),
                  K("DAT:KeyKod", "DatKod", {DAT::KOD}, true, true, false, true)},
                 {}});
    {
        // The program's own indexes go into extraKeys, not keys, so LPO::Key keeps indexing keys
        // and LPO::ExtraKey indexes extraKeys in the order they are pushed below.
        TableDef log{TableId::LOG_POKOJE, "LOG_POKOJE", "LPO", "logy_pokoje",
                     {L("ID"), S("KARTA", 16), L("KATEGORIE_KARTY"), B("CTECKA"), B("DATA"), L("DATUM"), L("CAS"),
                      C("POZNAMKA", 128), L("DRZITEL")},
                     {K("LPO:KeyDatum_Cas", "LpoDatum_Cas", {LPO::DATUM, LPO::CAS, LPO::ID}, false, false, true),
                      K("LPO:KeyDrzitel", nullptr, {LPO::DRZITEL, LPO::ID}, false, false, true),
                      K("LPO:KeyId", "LpoId", {LPO::ID}, true, true, false, true),
                      K("LPO:KeyKarta", "LpoKarta", {LPO::KARTA, LPO::ID}, false, false, true),
                      K("LPO:KeyKategorie", "LpoKategorie", {LPO::KATEGORIE_KARTY, LPO::ID}, false, false, true),
                      K("LPO:KeyDatum", "LpoDatum", {LPO::DATUM, LPO::ID}, false, false, true),
                      K("LPO:KeyGcu", "LpoGcu", {LPO::CTECKA, LPO::ID}, false, false, true),
                      K("LPO:KeyOsoba_Dat_Cas", "LpoOsoba_Dat_Cas",
                        {LPO::DRZITEL, LPO::DATUM, LPO::CAS, LPO::ID}, false, false, true)},
                     {}};
        log.rowIdField = LPO::ID;
        log.textOrder = TextOrder::NoCase;
        log.extraKeys.push_back(K("LPO:KeyOsoba_Datum_Id", nullptr, {LPO::DRZITEL, LPO::DATUM, LPO::ID}, false, false, false));
        // The room access log list sorts by any of its columns: the columns no key starts with
        // get an index each, so that a sorted list of a large log reads page by page too.
        log.extraKeys.push_back(K("LPO:KeyData_Id", nullptr, {LPO::DATA, LPO::ID}, false, false, false));
        log.extraKeys.push_back(K("LPO:KeyCas_Id", nullptr, {LPO::CAS, LPO::ID}, false, false, false));
        log.extraKeys.push_back(K("LPO:KeyPoznamka_Id", nullptr, {LPO::POZNAMKA, LPO::ID}, false, false, false));
        t.push_back(std::move(log));
    }
    // The last list holds field defaults as pairs of field index and value; GCU_POK and ADR_DAT
    // are the only tables given any.
    t.push_back({TableId::GCU_POK, "GCU_POK", "GCP", "gcu_settings_pokoje",
                 {B("ID_GCU"), B("VERZE_GCU"), L("ID_POKOJE"), B("POUZIVAT_ZVUK_OK"), B("POUZIVAT_ZVUK_ERROR"),
                  D("DELKA_ZVUKU", 2), B("ZAMEK_NA_VYSTUPU"), B("ZPOZDENI_RELE"), B("SMYCKA"), S("NAZEV", 30),
                  B("POUZITI")},
                 {K("GCP:PRIMARY", "GCP_GCU", {GCP::ID_GCU}, true, true, false),
                  K("GCP:KeyPokoj", "GCP_Pokoj", {GCP::ID_POKOJE}, false, false, true)},
                 {{GCP::VERZE_GCU, 2}, {GCP::POUZIVAT_ZVUK_OK, 2}, {GCP::POUZIVAT_ZVUK_ERROR, 3},
                  {GCP::DELKA_ZVUKU, 20}, {GCP::ZAMEK_NA_VYSTUPU, 1}, {GCP::ZPOZDENI_RELE, 5}}});
    t.push_back({TableId::STATE, "STATE", "STA", "status",
                 {L("ID"), B("READY2UPDATE"), L("UPDATETIMESTAMP"), L("UPDATEDATESTAMP")},
                 {K("STA:PRIMARY", "StaId", {STA::ID}, true, true, false, true)},
                 {}});
    // ADR:KeyOsobni_cislo is unique without being primary, so primaryKey() still finds ADR:KeyKod
    // at index 0.
    t.push_back({TableId::ADR_DAT, "ADR_DAT", "ADR", "adresar",
                 {L("KOD"), L("OSOBNI_CISLO"), S("NAZEV", 52), S("ULICE", 45), S("MESTO", 30), S("PSC", 6),
                  S("STAT", 20), S("TELEFON1", 20), S("TELEFON2", 20), S("FAX", 20), S("MOBIL", 20),
                  S("POZNAMKA2", 128), B("STRAVA"), B("DOCHAZKA"), L("SKUPINA"), secret(S("PASS", 20)), B("GSM")},
                 {K("ADR:KeyKod", "AdrKod", {ADR::KOD}, true, true, false, true),
                  K("ADR:KeyOsobni_cislo", "AdrOsobni_cislo", {ADR::OSOBNI_CISLO, ADR::KOD}, true, false, true),
                  K("ADR:KeyNazev", "AdrNazev", {ADR::NAZEV, ADR::KOD}, false, false, true),
                  K("ADR:KeySkupina", "AdrSkupina", {ADR::SKUPINA, ADR::KOD}, false, false, true)},
                 {{ADR::STRAVA, 0}}});
    return t;
}

const std::vector<TableDef> &tables()
{
    // Built once on the first call and kept for the rest of the run, so references and pointers
    // into it stay valid; C++11 makes this initialisation thread-safe.
    static const std::vector<TableDef> t = makeTables();
    return t;
}

} // namespace

int FieldDef::width() const
{
    // The layout width is the declared size: 1 for a Byte, 4 for a Long, the length for a text,
    // the byte count for a Decimal.
    return size;
}

int TableDef::recordLength() const
{
    // Sums the widths: KAT_DAT is 4 + 20 + 4 = 28, SETINGS four Longs = 16.
    int n = 0;
    for (const FieldDef &f : fields)
        n += f.width();
    return n;
}

int TableDef::fieldIndex(const QString &name) const
{
    // Only this table's own prefix is stripped, ignoring case. On CARDS, "car:kod_rfid" becomes
    // "kod_rfid" and matches field 2. "DAT:KOD" keeps its prefix, matches no field name and gives
    // -1.
    QString bare = name;
    const QString p = QString::fromLatin1(prefix) + QLatin1Char(':');
    if (bare.startsWith(p, Qt::CaseInsensitive))
        bare = bare.mid(p.size());
    for (int i = 0; i < int(fields.size()); ++i)
        if (bare.compare(QLatin1String(fields[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TableDef::qualifiedName(int field) const
{
    // The index is used unchecked, so it must lie within fields.
    return QString::fromLatin1(prefix) + QLatin1Char(':') + QLatin1String(fields[field].name);
}

QString TableDef::fileName() const
{
    return QString::fromLatin1(externalName) + QStringLiteral(".sqlite");
}

// Returns the first auto-numbered key: 1 (KeyKod) for KALENDAR, -1 for CARDS, SETINGS and GCU_POK,
// which mark none.
int TableDef::autoNumberKey() const
{
    for (int i = 0; i < int(keys.size()); ++i)
        if (keys[i].autoNumber)
            return i;
    return -1;
}

// Found by flag, not position: 1 for CARDS, whose first key is CAR:KeyRFID.
int TableDef::primaryKey() const
{
    for (int i = 0; i < int(keys.size()); ++i)
        if (keys[i].primary)
            return i;
    return -1;
}

bool TableDef::ordersInCzech(int field) const
{
    // Gives false for every field of CARDS and LOG_POKOJE, which order as NOCASE, for number
    // fields and for indexes outside the table. On ADR_DAT, NAZEV (2) gives true and KOD (0)
    // false.
    return textOrder == TextOrder::Czech && field >= 0 && field < int(fields.size()) && fields[size_t(field)].isText();
}

bool TableDef::hasSecretField() const
{
    for (const FieldDef &f : fields)
        if (f.secret)
            return true;
    return false;
}

const TableDef &tableDef(TableId id)
{
    // Indexes by the enum's value without a check, which is why makeTables keeps the TableId
    // order.
    return tables()[size_t(id)];
}

const std::vector<const TableDef *> &allTables()
{
    // Pointers into the static vector of tables() stay valid because that vector never changes
    // after it is built.
    static const std::vector<const TableDef *> all = [] {
        std::vector<const TableDef *> v;
        for (const TableDef &t : tables())
            v.push_back(&t);
        return v;
    }();
    return all;
}

const std::vector<RelationDef> &allRelations()
{
    // Each entry reads parent, parent field, child, child field, child key, change rule, delete
    // rule. CARDS is the child of both KAT_DAT and ADR_DAT, so a RelationManager on CARDS opens
    // both parents. GCU_POK's only child is LOG_POKOJE. Deletion is restricted by both parents of
    // CARDS and clears the children of GCU_POK.
    static const std::vector<RelationDef> r = {
        {TableId::KAT_DAT, DAT::KOD, TableId::CARDS, CAR::KATEGORIE, CAR::KeyKategorie, ChangeRule::Cascade, DeleteRule::Restrict},
        {TableId::GCU_POK, GCP::ID_GCU, TableId::LOG_POKOJE, LPO::CTECKA, LPO::KeyGcu, ChangeRule::Cascade, DeleteRule::Clear},
        {TableId::ADR_DAT, ADR::KOD, TableId::CARDS, CAR::DRZITEL, CAR::KeyDrzitel, ChangeRule::Cascade, DeleteRule::Restrict},
    };
    return r;
}
